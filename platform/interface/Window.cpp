/*
 * Keeps a window's own state (frame, look, flags, view tree, focus) and mirrors it into a host
 * window that does not exist until Show() first brings the show level to 0. Setters store the new
 * value first and pass it on if there is a host; _CreateHost() hands over the stored values
 * otherwise. Drawing is deferred: invalid areas gather in fDirty, _ScheduleUpdate() posts one
 * message, and DispatchMessage() leads it to _UpdateNow(), which draws the views into fBuffer and
 * presents what changed. Frame changes made by the host come back as messages and update the same
 * fields without being sent out again.
 */
#include "Window.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Application.h"
#include "Bitmap.h"
#include "Button.h"
#include "HostDisplay.h"
#include "KeyboardState.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "MenuWindow.h"
#include "Message.h"
#include "Painter.h"
#include "View.h"
#include "WindowRegistry.h"

namespace {

// Private codes that DispatchMessage() consumes itself, so they do not get as far as
// MessageReceived().
const uint32 kMsgUpdate = B_FOURCC('_', 'U', 'P', 'D');
const uint32 kMsgSync = B_FOURCC('_', 'S', 'Y', 'N');
const uint32 kMsgMenusEnded = B_FOURCC('_', 'M', 'N', 'E');
const uint32 kMsgExpose = B_FOURCC('_', 'E', 'X', 'P');

}  // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	:
	BLooper(title)
{
	window_look look;
	window_feel feel;
	_DecomposeType(type, &look, &feel);
	_Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	:
	BLooper(title)
{
	_Init(frame, title, look, feel, flags, workspace);
}

// The feel starts out normal and only the modal and floating types replace it. B_UNTYPED_WINDOW
// and unknown values get the titled look, so Type() later reports them as B_TITLED_WINDOW.
void BWindow::_DecomposeType(window_type type, window_look* look, window_feel* feel) const
{
	*feel = B_NORMAL_WINDOW_FEEL;
	switch (type) {
		case B_DOCUMENT_WINDOW:
			*look = B_DOCUMENT_WINDOW_LOOK;
			break;
		case B_MODAL_WINDOW:
			*look = B_MODAL_WINDOW_LOOK;
			*feel = B_MODAL_APP_WINDOW_FEEL;
			break;
		case B_FLOATING_WINDOW:
			*look = B_FLOATING_WINDOW_LOOK;
			*feel = B_FLOATING_APP_WINDOW_FEEL;
			break;
		case B_BORDERED_WINDOW:
			*look = B_BORDERED_WINDOW_LOOK;
			break;
		case B_UNTYPED_WINDOW:
		case B_TITLED_WINDOW:
		default:
			*look = B_TITLED_WINDOW_LOOK;
			break;
	}
}

void BWindow::_Init(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
{
	_SetWindow(this);
	fTitle = title != nullptr ? title : "";
	// Each edge is rounded by itself, so the size can shift slightly: left 10.4 and right 20.5
	// become 10 and 21, a width of 11 instead of 10.1.
	frame.left = roundf(frame.left);
	frame.top = roundf(frame.top);
	frame.right = roundf(frame.right);
	frame.bottom = roundf(frame.bottom);
	fFrame = frame;
	fLook = look;
	fFeel = feel;
	fFlags = flags;
	// Workspaces are a bit mask, so index 2 becomes 1 << 2 = 4. The clamp keeps the shift inside
	// the 32 bits.
	if (workspace == B_CURRENT_WORKSPACE)
		workspace = 1u << std::clamp(current_workspace(), 0, 31);
	fWorkspaces = workspace;

	// Bounds() is computed from fFrame, which therefore has to be set by now. The children added
	// through AddChild() hang below this view.
	fTopView = std::make_unique<BView>(Bounds(), "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fTopView->SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	fTopView->_Attach(this);
	layer::WindowRegistry::Add(this);
}

BWindow::~BWindow()
{
	// Out of the application's window list before any of it is gone.
	_SetWindow(nullptr);
	layer::WindowRegistry::Remove(this);
	// The detach hooks run while the tree is still whole and attached; only then is it unlinked
	// from the window and freed.
	if (fTopView != nullptr) {
		fTopView->_CallAllDetached();
		fTopView->_Detach();
		fTopView.reset();
	}
	fHost.reset();
}

void BWindow::Quit()
{
	// From here on _ScheduleUpdate() posts nothing more, so hiding the host and dropping the focus
	// below cannot queue new drawing.
	fQuitting = true;
	layer::WindowRegistry::SetPulse(this, 0);
	if (fHost != nullptr)
		fHost->Hide();
	if (fFocus != nullptr) {
		// fFocus is cleared before the view hears of it, so a nested _SetFocus(nullptr) from
		// MakeFocus(false) returns at its first test.
		BView* focus = fFocus;
		fFocus = nullptr;
		focus->MakeFocus(false);
	}
	BLooper::Quit();
}

thread_id BWindow::Run()
{
	return BLooper::Run();
}

void BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

// #pragma mark - messages

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	// UpdateIfNeeded() asks the registry whether it runs on the window's thread, so the thread is
	// noted before any hook can call it.
	layer::WindowRegistry::NoteThread(this);
	// This first pass just records the modifiers and then falls through to the routing below,
	// whose cases return early.
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
		case B_KEY_DOWN:
		case B_KEY_UP:
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
		case B_MODIFIERS_CHANGED:
		{
			// The keyboard state as of this event, for modifiers() in the hooks.
			int32 mods;
			if (message->FindInt32("modifiers", &mods) == B_OK)
				layer::KeyboardState::SetModifiers(uint32(mods));
			break;
		}
		default:
			break;
	}
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			_HandleMouse(message);
			return;
		case B_KEY_DOWN:
			_HandleKeyDown(message);
			return;
		case B_KEY_UP:
			_HandleKeyUp(message);
			return;
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
		case B_MODIFIERS_CHANGED:
			if (fFocus != nullptr)
				fFocus->MessageReceived(message);
			else
				MessageReceived(message);
			return;
		case B_MOUSE_WHEEL_CHANGED:
			_HandleWheel(message);
			return;
		case B_PULSE:
			// A pulse may still be in the queue when Hide() stops the timer; it is dropped here.
			if (!IsHidden())
				fTopView->_Pulse();
			return;
		case kMsgUpdate:
			_UpdateNow();
			return;
		case kMsgExpose:
		{
			BRect rect;
			if (message->FindRect("rect", &rect) == B_OK) {
				// The buffer still holds these pixels, so the area is marked for presenting and
				// not for redrawing. Views draw again only if fDirty has something of its own.
				fUnpresented.Include(rect & Bounds());
				_UpdateNow();
			}
			return;
		}
		case kMsgMenusEnded:
		{
			BMenuBar* bar = nullptr;
			if (message->FindPointer("bar", reinterpret_cast<void**>(&bar)) == B_OK
				&& bar != nullptr && bar->Window() == this)
				bar->_MenuClosed();
			return;
		}
		case kMsgSync:
		{
			// Drawing comes before the signal, so whoever waits on this id wakes up after the
			// update has run.
			_UpdateNow();
			int32 id = 0;
			if (message->FindInt32("id", &id) == B_OK)
				layer::WindowRegistry::SignalSync(id);
			return;
		}
		case B_WINDOW_ACTIVATED:
		{
			bool active = false;
			message->FindBool("active", &active);
			// Activate(), Hide() or a mouse click may have recorded the change already; the
			// comparison keeps the hook from running twice for it.
			if (active != fActive) {
				fActive = active;
				WindowActivated(active);
			}
			return;
		}
		case B_WINDOW_MOVED:
		case B_WINDOW_RESIZED:
		{
			BRect frame;
			if (message->FindRect("frame", &frame) == B_OK)
				_HostFrameChanged(frame);
			return;
		}
		case B_CUT:
		case B_COPY:
		case B_PASTE:
		case B_SELECT_ALL:
			// Edit commands sent to the window are meant for its focus view.
			if ((handler == this || handler == nullptr) && fFocus != nullptr) {
				fFocus->MessageReceived(message);
				return;
			}
			break;
		case B_SIMPLE_DATA:
			if (message->HasPoint("_drop_point_") && handler == this) {
				_HandleDrop(message);
				return;
			}
			break;
		case B_QUIT_REQUESTED:
			// The hook decides: returning false from QuitRequested() keeps the window open. A quit
			// request aimed at another handler takes the normal BLooper route.
			if (handler == this || handler == nullptr) {
				if (QuitRequested())
					Quit();
				return;
			}
			break;
		default:
			break;
	}
	BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		// Input that found no view to take it ends here and is not passed on to BLooper as an
		// unknown message.
		case B_MOUSE_WHEEL_CHANGED:
		case B_KEY_DOWN:
		case B_KEY_UP:
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
		case B_MODIFIERS_CHANGED:
		case B_MOUSE_MOVED:
			return;
		case B_MINIMIZE:
			Minimize(true);
			return;
		default:
			break;
	}
	BLooper::MessageReceived(message);
}

