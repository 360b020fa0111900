#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EBoxPicture.h"
#include "HandOffTestSupport.h"
#include "HandOffs.h"
#include "Palette.h"
#include "TTextControl.h"
#include "WidgetTestSupport.h"

using handoff_test::StandIn;
using widget_test::RecordingWindow;

namespace {

using Lines = std::vector<std::string>;

const rgb_color kHighlight = {255, 203, 0, 255};
const rgb_color kTriangle = {60, 60, 220, 255};

// The box fills the window from (0, 0), so its points are the window's.
class EBoxTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		widget_test::LoadLabels();
		fWindow = new RecordingWindow(BRect(100, 100, 399, 299));
		fBox = new EBox(fWindow->Bounds(), "box");
		fWindow->AddChild(fBox);
		fWindow->Show();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	void MoveTo(BPoint where)
	{
		layer::SendMouseMoved(fWindow, where);
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	// Reads updrect under the window lock, because the window's own thread changes it. BRect(-1,
	// -1, 0, 0) stands for no lit zone.
	BRect Lit()
	{
		EXPECT_TRUE(fWindow->Lock());
		BRect zone = fBox->updrect;
		fWindow->Unlock();
		return zone;
	}

	// The default area takes in the whole picture, so a call without arguments also finds
	// highlight pixels that strayed out of their zone.
	int32 HighlightPixels(BRect area = BRect(0, 0, 80, 90))
	{
		return widget_test::CountPixels(fWindow, area, kHighlight);
	}

	RecordingWindow* fWindow;
	EBox* fBox;
};

}  // namespace

// Where zones overlap, the smaller picture on top wins: (45, 33) lies in both the sheet's and the
// pen's rectangle and lights the pen, and (40, 62) does the same for the clock.
TEST_F(EBoxTest, EachZoneLightsItsPartOfThePictureOnly)
{
	struct Case {
		const char* name;
		BPoint where;
		BRect zone;
	} cases[] = {
		{"pen", BPoint(55, 22), BRect(41, 16, 62, 37)},
		{"clock", BPoint(46, 68), BRect(37, 58, 54, 75)},
		{"sheet", BPoint(30, 40), BRect(22, 20, 53, 66)},
		{"pen over the sheet", BPoint(45, 33), BRect(41, 16, 62, 37)},
		{"clock over the sheet", BPoint(40, 62), BRect(37, 58, 54, 75)},
		{"page corner", BPoint(10, 66), BRect(4, 30, 20, 75)},
		{"none", BPoint(66, 8), BRect(-1, -1, 0, 0)},
	};
	// Shows that the highlight colour does not occur in the unlit picture, without which the later
	// counts would prove nothing.
	EXPECT_EQ(HighlightPixels(), 0);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		MoveTo(c.where);
		EXPECT_EQ(Lit(), c.zone);
		const int32 all = HighlightPixels();
		if (c.zone == BRect(-1, -1, 0, 0)) {
			EXPECT_EQ(all, 0);
		} else {
			EXPECT_GT(all, 20);
			// Every lit pixel belongs to the zone's part of the picture.
			EXPECT_EQ(HighlightPixels(c.zone.InsetByCopy(-2, -2)), all);
		}
		// Away from the last point, so that the next move counts.
		MoveTo(BPoint(66, 79));
	}
}

// Distance is measured on each axis from the last handled point, not from the last move. From (39,
// 30) the points (42, 30) and (42, 33) differ by at most 3 and are dropped, so (43, 34) is
// compared with (39, 30) again, differs by 4 and counts.
TEST_F(EBoxTest, SmallMovesStayInsideTheHysteresisSquare)
{
	MoveTo(BPoint(39, 30));  // sheet, left of the pen's zone
	EXPECT_EQ(Lit(), fBox->peopleRect);
	MoveTo(BPoint(42, 30));  // the pen's zone, but within 3 pixels
	EXPECT_EQ(Lit(), fBox->peopleRect);
	MoveTo(BPoint(42, 33));  // still within 3 pixels of the last handled point
	EXPECT_EQ(Lit(), fBox->peopleRect);
	MoveTo(BPoint(43, 34));  // 4 pixels away: handled
	EXPECT_EQ(Lit(), fBox->seditRect);
	// From the pen onto the sheet switches the highlight.
	MoveTo(BPoint(30, 34));
	EXPECT_EQ(Lit(), fBox->peopleRect);
}

TEST_F(EBoxTest, TheSameZoneAgainDrawsNothing)
{
	MoveTo(BPoint(50, 22));
	// The move from (50, 22) to (58, 30) is 8 pixels on each axis, so it is handled, but both
	// points lie in the pen's zone. An unchanged frame count shows that the box did not draw
	// again.
	const int32 frames = layer::WindowFrameCount(fWindow);
	MoveTo(BPoint(58, 30));
	EXPECT_EQ(Lit(), fBox->seditRect);
	EXPECT_EQ(layer::WindowFrameCount(fWindow), frames);
	// A redraw for another reason keeps the zone lit.
	ASSERT_TRUE(fWindow->Lock());
	fBox->Invalidate();
	fWindow->Unlock();
	EXPECT_GT(HighlightPixels(fBox->seditRect), 0);
}

