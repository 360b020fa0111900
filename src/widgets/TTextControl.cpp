/*
 * Couples an editable text field with an optional pop-up picker window. A click creates the
 * picker, and tdwin and fPicker track it together until the picker reports through _PickerClosed
 * or the field lets go through _ClosePicker. Both paths reset the pair, because tdwin alone
 * decides whether the next click opens or closes.
 */
#include "TTextControl.h"

#include <algorithm>

#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Screen.h"
#include "TDWindow.h"
#include "TFieldLink.h"
#include "TextView.h"
#include "Window.h"

TTextControl::TTextControl(BRect frame, const char* label, int32 length, const char* text,
	uint32 modificationCode, uint32 invocationCode, bool popper, bool onlyTime)
	:
	BTextControl(frame, "", label, text, new BMessage(invocationCode),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	fLabel(label != nullptr ? label : ""),
	fOriginal(text != nullptr ? text : ""),
	fLength(length),
	xpopper(popper),
	fOnlyTime(onlyTime),
	fLink(std::make_shared<TFieldLink>(this))
{
	SetModificationMessage(new BMessage(modificationCode));
	if (xpopper) {
		BFont font(be_bold_font);
		font.SetSize(11);
		font.SetFace(B_BOLD_FACE | B_OUTLINED_FACE);
		SetFont(&font);
		SetHighColor(60, 60, 220);
	}
}

TTextControl::~TTextControl()
{
	// The picker is only asked to quit and can outlive this object, so the link they share is
	// cleared first.
	fLink->Clear();
	_ClosePicker();
}

void TTextControl::AttachedToWindow()
{
	BTextControl::AttachedToWindow();
	SetDivider(StringWidth(fLabel.c_str()) + 4);
	// A length of 16 allows 15 bytes; zero or less gives 0 instead of a negative limit.
	TextView()->SetMaxBytes(fLength > 0 ? fLength - 1 : 0);
	TextView()->SetViewColor(240, 240, 235);
	TextView()->SetLowColor(240, 240, 235);
}

bool TTextControl::Changed() const
{
	return fOriginal != Text();
}

void TTextControl::Revert()
{
	if (Changed())
		SetText(fOriginal.c_str());
}

void TTextControl::Update()
{
	fOriginal = Text();
}

void TTextControl::MouseDown(BPoint where)
{
	MakeFocus(true);
	uint32 buttons = 0;
	BPoint mouse;
	GetMouse(&mouse, &buttons, false);
	// The comparison is exact, so two buttons held together also take the plain text field path.
	if (!xpopper || buttons != B_PRIMARY_MOUSE_BUTTON) {
		BTextControl::MouseDown(where);
		return;
	}
	if (tdwin != nullptr) {
		_ClosePicker();
		return;
	}
	BPoint corner = ConvertToScreen(where);
	if (fOnlyTime)
		corner -= BPoint(120, 60);
	tdwin = new TDWindow(corner, fLabel.c_str(), this, true, fOnlyTime, nullptr);
	// Near a screen edge the picker moves in, so that its buttons can be reached.
	const BRect screen = BScreen(Window()).Frame();
	const BRect frame = tdwin->Frame();
	BPoint inside = frame.LeftTop();
	// With a right edge of 1023 and a picker 300 wide, a left of 900 becomes 723. The outer max
	// keeps the left edge visible when the picker is wider than the screen.
	inside.x = std::max(screen.left, std::min(inside.x, screen.right - frame.Width()));
	inside.y = std::max(screen.top, std::min(inside.y, screen.bottom - frame.Height()));
	if (inside != frame.LeftTop())
		tdwin->MoveTo(inside);
	fPicker = BMessenger(tdwin);
	tdwin->Show();
}

void TTextControl::_PickerClosed(TDWindow* picker)
{
	// A picker already let go may report after a new one has opened; its late call must not reset
	// the new one's state.
	if (tdwin == picker) {
		tdwin = nullptr;
		fPicker = BMessenger();
	}
}

void TTextControl::_ClosePicker()
{
	// Only a posted request: the picker may be waiting for this window's lock.
	if (tdwin != nullptr)
		fPicker.SendMessage(B_QUIT_REQUESTED);
	tdwin = nullptr;
	fPicker = BMessenger();
}
