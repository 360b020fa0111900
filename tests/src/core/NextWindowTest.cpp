/*
 * Checks the window of coming alarms and the tiles it is made of. Records makes event files and
 * the EvCLink records for them, ShowNextWindow sorts the list from a given second of the day and
 * builds the window, and Inspect copies what it shows so that it can be compared without the lock.
 * Other tests put tiles on a chart view through AddAsChildView and check their places, or read
 * pixels to see which day cells are marked. Tiles point to the records, so a window has to be gone
 * before its Records object is destroyed.
 */
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AlarmScans.h"
#include "Button.h"
#include "ColorDefs.h"
#include "EvCLink.h"
#include "EventFiles.h"
#include "HandOffTestSupport.h"
#include "HandOffs.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "LayerTesting.h"
#include "List.h"
#include "NextWindow.h"
#include "TerminView.h"
#include "TestEnv.h"
#include "View.h"
#include "Window.h"
#include "ZTLabel.h"

using handoff_test::StandIn;

namespace {

// Alarm times and the "now" given to ShowNextWindow are seconds since midnight, so 15 * kHour is
// 15:00.
constexpr unsigned long kHour = 3600;

// The layer places views and windows on whole pixels, halves rounded up.
BRect Pixels(BRect exact)
{
	// Adding a half and rounding down sends halves upwards for negative values too, where roundf
	// would go away from zero. 30.5 becomes 31 and 362.5 becomes 363.
	return BRect(floorf(exact.left + 0.5f), floorf(exact.top + 0.5f), floorf(exact.right + 0.5f),
		floorf(exact.bottom + 0.5f));
}

// A list of scan records that deletes its records at the end of the test.
class Records {
public:
	// The list holds plain pointers, so the records need this call to be freed; BList itself would
	// leave them behind.
	~Records() { EmptyEventList(&fList); }

	// Makes a real event file and a record for it. The list keeps ownership, and the returned
	// pointer is for changing fields before the window is built.
	EvCLink* Add(const char* name, unsigned long execSec, int rDays = 0)
	{
		std::string path = orv_test::MakeEvent({.name = name});
		auto* record = new EvCLink(path.c_str(), rDays, execSec, 0, 0);
		// Puts the alarm on a fixed day: 9 * kHour gives 09:00 on 10 March 2009.
		record->naTime = orv_test::LocalTime(2009, 3, 10) + time_t(execSec);
		fList.AddItem(record);
		return record;
	}

	BList* List() { return &fList; }
	EvCLink* At(int32 index) const { return static_cast<EvCLink*>(fList.ItemAt(index)); }

private:
	BList fList;
};

// What the window holds, read under its lock.
struct Shown {
	BRect frame;
	std::vector<std::string> names;  // file names of the tiles, top to bottom
	std::vector<char> letters;
	std::vector<BRect> tiles;
	std::string button;
	BRect buttonFrame;
	// Stays false if the window could not be locked or lacks its "view" or "exit" view, so a test
	// can tell a failed look from an empty window.
	bool ok = false;
};

// Collects the window's content by value, so the result stays usable after the window has closed.
Shown Inspect(BWindow* window)
{
	Shown shown;
	// Syncing comes before locking, because the window's own thread needs the lock to handle its
	// messages.
	if (window == nullptr || !layer::SyncWindow(window) || !window->Lock())
		return shown;
	shown.frame = window->Frame();
	BView* view = window->FindView("view");
	for (int32 i = 0; view != nullptr && i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		// Tiles and the button are children of the same view and are told apart by their class.
		// Children are visited in the order they were added, which the tests expect to be top to
		// bottom.
		if (auto* tile = dynamic_cast<TerminView*>(child)) {
			shown.names.push_back(tile->termptr->entr->name);
			// The record's group is the index into the letters; group 8, for instance, gives the
			// '>' of an alarm that comes tomorrow.
			shown.letters.push_back(kRuleGroupLetters[tile->termptr->ru_grp]);
			shown.tiles.push_back(tile->Frame());
		} else if (auto* button = dynamic_cast<BButton*>(child)) {
			shown.button = button->Label();
			shown.buttonFrame = button->Frame();
		}
	}
	shown.ok = view != nullptr && window->FindView("exit") != nullptr;
	window->Unlock();
	return shown;
}

// Clicks the middle of the button and waits until the window is gone, after which the pointer must
// not be used. The button's frame is relative to "view", which fills the window from its origin,
// so it serves as window coordinates too.
void CloseByButton(BWindow* window, const Shown& shown)
{
	BRect button = shown.buttonFrame;
	layer::SendClick(window, BPoint(int((button.left + button.right) / 2),
		int((button.top + button.bottom) / 2)));
	EXPECT_TRUE(layer::WaitForWindowGone(window));
}

class NextWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		ZTLabel::getZTLabel("Tesvar")->FillMirrorList(eLabel, true);
		// The window takes its place and width from this global. One test changes it, so it is set
		// anew before each test.
		next24rect = BRect(80, 180, 380, 340);
	}
};

}  // namespace

