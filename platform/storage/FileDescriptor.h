#ifndef _STORAGE_FILE_DESCRIPTOR_H
#define _STORAGE_FILE_DESCRIPTOR_H

// The storage code's name for the layer's one descriptor owner. Included by path, since headers
// of the index reach benchmarks and tests that do not link the host helpers' target.
#include "../support/host/UniqueFd.h"

using FileDescriptor = layer::UniqueFd;

#endif