// Calls MouseMoved directly, under the lock, to choose the transit code and the drag message
// itself. xHLpt tells a move that was ignored, which leaves it at (0, 0), from one that was
// handled without lighting a zone.
TEST_F(EBoxTest, DragsAndFarPointsAreIgnored)
{
	ASSERT_TRUE(fWindow->Lock());
	BMessage drag(B_SIMPLE_DATA);
	fBox->MouseMoved(BPoint(55, 22), B_INSIDE_VIEW, &drag);
	EXPECT_EQ(fBox->updrect, BRect(-1, -1, 0, 0));
	EXPECT_EQ(fBox->xHLpt, BPoint(0, 0));
	// Points past the picture, here x 71 and y 81, are dropped before they are remembered.
	fBox->MouseMoved(BPoint(71, 22), B_INSIDE_VIEW, nullptr);
	fBox->MouseMoved(BPoint(30, 81), B_INSIDE_VIEW, nullptr);
	EXPECT_EQ(fBox->xHLpt, BPoint(0, 0));
	// Outside the view the point is remembered but nothing lights.
	fBox->MouseMoved(BPoint(55, 22), B_EXITED_VIEW, nullptr);
	EXPECT_EQ(fBox->updrect, BRect(-1, -1, 0, 0));
	EXPECT_EQ(fBox->xHLpt, BPoint(55, 22));
	fWindow->Unlock();
}

TEST_F(EBoxTest, ThePictureIsShownWithItsDisplayIndexes)
{
	// The stored picture must hold each marker index more than 10 times; otherwise the check
	// below, that no sheet marker reaches the screen, could pass on a picture that never had one.
	const EBoxPixels& picture = EBoxPicture();
	std::vector<int32> markers(256, 0);
	for (uint8 index : picture)
		markers[index]++;
	for (uint8 marker : {EBOX_MARK_CORNER, EBOX_MARK_CLOCK, EBOX_MARK_PEN, EBOX_MARK_SHEET,
			EBOX_MARK_ACCENT})
		EXPECT_GT(markers[marker], 10) << int(marker);
	// No marker colour is left on the screen; the sheet shows in its display grey.
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	const rgb_color sheetMarker = layer::ColorForIndex(EBOX_MARK_SHEET);
	EXPECT_EQ(widget_test::CountPixels(fWindow, BRect(1, 14, 69, 81), sheetMarker), 0);
	const rgb_color sheet = layer::ColorForIndex(30);
	EXPECT_GT(widget_test::CountPixels(fWindow, BRect(22, 20, 53, 66), sheet), 100);
}

// Both triangles share the tip at (8, 54), and only the wide end moves: to row 50 on page one, to
// row 58 on page two.
TEST_F(EBoxTest, TheTrianglePointsDownOnPageOneAndUpOnPageTwo)
{
	struct Case {
		int32 page;
		BRect wide;    // the triangle's wide end
		BRect narrow;  // its tip
	} cases[] = {
		{1, BRect(5, 50, 11, 50), BRect(8, 54, 8, 54)},
		{2, BRect(5, 58, 11, 58), BRect(8, 54, 8, 54)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.page);
		ASSERT_TRUE(fWindow->Lock());
		fBox->page = c.page;
		fBox->Invalidate();
		fWindow->Unlock();
		// The row from x 5 to x 11 counts both ends, hence 7 pixels.
		EXPECT_EQ(widget_test::CountPixels(fWindow, c.wide, kTriangle), 7);
		EXPECT_EQ(widget_test::CountPixels(fWindow, c.narrow, kTriangle), 1);
		const BRect otherWide = c.page == 1 ? BRect(5, 58, 11, 58) : BRect(5, 50, 11, 50);
		EXPECT_EQ(widget_test::CountPixels(fWindow, otherWide, kTriangle), 0);
	}
}

TEST_F(EBoxTest, ClicksOpenThePeopleFolderTheTextEditorTheTimePreferencesOrTurnThePage)
{
	StandIn tracker(kTrackerPath);
	StandIn time("/boot/system/preferences/Time");
	time.As("application/x-vnd.Haiku-Time", "/boot/system/preferences/Time");
	struct Case {
		const char* name;
		BPoint where;
		const char* opened;
	} cases[] = {
		{"pen", BPoint(55, 22), "/boot/system/apps/StyledEdit"},
		{"clock", BPoint(46, 68), "/boot/system/preferences/Time"},
		{"sheet", BPoint(30, 40), "/boot/home/people"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Clears what the previous click left, so that Arguments() speaks for this click alone.
		tracker.Forget();
		layer::SendClick(fWindow, c.where);
		EXPECT_EQ(tracker.Arguments(), Lines{c.opened});
	}
	// None of the three opening clicks may also turn the page.
	EXPECT_EQ(fWindow->Count(kEBoxFlipMessage), 0u);
	tracker.Forget();
	layer::SendClick(fWindow, BPoint(10, 66));
	ASSERT_TRUE(fWindow->WaitFor(kEBoxFlipMessage));
	// Outside every zone nothing happens.
	layer::SendClick(fWindow, BPoint(66, 8));
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	// The log was last cleared before the corner click, so this covers both that click and the one
	// outside the zones.
	EXPECT_FALSE(tracker.Ran());
	EXPECT_EQ(fWindow->Count(kEBoxFlipMessage), 1u);
}

TEST_F(EBoxTest, PicturesForTheDocs)
{
	// Writes files only on request; an ordinary run skips the test.
	const char* folder = getenv("ORV_DOC_SHOTS");
	if (folder == nullptr)
		GTEST_SKIP() << "set ORV_DOC_SHOTS to a folder to write the pictures";
	ASSERT_TRUE(fWindow->Lock());
	fWindow->ResizeTo(89, 99);
	fWindow->Unlock();
	MoveTo(BPoint(55, 22));
	ASSERT_EQ(Lit(), fBox->seditRect);
	EXPECT_EQ(layer::WriteWindowPNG(fWindow, (std::string(folder) + "/hotbox-pen.png").c_str()),
		B_OK);
	MoveTo(BPoint(10, 66));
	ASSERT_EQ(Lit(), fBox->flipRect);
	EXPECT_EQ(layer::WriteWindowPNG(fWindow,
		(std::string(folder) + "/hotbox-corner.png").c_str()), B_OK);
}
