/*
 * Checks how bitmaps lay out their memory, which requests they refuse, and how pixel data gets in
 * through SetBits() and ImportBits(). Most tests write known bytes and then read single offsets in
 * Bits(), so the expected numbers depend on the row length and on the byte order blue, green, red,
 * alpha.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "Palette.h"

namespace {

struct LayoutCase {
	BRect bounds;
	color_space space;
	int32 bytesPerRow;
	int32 rows;
};

TEST(BitmapTest, RowsAndLengthPerColourSpace)
{
	// Bounds include both ends, so 0 to 68 is 69 pixels, padded to 72 bytes in B_CMAP8. In 32
	// bits, 0 to 569 is 570 pixels of 4 bytes, or 2280, and needs no padding.
	const LayoutCase cases[] = {
		{BRect(0, 0, 15, 14), B_CMAP8, 16, 15},   // the replicant's icon
		{BRect(0, 0, 68, 67), B_CMAP8, 72, 68},   // the hot box picture, rows padded to 4
		{BRect(0, 0, 31, 31), B_CMAP8, 32, 32},
		{BRect(0, 0, 2, 0), B_GRAY8, 4, 1},
		{BRect(0, 0, 569, 275), B_RGB32, 2280, 276},
		{BRect(10, 20, 19, 29), B_RGBA32, 40, 10},
	};
	for (const LayoutCase& c : cases) {
		SCOPED_TRACE(testing::Message() << c.bounds.right << " space " << int(c.space));
		BBitmap bitmap(c.bounds, c.space);
		ASSERT_EQ(bitmap.InitCheck(), B_OK);
		EXPECT_TRUE(bitmap.IsValid());
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
		EXPECT_EQ(bitmap.BitsLength(), c.bytesPerRow * c.rows);
		EXPECT_EQ(bitmap.Bounds(), c.bounds);
		EXPECT_EQ(bitmap.ColorSpace(), c.space);
		ASSERT_NE(bitmap.Bits(), nullptr);
		const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
		for (int32 i = 0; i < bitmap.BitsLength(); i++)
			ASSERT_EQ(bits[i], 0) << i;
	}
}

TEST(BitmapTest, RefusesWhatItCannotHold)
{
	BBitmap inverted(BRect(0, 0, -1, 5), B_RGB32);
	EXPECT_EQ(inverted.InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(inverted.Bits(), nullptr);
	EXPECT_EQ(inverted.BitsLength(), 0);
	BBitmap unsupported(BRect(0, 0, 9, 9), B_RGB16);
	EXPECT_NE(unsupported.InitCheck(), B_OK);
	// 100000 by 100000 pixels of 4 bytes come to 40,000,000,000 bytes, more than an int32 length
	// can express.
	BBitmap huge(BRect(0, 0, 99999, 99999), B_RGB32);
	EXPECT_EQ(huge.InitCheck(), B_NO_MEMORY);
	// Ten pixels of 4 bytes need 40 bytes a row, so a requested row length of 8 is refused.
	BBitmap narrowRows(BRect(0, 0, 9, 9), 0, B_RGB32, 8);
	EXPECT_EQ(narrowRows.InitCheck(), B_BAD_VALUE);
	// Writing into a bitmap that failed does nothing.
	uint8 data[4] = {1, 2, 3, 4};
	inverted.SetBits(data, 4, 0, B_RGB32);
	EXPECT_EQ(inverted.ImportBits(data, 4, 4, 0, B_RGB32), B_NO_INIT);
}

TEST(BitmapTest, ClearToWhiteAndWideRows)
{
	BBitmap white(BRect(0, 0, 3, 3), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
	// With four pixels to a row, element 5 is the second pixel of the second row.
	EXPECT_EQ(static_cast<uint32*>(white.Bits())[5], 0xffffffffu);
	BBitmap whiteIcon(BRect(0, 0, 3, 3), B_BITMAP_CLEAR_TO_WHITE, B_CMAP8);
	// Compares the colour and not the index, as the palette lists white more than once.
	EXPECT_EQ(layer::ColorForIndex(static_cast<uint8*>(whiteIcon.Bits())[0]),
		make_color(255, 255, 255));
	BBitmap wide(BRect(0, 0, 9, 1), 0, B_RGB32, 64);
	EXPECT_EQ(wide.BytesPerRow(), 64);
	EXPECT_EQ(wide.BitsLength(), 128);
	BBitmap views(BRect(0, 0, 1, 1), B_RGB32, true);
	EXPECT_NE(views.Flags() & B_BITMAP_ACCEPTS_VIEWS, 0u);
}

TEST(BitmapTest, SetBitsCopiesAnIconAsItIs)
{
	uint8 icon[16 * 15];
	// The value 255 marks transparency in this space; mixing it in shows that a copy within one
	// space leaves it alone.
	for (int i = 0; i < 240; i++)
		icon[i] = uint8(i % 7 == 0 ? 255 : i);
	BBitmap bitmap(BRect(0, 0, 15, 14), B_CMAP8);
	bitmap.SetBits(icon, sizeof(icon), 0, B_CMAP8);
	EXPECT_EQ(memcmp(bitmap.Bits(), icon, sizeof(icon)), 0);
	// An offset and a short length touch only that part; too much data is cut off.
	uint8 two[2] = {9, 9};
	// The offset counts bytes: 238 and 239 are the last two of the 240.
	bitmap.SetBits(two, 2, 238, B_CMAP8);
	EXPECT_EQ(static_cast<uint8*>(bitmap.Bits())[237], icon[237]);
	EXPECT_EQ(static_cast<uint8*>(bitmap.Bits())[239], 9);
	std::vector<uint8> lots(1000, 3);
	// Only 40 of the 1000 bytes fit behind offset 200; byte 199 must keep its old value.
	bitmap.SetBits(lots.data(), int32(lots.size()), 200, B_CMAP8);
	EXPECT_EQ(static_cast<uint8*>(bitmap.Bits())[239], 3);
	EXPECT_EQ(static_cast<uint8*>(bitmap.Bits())[199], icon[199]);
	// An offset past the end and a null source leave nothing to compare; the calls just have to
	// return.
	bitmap.SetBits(lots.data(), 10, 5000, B_CMAP8);
	bitmap.SetBits(nullptr, 10, 0, B_CMAP8);
}

TEST(BitmapTest, SetBitsConvertsBetweenSpaces)
{
	// Palette pixels into a 32-bit bitmap: colours from the palette, 255 transparent.
	BBitmap rgba(BRect(0, 0, 2, 0), B_RGBA32);
	uint8 indexes[4] = {27, 255, 62, 0};  // one row of 3, padded to 4
	rgba.SetBits(indexes, 4, 0, B_CMAP8);
	// Four bytes make a pixel: 0 to 3 hold the grey of index 27, 4 to 7 the transparent pixel with
	// alpha 0, and 8 to 11 the blue of index 62.
	const uint8* p = static_cast<const uint8*>(rgba.Bits());
	EXPECT_EQ(p[0], 216);
	EXPECT_EQ(p[3], 255);
	EXPECT_EQ(p[4], B_TRANSPARENT_COLOR.blue);
	EXPECT_EQ(p[6], B_TRANSPARENT_COLOR.red);
	EXPECT_EQ(p[7], 0);
	EXPECT_EQ(p[8], 255);  // blue
	EXPECT_EQ(p[10], 0);

	// 32-bit pixels into palette indexes: the nearest colour, the transparent colour to 255.
	BBitmap icon(BRect(0, 0, 2, 1), B_CMAP8);
	// The source has three pixels to a row without padding, while icon rows take 4 bytes, so the
	// fourth pixel lands at i[4] and the last at i[6].
	uint32 pixels[6] = {0xffd8d8d8, B_TRANSPARENT_MAGIC_RGBA32, 0xff0000ff, 0xffffffff,
		0xff000000, 0xffff0000};
	icon.SetBits(pixels, sizeof(pixels), 0, B_RGB32);
	const uint8* i = static_cast<const uint8*>(icon.Bits());
	EXPECT_EQ(i[0], 27);
	EXPECT_EQ(i[1], B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(layer::ColorForIndex(i[2]), make_color(0, 0, 255));
	EXPECT_EQ(i[3], 0);  // the padding byte is left alone
	EXPECT_EQ(layer::ColorForIndex(i[4]), make_color(255, 255, 255));
	EXPECT_EQ(layer::ColorForIndex(i[6]), make_color(255, 0, 0));
}

TEST(BitmapTest, ImportBitsHonoursRowLengthsAndCopies)
{
	BBitmap source(BRect(0, 0, 1, 1), B_RGB32);
	// Each source row is 12 bytes, 8 of pixels and 4 spare. The bitmap's own rows are 8 bytes, so
	// rows[12] must arrive at s[8].
	uint8 rows[2 * 12] = {};
	rows[0] = 10;
	rows[4] = 20;
	rows[12] = 30;
	rows[16] = 40;
	ASSERT_EQ(source.ImportBits(rows, sizeof(rows), 12, 0, B_RGB32), B_OK);
	const uint8* s = static_cast<const uint8*>(source.Bits());
	EXPECT_EQ(s[0], 10);
	EXPECT_EQ(s[4], 20);
	EXPECT_EQ(s[8], 30);
	EXPECT_EQ(s[12], 40);

	BBitmap copy(&source);
	ASSERT_EQ(copy.InitCheck(), B_OK);
	EXPECT_NE(copy.Bits(), source.Bits());
	EXPECT_EQ(memcmp(copy.Bits(), source.Bits(), source.BitsLength()), 0);
	BBitmap other(source);
	EXPECT_EQ(memcmp(other.Bits(), source.Bits(), source.BitsLength()), 0);

	BBitmap target(BRect(0, 0, 1, 1), B_RGBA32);
	EXPECT_EQ(target.ImportBits(&source), B_OK);
	EXPECT_EQ(static_cast<uint8*>(target.Bits())[12], 40);
	// The source's fourth bytes were given as 0, yet a B_RGB32 pixel counts as opaque, so alpha
	// becomes 255.
	EXPECT_EQ(static_cast<uint8*>(target.Bits())[15], 255);
	BBitmap mismatched(BRect(0, 0, 2, 2), B_RGB32);
	EXPECT_EQ(mismatched.ImportBits(&source), B_BAD_VALUE);
}

}  // namespace
