/*
 * Tests the date and time picker, TDWindow, mostly as a user meets it: a click on a TTextControl
 * opens it, keys, clicks or the wheel change its cells, and confirming sends the text back to the
 * field and a message to the editor window. The fixture's helpers follow that path from MakeField
 * and OpenPicker through Do and Read to Confirm or Cancel. Each window runs its own thread, so the
 * helpers synchronise after input and lock before reading. Pointers to closed windows are set to
 * null, because TearDown closes whatever is still set.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Button.h"
#include "ColorDefs.h"
#include "MiniDate.h"
#include "PNGImage.h"
#include "TTextControl.h"
#include "TestEnv.h"
#include "WidgetTestSupport.h"

using widget_test::RecordingWindow;

namespace {

// The key codes are single bytes; the closing 0 makes each one a string, which is what SendKey
// takes.
const char kUp[] = {char(B_UP_ARROW), 0};
const char kDown[] = {char(B_DOWN_ARROW), 0};
const char kLeft[] = {char(B_LEFT_ARROW), 0};
const char kRight[] = {char(B_RIGHT_ARROW), 0};
const char kTab[] = {char(B_TAB), 0};
const char kEnter[] = {char(B_ENTER), 0};
const char kEscape[] = {char(B_ESCAPE), 0};

// One user action on the open picker.
enum Action { Up, Down, Left, Right, Tab, Plus, Minus, WheelUp, WheelDown, ClickTop,
	ClickBottom, ClickMiddle };

// What the picker shows: the cells' values and texts, read under its lock.
struct Cells {
	// The arrays are indexed by the TD_CELL_ constants. Blank entries with selected at 0 mean that
	// the picker could not be read.
	int32 value[6] = {};
	std::string text[6];
	int32 max[6] = {};
	int32 selected = 0;
	BRect frame[6];
	bool hidden[6] = {};
};

// The windows as the screen shows them, later ones in front, on a grey ground: one picture
// of the part of the screen they cover.
status_t WriteScreenPNG(std::vector<BWindow*> windows, const char* path)
{
	BRect all;
	for (BWindow* window : windows) {
		if (!layer::SyncWindow(window) || !window->Lock())
			return B_ERROR;
		// A fresh BRect is invalid, so the first window's frame replaces it instead of being
		// joined with it, which would pull the picture towards the screen's origin.
		all = all.IsValid() ? all | window->Frame() : window->Frame();
		window->Unlock();
	}
	// A negative inset adds a margin of 8 pixels on each side. A single frame of (200, 120, 599,
	// 219) becomes (192, 112, 607, 227), a picture of 416 by 116 pixels, since a BRect includes
	// its last column and row.
	all.InsetBy(-8, -8);
	const int32 width = all.IntegerWidth() + 1;
	const int32 height = all.IntegerHeight() + 1;
	std::vector<uint8> pixels(size_t(width * height * 4), 0);
	for (size_t i = 0; i < pixels.size(); i += 4) {
		pixels[i] = pixels[i + 1] = pixels[i + 2] = 168;
		pixels[i + 3] = 255;
	}
	// Windows are painted in the order given, each over the ones before, so the caller must list
	// the front window last.
	for (BWindow* window : windows) {
		if (!window->Lock())
			return B_ERROR;
		const BBitmap* buffer = window->_Buffer();
		const BRect frame = window->Frame();
		const auto* bits = static_cast<const uint8*>(buffer->Bits());
		const int32 rows = buffer->Bounds().IntegerHeight() + 1;
		const int32 columns = buffer->Bounds().IntegerWidth() + 1;
		for (int32 y = 0; y < rows; y++) {
			const int32 top = int32(frame.top - all.top) + y;
			const int32 left = int32(frame.left - all.left);
			// A row is copied whole or not at all. Without this test, a buffer wider than its
			// window's frame could write past the picture's edge.
			if (top < 0 || top >= height || left < 0 || left + columns > width)
				continue;
			// Rows are copied one by one because the bitmap's rows may be padded beyond columns *
			// 4 bytes, while the picture's are not.
			memcpy(&pixels[size_t((top * width + left) * 4)], bits + y * buffer->BytesPerRow(),
				size_t(columns * 4));
		}
		window->Unlock();
	}
	return layer::WritePNG(pixels.data(), width, height, width * 4, false, path);
}

class TDWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		widget_test::LoadLabels();
	}

	// Reached with windows still open when an assertion ended a test early. The picker can close
	// by itself, so its existence is checked before it is locked, and it goes before the editor it
	// belongs to.
	void TearDown() override
	{
		if (fPicker != nullptr && layer::WindowExists(fPicker) && fPicker->Lock())
			fPicker->Quit();
		if (fEditor != nullptr && fEditor->Lock())
			fEditor->Quit();
	}

	// An editor window with one picker field holding `text`.
	void MakeField(const char* text, bool onlyTime = false)
	{
		fEditor = new RecordingWindow(BRect(100, 100, 499, 199));
		fField = new TTextControl(BRect(10, 10, 300, 30), "Start", 64, text, 'Mod ', 'Inv ',
			true, onlyTime);
		fEditor->AddChild(fField);
		fEditor->Show();
		ASSERT_TRUE(layer::SyncWindow(fEditor));
	}

	// The text view's frame is relative to the field, which sits at (10, 10) in the window, so 10
	// is added on both axes. Rounding down gives a whole pixel, which keeps later comparisons with
	// the picker's corner exact.
	BPoint FieldPoint()
	{
		EXPECT_TRUE(fEditor->Lock());
		BRect text = fField->TextView()->Frame();
		fEditor->Unlock();
		return BPoint(10 + floorf((text.left + text.right) / 2),
			10 + floorf((text.top + text.bottom) / 2));
	}

	void ClickField(uint32 buttons = B_PRIMARY_MOUSE_BUTTON)
	{
		layer::SendClick(fEditor, FieldPoint(), buttons);
		ASSERT_TRUE(layer::SyncWindow(fEditor));
	}

	void OpenPicker()
	{
		ClickField();
		// The picker is found by its title, which it takes from the field's label.
		fPicker = layer::WaitForWindow("Start");
		ASSERT_NE(fPicker, nullptr);
		ASSERT_TRUE(layer::SyncWindow(fPicker));
	}

	Cells Read()
	{
		// A picker that cannot be synchronised or locked yields blank cells, so the caller's
		// expectations fail rather than this helper.
		Cells cells;
		if (!layer::SyncWindow(fPicker) || !fPicker->Lock())
			return cells;
		auto* picker = dynamic_cast<TDWindow*>(fPicker);
		// The cast gives null if the window found is not a TDWindow; the loop then does not run
		// and the cells stay blank.
		for (int32 n = TD_CELL_YEAR; picker != nullptr && n <= TD_CELL_MINUTE; n++) {
			TDStringView* cell = picker->vi->Cell(n);
			cells.value[n] = cell->value;
			cells.text[n] = cell->Text();
			cells.max[n] = cell->max;
			cells.frame[n] = cell->Frame();
			cells.hidden[n] = cell->IsHidden();
			if (cell->select)
				cells.selected = n;
		}
		fPicker->Unlock();
		return cells;
	}

	// Window point of the selected cell at height y of the cell.
	BPoint SelectedCellPoint(float y)
	{
		Cells cells = Read();
		BRect frame = cells.frame[cells.selected];
		return BPoint(floorf((frame.left + frame.right) / 2), frame.top + y);
	}

	// Sends one action and waits until the picker has worked through it, so that actions in a row
	// each start from the result of the last.
	void Do(Action action)
	{
		switch (action) {
			case Up: layer::SendKey(fPicker, kUp); break;
			case Down: layer::SendKey(fPicker, kDown); break;
			case Left: layer::SendKey(fPicker, kLeft); break;
			case Right: layer::SendKey(fPicker, kRight); break;
			case Tab: layer::SendKey(fPicker, kTab); break;
			case Plus: layer::SendKey(fPicker, "+"); break;
			case Minus: layer::SendKey(fPicker, "-"); break;
			case WheelUp:
			case WheelDown:
				// The pointer is first put over the selected cell, which is where the wheel then
				// acts. A delta of -1 is a turn upwards.
				layer::SendMouseMoved(fPicker, SelectedCellPoint(20));
				layer::SendWheel(fPicker, action == WheelUp ? -1 : 1);
				break;
			// Cells run from y 2 to y 44, so the heights 6, 36 and 20 land at y 8 on the upper
			// arrow, y 38 on the lower one and y 22 between them.
			case ClickTop: layer::SendClick(fPicker, SelectedCellPoint(6)); break;
			case ClickBottom: layer::SendClick(fPicker, SelectedCellPoint(36)); break;
			case ClickMiddle: layer::SendClick(fPicker, SelectedCellPoint(20)); break;
		}
		ASSERT_TRUE(layer::SyncWindow(fPicker));
	}

	std::string FieldText()
	{
		EXPECT_TRUE(fEditor->Lock());
		std::string text = fField->Text();
		fEditor->Unlock();
		return text;
	}

	bool FieldChanged()
	{
		EXPECT_TRUE(fEditor->Lock());
		bool changed = fField->Changed();
		fEditor->Unlock();
		return changed;
	}

	// Returns only when the picker is gone. Clearing fPicker keeps TearDown away from a window
	// that no longer exists.
	void Cancel()
	{
		layer::SendKey(fPicker, kEscape);
		ASSERT_TRUE(layer::WaitForWindowGone(fPicker));
		fPicker = nullptr;
	}

	// Quit needs the lock and deletes the window together with its views, so fField must not be
	// used again before the next MakeField.
	void CloseEditor()
	{
		ASSERT_TRUE(fEditor->Lock());
		fEditor->Quit();
		fEditor = nullptr;
	}

	// Waits for the picker to close, not for the editor to have handled the answer; callers wait
	// for the editor's message before they read the field.
	void Confirm()
	{
		layer::SendKey(fPicker, kEnter);
		ASSERT_TRUE(layer::WaitForWindowGone(fPicker));
		fPicker = nullptr;
	}

	RecordingWindow* fEditor = nullptr;
	TTextControl* fField = nullptr;
	BWindow* fPicker = nullptr;
};

}  // namespace

// Steps through the cells' limits in the year-first order, always starting from the day: two Lefts
// reach the year, two Rights the minute, and three Tabs go past the minute round to the year. Year
// 2037 steps up to 1970 and month 1 down to 12.
TEST_F(TDWindowTest, StepsWrapAndTheDayIsClampedOnlyWhenConfirmed)
{
	struct Case {
		const char* name;
		const char* initial;
		// Minutes move in steps of 5. A start of 57 lies beyond the last step, 55, and goes to 00
		// in either direction, not to 52 or 55 on the way down.
		std::vector<Action> actions;
		int32 cell;           // the cell to look at before "Done"
		// Kept apart from result because the two can differ: 31 April is still shown as "31" in
		// the open picker and becomes 30 only in the confirmed text.
		const char* shown;    // its text then
		const char* result;   // the field's text after "Done"
	} cases[] = {
		{"day 31 in April", "2009/04/31 10:00", {}, TD_CELL_DAY, "31", "2009/04/30 10:00"},
		{"February 30 in a leap year", "2008/02/30 10:00", {}, TD_CELL_DAY, "30",
			"2008/02/29 10:00"},
		{"2037 + 1", "2037/05/10 10:00", {Left, Left, Up}, TD_CELL_YEAR, "1970",
			"1970/05/10 10:00"},
		{"1970 - 1 by click", "1970/05/10 10:00", {Left, Left, ClickBottom}, TD_CELL_YEAR,
			"2037", "2037/05/10 10:00"},
		{"month 1 - 1", "2009/01/10 10:00", {Left, Down}, TD_CELL_MONTH, "Dec.",
			"2009/12/10 10:00"},
		{"month 12 + 1 with plus", "2009/12/10 10:00", {Left, Plus}, TD_CELL_MONTH, "Jan.",
			"2009/01/10 10:00"},
		{"minute 57 up", "2009/03/10 10:57", {Right, Right, Up}, TD_CELL_MINUTE, "00",
			"2009/03/10 10:00"},
		{"minute 57 down", "2009/03/10 10:57", {Right, Right, Down}, TD_CELL_MINUTE, "00",
			"2009/03/10 10:00"},
		{"minute 57 by wheel", "2009/03/10 10:57", {Right, Right, WheelUp}, TD_CELL_MINUTE,
			"00", "2009/03/10 10:00"},
		{"minute 57 by click", "2009/03/10 10:57", {Right, Right, ClickTop}, TD_CELL_MINUTE,
			"00", "2009/03/10 10:00"},
		{"minute wheel steps 5", "2009/03/10 10:20", {Right, Right, WheelUp, WheelUp},
			TD_CELL_MINUTE, "30", "2009/03/10 10:30"},
		{"minute wheel down wraps", "2009/03/10 10:00", {Right, Right, WheelDown},
			TD_CELL_MINUTE, "55", "2009/03/10 10:55"},
		{"hour wheel steps 1", "2009/03/10 23:00", {Right, WheelUp}, TD_CELL_HOUR, "00",
			"2009/03/10 00:00"},
		{"a click between the arrows does nothing", "2009/03/10 10:00", {ClickMiddle},
			TD_CELL_DAY, "10", "2009/03/10 10:00"},
		{"minus on the day", "2009/03/01 10:00", {Minus}, TD_CELL_DAY, "31",
			"2009/03/31 10:00"},
		{"tab after the minute comes back to the year", "2009/03/10 10:00",
			{Tab, Tab, Tab, Up}, TD_CELL_YEAR, "2010", "2010/03/10 10:00"},
		// The month's length reaches the day only at the next selection.
		{"day range follows at the next selection", "2009/03/31 10:00",
			{Left, Down, Right, Up}, TD_CELL_DAY, "01", "2009/02/01 10:00"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		MakeField(c.initial);
		OpenPicker();
		EXPECT_EQ(Read().selected, TD_CELL_DAY);
		for (Action action : c.actions)
			Do(action);
		Cells cells = Read();
		EXPECT_EQ(cells.selected, c.cell);
		EXPECT_EQ(cells.text[c.cell], c.shown);
		// Stepping changes the picker alone; the field keeps its text until the picker is
		// confirmed.
		EXPECT_EQ(FieldText(), c.initial);
		Confirm();
		// This message tells that the value has arrived, so the field is read only after it.
		ASSERT_TRUE(fEditor->WaitFor('TDnt'));
		EXPECT_EQ(FieldText(), c.result);
		// A delivered value also becomes the field's new baseline, so it does not count as an
		// unsaved change. 'ERul' is the answer of a time-only field and must not appear here.
		EXPECT_FALSE(FieldChanged());
		EXPECT_EQ(fEditor->Count('ERul'), 0u);
		ASSERT_TRUE(fEditor->Lock());
		EXPECT_FALSE(fField->PickerOpen());
		// The editor is closed in each round, since the next MakeField overwrites the pointer.
		fEditor->Quit();
		fEditor = nullptr;
	}
}

// Follows the day's value and its limit separately. After stepping from March to February both
// still read 31; selecting the day lowers only the limit, to 28 for 2009, and the value stays at
// 31 until it is stepped or confirmed.
TEST_F(TDWindowTest, SteppingTheMonthLeavesTheDayAndItsRangeUntilTheNextSelection)
{
	MakeField("2009/03/31 10:00");
	OpenPicker();
	Do(Left);
	Do(Down);
	Cells cells = Read();
	EXPECT_EQ(cells.text[TD_CELL_MONTH], "Feb.");
	EXPECT_EQ(cells.value[TD_CELL_DAY], 31);
	EXPECT_EQ(cells.max[TD_CELL_DAY], 31);
	Do(Right);
	cells = Read();
	EXPECT_EQ(cells.value[TD_CELL_DAY], 31);
	EXPECT_EQ(cells.text[TD_CELL_DAY], "31");
	EXPECT_EQ(cells.max[TD_CELL_DAY], 28);
}

// Sends press and release apart to show that the release does the work: the day stays at 10 after
// the press and becomes 11 after the release. This also holds for Enter, so the picker outlives
// the press.
TEST_F(TDWindowTest, KeysActWhenReleased)
{
	MakeField("2009/03/10 10:00");
	OpenPicker();
	layer::SendKeyDown(fPicker, kUp);
	ASSERT_TRUE(layer::SyncWindow(fPicker));
	EXPECT_EQ(Read().value[TD_CELL_DAY], 10);
	layer::SendKeyUp(fPicker, kUp);
	EXPECT_EQ(Read().value[TD_CELL_DAY], 11);
	// Enter pressed but not released leaves the picker open.
	layer::SendKeyDown(fPicker, kEnter);
	ASSERT_TRUE(layer::SyncWindow(fPicker));
	EXPECT_TRUE(layer::WindowExists(fPicker));
	layer::SendKeyUp(fPicker, kEnter);
	ASSERT_TRUE(layer::WaitForWindowGone(fPicker));
	fPicker = nullptr;
	ASSERT_TRUE(fEditor->WaitFor('TDnt'));
	EXPECT_EQ(FieldText(), "2009/03/11 10:00");
}

TEST_F(TDWindowTest, TheDoneButtonConfirmsLikeEnter)
{
	MakeField("2009/03/10 10:00");
	OpenPicker();
	// Moves the day to 11, so that the text delivered by the button differs from the one the field
	// started with.
	Do(Up);
	ASSERT_TRUE(fPicker->Lock());
	BView* done = fPicker->FindView("done");
	ASSERT_NE(done, nullptr);
	BRect frame = done->Frame();
	fPicker->Unlock();
	layer::SendClick(fPicker, BPoint(floorf((frame.left + frame.right) / 2),
		floorf((frame.top + frame.bottom) / 2)));
	ASSERT_TRUE(layer::WaitForWindowGone(fPicker));
	fPicker = nullptr;
	ASSERT_TRUE(fEditor->WaitFor('TDnt'));
	EXPECT_EQ(FieldText(), "2009/03/11 10:00");
}

// Three dates keep the outcomes apart: the baseline is the 10th, the typed text the 12th, and the
// picker, opened on the typed text, stands at the 13th when it is closed. The field must still
// show the 12th, count as changed, and go back to the 10th on Revert.
TEST_F(TDWindowTest, EscapeCancelAndASecondClickDeliverNothing)
{
	enum Close { Escape, CancelButton, SecondClick };
	for (Close close : {Escape, CancelButton, SecondClick}) {
		SCOPED_TRACE(int(close));
		MakeField("2009/03/10 10:00");
		// Typed but not saved: the baseline stays the old text.
		ASSERT_TRUE(fEditor->Lock());
		fField->SetText("2009/03/12 10:00");
		fEditor->Unlock();
		OpenPicker();
		Do(Up);
		if (close == Escape) {
			layer::SendKey(fPicker, kEscape);
		} else if (close == CancelButton) {
			ASSERT_TRUE(fPicker->Lock());
			BRect frame = fPicker->FindView("cancel")->Frame();
			fPicker->Unlock();
			layer::SendClick(fPicker, BPoint(floorf((frame.left + frame.right) / 2),
				floorf((frame.top + frame.bottom) / 2)));
		} else {
			// With the picker already open, a click on its field closes it instead of opening
			// another.
			ClickField();
		}
		ASSERT_TRUE(layer::WaitForWindowGone(fPicker));
		fPicker = nullptr;
		// Lets the editor handle anything already sent to it, so that a count of 0 means that
		// nothing came.
		ASSERT_TRUE(layer::SyncWindow(fEditor));
		EXPECT_EQ(fEditor->Count('TDnt'), 0u);
		EXPECT_EQ(FieldText(), "2009/03/12 10:00");
		EXPECT_TRUE(FieldChanged());
		ASSERT_TRUE(fEditor->Lock());
		// The field must also forget its picker when nothing is delivered, or the next click would
		// not open a new one.
		EXPECT_FALSE(fField->PickerOpen());
		fField->Revert();
		EXPECT_STREQ(fField->Text(), "2009/03/10 10:00");
		fEditor->Unlock();
		// The next click opens a new picker.
		OpenPicker();
		Cancel();
		CloseEditor();
	}
}

TEST_F(TDWindowTest, ASecondaryClickEditsTheTextAndOpensNothing)
{
	MakeField("2009/03/10 10:00");
	ClickField(B_SECONDARY_MOUSE_BUTTON);
	// Here no window is the expected result, so the wait is given its own limit.
	EXPECT_EQ(layer::WaitForWindow("Start", 1000), nullptr);
	ASSERT_TRUE(fEditor->Lock());
	EXPECT_TRUE(fField->TextView()->IsFocus());
	EXPECT_FALSE(fField->PickerOpen());
	fEditor->Unlock();
	// The typed letter reaches the text only because the click gave the text view the focus.
	layer::TypeText(fEditor, "x");
	ASSERT_TRUE(layer::SyncWindow(fEditor));
	EXPECT_NE(FieldText().find('x'), std::string::npos);
}

TEST_F(TDWindowTest, AFieldWithoutThePickerOptionIsAPlainField)
{
	fEditor = new RecordingWindow(BRect(100, 100, 499, 199));
	// Leaves out the last two arguments, which MakeField passes to ask for the picker; without
	// them even a primary click only sets the focus.
	fField = new TTextControl(BRect(10, 10, 300, 30), "Start", 64, "2009/03/10 10:00", 'Mod ',
		'Inv ');
	fEditor->AddChild(fField);
	fEditor->Show();
	ClickField();
	EXPECT_EQ(layer::WaitForWindow("Start", 1000), nullptr);
	ASSERT_TRUE(fEditor->Lock());
	EXPECT_TRUE(fField->TextView()->IsFocus());
	fEditor->Unlock();
}

// A time-only field differs in three ways: the date cells are hidden, the hour starts selected,
// and the answer is 'ERul' with the time as text in "RTim" instead of 'TDnt'.
TEST_F(TDWindowTest, ATimeOnlyFieldRoundTripsItsTimeWithERul)
{
	MakeField("14:30", true);
	const BPoint click = FieldPoint();
	OpenPicker();
	Cells cells = Read();
	EXPECT_EQ(cells.selected, TD_CELL_HOUR);
	EXPECT_EQ(cells.text[TD_CELL_HOUR], "14");
	EXPECT_EQ(cells.text[TD_CELL_MINUTE], "30");
	EXPECT_TRUE(cells.hidden[TD_CELL_DAY]);
	EXPECT_FALSE(cells.hidden[TD_CELL_HOUR]);
	ASSERT_TRUE(fPicker->Lock());
	// The time-only picker opens up and to the left of the pointer, by 120 and 60 pixels, while
	// the full one has its corner at the pointer.
	EXPECT_EQ(fPicker->Frame().LeftTop(),
		fEditor->ConvertToScreen(click) - BPoint(120, 60));
	EXPECT_EQ(fPicker->Bounds().Width(), 210);
	fPicker->Unlock();
	Confirm();
	ASSERT_TRUE(fEditor->WaitFor('ERul'));
	EXPECT_STREQ(fEditor->Get('ERul').GetString("RTim", ""), "14:30");
	EXPECT_EQ(FieldText(), "14:30");
	EXPECT_EQ(fEditor->Count('TDnt'), 0u);
}

// Hiding the date cells does not take them out of the selection order. From the hour, five Tabs
// pass the minute and the three hidden cells before they return to the hour.
TEST_F(TDWindowTest, KeysSelectThroughTheHiddenDateCellsOfATimeOnlyPicker)
{
	MakeField("14:30", true);
	OpenPicker();
	const std::vector<int32> order = {TD_CELL_MINUTE, TD_CELL_YEAR, TD_CELL_MONTH, TD_CELL_DAY,
		TD_CELL_HOUR};
	for (int32 expected : order) {
		Do(Tab);
		EXPECT_EQ(Read().selected, expected);
	}
	// Left from the hour selects the hidden day and Right comes back, so Up changes the hour from
	// 14 to 15.
	Do(Left);
	EXPECT_EQ(Read().selected, TD_CELL_DAY);
	Do(Right);
	Do(Up);
	Confirm();
	ASSERT_TRUE(fEditor->WaitFor('ERul'));
	EXPECT_STREQ(fEditor->Get('ERul').GetString("RTim", ""), "15:30");
}

TEST_F(TDWindowTest, OnlyTheSelectedCellShowsItsBandAndArrows)
{
	MakeField("2009/03/10 09:45");
	OpenPicker();
	const rgb_color band = tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_LIGHTEN_2_TINT);
	const rgb_color strip = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT);
	Cells cells = Read();
	// Both lambdas hold cells by reference, so after the second Read below they measure the frames
	// of the new state.
	auto bandIn = [&](int32 cell) {
		return widget_test::CountPixels(fPicker, cells.frame[cell], band);
	};
	auto whiteIn = [&](int32 cell) {
		return widget_test::CountPixels(fPicker, cells.frame[cell], make_color(255, 255, 255));
	};
	EXPECT_GT(bandIn(TD_CELL_DAY), 50);
	EXPECT_GT(whiteIn(TD_CELL_DAY), 10);
	for (int32 other : {TD_CELL_YEAR, TD_CELL_MONTH, TD_CELL_HOUR, TD_CELL_MINUTE}) {
		EXPECT_EQ(bandIn(other), 0) << other;
		EXPECT_EQ(whiteIn(other), 0) << other;
	}
	// The frame of each group runs along the cells 9 pixels inside their top.
	const BRect day = cells.frame[TD_CELL_DAY];
	// A border line fills most of that row, so more than half of the cell's width must be dark;
	// the digits alone would not reach that.
	EXPECT_GT(widget_test::CountDarkPixels(fPicker, BRect(day.left, day.top + 9, day.right,
		day.top + 9)), int32(day.Width()) / 2);
	// The strip along the left edge.
	EXPECT_EQ(widget_test::CountPixels(fPicker, BRect(0, 0, 9, 10), strip), 110);
	Do(Left);
	cells = Read();
	EXPECT_EQ(bandIn(TD_CELL_DAY), 0);
	EXPECT_GT(bandIn(TD_CELL_MONTH), 50);
}

TEST_F(TDWindowTest, AFullFieldOpensThePickerAtThePointer)
{
	MakeField("2009/03/10 10:00");
	const BPoint click = FieldPoint();
	OpenPicker();
	ASSERT_TRUE(fPicker->Lock());
	EXPECT_EQ(fPicker->Frame().LeftTop(), fEditor->ConvertToScreen(click));
	EXPECT_EQ(fPicker->Bounds().Width(), 270);
	EXPECT_EQ(fPicker->Bounds().Height(), 70);
	// Modal to the field's window only, which it belongs to.
	EXPECT_EQ(fPicker->Feel(), B_MODAL_SUBSET_WINDOW_FEEL);
	EXPECT_EQ(fPicker->Look(), B_FLOATING_WINDOW_LOOK);
	EXPECT_STREQ(fPicker->Title(), "Start");
	fPicker->Unlock();
}

// Each axis is corrected by itself. With a last column of 639 and a last row of 479, a picker 270
// wide and 70 high can start no further than x 369 and y 409; the time-only one, whose offset
// would take it past the top left, stops at 0.
TEST_F(TDWindowTest, NearTheScreenEdgeThePickerMovesOntoTheScreen)
{
	layer::SetHeadlessScreen(640, 480);
	struct Case {
		const char* name;
		BRect editor;
		bool onlyTime;
		// A -1 in one coordinate means that this axis needs no correction and keeps the pointer's
		// value.
		BPoint corner;  // the picker's top-left, or (-1, -1) for the pointer's place
	} cases[] = {
		{"time-only at the top left", BRect(-100, 0, 299, 99), true, BPoint(0, 0)},
		{"full at the right", BRect(400, 100, 799, 199), false, BPoint(639 - 270, -1)},
		{"full at the bottom", BRect(100, 450, 499, 549), false, BPoint(-1, 479 - 70)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fEditor = new RecordingWindow(c.editor);
		fField = new TTextControl(BRect(10, 10, 300, 30), "Start", 64,
			c.onlyTime ? "14:30" : "2009/03/10 10:00", 'Mod ', 'Inv ', true, c.onlyTime);
		fEditor->AddChild(fField);
		fEditor->Show();
		ASSERT_TRUE(layer::SyncWindow(fEditor));
		// Taken before the picker opens, as the place it would have without the correction.
		BPoint pointer = fEditor->ConvertToScreen(FieldPoint());
		OpenPicker();
		ASSERT_TRUE(fPicker->Lock());
		BPoint corner = fPicker->Frame().LeftTop();
		fPicker->Unlock();
		EXPECT_EQ(corner.x, c.corner.x >= 0 ? c.corner.x : pointer.x);
		EXPECT_EQ(corner.y, c.corner.y >= 0 ? c.corner.y : pointer.y);
		Cancel();
		CloseEditor();
	}
}

// Destroys the field at the worst moments. The picker must close by itself in all three rounds,
// without touching the deleted field and without sending the editor a 'TDnt'.
TEST_F(TDWindowTest, AFieldDestroyedWhileItsPickerIsOpenGetsNothing)
{
	enum Goes { FieldAlone, FieldWhileDonePending, WindowWhileDonePending };
	for (Goes goes : {FieldAlone, FieldWhileDonePending, WindowWhileDonePending}) {
		SCOPED_TRACE(int(goes));
		MakeField("2009/03/10 10:00");
		OpenPicker();
		Do(Up);
		ASSERT_TRUE(fEditor->Lock());
		if (goes != FieldAlone) {
			// The picker is confirmed and waits for the editor's lock to deliver.
			layer::SendKey(fPicker, kEnter);
			// The test holds the editor's lock, so the confirmed picker blocks while delivering. A
			// SyncWindow that times out shows that it has reached that point, and only then is the
			// field destroyed.
			EXPECT_TRUE(widget_test::WaitUntil(
				[&] { return !layer::SyncWindow(fPicker, 20000); }));
		}
		if (goes == WindowWhileDonePending) {
			// Quit is called with the lock still held, so there is no gap in which the waiting
			// picker could deliver first.
			fEditor->Quit();
			fEditor = nullptr;
		} else {
			// A view has to be detached from its window before it is deleted. Unlocking comes
			// last, so the picker gets the lock only when the field is gone.
			fField->RemoveSelf();
			delete fField;
			fField = nullptr;
			fEditor->Unlock();
		}
		ASSERT_TRUE(layer::WaitForWindowGone(fPicker));
		fPicker = nullptr;
		// In the last round the editor is gone as well, and the picker's closing is all there is
		// to check.
		if (fEditor != nullptr) {
			ASSERT_TRUE(layer::SyncWindow(fEditor));
			EXPECT_EQ(fEditor->Count('TDnt'), 0u);
			ASSERT_TRUE(fEditor->Lock());
			fEditor->Quit();
			fEditor = nullptr;
		}
	}
}

// The date cells change places with the order, but the group keeps its outline from x 60 to x 174
// with gaps of 10, and the time cells stay where they are. The 31st of April becomes the 30th in
// each order, which shows that text is read and written in the same order.
TEST_F(TDWindowTest, CellsFollowTheSharedDateOrder)
{
	struct Case {
		int32 order;
		const char* initial;
		int32 first, second, third;  // cells from left to right
		const char* result;
	} cases[] = {
		{0, "2009/04/31 10:05", TD_CELL_YEAR, TD_CELL_MONTH, TD_CELL_DAY, "2009/04/30 10:05"},
		{1, "04/31/2009 10:05", TD_CELL_MONTH, TD_CELL_DAY, TD_CELL_YEAR, "04/30/2009 10:05"},
		{2, "31/04/2009 10:05", TD_CELL_DAY, TD_CELL_MONTH, TD_CELL_YEAR, "30/04/2009 10:05"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.order);
		// Set before the field is made, because the initial text is already written in this order.
		widget_test::SetDateOrder(c.order);
		MakeField(c.initial);
		OpenPicker();
		Cells cells = Read();
		EXPECT_EQ(cells.frame[c.first].left, 60);
		EXPECT_EQ(cells.frame[c.second].left, cells.frame[c.first].right + 10);
		EXPECT_EQ(cells.frame[c.third].left, cells.frame[c.second].right + 10);
		EXPECT_EQ(cells.frame[c.third].right, 60 + 114);
		EXPECT_EQ(cells.frame[TD_CELL_HOUR].left, 200);
		EXPECT_EQ(cells.frame[TD_CELL_MINUTE].right, 255);
		EXPECT_EQ(cells.frame[TD_CELL_DAY].top, 2);
		EXPECT_EQ(cells.frame[TD_CELL_DAY].bottom, 44);
		EXPECT_EQ(cells.text[TD_CELL_MONTH], "Apr.");
		EXPECT_EQ(cells.text[TD_CELL_MINUTE], "05");
		Confirm();
		ASSERT_TRUE(fEditor->WaitFor('TDnt'));
		EXPECT_EQ(FieldText(), c.result);
		CloseEditor();
	}
}

// Uses the picker without a field: the date cells alone are shown, and the answer goes to the
// alternate target as 'TDNT', carrying the date both as text and as a time value.
TEST_F(TDWindowTest, WithoutAFieldThePickerAnswersItsTargetWithTDNT)
{
	RecordingWindow* overview = new RecordingWindow(BRect(100, 300, 399, 399), "overview");
	overview->Show();
	auto* picker = new TDWindow(BPoint(40, 50), "Select", nullptr, false, false,
		"2009/03/31 09:00");
	// Set before Show, so that the target is known before the picker can be confirmed.
	picker->SetAlternateTarget(overview);
	picker->Show();
	fPicker = picker;
	ASSERT_TRUE(layer::SyncWindow(fPicker));
	Cells cells = Read();
	EXPECT_TRUE(cells.hidden[TD_CELL_HOUR]);
	EXPECT_EQ(cells.frame[TD_CELL_YEAR].left, 80);
	ASSERT_TRUE(fPicker->Lock());
	EXPECT_EQ(fPicker->Bounds().Width(), 230);
	EXPECT_STREQ(fPicker->Title(), "Select");
	fPicker->Unlock();
	Do(Left);
	Do(Up);  // April, the day still 31
	Confirm();
	ASSERT_TRUE(overview->WaitFor('TDNT'));
	BMessage answer = overview->Get('TDNT');
	// Confirming clamps the day here too: 31 March moved on to April gives the 30th. The 09:00 of
	// the starting text survives although its cells are hidden.
	EXPECT_STREQ(answer.GetString("_newDate", ""), "2009/04/30 09:00");
	EXPECT_EQ(answer.GetInt32("_newTime", 0), int32(orv_test::LocalTime(2009, 4, 30, 9, 0)));
	ASSERT_TRUE(overview->Lock());
	// This window is not one of the fixture's, so TearDown would not close it.
	overview->Quit();
}

// With neither a field nor a text to read, the cells are filled from the current time, which for
// the tests is the morning of 10 March 2009. Months count from 1.
TEST_F(TDWindowTest, WithoutAFieldOrStartingTextThePickerStartsNow)
{
	auto* picker = new TDWindow(BPoint(40, 50), "Select", nullptr, false, false, nullptr);
	picker->Show();
	fPicker = picker;
	Cells cells = Read();
	EXPECT_EQ(cells.value[TD_CELL_YEAR], 2009);
	EXPECT_EQ(cells.value[TD_CELL_MONTH], 3);
	EXPECT_EQ(cells.value[TD_CELL_DAY], 10);
	EXPECT_EQ(cells.value[TD_CELL_HOUR], 9);
	// Cancelled without a target: nothing to answer, nothing breaks.
	Cancel();
}

TEST_F(TDWindowTest, PicturesForTheDocs)
{
	const char* folder = getenv("ORV_DOC_SHOTS");
	if (folder == nullptr)
		GTEST_SKIP() << "set ORV_DOC_SHOTS to a folder to write the pictures";
	struct Shot {
		const char* text;
		bool onlyTime;
		const char* file;
	} shots[] = {
		{"2009/03/10 09:45", false, "/picker-full.png"},
		{"14:30", true, "/picker-time.png"},
	};
	for (const Shot& shot : shots) {
		MakeField(shot.text, shot.onlyTime);
		// Room above and left of the field for the time-only picker.
		ASSERT_TRUE(fEditor->Lock());
		// The time-only picker opens 120 pixels left of the pointer and 60 above it; nearer to the
		// screen's corner it would be pushed back and the picture would show it out of place.
		fEditor->MoveTo(200, 120);
		fEditor->Unlock();
		OpenPicker();
		Do(Right);  // the hour selected, or the minute in the time-only picker
		// The editor comes first in the list, so that the picker is painted over it.
		EXPECT_EQ(WriteScreenPNG({fEditor, fPicker}, (std::string(folder) + shot.file).c_str()),
			B_OK);
		Cancel();
		CloseEditor();
	}
}
