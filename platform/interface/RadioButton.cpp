/*
 * Draws a radio button and turns its siblings off when it is turned on. The mouse handlers pass a
 * press through BeginPress(), FollowPress() and EndPress(); a completed press, the space bar or
 * Enter sets the value and then invokes the control.
 */
#include "RadioButton.h"

#include <algorithm>
#include <cmath>

#include "ControlLook.h"
#include "Message.h"

namespace {

layer::ArchivableRegistration sRegistration("BRadioButton", BRadioButton::Instantiate);

}  // namespace

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags)
{
}

BRadioButton::BRadioButton(BMessage* archive)
	:
	BControl(archive)
{
}

BRadioButton::~BRadioButton() = default;

BArchivable* BRadioButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BRadioButton"))
		return nullptr;
	return new BRadioButton(archive);
}

void BRadioButton::SetValue(int32 value)
{
	// Any value but off is stored as B_CONTROL_ON, so SetValue(5) acts like SetValue(1).
	if (value != B_CONTROL_OFF) {
		value = B_CONTROL_ON;
		// The group is the direct children of one parent; without a parent only this button
		// changes.
		if (BView* parent = Parent()) {
			for (int32 i = 0; i < parent->CountChildren(); i++) {
				BRadioButton* other = dynamic_cast<BRadioButton*>(parent->ChildAt(i));
				// The qualified call goes straight to BControl, past any override in a subclass.
				if (other != nullptr && other != this && other->Value() != B_CONTROL_OFF)
					other->BControl::SetValue(B_CONTROL_OFF);
			}
		}
	}
	BControl::SetValue(value);
}

void BRadioButton::Draw(BRect)
{
	// The label keeps the high colour the control was given.
	const rgb_color labelColor = HighColor();
	float y;
	BRect knob = MarkFrame(&y);

	uint32 flags = MarkLookFlags();
	layer::ControlLook::DrawMarkFrame(this, knob, layer::ControlLook::Shape::kEllipse, flags);
	if (Value() == B_CONTROL_ON) {
		SetHighColor(layer::ControlLook::MarkColor(flags));
		FillEllipse(knob.InsetByCopy(3, 3));
	}
	DrawLabelBesideMark(knob, y, labelColor);
	// Put back because the next Draw() reads the label's colour from here.
	SetHighColor(labelColor);
}

void BRadioButton::MouseDown(BPoint)
{
	BeginPress();
}

void BRadioButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	FollowPress(where);
}

void BRadioButton::MouseUp(BPoint where)
{
	if (EndPress(where)) {
		// Pressing a button that is already on leaves it on but still invokes it.
		SetValue(B_CONTROL_ON);
		Invoke();
	}
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		SetValue(B_CONTROL_ON);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	if (width != nullptr)
		*width = 20 + (Label() != nullptr ? ceilf(StringWidth(Label())) : 0);
	// An ascent and descent adding up to 13.5 give 14 + 2 = 16; small fonts still get 14.
	if (height != nullptr)
		*height = std::max(14.0f, ceilf(fh.ascent + fh.descent) + 2);
}
