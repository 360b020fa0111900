/*
 * Draws one picker cell and turns its input into either a new number or a message to its parent.
 * Clicks, released keys and the wheel meet in Step, which wraps the value, formats it and asks for
 * a redraw. Selecting another cell or closing the picker goes through _ToParent, and TDView
 * answers a selection by calling SetOnFocus on its cells. The cell number decides how a cell is
 * drawn, how its text is made and which input it ignores.
 */
#include "TDStringView.h"

#include <cstdio>
#include <cstdlib>

#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "Message.h"
#include "Window.h"

namespace {

constexpr uint32 kSelectCell = 'TDSV';
constexpr uint32 kQuitMod = 'Qmod';

constexpr int32 kArrowWidth = 12;
constexpr int32 kArrowHeight = 8;
constexpr uint8 kGround = 29;   // light grey
constexpr uint8 kOutline = 6;   // dark grey
constexpr uint8 kInside = 63;   // white

// A white triangle with a dark outline on a light grey ground; `up` points it upwards.
std::unique_ptr<BBitmap> ArrowImage(bool up)
{
	uint8 pixels[kArrowHeight][kArrowWidth];
	for (auto& row : pixels) {
		for (uint8& pixel : row)
			pixel = kGround;
	}
	for (int32 r = 1; r <= 6; r++) {
		const int32 left = 6 - r;
		const int32 right = 5 + r;
		const int32 y = up ? r : kArrowHeight - 1 - r;
		for (int32 x = left; x <= right; x++)
			pixels[y][x] = (x == left || x == right || r == 6) ? kOutline : kInside;
	}
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, kArrowWidth - 1, kArrowHeight - 1),
		B_CMAP8);
	bitmap->SetBits(pixels, sizeof(pixels), 0, B_CMAP8);
	return bitmap;
}

// The number at the start of a cell's text; 0 for text that is not a number.
int32 NumberOf(const char* text)
{
	return text != nullptr ? int32(strtol(text, nullptr, 10)) : 0;
}

}  // namespace

TDStringView::TDStringView(BRect frame, const char* name, const char* text, int32 number)
	:
	BStringView(frame, name, text),
	uimg(ArrowImage(true)),
	dimg(ArrowImage(false)),
	lnr(number),
	value(NumberOf(text)),
	max(value)
{
	SetAlignment(B_ALIGN_CENTER);
	SetFontSize(11);
}

TDStringView::~TDStringView() = default;

void TDStringView::SetRange(int32 a, int32 b)
{
	min = std::min(a, b);
	max = std::max(a, b);
}

void TDStringView::SetOnFocus(int32 n)
{
	const bool selected = lnr < 44 && n == lnr;
	if (selected != select)
		Invalidate();
	select = selected;
	// Before the cell is attached there is no window to give it focus, so only the flag changes.
	if (Window() != nullptr)
		MakeFocus(selected);
}

void TDStringView::FormatValue(int32 v)
{
	char text[32];
	switch (lnr) {
		case TD_CELL_YEAR:
			snprintf(text, sizeof(text), "%4ld", long(v));
			break;
		case TD_CELL_MONTH:
			// v counts from 1, so January is the label at kLabelJanuaryShort itself.
			snprintf(text, sizeof(text), "%s", getLabel(kLabelJanuaryShort - 1 + v));
			break;
		default:
			// Caps and separators leave before SetText and keep the text they were built with.
			if (lnr > 10)
				return;
			snprintf(text, sizeof(text), "%02ld", long(v));
			break;
	}
	SetText(text);
}

void TDStringView::Step(int32 delta)
{
	value += delta;
	// The overshoot is dropped, not carried over: in the range 0 to 55, 55 + 5 gives 0 and 2 - 5
	// gives 55.
	if (value < min)
		value = max;
	else if (value > max)
		value = min;
	FormatValue(value);
	Invalidate();
}

