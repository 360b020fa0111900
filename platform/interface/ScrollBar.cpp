/*
 * Draws a scroll bar and scrolls its target view as the value changes. Arrows, track clicks,
 * dragging and the wheel all go through SetValue(), which rounds, clamps and, on a change, calls
 * ValueChanged() to scroll the target. _SetValueFromTarget() raises a flag meanwhile, so the value
 * it is given does not scroll the target again. Bar and target point at each other, and
 * SetTarget() keeps both links in step.
 */
#include "ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "ControlLook.h"
#include "Message.h"
#include "Window.h"

namespace {

// The length of each arrow button along the bar.
const float kArrow = 14;

}  // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	:
	BView(frame, name,
		direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
			: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE),
	fMin(std::min(min, max)),
	fMax(std::max(min, max)),
	fOrientation(direction)
{
	SetTarget(target);
}

BScrollBar::BScrollBar(BMessage* archive)
	:
	BView(archive),
	fMin(0),
	fMax(0),
	fOrientation(B_VERTICAL)
{
}

BScrollBar::~BScrollBar()
{
	// Clears the target's pointer to this bar, which would otherwise dangle. The cast picks the
	// BView overload, since a bare nullptr would fit the name overload as well.
	SetTarget(static_cast<BView*>(nullptr));
}

BArchivable* BScrollBar::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BScrollBar"))
		return nullptr;
	return new BScrollBar(archive);
}

void BScrollBar::AttachedToWindow()
{
	if (!_HasViewColor())
		_SetDefaultViewColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT));
	BView::AttachedToWindow();
}

void BScrollBar::SetTarget(BView* target)
{
	// The old target's link is cleared only while it still names this bar, as another bar may have
	// taken its place.
	if (fTarget != nullptr) {
		if (fOrientation == B_VERTICAL && fTarget->fVerticalBar == this)
			fTarget->fVerticalBar = nullptr;
		else if (fOrientation == B_HORIZONTAL && fTarget->fHorizontalBar == this)
			fTarget->fHorizontalBar = nullptr;
	}
	fTarget = target;
	if (target != nullptr) {
		if (fOrientation == B_VERTICAL)
			target->fVerticalBar = this;
		else
			target->fHorizontalBar = this;
	}
}

void BScrollBar::SetTarget(const char* targetName)
{
	// A name that no view has gives a null target, which detaches the bar from its present one.
	if (Window() != nullptr && targetName != nullptr)
		SetTarget(Window()->FindView(targetName));
}

float BScrollBar::_TrackLength() const
{
	BRect bounds = Bounds();
	float length = fOrientation == B_VERTICAL ? bounds.Height() : bounds.Width();
	// Bounds include their last pixel, so a height of 99 is 100 pixels, and two arrows of 14 leave
	// a track of 72.
	return std::max(0.0f, length + 1 - 2 * kArrow);
}

BRect BScrollBar::_ThumbRect() const
{
	BRect bounds = Bounds();
	float track = _TrackLength();
	// A proportion of 0 gives a thumb a tenth of the track long, subject to the limits below.
	float proportion = fProportion > 0 ? std::min(fProportion, 1.0f) : 0.1f;
	float thumb = std::max(14.0f, floorf(track * proportion));
	// On a track shorter than 14 the minimum length gives way, so the thumb never runs over the
	// arrows.
	thumb = std::min(thumb, track);
	float range = fMax - fMin;
	// The thumb travels over the track less its own length. With a track of 72, a thumb of 36 and
	// a value of 50 in 0 to 100, it starts 18 past the arrow.
	float position = range > 0 ? (fValue - fMin) / range * (track - thumb) : 0;
	position = floorf(position);
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, bounds.top + kArrow + position, bounds.right,
			bounds.top + kArrow + position + thumb - 1);
	return BRect(bounds.left + kArrow + position, bounds.top,
		bounds.left + kArrow + position + thumb - 1, bounds.bottom);
}