// #pragma mark - hooks

void BWindow::FrameMoved(BPoint) {}
void BWindow::WorkspacesChanged(uint32, uint32) {}
void BWindow::WorkspaceActivated(int32, bool) {}
void BWindow::FrameResized(float, float) {}

void BWindow::Minimize(bool minimize)
{
	fMinimized = minimize;
	if (fHost != nullptr)
		fHost->Minimize(minimize);
}

void BWindow::Zoom(BPoint origin, float width, float height)
{
	MoveTo(origin);
	ResizeTo(width, height);
}

void BWindow::Zoom()
{
	BRect screen = layer::HostDisplay::Get()->ScreenFrame();
	// The screen size is cut to the maximum limits: with fMaxWidth 800 on a screen 1279 wide, the
	// window becomes 800 wide at the screen's top left corner.
	Zoom(screen.LeftTop(), std::min(screen.Width(), fMaxWidth),
		std::min(screen.Height(), fMaxHeight));
}

void BWindow::ScreenChanged(BRect, color_space) {}

void BWindow::WindowActivated(bool) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::SetPulseRate(bigtime_t rate)
{
	// A negative rate counts as 0, which means no pulse. The rate is remembered while the window
	// is hidden, and Show() starts the pulse from it.
	fPulseRate = std::max<bigtime_t>(0, rate);
	layer::WindowRegistry::SetPulse(this, fShowLevel <= 0 ? fPulseRate : 0);
}

