/*
 * Implements a tree of rectangular views: linking them, attaching them to a window, laying them
 * out, scrolling, painting and hit testing. Each view keeps its frame in its parent's coordinates
 * and its scroll origin in its own, so every conversion to window or screen coordinates is a walk
 * up the parents adding offsets. Changes to geometry or visibility end in Invalidate, which clips
 * a rectangle by all ancestors and hands it to the window. Painting comes back through _DrawTree,
 * which lends each view a painter while its Draw hook runs. Drawing calls made at other times
 * borrow a painter from the window and report the touched area afterwards. Most of this does
 * nothing until _Attach has set fWindow.
 */
#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Archivable.h"
#include "Bitmap.h"
#include "Message.h"
#include "Painter.h"
#include "ScrollBar.h"
#include "Window.h"

namespace {

// Passes Instantiate on under the class name during static initialisation. Archive messages naming
// this class are rebuilt through that function.
layer::ArchivableRegistration sRegistration("BView", BView::Instantiate);

const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};

// One edge of a child follows one edge (or the centre) of its parent.
float FollowOffset(uint32 rule, float delta)
{
	// Left, top and unset rules fall to the default, so that edge keeps its distance from the
	// parent's left or top side.
	switch (rule) {
		case _VIEW_RIGHT_:
		case _VIEW_BOTTOM_:
			return delta;
		case _VIEW_CENTER_:
			return delta / 2;
		default:
			return 0;
	}
}

// Whether the region's rectangles fill its frame: they never overlap, so their areas add up
// to the frame's exactly then, and painting clipped to the one frame touches the same pixels
// as painting clipped to many pieces, only without testing each piece for every span.
bool CoversItsFrame(const BRegion& region)
{
	// Integer clipping rectangles include their right and bottom edges, hence the added 1. The
	// product is taken in 64 bits so that large regions do not overflow.
	auto area = [](const clipping_rect& r) {
		return int64(r.right - r.left + 1) * int64(r.bottom - r.top + 1);
	};
	int64 sum = 0;
	for (int32 i = 0; i < region.CountRects(); i++)
		sum += area(region.RectAtInt(i));
	// Rectangles 0..9 by 0..4 and 0..9 by 5..9 give 50 + 50 = 100, the area of their 10 by 10
	// frame, so the answer is true. Cut the second one to 0..4 across and the sum is 75, which
	// reveals the gap.
	return sum == area(region.FrameInt());
}

}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name)
{
	_InitData(frame, name, resizingMode, flags);
}

BView::BView(BMessage* archive)
	:
	BHandler(archive)
{
	BRect frame(0, 0, 0, 0);
	int32 mode = B_FOLLOW_NONE;
	int32 flags = 0;
	if (archive != nullptr) {
		archive->FindRect("_frame", &frame);
		archive->FindInt32("_resize_mode", &mode);
		archive->FindInt32("_flags", &flags);
	}
	// Defaults go in first, so a field that the archive lacks, or stores with an unexpected size,
	// keeps a usable value. The name is null here because BHandler has already read it from the
	// archive.
	_InitData(frame, nullptr, uint32(mode), uint32(flags));
	if (archive == nullptr)
		return;

	const void* data = nullptr;
	ssize_t size = 0;
	if (archive->FindData("_view_color", B_RGB_COLOR_TYPE, &data, &size) == B_OK
		&& size == sizeof(rgb_color))
		memcpy(&fViewColor, data, sizeof(rgb_color));
	if (archive->FindData("_high_color", B_RGB_COLOR_TYPE, &data, &size) == B_OK
		&& size == sizeof(rgb_color))
		memcpy(&fHighColor, data, sizeof(rgb_color));
	if (archive->FindData("_low_color", B_RGB_COLOR_TYPE, &data, &size) == B_OK
		&& size == sizeof(rgb_color))
		memcpy(&fLowColor, data, sizeof(rgb_color));
	float value;
	if (archive->FindFloat("_psize", &value) == B_OK)
		fPenSize = value;
	if (archive->FindFloat("_fsize", &value) == B_OK)
		fFont.SetSize(value);
	int32 number;
	if (archive->FindInt32("_dmod", &number) == B_OK)
		fDrawingMode = drawing_mode(number);
	// Only the fact of being hidden is archived, not the count. A view hidden three times comes
	// back with level 1, and a single Show reveals it.
	bool hidden;
	if (archive->FindBool("_hidden", &hidden) == B_OK && hidden)
		fHideLevel = 1;

	BMessage child;
	for (int32 i = 0; archive->FindMessage("_views", i, &child) == B_OK; i++) {
		// The object belongs to this loop until AddChild links it into the tree. Anything that is
		// not a view is deleted here, and deleting null when nothing could be built does nothing.
		BArchivable* object = instantiate_object(&child);
		if (BView* view = dynamic_cast<BView*>(object))
			AddChild(view);
		else
			delete object;
	}
}

