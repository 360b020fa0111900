/*
 * Creates an X window for a BWindow, tells the window manager how to treat it, and copies finished
 * bitmaps into it. The wanted state is kept in fSetup: setters change it there, and _ApplyHints
 * derives the manager's properties from it again. fMapped follows Show and Hide and decides
 * whether Present, Activate and the pointer release do anything. After construction, nothing is
 * sent to the server once the display reports itself lost.
 */
#include "X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

#include "Bitmap.h"
#include "X11Display.h"

namespace layer {

namespace {

// Xlib takes the data of a format 32 property as an array of long, even where a long has 64 bits,
// so each field must stay a long.
struct MotifHints {
	unsigned long flags;
	unsigned long functions;
	unsigned long decorations;
	long inputMode;
	unsigned long status;
};

}  // namespace

X11Window::X11Window(X11Display* display, BWindow* window, const HostWindowSetup& setup)
	:
	fDisplay(display),
	fOwner(window),
	fSetup(setup),
	fOriginX(setup.frame.left),
	fOriginY(setup.frame.top)
{
	::Display* x = display->XDisplay();
	// Menus are the display's own: no window manager frame, and they take the pointer. Other
	// borderless windows floating over all (the panel) stay the manager's.
	fOverride = setup.menu;
	// A menu has to see clicks outside itself as well, which the pointer grab in Show brings to
	// it.
	fGrab = fOverride;
	XSetWindowAttributes attributes = {};
	attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask
		| ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | StructureNotifyMask
		| FocusChangeMask;
	attributes.override_redirect = fOverride ? True : False;
	// With no background the server leaves exposed areas unpainted, so nothing flashes before the
	// next Present. The north-west gravity keeps the old pixels at the top left during a resize.
	attributes.background_pixmap = None;
	attributes.bit_gravity = NorthWestGravity;
	// A frame includes both its edges, so its width is one less than its pixel count: left 0 and
	// right 99 give Width() 99 and a window 100 pixels wide.
	int width = int(setup.frame.Width()) + 1;
	int height = int(setup.frame.Height()) + 1;
	fWindow = XCreateWindow(x, display->Root(), int(setup.frame.left), int(setup.frame.top),
		unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
		CWEventMask | CWOverrideRedirect | CWBackPixmap | CWBitGravity, &attributes);
	fGC = XCreateGC(x, fWindow, 0, nullptr);
	// By announcing this protocol the window gets a message when the user closes it. Without it a
	// manager may simply cut the client's connection.
	Atom deleteWindow = display->GetAtom("WM_DELETE_WINDOW");
	XSetWMProtocols(x, fWindow, &deleteWindow, 1);
	XClassHint* classHint = XAllocClassHint();
	if (classHint != nullptr) {
		classHint->res_name = const_cast<char*>("orvane");
		classHint->res_class = const_cast<char*>("Orvane");
		XSetClassHint(x, fWindow, classHint);
		XFree(classHint);
	}
	SetTitle(setup.title.c_str());
	// Files can be dropped on every window (the XDND protocol, version 5).
	Atom version = 5;
	XChangeProperty(x, fWindow, display->GetAtom("XdndAware"), XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&version), 1);
	_ApplyHints();
	// Registered last, once the window, its GC and its properties exist.
	display->Register(fWindow, this);
}

X11Window::~X11Window()
{
	// A lost connection must not be used again, so just the display's entry is removed; the X
	// resources are left alone.
	if (fDisplay->IsLost()) {
		fDisplay->Unregister(fWindow);
		return;
	}
	::Display* x = fDisplay->XDisplay();
	// The entry goes first, so the display does not keep one for a window that is already
	// destroyed.
	fDisplay->Unregister(fWindow);
	if (fGrab && fMapped)
		XUngrabPointer(x, CurrentTime);
	XFreeGC(x, fGC);
	XDestroyWindow(x, fWindow);
	fDisplay->Flush();
}

void X11Window::SetTitle(const char* title)
{
	if (fDisplay->IsLost())
		return;
	::Display* x = fDisplay->XDisplay();
	// A null title becomes an empty one. The title is stored twice: XStoreName sets the classic
	// WM_NAME, while _NET_WM_NAME carries it explicitly marked as UTF-8. The length leaves out the
	// closing zero byte.
	fSetup.title = title != nullptr ? title : "";
	XStoreName(x, fWindow, fSetup.title.c_str());
	XChangeProperty(x, fWindow, fDisplay->GetAtom("_NET_WM_NAME"),
		fDisplay->GetAtom("UTF8_STRING"), 8, PropModeReplace,
		reinterpret_cast<const unsigned char*>(fSetup.title.c_str()), int(fSetup.title.size()));
	fDisplay->Flush();
}

