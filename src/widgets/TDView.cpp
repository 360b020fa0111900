/*
 * Lays out the cells and buttons of the picker and keeps one cell selected. The constructor cuts
 * the starting text into five numbers by fixed positions, places the cells in the date order and
 * hides the group that is not wanted. From then on the cells hold the values themselves, and the
 * picker window reads them from there, hidden ones included. A cell's selection message ends in
 * SelectCell, while its confirm and cancel messages pass through to the window.
 */
#include "TDView.h"

#include <cstdlib>

#include "Button.h"
#include "Window.h"
#include "Datum.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "Message.h"
#include "TDStringView.h"

namespace {

constexpr uint32 kSelectCell = 'TDSV';
constexpr uint32 kQuitMod = 'Qmod';
constexpr uint32 kTick = 'TICK';
constexpr float kCellTop = 2;
constexpr float kCellBottom = 44;

// Character positions of year, month, day, hour and minute per date order.
struct Positions {
	int year, month, day, hour, minute;
};
// Order 0 fits "2024/05/17 14:30", order 1 "05/17/2024 14:30" and order 2 "17/05/2024 14:30". The
// time stands at 11 and 14 in each, and TDWindow::ResultText writes the same layouts.
constexpr Positions kPositions[3] = {
	{0, 5, 8, 11, 14},
	{6, 0, 3, 11, 14},
	{6, 3, 0, 11, 14},
};

// The decimal number of `length` characters at `position`; 0 when the text is shorter.
int32 NumberAt(const std::string& text, int position, int length)
{
	// substr throws when the position lies beyond the end. A position exactly at the end gives an
	// empty string, which strtol reads as 0.
	if (text.size() < size_t(position))
		return 0;
	return int32(strtol(text.substr(position, length).c_str(), nullptr, 10));
}

TDStringView* MakeCell(BView* parent, float left, float right, const char* name,
	const char* text, int32 number)
{
	auto* cell = new TDStringView(BRect(left, kCellTop, right, kCellBottom), name, text, number);
	cell->SetViewColor(232, 232, 232);
	// AddChild hands the cell to the parent view, which deletes it with its other children.
	parent->AddChild(cell);
	return cell;
}

}  // namespace