// Shared by both constructors, so a new field that needs a computed default should be set here.
// The name parameter is ignored because BHandler owns the name.
void BView::_InitData(BRect frame, const char*, uint32 resizingMode, uint32 flags)
{
	// Frames sit on whole pixels.
	frame.left = roundf(frame.left);
	frame.top = roundf(frame.top);
	frame.right = roundf(frame.right);
	frame.bottom = roundf(frame.bottom);
	fFrame = frame;
	fResizingMode = resizingMode;
	fFlags = flags;
	fViewColor = kWhite;
	fHighColor = kBlack;
	fLowColor = kWhite;
	fFont = *be_plain_font;
}

BView::~BView()
{
	// The subclass part is already destroyed at this point, so the detach hooks of this view run
	// as the empty BView versions. Call RemoveSelf before delete when an override must see them.
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	// A view owns its children. Each is unlinked before it is deleted, so that its own destructor
	// finds no parent to call back into, and taking them from the end avoids renumbering the rest.
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		RemoveChild(child);
		delete child;
	}
}

BArchivable* BView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BView"))
		return nullptr;
	return new BView(archive);
}

// Stores what the archive constructor reads back, under the same field names; the two must change
// together. Of the font only the size is kept, and the scroll origin, pen location and blending
// mode are not stored.
status_t BView::Archive(BMessage* archive, bool deep) const
{
	status_t status = BHandler::Archive(archive, deep);
	if (status != B_OK)
		return status;
	archive->AddRect("_frame", fFrame);
	archive->AddInt32("_resize_mode", int32(fResizingMode));
	archive->AddInt32("_flags", int32(fFlags));
	archive->AddData("_view_color", B_RGB_COLOR_TYPE, &fViewColor, sizeof(rgb_color));
	archive->AddData("_high_color", B_RGB_COLOR_TYPE, &fHighColor, sizeof(rgb_color));
	archive->AddData("_low_color", B_RGB_COLOR_TYPE, &fLowColor, sizeof(rgb_color));
	archive->AddFloat("_psize", fPenSize);
	archive->AddFloat("_fsize", fFont.Size());
	archive->AddInt32("_dmod", int32(fDrawingMode));
	if (fHideLevel > 0)
		archive->AddBool("_hidden", true);
	// A shallow archive leaves the children out. In a deep one, a child whose Archive fails is
	// skipped and the others are still stored in order, which is also their stacking order.
	if (deep) {
		for (BView* child : fChildren) {
			BMessage childArchive;
			if (child->Archive(&childArchive, true) == B_OK)
				archive->AddMessage("_views", &childArchive);
		}
	}
	return B_OK;
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}

void BView::MessageReceived(BMessage* message)
{
	// A view without scroll bars passes the wheel on to BHandler, which lets an enclosing view
	// that has bars react to it.
	if (message->what == B_MOUSE_WHEEL_CHANGED && (fVerticalBar != nullptr || fHorizontalBar != nullptr)) {
		float dy = 0;
		float dx = 0;
		message->FindFloat("be:wheel_delta_y", &dy);
		message->FindFloat("be:wheel_delta_x", &dx);
		// With only a horizontal bar, the ordinary wheel scrolls sideways. The test above
		// guarantees that one of the two pointers is set.
		BScrollBar* vertical = fVerticalBar != nullptr ? fVerticalBar : fHorizontalBar;
		float small;
		float big;
		vertical->GetSteps(&small, &big);
		// Each wheel unit moves three small steps: with a small step of 10, a delta of 1 adds 30
		// to the value. A delta missing from the message stays 0 and moves nothing.
		if (dy != 0)
			vertical->SetValue(vertical->Value() + dy * small * 3);
		if (dx != 0 && fHorizontalBar != nullptr) {
			fHorizontalBar->GetSteps(&small, &big);
			fHorizontalBar->SetValue(fHorizontalBar->Value() + dx * small * 3);
		}
		return;
	}
	BHandler::MessageReceived(message);
}

// Takes over a view that has no parent yet; null, the view itself and a view that already has a
// parent are silently ignored. Position in fChildren decides both painting order and hit testing.
void BView::AddChild(BView* child, BView* before)
{
	if (child == nullptr || child == this || child->fParent != nullptr)
		return;
	// A view that is not a child of this one puts the new child last.
	const size_t position = before != nullptr && before->fParent == this
		? before->fIndexInParent : fChildren.size();
	fChildren.insert(fChildren.begin() + std::ptrdiff_t(position), child);
	_NumberChildrenFrom(position);
	// The parent must be set before _Attach, which picks the next handler from it, and before
	// Invalidate, which walks up through it.
	child->fParent = this;
	if (fWindow != nullptr) {
		// AttachedToWindow reaches the whole subtree before the first AllAttached is called.
		// Invalidate comes last because it does nothing without a window.
		child->_Attach(fWindow);
		child->_CallAllAttached();
		child->Invalidate();
	}
}

