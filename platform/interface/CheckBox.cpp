/*
 * Paints a check box and flips its value when a click is completed. The mouse handlers rely on the
 * press helpers of BControl, so the value stays unchanged until the release; only the pressed look
 * follows the pointer.
 */
#include "CheckBox.h"

#include <algorithm>
#include <cmath>

#include "ControlLook.h"
#include "Message.h"

namespace {

layer::ArchivableRegistration sRegistration("BCheckBox", BCheckBox::Instantiate);

}  // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::BCheckBox(BMessage* archive)
	:
	BControl(archive)
{
}

BCheckBox::~BCheckBox() = default;

BArchivable* BCheckBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BCheckBox"))
		return nullptr;
	return new BCheckBox(archive);
}

void BCheckBox::Draw(BRect)
{
	// The label keeps the high colour the control was given.
	const rgb_color labelColor = HighColor();
	float y;
	// Also fills in y, the text baseline needed for the label below.
	BRect box = MarkFrame(&y);

	uint32 flags = MarkLookFlags();
	layer::ControlLook::DrawMarkFrame(this, box, layer::ControlLook::Shape::kRect, flags);
	if (Value() == B_CONTROL_ON) {
		SetHighColor(layer::ControlLook::MarkColor(flags));
		SetPenSize(2);
		// The cross is inset by 3: a box from 1 to 13 gets strokes from 4 to 10.
		StrokeLine(BPoint(box.left + 3, box.top + 3), BPoint(box.right - 3, box.bottom - 3));
		StrokeLine(BPoint(box.left + 3, box.bottom - 3), BPoint(box.right - 3, box.top + 3));
		SetPenSize(1);
	}
	DrawLabelBesideMark(box, y, labelColor);
	SetHighColor(labelColor);
}

void BCheckBox::MouseDown(BPoint)
{
	BeginPress();
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
	FollowPress(where);
}

void BCheckBox::MouseUp(BPoint where)
{
	// EndPress must run on each release, since it also ends the tracking.
	if (EndPress(where)) {
		// Flip before invoking, so the message carries the new value.
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	BControl::KeyDown(bytes, numBytes);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	// The label starts 19 from the left (1 margin, 12 mark, 6 gap), which leaves 1 spare after it.
	if (width != nullptr)
		*width = 20 + (Label() != nullptr ? ceilf(StringWidth(Label())) : 0);
	if (height != nullptr)
		*height = std::max(14.0f, ceilf(fh.ascent + fh.descent) + 2);
}
