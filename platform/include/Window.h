/*
 * Declares the window: a message looper that owns a tree of views, the bitmap they are drawn into
 * and its link to the display. Messages enter through DispatchMessage, and the private handlers
 * sort out mouse, keys, wheel, drops and shortcuts before views see them. Areas that need drawing
 * collect in a region and are drawn on the window's thread with its lock held, then presented to
 * the display. The underscored public methods are for views, menus and display back ends, not for
 * applications.
 */
#ifndef _WINDOW_H
#define _WINDOW_H

#include <memory>
#include <string>
#include <vector>

#include "InterfaceDefs.h"
#include "Looper.h"
#include "Rect.h"
#include "Region.h"

class BBitmap;
class BButton;
class BMenuBar;
class BMessage;
class BView;
class Painter;

namespace layer {
class HostWindow;
}

// A type is shorthand for a look and a feel, which _DecomposeType separates. Don't cast between
// the enums although some numbers agree: 3 is the modal type and the modal look, but as a feel it
// is B_MODAL_ALL_WINDOW_FEEL, and the floating type is 21 where the floating look is 7.
enum window_type {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21
};

enum window_look {
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7
};

enum window_feel {
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6
};

// Single bits to be combined with |, listed out of numeric order, so look through the whole list
// before taking a new one. B_NOT_RESIZABLE (0x02) is a bit of its own and not the sum of the H and
// V bits (0x0C); code asking whether the width is fixed has to test 0x02 as well as 0x04.
enum {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
	B_SAME_POSITION_IN_ALL_WORKSPACES = 0x00200000,
	B_AUTO_UPDATE_SIZE_LIMITS = 0x00400000,
	B_CLOSE_ON_ESCAPE = 0x00800000,
	B_NO_SERVER_SIDE_WINDOW_MODIFIERS = 0x00000200
};

// A window: a looper whose thread delivers the window's messages, pulses and drawing,
// with a tree of views under one top view that fills its bounds.
class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	// Has to be defined where BView, BBitmap, Painter, BMessage and layer::HostWindow are complete
	// types: the unique_ptr members delete them, and here they are only declared.
	virtual ~BWindow();

	void Quit() override;
	// Quit is virtual, so Close also runs a subclass's override of it.
	void Close() { Quit(); }

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;

	// Comes before delivery to the handler, so an override can take a message ahead of the focused
	// view and must pass the rest to the base class. BAlert catches its shortcut keys this way.
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	virtual void FrameMoved(BPoint newPosition);
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
	virtual void WorkspaceActivated(int32 workspace, bool state);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void Minimize(bool minimize);
	virtual void Zoom(BPoint origin, float width, float height);
	void Zoom();
	virtual void ScreenChanged(BRect screenSize, color_space depth);
	virtual void WindowActivated(bool focus);
	virtual void MenusBeginning();
	virtual void MenusEnded();
	bool QuitRequested() override;
	thread_id Run() override;

	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	bool HasShortcut(uint32 key, uint32 modifiers);
	void RemoveShortcut(uint32 key, uint32 modifiers);

	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;

	bool NeedsUpdate() const;
	void UpdateIfNeeded();
	void DisableUpdates();
	void EnableUpdates();
	// Both bodies are empty: drawing between the two calls is neither held back nor grouped.
	void BeginViewTransaction() {}
	void EndViewTransaction() {}
	void Flush() const;
	void Sync() const;

	BView* FindView(const char* viewName) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	BView* LastMouseMovedView() const;

	void Activate(bool active = true);
	bool IsActive() const;
	bool IsFront() const;
	status_t SendBehind(const BWindow* window);

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	void MoveBy(float dx, float dy);
	void MoveTo(BPoint point);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void CenterOnScreen();

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsMinimized() const;

	BRect Bounds() const;
	BRect Frame() const;
	const char* Title() const;
	void SetTitle(const char* title);

	void SetKeyMenuBar(BMenuBar* bar);
	BMenuBar* KeyMenuBar() const;

	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
		float* maxHeight) const;
	void SetZoomLimits(float maxWidth, float maxHeight);

	uint32 Workspaces() const;
	void SetWorkspaces(uint32 workspaces);

	status_t SetType(window_type type);
	window_type Type() const;
	status_t SetLook(window_look look);
	window_look Look() const;
	status_t SetFeel(window_feel feel);
	window_feel Feel() const;
	status_t SetFlags(uint32 flags);
	uint32 Flags() const;
	bool IsModal() const;
	bool IsFloating() const;
	// A subset window (modal or floating subset feel) belongs to `window`, which the window
	// manager keeps below it. Call with `window` locked.
	status_t AddToSubset(BWindow* window);
	status_t RemoveFromSubset(BWindow* window);

	// Layer: what views, menus and the display back ends use.
	void _Invalidate(BRect rectInWindow);
	Painter* _PainterForView(BView* view);
	void _DrewOutsideUpdate(BRect rectInWindow);
	void _SetFocus(BView* view);
	void _NavigateFocus(bool forward);
	void _ViewDetached(BView* view);
	void _ViewFlagsChanged(BView* view);
	void _LastMouse(BPoint* where, uint32* buttons) const;
	void _SetMouseEventMask(BView* view, uint32 mask);
	void _StartDrag(BView* view, BMessage* message);
	// The window's pixels; valid while the window is locked.
	const BBitmap* _Buffer() const { return fBuffer.get(); }
	// Draws what is due now (on the window's thread, with the lock held).
	void _UpdateNow();
	int32 _FrameCount() const { return fFrameCount; }
	layer::HostWindow* _Host() const { return fHost.get(); }
	BView* _TopView() const { return fTopView.get(); }
	// The display reports a frame the window manager gave the window.
	void _HostFrameChanged(BRect frame);

