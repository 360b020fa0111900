/*
 * Draws buttons, labels, borders, marks and text fields through layer::ControlLook into a real
 * window, then reads the pixels back. A test hands Paint() a function, which PaintView runs from
 * Draw() on the window's thread; Paint() syncs with the window, and after that the test probes
 * chosen pixels. Shapes under comparison stand side by side at a fixed distance, so the same probe
 * works for each with an offset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "ControlLook.h"
#include "InterfaceDefs.h"
#include "InterfaceTesting.h"
#include "View.h"
#include "Window.h"

namespace {

using Look = layer::ControlLook;

// A view that draws whatever the test hands it.
class PaintView : public BView {
public:
	explicit PaintView(std::function<void(BView*)> paint)
		:
		BView(BRect(0, 0, 239, 99), "paint", B_FOLLOW_ALL, B_WILL_DRAW),
		fPaint(std::move(paint))
	{
		// The background is the panel colour, so a pixel the look leaves alone reads as that
		// colour.
		SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	}

	void Draw(BRect) override
	{
		fPaint(this);
		// Noted after the painting so that tests can check that label drawing puts the view back
		// into copy mode.
		fModeAfter = DrawingMode();
	}

	drawing_mode fModeAfter = B_OP_COPY;

private:
	std::function<void(BView*)> fPaint;
};

class ControlLookTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		// 240 by 100 pixels, the same size as PaintView, so view and window coordinates agree.
		fWindow = new BWindow(BRect(50, 50, 289, 149), "look", B_TITLED_WINDOW, 0);
	}

	void TearDown() override
	{
		// Quit() needs the window locked, and it takes the added view with it.
		if (fWindow->Lock())
			fWindow->Quit();
	}

	void Paint(std::function<void(BView*)> paint)
	{
		// The functions passed in capture the test's locals by reference and may fill them, as
		// with faces. The sync at the end makes sure they have run before the test reads those
		// locals or the pixels.
		fView = new PaintView(std::move(paint));
		fWindow->AddChild(fView);
		fWindow->Show();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	rgb_color Pixel(int32 x, int32 y) { return layer::WindowPixel(fWindow, x, y); }

	bool RowHas(int32 y, int32 fromX, int32 toX, rgb_color color)
	{
		for (int32 x = fromX; x <= toX; x++) {
			if (Pixel(x, y) == color)
				return true;
		}
		return false;
	}

	// The upper left corner of the dark ink within the rectangle, or (-1, -1).
	BPoint InkCorner(BRect area)
	{
		BPoint corner(-1, -1);
		for (int32 y = int32(area.top); y <= int32(area.bottom); y++) {
			for (int32 x = int32(area.left); x <= int32(area.right); x++) {
				// Pixels with a brightness of 100 or more count as background.
				if (Pixel(x, y).Brightness() >= 100)
					continue;
				// Rows are scanned from the top, so the first dark pixel fixes y, while x keeps
				// shrinking over all rows. The corner is that of the box around the ink and need
				// not be dark itself.
				if (corner.y < 0)
					corner.y = y;
				if (corner.x < 0 || x < corner.x)
					corner.x = x;
			}
		}
		return corner;
	}

	BWindow* fWindow;
	PaintView* fView = nullptr;
};

const rgb_color kBlack = {0, 0, 0, 255};

TEST_F(ControlLookTest, ButtonsShowTheirStateOnTheFaceAndTheFocusMark)
{
	struct Case {
		uint32 flags;
		bool darkFace;
		bool focusMark;
	};
	const Case cases[] = {
		{0, false, false},
		{Look::kPressed, true, false},
		{Look::kFocused, false, true},
		{Look::kDefault | Look::kFocused, false, true},
		{Look::kDisabled, false, false},
	};
	constexpr int32 kCount = sizeof(cases) / sizeof(cases[0]);
	rgb_color faces[kCount];
	Paint([&](BView* view) {
		// The buttons are 41 pixels wide and start 46 apart: 4 to 44, 50 to 90, and so on up to
		// 188 to 228, inside the view's 240.
		for (int32 i = 0; i < kCount; i++)
			faces[i] = Look::DrawButton(view, BRect(4 + 46 * i, 10, 44 + 46 * i, 50), cases[i].flags);
	});
	rgb_color base = ui_color(B_CONTROL_BACKGROUND_COLOR);
	rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	for (int32 i = 0; i < kCount; i++) {
		SCOPED_TRACE(i);
		int32 left = 4 + 46 * i;
		// The lower half of the face shows the colour the label is drawn on.
		EXPECT_EQ(Pixel(left + 20, 45), faces[i]);
		EXPECT_EQ(faces[i].Brightness() < base.Brightness(), cases[i].darkFace);
		// Row 30 is the middle of the button, and nine columns from its left edge are searched for
		// the focus colour.
		EXPECT_EQ(RowHas(30, left, left + 8, focus), cases[i].focusMark);
	}
}

TEST_F(ControlLookTest, AButtonLabelIsCentredAndSinksAPixelWhilePressed)
{
	Paint([&](BView* view) {
		for (int32 i = 0; i < 2; i++) {
			BRect bounds(10 + 100 * i, 10, 90 + 100 * i, 40);
			uint32 flags = i == 0 ? 0 : Look::kPressed;
			rgb_color face = Look::DrawButton(view, bounds, flags);
			Look::DrawButtonLabel(view, "H", bounds, face, kBlack, flags);
		}
	});
	EXPECT_EQ(fView->fModeAfter, B_OP_COPY);
	// The areas lie 3 pixels inside the buttons, so that a dark border is not taken for ink.
	BPoint up = InkCorner(BRect(13, 13, 87, 37));
	BPoint down = InkCorner(BRect(113, 13, 187, 37));
	ASSERT_GE(up.x, 0);
	EXPECT_NEAR(up.x, 50, 6);
	// The second button stands 100 pixels to the right; with that taken off, the single pixel of
	// the pressed shift is left.
	EXPECT_EQ(down.x - 100, up.x + 1);
	EXPECT_EQ(down.y, up.y + 1);
}

TEST_F(ControlLookTest, DisabledLabelsAreGreyedAndTheViewDrawsInCopyModeAfterwards)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	Paint([&](BView* view) {
		Look::DrawLabel(view, "W", BPoint(10, 40), Look::LabelColor(kBlack, panel, 0));
		Look::DrawLabel(view, "W", BPoint(110, 40),
			Look::LabelColor(kBlack, panel, Look::kDisabled));
	});
	EXPECT_EQ(fView->fModeAfter, B_OP_COPY);
	// Starts at the brightest value and keeps the minimum, so the darkest pixel of each letter is
	// compared whatever its exact shape.
	uint8 darkest[2] = {255, 255};
	for (int32 i = 0; i < 2; i++) {
		for (int32 y = 20; y <= 42; y++) {
			for (int32 x = 10 + 100 * i; x <= 30 + 100 * i; x++)
				darkest[i] = std::min(darkest[i], Pixel(x, y).Brightness());
		}
	}
	EXPECT_LT(darkest[0], 40);
	// A disabled label must be clearly lighter than a normal one, yet still darker than the panel,
	// or it could not be read.
	EXPECT_GT(darkest[1], darkest[0] + 40);
	EXPECT_LT(darkest[1], panel.Brightness());
}

TEST_F(ControlLookTest, BordersKeepTheirLightAndDarkSides)
{
	rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
	rgb_color dark = tint_color(base, B_DARKEN_2_TINT);
	rgb_color light = tint_color(base, B_LIGHTEN_2_TINT);
	rgb_color darker = tint_color(base, B_DARKEN_3_TINT);
	struct Case {
		Look::Border border;
		rgb_color left, leftInside, right, rightInside;
	};
	// Colours are listed from the left edge inwards and from the right edge inwards. The etched
	// border mirrors its two lines, dark then light on the left and dark then light again on the
	// way out at the right.
	const Case cases[] = {
		{Look::Border::kPlain, dark, base, dark, base},
		{Look::Border::kEtched, dark, light, light, dark},
		{Look::Border::kSunken, dark, darker, light, darker},
	};
	Paint([&](BView* view) {
		for (int32 i = 0; i < 3; i++)
			Look::DrawBorder(view, BRect(10 + 70 * i, 10, 60 + 70 * i, 60), base, cases[i].border);
	});
	for (int32 i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		// Each frame spans 51 pixels, so offsets 0 and 50 are the outer lines, 1 and 49 the inner
		// ones, and 25 the middle, which must keep the base colour.
		int32 left = 10 + 70 * i;
		EXPECT_EQ(Pixel(left, 35), cases[i].left);
		EXPECT_EQ(Pixel(left + 1, 35), cases[i].leftInside);
		EXPECT_EQ(Pixel(left + 50, 35), cases[i].right);
		EXPECT_EQ(Pixel(left + 49, 35), cases[i].rightInside);
		EXPECT_EQ(Pixel(left + 25, 35), base);
	}
}

TEST_F(ControlLookTest, MarksAndFieldsShowPressAndFocus)
{
	rgb_color focus = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	rgb_color document = ui_color(B_DOCUMENT_BACKGROUND_COLOR);
	rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
	Paint([&](BView* view) {
		Look::DrawMarkFrame(view, BRect(10, 10, 22, 22), Look::Shape::kRect, 0);
		Look::DrawMarkFrame(view, BRect(40, 10, 52, 22), Look::Shape::kRect,
			Look::kPressed | Look::kFocused);
		Look::DrawMarkFrame(view, BRect(70, 10, 82, 22), Look::Shape::kEllipse, Look::kFocused);
		Look::DrawTextFieldFrame(view, BRect(10, 40, 100, 60), base, 0);
		Look::DrawTextFieldFrame(view, BRect(120, 40, 210, 60), base, Look::kFocused);
	});
	EXPECT_EQ(Pixel(16, 16), document);
	EXPECT_LT(Pixel(46, 16).Brightness(), document.Brightness());
	// The focus ring lies 2 pixels outside the mark: x 8 for a mark starting at 10, x 38 for one
	// at 40.
	EXPECT_NE(Pixel(8, 16), focus);
	EXPECT_EQ(Pixel(38, 16), focus);
	// A round mark keeps its corners free, its focus ring too.
	EXPECT_EQ(Pixel(68, 16), focus);
	EXPECT_EQ(Pixel(68, 8), base);
	EXPECT_EQ(Pixel(69, 9), base);
	EXPECT_EQ(Pixel(71, 11), base);
	// An unfocused field sits in the panel, a focused one only shows the navigation colour.
	EXPECT_EQ(Pixel(101, 50), tint_color(base, B_LIGHTEN_2_TINT));
	EXPECT_NE(Pixel(10, 50), focus);
	EXPECT_EQ(Pixel(120, 50), focus);
	// The field ends at 210. Without focus the light line falls one pixel past the end, as at 101
	// above; with focus that pixel stays panel.
	EXPECT_EQ(Pixel(211, 50), base);
}

}  // namespace
