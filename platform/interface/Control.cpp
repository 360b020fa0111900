/*
 * Joins a view to an invoker and holds the label, value and enabled state that controls share.
 * BeginPress, FollowPress and EndPress are meant to be called in that order from mouse handlers,
 * and share the tracking state and fPressInside. MarkFrame, MarkLookFlags and DrawLabelBesideMark
 * supply geometry and look for controls with a mark beside a label. Invoke sends a stamped copy of
 * the message.
 */
#include "Control.h"

#include <algorithm>
#include <cmath>

#include "ColorDefs.h"
#include "ControlLook.h"
#include "Message.h"
#include "Window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	BInvoker(message, nullptr)
{
	SetLabel(label);
}

BControl::BControl(BMessage* archive)
	:
	BView(archive)
{
	const char* label = nullptr;
	if (archive != nullptr && archive->FindString("_label", &label) == B_OK)
		SetLabel(label);
	int32 value = 0;
	if (archive != nullptr && archive->FindInt32("_val", &value) == B_OK)
		fValue = value;
	// Stored only for disabled controls, so a missing field leaves the control as it was
	// initialised.
	bool disabled = false;
	if (archive != nullptr && archive->FindBool("_disable", &disabled) == B_OK)
		fEnabled = !disabled;
	BMessage message;
	// The local message dies with this constructor, so the invoker is given a heap copy.
	if (archive != nullptr && archive->FindMessage("_msg", &message) == B_OK)
		SetMessage(new BMessage(message));
}

BControl::~BControl() = default;

status_t BControl::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status != B_OK)
		return status;
	if (fHasLabel)
		archive->AddString("_label", fLabel.c_str());
	archive->AddInt32("_val", fValue);
	if (!fEnabled)
		archive->AddBool("_disable", true);
	if (Message() != nullptr)
		archive->AddMessage("_msg", Message());
	return B_OK;
}

void BControl::AttachedToWindow()
{
	// Controls take on the colours of what they stand on.
	AdoptParentColors();
	if (!_HasHighColor())
		_SetDefaultHighColor(ui_color(B_CONTROL_TEXT_COLOR));
	// A target chosen before attaching is kept; the window is only the fallback.
	if (!Messenger().IsValid())
		SetTarget(Window());
	BView::AttachedToWindow();
}

void BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

bool BControl::BeginPress()
{
	if (!IsEnabled())
		return false;
	fPressInside = true;
	SetTracking(true);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	Invalidate();
	return true;
}

void BControl::FollowPress(BPoint where)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	// Repaint only when the pointer crosses the edge, not on each move.
	if (inside != fPressInside) {
		fPressInside = inside;
		Invalidate();
	}
}

bool BControl::EndPress(BPoint where)
{
	// A release without a started press returns false, so callers do not act on it.
	if (!IsTracking())
		return false;
	SetTracking(false);
	fPressInside = false;
	Invalidate();
	return Bounds().Contains(where);
}

BRect BControl::MarkFrame(float* baseline)
{
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	// Centre the text line, then go down by the ascent: bounds 0 to 18 with ascent 9 and descent 3
	// give (18 - 12) / 2 + 9 = 12.
	float textHeight = ceilf(fh.ascent + fh.descent);
	*baseline = floorf((bounds.top + bounds.bottom - textHeight) / 2 + ceilf(fh.ascent));
	// For bounds 0 to 18 the mark runs from 3 to 15. The maximum stops it from starting above a
	// control shorter than 12.
	BRect mark(bounds.left + 1, std::max(bounds.top, floorf((bounds.top + bounds.bottom - 12) / 2)),
		0, 0);
	mark.right = mark.left + 12;
	mark.bottom = mark.top + 12;
	return mark;
}

uint32 BControl::MarkLookFlags() const
{
	uint32 flags = 0;
	if (IsPressedInside())
		flags |= layer::ControlLook::kPressed;
	if (!IsEnabled())
		flags |= layer::ControlLook::kDisabled;
	else if (IsFocus())
		flags |= layer::ControlLook::kFocused;
	return flags;
}

void BControl::DrawLabelBesideMark(BRect mark, float baseline, rgb_color labelColor)
{
	if (Label() == nullptr)
		return;
	layer::ControlLook::DrawLabel(this, Label(), BPoint(mark.right + 6, baseline),
		layer::ControlLook::LabelColor(labelColor, ViewColor(),
			IsEnabled() ? 0 : layer::ControlLook::kDisabled));
}

void BControl::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		// Any value other than B_CONTROL_OFF counts as on. It changes before Invoke so the message
		// reports the new state.
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::SetLabel(const char* label)
{
	// Keeps a null label apart from an empty one, which fLabel alone could not do.
	fHasLabel = label != nullptr;
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

const char* BControl::Label() const
{
	return fHasLabel ? fLabel.c_str() : nullptr;
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// A disabled control must not hold the focus, as KeyDown would no longer act on keys.
	if (!enabled && IsFocus())
		MakeFocus(false);
	Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
	// An explicit message wins over the stored one; with neither, nothing is sent.
	BMessage* source = message != nullptr ? message : Message();
	if (source == nullptr)
		return B_BAD_VALUE;
	// Adding fields to the stored message would pile up another set of them on each call.
	BMessage copy(*source);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}