private:
	// The entry owns its message and frees it when removed, while target is a plain pointer that
	// the entry does not keep alive. The unique_ptr also makes entries movable but not copyable.
	struct Shortcut {
		uint32 key;
		uint32 modifiers;
		std::unique_ptr<BMessage> message;
		BHandler* target;
	};

	void _Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace);
	// Two results come back through the pointers, so both must point to real variables.
	void _DecomposeType(window_type type, window_look* look, window_feel* feel) const;
	void _HandleMouse(BMessage* message);
	void _HandleKeyDown(BMessage* message);
	void _HandleKeyUp(BMessage* message);
	void _HandleWheel(BMessage* message);
	void _HandleDrop(BMessage* message);
	bool _HandleShortcut(uint32 key, uint32 modifiers);
	void _HandleResize(float width, float height);
	void _EnsureBuffer();
	void _ScheduleUpdate();
	void _Present(BRect rectInWindow);
	void _CreateHost();
	BView* _ViewUnder(BPoint whereInWindow) const;
	BPoint _WindowToView(BView* view, BPoint where) const;
	void _CollectNavigable(BView* view, std::vector<BView*>& list) const;

	std::string fTitle;
	BRect fFrame;
	window_look fLook;
	window_feel fFeel;
	uint32 fFlags;
	uint32 fWorkspaces;
	float fMinWidth = 0;
	float fMaxWidth = 32768;
	float fMinHeight = 0;
	float fMaxHeight = 32768;
	// Starts at 1 because a new window is not on screen until Show is called. BAlert depends on
	// this: it adds its views, sizes and places itself first, and Go shows it afterwards.
	int32 fShowLevel = 1;
	bool fMinimized = false;
	bool fActive = false;
	bool fQuitting = false;
	// In microseconds: 500000 gives two pulses a second.
	bigtime_t fPulseRate = 500000;

	// Members are destroyed in reverse order of declaration. Left to that, the views would go
	// after fHost, fPainter and fBuffer, so a view's destructor can count on those only if the
	// window's destructor lets go of fTopView first.
	std::unique_ptr<BView> fTopView;  // deleted with its children
	// This pointer and the view, button and menu bar pointers after it own nothing. Once its view
	// is deleted such a pointer must not be used, which is why the window has to hear of a view
	// that leaves, through _ViewDetached.
	BView* fFocus = nullptr;
	BView* fLastMouseView = nullptr;
	BView* fMouseCapture = nullptr;
	BButton* fDefaultButton = nullptr;
	BMenuBar* fKeyMenuBar = nullptr;
	std::unique_ptr<BMessage> fDragMessage;
	BPoint fMouseWhere;
	uint32 fMouseButtons = 0;
	std::vector<Shortcut> fShortcuts;

	std::unique_ptr<BBitmap> fBuffer;
	std::unique_ptr<Painter> fPainter;
	BRegion fDirty;
	BRegion fUnpresented;
	bool fUpdatePending = false;
	bool fUpdating = false;
	// A count rather than a flag, so that DisableUpdates and EnableUpdates pairs can nest.
	int32 fUpdatesDisabled = 0;
	int32 fFrameCount = 0;
	std::unique_ptr<layer::HostWindow> fHost;
	bool fPulseRegistered = false;
	uint64 fSubsetOwner = 0;  // the owner's handle on the display
};

#endif