void TDStringView::Draw(BRect)
{
	const BRect b = Bounds();
	SetLowColor(ViewColor());
	// One rounded frame per group: the caps draw its ends, the cells its long sides.
	BRect frame(b.left - 4, b.top + 9, b.right + 4, b.bottom - 9);
	// The frame reaches 4 past both sides and is clipped there, so a middle cell shows only its
	// long lines; a cap pulls one end inside to show it.
	if (lnr == TD_CELL_LEFT_CAP)
		frame.left = b.left + 1;
	else if (lnr == TD_CELL_RIGHT_CAP)
		frame.right = b.right - 1;
	SetHighColor(12, 12, 12);
	StrokeRoundRect(frame, 3, 3);

	if (select) {
		BRect band(b.left, b.top + 13, b.right, b.bottom - 13);
		SetHighColor(tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_LIGHTEN_2_TINT));
		FillRoundRect(band, 2, 2);
		SetHighColor(12, 12, 12);
		StrokeRoundRect(band, 2, 2);
		// Width() is one less than the pixel count: a cell 24 pixels wide gives (23 + 1 - 12) / 2
		// = 6.
		const float x = floorf((b.Width() + 1 - kArrowWidth) / 2);
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(uimg.get(), BPoint(x, b.top + 3));
		DrawBitmap(dimg.get(), BPoint(x, b.bottom - 10 - (kArrowHeight - 1)));
		SetDrawingMode(B_OP_COPY);
	}

	const char* text = Text();
	const float width = StringWidth(text);
	float x = floorf((b.Width() + 1 - width) / 2);
	if (lnr == TD_CELL_MONTH)
		x += 2;
	SetHighColor(0, 0, 0);
	SetLowColor(select ? tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_LIGHTEN_2_TINT)
		: ViewColor());
	SetDrawingMode(B_OP_OVER);
	DrawString(text, BPoint(x, floorf((b.Height() + 1) / 2) + 4));
	SetDrawingMode(B_OP_COPY);
}

void TDStringView::MouseDown(BPoint where)
{
	if (lnr > 39)
		return;
	// The first click only selects the cell; its arrows work from the next click on.
	if (!select) {
		BMessage message(kSelectCell);
		message.AddInt32("_lfdnr", lnr);
		_ToParent(&message);
		return;
	}
	if (where.y <= 12)
		Step(1);
	else if (where.y >= 30)
		Step(-1);
}

void TDStringView::KeyDown(const char* bytes, int32)
{
	// Keys are acted on at release; the press must not move the window's focus.
	switch (bytes[0]) {
		case B_UP_ARROW:
		case B_DOWN_ARROW:
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW:
		case B_TAB:
		case B_ENTER:
		case B_ESCAPE:
		case '+':
		case '-':
			return;
		default:
			break;
	}
}

void TDStringView::KeyUp(const char* bytes, int32)
{
	switch (bytes[0]) {
		case B_UP_ARROW:
		case '+':
			Step(1);
			break;
		case B_DOWN_ARROW:
		case '-':
			Step(-1);
			break;
		case B_TAB:
		case B_RIGHT_ARROW:
		case B_LEFT_ARROW:
		{
			int32 next = bytes[0] == B_LEFT_ARROW ? lnr - 1 : lnr + 1;
			// The five cells form a ring: 5 + 1 becomes 1, and 1 - 1 becomes 5.
			if (next > TD_CELL_MINUTE)
				next = TD_CELL_YEAR;
			else if (next < TD_CELL_YEAR)
				next = TD_CELL_MINUTE;
			BMessage message(kSelectCell);
			message.AddInt32("_lfdnr", next);
			_ToParent(&message);
			break;
		}
		case B_ENTER:
		case B_ESCAPE:
		{
			BMessage message(kQuitMod);
			message.AddInt32("_QuitMod", bytes[0] == B_ENTER ? 1 : 0);
			_ToParent(&message);
			break;
		}
		default:
			break;
	}
}

void TDStringView::MessageReceived(BMessage* message)
{
	if (message->what != B_MOUSE_WHEEL_CHANGED) {
		BStringView::MessageReceived(message);
		return;
	}
	if (lnr > 39)
		return;
	float delta = 0;
	// If the field is missing, delta stays 0 and nothing steps. A negative delta raises the value.
	message->FindFloat("be:wheel_delta_y", &delta);
	const int32 step = lnr == TD_CELL_MINUTE ? 5 : 1;
	if (delta < -0.1f)
		Step(step);
	else if (delta > 0.1f)
		Step(-step);
}

void TDStringView::_ToParent(BMessage* message)
{
	// Called directly, not posted: the parent is done with the message on return, so callers can
	// build it on the stack.
	if (Parent() != nullptr)
		Parent()->MessageReceived(message);
}