bigtime_t BWindow::PulseRate() const
{
	return fPulseRate;
}

void BWindow::SetDefaultButton(BButton* button)
{
	if (button == fDefaultButton)
		return;
	BButton* old = fDefaultButton;
	// The field changes before either button is told, so a button that asks for DefaultButton()
	// meanwhile gets the new one.
	fDefaultButton = button;
	if (old != nullptr)
		old->MakeDefault(false);
	if (button != nullptr)
		button->MakeDefault(true);
}

BButton* BWindow::DefaultButton() const
{
	return fDefaultButton;
}

// #pragma mark - drawing

bool BWindow::NeedsUpdate() const
{
	return fDirty.CountRects() > 0;
}

void BWindow::UpdateIfNeeded()
{
	// Draws immediately on the window's own thread and does nothing on others, where the update
	// already posted has to do the work.
	if (layer::WindowRegistry::IsWindowThread(this))
		_UpdateNow();
}

void BWindow::DisableUpdates()
{
	fUpdatesDisabled++;
}

void BWindow::EnableUpdates()
{
	// Calls nest: after two DisableUpdates() the second EnableUpdates() is the one that schedules
	// drawing. A surplus call finds the count at 0 and is ignored.
	if (fUpdatesDisabled > 0 && --fUpdatesDisabled == 0)
		_ScheduleUpdate();
}

