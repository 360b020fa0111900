/*
 * Owns a block of pixel rows and converts pixels between four colour spaces. The constructors lead
 * to _Init, which sets fInitStatus to B_OK only once the buffer is allocated and cleared; copying
 * and importing test that status first. SetBits works out a source stride and hands over to
 * ImportBits, which copies raw bytes when both layouts match. Otherwise it walks pixel by pixel,
 * with ReadPixel and WritePixel meeting in a common B, G, R, A form.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Palette.h"

namespace {

// Staying at or below 2^30 also lets _Init narrow the buffer length to int32 without overflow.
constexpr int64 kMaxBytes = int64(1) << 30;

bool IsSupported(color_space space)
{
	return space == B_CMAP8 || space == B_GRAY8 || space == B_RGB32 || space == B_RGBA32;
}

int32 BytesPerPixel(color_space space)
{
	return (space == B_RGB32 || space == B_RGBA32) ? 4 : 1;
}

// One-byte pixels are padded to a multiple of four: width 5 gives (5 + 3) & ~3 = 8. Four-byte
// pixels need no padding: width 5 gives 20.
int32 MinimumBytesPerRow(color_space space, int32 width)
{
	if (BytesPerPixel(space) == 4)
		return width * 4;
	return (width + 3) & ~3;
}

// One pixel in B, G, R, A order, read from any supported space.
void ReadPixel(const uint8* from, color_space space, uint8 out[4])
{
	switch (space) {
		case B_CMAP8: {
			rgb_color c = layer::ColorForIndex(from[0]);
			out[0] = c.blue;
			out[1] = c.green;
			out[2] = c.red;
			out[3] = c.alpha;
			break;
		}
		case B_GRAY8:
			out[0] = out[1] = out[2] = from[0];
			out[3] = 255;
			break;
		// The fourth byte of B_RGB32 is ignored, so such pixels always read as opaque.
		case B_RGB32:
			out[0] = from[0];
			out[1] = from[1];
			out[2] = from[2];
			out[3] = 255;
			break;
		// Only B_RGBA32 gets here, because callers check IsSupported first.
		default:
			memcpy(out, from, 4);
			break;
	}
}

void WritePixel(const uint8 in[4], color_space space, uint8* to)
{
	switch (space) {
		// Fully transparent pixels and the exact transparent colour share one reserved index.
		// Other alpha values are dropped.
		case B_CMAP8:
			if (in[3] == 0 || (in[0] == B_TRANSPARENT_COLOR.blue
					&& in[1] == B_TRANSPARENT_COLOR.green && in[2] == B_TRANSPARENT_COLOR.red))
				to[0] = B_TRANSPARENT_MAGIC_CMAP8;
			else
				to[0] = layer::IndexForColor(in[2], in[1], in[0]);
			break;
		case B_GRAY8:
			// The weights add up to 1000, so white stays 255, while pure red gives 255 * 299 /
			// 1000 = 76.
			to[0] = uint8((in[2] * 299 + in[1] * 587 + in[0] * 114) / 1000);
			break;
		case B_RGB32:
			to[0] = in[0];
			to[1] = in[1];
			to[2] = in[2];
			to[3] = 255;
			break;
		default:
			memcpy(to, in, 4);
			break;
	}
}

}  // namespace

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow)
{
	_Init(bounds, flags, colorSpace, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews, bool needsContiguous)
{
	_Init(bounds,
		(acceptsViews ? uint32(B_BITMAP_ACCEPTS_VIEWS) : 0)
			| (needsContiguous ? uint32(B_BITMAP_IS_CONTIGUOUS) : 0),
		colorSpace, B_ANY_BYTES_PER_ROW);
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
	// B_NO_COLOR_SPACE is not supported, so _Init ends with B_BAD_VALUE and no buffer.
	if (source == nullptr || !source->IsValid()) {
		_Init(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
		return;
	}
	_Init(source->Bounds(),
		(acceptsViews ? uint32(B_BITMAP_ACCEPTS_VIEWS) : 0)
			| (needsContiguous ? uint32(B_BITMAP_IS_CONTIGUOUS) : 0),
		source->ColorSpace(), source->BytesPerRow());
	// Equal bounds, colour space and stride give equal lengths, so one copy covers the whole
	// buffer.
	if (IsValid())
		memcpy(fBits.get(), source->fBits.get(), fBitsLength);
}

BBitmap::BBitmap(const BBitmap& source)
	:
	BBitmap(&source, (source.Flags() & B_BITMAP_ACCEPTS_VIEWS) != 0)
{
}

BBitmap::~BBitmap() = default;

void BBitmap::_Init(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow)
{
	// Start as an empty bitmap, so that each early return below leaves zero sizes and an error
	// status.
	fInitStatus = B_NO_INIT;
	fBounds = bounds;
	fColorSpace = colorSpace;
	fFlags = flags;
	fBytesPerRow = 0;
	fBitsLength = 0;

	if (!IsSupported(colorSpace)) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// Edges are inclusive: left 0 and right 9 make 10 pixels.
	double w = std::floor(bounds.right) - std::floor(bounds.left) + 1;
	double h = std::floor(bounds.bottom) - std::floor(bounds.top) + 1;
	// The negated comparisons also reject NaN. The upper limit keeps width * 4 within int32.
	if (!bounds.IsValid() || !(w >= 1) || !(h >= 1) || w > 1e6 || h > 1e6) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	int32 width = int32(w);
	int32 height = int32(h);
	int32 minimum = MinimumBytesPerRow(colorSpace, width);
	if (bytesPerRow == B_ANY_BYTES_PER_ROW)
		bytesPerRow = minimum;
	if (bytesPerRow < minimum) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// Widen before multiplying, since the product can exceed int32 before the limit is tested.
	int64 length = int64(bytesPerRow) * height;
	if (length > kMaxBytes) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBits.reset(new (std::nothrow) uint8[length]);
	if (!fBits) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	memset(fBits.get(), (flags & B_BITMAP_CLEAR_TO_WHITE) != 0 ? 0xff : 0, length);
	// In B_CMAP8 a byte is a palette index, so white needs its own index instead of 0xff.
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0 && colorSpace == B_CMAP8)
		memset(fBits.get(), layer::IndexForColor(255, 255, 255), length);
	fBytesPerRow = bytesPerRow;
	fBitsLength = int32(length);
	fInitStatus = B_OK;
}

status_t BBitmap::InitCheck() const
{
	return fInitStatus;
}

bool BBitmap::IsValid() const
{
	return fInitStatus == B_OK;
}

void* BBitmap::Bits() const
{
	return fBits.get();
}

int32 BBitmap::BitsLength() const
{
	return fBitsLength;
}

int32 BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}

BRect BBitmap::Bounds() const
{
	return fBounds;
}

color_space BBitmap::ColorSpace() const
{
	return fColorSpace;
}

uint32 BBitmap::Flags() const
{
	return fFlags;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
	if (!IsValid() || !IsSupported(colorSpace))
		return;
	int32 width = int32(std::floor(fBounds.right) - std::floor(fBounds.left) + 1);
	// Source rows are taken to have the minimum stride: 5 pixels of B_GRAY8 must occupy 8 bytes.
	// The status is dropped.
	ImportBits(data, length, MinimumBytesPerRow(colorSpace, width), offset, colorSpace);
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
	color_space colorSpace)
{
	if (!IsValid())
		return B_NO_INIT;
	if (data == nullptr || length < 0 || offset < 0 || !IsSupported(colorSpace))
		return B_BAD_VALUE;
	if (colorSpace == fColorSpace && bytesPerRow == fBytesPerRow) {
		if (offset >= fBitsLength)
			return B_BAD_VALUE;
		// Clamp to the space left: 100 bytes in total, offset 90 and length 40 copy 10 bytes.
		int32 count = std::min(length, fBitsLength - offset);
		memcpy(fBits.get() + offset, data, count);
		return B_OK;
	}

	int32 width = int32(std::floor(fBounds.right) - std::floor(fBounds.left) + 1);
	int32 height = fBitsLength / fBytesPerRow;
	int32 inPixel = BytesPerPixel(colorSpace);
	int32 outPixel = BytesPerPixel(fColorSpace);
	if (bytesPerRow < width * inPixel)
		return B_BAD_VALUE;
	// The offset counts bytes of the bitmap; convert it to a starting pixel.
	int32 row = offset / fBytesPerRow;
	// With a 40-byte stride and 4-byte pixels, offset 48 starts at row 1, column 2.
	int32 column = (offset % fBytesPerRow) / outPixel;
	const uint8* in = static_cast<const uint8*>(data);
	int32 inRowStart = 0;
	int32 inColumn = 0;
	uint8 pixel[4];
	while (row < height) {
		int32 at = inRowStart + inColumn * inPixel;
		// Data that ends early is not an error; the remaining pixels keep their old contents.
		if (at + inPixel > length)
			break;
		ReadPixel(in + at, colorSpace, pixel);
		WritePixel(pixel, fColorSpace, fBits.get() + row * fBytesPerRow + column * outPixel);
		if (++column >= width) {
			column = 0;
			row++;
		}
		// The source wraps separately from the target, because the target may start in mid-row
		// while the source starts at column 0.
		if (++inColumn >= width) {
			inColumn = 0;
			inRowStart += bytesPerRow;
		}
	}
	return B_OK;
}

status_t BBitmap::ImportBits(const BBitmap* bitmap)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return B_BAD_VALUE;
	if (!IsValid())
		return B_NO_INIT;
	// Only the sizes must agree; the origins may differ.
	if (bitmap->Bounds().Width() != fBounds.Width()
		|| bitmap->Bounds().Height() != fBounds.Height())
		return B_BAD_VALUE;
	return ImportBits(bitmap->Bits(), bitmap->BitsLength(), bitmap->BytesPerRow(), 0,
		bitmap->ColorSpace());
}
