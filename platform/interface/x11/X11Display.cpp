/*
 * Runs the process's X connection: one thread reads events, hands selection traffic to the
 * clipboard, and has the rest translated into messages that are posted to the window concerned.
 * Other threads send requests over the same connection, and a pipe wakes the event thread when one
 * of them has read events into the queue. fLock guards the window map and the quit flag. Once the
 * connection is lost, fLost turns most calls into no-ops or fixed answers and the event loop ends.
 */
#include "X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "Application.h"
#include "Beep.h"
#include "Message.h"
#include "Window.h"
#include "X11Window.h"

namespace layer {

// The beep events live in orv_media; a program without them has no one to ring the bell for.
void SetBellFunction(BellFunction bell) __attribute__((weak));

namespace {

// RingBell is a plain function without a data argument, so it finds the display here.
X11Display* sDisplay = nullptr;

void InstallBell(BellFunction bell)
{
	if (SetBellFunction != nullptr)
		SetBellFunction(bell);
}

// Requests that race with a window going away are harmless; say nothing about them.
int IgnoreErrors(::Display*, XErrorEvent*)
{
	return 0;
}

// Returning lets the exit handler below decide what a lost connection means.
int QuietIOError(::Display*)
{
	return 0;
}

// The server went away: the display stops, and the application is asked to quit.
void LostConnection(::Display*, void* data)
{
	static_cast<X11Display*>(data)->MarkLost();
	if (be_app != nullptr)
		be_app->PostMessage(B_QUIT_REQUESTED);
}

void RingBell()
{
	if (sDisplay != nullptr && !sDisplay->IsLost()) {
		XBell(sDisplay->XDisplay(), 0);
		sDisplay->Flush();
	}
}

}  // namespace

std::unique_ptr<HostDisplay> CreateX11Display()
{
	// Several threads share the connection, so Xlib's locking has to be switched on before the
	// first other Xlib call.
	XInitThreads();
	::Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return nullptr;
	return std::make_unique<X11Display>(display);
}

X11Display::X11Display(::Display* display)
	:
	fDisplay(display),
	fRoot(DefaultRootWindow(display)),
	fGroupLeader(XCreateSimpleWindow(display, fRoot, 0, 0, 1, 1, 0, 0, 0))
{
	// Xlib's default handlers end the process on an error or a broken connection; these keep it
	// running.
	XSetErrorHandler(IgnoreErrors);
	XSetIOErrorHandler(QuietIOError);
	XSetIOErrorExitHandler(display, LostConnection, this);
	// The pipe has to exist before fClipboard.Init, whose callback already runs WakeIfQueued and
	// tests fWakePipe[1]. If it can't be made, both ends are -1 and wake-ups are skipped.
	if (pipe(fWakePipe) != 0) {
		fWakePipe[0] = -1;
		fWakePipe[1] = -1;
	} else {
		// The event loop reads until the pipe is empty, and a blocking read would hang there.
		fcntl(fWakePipe[0], F_SETFL, O_NONBLOCK);
	}
	sDisplay = this;
	fClipboard.Init(display, fRoot, [this] { WakeIfQueued(); });
	SetClipboardBackend(&fClipboard);
	InstallBell(RingBell);
	// The thread starts last, since its loop uses the pipe and the clipboard set up above.
	fThread = std::thread(&X11Display::_EventLoop, this);
}

X11Display::~X11Display()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fQuit = true;
	}
	if (fWakePipe[1] >= 0 && write(fWakePipe[1], "q", 1) < 0) {
	}
	if (fThread.joinable()) {
		// A thread can't join itself, so destruction on the event thread detaches instead.
		if (fThread.get_id() == std::this_thread::get_id())
			fThread.detach();
		else
			fThread.join();
	}
	// The backend and the bell are withdrawn before what they use goes away, and the clipboard's
	// window is destroyed while the connection is still open.
	SetClipboardBackend(nullptr);
	InstallBell(nullptr);
	fClipboard.Shutdown();
	sDisplay = nullptr;
	if (!fLost.load()) {
		XDestroyWindow(fDisplay, fGroupLeader);
		XCloseDisplay(fDisplay);
	}
	if (fWakePipe[0] >= 0) {
		close(fWakePipe[0]);
		close(fWakePipe[1]);
	}
}

Atom X11Display::GetAtom(const char* name)
{
	Atom atom = XInternAtom(fDisplay, name, False);
	WakeIfQueued();
	return atom;
}

void X11Display::Flush()
{
	XFlush(fDisplay);
	WakeIfQueued();
}

void X11Display::WakeIfQueued()
{
	// The event thread needs no wake-up: it empties the queue before it polls again. QueuedAlready
	// only looks at the queue and reads nothing from the connection.
	if (fLost.load() || std::this_thread::get_id() == fThread.get_id() || fWakePipe[1] < 0)
		return;
	if (XEventsQueued(fDisplay, QueuedAlready) > 0 && write(fWakePipe[1], "e", 1) < 0) {
	}
}