// Unlinks the child without deleting it, so ownership goes back to the caller. Returns false for
// null or for a view that is not a direct child.
bool BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fParent != this)
		return false;
	if (fWindow != nullptr) {
		// This has to come first: once the child has lost its window, its area can no longer be
		// worked out and the old pixels would stay on screen.
		child->Invalidate();
		child->_CallAllDetached();
		child->_Detach();
		// A detach hook may have removed it already.
		if (child->fParent != this)
			return true;
	}
	// Read only after the hooks have run, since they may have added or removed siblings and
	// shifted this index.
	const size_t position = child->fIndexInParent;
	fChildren.erase(fChildren.begin() + std::ptrdiff_t(position));
	_NumberChildrenFrom(position);
	child->fParent = nullptr;
	child->fIndexInParent = 0;
	return true;
}

// Keeps the rule that fChildren[i]->fIndexInParent equals i, which sibling lookup, insertion and
// removal rely on instead of searching. Inserting X at 1 into A, B, C renumbers X, B, C to 1, 2, 3
// and leaves A alone.
void BView::_NumberChildrenFrom(size_t index)
{
	for (; index < fChildren.size(); index++)
		fChildren[index]->fIndexInParent = index;
}

int32 BView::CountChildren() const
{
	return int32(fChildren.size());
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= int32(fChildren.size()))
		return nullptr;
	return fChildren[size_t(index)];
}

BView* BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const size_t next = fIndexInParent + 1;
	return next < fParent->fChildren.size() ? fParent->fChildren[next] : nullptr;
}

BView* BView::PreviousSibling() const
{
	if (fParent == nullptr || fIndexInParent == 0)
		return nullptr;
	return fParent->fChildren[fIndexInParent - 1];
}

// A view is held either by a parent view or, at the top of the tree, directly by the window. The
// result is false when neither holds it.
bool BView::RemoveSelf()
{
	if (fParent != nullptr)
		return fParent->RemoveChild(this);
	if (fWindow != nullptr)
		return fWindow->RemoveChild(this);
	return false;
}

// Looks through all direct children before going deeper, so a direct child wins over a namesake
// nested in an earlier sibling. The view itself is not tested, and unnamed children are skipped
// but still searched.
BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (BView* child : fChildren) {
		if (child->Name() != nullptr && strcmp(child->Name(), name) == 0)
			return child;
	}
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

void BView::_Attach(BWindow* window)
{
	// Set before the hook runs, so that AttachedToWindow can already use the window and add
	// children, which AddChild then attaches at once.
	fWindow = window;
	// A handler and its next handler must belong to the same looper, so joining the window comes
	// before SetNextHandler.
	window->AddHandler(this);
	// Unhandled messages travel up the tree to the window.
	SetNextHandler(fParent != nullptr ? static_cast<BHandler*>(fParent)
		: static_cast<BHandler*>(window));
	AttachedToWindow();
	// A child added by AttachedToWindow was attached by AddChild already.
	for (BView* child : fChildren) {
		if (child->fWindow != window)
			child->_Attach(window);
	}
}

// Runs from the leaves upwards, the reverse of AttachedToWindow, so a view's AllAttached finds its
// descendants already told.
void BView::_CallAllAttached()
{
	for (BView* child : fChildren)
		child->_CallAllAttached();
	AllAttached();
}

// RemoveChild calls this before _Detach, so the whole subtree still has its window during
// AllDetached.
void BView::_CallAllDetached()
{
	for (BView* child : fChildren)
		child->_CallAllDetached();
	AllDetached();
}

// Children go first, and fWindow is cleared last so that DetachedFromWindow can still reach the
// window.
void BView::_Detach()
{
	for (BView* child : fChildren)
		child->_Detach();
	DetachedFromWindow();
	// Tested again because the hook just called may have detached this view itself.
	if (fWindow != nullptr) {
		fWindow->_ViewDetached(this);
		fWindow->RemoveHandler(this);
	}
	fWindow = nullptr;
}

void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::WindowActivated(bool) {}

void BView::KeyDown(const char* bytes, int32)
{
	// Unhandled keys travel up to the parent, as on the platform.
	if (fWindow == nullptr)
		return;
	BMessage* message = fWindow->CurrentMessage();
	// Each level repeats this, so a key nobody handles climbs to the topmost view. There Tab moves
	// the focus forwards, or backwards with Shift. The length is measured again with strlen, so
	// bytes must end in a zero.
	if (fParent != nullptr)
		fParent->KeyDown(bytes, int32(strlen(bytes)));
	else if (message != nullptr && bytes[0] == B_TAB)
		fWindow->_NavigateFocus((modifiers() & B_SHIFT_KEY) == 0);
}

void BView::KeyUp(const char* bytes, int32)
{
	if (fParent != nullptr)
		fParent->KeyUp(bytes, int32(strlen(bytes)));
}