TEST_F(NextWindowTest, TheComingAlarmShowsFirstWithBangAndTomorrowsAfterWithArrow)
{
	Records records;
	records.Add("Standup", 9 * kHour);
	records.Add("Dentist", 16 * kHour);
	// At 15:00 the Dentist alarm is one hour away, while Standup at 9:00 has passed and is next
	// due in 18 hours. The later record therefore moves to the front.
	BWindow* window = ShowNextWindow(records.List(), 15 * kHour);
	ASSERT_NE(window, nullptr);
	Shown shown = Inspect(window);
	ASSERT_TRUE(shown.ok);
	EXPECT_EQ(shown.names, (std::vector<std::string>{"Dentist", "Standup"}));
	EXPECT_EQ(shown.letters, (std::vector<char>{'!', '>'}));
	// The caller's list is sorted the same way, and its records are marked as shown.
	EXPECT_STREQ(records.At(0)->entr->name, "Dentist");
	EXPECT_EQ(records.At(0)->ev_visib, 1);
	EXPECT_EQ(records.At(1)->ru_grp, 8);

	// Each row adds 28.5 to the height and the button area 40, so two rows give 57 + 40 = 97 and a
	// bottom edge of 277.
	EXPECT_EQ(shown.frame, Pixels(BRect(80, 180, 380, 180 + 2 * 28.5 + 40)));
	ASSERT_EQ(shown.tiles.size(), 2u);
	// Tiles are inset by 10 on both sides, start 5 below the top and are 25.5 high. With the row
	// step of 28.5 that leaves a gap of 3, so the second one starts at 33.5.
	EXPECT_EQ(shown.tiles[0], Pixels(BRect(10, 5, 290, 30.5)));
	EXPECT_EQ(shown.tiles[1], Pixels(BRect(10, 33.5, 290, 59)));
	EXPECT_EQ(shown.button, " OK ");
	EXPECT_FLOAT_EQ(shown.buttonFrame.right, 280);
	// The button sits 10 below the rows: 2 * 28.5 + 10 = 67. In the empty window of the next test
	// the same sum gives 10.
	EXPECT_FLOAT_EQ(shown.buttonFrame.top, 67);
	CloseByButton(window, shown);
}

TEST_F(NextWindowTest, AnEmptyListGivesOnlyTheButtonWithTheCountOfNone)
{
	Records records;
	BWindow* window = ShowNextWindow(records.List(), 15 * kHour);
	Shown shown = Inspect(window);
	ASSERT_TRUE(shown.ok);
	EXPECT_TRUE(shown.names.empty());
	EXPECT_EQ(shown.button, " 0  Items today");
	// With no rows just the 40 of the button area remains, from 180 to 220.
	EXPECT_EQ(shown.frame, BRect(80, 180, 380, 220));
	EXPECT_FLOAT_EQ(shown.buttonFrame.top, 10);
	EXPECT_FLOAT_EQ(shown.buttonFrame.right, 280);
	if (window->Lock()) {
		EXPECT_STREQ(window->Title(), "Orvane_NextWin");
		// The window looks like a modal dialog, but its normal feel does not block other windows.
		EXPECT_EQ(window->Look(), B_MODAL_WINDOW_LOOK);
		EXPECT_EQ(window->Feel(), B_NORMAL_WINDOW_FEEL);
		EXPECT_NE(window->Flags() & B_NOT_RESIZABLE, 0u);
		EXPECT_NE(window->Flags() & B_NOT_ZOOMABLE, 0u);
		BView* view = window->FindView("view");
		EXPECT_EQ(view->ViewColor(), (rgb_color{232, 232, 232, 255}));
		// CloseByButton relies on this when it uses the button's frame as window coordinates.
		EXPECT_EQ(view->Frame(), window->Bounds());
		window->Unlock();
	}
	CloseByButton(window, shown);
	// A null list opens no window at all, unlike an empty one.
	EXPECT_EQ(ShowNextWindow(nullptr, 0), nullptr);
}

