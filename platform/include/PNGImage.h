#ifndef _PNG_IMAGE_H
#define _PNG_IMAGE_H

#include <memory>

#include "SupportDefs.h"

class BBitmap;

// PNG files of the layer's pictures: window screenshots and pictures that tests compare.
// Paths are platform paths (/boot/...) or host paths.
namespace layer {

// Writes a B_RGB32 (opaque), B_RGBA32 (with alpha), B_CMAP8 or B_GRAY8 bitmap.
status_t WritePNG(const BBitmap* bitmap, const char* path);
// Writes a 32-bit B, G, R, A buffer; withAlpha false writes it opaque.
status_t WritePNG(const void* bits, int32 width, int32 height, int32 bytesPerRow,
	bool withAlpha, const char* path);
// Reads any PNG into a new B_RGBA32 bitmap; nullptr on failure, with the reason in *status.
std::unique_ptr<BBitmap> ReadPNG(const char* path, status_t* status = nullptr);

}  // namespace layer

#endif