void BView::Pulse() {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::TargetedByScrollView(BScrollView*) {}

// Reports the position last known to the window, moved into this view's coordinates. Without a
// window the result is the origin with no buttons pressed, and either output pointer may be null.
void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	BPoint where;
	uint32 pressed = 0;
	if (fWindow != nullptr) {
		fWindow->_LastMouse(&where, &pressed);
		where -= _OffsetInWindow();
	}
	if (location != nullptr)
		*location = where;
	if (buttons != nullptr)
		*buttons = pressed;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32)
{
	if (fWindow == nullptr)
		return B_ERROR;
	fWindow->_SetMouseEventMask(this, mask);
	return B_OK;
}

void BView::DragMessage(BMessage* message, BRect, BHandler*)
{
	if (fWindow != nullptr && message != nullptr)
		fWindow->_StartDrag(this, message);
}

// #pragma mark - geometry

BRect BView::Bounds() const
{
	// The size comes from the frame and the position from scrolling: a frame 100 wide and 80 high,
	// scrolled to (0, 50), has the bounds (0, 50, 100, 130).
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

BRect BView::Frame() const
{
	return fFrame;
}

void BView::ConvertToParent(BPoint* point) const
{
	// With the frame's left at 20 and a scroll origin of 50, x = 60 in this view becomes 60 + 20 -
	// 50 = 30 in the parent. ConvertFromParent is the exact inverse, and the rectangle versions
	// must use the same offsets.
	point->x += fFrame.left - fOrigin.x;
	point->y += fFrame.top - fOrigin.y;
}

BPoint BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}

void BView::ConvertFromParent(BPoint* point) const
{
	point->x -= fFrame.left - fOrigin.x;
	point->y -= fFrame.top - fOrigin.y;
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}

void BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(fFrame.left - fOrigin.x, fFrame.top - fOrigin.y);
}

BRect BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}

void BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fOrigin.x - fFrame.left, fOrigin.y - fFrame.top);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}

BPoint BView::_OffsetInWindow() const
{
	// The window-local position of this view's coordinate origin.
	BPoint offset;
	// Starts at (0, 0) and lets every level add its frame position and take off its scroll origin.
	// Nothing is cached, so a move or scroll of any ancestor shows in the next call.
	for (const BView* view = this; view != nullptr; view = view->fParent)
		view->ConvertToParent(&offset);
	return offset;
}

