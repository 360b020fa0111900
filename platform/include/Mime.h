#ifndef _MIME_H
#define _MIME_H

#include "SupportDefs.h"

// Sizes shared by the type database, node info and the file manager.

// Room for a MIME type string, its descriptions and a preferred application's signature,
// terminating zero included.
#ifndef B_MIME_TYPE_LENGTH
#define B_MIME_TYPE_LENGTH 241
// Gives a file without a type (or, with force, any file) the type its contents or, failing
// that, its extension name in the type database: a calendar or a contact by its first line,
// otherwise the first installed type, in the database's order, that lists the extension. A
// file nothing names keeps no type. Folders are left alone; `recursive` and `synchronous`
// have no effect.
status_t update_mime_info(const char* path, int recursive, int synchronous, int force);

#endif

// The two bitmap icon sizes (pixels a side); the bitmap is 8-bit colour-mapped.
enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16
};

// Gives a file without a type (or, with force, any file) the type its contents or, failing
// that, its extension name in the type database: a calendar or a contact by its first line,
// otherwise the first installed type, in the database's order, that lists the extension. A
// file nothing names keeps no type. Folders are left alone; `recursive` and `synchronous`
// have no effect.
status_t update_mime_info(const char* path, int recursive, int synchronous, int force);

#endif
