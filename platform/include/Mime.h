#ifndef _MIME_H
#define _MIME_H

#include "SupportDefs.h"

// Sizes shared by the type database, node info and the file manager.

// Room for a MIME type string, its descriptions and a preferred application's signature,
// terminating zero included.
#ifndef B_MIME_TYPE_LENGTH
#define B_MIME_TYPE_LENGTH 241
#endif

// The two bitmap icon sizes (pixels a side); the bitmap is 8-bit colour-mapped.
enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16
};

#endif
