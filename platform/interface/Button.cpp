/*
 * Turns clicks and key presses into Invoke calls and paints the matching button state. During a
 * click the value serves as the pressed look: MouseDown turns it on, MouseMoved follows the
 * pointer in and out, and MouseUp turns it off and invokes if released inside. Attaching,
 * detaching and MakeDefault keep fDefault and the window's default button in step.
 */
#include "Button.h"

#include <algorithm>
#include <cmath>

#include "ControlLook.h"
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
	// MakeDefault may have been called before there was a window to tell, so the window is told
	// here.
	if (fDefault && Window() != nullptr)
		Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
	// Withdraw before the base class detaches, so the window does not go on naming a button that
	// has left it.
	if (Window() != nullptr && Window()->DefaultButton() == this)
		Window()->SetDefaultButton(nullptr);
	BControl::DetachedFromWindow();
}

void BButton::Draw(BRect)
{
	// The label keeps the high colour the control was given.
	const rgb_color labelColor = HighColor();
	uint32 flags = 0;
	if (Value() == B_CONTROL_ON)
		flags |= layer::ControlLook::kPressed;
	// Disabled takes precedence, so a disabled button is never drawn as focused.
	if (!IsEnabled())
		flags |= layer::ControlLook::kDisabled;
	else if (IsFocus())
		flags |= layer::ControlLook::kFocused;
	if (fDefault)
		flags |= layer::ControlLook::kDefault;
	rgb_color face = layer::ControlLook::DrawButton(this, Bounds(), flags);
	if (Label() != nullptr)
		layer::ControlLook::DrawButtonLabel(this, Label(), Bounds(), face, labelColor, flags);
	SetHighColor(labelColor);
}

void BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetValue(B_CONTROL_ON);
	SetTracking(true);
	// Pointer events keep coming outside the button, so a release out there still ends the
	// tracking.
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
	// The value goes off before Invoke, so the "be:value" field reports B_CONTROL_OFF.
	SetValue(B_CONTROL_OFF);
	if (inside)
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// The first byte is read without checking numBytes, so callers must pass at least one.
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
	// A label 40 wide gets the minimum of 75; one 80 wide gets 100, or 106 as the default button.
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
	// Set before the window is told, so a nested call with the same flag returns at once.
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