TEST_F(NextWindowTest, OrderCountsFromNowAcrossMidnightAndKeepsTiesAndSkipsDyingRecords)
{
	Records records;
	records.Add("Late", 23 * kHour);
	// A negative rDays marks a record that is on its way out. It gets no tile, although its time
	// would otherwise put it near the end.
	records.Add("Gone", 14 * kHour + 1800)->rDays = -1;
	records.Add("Early tomorrow", 1 * kHour);
	records.Add("Now", 15 * kHour);
	records.Add("Late twin", 23 * kHour);
	records.Add("Just past", 15 * kHour - 1);
	BWindow* window = ShowNextWindow(records.List(), 15 * kHour);
	Shown shown = Inspect(window);
	// The order follows the wait from 15:00, wrapped at 24 hours: Now 0, both Late ones 8 hours,
	// Early tomorrow 10 hours and Just past one second short of 24 hours. The two equal waits keep
	// the order in which they were added.
	EXPECT_EQ(shown.names,
		(std::vector<std::string>{"Now", "Late", "Late twin", "Early tomorrow", "Just past"}));
	// An alarm due exactly now still counts as today's; one second earlier it already belongs to
	// tomorrow.
	EXPECT_EQ(shown.letters, (std::vector<char>{'!', '!', '!', '>', '>'}));
	// The height counts five tiles, not six records: 180 + 142.5 + 40 = 362.5, rounded to 363. The
	// skipped record still stays in the caller's list.
	EXPECT_EQ(shown.frame, Pixels(BRect(80, 180, 380, 180 + 5 * 28.5 + 40)));
	EXPECT_EQ(records.List()->CountItems(), 6);
	CloseByButton(window, shown);
}

TEST_F(NextWindowTest, TheWindowTakesItsFramesPlaceAndWidth)
{
	Records records;
	records.Add("Standup", 16 * kHour);
	next24rect = BRect(500, 40, 900, 200);
	BWindow* window = ShowNextWindow(records.List(), 15 * kHour);
	Shown shown = Inspect(window);
	// Left, top and width come from next24rect, but its bottom of 200 is ignored: the height again
	// follows the rows, 28.5 + 40.
	EXPECT_EQ(shown.frame, Pixels(BRect(500, 40, 900, 40 + 28.5 + 40)));
	ASSERT_EQ(shown.tiles.size(), 1u);
	EXPECT_EQ(shown.tiles[0], Pixels(BRect(10, 5, 390, 30.5)));
	CloseByButton(window, shown);
}

TEST_F(NextWindowTest, ClickingATileOpensItsEventInTheFileManager)
{
	StandIn tracker(kTrackerPath);
	Records records;
	EvCLink* record = records.Add("Dentist", 16 * kHour);
	BWindow* window = ShowNextWindow(records.List(), 15 * kHour);
	Shown shown = Inspect(window);
	ASSERT_EQ(shown.tiles.size(), 1u);
	// The point lies inside the first tile, which spans 10 to 290 across and 5 to 31 down.
	layer::SendClick(window, BPoint(100, 15));
	EXPECT_EQ(tracker.Arguments(), std::vector<std::string>{record->entr->Path()});
	CloseByButton(window, shown);
}

