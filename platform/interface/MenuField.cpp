/*
 * Draws a label beside a button that shows a menu's current choice, and opens that menu on a click
 * or key. The field owns both the menu and a separate item that holds the button text; that item
 * is not inside the menu. The menu's notify view is this field, so changes to its items repaint
 * the button, and _ButtonText looks up the marked item afresh on each draw.
 */
#include "MenuField.h"

#include <cmath>

#include "ControlLook.h"
#include "MenuItem.h"
#include "MenuWindow.h"
#include "PopUpMenu.h"
#include "Window.h"

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	:
	BMenuField(frame, name, label, menu, false, resizingMode, flags)
{
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	bool fixedSize, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	fLabel(label != nullptr ? label : ""),
	fMenu(menu),
	fMenuItem(new BMenuItem(menu != nullptr && menu->Name() != nullptr ? menu->Name() : "",
		nullptr)),
	fFixedSize(fixedSize)
{
	// A given label gets the left half, rounded down: a width of 201 puts the divider at 100. A
	// null label leaves the whole width to the button.
	fDivider = label != nullptr ? floorf(frame.Width() / 2) : 0;
	fMenuItem->_SetFieldView(this);
	if (fMenu != nullptr) {
		fMenu->_SetNotifyView(this);
		if (BMenuItem* marked = fMenu->FindMarked(); marked != nullptr
			&& fMenu->IsLabelFromMarked())
			fMenuItem->SetLabel(marked->Label());
	}
}

BMenuField::~BMenuField()
{
	// The item was made from text and has no submenu, so deleting it does not touch the menu,
	// which needs its own delete.
	delete fMenuItem;
	delete fMenu;
}

void BMenuField::AttachedToWindow()
{
	AdoptParentColors();
	if (fMenu != nullptr)
		fMenu->_SetOwnerWindow(Window());
	BView::AttachedToWindow();
}

BMenuItem* BMenuField::MenuItem() const
{
	return fMenuItem;
}

void BMenuField::_MenuChanged()
{
	if (fMenu != nullptr && fMenu->IsLabelFromMarked()) {
		if (BMenuItem* marked = fMenu->FindMarked())
			fMenuItem->SetLabel(marked->Label());
	}
	Invalidate();
}

const char* BMenuField::_ButtonText() const
{
	if (fMenu != nullptr && fMenu->IsLabelFromMarked()) {
		// Asks the menu directly because a change of mark only invalidates this view; the text
		// stored in fMenuItem may be older.
		if (BMenuItem* marked = fMenu->FindMarked())
			return marked->Label();
	}
	return fMenuItem->Label();
}

BRect BMenuField::_ButtonFrame() const
{
	BRect bounds = Bounds();
	BRect frame(fDivider + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1);
	// A divider beyond the right edge would turn the frame inside out. With right edge 99 and
	// divider 120 the frame would run from 121 to 98, so it collapses to 121.
	if (frame.right < frame.left)
		frame.right = frame.left;
	return frame;
}

void BMenuField::Draw(BRect)
{
	// The label keeps the high colour the control was given.
	const rgb_color labelColor = HighColor();
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	// Centres the text line: bounds from 0 to 22 with ascent 11 and descent 3 give (22 - 14) / 2 +
	// 11 = 15.
	float baseline = floorf((bounds.top + bounds.bottom - ceilf(fh.ascent + fh.descent)) / 2
		+ ceilf(fh.ascent));
	rgb_color base = ViewColor();
	uint32 flags = 0;
	if (!fEnabled)
		flags |= layer::ControlLook::kDisabled;
	if (IsFocus())
		flags |= layer::ControlLook::kFocused;
	rgb_color text = layer::ControlLook::LabelColor(
		_HasHighColor() ? labelColor : ui_color(B_CONTROL_TEXT_COLOR), base, flags);
	if (!fLabel.empty() && fDivider > 0) {
		float width = StringWidth(fLabel.c_str());
		float x = bounds.left;
		// With the divider at 100 and a label 60 wide, right alignment starts at 36, keeping 4
		// free before the button, and centring starts at 20.
		if (fAlignment == B_ALIGN_RIGHT)
			x = fDivider - width - 4;
		else if (fAlignment == B_ALIGN_CENTER)
			x = floorf((fDivider - width) / 2);
		layer::ControlLook::DrawLabel(this, fLabel.c_str(), BPoint(x, baseline), text);
	}
	BRect button = _ButtonFrame();
	rgb_color face = layer::ControlLook::DrawPopUpFace(this, button, base, flags);
	SetHighColor(text);
	SetLowColor(face);
	float arrowX = button.right - 10;
	float cy = floorf((button.top + button.bottom) / 2);
	FillTriangle(BPoint(arrowX - 3, cy - 2), BPoint(arrowX + 3, cy - 2), BPoint(arrowX, cy + 1));
	const char* label = _ButtonText();
	if (label != nullptr) {
		// Text starts 6 inside the button and may end 18 before its right edge; the arrow begins
		// 13 before it, which leaves a gap of 5.
		float room = button.Width() - 24;
		std::string clipped = label;
		BFont font;
		GetFont(&font);
		while (!clipped.empty() && font.StringWidth(clipped.c_str()) > room)
			clipped.pop_back();
		layer::ControlLook::DrawLabel(this, clipped.c_str(), BPoint(button.left + 6, baseline),
			text);
	}
	// Drawing changed the high colour, and the next Draw reads it as the label's colour, so it has
	// to be put back.
	SetHighColor(labelColor);
}

void BMenuField::MouseDown(BPoint where)
{
	if (!fEnabled || fMenu == nullptr || !_ButtonFrame().Contains(where))
		return;
	MakeFocus(true);
	fMenu->_SetOwnerWindow(Window());
	BPoint screen = ConvertToScreen(BPoint(_ButtonFrame().left, _ButtonFrame().bottom + 1));
	// A pop-up menu is started through its own Go(); other menus open directly, without a parent
	// menu window.
	if (BPopUpMenu* popUp = dynamic_cast<BPopUpMenu*>(fMenu))
		popUp->Go(screen, true, true, true);
	else
		fMenu->_Open(screen, nullptr, true);
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if ((bytes[0] == B_SPACE || bytes[0] == B_DOWN_ARROW) && fEnabled && fMenu != nullptr) {
		// Reuses the click path with a point just inside the button, so that it passes the frame
		// test there.
		MouseDown(_ButtonFrame().LeftTop() + BPoint(1, 1));
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus)
{
	// Draw shows the focus, so a real change needs a repaint; an unchanged state does not.
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	// Measures all items, not just the current one, so the button need not grow when the choice
	// changes. With the divider at 100 and a widest label of 57.3 the width is 100 + 58 + 30 =
	// 188.
	float widest = 0;
	if (fMenu != nullptr) {
		for (int32 i = 0; i < fMenu->CountItems(); i++)
			widest = std::max(widest, StringWidth(fMenu->ItemAt(i)->Label()));
	}
	if (width != nullptr)
		*width = fDivider + ceilf(widest) + 30;
	if (height != nullptr)
		*height = ceilf(fh.ascent + fh.descent) + 8;
}

void BMenuField::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

const char* BMenuField::Label() const
{
	return fLabel.c_str();
}

void BMenuField::SetEnabled(bool on)
{
	if (on == fEnabled)
		return;
	fEnabled = on;
	if (fMenu != nullptr)
		fMenu->SetEnabled(on);
	// A disabled field also leaves keyboard navigation, so that Tab does not stop on it.
	SetFlags(on ? (Flags() | B_NAVIGABLE) : (Flags() & ~B_NAVIGABLE));
	Invalidate();
}

void BMenuField::SetDivider(float position)
{
	// Rounds to the nearest whole pixel: 50.4 becomes 50 and 50.5 becomes 51.
	fDivider = floorf(position + 0.5f);
	Invalidate();
}