void BView::ConvertToScreen(BPoint* point) const
{
	*point += _OffsetInWindow();
	if (fWindow != nullptr)
		fWindow->ConvertToScreen(point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BView::ConvertFromScreen(BPoint* point) const
{
	if (fWindow != nullptr)
		fWindow->ConvertFromScreen(point);
	*point -= _OffsetInWindow();
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BView::ConvertToScreen(BRect* rect) const
{
	// All conversions are pure shifts, so where the point (0, 0) lands is the offset for the
	// entire rectangle, whose size does not change.
	BPoint offset = ConvertToScreen(BPoint(0, 0));
	rect->OffsetBy(offset);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BView::ConvertFromScreen(BRect* rect) const
{
	BPoint offset = ConvertFromScreen(BPoint(0, 0));
	rect->OffsetBy(offset);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

// Every move and resize ends here, and callers pass edges already on whole pixels. The order is:
// mark the parent's area, store the frame, lay out the children, then call the frame hooks, which
// therefore see the finished layout.
void BView::_SetFrame(BRect frame)
{
	BRect old = fFrame;
	// An unchanged frame causes no repaint and no hooks, which also ends the chain when a hook
	// sets the same frame again.
	if (frame == old)
		return;
	// Both places need painting: the old one to show what lay behind, the new one to show the
	// view. Both rectangles are in the parent's coordinates.
	if (fWindow != nullptr && fParent != nullptr) {
		fParent->Invalidate(old);
		fParent->Invalidate(frame);
	}
	fFrame = frame;
	float dw = frame.Width() - old.Width();
	float dh = frame.Height() - old.Height();
	bool moved = frame.LeftTop() != old.LeftTop();
	if (dw != 0 || dh != 0) {
		// Works on a copy because a child's frame hooks may add or remove views, which would break
		// iteration over fChildren itself.
		for (BView* child : std::vector<BView*>(fChildren))
			child->_ParentResizedBy(dw, dh);
		if (fWindow != nullptr) {
			// A view without a parent had nobody to mark its area above, so it repaints its full
			// bounds on any change of size.
			if ((fFlags & B_FULL_UPDATE_ON_RESIZE) != 0 || fParent == nullptr)
				Invalidate();
			else {
				BRect bounds = Bounds();
				if (dw > 0)
					Invalidate(BRect(bounds.right - dw, bounds.top, bounds.right, bounds.bottom));
				if (dh > 0)
					Invalidate(BRect(bounds.left, bounds.bottom - dh, bounds.right, bounds.bottom));
			}
		}
	}
	if (moved && (fFlags & B_FRAME_EVENTS) != 0)
		FrameMoved(frame.LeftTop());
	if ((dw != 0 || dh != 0) && (fFlags & B_FRAME_EVENTS) != 0)
		FrameResized(frame.Width(), frame.Height());
}

// Moves each edge by the share of the parent's size change that its rule asks for. The result
// passes through _SetFrame, so a change of size travels on down to the grandchildren.
void BView::_ParentResizedBy(float dw, float dh)
{
	uint32 mode = fResizingMode;
	uint32 leftRule = (mode >> 12) & 0xf;
	uint32 topRule = (mode >> 8) & 0xf;
	uint32 rightRule = (mode >> 4) & 0xf;
	uint32 bottomRule = mode & 0xf;
	BRect frame = fFrame;
	frame.left += FollowOffset(leftRule, dw);
	frame.right += FollowOffset(rightRule, dw);
	frame.top += FollowOffset(topRule, dh);
	frame.bottom += FollowOffset(bottomRule, dh);
	// A centred view keeps its size; half pixels go to whole ones.
	frame.left = floorf(frame.left);
	frame.top = floorf(frame.top);
	frame.right = floorf(frame.right);
	frame.bottom = floorf(frame.bottom);
	// A view spanning 10 to 30 in a parent that grows by 5 gets edges 12.5 and 32.5, floored to 12
	// and 32. Deriving the far edge from the near one pins the width at 20 whatever the rounding
	// does.
	if (leftRule == _VIEW_CENTER_ && rightRule == _VIEW_CENTER_)
		frame.right = frame.left + fFrame.Width();
	if (topRule == _VIEW_CENTER_ && bottomRule == _VIEW_CENTER_)
		frame.bottom = frame.top + fFrame.Height();
	_SetFrame(frame);
}

void BView::MoveBy(float dh, float dv)
{
	MoveTo(fFrame.left + dh, fFrame.top + dv);
}

void BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BView::MoveTo(float x, float y)
{
	x = roundf(x);
	y = roundf(y);
	_SetFrame(fFrame.OffsetToCopy(x, y));
}

void BView::ResizeBy(float dh, float dv)
{
	ResizeTo(fFrame.Width() + dh, fFrame.Height() + dv);
}

void BView::ResizeTo(float width, float height)
{
	// Negative sizes are cut to 0, so the right edge cannot end up left of the left one. A width
	// of 0 still covers one pixel column, since edges are inclusive.
	width = std::max(0.0f, roundf(width));
	height = std::max(0.0f, roundf(height));
	_SetFrame(BRect(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height));
}

void BView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fFrame.Width();
	if (height != nullptr)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width;
	float height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::ScrollBy(float dh, float dv)
{
	ScrollTo(BPoint(fOrigin.x + dh, fOrigin.y + dv));
}

void BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

// Changes only the origin; the children keep their frames and appear shifted through the
// conversions. The target is not limited to any scroll range here.
void BView::ScrollTo(BPoint where)
{
	where.x = roundf(where.x);
	where.y = roundf(where.y);
	if (where == fOrigin)
		return;
	// Stored before the bars are told, so that a bar calling back with the same position is
	// stopped by the comparison above.
	fOrigin = where;
	if (fHorizontalBar != nullptr)
		fHorizontalBar->_SetValueFromTarget(where.x);
	if (fVerticalBar != nullptr)
		fVerticalBar->_SetValueFromTarget(where.y);
	Invalidate();
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
	return direction == B_HORIZONTAL ? fHorizontalBar : fVerticalBar;
}

// Giving up the focus has an effect only for the view that holds it, so MakeFocus(false) cannot
// take the focus from another view.
void BView::MakeFocus(bool focus)
{
	if (fWindow == nullptr)
		return;
	if (focus)
		fWindow->_SetFocus(this);
	else if (fWindow->CurrentFocus() == this)
		fWindow->_SetFocus(nullptr);
}

bool BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->CurrentFocus() == this;
}

// Hide and Show are counted: after Hide, Hide, Show the level is 1 and the view stays hidden. A
// Show too many is ignored instead of making the level negative.
void BView::Show()
{
	if (fHideLevel == 0)
		return;
	fHideLevel--;
	if (fHideLevel == 0 && fParent != nullptr && fWindow != nullptr)
		fParent->Invalidate(fFrame);
}

void BView::Hide()
{
	// Only the step from 0 to 1 changes the picture, so further calls just count. The parent is
	// invalidated because it must repaint what the view covered.
	if (fHideLevel == 0 && fParent != nullptr && fWindow != nullptr)
		fParent->Invalidate(fFrame);
	fHideLevel++;
}

bool BView::IsHidden(const BView* lookingFrom) const
{
	// The hide level of lookingFrom itself still counts, as it is tested before the comparison
	// ends the walk. With null the walk reaches the top and the window's own state decides.
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		if (view->fHideLevel > 0)
			return true;
		if (view == lookingFrom)
			return false;
	}
	if (fWindow != nullptr && lookingFrom == nullptr)
		return fWindow->IsHidden();
	return false;
}

bool BView::IsHidden() const
{
	return IsHidden(nullptr);
}

void BView::SetFlags(uint32 flags)
{
	fFlags = flags;
	if (fWindow != nullptr)
		fWindow->_ViewFlagsChanged(this);
}

void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

// #pragma mark - drawing state

void BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
	// Marks the colour as chosen explicitly, so AdoptParentColors leaves it alone. No colour
	// setter invalidates; the caller does that if the change should show at once.
	fViewColorSet = true;
}

void BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetViewColor(make_color(r, g, b, a));
}

void BView::SetHighColor(rgb_color color)
{
	fHighColor = color;
	fHighColorSet = true;
}

void BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetHighColor(make_color(r, g, b, a));
}

void BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
	fLowColorSet = true;
}

void BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetLowColor(make_color(r, g, b, a));
}

// The system colour is looked up once, at the call, and only the result is stored, so a later
// change to that colour does not reach the view.
void BView::SetViewUIColor(color_which which, float tint)
{
	SetViewColor(tint_color(ui_color(which), tint));
}

void BView::SetHighUIColor(color_which which, float tint)
{
	SetHighColor(tint_color(ui_color(which), tint));
}

void BView::SetLowUIColor(color_which which, float tint)
{
	SetLowColor(tint_color(ui_color(which), tint));
}

void BView::AdoptParentColors()
{
	if (fParent == nullptr)
		return;
	if (!fViewColorSet)
		fViewColor = fParent->ViewColor();
	// The low colour follows the parent's view colour, not its low colour, because it should match
	// the background being drawn on. The set flags stay false, so colours can be adopted again
	// under another parent.
	if (!fLowColorSet)
		fLowColor = fParent->ViewColor();
}

void BView::SetPenSize(float size)
{
	fPenSize = std::max(0.0f, size);
}

void BView::SetDrawingMode(drawing_mode mode)
{
	fDrawingMode = mode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fSourceAlpha = srcAlpha;
	fAlphaFunction = alphaFunc;
}

void BView::MovePenTo(BPoint where)
{
	fPenLocation = where;
}

void BView::MovePenTo(float x, float y)
{
	fPenLocation = BPoint(x, y);
}

void BView::MovePenBy(float dx, float dy)
{
	fPenLocation += BPoint(dx, dy);
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	// The full mask copies the whole font object, including attributes that have no test below.
	// With a partial mask, bits not tested here are ignored.
	if (mask == B_FONT_ALL) {
		fFont = *font;
		return;
	}
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0)
		fFont.SetFamilyAndStyle(font->FamilyAndStyle());
	if ((mask & B_FONT_SIZE) != 0)
		fFont.SetSize(font->Size());
	if ((mask & B_FONT_SHEAR) != 0)
		fFont.SetShear(font->Shear());
	if ((mask & B_FONT_ROTATION) != 0)
		fFont.SetRotation(font->Rotation());
	if ((mask & B_FONT_FACE) != 0)
		fFont.SetFace(font->Face());
}

void BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fFont;
}

void BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}

// #pragma mark - drawing

BRect BView::_VisibleRectInWindow() const
{
	if (fWindow == nullptr)
		return BRect();
	BRect visible = Bounds();
	// Clips level by level: the rectangle moves into the parent's coordinates and is cut to the
	// parent's bounds, and at the top to the view's own frame. A hidden ancestor or an empty
	// overlap gives an invalid rectangle, which callers must test for.
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		if (view->fHideLevel > 0)
			return BRect();
		visible = view->ConvertToParent(visible);
		if (view->fParent != nullptr)
			visible = visible & view->fParent->Bounds();
		else
			visible = visible & view->fFrame;
		if (!visible.IsValid())
			return BRect();
	}
	return visible;
}

void BView::_ApplyState(Painter& painter) const
{
	painter.SetHighColor(fHighColor);
	painter.SetLowColor(fLowColor);
	painter.SetPenSize(fPenSize);
	painter.SetDrawingMode(fDrawingMode);
	painter.SetBlendingMode(fSourceAlpha, fAlphaFunction);
	painter.SetFont(fFont);
	BPoint offset = _OffsetInWindow();
	painter.SetOrigin(offset);
}

// Inside Draw this returns the painter lent by _DrawTree, with its clipping; otherwise it asks the
// window for one. The state is applied on every call, so setters only need to store their values.
// Null means there is nothing to draw on.
Painter* BView::_BeginDraw()
{
	Painter* painter = fPainter;
	if (painter == nullptr && fWindow != nullptr)
		painter = fWindow->_PainterForView(this);
	if (painter != nullptr)
		_ApplyState(*painter);
	return painter;
}

