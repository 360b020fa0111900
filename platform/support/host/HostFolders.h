#ifndef _LAYER_HOST_FOLDERS_H
#define _LAYER_HOST_FOLDERS_H

#include <sys/types.h>

#include <string>

#include "SupportDefs.h"

namespace layer {

// Makes a host folder and every missing folder above it, each new one with the given mode.
// B_OK when a folder stands at the path afterwards; on failure errno tells why.
status_t MakeFolders(const std::string& path, mode_t mode);

}  // namespace layer

#endif