void BScrollBar::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
	// Without a range there is nothing to scroll: the arrows are drawn disabled and the thumb is
	// left out.
	bool enabled = fMax > fMin;
	uint32 flags = enabled ? 0 : layer::ControlLook::kDisabled;
	layer::ControlLook::DrawBorder(this, bounds, base, layer::ControlLook::Border::kPlain);

	BRect first;
	BRect second;
	if (fOrientation == B_VERTICAL) {
		first = BRect(bounds.left, bounds.top, bounds.right, bounds.top + kArrow - 1);
		second = BRect(bounds.left, bounds.bottom - kArrow + 1, bounds.right, bounds.bottom);
	} else {
		first = BRect(bounds.left, bounds.top, bounds.left + kArrow - 1, bounds.bottom);
		second = BRect(bounds.right - kArrow + 1, bounds.top, bounds.right, bounds.bottom);
	}
	for (BRect arrow : {first, second})
		layer::ControlLook::DrawFramedFace(this, arrow, base, tint_color(base, B_DARKEN_2_TINT));
	SetHighColor(layer::ControlLook::ScrollArrowColor(base, flags));
	if (fOrientation == B_VERTICAL) {
		float cx = floorf((bounds.left + bounds.right) / 2);
		FillTriangle(BPoint(cx, first.top + 4), BPoint(cx - 3, first.top + 8),
			BPoint(cx + 3, first.top + 8));
		FillTriangle(BPoint(cx, second.bottom - 4), BPoint(cx - 3, second.bottom - 8),
			BPoint(cx + 3, second.bottom - 8));
	} else {
		float cy = floorf((bounds.top + bounds.bottom) / 2);
		FillTriangle(BPoint(first.left + 4, cy), BPoint(first.left + 8, cy - 3),
			BPoint(first.left + 8, cy + 3));
		FillTriangle(BPoint(second.right - 4, cy), BPoint(second.right - 8, cy - 3),
			BPoint(second.right - 8, cy + 3));
	}
	if (!enabled)
		return;
	BRect thumb = _ThumbRect();
	layer::ControlLook::DrawFramedFace(this, thumb, ui_color(B_SCROLL_BAR_THUMB_COLOR),
		tint_color(base, B_DARKEN_3_TINT));
}

void BScrollBar::MouseDown(BPoint where)
{
	if (fMax <= fMin)
		return;
	BRect bounds = Bounds();
	float along = fOrientation == B_VERTICAL ? where.y - bounds.top : where.x - bounds.left;
	float length = fOrientation == B_VERTICAL ? bounds.Height() : bounds.Width();
	BRect thumb = _ThumbRect();
	if (along < kArrow)
		SetValue(fValue - fSmallStep);
	else if (along > length - kArrow)
		SetValue(fValue + fSmallStep);
	else if (thumb.Contains(where)) {
		fDragging = true;
		// Remembers where the thumb was grabbed, so that it does not jump under the pointer when
		// the drag starts.
		fDragOffset = fOrientation == B_VERTICAL ? where.y - thumb.top : where.x - thumb.left;
		// Keeps pointer events coming while the button is held, even when the pointer leaves the
		// bar.
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	} else {
		bool before = fOrientation == B_VERTICAL ? where.y < thumb.top : where.x < thumb.left;
		SetValue(fValue + (before ? -fLargeStep : fLargeStep));
	}
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fDragging)
		return;
	BRect thumb = _ThumbRect();
	float thumbLength = fOrientation == B_VERTICAL ? thumb.Height() + 1 : thumb.Width() + 1;
	float track = _TrackLength() - thumbLength;
	// A thumb that fills the track has no way to go, and the division below would be by zero.
	if (track <= 0)
		return;
	float along = (fOrientation == B_VERTICAL ? where.y : where.x) - kArrow - fDragOffset;
	// Reverses _ThumbRect(): with 36 of travel, a thumb moved 18 from the start gives the middle
	// of the range. SetValue() clamps a drag past either end.
	SetValue(fMin + along / track * (fMax - fMin));
}

void BScrollBar::MouseUp(BPoint)
{
	fDragging = false;
}

void BScrollBar::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float dy = 0;
		message->FindFloat("be:wheel_delta_y", &dy);
		SetValue(fValue + dy * fSmallStep * 3);
		return;
	}
	BView::MessageReceived(message);
}

void BScrollBar::SetValue(float value)
{
	// Rounding comes before the clamp, so the result stays in range: with a maximum of 10.6, 10.6
	// rounds to 11 and is brought back to 10.6.
	value = std::clamp(roundf(value), fMin, fMax);
	// An unchanged value causes neither a redraw nor a call to ValueChanged().
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fSettingFromTarget || fTarget == nullptr)
		return;
	// The other axis keeps the target's present position, so this bar moves it in one direction
	// only.
	BRect bounds = fTarget->Bounds();
	if (fOrientation == B_VERTICAL)
		fTarget->ScrollTo(BPoint(bounds.left, newValue));
	else
		fTarget->ScrollTo(BPoint(newValue, bounds.top));
}

void BScrollBar::_SetValueFromTarget(float value)
{
	// ValueChanged() runs inside SetValue(), so the flag has to stay up for the whole call.
	fSettingFromTarget = true;
	SetValue(value);
	fSettingFromTarget = false;
}

void BScrollBar::SetProportion(float proportion)
{
	fProportion = std::clamp(proportion, 0.0f, 1.0f);
	Invalidate();
}

void BScrollBar::SetRange(float min, float max)
{
	// Limits given in reverse are swapped, as std::clamp() needs the lower one first.
	fMin = std::min(min, max);
	fMax = std::max(min, max);
	float clamped = std::clamp(fValue, fMin, fMax);
	Invalidate();
	// A value pushed out by the new range moves the target too: 80 with a new maximum of 50
	// becomes 50 and scrolls there.
	if (clamped != fValue) {
		fValue = clamped;
		ValueChanged(clamped);
	}
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}