// Within an update the window already knows what is being painted. Outside one it needs the
// touched area, converted from view to window coordinates.
void BView::_EndDraw(BRect touchedInView)
{
	if (fPainter == nullptr && fWindow != nullptr)
		fWindow->_DrewOutsideUpdate(touchedInView.OffsetByCopy(_OffsetInWindow()));
}

void BView::StrokeLine(BPoint toPoint, pattern p)
{
	StrokeLine(fPenLocation, toPoint, p);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	// The pen moves even when there is no painter, so a chain of StrokeLine calls continues from
	// the same points whether or not the view is attached.
	fPenLocation = end;
	Painter* painter = _BeginDraw();
	if (painter == nullptr)
		return;
	painter->StrokeLine(start, end, p);
	// Leaves room for the pen's thickness plus one pixel of edge: a pen of 3 pads by 4, so a line
	// from (10, 10) to (50, 10) reports (6, 6, 54, 14).
	float pad = fPenSize + 1;
	_EndDraw(BRect(std::min(start.x, end.x) - pad, std::min(start.y, end.y) - pad,
		std::max(start.x, end.x) + pad, std::max(start.y, end.y) + pad));
}

void BView::StrokeRect(BRect rect, pattern p)
{
	if (Painter* painter = _BeginDraw()) {
		painter->StrokeRect(rect, p);
		_EndDraw(rect.InsetByCopy(-fPenSize, -fPenSize));
	}
}

void BView::FillRect(BRect rect, pattern p)
{
	if (Painter* painter = _BeginDraw()) {
		painter->FillRect(rect, p);
		_EndDraw(rect);
	}
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	if (Painter* painter = _BeginDraw()) {
		painter->StrokeRoundRect(rect, xRadius, yRadius, p);
		_EndDraw(rect.InsetByCopy(-fPenSize, -fPenSize));
	}
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	if (Painter* painter = _BeginDraw()) {
		painter->FillRoundRect(rect, xRadius, yRadius, p);
		_EndDraw(rect);
	}
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	if (Painter* painter = _BeginDraw()) {
		painter->StrokeTriangle(p1, p2, p3, p);
		BRect box(std::min({p1.x, p2.x, p3.x}), std::min({p1.y, p2.y, p3.y}),
			std::max({p1.x, p2.x, p3.x}), std::max({p1.y, p2.y, p3.y}));
		_EndDraw(box.InsetByCopy(-fPenSize, -fPenSize));
	}
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	if (Painter* painter = _BeginDraw()) {
		painter->FillTriangle(p1, p2, p3, p);
		BRect box(std::min({p1.x, p2.x, p3.x}), std::min({p1.y, p2.y, p3.y}),
			std::max({p1.x, p2.x, p3.x}), std::max({p1.y, p2.y, p3.y}));
		_EndDraw(box.InsetByCopy(-1, -1));
	}
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, BRect, pattern p)
{
	FillTriangle(p1, p2, p3, p);
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	if (Painter* painter = _BeginDraw()) {
		painter->StrokeEllipse(rect, p);
		_EndDraw(rect.InsetByCopy(-fPenSize, -fPenSize));
	}
}

void BView::FillEllipse(BRect rect, pattern p)
{
	if (Painter* painter = _BeginDraw()) {
		painter->FillEllipse(rect, p);
		_EndDraw(rect);
	}
}

void BView::DrawString(const char* string, escapement_delta* delta)
{
	DrawString(string, string != nullptr ? int32(strlen(string)) : 0, fPenLocation, delta);
}

void BView::DrawString(const char* string, BPoint location, escapement_delta* delta)
{
	DrawString(string, string != nullptr ? int32(strlen(string)) : 0, location, delta);
}

void BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	DrawString(string, length, fPenLocation, delta);
}

void BView::DrawString(const char* string, int32 length, BPoint location, escapement_delta*)
{
	if (string == nullptr || length <= 0)
		return;
	// Limits the length to the terminating zero, so a length of 10 for "abc" becomes 3, while a
	// shorter length still cuts the text.
	length = int32(strnlen(string, size_t(length)));
	float width = fFont.StringWidth(string, length);
	Painter* painter = _BeginDraw();
	// Moves the pen to the end of the text, so that successive strings join up. As with lines,
	// this happens without a painter too.
	fPenLocation = BPoint(location.x + width, location.y);
	if (painter == nullptr)
		return;
	painter->DrawString(string, length, location);
	font_height height;
	fFont.GetHeight(&height);
	float size = fFont.Size();
	// The margin of one font size covers glyphs reaching beyond their measured box. At (10, 20)
	// with width 40, size 12, ascent 9 and descent 3 the report is (-2, -1, 62, 35).
	_EndDraw(BRect(location.x - size, location.y - height.ascent - size,
		location.x + width + size, location.y + height.descent + size));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fPenLocation);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	BRect source = bitmap->Bounds();
	// Source and destination have the same size, so the bitmap is drawn unscaled with its top left
	// corner at the given point.
	DrawBitmap(bitmap, source, source.OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
	if (bitmap == nullptr)
		return;
	DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
	if (bitmap == nullptr)
		return;
	if (Painter* painter = _BeginDraw()) {
		painter->DrawBitmap(bitmap, source, destination);
		_EndDraw(destination);
	}
}