BRect X11Display::ScreenFrame()
{
	if (fLost.load())
		return BRect(0, 0, 1023, 767);
	int screen = DefaultScreen(fDisplay);
	return BRect(0, 0, float(DisplayWidth(fDisplay, screen) - 1),
		float(DisplayHeight(fDisplay, screen) - 1));
}

long X11Display::_RootCardinal(const char* property, long fallback)
{
	Atom type;
	int format;
	unsigned long count;
	unsigned long after;
	unsigned char* data = nullptr;
	long value = fallback;
	if (XGetWindowProperty(fDisplay, fRoot, GetAtom(property), 0, 1, False, XA_CARDINAL, &type,
			&format, &count, &after, &data) == Success && data != nullptr) {
		// Xlib delivers 32-bit items as longs, even where a long has 64 bits. A missing property
		// has no items and gives the fallback.
		if (format == 32 && count == 1)
			value = *reinterpret_cast<long*>(data);
		XFree(data);
	}
	WakeIfQueued();
	return value;
}

int32 X11Display::CountWorkspaces()
{
	if (fLost.load())
		return 1;
	return int32(std::max(1L, _RootCardinal("_NET_NUMBER_OF_DESKTOPS", 1)));
}

int32 X11Display::CurrentWorkspace()
{
	if (fLost.load())
		return 0;
	return int32(std::max(0L, _RootCardinal("_NET_CURRENT_DESKTOP", 0)));
}

void X11Display::ActivateWorkspace(int32 workspace)
{
	if (fLost.load())
		return;
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = fRoot;
	event.xclient.message_type = GetAtom("_NET_CURRENT_DESKTOP");
	event.xclient.format = 32;
	event.xclient.data.l[0] = workspace;
	event.xclient.data.l[1] = CurrentTime;
	// This only asks the window manager to switch, so CurrentWorkspace may still give the old
	// number right afterwards.
	XSendEvent(fDisplay, fRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
	Flush();
}

std::unique_ptr<HostWindow> X11Display::CreateWindow(BWindow* window,
	const HostWindowSetup& setup)
{
	return std::make_unique<X11Window>(this, window, setup);
}

void X11Display::Bell()
{
	RingBell();
}

void X11Display::Register(::Window xid, X11Window* window)
{
	std::lock_guard<std::mutex> guard(fLock);
	fWindows[xid] = window;
}

void X11Display::Unregister(::Window xid)
{
	// _Handle holds this lock while it uses a window, so once Unregister returns the event thread
	// no longer touches the pointer. The map doesn't own its windows.
	std::lock_guard<std::mutex> guard(fLock);
	fWindows.erase(xid);
}

void X11Display::_EventLoop()
{
	int connection = ConnectionNumber(fDisplay);
	for (;;) {
		{
			std::lock_guard<std::mutex> guard(fLock);
			if (fQuit)
				return;
		}
		if (fLost.load())
			return;
		while (!fLost.load() && XPending(fDisplay) > 0) {
			XEvent event;
			XNextEvent(fDisplay, &event);
			_Handle(event);
		}
		pollfd fds[2] = {{connection, POLLIN, 0}, {fWakePipe[0], POLLIN, 0}};
		// Blocks until input comes. Events another thread read into the queue while
		// waiting for a reply come through the wake pipe (WakeIfQueued).
		poll(fds, fWakePipe[0] >= 0 ? 2 : 1, -1);
		if (fWakePipe[0] >= 0 && (fds[1].revents & POLLIN) != 0) {
			char buffer[16];
			while (read(fWakePipe[0], buffer, sizeof(buffer)) > 0) {
			}
		}
	}
}

void X11Display::_Handle(XEvent& event)
{
	switch (event.type) {
		case SelectionRequest:
			fClipboard.HandleSelectionRequest(event.xselectionrequest);
			return;
		case SelectionNotify:
			// Other requestors are windows waiting for dropped data. The requestor sits where
			// xany.window is, so the lookup below finds them.
			if (fClipboard.Owns(event.xselection.requestor)) {
				fClipboard.HandleSelectionNotify(event.xselection);
				return;
			}
			break;
		case SelectionClear:
			fClipboard.HandleSelectionClear();
			return;
		default:
			break;
	}
	std::lock_guard<std::mutex> guard(fLock);
	auto found = fWindows.find(event.xany.window);
	if (found == fWindows.end())
		return;
	X11Window* window = found->second;
	std::unique_ptr<BMessage> message = fInput.Translate(fDisplay, event, window->Origin());
	if (message == nullptr)
		return;
	// Only a ConfigureNotify carries a frame; it keeps the window's stored origin up to date.
	BRect frame;
	if (message->FindRect("frame", &frame) == B_OK)
		window->SetOrigin(frame.LeftTop());
	BWindow* owner = window->Owner();
	owner->PostMessage(message.get(), owner);
}

}  // namespace layer
