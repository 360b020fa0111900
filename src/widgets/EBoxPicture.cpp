#include "EBoxPicture.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint8 kClear = 255;   // transparent
constexpr uint8 kInk = 0;       // black outlines
constexpr uint8 kDark = 10;     // dark grey details
constexpr uint8 kRed = 82;      // the clock's second hand and the marked day
constexpr uint8 kBlue = 52;     // the pen's tip

class Canvas {
public:
	Canvas() { fPixels.fill(kClear); }

	void Set(int x, int y, uint8 index)
	{
		if (x >= 0 && y >= 0 && x < kEBoxPictureWidth && y < kEBoxPictureHeight)
			fPixels[size_t(y * kEBoxPictureWidth + x)] = index;
	}

	void Fill(int left, int top, int right, int bottom, uint8 index)
	{
		for (int y = top; y <= bottom; y++) {
			for (int x = left; x <= right; x++)
				Set(x, y, index);
		}
	}

	void Frame(int left, int top, int right, int bottom, uint8 index)
	{
		for (int x = left; x <= right; x++) {
			Set(x, top, index);
			Set(x, bottom, index);
		}
		for (int y = top; y <= bottom; y++) {
			Set(left, y, index);
			Set(right, y, index);
		}
	}

	void Line(int x0, int y0, int x1, int y1, uint8 index)
	{
		const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
		for (int i = 0; i <= steps; i++) {
			const float t = steps == 0 ? 0 : float(i) / float(steps);
			Set(int(lroundf(x0 + t * float(x1 - x0))), int(lroundf(y0 + t * float(y1 - y0))),
				index);
		}
	}

	// A filled triangle: every pixel whose centre lies inside.
	void Triangle(float ax, float ay, float bx, float by, float cx, float cy, uint8 index)
	{
		auto side = [](float px, float py, float qx, float qy, float x, float y) {
			return (qx - px) * (y - py) - (qy - py) * (x - px);
		};
		for (int y = 0; y < kEBoxPictureHeight; y++) {
			for (int x = 0; x < kEBoxPictureWidth; x++) {
				const float d1 = side(ax, ay, bx, by, float(x), float(y));
				const float d2 = side(bx, by, cx, cy, float(x), float(y));
				const float d3 = side(cx, cy, ax, ay, float(x), float(y));
				const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
				const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
				if (!(negative && positive))
					Set(x, y, index);
			}
		}
	}

	void Disc(float cx, float cy, float radius, uint8 fill, uint8 ring)
	{
		for (int y = 0; y < kEBoxPictureHeight; y++) {
			for (int x = 0; x < kEBoxPictureWidth; x++) {
				const float d = hypotf(float(x) - cx, float(y) - cy);
				if (d <= radius - 1)
					Set(x, y, fill);
				else if (d <= radius)
					Set(x, y, ring);
			}
		}
	}

	const EBoxPixels& Pixels() const { return fPixels; }

private:
	EBoxPixels fPixels;
};

// Drawn in picture coordinates; the box shows the picture at (1, 14), so the zones (in the
// box's coordinates) sit one pixel right and 14 down.
EBoxPixels Paint()
{
	Canvas c;
	// The sheet.
	c.Fill(21, 6, 52, 52, EBOX_MARK_SHEET);
	c.Frame(21, 6, 52, 52, kInk);
	// The month band with its two rings, and the day grid.
	c.Fill(22, 7, 51, 12, EBOX_MARK_ACCENT);
	c.Line(22, 13, 51, 13, kInk);
	for (int ring : {27, 45}) {
		c.Fill(ring, 3, ring + 1, 9, kDark);
		c.Set(ring, 2, kInk);
		c.Set(ring + 1, 2, kInk);
	}
	for (int row = 0; row < 5; row++) {
		for (int col = 0; col < 6; col++) {
			const int x = 24 + col * 5;
			const int y = 17 + row * 6;
			c.Fill(x, y, x + 2, y + 2, row == 2 && col == 2 ? kRed : kDark);
		}
	}
	// The page before it, turned up at the left edge.
	c.Triangle(20, 17, 20, 54, 4, 60, EBOX_MARK_CORNER);
	c.Triangle(20, 17, 4, 60, 5, 24, EBOX_MARK_CORNER);
	c.Line(20, 17, 5, 24, kInk);
	c.Line(5, 24, 4, 60, kInk);
	c.Line(4, 60, 20, 54, kInk);
	c.Line(19, 20, 8, 56, kDark);
	// The pen, lying across the top right of the sheet.
	for (int i = 0; i < 4; i++)
		c.Line(58 + i - 1, 3 + i, 44 + i - 1, 17 + i, EBOX_MARK_PEN);
	c.Line(57, 2, 43, 16, kInk);
	c.Line(61, 6, 47, 20, kInk);
	c.Line(57, 2, 61, 6, kInk);
	c.Triangle(43, 16, 47, 20, 41, 22, kInk);
	c.Set(42, 21, kBlue);
	c.Set(43, 20, kBlue);
	c.Line(54, 5, 58, 9, kDark);
	// The clock over the bottom right corner.
	c.Disc(44.5f, 52.5f, 8.5f, EBOX_MARK_CLOCK, kInk);
	c.Line(45, 53, 45, 47, kInk);
	c.Line(45, 53, 49, 53, kInk);
	c.Line(45, 53, 42, 57, kRed);
	for (int tick = 0; tick < 12; tick++) {
		const float angle = float(tick) * float(M_PI) / 6;
		c.Set(int(lroundf(44.5f + 6 * sinf(angle))), int(lroundf(52.5f - 6 * cosf(angle))),
			kDark);
	}
	return c.Pixels();
}

}  // namespace

const EBoxPixels& EBoxPicture()
{
	static const EBoxPixels picture = Paint();
	return picture;
}

uint8 EBoxDisplayIndex(uint8 index)
{
	switch (index) {
		case EBOX_MARK_CORNER:
			return 26;
		case EBOX_MARK_CLOCK:
			return 63;
		case EBOX_MARK_PEN:
			return 27;
		case EBOX_MARK_SHEET:
			return 30;
		case EBOX_MARK_ACCENT:
			return 31;
		default:
			return index;
	}
}