// Adds one state to the _NET_WM_STATE list. A false `on` removes nothing, so _ApplyHints deletes
// the whole property before it calls this for each state.
void X11Window::_SetState(const char* state, bool on)
{
	if (fDisplay->IsLost())
		return;
	if (!on)
		return;
	Atom atom = fDisplay->GetAtom(state);
	XChangeProperty(fDisplay->XDisplay(), fWindow, fDisplay->GetAtom("_NET_WM_STATE"), XA_ATOM,
		32, PropModeAppend, reinterpret_cast<unsigned char*>(&atom), 1);
}

// Writes the hints anew from fSetup and fOverride, so a caller must update fSetup first.
// Properties are replaced, or deleted and rebuilt, which keeps hints of an earlier look or feel
// from lingering.
void X11Window::_ApplyHints()
{
	if (fDisplay->IsLost())
		return;
	::Display* x = fDisplay->XDisplay();
	XSizeHints* size = XAllocSizeHints();
	if (size != nullptr) {
		// A window's frame is always the program's choice, and it is the content's place:
		// the manager's frame goes around it (static gravity), so that a position stored
		// from Frame() opens at the same place again.
		size->flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
		size->x = int(fSetup.frame.left);
		size->y = int(fSetup.frame.top);
		size->win_gravity = StaticGravity;
		// A window that can't be resized gets equal minimum and maximum sizes, both taken from its
		// current frame. That is why ResizeTo has to renew the hints for such a window.
		bool fixed = (fSetup.flags & B_NOT_RESIZABLE) != 0;
		int width = int(fSetup.frame.Width()) + 1;
		int height = int(fSetup.frame.Height()) + 1;
		size->min_width = fixed ? width : int(fSetup.minWidth) + 1;
		size->min_height = fixed ? height : int(fSetup.minHeight) + 1;
		// The limit is capped before the conversion, because a very large float would not fit an
		// int. A maxWidth of 100000 becomes 32767, then 32768 pixels.
		size->max_width = fixed || (fSetup.flags & B_NOT_H_RESIZABLE) != 0 ? width
			: int(std::min(fSetup.maxWidth, 32767.0f)) + 1;
		size->max_height = fixed || (fSetup.flags & B_NOT_V_RESIZABLE) != 0 ? height
			: int(std::min(fSetup.maxHeight, 32767.0f)) + 1;
		XSetWMNormalHints(x, fWindow, size);
		XFree(size);
	}
	XWMHints* wm = XAllocWMHints();
	if (wm != nullptr) {
		wm->flags = InputHint | WindowGroupHint;
		wm->input = (fSetup.flags & B_AVOID_FOCUS) != 0 ? False : True;
		wm->window_group = fDisplay->GroupLeader();
		XSetWMHints(x, fWindow, wm);
		XFree(wm);
	}

	bool borderless = fSetup.look == B_NO_BORDER_WINDOW_LOOK
		|| fSetup.look == B_BORDERED_WINDOW_LOOK || fSetup.look == B_MODAL_WINDOW_LOOK;
	MotifHints motif = {};
	motif.flags = 2;
	motif.decorations = borderless ? 0 : 1;
	Atom motifAtom = fDisplay->GetAtom("_MOTIF_WM_HINTS");
	// The count is in longs, one for each of the five fields of MotifHints.
	XChangeProperty(x, fWindow, motifAtom, motifAtom, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&motif), 5);

	const char* type = "_NET_WM_WINDOW_TYPE_NORMAL";
	bool modal = fSetup.feel == B_MODAL_APP_WINDOW_FEEL || fSetup.feel == B_MODAL_ALL_WINDOW_FEEL
		|| fSetup.feel == B_MODAL_SUBSET_WINDOW_FEEL;
	bool floating = fSetup.feel == B_FLOATING_APP_WINDOW_FEEL
		|| fSetup.feel == B_FLOATING_ALL_WINDOW_FEEL || fSetup.feel == B_FLOATING_SUBSET_WINDOW_FEEL;
	// The order matters. A menu is a popup whatever its feel, and a borderless window floating
	// over all must be caught as a dock before the general floating test, which it would also
	// pass.
	if (fOverride)
		type = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
	else if (fSetup.look == B_NO_BORDER_WINDOW_LOOK && fSetup.feel == B_FLOATING_ALL_WINDOW_FEEL)
		type = "_NET_WM_WINDOW_TYPE_DOCK";
	else if (modal)
		type = "_NET_WM_WINDOW_TYPE_DIALOG";
	else if (floating)
		type = "_NET_WM_WINDOW_TYPE_UTILITY";
	Atom typeAtom = fDisplay->GetAtom(type);
	XChangeProperty(x, fWindow, fDisplay->GetAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
		PropModeReplace, reinterpret_cast<unsigned char*>(&typeAtom), 1);
	// Cleared first because _SetState appends; otherwise each call would add to the states of the
	// last one.
	XDeleteProperty(x, fWindow, fDisplay->GetAtom("_NET_WM_STATE"));
	_SetState("_NET_WM_STATE_MODAL", modal);
	_SetTransient();
	_SetState("_NET_WM_STATE_ABOVE", floating && !fOverride);
	// A modal or floating window must not sink below the windows it serves.
	_SetState("_NET_WM_STATE_BELOW", (fSetup.flags & B_AVOID_FRONT) != 0 && !modal && !floating);
	SetWorkspaces(fSetup.workspaces);
	fDisplay->Flush();
}