TEST_F(NextWindowTest, TilesArePlacedByRowAcrossTheParent)
{
	Records records;
	EvCLink* record = records.Add("Dentist", 16 * kHour);
	auto* window = new BWindow(BRect(0, 0, 619, 199), "Chart", B_TITLED_WINDOW, 0);
	auto* chart = new BView(window->Bounds(), "chartA", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(chart);
	struct Case {
		long row;
		bool big;
		int32 group;
		BRect frame;
	};
	// Small tiles are 16 high with a row step of 19, big ones 25.5 with a step of 28.5. Groups 7
	// and 8 are also inset by 10 at the sides and moved down by 5, so row 3 in the big size starts
	// at 3 * 28.5 + 5 = 90.5.
	const Case cases[] = {
		{0, false, 0, BRect(0, 0, 619, 16)},
		{2, false, 3, BRect(0, 38, 619, 54)},
		{1, true, 5, BRect(0, 28.5, 619, 54)},
		{3, true, 7, BRect(10, 90.5, 609, 116)},
		{0, false, 8, BRect(10, 5, 609, 21)},
	};
	for (const Case& c : cases) {
		record->ru_grp = c.group;
		record->AddAsChildView(chart, c.row, 31, c.big);
		// Tiles of earlier rounds stay on the chart, so the new one is the last child.
		auto* tile = dynamic_cast<TerminView*>(chart->ChildAt(chart->CountChildren() - 1));
		ASSERT_NE(tile, nullptr);
		EXPECT_EQ(tile->Frame(), Pixels(c.frame)) << "row " << c.row;
		EXPECT_STREQ(tile->Name(), "any");
		EXPECT_EQ(tile->d_rects, c.big);
		EXPECT_EQ(tile->d_anz, 31);
		EXPECT_EQ(tile->termptr, record);
		EXPECT_EQ(tile->ResizingMode(), uint32(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP));
		EXPECT_EQ(tile->Flags(), uint32(B_WILL_DRAW));
	}
	// Quit() must be called with the window locked. It deletes the views along with the window,
	// before the records go at the end of the test.
	window->Lock();
	window->Quit();
}

TEST_F(NextWindowTest, TheTileOfTheEditedEventIsHighlightedAndChartTilesMarkTheirDays)
{
	Records records;
	EvCLink* mine = records.Add("Dentist", 16 * kHour);
	EvCLink* other = records.Add("Standup", 9 * kHour);
	// In the 31-day chart, day n is read from m_raster at 7 + n. The marks '1' and '4' are both
	// expected to give a white cell.
	mine->m_raster[7 + 10] = '1';
	mine->m_raster[7 + 12] = '4';
	// The title equals the name of one of the two events, and the tile of that event is the one
	// expected to be highlighted.
	auto* window = new BWindow(BRect(100, 100, 719, 199), "Dentist", B_TITLED_WINDOW, 0);
	auto* chart = new BView(window->Bounds(), "chartA", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	chart->SetViewColor(232, 232, 232);
	window->AddChild(chart);
	mine->ru_grp = 0;
	other->ru_grp = 2;
	mine->AddAsChildView(chart, 0, 31, false);
	other->AddAsChildView(chart, 1, 31, false);
	window->Show();
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_TRUE(window->Lock());
	auto* mineTile = dynamic_cast<TerminView*>(chart->ChildAt(0));
	auto* otherTile = dynamic_cast<TerminView*>(chart->ChildAt(1));
	EXPECT_TRUE(mineTile->its_me);
	EXPECT_FALSE(otherTile->its_me);
	EXPECT_EQ(mineTile->ViewColor(), (rgb_color{240, 240, 235, 255}));
	EXPECT_EQ(mineTile->HighColor(), (rgb_color{10, 10, 250, 255}));
	window->Unlock();

	// One day's width in pixels, about 19.97. The tests read at n + 0.5 days, the middle of a
	// cell, to stay clear of its borders; for day 10 that is x = 209.
	const float day = 619.0f / 31;
	const rgb_color white = {255, 255, 255, 255};
	const rgb_color chartColor = {232, 232, 232, 255};
	// Day 10 is marked: a white cell; day 11 is not: the chart's colour shows.
	EXPECT_EQ(layer::WindowPixel(window, int(10.5f * day), 8), white);
	// On the highlighted tile an unmarked day has this yellow. The chart's own colour shows
	// through on the other tile, which is read at 19 + 8, the middle of the second row.
	EXPECT_EQ(layer::WindowPixel(window, int(11.5f * day), 8), (rgb_color{245, 245, 100, 255}));
	EXPECT_EQ(layer::WindowPixel(window, int(12.5f * day), 8), white);
	EXPECT_EQ(layer::WindowPixel(window, int(11.5f * day), 19 + 8), chartColor);
	// The outline is the tile colour darkened two steps.
	EXPECT_EQ(layer::WindowPixel(window, int(11.5f * day), 19),
		tint_color(rgb_color{240, 240, 235, 255}, B_DARKEN_2_TINT));
	window->Lock();
	window->Quit();
}

TEST_F(NextWindowTest, PicturesForTheDocs)
{
	// The pictures are written on request, so an ordinary run skips this test.
	const char* folder = getenv("ORV_DOC_SHOTS");
	if (folder == nullptr)
		GTEST_SKIP() << "set ORV_DOC_SHOTS to a folder to write the pictures";
	// From event files, as the watcher's scan lists them at 15:00.
	using orv_test::LocalTime;
	// The clock has to stand still before the events are made and scanned, and it must agree with
	// the 15 * kHour passed to the window below.
	layer::SetFixedClock(LocalTime(2009, 3, 10, 15, 0));
	orv_test::MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2009, 3, 10, 16, 15), .location = "Main Street 4"});
	orv_test::MakeEvent({.name = "Call Anna", .alarm = "PT30M",
		.start = LocalTime(2009, 3, 10, 18, 0)});
	orv_test::MakeEvent({.name = "Standup", .alarm = "PT5M",
		.start = LocalTime(2009, 3, 11, 9, 5), .location = "Room 2"});
	Records records;
	// Here the scan itself fills the list, where the other tests add records by hand.
	AllEventInAlert(records.List(), false, true);
	ASSERT_EQ(records.List()->CountItems(), 3);
	BWindow* window = ShowNextWindow(records.List(), 15 * kHour);
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(layer::WriteWindowPNG(window, (std::string(folder) + "/nextevents.png").c_str()),
		B_OK);
	CloseByButton(window, Inspect(window));
}

