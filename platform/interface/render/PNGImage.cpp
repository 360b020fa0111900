/*
 * Writes bitmaps and raw 32-bit pixel rows to PNG files and reads PNG files back into bitmaps.
 * Both WritePNG calls turn their input into tightly packed RGBA rows, which WriteRows hands to
 * libpng; 32-bit bitmaps go through the raw-pixel call, while 8-bit ones are expanded here first.
 * ReadPNG lets libpng decode straight into a new B_RGBA32 bitmap. Each path goes through HostPath
 * before libpng opens it.
 */
#include "PNGImage.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <png.h>

#include "Bitmap.h"
#include "BootNamespace.h"
#include "Palette.h"

namespace layer {

namespace {

// libpng's simplified interface reports errors by return value, so nothing jumps over
// C++ objects.
status_t WriteRows(const std::vector<uint8>& rgba, int32 width, int32 height, bool withAlpha,
	const char* path)
{
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = png_uint_32(width);
	image.height = png_uint_32(height);
	image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
	std::vector<uint8> rows;
	const uint8* data = rgba.data();
	// PNG_FORMAT_RGB expects three bytes per pixel, so the alpha bytes have to be squeezed out
	// first.
	if (!withAlpha) {
		rows.resize(size_t(width) * height * 3);
		for (size_t i = 0, n = size_t(width) * height; i < n; i++)
			memcpy(&rows[i * 3], &rgba[i * 4], 3);
		data = rows.data();
	}
	std::string host = HostPath(path);
	// A row stride of 0 tells libpng that the rows follow each other without padding.
	int ok = png_image_write_to_file(&image, host.c_str(), 0, data, 0, nullptr);
	png_image_free(&image);
	return ok ? B_OK : B_IO_ERROR;
}

}  // namespace

status_t WritePNG(const BBitmap* bitmap, const char* path)
{
	if (bitmap == nullptr || path == nullptr)
		return B_BAD_VALUE;
	if (!bitmap->IsValid())
		return B_NO_INIT;
	color_space space = bitmap->ColorSpace();
	BRect bounds = bitmap->Bounds();
	// Bounds are inclusive, so a bitmap from 0 to 99 is 100 pixels wide.
	int32 width = int32(bounds.right) - int32(bounds.left) + 1;
	int32 height = bitmap->BitsLength() / bitmap->BytesPerRow();
	if (space == B_RGB32 || space == B_RGBA32) {
		return WritePNG(bitmap->Bits(), width, height, bitmap->BytesPerRow(),
			space == B_RGBA32, path);
	}
	if (space != B_CMAP8 && space != B_GRAY8)
		return B_BAD_VALUE;
	std::vector<uint8> rgba;
	rgba.resize(size_t(width) * height * 4);
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	// Alpha goes into the file only if at least one pixel is not fully opaque.
	bool anyTransparent = false;
	for (int32 y = 0; y < height; y++) {
		const uint8* row = bits + size_t(y) * bitmap->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			rgb_color c = space == B_CMAP8 ? ColorForIndex(row[x])
				: rgb_color{row[x], row[x], row[x], 255};
			uint8* out = &rgba[(size_t(y) * width + x) * 4];
			out[0] = c.red;
			out[1] = c.green;
			out[2] = c.blue;
			out[3] = c.alpha;
			anyTransparent = anyTransparent || c.alpha != 255;
		}
	}
	return WriteRows(rgba, width, height, anyTransparent, path);
}

// Rows may carry padding beyond width * 4 bytes; it is skipped, since each row is found through
// bytesPerRow.
status_t WritePNG(const void* bits, int32 width, int32 height, int32 bytesPerRow,
	bool withAlpha, const char* path)
{
	if (bits == nullptr || path == nullptr || width <= 0 || height <= 0
		|| bytesPerRow < width * 4)
		return B_BAD_VALUE;
	std::vector<uint8> rgba;
	rgba.resize(size_t(width) * height * 4);
	const uint8* in = static_cast<const uint8*>(bits);
	for (int32 y = 0; y < height; y++) {
		const uint8* row = in + size_t(y) * bytesPerRow;
		uint8* out = &rgba[size_t(y) * width * 4];
		for (int32 x = 0; x < width; x++) {
			// Pixels lie in memory as blue, green, red, alpha, so red and blue trade places.
			out[x * 4 + 0] = row[x * 4 + 2];
			out[x * 4 + 1] = row[x * 4 + 1];
			out[x * 4 + 2] = row[x * 4 + 0];
			out[x * 4 + 3] = withAlpha ? row[x * 4 + 3] : 255;
		}
	}
	return WriteRows(rgba, width, height, withAlpha, path);
}

// Returns null on failure with the reason in status, which may be null if the caller does not need
// it.
std::unique_ptr<BBitmap> ReadPNG(const char* path, status_t* status)
{
	status_t dummy;
	if (status == nullptr)
		status = &dummy;
	if (path == nullptr) {
		*status = B_BAD_VALUE;
		return nullptr;
	}
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	std::string host = HostPath(path);
	if (!png_image_begin_read_from_file(&image, host.c_str())) {
		*status = B_ENTRY_NOT_FOUND;
		png_image_free(&image);
		return nullptr;
	}
	// Must be set between the begin and finish calls: libpng converts whatever the file holds to
	// this layout, the one B_RGBA32 uses.
	image.format = PNG_FORMAT_BGRA;
	if (image.width == 0 || image.height == 0 || image.width > 32768 || image.height > 32768) {
		png_image_free(&image);
		*status = B_BAD_DATA;
		return nullptr;
	}
	auto bitmap = std::unique_ptr<BBitmap>(new (std::nothrow) BBitmap(
		BRect(0, 0, float(image.width) - 1, float(image.height) - 1), B_RGBA32));
	if (!bitmap || !bitmap->IsValid()) {
		png_image_free(&image);
		*status = B_NO_MEMORY;
		return nullptr;
	}
	// The bitmap's own row length is the stride, so any padding at the row ends is respected.
	if (!png_image_finish_read(&image, nullptr, bitmap->Bits(), bitmap->BytesPerRow(),
			nullptr)) {
		png_image_free(&image);
		*status = B_BAD_DATA;
		return nullptr;
	}
	png_image_free(&image);
	*status = B_OK;
	return bitmap;
}

}  // namespace layer
