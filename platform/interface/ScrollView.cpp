/*
 * Wraps a target view in an optional border and scroll bars. The constructor sizes this view from
 * the target's frame, moves the target inside the border, places the requested bars along the
 * right and bottom edges, and then introduces itself to the target. Drawing covers the border
 * alone, since the target and the bars are child views.
 */
#include "ScrollView.h"

#include "ControlLook.h"

namespace {

float BorderSize(border_style border)
{
	return border == B_FANCY_BORDER ? 2 : (border == B_PLAIN_BORDER ? 1 : 0);
}

}  // namespace

BRect BScrollView::_ComputeFrame(BView* target, bool horizontal, bool vertical,
	border_style border)
{
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 20, 20);
	float size = BorderSize(border);
	// Negative insets grow the rectangle: a target at (10, 10, 110, 60) with a fancy border gives
	// (8, 8, 112, 62), before the bars widen it.
	frame.InsetBy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	:
	BView(_ComputeFrame(target, horizontal, vertical, border), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(target),
	fBorder(border)
{
	float size = BorderSize(border);
	BRect bounds = Bounds();
	if (target != nullptr) {
		target->MoveTo(size, size);
		AddChild(target);
	}
	if (vertical) {
		// BRect edges are inclusive, so the + 1 makes the bar exactly B_V_SCROLL_BAR_WIDTH pixels
		// wide. With both bars present, each stops short of the corner.
		BRect frame(bounds.right - size - B_V_SCROLL_BAR_WIDTH + 1, bounds.top + size, bounds.right - size, bounds.bottom - size
				- (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0));
		fVertical = new BScrollBar(frame, "_VSB_", target, 0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		BRect frame(bounds.left + size, bounds.bottom - B_H_SCROLL_BAR_HEIGHT + 1 - size,
			bounds.right - size - (vertical ? B_V_SCROLL_BAR_WIDTH : 0), bounds.bottom - size);
		fHorizontal = new BScrollBar(frame, "_HSB_", target, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	// Comes last, so the bars already exist when the target learns of this view.
	if (target != nullptr)
		target->TargetedByScrollView(this);
}

BScrollView::~BScrollView() = default;

void BScrollView::AttachedToWindow()
{
	AdoptParentColors();
	BView::AttachedToWindow();
}

void BScrollView::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color base = ViewColor();
	if (fBorder == B_PLAIN_BORDER)
		layer::ControlLook::DrawBorder(this, bounds, base, layer::ControlLook::Border::kPlain);
	else if (fBorder == B_FANCY_BORDER)
		layer::ControlLook::DrawBorder(this, bounds, base, layer::ControlLook::Border::kSunken);
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}