// Takes the same path as DrawBitmap, so the bitmap has been handed to the painter by the time this
// returns.
void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination)
{
	DrawBitmap(bitmap, source, destination);
}

void BView::Invalidate(BRect rect)
{
	if (fWindow == nullptr || !rect.IsValid())
		return;
	// A rectangle outside the bounds (a child far below the scrolled part) needs no walk
	// up the parents.
	if (!(rect & Bounds()).IsValid())
		return;
	BRect visible = _VisibleRectInWindow();
	if (!visible.IsValid())
		return;
	// Both operands are in window coordinates here. The window receives only the part that can be
	// seen, so changes in covered-off or scrolled-away areas cause no painting.
	BRect inWindow = rect.OffsetByCopy(_OffsetInWindow()) & visible;
	if (inWindow.IsValid())
		fWindow->_Invalidate(inWindow);
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Sync() const
{
	if (fWindow != nullptr)
		fWindow->Sync();
}

void BView::Flush() const
{
	if (fWindow != nullptr)
		fWindow->Flush();
}

// Paints this view and then its children, so children lie over their parent and later siblings
// over earlier ones. The dirty region stays in window coordinates throughout, and each view cuts
// its own clip from it.
void BView::_DrawTree(Painter& painter, const BRegion& dirtyInWindow)
{
	BRect visibleRect = _VisibleRectInWindow();
	if (!visibleRect.IsValid())
		return;
	BRegion clip(visibleRect);
	clip.IntersectWith(&dirtyInWindow);
	if (clip.CountRects() == 0)
		return;
	if (clip.CountRects() > 1 && CoversItsFrame(clip))
		clip.Set(clip.FrameInt());
	BRect visible = clip.Frame();
	BPoint offset = _OffsetInWindow();
	// Draw receives the bounding box of the clip in view coordinates. For an L-shaped clip the box
	// is larger than the dirty part, and the painter's clipping keeps the rest untouched.
	BRect update = visible.OffsetByCopy(-offset.x, -offset.y);
	painter.SetClipping(&clip);
	// A top view gets its background filled even without B_WILL_DRAW, while other views without
	// that flag let their parent show through.
	if ((fFlags & B_WILL_DRAW) != 0 || fParent == nullptr) {
		if (fViewColor != B_TRANSPARENT_COLOR) {
			// The visible rectangle is in window coordinates, so the origin goes to zero for the
			// fill. _ApplyState puts the view's own origin, mode and colours back before Draw.
			painter.SetOrigin(BPoint(0, 0));
			painter.SetDrawingMode(B_OP_COPY);
			painter.SetHighColor(fViewColor);
			painter.FillRect(visible, B_SOLID_HIGH);
		}
		if ((fFlags & B_WILL_DRAW) != 0) {
			// While this is set, drawing calls from the hook use this painter and report nothing
			// to the window. It must be cleared right after Draw, because the painter is only lent
			// for this pass.
			fPainter = &painter;
			_ApplyState(painter);
			Draw(update);
			fPainter = nullptr;
		}
	}
	// A Draw hook may add or remove views. Children outside the bounds draw nothing.
	const BRect bounds = Bounds();
	// The copy is taken after Draw, so children added there are painted in this pass. The parent
	// test skips a child that a sibling's hook has moved out of this view.
	for (BView* child : std::vector<BView*>(fChildren)) {
		if (child->fParent == this && (child->fFrame & bounds).IsValid())
			child->_DrawTree(painter, dirtyInWindow);
	}
}

// The point is in this view's coordinates, and the caller must already know that it lies inside
// this view, as that is not checked.
BView* BView::_ViewAt(BPoint where)
{
	// The deepest visible child under the point; later children lie on top.
	for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it) {
		BView* child = *it;
		if (child->fHideLevel > 0 || !child->fFrame.Contains(where))
			continue;
		// The topmost child that contains the point settles the search, and siblings beneath it
		// are not tried. For a child at (20, 30) that is not scrolled, (30, 40) becomes (10, 10).
		return child->_ViewAt(child->ConvertFromParent(where));
	}
	return this;
}

// A hidden view silences its whole subtree, whereas a view that merely lacks B_PULSE_NEEDED still
// passes the pulse to its children.
void BView::_Pulse()
{
	if (fHideLevel > 0)
		return;
	if ((fFlags & B_PULSE_NEEDED) != 0)
		Pulse();
	// As in _DrawTree, a Pulse hook may change the list, so the loop uses a copy and skips
	// children that have left this view.
	for (BView* child : std::vector<BView*>(fChildren)) {
		if (child->fParent == this)
			child->_Pulse();
	}
}