void BWindow::Flush() const
{
	const_cast<BWindow*>(this)->_ScheduleUpdate();
}

void BWindow::Sync() const
{
	const_cast<BWindow*>(this)->_ScheduleUpdate();
}

void BWindow::_EnsureBuffer()
{
	// Be rectangles include their last pixel, so a frame with Width() 639 needs 640 pixels, held
	// by a bitmap with bounds from 0 to 639.
	int32 width = int32(fFrame.Width()) + 1;
	int32 height = int32(fFrame.Height()) + 1;
	if (fBuffer != nullptr && int32(fBuffer->Bounds().Width()) + 1 == width
		&& int32(fBuffer->Bounds().Height()) + 1 == height)
		return;
	// The assignment frees the old bitmap, so the painter must be attached to the new one before
	// anything draws. The new bitmap has none of the old content, hence the whole window becomes
	// dirty.
	fBuffer = std::make_unique<BBitmap>(BRect(0, 0, float(width - 1), float(height - 1)),
		B_RGB32);
	if (fPainter == nullptr)
		fPainter = std::make_unique<Painter>();
	fPainter->Attach(fBuffer.get());
	fDirty.Include(Bounds());
}

void BWindow::_Invalidate(BRect rect)
{
	fDirty.Include(rect & Bounds());
	_ScheduleUpdate();
}

void BWindow::_ScheduleUpdate()
{
	// One message serves any number of invalidations until _UpdateNow() clears the flag. While
	// updates are disabled the dirty area simply keeps growing, and EnableUpdates() schedules it.
	if (fUpdatePending || fUpdatesDisabled > 0 || fQuitting)
		return;
	fUpdatePending = true;
	PostMessage(kMsgUpdate, this);
}

void BWindow::_UpdateNow()
{
	// Cleared before drawing, so that an invalidation made by a view while it draws can post the
	// next update.
	fUpdatePending = false;
	// fUpdating stops a view that calls UpdateIfNeeded() while drawing from starting a second pass
	// inside the first.
	if (fUpdating || fUpdatesDisabled > 0)
		return;
	// Must come before fDirty is copied, because a new buffer adds the whole window to it.
	_EnsureBuffer();
	// Drawing works from a copy, so areas invalidated meanwhile land in the emptied fDirty and
	// wait for the next pass instead of being lost.
	BRegion dirty = fDirty;
	fDirty.MakeEmpty();
	if (dirty.CountRects() > 0) {
		fUpdating = true;
		fTopView->_DrawTree(*fPainter, dirty);
		fPainter->ClearClipping();
		fUpdating = false;
		fUnpresented.Include(&dirty);
		fFrameCount++;
	}
	// Without a host, or while hidden, the drawn area stays in fUnpresented until a later pass can
	// show it.
	if (fUnpresented.CountRects() > 0 && fShowLevel <= 0 && fHost != nullptr) {
		// Frame() is the bounding box: changes at (0,0,10,10) and (50,50,60,60) are presented as
		// the single rectangle (0,0,60,60).
		fHost->Present(fBuffer.get(), fUnpresented.Frame());
		fUnpresented.MakeEmpty();
	}
}

// Lends the shared painter to a view that draws outside an update pass, clipped to what is visible
// of that view. A view with no visible part gets an empty clipping region. _DrewOutsideUpdate() is
// the other half, reporting what was drawn.
Painter* BWindow::_PainterForView(BView* view)
{
	_EnsureBuffer();
	BRect visible = view->_VisibleRectInWindow();
	BRegion clip;
	if (visible.IsValid())
		clip.Set(visible);
	fPainter->SetClipping(&clip);
	return fPainter.get();
}

