#include "Button.h"

#include <algorithm>
#include <cmath>

#include "Message.h"
#include "Window.h"

namespace {

layer::ArchivableRegistration sRegistration("BButton", BButton::Instantiate);

}  // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::BButton(const char* name, const char* label, BMessage* message, uint32 flags)
	:
	BControl(BRect(0, 0, 74, 23), name, label, message, B_FOLLOW_LEFT | B_FOLLOW_TOP, flags)
{
}

BButton::BButton(const char* label, BMessage* message)
	:
	BButton(nullptr, label, message)
{
}

BButton::BButton(BMessage* archive)
	:
	BControl(archive)
{
}

BButton::~BButton() = default;

BArchivable* BButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BButton"))
		return nullptr;
	return new BButton(archive);
}

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (fDefault && Window() != nullptr)
		Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
	if (Window() != nullptr && Window()->DefaultButton() == this)
		Window()->SetDefaultButton(nullptr);
	BControl::DetachedFromWindow();
}

void BButton::Draw(BRect)
{
	// The label keeps the high colour the control was given.
	const rgb_color labelColor = HighColor();
	BRect bounds = Bounds();
	rgb_color base = ui_color(B_CONTROL_BACKGROUND_COLOR);
	rgb_color border = ui_color(B_CONTROL_BORDER_COLOR);
	bool pressed = Value() == B_CONTROL_ON;
	bool enabled = IsEnabled();

	BRect frame = bounds;
	if (fDefault) {
		SetHighColor(tint_color(border, enabled ? B_DARKEN_1_TINT : B_LIGHTEN_1_TINT));
		StrokeRoundRect(frame, 4, 4);
		frame.InsetBy(2, 2);
	}
	rgb_color face = pressed ? tint_color(base, B_DARKEN_2_TINT) : base;
	SetHighColor(face);
	FillRoundRect(frame, 3, 3);
	if (!pressed) {
		// A light top half gives the familiar raised face.
		SetHighColor(tint_color(base, B_LIGHTEN_1_TINT));
		FillRoundRect(BRect(frame.left + 1, frame.top + 1, frame.right - 1,
			floorf((frame.top + frame.bottom) / 2)), 2, 2);
	}
	SetHighColor(enabled ? tint_color(border, B_DARKEN_1_TINT) : tint_color(border, B_LIGHTEN_1_TINT));
	StrokeRoundRect(frame, 3, 3);
	if (IsFocus() && enabled) {
		SetHighUIColor(B_KEYBOARD_NAVIGATION_COLOR);
		StrokeRoundRect(frame.InsetByCopy(2, 2), 2, 2);
	}

	if (Label() == nullptr) {
		SetHighColor(labelColor);
		return;
	}
	font_height height;
	GetFontHeight(&height);
	float width = StringWidth(Label());
	float x = floorf((bounds.left + bounds.right - width) / 2 + 0.5f);
	float y = floorf((bounds.top + bounds.bottom - ceilf(height.ascent + height.descent)) / 2
		+ ceilf(height.ascent));
	if (pressed) {
		x += 1;
		y += 1;
	}
	SetLowColor(face);
	rgb_color text = labelColor;
	SetHighColor(enabled ? text : tint_color(face, B_DISABLED_LABEL_TINT));
	SetDrawingMode(B_OP_OVER);
	DrawString(Label(), BPoint(x, y));
	SetDrawingMode(B_OP_COPY);
	SetHighColor(labelColor);
}

void BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetValue(B_CONTROL_ON);
	SetTracking(true);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	bool inside = Bounds().Contains(where);
	SetValue(B_CONTROL_OFF);
	if (inside)
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BButton::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	float labelWidth = Label() != nullptr ? ceilf(StringWidth(Label())) : 0;
	if (width != nullptr)
		*width = std::max(labelWidth + 20, 75.0f) + (fDefault ? 6 : 0);
	if (height != nullptr)
		*height = ceilf(fh.ascent + fh.descent) + 10 + (fDefault ? 6 : 0);
}

void BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BButton::MakeDefault(bool flag)
{
	if (flag == fDefault)
		return;
	fDefault = flag;
	if (Window() != nullptr) {
		if (flag && Window()->DefaultButton() != this)
			Window()->SetDefaultButton(this);
		else if (!flag && Window()->DefaultButton() == this)
			Window()->SetDefaultButton(nullptr);
	}
	Invalidate();
}

status_t BButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