TDView::TDView(BRect frame, const char* initial, const char* title, int32 dateFormat,
	bool withMinSec, bool onlyTime)
	:
	BView(frame, "TD_View", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	DateFormat(dateFormat >= 0 && dateFormat <= 2 ? dateFormat : 0),
	ins(initial != nullptr ? initial : ""),
	tit(title != nullptr ? title : ""),
	fWithMinSec(withMinSec),
	fNurTime(onlyTime)
{
	SetViewColor(232, 232, 232);
	const Positions& at = kPositions[DateFormat];
	const int32 values[5] = {NumberAt(ins, at.year, 4), NumberAt(ins, at.month, 2),
		NumberAt(ins, at.day, 2), NumberAt(ins, at.hour, 2), NumberAt(ins, at.minute, 2)};

	// With both groups the date starts at 60 and the time at 200; a group shown alone starts at
	// 80.
	const float X = (!fWithMinSec || fNurTime) ? 80 : 60;
	const float H = fNurTime ? X : X + 140;

	// The date group: its first cell starts at X whatever the order.
	auto* leftCap = MakeCell(this, X - 6, X - 1, "randr", " ", TD_CELL_LEFT_CAP);
	year = new TDStringView(BRect(0, kCellTop, 34, kCellBottom), "year", "", TD_CELL_YEAR);
	nylA = new TDStringView(BRect(0, kCellTop, 8, kCellBottom), "tprA", "/", TD_CELL_SEPARATOR);
	mon = new TDStringView(BRect(0, kCellTop, 37, kCellBottom), "mon", "", TD_CELL_MONTH);
	nylB = new TDStringView(BRect(0, kCellTop, 8, kCellBottom), "tprB", "/", TD_CELL_SEPARATOR);
	day = new TDStringView(BRect(0, kCellTop, 23, kCellBottom), "day", "", TD_CELL_DAY);
	TDStringView* order[5] = {year, nylA, mon, nylB, day};
	// Only the three date cells change places; the separators stay in the second and fourth slots.
	if (DateFormat == 1) {
		order[0] = mon;
		order[2] = day;
		order[4] = year;
	} else if (DateFormat == 2) {
		order[0] = day;
		order[2] = mon;
		order[4] = year;
	}
	float left = X;
	for (TDStringView* cell : order) {
		cell->MoveTo(left, kCellTop);
		cell->SetViewColor(232, 232, 232);
		AddChild(cell);
		// The widths 35, 9, 38, 9 and 24 add up to 115 in whatever order they come, which is why
		// the right cap can stand at X + 115. Changing a cell's width means moving that cap too.
		left = cell->Frame().right + 1;
	}
	auto* rightCap = MakeCell(this, X + 115, X + 120, "randr", "", TD_CELL_RIGHT_CAP);

	auto* timeLeftCap = MakeCell(this, H - 6, H - 1, "randr", " ", TD_CELL_LEFT_CAP);
	hour = MakeCell(this, H, H + 23, "hour", "", TD_CELL_HOUR);
	nylD = MakeCell(this, H + 24, H + 31, "tprC", ":", TD_CELL_SEPARATOR);
	min = MakeCell(this, H + 32, H + 55, "min", "", TD_CELL_MINUTE);
	auto* timeRightCap = MakeCell(this, H + 56, H + 61, "randr", "", TD_CELL_RIGHT_CAP);

	TDStringView* cells[5] = {year, mon, day, hour, min};
	const int32 ranges[5][2] = {{1970, 2037}, {1, 12}, {1, 31}, {0, 23}, {0, 55}};
	for (int i = 0; i < 5; i++) {
		// The cells were built with empty text, so their value and upper limit are still 0.
		// SetRange does not touch the value, so the number read from the text stays as it is until
		// the first step.
		cells[i]->value = values[i];
		cells[i]->SetRange(ranges[i][0], ranges[i][1]);
		cells[i]->FormatValue(values[i]);
	}

	if (!fWithMinSec) {
		// Hidden cells keep their values and still enter the result: a starting text without a
		// time gives 00:00.
		for (BView* view : {timeLeftCap, hour, nylD, min, timeRightCap})
			view->Hide();
	}
	if (fNurTime) {
		for (BView* view : {leftCap, year, nylA, mon, nylB, day, rightCap})
			view->Hide();
	}

	BFont font(be_plain_font);
	font.SetSize(10);
	const BRect b = Bounds();
	const float top = b.bottom - 25;
	auto* message = new BMessage(kQuitMod);
	message->AddInt32("_QuitMod", 1);
	auto* done = new BButton(BRect(b.right - 90, top, b.right - 8, top + 22), "done",
		getLabel(kLabelDone), message);
	message = new BMessage(kQuitMod);
	message->AddInt32("_QuitMod", 0);
	BRect cancelFrame(b.right - 200, top, b.right - 110, top + 22);
	if (fNurTime) {
		// In a view whose right edge is 210, Cancel then runs from 30 to 110 and Done from 120 to
		// 202.
		cancelFrame.right -= 10;
		cancelFrame.OffsetBy(20, 0);
	}
	auto* cancel = new BButton(cancelFrame, "cancel", getLabel(kLabelCancel), message);
	for (BButton* button : {done, cancel}) {
		button->SetFont(&font);
		AddChild(button);
	}
}

void TDView::AttachedToWindow()
{
	BView::AttachedToWindow();
	for (int32 i = 0; i < CountChildren(); i++) {
		// The constructor cannot set the target, because Window() is null until the view is
		// attached.
		if (auto* button = dynamic_cast<BButton*>(ChildAt(i)))
			button->SetTarget(static_cast<BHandler*>(Window()));
	}
}

void TDView::AllAttached()
{
	BView::AllAttached();
	// SetOnFocus takes the focus only in a cell that has a window, so the first selection waits
	// until the children are attached. The day's range remains 1 to 31 until the first SelectCell.
	const int32 first = fNurTime ? TD_CELL_HOUR : TD_CELL_DAY;
	for (TDStringView* cell : {year, mon, day, hour, min})
		cell->SetOnFocus(first);
}

TDStringView* TDView::Cell(int32 number) const
{
	switch (number) {
		case TD_CELL_YEAR:
			return year;
		case TD_CELL_MONTH:
			return mon;
		case TD_CELL_DAY:
			return day;
		case TD_CELL_HOUR:
			return hour;
		case TD_CELL_MINUTE:
			return min;
		default:
			return nullptr;
	}
}

void TDView::SelectCell(int32 n)
{
	// TagePerMonat takes the month counted from 0. Only the limit moves here: a day above it stays
	// until it is stepped or the window clamps it for the result. An n that matches no cell
	// deselects all five.
	day->SetRange(1, TagePerMonat(mon->value - 1, year->value));
	for (TDStringView* cell : {year, mon, day, hour, min})
		cell->SetOnFocus(n);
}

void TDView::Draw(BRect)
{
	const BRect b = Bounds();
	const float height = b.Height() + 1;
	SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT));
	FillRect(BRect(b.left, b.top, b.left + 9, b.bottom));
	// For a view 71 pixels high the triangle's foot reaches 35 pixels to the right of its upright
	// side.
	FillTriangle(BPoint(b.left + 10, b.top), BPoint(b.left + 10, b.bottom),
		BPoint(b.left + 10 + floorf(height / 2), b.bottom));

	BFont font(be_bold_font);
	font.SetSize(12);
	font.SetRotation(61);
	SetFont(&font);
	SetHighColor(10, 10, 10);
	SetDrawingMode(B_OP_OVER);
	DrawString(tit.c_str(), BPoint(b.left + 14, b.bottom - 20));
	SetDrawingMode(B_OP_COPY);
}

void TDView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kSelectCell:
		{
			int32 number = 0;
			// Without a cell number the current selection stays.
			if (message->FindInt32("_lfdnr", &number) == B_OK)
				SelectCell(number);
			break;
		}
		case kTick:
			break;
		default:
			// The base class passes the message to the next handler, which is how 'Qmod' from
			// Enter or Escape in a cell reaches the window.
			BView::MessageReceived(message);
			break;
	}
}