void BWindow::_DrewOutsideUpdate(BRect rect)
{
	// The pixels are already in the buffer, so the area goes into fUnpresented; adding it to
	// fDirty would make the views draw over it again.
	fUnpresented.Include(rect & Bounds());
	_ScheduleUpdate();
}

// #pragma mark - focus and mouse

BView* BWindow::FindView(const char* viewName) const
{
	return fTopView->FindView(viewName);
}

BView* BWindow::FindView(BPoint point) const
{
	return _ViewUnder(point);
}

BView* BWindow::CurrentFocus() const
{
	return fFocus;
}

BView* BWindow::LastMouseMovedView() const
{
	return fLastMouseView;
}

void BWindow::_SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	// The view losing the focus hears of it while it still has it, so that its own
	// MakeFocus(false) (commit, caret, focus mark) runs; it clears fFocus on the way.
	if (view != nullptr && fFocus != nullptr)
		fFocus->MakeFocus(false);
	// Moving from one view to another, old is normally null by now. When the focus is merely taken
	// away (view is null), the call above was skipped and the old view is told below, after fFocus
	// has changed.
	BView* old = fFocus;
	fFocus = view;
	SetPreferredHandler(view);
	if (old != nullptr)
		old->MakeFocus(false);
}

// Walks the tree parent first, then children in order, and that sequence is the Tab order. A
// hidden view takes its whole subtree out.
void BWindow::_CollectNavigable(BView* view, std::vector<BView*>& list) const
{
	if (view->IsHidden(fTopView.get()))
		return;
	if ((view->Flags() & B_NAVIGABLE) != 0)
		list.push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		_CollectNavigable(view->ChildAt(i), list);
}

void BWindow::_NavigateFocus(bool forward)
{
	std::vector<BView*> list;
	_CollectNavigable(fTopView.get(), list);
	if (list.empty())
		return;
	auto it = std::find(list.begin(), list.end(), fFocus);
	size_t index;
	if (it == list.end())
		index = forward ? 0 : list.size() - 1;
	else {
		size_t current = size_t(it - list.begin());
		// Wraps at both ends. Going back adds size() - 1 instead of subtracting 1, since size_t
		// cannot go below zero: from index 0 of 3, (0 + 2) % 3 gives 2, the last view.
		index = forward ? (current + 1) % list.size() : (current + list.size() - 1) % list.size();
	}
	list[index]->MakeFocus(true);
}

// Drops the window's plain pointers to a view that is leaving, so no later event reaches it. The
// comparison is with this one view and not its children, so a subtree needs a call for each view.
void BWindow::_ViewDetached(BView* view)
{
	if (fFocus == view) {
		fFocus = nullptr;
		SetPreferredHandler(nullptr);
	}
	if (fLastMouseView == view)
		fLastMouseView = nullptr;
	if (fMouseCapture == view)
		fMouseCapture = nullptr;
	if (fDefaultButton != nullptr && static_cast<BView*>(fDefaultButton) == view)
		fDefaultButton = nullptr;
	if (fKeyMenuBar != nullptr && static_cast<BView*>(fKeyMenuBar) == view)
		fKeyMenuBar = nullptr;
}

void BWindow::_ViewFlagsChanged(BView*) {}

// #pragma mark - geometry

void BWindow::ConvertToScreen(BPoint* point) const
{
	// Window coordinates start at the frame's left top corner: with fFrame.left at 100, x = 20 in
	// the window is x = 120 on the screen. The other conversions apply the same offset or its
	// reverse.
	point->x += fFrame.left;
	point->y += fFrame.top;
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	point->x -= fFrame.left;
	point->y -= fFrame.top;
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fFrame.left, fFrame.top);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fFrame.left, -fFrame.top);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void BWindow::MoveTo(BPoint point)
{
	MoveTo(point.x, point.y);
}