void X11Window::SetOwner(uint64 nativeHandle)
{
	if (fDisplay->IsLost())
		return;
	fOwnerHandle = nativeHandle;
	_SetTransient();
	fDisplay->Flush();
}

// An explicit owner wins over the feel. The last branch removes the hint, so a window that loses
// its owner or its application-wide feel does not stay tied to the old one. The callers have
// already checked that the display is not lost.
void X11Window::_SetTransient()
{
	::Display* x = fDisplay->XDisplay();
	// A window of the application's own feel is transient for its whole group (the root
	// stands for the group), so that the manager keeps it above every window of the
	// application, as a modal alert must be.
	bool appWide = fSetup.feel == B_MODAL_APP_WINDOW_FEEL
		|| fSetup.feel == B_FLOATING_APP_WINDOW_FEEL;
	if (fOwnerHandle != 0)
		XSetTransientForHint(x, fWindow, ::Window(fOwnerHandle));
	else if (appWide && !fOverride)
		XSetTransientForHint(x, fWindow, fDisplay->Root());
	else
		XDeleteProperty(x, fWindow, XA_WM_TRANSIENT_FOR);
}

void X11Window::Show()
{
	if (fDisplay->IsLost())
		return;
	::Display* x = fDisplay->XDisplay();
	XMapRaised(x, fWindow);
	fMapped = true;
	if (fGrab) {
		// The server refuses a grab on a window that is not viewable, so the map request has to be
		// processed before the grab is asked for.
		XSync(x, False);
		XGrabPointer(x, fWindow, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
			GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
	}
	fDisplay->Flush();
}

void X11Window::Hide()
{
	if (fDisplay->IsLost())
		return;
	::Display* x = fDisplay->XDisplay();
	// The grab is released while fMapped still tells that Show took it; a second Hide then skips
	// this step.
	if (fGrab && fMapped)
		XUngrabPointer(x, CurrentTime);
	XUnmapWindow(x, fWindow);
	fMapped = false;
	fDisplay->Flush();
}

void X11Window::MoveTo(BPoint where)
{
	if (fDisplay->IsLost())
		return;
	// The stored frame moves along, so hints written later name the new place. The origin is set
	// at once, without waiting for the server to report the move.
	fSetup.frame.OffsetTo(where);
	SetOrigin(where);
	XMoveWindow(fDisplay->XDisplay(), fWindow, int(where.x), int(where.y));
	fDisplay->Flush();
}

void X11Window::ResizeTo(float width, float height)
{
	if (fDisplay->IsLost())
		return;
	fSetup.frame.right = fSetup.frame.left + width;
	fSetup.frame.bottom = fSetup.frame.top + height;
	// The old hints pin the window to its former size, and a manager could refuse the new one.
	// They are renewed from the changed frame before the resize is requested.
	if ((fSetup.flags & B_NOT_RESIZABLE) != 0)
		_ApplyHints();
	XResizeWindow(fDisplay->XDisplay(), fWindow, unsigned(width) + 1, unsigned(height) + 1);
	fDisplay->Flush();
}

void X11Window::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fSetup.minWidth = minWidth;
	fSetup.maxWidth = maxWidth;
	fSetup.minHeight = minHeight;
	fSetup.maxHeight = maxHeight;
	_ApplyHints();
}

