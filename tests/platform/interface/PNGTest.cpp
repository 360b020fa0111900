/*
 * Writes bitmaps and raw pixel buffers out as PNG files, reads them back and compares the pixels,
 * then checks that bad input yields an error. Paths are platform paths under /boot/home, which
 * layer::HostPath maps to the host's file system. The file name helper creates that folder, so a
 * test calls it before it writes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Bitmap.h"
#include "BootNamespace.h"
#include "Painter.h"
#include "Palette.h"
#include "PNGImage.h"
#include "TestEnv.h"

namespace {

std::string HomeFile(const char* name)
{
	std::filesystem::create_directories(layer::HostPath("/boot/home"));
	return std::string("/boot/home/") + name;
}

// Valid only for bitmaps with four bytes per pixel and for coordinates inside the bounds, since
// nothing is checked. Rows are stepped by BytesPerRow, which counts bytes, not pixels.
uint32 PixelAt(const BBitmap& bitmap, int32 x, int32 y)
{
	return *reinterpret_cast<const uint32*>(static_cast<const uint8*>(bitmap.Bits())
		+ y * bitmap.BytesPerRow() + x * 4);
}

TEST(PNGTest, WindowPictureRoundTrips)
{
	// BRect edges are inclusive, so this is 57 by 28 pixels, the limits of the loops below.
	BBitmap picture(BRect(0, 0, 56, 27), B_RGB32);
	Painter painter(&picture);
	painter.SetHighColor(make_color(216, 216, 216));
	painter.FillRect(picture.Bounds());
	painter.SetHighColor(make_color(10, 10, 250));
	painter.StrokeRoundRect(BRect(2, 2, 54, 25), 4.5, 4.5);
	painter.SetHighColor(make_color(0, 0, 0));
	painter.DrawString("09:00", BPoint(6, 18));
	std::string path = HomeFile("window.png");
	ASSERT_EQ(layer::WritePNG(&picture, path.c_str()), B_OK);
	// The platform path lands in the hermetic root.
	std::string host = layer::HostPath(path);
	// Searching backwards from position 0 can match only there, which makes this a prefix test.
	EXPECT_EQ(host.rfind(orv_test::BootRoot(), 0), 0u) << host;
	EXPECT_TRUE(std::filesystem::exists(host));

	// Starts as an error, so B_OK below proves that ReadPNG set it.
	status_t status = B_ERROR;
	std::unique_ptr<BBitmap> back = layer::ReadPNG(path.c_str(), &status);
	ASSERT_EQ(status, B_OK);
	ASSERT_TRUE(back);
	EXPECT_EQ(back->ColorSpace(), B_RGBA32);
	EXPECT_EQ(back->Bounds(), picture.Bounds());
	for (int32 y = 0; y < 28; y++) {
		for (int32 x = 0; x < 57; x++) {
			// Same colours, and opaque whatever the alpha bytes held.
			ASSERT_EQ(PixelAt(*back, x, y), PixelAt(picture, x, y) | 0xff000000u)
				<< x << "," << y;
		}
	}
}

TEST(PNGTest, PaletteIconKeepsTransparency)
{
	BBitmap icon(BRect(0, 0, 2, 0), B_CMAP8);
	// Three pixels and one byte that pads the row to four.
	uint8 pixels[4] = {27, B_TRANSPARENT_MAGIC_CMAP8, 62, 0};
	icon.SetBits(pixels, 4, 0, B_CMAP8);
	std::string path = HomeFile("icon.png");
	ASSERT_EQ(layer::WritePNG(&icon, path.c_str()), B_OK);
	std::unique_ptr<BBitmap> back = layer::ReadPNG(path.c_str());
	ASSERT_TRUE(back);
	EXPECT_EQ(PixelAt(*back, 0, 0), 0xffd8d8d8u);
	// Only the alpha is compared, so the colour under a transparent pixel may be anything.
	EXPECT_EQ(PixelAt(*back, 1, 0) >> 24, 0u);
	EXPECT_EQ(PixelAt(*back, 2, 0), 0xff0000ffu);
}

TEST(PNGTest, RawBufferWithAlpha)
{
	// Read as alpha, red, green, blue; a row is 2 * 4 = 8 bytes. The first pixel must keep red at
	// ff beside alpha 80, so colours may not come back multiplied by alpha.
	uint32 pixels[2 * 2] = {0x80ff0000, 0xff00ff00, 0x00000000, 0xffffffff};
	std::string path = HomeFile("raw.png");
	ASSERT_EQ(layer::WritePNG(pixels, 2, 2, 8, true, path.c_str()), B_OK);
	std::unique_ptr<BBitmap> back = layer::ReadPNG(path.c_str());
	ASSERT_TRUE(back);
	EXPECT_EQ(PixelAt(*back, 0, 0), 0x80ff0000u);
	EXPECT_EQ(PixelAt(*back, 1, 1), 0xffffffffu);
}

TEST(PNGTest, FailuresAreReported)
{
	BBitmap picture(BRect(0, 0, 3, 3), B_RGB32);
	EXPECT_NE(layer::WritePNG(&picture, "/boot/home/no/such/folder/x.png"), B_OK);
	EXPECT_EQ(layer::WritePNG(static_cast<const BBitmap*>(nullptr), "/boot/home/x.png"),
		B_BAD_VALUE);
	BBitmap broken(BRect(0, 0, -1, -1), B_RGB32);
	EXPECT_NE(layer::WritePNG(&broken, HomeFile("broken.png").c_str()), B_OK);

	// Starts as B_OK, so a reader that leaves the status untouched fails the test.
	status_t status = B_OK;
	EXPECT_FALSE(layer::ReadPNG("/boot/home/missing.png", &status));
	EXPECT_NE(status, B_OK);
	std::string text = HomeFile("text.png");
	FILE* file = fopen(layer::HostPath(text).c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("not a picture", file);
	fclose(file);
	status = B_OK;
	EXPECT_FALSE(layer::ReadPNG(text.c_str(), &status));
	EXPECT_NE(status, B_OK);
}

}  // namespace
