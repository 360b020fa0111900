/*
 * Draws through a Painter into bitmaps in memory and reads single pixels back, so shapes, pen
 * sizes, drawing modes, clipping, pictures and text are checked without a screen. Canvas joins a
 * bitmap to its painter and supplies the pixel readers. A typical test builds a canvas, sets
 * painter state, draws, and then probes pixels, counts ink or takes the bounds of the ink. Painter
 * state has to be set before the draw call it should affect. Tables of cases hold small draw
 * functions with their expected pixels, and each case starts on a new canvas so that no ink or
 * state carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "ColorDefs.h"
#include "Font.h"
#include "Painter.h"
#include "Region.h"

namespace {

// Ink is defined as anything that differs from this white, so the ink helpers only make sense on a
// canvas with a white background.
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kInk = {10, 10, 250, 255};

// A white 64 x 64 picture to draw into.
class Canvas {
public:
	// The background is painted with the painter itself, in its initial drawing mode. The colours
	// are set afterwards, so a test that sets none draws kInk on white.
	explicit Canvas(int32 width = 64, int32 height = 64, rgb_color background = kWhite)
		:
		fBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32),
		fPainter(&fBitmap)
	{
		fPainter.SetHighColor(background);
		fPainter.FillRect(fBitmap.Bounds());
		fPainter.SetHighColor(kInk);
		fPainter.SetLowColor(kWhite);
	}

	// The painter holds the address of this object's own bitmap, so a copied canvas would have a
	// painter aimed at the bitmap of the source.
	Canvas(const Canvas&) = delete;
	Canvas& operator=(const Canvas&) = delete;

	Painter& P() { return fPainter; }
	BBitmap& Bitmap() { return fBitmap; }
	// BRect spans are right minus left with both edges included, so bounds of 0 to 63 have a
	// Width() of 63 and hold 64 pixels.
	int32 Width() const { return int32(fBitmap.Bounds().Width()) + 1; }
	int32 Height() const { return int32(fBitmap.Bounds().Height()) + 1; }

	rgb_color At(int32 x, int32 y) const
	{
		// Rows are found by BytesPerRow() and not by width times four, which keeps this right if
		// rows are padded. There is no range check: x and y must lie inside the bitmap.
		const uint8* p = static_cast<const uint8*>(fBitmap.Bits()) + y * fBitmap.BytesPerRow()
			+ x * 4;
		// B_RGB32 keeps its bytes in the order blue, green, red, alpha, so red is read from offset
		// 2 and blue from offset 0.
		return rgb_color{p[2], p[1], p[0], p[3]};
	}

	bool Inked(int32 x, int32 y) const
	{
		rgb_color c = At(x, y);
		// Alpha is left out on purpose: a white pixel counts as blank whatever its fourth byte
		// holds. A partly covered pixel at the edge of a glyph counts as ink.
		return c.red != 255 || c.green != 255 || c.blue != 255;
	}

	// Visits the whole bitmap and passes each colour to the test, so callers can count by shade,
	// such as only the dark pixels of a text.
	int32 Count(std::function<bool(rgb_color)> test) const
	{
		int32 count = 0;
		for (int32 y = 0; y < Height(); y++) {
			for (int32 x = 0; x < Width(); x++)
				count += test(At(x, y)) ? 1 : 0;
		}
		return count;
	}

	int32 InkCount() const
	{
		return Count([](rgb_color c) { return c.red != 255 || c.green != 255 || c.blue != 255; });
	}

	// Bounds of all inked pixels; invalid when nothing is inked.
	BRect InkBounds() const
	{
		// The start value is inside out, so the first union yields exactly the first inked pixel:
		// left becomes min(1e9, x) and right becomes max(-1e9, x).
		BRect r(1e9, 1e9, -1e9, -1e9);
		for (int32 y = 0; y < Height(); y++) {
			for (int32 x = 0; x < Width(); x++) {
				if (Inked(x, y))
					r = r | BRect(x, y, x, y);
			}
		}
		return r;
	}

private:
	// The bitmap has to stay declared before the painter. Members are built in this order, and the
	// painter takes the bitmap's address in its constructor; on destruction the painter goes
	// first.
	BBitmap fBitmap;
	Painter fPainter;
};

// One pixel and whether it should be inked. Cases pair pixels just inside an edge with pixels just
// outside, which catches shapes that are off by one.
struct Probe {
	int32 x;
	int32 y;
	bool inked;
};

struct PrimitiveCase {
	const char* name;
	std::function<void(Painter&)> draw;
	std::vector<Probe> probes;
	int32 expectedCount;  // -1: not checked
};

// Renders part of a canvas as text for failure messages. Both edges of the area are included and
// it must lie within the bitmap, since the pixels are read unchecked.
std::string Dump(const Canvas& canvas, BRect area)
{
	std::string out;
	for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
		for (int32 x = int32(area.left); x <= int32(area.right); x++)
			out += canvas.Inked(x, y) ? '#' : '.';
		out += '\n';
	}
	return out;
}

TEST(PainterTest, PrimitivesInkTheirPixels)
{
	// Coordinates name pixels and both ends are included, so a rectangle from 0 to 15 covers 16 x
	// 16 = 256 pixels. The fractional rectangle 2.5 to 5.5 floors to 2 to 5, giving 4 x 4 = 16.
	// The stroked rectangle from (2, 2) to (10, 8) has two rows of 9 and two sides of 5, because
	// the corners already belong to the rows, 28 in all. Curved and filled slanted shapes are only
	// probed, as their exact count depends on how edges are rounded.
	const std::vector<PrimitiveCase> cases = {
		{"FillRect inclusive", [](Painter& p) { p.FillRect(BRect(0, 0, 15, 15)); },
			{{0, 0, true}, {15, 15, true}, {15, 0, true}, {16, 15, false}, {15, 16, false}},
			256},
		{"FillRect one pixel", [](Painter& p) { p.FillRect(BRect(7, 9, 7, 9)); },
			{{7, 9, true}, {8, 9, false}, {7, 10, false}}, 1},
		{"FillRect fractional floors", [](Painter& p) { p.FillRect(BRect(2.5, 2.5, 5.5, 5.5)); },
			{{2, 2, true}, {5, 5, true}, {6, 6, false}}, 16},
		{"FillRect inverted draws nothing", [](Painter& p) { p.FillRect(BRect(9, 9, 8, 8)); },
			{}, 0},
		{"StrokeRect on the edge pixels", [](Painter& p) { p.StrokeRect(BRect(2, 2, 10, 8)); },
			{{2, 2, true}, {10, 8, true}, {6, 2, true}, {2, 5, true}, {10, 5, true},
				{6, 8, true}, {3, 3, false}, {9, 7, false}, {11, 8, false}, {1, 2, false}},
			9 + 9 + 5 + 5},
		{"StrokeLine horizontal, both ends",
			[](Painter& p) { p.StrokeLine(BPoint(0, 0), BPoint(10, 0)); },
			{{0, 0, true}, {10, 0, true}, {11, 0, false}, {5, 1, false}}, 11},
		{"StrokeLine backwards vertical",
			[](Painter& p) { p.StrokeLine(BPoint(4, 20), BPoint(4, 11)); },
			{{4, 11, true}, {4, 20, true}, {4, 10, false}, {4, 21, false}}, 10},
		{"StrokeLine diagonal", [](Painter& p) { p.StrokeLine(BPoint(0, 0), BPoint(9, 9)); },
			{{0, 0, true}, {5, 5, true}, {9, 9, true}, {1, 0, false}, {0, 1, false}}, 10},
		{"FillTriangle with its edges",
			[](Painter& p) { p.FillTriangle(BPoint(0, 0), BPoint(20, 0), BPoint(10, 10)); },
			{{0, 0, true}, {20, 0, true}, {10, 10, true}, {10, 5, true}, {10, 0, true},
				{0, 5, false}, {20, 5, false}, {10, 11, false}, {21, 0, false}},
			-1},
		{"StrokeTriangle outline only",
			[](Painter& p) { p.StrokeTriangle(BPoint(0, 0), BPoint(20, 0), BPoint(10, 10)); },
			{{0, 0, true}, {20, 0, true}, {10, 10, true}, {10, 0, true}, {5, 5, true},
				{15, 5, true}, {10, 4, false}},
			-1},
		{"FillRoundRect cuts its corners",
			[](Painter& p) { p.FillRoundRect(BRect(0, 0, 19, 19), 5, 5); },
			{{0, 0, false}, {19, 0, false}, {0, 19, false}, {19, 19, false}, {10, 0, true},
				{0, 10, true}, {19, 10, true}, {10, 19, true}, {10, 10, true}, {5, 0, true},
				{0, 1, false}, {1, 1, true}},
			-1},
		{"StrokeRoundRect is a ring",
			[](Painter& p) { p.StrokeRoundRect(BRect(0, 0, 19, 19), 5, 5); },
			{{10, 0, true}, {10, 19, true}, {0, 10, true}, {19, 10, true}, {10, 10, false},
				{1, 10, false}, {0, 0, false}, {10, 1, false}},
			-1},
		{"FillEllipse reaches all four sides",
			[](Painter& p) { p.FillEllipse(BRect(0, 0, 20, 10)); },
			{{10, 5, true}, {0, 5, true}, {20, 5, true}, {10, 0, true}, {10, 10, true},
				{0, 0, false}, {20, 10, false}, {21, 5, false}, {10, 11, false}},
			-1},
		{"StrokeEllipse is hollow", [](Painter& p) { p.StrokeEllipse(BRect(0, 0, 20, 20)); },
			{{10, 10, false}, {0, 10, true}, {20, 10, true}, {10, 0, true}, {10, 20, true},
				{1, 10, false}, {2, 2, false}},
			-1},
		{"FillArc upper right quarter",
			[](Painter& p) { p.FillArc(BRect(0, 0, 20, 20), 0, 90); },
			{{15, 5, true}, {19, 10, true}, {10, 1, true}, {5, 5, false}, {5, 15, false},
				{15, 15, false}},
			-1},
		{"FillArc negative span goes clockwise",
			[](Painter& p) { p.FillArc(BRect(0, 0, 20, 20), 0, -90); },
			{{15, 15, true}, {15, 5, false}, {5, 15, false}}, -1},
		{"StrokeArc upper half",
			[](Painter& p) { p.StrokeArc(BRect(0, 0, 20, 20), 0, 180); },
			{{10, 0, true}, {0, 9, true}, {20, 9, true}, {10, 20, false}, {10, 5, false}}, -1},
		{"FillPolygon leaves a concave notch",
			[](Painter& p) {
				// A U shape: the arms span x 0 to 6 and 14 to 20, and the base starts at y 14. The
				// probe at (10, 13) sits in the last open row of the notch, so filling the convex
				// hull would fail there.
				BPoint u[] = {BPoint(0, 0), BPoint(6, 0), BPoint(6, 14), BPoint(14, 14),
					BPoint(14, 0), BPoint(20, 0), BPoint(20, 20), BPoint(0, 20)};
				p.FillPolygon(u, 8);
			},
			{{3, 3, true}, {17, 3, true}, {10, 17, true}, {10, 5, false}, {10, 13, false},
				{0, 0, true}, {20, 20, true}},
			-1},
		{"StrokePolygon open leaves the last side out",
			[](Painter& p) {
				// Two sides of 11 pixels share the corner (10, 0), which gives 21. Closing the
				// shape would add the diagonal through (5, 5), the pixel that must stay blank.
				BPoint v[] = {BPoint(0, 0), BPoint(10, 0), BPoint(10, 10)};
				p.StrokePolygon(v, 3, false);
			},
			{{5, 0, true}, {10, 5, true}, {5, 5, false}}, 21},
	};
	for (const PrimitiveCase& c : cases) {
		SCOPED_TRACE(c.name);
		// Built inside the loop so that the ink count belongs to this case alone.
		Canvas canvas;
		c.draw(canvas.P());
		for (const Probe& probe : c.probes) {
			EXPECT_EQ(canvas.Inked(probe.x, probe.y), probe.inked)
				<< "pixel " << probe.x << "," << probe.y << "\n"
				<< Dump(canvas, BRect(0, 0, 24, 22));
		}
		// The count catches stray pixels anywhere on the canvas, which the few probes could miss.
		if (c.expectedCount >= 0) {
			EXPECT_EQ(canvas.InkCount(), c.expectedCount);
		}
	}
}

// Every row of a closed outline has ink on both sides, so the ring has no gaps.
TEST(PainterTest, RoundOutlinesAreClosed)
{
	// The value 100 is a marker for the ellipse case and is not used as a radius. It is exact as a
	// float, so comparing it with == works. The radius of 4.5 covers corners that do not end on a
	// whole pixel.
	for (float radius : {3.0f, 4.5f, 9.0f, 100.0f}) {
		SCOPED_TRACE(radius);
		Canvas canvas;
		if (radius == 100.0f)
			canvas.P().StrokeEllipse(BRect(5, 5, 45, 30));
		else
			canvas.P().StrokeRoundRect(BRect(5, 5, 45, 30), radius, radius);
		BRect ink = canvas.InkBounds();
		// Ink must touch all four sides and not pass them. This also means that the loops below
		// see every inked pixel.
		EXPECT_EQ(ink, BRect(5, 5, 45, 30));
		// 8-connected: each inked pixel has an inked neighbour on both sides of the ring.
		for (int32 y = 5; y <= 30; y++) {
			for (int32 x = 5; x <= 45; x++) {
				if (!canvas.Inked(x, y))
					continue;
				// A pixel at the loose end of a thin line has one inked neighbour, so a minimum of
				// two exposes a gap in the ring. The rectangle starts at 5, which keeps the look
				// at x - 1 and y - 1 inside the bitmap.
				int neighbours = 0;
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						if ((dx != 0 || dy != 0) && canvas.Inked(x + dx, y + dy))
							neighbours++;
					}
				}
				EXPECT_GE(neighbours, 2) << x << "," << y;
			}
		}
	}
}

TEST(PainterTest, FilledShapesStayInsideTheirStrokes)
{
	// What a fill covers is what the matching stroke encloses, so a tile's frame and its
	// fill line up.
	Canvas filled;
	// Both shapes get the same rectangle and radii, so any difference comes from the fill and
	// stroke paths rounding the corner differently.
	filled.P().FillRoundRect(BRect(3, 3, 40, 20), 4.5, 4.5);
	Canvas stroked;
	stroked.P().StrokeRoundRect(BRect(3, 3, 40, 20), 4.5, 4.5);
	for (int32 y = 0; y < 64; y++) {
		for (int32 x = 0; x < 64; x++) {
			// Checked in one direction only: each stroked pixel must be filled too, while the fill
			// naturally has more pixels inside. The equal bounds below then stop the fill from
			// reaching past the stroke on any of the four sides.
			if (stroked.Inked(x, y)) {
				EXPECT_TRUE(filled.Inked(x, y)) << x << "," << y;
			}
		}
	}
	EXPECT_EQ(filled.InkBounds(), stroked.InkBounds());
}

// Like PrimitiveCase, with a pen size that is applied before the draw function runs, so a case can
// still use any stroke call.
struct PenCase {
	const char* name;
	float pen;
	std::function<void(Painter&)> draw;
	std::vector<Probe> probes;
};

TEST(PainterTest, PenSizesWidenStrokesAroundTheLine)
{
	// An odd pen is centred on the line: size 3 at y 10 covers rows 9 to 11. An even pen puts its
	// extra row below: size 2 covers 10 and 11. Lines end flush, so a stroke from x 5 to 30 leaves
	// 4 and 31 blank, while a thick rectangle has filled outer corners, as (9, 9) shows. Size 0
	// draws the same single-pixel line as a hairline.
	const std::vector<PenCase> cases = {
		{"pen 1 line", 1, [](Painter& p) { p.StrokeLine(BPoint(5, 10), BPoint(30, 10)); },
			{{10, 10, true}, {10, 9, false}, {10, 11, false}}},
		{"pen 2 line", 2, [](Painter& p) { p.StrokeLine(BPoint(5, 10), BPoint(30, 10)); },
			{{10, 10, true}, {10, 11, true}, {10, 9, false}, {10, 12, false}}},
		{"pen 3 line", 3, [](Painter& p) { p.StrokeLine(BPoint(5, 10), BPoint(30, 10)); },
			{{10, 9, true}, {10, 10, true}, {10, 11, true}, {10, 8, false}, {10, 12, false},
				{4, 10, false}, {31, 10, false}}},
		{"pen 3 vertical", 3, [](Painter& p) { p.StrokeLine(BPoint(20, 5), BPoint(20, 30)); },
			{{19, 10, true}, {21, 10, true}, {18, 10, false}, {22, 10, false}}},
		{"pen 3 rect", 3, [](Painter& p) { p.StrokeRect(BRect(10, 10, 30, 30)); },
			{{9, 20, true}, {10, 20, true}, {11, 20, true}, {8, 20, false}, {12, 20, false},
				{20, 9, true}, {20, 11, true}, {20, 12, false}, {9, 9, true}, {31, 31, true},
				{32, 31, false}, {20, 20, false}}},
		{"pen 0 is a hairline", 0, [](Painter& p) { p.StrokeRect(BRect(10, 10, 30, 30)); },
			{{10, 20, true}, {11, 20, false}, {9, 20, false}}},
		{"pen 3 round rect", 3,
			[](Painter& p) { p.StrokeRoundRect(BRect(10, 10, 40, 40), 5, 5); },
			{{25, 9, true}, {25, 10, true}, {25, 11, true}, {25, 12, false}, {25, 8, false},
				{9, 25, true}, {11, 25, true}, {12, 25, false}}},
		{"pen 5 diagonal", 5, [](Painter& p) { p.StrokeLine(BPoint(10, 10), BPoint(40, 40)); },
			{{25, 25, true}, {26, 24, true}, {24, 26, true}, {27, 23, false}, {30, 20, false},
				{20, 30, false}}},
	};
	for (const PenCase& c : cases) {
		SCOPED_TRACE(c.name);
		Canvas canvas;
		canvas.P().SetPenSize(c.pen);
		c.draw(canvas.P());
		for (const Probe& probe : c.probes) {
			EXPECT_EQ(canvas.Inked(probe.x, probe.y), probe.inked)
				<< "pixel " << probe.x << "," << probe.y << "\n"
				<< Dump(canvas, BRect(0, 0, 45, 42));
		}
	}
}

TEST(PainterTest, ThickDiagonalCoversAboutPenTimesLength)
{
	Canvas canvas;
	canvas.P().SetPenSize(4);
	canvas.P().StrokeLine(BPoint(10, 10), BPoint(50, 40));
	// The offsets 40 and 30 give a length of 50, so the ideal area is 4 x 50 = 200 pixels. The 15
	// percent margin accepts 170 to 230, which leaves room for the stepped edges and the ends.
	float length = std::sqrt(40.0f * 40.0f + 30.0f * 30.0f);
	EXPECT_NEAR(canvas.InkCount(), 4 * length, 0.15 * 4 * length);
}

// The pattern decides whether the high or the low colour is the source. The alpha of the expected
// colour is not compared, so the table leaves it at 0.
struct ModeCase {
	drawing_mode mode;
	const pattern* pat;
	rgb_color expected;
};

TEST(PainterTest, DrawingModesCombineWithTheBackground)
{
	// The three colours are chosen so that the modes give different results and both clamps are
	// reached. In red, add gives 100 + 200, cut to 255, and subtract gives 100 - 200, cut to 0.
	// Blend takes the mean, 150. Min and max work on each channel separately: min is (100, 50, 10)
	// and max is (200, 100, 100). With alpha 128 the high colour weighs about half, so B_OP_ALPHA
	// lands on the same values as blend.
	const rgb_color background = {100, 100, 100, 255};
	const rgb_color high = {200, 50, 10, 128};
	const rgb_color low = {0, 0, 255, 255};
	const std::vector<ModeCase> cases = {
		{B_OP_COPY, &B_SOLID_HIGH, {200, 50, 10, 0}},
		{B_OP_COPY, &B_SOLID_LOW, {0, 0, 255, 0}},
		{B_OP_OVER, &B_SOLID_HIGH, {200, 50, 10, 0}},
		{B_OP_OVER, &B_SOLID_LOW, {100, 100, 100, 0}},
		{B_OP_ERASE, &B_SOLID_HIGH, {0, 0, 255, 0}},
		{B_OP_ERASE, &B_SOLID_LOW, {100, 100, 100, 0}},
		{B_OP_INVERT, &B_SOLID_HIGH, {155, 155, 155, 0}},
		{B_OP_INVERT, &B_SOLID_LOW, {100, 100, 100, 0}},
		{B_OP_ADD, &B_SOLID_HIGH, {255, 150, 110, 0}},
		{B_OP_SUBTRACT, &B_SOLID_HIGH, {0, 50, 90, 0}},
		{B_OP_BLEND, &B_SOLID_HIGH, {150, 75, 55, 0}},
		{B_OP_MIN, &B_SOLID_HIGH, {100, 50, 10, 0}},
		{B_OP_MAX, &B_SOLID_HIGH, {200, 100, 100, 0}},
		{B_OP_ALPHA, &B_SOLID_HIGH, {150, 75, 55, 0}},
	};
	for (const ModeCase& c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " pattern "
			<< int(c.pat->data[0]));
		// The grey is laid down before the mode is set; otherwise the background would itself be
		// combined with white or black.
		Canvas canvas(8, 8, background);
		canvas.P().SetHighColor(high);
		canvas.P().SetLowColor(low);
		canvas.P().SetDrawingMode(c.mode);
		canvas.P().FillRect(BRect(2, 2, 4, 4), *c.pat);
		rgb_color got = canvas.At(3, 3);
		// A difference of one allows for rounding in the halving and alpha sums.
		EXPECT_NEAR(got.red, c.expected.red, 1);
		EXPECT_NEAR(got.green, c.expected.green, 1);
		EXPECT_NEAR(got.blue, c.expected.blue, 1);
		// The fill ends at 4, so this pixel must still show the grey.
		rgb_color outside = canvas.At(5, 5);
		EXPECT_EQ(outside.red, 100);
	}
}

TEST(PainterTest, InvertTwiceRestores)
{
	Canvas canvas;
	canvas.P().SetHighColor(make_color(30, 140, 220));
	// Only the left half is coloured, so the rectangle inverted next covers both this colour and
	// plain white.
	canvas.P().FillRect(BRect(0, 0, 31, 63));
	canvas.P().InvertRect(BRect(16, 16, 47, 47));
	// Each channel becomes 255 minus itself: 30, 140, 220 turn into 225, 115, 35, and white turns
	// into black. The same step applied again leads back to the start without loss.
	EXPECT_EQ(canvas.At(20, 20), make_color(225, 115, 35));
	EXPECT_EQ(canvas.At(40, 20), make_color(0, 0, 0));
	canvas.P().InvertRect(BRect(16, 16, 47, 47));
	EXPECT_EQ(canvas.At(20, 20), make_color(30, 140, 220));
	EXPECT_EQ(canvas.At(40, 20), kWhite);
}

TEST(PainterTest, AlphaModeStrokesPaintEachPixelOnce)
{
	// Overlapping parts of one stroke (the corners of a thick rectangle) must not blend twice.
	Canvas canvas;
	canvas.P().SetDrawingMode(B_OP_ALPHA);
	canvas.P().SetHighColor(make_color(0, 0, 0, 128));
	canvas.P().SetPenSize(3);
	canvas.P().StrokeRect(BRect(10, 10, 30, 30));
	// The pixel (10, 10) belongs to both the top and the left side, while (20, 10) belongs to the
	// top alone. One blend of black at alpha 128 takes 255 to about 127; a second would take the
	// corner to about 63.
	EXPECT_EQ(canvas.At(10, 10), canvas.At(20, 10));
	EXPECT_EQ(canvas.At(9, 9), canvas.At(9, 20));
	EXPECT_NEAR(canvas.At(20, 10).red, 127, 1);
}

TEST(PainterTest, MixedPatternAlternatesHighAndLow)
{
	Canvas canvas;
	canvas.P().SetHighColor(make_color(200, 0, 0));
	canvas.P().SetLowColor(make_color(0, 200, 0));
	canvas.P().FillRect(BRect(0, 0, 7, 7), B_MIXED_COLORS);
	for (int32 y = 0; y < 8; y++) {
		for (int32 x = 0; x < 8; x++) {
			// The pattern is a checkerboard that starts with the high colour at (0, 0), so an even
			// sum of coordinates means high.
			bool high = (x + y) % 2 == 0;
			EXPECT_EQ(canvas.At(x, y), high ? make_color(200, 0, 0) : make_color(0, 200, 0))
				<< x << "," << y;
		}
	}
	// B_OP_OVER leaves the low half of the pattern alone.
	Canvas over;
	over.P().SetDrawingMode(B_OP_OVER);
	over.P().SetHighColor(make_color(200, 0, 0));
	over.P().FillRect(BRect(0, 0, 7, 7), B_MIXED_COLORS);
	EXPECT_EQ(over.At(0, 0), make_color(200, 0, 0));
	EXPECT_EQ(over.At(1, 0), kWhite);
}

TEST(PainterTest, OriginMovesDrawing)
{
	Canvas canvas;
	canvas.P().SetOrigin(BPoint(10, 5));
	canvas.P().FillRect(BRect(0, 0, 2, 2));
	// A line whose two ends are equal draws one pixel. The origin (10, 5) moves (-10, 20) to (0,
	// 25), so a negative coordinate can still land on the canvas.
	canvas.P().StrokeLine(BPoint(-10, 20), BPoint(-10, 20));
	EXPECT_TRUE(canvas.Inked(10, 5));
	EXPECT_TRUE(canvas.Inked(12, 7));
	EXPECT_FALSE(canvas.Inked(9, 5));
	EXPECT_FALSE(canvas.Inked(0, 0));
	EXPECT_TRUE(canvas.Inked(0, 25));
	// Nine pixels come from the 3 x 3 rectangle and one from the point.
	EXPECT_EQ(canvas.InkCount(), 10);
}

struct ClipCase {
	const char* name;
	std::function<void(Painter&)> draw;
};

TEST(PainterTest, EveryPrimitiveStaysInsideTheClipping)
{
	// The region is a strip 20 pixels wide on the left and a separate block at the lower right,
	// with a 5 x 5 hole in the strip. Shapes therefore have to be cut into several pieces, and
	// clipping to the frame alone would fail.
	BRegion clip;
	clip.Set(BRect(0, 0, 19, 63));
	clip.Include(BRect(40, 40, 63, 63));
	clip.Exclude(BRect(5, 5, 9, 9));
	// Being static, the pointer can be used in the draw functions below without a capture. All
	// bytes are zero, so the picture is black and counts as ink on white.
	static const BBitmap* sIcon = [] {
		static BBitmap icon(BRect(0, 0, 63, 63), B_RGB32);
		memset(icon.Bits(), 0, icon.BitsLength());
		return &icon;
	}();
	const std::vector<ClipCase> cases = {
		{"FillRect", [](Painter& p) { p.FillRect(BRect(0, 0, 63, 63)); }},
		{"StrokeLine", [](Painter& p) {
			 // A wide pen along the diagonal crosses the hole, the gap between the two parts and
			 // the lower block in a single stroke.
			 p.SetPenSize(5);
			 p.StrokeLine(BPoint(0, 0), BPoint(63, 63));
		 }},
		{"FillEllipse", [](Painter& p) { p.FillEllipse(BRect(0, 0, 63, 63)); }},
		{"FillRoundRect", [](Painter& p) { p.FillRoundRect(BRect(0, 0, 63, 63), 9, 9); }},
		{"FillTriangle",
			[](Painter& p) { p.FillTriangle(BPoint(0, 0), BPoint(63, 0), BPoint(0, 63)); }},
		{"DrawBitmap", [](Painter& p) { p.DrawBitmap(sIcon, BPoint(0, 0)); }},
		{"DrawString", [](Painter& p) {
			 BFont font(be_bold_font);
			 font.SetSize(30);
			 p.SetFont(font);
			 // Two lines of large text with baselines 30 rows apart, so glyphs are cut by the
			 // strip and by the block.
			 p.DrawString("WWWW", BPoint(0, 30));
			 p.DrawString("WWWW", BPoint(0, 60));
		 }},
	};
	for (const ClipCase& c : cases) {
		SCOPED_TRACE(c.name);
		Canvas canvas;
		canvas.P().SetClipping(&clip);
		c.draw(canvas.P());
		int32 inside = 0;
		for (int32 y = 0; y < 64; y++) {
			for (int32 x = 0; x < 64; x++) {
				if (!canvas.Inked(x, y))
					continue;
				EXPECT_TRUE(clip.Contains(x, y)) << x << "," << y;
				inside++;
			}
		}
		// Without this, a primitive that drew nothing at all would pass the check above.
		EXPECT_GT(inside, 0);
		// The centre of the excluded hole.
		EXPECT_FALSE(canvas.Inked(7, 7));
	}
}

TEST(PainterTest, FarCoordinatesAreCutNotWalked)
{
	Canvas canvas;
	// The line is two billion pixels long, of which 64 are visible. Visiting each step would take
	// far too long, so it has to be cut to the bitmap before pixels are produced.
	canvas.P().StrokeLine(BPoint(-1e9, 10), BPoint(1e9, 10));
	// At this size a float can no longer hold every whole number, yet the cut line must still pass
	// through (20, 20).
	canvas.P().StrokeLine(BPoint(-3e7, -3e7), BPoint(3e7, 3e7));
	canvas.P().SetPenSize(3);
	// All four sides lie far outside the bitmap, so this stroke must leave no visible ink. The
	// blank pixel (5, 50) checked at the end would reveal a flooded interior.
	canvas.P().StrokeRect(BRect(-1e9, -1e9, 1e9, 1e9));
	canvas.P().FillEllipse(BRect(-1e9, 30, 1e9, 40));
	EXPECT_TRUE(canvas.Inked(0, 10));
	EXPECT_TRUE(canvas.Inked(63, 10));
	EXPECT_TRUE(canvas.Inked(20, 20));
	EXPECT_TRUE(canvas.Inked(32, 35));
	EXPECT_FALSE(canvas.Inked(5, 50));
}

TEST(PainterTest, RejectsTargetsItCannotDrawInto)
{
	// The painter does not draw into palette bitmaps, and it reports this through IsValid().
	// Drawing calls on such a painter, or on one without a target, have to return quietly.
	BBitmap cmap(BRect(0, 0, 9, 9), B_CMAP8);
	Painter painter(&cmap);
	EXPECT_FALSE(painter.IsValid());
	painter.FillRect(BRect(0, 0, 9, 9));
	EXPECT_EQ(static_cast<uint8*>(cmap.Bits())[0], 0);
	Painter none(nullptr);
	EXPECT_FALSE(none.IsValid());
	none.DrawString("x", BPoint(1, 1));

	std::vector<uint32> raw(20 * 10, 0xffffffff);
	// The memory is described by width, height and bytes per row: 20 pixels of 4 bytes make 80.
	Painter onRaw(raw.data(), 20, 10, 80);
	// An assert rather than an expect, because the pixel checks that follow mean nothing if the
	// target was refused.
	ASSERT_TRUE(onRaw.IsValid());
	onRaw.SetHighColor(make_color(1, 2, 3));
	// The rectangle overhangs the right and bottom edges and overlaps the picture in its last
	// pixel only, index 9 x 20 + 19 = 199. Writing the rest would run past the end of the vector.
	onRaw.FillRect(BRect(19, 9, 25, 25));
	// Read as a 32-bit number, the pixel is alpha, red, green, blue from the top byte down.
	EXPECT_EQ(raw[9 * 20 + 19], 0xff010203u);
	EXPECT_EQ(raw[9 * 20 + 18], 0xffffffffu);
}

// A 4 x 2 picture in the palette: red, transparent, blue, white / transparent row.
BBitmap MakeIcon()
{
	BBitmap icon(BRect(0, 0, 3, 1), B_CMAP8);
	uint8 pixels[8] = {layer::IndexForColor(255, 0, 0), B_TRANSPARENT_MAGIC_CMAP8,
		layer::IndexForColor(0, 0, 255), layer::IndexForColor(255, 255, 255), 255, 255, 255,
		255};
	// Four pixels of one byte fill a row of four bytes, so the eight bytes cover both rows with no
	// padding between them.
	icon.SetBits(pixels, 8, 0, B_CMAP8);
	return icon;
}

TEST(PainterTest, DrawBitmapOverSkipsTransparentPixels)
{
	BBitmap icon = MakeIcon();
	const rgb_color green = {0, 160, 0, 255};
	// The picture is drawn at (1, 1), so second is the transparent pixel at (2, 1) and below is
	// the start of the transparent row at (1, 2). Over and alpha leave the green there. Copy has
	// no notion of transparency and writes the palette colour of that index.
	struct {
		drawing_mode mode;
		rgb_color second;
		rgb_color below;
	} cases[] = {
		{B_OP_OVER, green, green},
		{B_OP_ALPHA, green, green},
		{B_OP_COPY, {0x77, 0x74, 0x77, 0}, {0x77, 0x74, 0x77, 0}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(int(c.mode));
		Canvas canvas(16, 16, green);
		canvas.P().SetDrawingMode(c.mode);
		canvas.P().DrawBitmap(&icon, BPoint(1, 1));
		EXPECT_EQ(canvas.At(1, 1), make_color(255, 0, 0));
		rgb_color second = canvas.At(2, 1);
		// Both sides are rebuilt without their alpha, since the copy case lists 0 there.
		EXPECT_EQ(make_color(second.red, second.green, second.blue),
			make_color(c.second.red, c.second.green, c.second.blue));
		EXPECT_EQ(canvas.At(3, 1), make_color(0, 0, 255));
		rgb_color below = canvas.At(1, 2);
		EXPECT_EQ(make_color(below.red, below.green, below.blue),
			make_color(c.below.red, c.below.green, c.below.blue));
		EXPECT_EQ(canvas.At(0, 0), green);
		// The picture is four pixels wide and covers x 1 to 4, so 5 is the first column beyond it.
		EXPECT_EQ(canvas.At(5, 1), green);
	}
}

TEST(PainterTest, DrawBitmapOverSkipsTheTransparentColourOf32BitPictures)
{
	BBitmap picture(BRect(0, 0, 1, 0), B_RGB32);
	// Read as alpha, red, green, blue, the first pixel is 0x10, 0x20, 0x30. The second is the
	// special value that marks a transparent pixel in this format.
	uint32 pixels[2] = {0xff102030, B_TRANSPARENT_MAGIC_RGBA32};
	picture.SetBits(pixels, 8, 0, B_RGB32);
	Canvas canvas(8, 8);
	canvas.P().SetDrawingMode(B_OP_OVER);
	canvas.P().DrawBitmap(&picture, BPoint(2, 2));
	EXPECT_EQ(canvas.At(2, 2), make_color(0x10, 0x20, 0x30));
	EXPECT_EQ(canvas.At(3, 2), kWhite);
}

TEST(PainterTest, DrawBitmapScalesIntoTheDestination)
{
	BBitmap quad(BRect(0, 0, 1, 1), B_RGB32);
	uint32 pixels[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xff000000};
	quad.SetBits(pixels, 16, 0, B_RGB32);
	Canvas canvas(32, 32);
	// Two by two pixels are stretched to eight by eight, so each source pixel becomes a 4 x 4
	// block: x 8 to 11 comes from column 0 and 12 to 15 from column 1. The probes at 11 and 12
	// require a hard step between blocks, with no mixed colours.
	canvas.P().DrawBitmap(&quad, quad.Bounds(), BRect(8, 8, 15, 15));
	EXPECT_EQ(canvas.At(8, 8), make_color(255, 0, 0));
	EXPECT_EQ(canvas.At(11, 11), make_color(255, 0, 0));
	EXPECT_EQ(canvas.At(12, 8), make_color(0, 255, 0));
	EXPECT_EQ(canvas.At(15, 11), make_color(0, 255, 0));
	EXPECT_EQ(canvas.At(8, 12), make_color(0, 0, 255));
	EXPECT_EQ(canvas.At(15, 15), make_color(0, 0, 0));
	EXPECT_EQ(canvas.At(16, 15), kWhite);
	EXPECT_EQ(canvas.At(7, 8), kWhite);

	// A source rectangle picks part of the picture.
	Canvas part(32, 32);
	// Only the right column is taken, one pixel wide and two high. Over 4 x 4 pixels it gives two
	// green rows above two black ones.
	part.P().DrawBitmap(&quad, BRect(1, 0, 1, 1), BRect(0, 0, 3, 3));
	EXPECT_EQ(part.At(0, 0), make_color(0, 255, 0));
	EXPECT_EQ(part.At(3, 3), make_color(0, 0, 0));
	EXPECT_EQ(part.At(4, 0), kWhite);
}

TEST(PainterTest, DrawBitmapAlphaBlendsByPixelAlpha)
{
	BBitmap picture(BRect(0, 0, 0, 0), B_RGBA32);
	uint32 pixel = 0x80000000;  // black at alpha 128
	picture.SetBits(&pixel, 4, 0, B_RGBA32);
	Canvas canvas(4, 4);
	canvas.P().SetDrawingMode(B_OP_ALPHA);
	canvas.P().DrawBitmap(&picture, BPoint(1, 1));
	// The picture's own alpha is used here: 255 x (1 - 128 / 255) = 127.
	EXPECT_NEAR(canvas.At(1, 1).red, 127, 1);
	// With constant alpha the weight comes from the high colour, so its alpha of 255 overrides the
	// 128 in the picture and the result is fully black. The second draw goes to an untouched
	// pixel, so the first blend cannot affect it.
	canvas.P().SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
	canvas.P().SetHighColor(make_color(0, 0, 0, 255));
	canvas.P().DrawBitmap(&picture, BPoint(2, 2));
	EXPECT_EQ(canvas.At(2, 2), make_color(0, 0, 0, 255));
}

// Text.

struct InkRows {
	int32 top = INT32_MAX;
	int32 bottom = INT32_MIN;
	int32 left = INT32_MAX;
	int32 right = INT32_MIN;
};

InkRows Ink(const Canvas& canvas)
{
	InkRows r;
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			if (!canvas.Inked(x, y))
				continue;
			r.top = std::min(r.top, y);
			r.bottom = std::max(r.bottom, y);
			r.left = std::min(r.left, x);
			r.right = std::max(r.right, x);
		}
	}
	return r;
}

TEST(PainterTest, TextSitsOnItsBaseline)
{
	Canvas canvas(120, 60);
	canvas.P().SetHighColor(make_color(0, 0, 0));
	// DrawString returns the pen position after the last glyph, which must match the width that
	// the font measures, so callers can continue a line from it.
	BPoint end = canvas.P().DrawString("HH", BPoint(10, 30));
	InkRows ink = Ink(canvas);
	// Capitals stand on the baseline row and are about 0.73 em tall.
	EXPECT_EQ(ink.bottom, 30);
	// Both the top row and the baseline row are counted, hence the added one. At size 12 the
	// target is 8.76 rows, so 8 to 10 pass.
	EXPECT_NEAR(30 - ink.top + 1, 0.73 * 12, 1.5);
	EXPECT_GE(ink.left, 10);
	EXPECT_LE(ink.left, 12);
	float width = be_plain_font->StringWidth("HH");
	EXPECT_FLOAT_EQ(end.x, 10 + width);
	EXPECT_FLOAT_EQ(end.y, 30);
	EXPECT_LE(ink.right, 10 + width);
}

TEST(PainterTest, TextStaysBetweenAscentAndDescent)
{
	// The samples include a capital with dots above it, brackets that reach below the baseline,
	// and a character of three UTF-8 bytes.
	for (const char* text : {"Hxg", "Äpfel (jy)", "\xe2\x82\xac 10"}) {
		SCOPED_TRACE(text);
		Canvas canvas(160, 60);
		canvas.P().SetHighColor(make_color(0, 0, 0));
		canvas.P().DrawString(text, BPoint(10, 30));
		font_height height;
		be_plain_font->GetHeight(&height);
		InkRows ink = Ink(canvas);
		// Ascent and descent are fractions of a pixel while ink fills whole rows, so both limits
		// are rounded outwards.
		EXPECT_GE(ink.top, 30 - std::ceil(height.ascent));
		EXPECT_LE(ink.bottom, 30 + std::ceil(height.descent));
		EXPECT_LT(ink.top, 30);
	}
	// A letter with a tail must really reach below the baseline; the limits above would also
	// accept text pushed up onto it.
	Canvas descender(60, 60);
	descender.P().SetHighColor(make_color(0, 0, 0));
	descender.P().DrawString("g", BPoint(10, 30));
	EXPECT_GT(Ink(descender).bottom, 30);
}

TEST(PainterTest, TextIsAntialiasedAndBlendedWithWhatIsBelow)
{
	// Red over black leaves green and blue at 0 in every mixture. The white low colour would raise
	// both, so a single stray blend with it shows up.
	const rgb_color red = {200, 0, 0, 255};
	Canvas canvas(80, 40, red);
	canvas.P().SetHighColor(make_color(0, 0, 0));
	canvas.P().SetLowColor(make_color(255, 255, 255));
	canvas.P().DrawString("Oslo", BPoint(5, 25));
	int32 partial = 0;
	int32 full = 0;
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 0; x < 80; x++) {
			rgb_color c = canvas.At(x, y);
			// Only mixtures of the red below and the black text, never of the low colour.
			EXPECT_EQ(c.green, 0) << x << "," << y;
			EXPECT_EQ(c.blue, 0) << x << "," << y;
			// Red falls from 200 to 0 as coverage grows. The middle band counts soft edges and the
			// values below 60 count nearly solid strokes; both must occur.
			if (c.red > 60 && c.red < 170)
				partial++;
			if (c.red < 60)
				full++;
		}
	}
	EXPECT_GT(partial, 10);
	EXPECT_GT(full, 10);
}

TEST(PainterTest, EmbossedTextKeepsBothLayers)
{
	// The chart tile draws a name light at one offset, then dark one pixel left.
	Canvas canvas(100, 30, make_color(240, 240, 235));
	canvas.P().SetHighColor(make_color(253, 253, 253));
	canvas.P().DrawString("Termin", BPoint(26, 15));
	canvas.P().SetHighColor(make_color(10, 10, 10));
	canvas.P().DrawString("Termin", BPoint(25, 14));
	// The background has a red of 240, so 253 can only be light text that is fully covered and was
	// not painted over. If the second string filled a box behind its letters, this count would
	// drop to nothing.
	int32 light = canvas.Count([](rgb_color c) { return c.red == 253; });
	int32 dark = canvas.Count([](rgb_color c) { return c.red < 60; });
	EXPECT_GT(light, 0);
	EXPECT_GT(dark, 20);
}

TEST(PainterTest, BoldTextHasMoreInk)
{
	Canvas plain(200, 40);
	plain.P().SetHighColor(make_color(0, 0, 0));
	plain.P().DrawString("Event standby..", BPoint(5, 25));
	Canvas bold(200, 40);
	bold.P().SetHighColor(make_color(0, 0, 0));
	bold.P().SetFont(*be_bold_font);
	bold.P().DrawString("Event standby..", BPoint(5, 25));
	auto dark = [](rgb_color c) { return c.red < 128; };
	// Bold must have over a quarter more dark pixels. Multiplying before dividing keeps the
	// whole-number sum from losing the fraction.
	EXPECT_GT(bold.Count(dark), plain.Count(dark) * 5 / 4);
	EXPECT_GT(Ink(bold).right, Ink(plain).right);
}

TEST(PainterTest, RotatedTextRunsUpwards)
{
	BFont font(be_plain_font);
	// Angles run counterclockwise while y grows downwards, so at 90 degrees the text advances
	// towards smaller y.
	font.SetRotation(90);
	Canvas canvas(60, 120);
	canvas.P().SetHighColor(make_color(0, 0, 0));
	canvas.P().SetFont(font);
	BPoint end = canvas.P().DrawString("HHHH", BPoint(30, 100));
	InkRows ink = Ink(canvas);
	float width = be_plain_font->StringWidth("HHHH");
	// The whole advance goes into y: x stays at 30 and y ends at 100 minus the width that the
	// unrotated font measures.
	EXPECT_NEAR(end.x, 30, 0.01);
	EXPECT_NEAR(end.y, 100 - width, 0.01);
	// Letters lie on their left side: above the start point, left of the baseline column.
	EXPECT_LE(ink.bottom, 100);
	EXPECT_GE(ink.top, 100 - width - 1);
	// The last letter must end near the end of the advance; the four rows allow for the blank
	// space beside it. Without this limit, text that was too short would pass.
	EXPECT_LT(ink.top, 100 - width + 4);
	EXPECT_LE(ink.right, 30);
	EXPECT_GE(ink.left, 30 - 10);
	EXPECT_LE(ink.right - ink.left, 10);

	// At 61 degrees the text climbs to the right.
	font.SetRotation(61);
	Canvas slanted(120, 120);
	slanted.P().SetHighColor(make_color(0, 0, 0));
	slanted.P().SetFont(font);
	slanted.P().DrawString("Select date", BPoint(14, 100));
	InkRows s = Ink(slanted);
	// At 61 degrees the rise is about 0.87 of the length and the run about 0.48, so the height
	// limit is twice the width limit.
	EXPECT_GT(s.right - s.left, 20);
	EXPECT_GT(s.bottom - s.top, 40);
}

TEST(PainterTest, OutlinedFaceDrawsHollowStrokes)
{
	BFont font(be_plain_font);
	// The large size makes the stem wide enough to have a clear inside between its two outlines.
	font.SetSize(100);
	Canvas filled(120, 120);
	filled.P().SetHighColor(make_color(0, 0, 0));
	filled.P().SetFont(font);
	filled.P().DrawString("l", BPoint(40, 100));
	InkRows stem = Ink(filled);
	// The middle column of the stem as found from the filled letter. Row 60 lies well between the
	// baseline at 100 and the top, away from the ends.
	int32 cx = (stem.left + stem.right) / 2;
	EXPECT_EQ(filled.At(cx, 60).red, 0);

	font.SetFace(B_OUTLINED_FACE);
	EXPECT_EQ(font.Face() & B_OUTLINED_FACE, B_OUTLINED_FACE);
	Canvas outlined(120, 120);
	outlined.P().SetHighColor(make_color(0, 0, 0));
	outlined.P().SetFont(font);
	outlined.P().DrawString("l", BPoint(40, 100));
	// Hollow inside, a border just outside where the filled stem ended.
	EXPECT_GT(outlined.At(cx, 60).red, 190);
	// Probes go by the edges of the filled stem: two pixels outside lies on the border, and nine
	// pixels outside is past it and back to the background.
	EXPECT_LT(outlined.At(stem.left - 2, 60).red, 128);
	EXPECT_LT(outlined.At(stem.right + 2, 60).red, 128);
	EXPECT_GT(outlined.At(stem.left - 9, 60).red, 190);
}

TEST(PainterTest, TextIsClippedLikeShapes)
{
	BRegion left(BRect(0, 0, 39, 39));
	Canvas canvas(80, 40);
	canvas.P().SetHighColor(make_color(0, 0, 0));
	canvas.P().SetClipping(&left);
	canvas.P().DrawString("WWWWWWWW", BPoint(2, 25));
	InkRows ink = Ink(canvas);
	EXPECT_LE(ink.right, 39);
	// The text is longer than the clip is wide, so its ink must reach close to the edge at 39.
	// This tells real cutting from dropping any glyph that does not fit.
	EXPECT_GE(ink.right, 35);
	canvas.P().ClearClipping();
	// Drawn on top of the first string. That darkens soft edges on the left, but only the right
	// end is checked.
	canvas.P().DrawString("WWWWWWWW", BPoint(2, 25));
	EXPECT_GT(Ink(canvas).right, 60);
}

TEST(PainterTest, RepeatedTextDrawsTheSamePixels)
{
	Canvas a(200, 30);
	Canvas b(200, 30);
	for (Canvas* c : {&a, &b}) {
		c->P().SetHighColor(make_color(0, 0, 0));
		// The fractional start puts glyph edges between pixels, so the same fraction has to give
		// the same shading each time.
		c->P().DrawString("Orvane pops 09:00", BPoint(3.25f, 20));
	}
	a.P().SetHighColor(kWhite);
	// Wiping with the same white fill that the constructor uses makes the canvas equal to a new
	// one in all its bytes, as the comparison below needs.
	a.P().FillRect(BRect(0, 0, 199, 29));
	a.P().SetHighColor(make_color(0, 0, 0));
	a.P().DrawString("Orvane pops 09:00", BPoint(3.25f, 20));
	EXPECT_EQ(memcmp(a.Bitmap().Bits(), b.Bitmap().Bits(), a.Bitmap().BitsLength()), 0);
}

TEST(PainterTest, WindowsDrawingTextAtOnceGetTheSamePixels)
{
	// Each window thread has its own painter; glyphs come from the one shared cache.
	auto draw = [](Canvas& canvas, int round) {
		// Odd rounds are bold and sizes run from 9 to 12, so rounds 0 to 3 give four different
		// fonts and rounds 4 to 7 repeat them.
		BFont font(round % 2 ? be_bold_font : be_plain_font);
		font.SetSize(float(9 + round % 4));
		canvas.P().SetFont(font);
		canvas.P().SetHighColor(make_color(0, 0, 0));
		canvas.P().DrawString("Countdown J\xc3\xa4n. 09:00", BPoint(2, 20));
	};
	// Reference pictures are drawn on this thread before any other starts. Afterwards the threads
	// only read them, so they need no lock.
	std::vector<std::unique_ptr<Canvas>> expected;
	for (int round = 0; round < 8; round++) {
		expected.push_back(std::make_unique<Canvas>(160, 30));
		draw(*expected[round], round);
	}
	// One slot for each thread, sized in advance, so that no two threads write the same counter.
	// The results are checked on the main thread after the joins.
	std::vector<int> mismatches(4, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		// The index t is captured by value because the loop changes it while the threads run.
		threads.emplace_back([&, t] {
			for (int i = 0; i < 40; i++) {
				// Starting each thread at a different round makes them ask for different fonts at
				// the same moment, and 40 turns take each thread through all eight rounds five
				// times.
				int round = (i + t) % 8;
				Canvas canvas(160, 30);
				draw(canvas, round);
				if (memcmp(canvas.Bitmap().Bits(), expected[round]->Bitmap().Bits(),
						canvas.Bitmap().BitsLength()) != 0)
					mismatches[t]++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int m : mismatches)
		EXPECT_EQ(m, 0);
}

struct TextModeCase {
	drawing_mode mode;
	rgb_color high;
	rgb_color expected;  // a pixel the glyph covers fully, over white
};

TEST(PainterTest, TextFollowsTheDrawingMode)
{
	// The background is white and the low colour is (200, 0, 0). Erase paints the low colour,
	// invert turns white into black whatever the high colour is, and blend takes the mean of 255
	// and 0.
	const TextModeCase cases[] = {
		{B_OP_COPY, {0, 0, 0, 255}, {0, 0, 0, 255}},
		{B_OP_OVER, {0, 0, 0, 255}, {0, 0, 0, 255}},
		{B_OP_ALPHA, {0, 0, 0, 128}, {127, 127, 127, 255}},
		{B_OP_ERASE, {0, 0, 0, 255}, {200, 0, 0, 255}},
		{B_OP_INVERT, {0, 0, 0, 255}, {0, 0, 0, 255}},
		{B_OP_BLEND, {0, 0, 0, 255}, {127, 127, 127, 255}},
	};
	BFont font(be_bold_font);
	// Large and bold, so that the middle of the stem is fully covered and shows the plain result
	// of the mode without antialiasing.
	font.SetSize(40);
	for (const TextModeCase& c : cases) {
		SCOPED_TRACE(int(c.mode));
		Canvas canvas(60, 60);
		canvas.P().SetFont(font);
		canvas.P().SetHighColor(c.high);
		canvas.P().SetLowColor(make_color(200, 0, 0));
		canvas.P().SetDrawingMode(c.mode);
		canvas.P().DrawString("I", BPoint(10, 50));
		InkRows ink = Ink(canvas);
		// The centre is computed from these bounds, so the test stops here if nothing was drawn.
		ASSERT_LT(ink.left, ink.right);
		rgb_color middle = canvas.At((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2);
		EXPECT_NEAR(middle.red, c.expected.red, 2);
		EXPECT_NEAR(middle.green, c.expected.green, 2);
		EXPECT_NEAR(middle.blue, c.expected.blue, 2);
		EXPECT_EQ(canvas.At(2, 2), kWhite);
	}
}

TEST(PainterTest, ShearLeansTheGlyphs)
{
	auto inkOf = [](float shear) {
		BFont font(be_plain_font);
		font.SetSize(40);
		font.SetShear(shear);
		Canvas canvas(80, 60);
		canvas.P().SetFont(font);
		canvas.P().SetHighColor(make_color(0, 0, 0));
		canvas.P().DrawString("l", BPoint(20, 50));
		// Leftmost ink of the top and of the bottom row of the stem.
		InkRows ink = Ink(canvas);
		// Minus one means not found yet; the loop below ends as soon as both columns are known.
		int32 top = -1, bottom = -1;
		for (int32 x = 0; x < 80 && (top < 0 || bottom < 0); x++) {
			// One row inside the edge of the ink, because the outermost rows may be only faintly
			// covered.
			if (top < 0 && canvas.Inked(x, ink.top + 1))
				top = x;
			if (bottom < 0 && canvas.Inked(x, ink.bottom - 1))
				bottom = x;
		}
		return top - bottom;
	};
	// Upright is 90. At 60 the slant is 30 degrees from vertical, so a stem about 29 rows tall
	// moves its top right by 29 x 0.58, about 17 pixels; at 120 it moves left.
	EXPECT_LE(std::abs(inkOf(90)), 1);
	EXPECT_GT(inkOf(60), 10);
	EXPECT_LT(inkOf(120), -10);
}

}  // namespace