TEST_F(NextWindowTest, AWeekTileMarksTheEightDaysFromTheDayBeforeTheShownOne)
{
	Records records;
	EvCLink* record = records.Add("Standup", 9 * kHour);
	record->weekday_at = 4;
	// Column 0 is the day before the shown one, so column c is read from m_raster at weekday_at +
	// 6 + c. With weekday_at 4, index 11 is column 1 and index 13 is column 3.
	record->m_raster[4 + 7 + 0] = '1';  // column 1
	record->m_raster[4 + 7 + 2] = '1';  // column 3
	auto* window = new BWindow(BRect(100, 100, 799, 199), "Week", B_TITLED_WINDOW, 0);
	auto* chart = new BView(window->Bounds(), "chartA", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	chart->SetViewColor(232, 232, 232);
	window->AddChild(chart);
	record->ru_grp = 2;
	record->AddAsChildView(chart, 0, 7, false);
	window->Show();
	const float day = 699.0f / 7;
	const rgb_color white = {255, 255, 255, 255};
	const rgb_color chartColor = {232, 232, 232, 255};
	// Columns 1 and 3 are marked and 2 and 4 are not, so a shift by one day in either direction
	// would swap the colours and fail.
	EXPECT_EQ(layer::WindowPixel(window, int(1.5f * day), 8), white);
	EXPECT_EQ(layer::WindowPixel(window, int(2.5f * day), 8), chartColor);
	EXPECT_EQ(layer::WindowPixel(window, int(3.5f * day), 8), white);
	EXPECT_EQ(layer::WindowPixel(window, int(4.5f * day), 8), chartColor);
	window->Lock();
	window->Quit();
}