void X11Window::SetWorkspaces(uint32 workspaces)
{
	if (fDisplay->IsLost())
		return;
	fSetup.workspaces = workspaces;
	// The property names a single desktop, so the lowest set bit is taken: a mask of 0x0C gives
	// desktop 2. A mask of 0 counts like B_ALL_WORKSPACES and keeps 0xFFFFFFFF, which the window
	// manager specification defines as all desktops.
	long desktop = 0xFFFFFFFFL;
	if (workspaces != B_ALL_WORKSPACES && workspaces != 0) {
		desktop = 0;
		while (desktop < 31 && (workspaces & (1u << desktop)) == 0)
			desktop++;
	}
	XChangeProperty(fDisplay->XDisplay(), fWindow, fDisplay->GetAtom("_NET_WM_DESKTOP"),
		XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&desktop), 1);
	fDisplay->Flush();
}

// fOverride and fGrab stay as the constructor set them, so a new look or feel does not turn a
// window into a menu or back.
void X11Window::SetLookAndFeel(window_look look, window_feel feel, uint32 flags)
{
	fSetup.look = look;
	fSetup.feel = feel;
	fSetup.flags = flags;
	_ApplyHints();
}

void X11Window::Activate()
{
	if (fDisplay->IsLost())
		return;
	::Display* x = fDisplay->XDisplay();
	if (!fMapped)
		return;
	XRaiseWindow(x, fWindow);
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = fWindow;
	event.xclient.message_type = fDisplay->GetAtom("_NET_ACTIVE_WINDOW");
	event.xclient.format = 32;
	event.xclient.data.l[0] = 1;
	event.xclient.data.l[1] = CurrentTime;
	// Sent to the root window with these masks, the request reaches the window manager, which
	// listens there and decides about the focus.
	XSendEvent(x, fDisplay->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
		&event);
	fDisplay->Flush();
}

void X11Window::Minimize(bool minimize)
{
	if (fDisplay->IsLost())
		return;
	::Display* x = fDisplay->XDisplay();
	// Mapping an iconified window is the standard way to ask the manager for its normal state
	// again.
	if (minimize)
		XIconifyWindow(x, fWindow, DefaultScreen(x));
	else
		XMapRaised(x, fWindow);
	fDisplay->Flush();
}

// Copies the dirty part of `buffer` to the same place in the window. The XImage merely wraps the
// bitmap's pixels, and XPutImage has read them by the time it returns, so the bitmap is not needed
// afterwards.
void X11Window::Present(const BBitmap* buffer, BRect dirty)
{
	if (fDisplay->IsLost())
		return;
	if (buffer == nullptr || !fMapped)
		return;
	::Display* x = fDisplay->XDisplay();
	int screen = DefaultScreen(x);
	int depth = DefaultDepth(x, screen);
	// Pixels are passed on without conversion, so a screen of another depth shows nothing.
	if (depth != 24 && depth != 32)
		return;
	BRect bounds = buffer->Bounds();
	int width = int(bounds.Width()) + 1;
	int height = int(bounds.Height()) + 1;
	XImage* image = XCreateImage(x, DefaultVisual(x, screen), unsigned(depth), ZPixmap, 0,
		static_cast<char*>(buffer->Bits()), unsigned(width), unsigned(height), 32,
		buffer->BytesPerRow());
	if (image == nullptr)
		return;
	// Clipped to the bitmap, so no pixels outside it are read. The edges are inclusive: left 10
	// and right 19 copy 10 columns.
	dirty = dirty & bounds;
	if (dirty.IsValid()) {
		int left = int(dirty.left);
		int top = int(dirty.top);
		XPutImage(x, fWindow, fGC, image, left, top, left, top,
			unsigned(int(dirty.right) - left + 1), unsigned(int(dirty.bottom) - top + 1));
	}
	// The pixels belong to the bitmap.
	image->data = nullptr;
	// XDestroyImage frees the data pointer along with the image, so a pointer still set here would
	// free the bitmap's memory.
	XDestroyImage(image);
	fDisplay->Flush();
}

}  // namespace layer
