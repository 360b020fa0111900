#ifndef _BITMAP_H
#define _BITMAP_H

#include <memory>

#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
};

#define B_ANY_BYTES_PER_ROW -1

// A picture in memory. B_CMAP8 (rows padded to 4 bytes), B_GRAY8, B_RGB32 and B_RGBA32
// (4 bytes a pixel, B, G, R, A in memory) are supported; pixels start zeroed (white with
// B_BITMAP_CLEAR_TO_WHITE).
class BBitmap {
public:
	BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
		int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
	BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false,
		bool needsContiguous = false);
	BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
	BBitmap(const BBitmap& source);
	virtual ~BBitmap();

	BBitmap& operator=(const BBitmap&) = delete;

	status_t InitCheck() const;
	bool IsValid() const;

	void* Bits() const;
	int32 BitsLength() const;
	int32 BytesPerRow() const;
	BRect Bounds() const;
	color_space ColorSpace() const;
	uint32 Flags() const;

	// Copies `length` bytes of `colorSpace` pixels to byte `offset` of the bitmap, converting
	// when the spaces differ. B_CMAP8 data comes in rows padded to 4 bytes, 32-bit data
	// unpadded.
	void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);
	status_t ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
		color_space colorSpace);
	status_t ImportBits(const BBitmap* bitmap);

private:
	void _Init(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow);

	status_t fInitStatus;
	BRect fBounds;
	color_space fColorSpace;
	uint32 fFlags;
	int32 fBytesPerRow;
	int32 fBitsLength;
	std::unique_ptr<uint8[]> fBits;
};

#endif