void BWindow::MoveTo(float x, float y)
{
	x = roundf(x);
	y = roundf(y);
	// An unchanged position ends here, so FrameMoved() runs only for real moves.
	if (x == fFrame.left && y == fFrame.top)
		return;
	fFrame.OffsetTo(x, y);
	if (fHost != nullptr)
		fHost->MoveTo(fFrame.LeftTop());
	FrameMoved(fFrame.LeftTop());
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BWindow::ResizeTo(float width, float height)
{
	// std::clamp needs its lower bound not to exceed the upper one, which the inner std::max
	// guarantees. A width of 50 with a minimum of 100 becomes 100.
	width = std::clamp(roundf(width), fMinWidth, std::max(fMinWidth, fMaxWidth));
	height = std::clamp(roundf(height), fMinHeight, std::max(fMinHeight, fMaxHeight));
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	if (fHost != nullptr)
		fHost->ResizeTo(width, height);
	_HandleResize(width, height);
}

// Common to resizes from the program and from the host, which is why it does not call the host
// itself. The frame is set first because Bounds() depends on it; the buffer is replaced in the
// next _UpdateNow().
void BWindow::_HandleResize(float width, float height)
{
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	fTopView->_SetFrame(Bounds());
	fDirty.Include(Bounds());
	_ScheduleUpdate();
	FrameResized(width, height);
}

void BWindow::_HostFrameChanged(BRect frame)
{
	// When the host merely confirms a MoveTo() or ResizeTo(), the frame already matches and no
	// hook runs again. If both position and size changed, FrameMoved() runs while the old size is
	// still in place.
	if (frame.LeftTop() != fFrame.LeftTop()) {
		fFrame.OffsetTo(frame.LeftTop());
		FrameMoved(fFrame.LeftTop());
	}
	if (frame.Width() != fFrame.Width() || frame.Height() != fFrame.Height())
		_HandleResize(frame.Width(), frame.Height());
}

void BWindow::CenterOnScreen()
{
	BRect screen = layer::HostDisplay::Get()->ScreenFrame();
	// Half of the leftover space goes on each side: a window of width 399 on a screen of width
	// 1919 starts 760 from the left edge.
	MoveTo(roundf(screen.left + (screen.Width() - fFrame.Width()) / 2),
		roundf(screen.top + (screen.Height() - fFrame.Height()) / 2));
}

// #pragma mark - showing

void BWindow::_CreateHost()
{
	// Hide() keeps the host, so a later Show() finds it here and reuses it.
	if (fHost != nullptr)
		return;
	layer::HostWindowSetup setup;
	setup.frame = fFrame;
	setup.title = fTitle;
	setup.look = fLook;
	setup.feel = fFeel;
	setup.flags = fFlags;
	setup.workspaces = fWorkspaces;
	setup.minWidth = fMinWidth;
	setup.maxWidth = fMaxWidth;
	setup.minHeight = fMinHeight;
	setup.maxHeight = fMaxHeight;
	// This works because Show() makes the host: inside the BWindow constructor the object is not
	// yet a MenuWindow and the cast would give null.
	setup.menu = dynamic_cast<const layer::MenuWindow*>(this) != nullptr;
	fHost = layer::HostDisplay::Get()->CreateWindow(this, setup);
	// The owner may have been chosen by AddToSubset() before there was a host to tell.
	if (fHost != nullptr && fSubsetOwner != 0)
		fHost->SetOwner(fSubsetOwner);
}

status_t BWindow::AddToSubset(BWindow* window)
{
	if (window == nullptr || window == this)
		return B_BAD_VALUE;
	layer::HostWindow* owner = window->_Host();
	// The handle is stored as it is at this moment, 0 if the other window has no host. There is
	// one owner at a time, so a later call replaces the earlier one.
	fSubsetOwner = owner != nullptr ? owner->NativeHandle() : 0;
	if (fHost != nullptr)
		fHost->SetOwner(fSubsetOwner);
	return B_OK;
}

status_t BWindow::RemoveFromSubset(BWindow* window)
{
	if (window == nullptr || window == this)
		return B_BAD_VALUE;
	fSubsetOwner = 0;
	if (fHost != nullptr)
		fHost->SetOwner(0);
	return B_OK;
}

void BWindow::Show()
{
	// The looper is started by the first call even if the show level is still above 0 afterwards
	// and nothing appears yet.
	bool first = !layer::WindowRegistry::HasRun(this);
	fShowLevel--;
	// Calls nest with Hide(); just the step from 1 to 0 makes the window appear.
	if (fShowLevel == 0) {
		_CreateHost();
		fDirty.Include(Bounds());
		if (fHost != nullptr)
			fHost->Show();
		if (fPulseRate > 0)
			layer::WindowRegistry::SetPulse(this, fPulseRate);
		if (!first)
			_ScheduleUpdate();
		if ((fFlags & B_AVOID_FOCUS) == 0 && fHost != nullptr)
			fHost->Activate();
	}
	if (first) {
		layer::WindowRegistry::MarkRun(this);
		// The first update is queued before the looper starts. It is posted directly, past the
		// checks in _ScheduleUpdate(), and the flag is set by hand so that no second message joins
		// it.
		fUpdatePending = true;
		PostMessage(kMsgUpdate, this);
		Run();
	}
}

void BWindow::Hide()
{
	fShowLevel++;
	// Only the step from 0 to 1 hides the window; deeper calls just raise the level that Show()
	// has to bring back down.
	if (fShowLevel == 1) {
		if (fHost != nullptr)
			fHost->Hide();
		layer::WindowRegistry::SetPulse(this, 0);
		if (fActive) {
			fActive = false;
			WindowActivated(false);
		}
	}
}

bool BWindow::IsHidden() const
{
	return fShowLevel > 0;
}

bool BWindow::IsMinimized() const
{
	return fMinimized;
}

void BWindow::Activate(bool active)
{
	if (active && fHost != nullptr && !IsHidden())
		fHost->Activate();
	// The state is recorded without waiting for the host, whose own B_WINDOW_ACTIVATED then finds
	// nothing changed.
	if (active != fActive && !IsHidden()) {
		fActive = active;
		WindowActivated(active);
	}
}

bool BWindow::IsActive() const
{
	return fActive;
}

bool BWindow::IsFront() const
{
	return fActive;
}

status_t BWindow::SendBehind(const BWindow*)
{
	return B_OK;
}

BRect BWindow::Bounds() const
{
	// Same size as the frame, moved to the origin: a frame of (100,50,499,349) gives
	// (0,0,399,299).
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

BRect BWindow::Frame() const
{
	return fFrame;
}

const char* BWindow::Title() const
{
	// The pointer belongs to fTitle and holds good until the next SetTitle().
	return fTitle.c_str();
}

void BWindow::SetTitle(const char* title)
{
	fTitle = title != nullptr ? title : "";
	SetName(fTitle.c_str());
	if (fHost != nullptr)
		fHost->SetTitle(fTitle.c_str());
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fKeyMenuBar = bar;
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fKeyMenuBar;
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	// Negative minimums become 0 and a maximum below its minimum is raised to it, so 200 and 100
	// end up as 200 and 200. The clamps below rely on that order.
	fMinWidth = std::max(0.0f, minWidth);
	fMaxWidth = std::max(fMinWidth, maxWidth);
	fMinHeight = std::max(0.0f, minHeight);
	fMaxHeight = std::max(fMinHeight, maxHeight);
	if (fHost != nullptr)
		fHost->SetSizeLimits(fMinWidth, fMaxWidth, fMinHeight, fMaxHeight);
	float width = std::clamp(fFrame.Width(), fMinWidth, fMaxWidth);
	float height = std::clamp(fFrame.Height(), fMinHeight, fMaxHeight);
	// A window that no longer fits the new limits is resized at once, after the host has learned
	// of them.
	if (width != fFrame.Width() || height != fFrame.Height())
		ResizeTo(width, height);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight) const
{
	if (minWidth != nullptr)
		*minWidth = fMinWidth;
	if (maxWidth != nullptr)
		*maxWidth = fMaxWidth;
	if (minHeight != nullptr)
		*minHeight = fMinHeight;
	if (maxHeight != nullptr)
		*maxHeight = fMaxHeight;
}

void BWindow::SetZoomLimits(float, float) {}

uint32 BWindow::Workspaces() const
{
	return fWorkspaces;
}

void BWindow::SetWorkspaces(uint32 workspaces)
{
	if (workspaces == B_CURRENT_WORKSPACE)
		workspaces = 1u << std::clamp(current_workspace(), 0, 31);
	if (workspaces == fWorkspaces)
		return;
	uint32 old = fWorkspaces;
	fWorkspaces = workspaces;
	if (fHost != nullptr)
		fHost->SetWorkspaces(workspaces);
	WorkspacesChanged(old, workspaces);
}

status_t BWindow::SetType(window_type type)
{
	window_look look;
	window_feel feel;
	_DecomposeType(type, &look, &feel);
	fLook = look;
	fFeel = feel;
	if (fHost != nullptr)
		fHost->SetLookAndFeel(fLook, fFeel, fFlags);
	return B_OK;
}

window_type BWindow::Type() const
{
	// Reverses _DecomposeType(). Modal, floating and titled looks need their matching feel,
	// otherwise the pair has no type name and counts as untyped; document and bordered looks are
	// accepted with any feel.
	switch (fLook) {
		case B_DOCUMENT_WINDOW_LOOK:
			return B_DOCUMENT_WINDOW;
		case B_MODAL_WINDOW_LOOK:
			return fFeel == B_MODAL_APP_WINDOW_FEEL ? B_MODAL_WINDOW : B_UNTYPED_WINDOW;
		case B_FLOATING_WINDOW_LOOK:
			return fFeel == B_FLOATING_APP_WINDOW_FEEL ? B_FLOATING_WINDOW : B_UNTYPED_WINDOW;
		case B_BORDERED_WINDOW_LOOK:
			return B_BORDERED_WINDOW;
		case B_TITLED_WINDOW_LOOK:
			return fFeel == B_NORMAL_WINDOW_FEEL ? B_TITLED_WINDOW : B_UNTYPED_WINDOW;
		default:
			return B_UNTYPED_WINDOW;
	}
}

status_t BWindow::SetLook(window_look look)
{
	fLook = look;
	if (fHost != nullptr)
		fHost->SetLookAndFeel(fLook, fFeel, fFlags);
	return B_OK;
}

window_look BWindow::Look() const
{
	return fLook;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fFeel = feel;
	if (fHost != nullptr)
		fHost->SetLookAndFeel(fLook, fFeel, fFlags);
	return B_OK;
}

window_feel BWindow::Feel() const
{
	return fFeel;
}

status_t BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	// The host takes look, feel and flags in one call, so the unchanged two are sent along.
	if (fHost != nullptr)
		fHost->SetLookAndFeel(fLook, fFeel, fFlags);
	return B_OK;
}

uint32 BWindow::Flags() const
{
	return fFlags;
}

bool BWindow::IsModal() const
{
	return fFeel == B_MODAL_SUBSET_WINDOW_FEEL || fFeel == B_MODAL_APP_WINDOW_FEEL
		|| fFeel == B_MODAL_ALL_WINDOW_FEEL;
}

bool BWindow::IsFloating() const
{
	return fFeel == B_FLOATING_SUBSET_WINDOW_FEEL || fFeel == B_FLOATING_APP_WINDOW_FEEL
		|| fFeel == B_FLOATING_ALL_WINDOW_FEEL;
}
