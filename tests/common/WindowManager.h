#ifndef ORV_WINDOW_MANAGER_H
#define ORV_WINDOW_MANAGER_H

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DisplayServer.h"
#include "Point.h"

// A real reparenting window manager (openbox) on a test's Xvfb, with a connection of the
// test's own to ask the server where the manager put things. Real time, bounded.
namespace orv_test {

// The manager's configuration: click to focus, new windows focused, a title bar with the
// close button at its right end, a drag on it moves the window, and a plain theme of the
// test's own (the hermetic data folders hold none, and without one the manager gives up).
inline const char* const kWindowManagerConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>orvane-test</name><titleLayout>NLC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>200</doubleClickTime>
    <context name="Frame">
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

inline const char* const kWindowManagerTheme = R"(window.active.title.bg: flat solid
window.active.title.bg.color: #9090c0
window.inactive.title.bg: flat solid
window.inactive.title.bg.color: #c0c0c0
padding.width: 2
border.width: 1
)";

// How far the manager's frame reaches out of a window's content on each side.
struct FrameExtents {
	long left = 0;
	long right = 0;
	long top = 0;
	long bottom = 0;
};

// A window's 32-bit property `name` (empty when it has none).
inline std::vector<long> WindowProperty(::Display* display, ::Window window, const char* name)
{
	std::vector<long> values;
	Atom type;
	int format;
	unsigned long count;
	unsigned long after;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False,
			AnyPropertyType, &type, &format, &count, &after, &data) == Success && data != nullptr) {
		if (format == 32) {
			for (unsigned long i = 0; i < count; i++)
				values.push_back(reinterpret_cast<long*>(data)[i]);
		}
		XFree(data);
	}
	return values;
}

class WindowManager {
public:
	WindowManager() = default;
	WindowManager(const WindowManager&) = delete;
	WindowManager& operator=(const WindowManager&) = delete;

	~WindowManager()
	{
		fStop = true;
		if (fWaker.joinable())
			fWaker.join();
		if (fManager > 0) {
			kill(fManager, SIGTERM);
			waitpid(fManager, nullptr, 0);
		}
		if (fDisplay != nullptr)
			XCloseDisplay(fDisplay);
	}

	static bool Installed() { return !FindProgram("openbox").empty(); }

	// Starts the manager on `server` with its configuration and home in `folder`, and
	// waits until it has taken the screen. False when it did not within 20 seconds.
	bool Start(const DisplayServer& server, const std::string& folder)
	{
		std::string openbox = FindProgram("openbox");
		if (openbox.empty())
			return false;
		std::string config = folder + "/openbox-rc.xml";
		std::ofstream(config) << kWindowManagerConfig;
		std::string themes = folder + "/openbox-data/themes/orvane-test/openbox-3";
		std::error_code error;
		std::filesystem::create_directories(themes, error);
		std::ofstream(themes + "/themerc") << kWindowManagerTheme;
		auto deadline = DisplayClock::now() + std::chrono::seconds(20);
		while (fDisplay == nullptr && DisplayClock::now() < deadline) {
			fDisplay = XOpenDisplay(server.Name().c_str());
			if (fDisplay == nullptr)
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		if (fDisplay == nullptr)
			return false;
		fManager = SpawnProgram({openbox, "--sm-disable", "--config-file", config},
			{server.Environment(), "HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
				"XDG_CACHE_HOME=" + folder + "/cache",
				"XDG_DATA_HOME=" + folder + "/openbox-data"},
			nullptr);
		if (fManager <= 0)
			return false;
		while (DisplayClock::now() < deadline) {
			if (_ManagerRuns()) {
				if (!_ManagesProbe(deadline))
					return false;
				_StartWaker(server);
				return true;
			}
			if (waitpid(fManager, nullptr, WNOHANG) == fManager) {
				fManager = -1;
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	::Display* XDisplay() const { return fDisplay; }

	// The extents the manager gave `window`, once it has framed it.
	bool WaitForFrame(::Window window, FrameExtents* extents)
	{
		auto deadline = DisplayClock::now() + std::chrono::seconds(10);
		while (DisplayClock::now() < deadline) {
			std::vector<long> values = Property(window, "_NET_FRAME_EXTENTS");
			if (values.size() == 4 && _Parent(window) != DefaultRootWindow(fDisplay)) {
				extents->left = values[0];
				extents->right = values[1];
				extents->top = values[2];
				extents->bottom = values[3];
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return false;
	}

	// Where the content of `window` stands on the screen, asked of the server.
	BPoint ContentOrigin(::Window window)
	{
		int x = 0;
		int y = 0;
		::Window child;
		XTranslateCoordinates(fDisplay, window, DefaultRootWindow(fDisplay), 0, 0, &x, &y,
			&child);
		return BPoint(float(x), float(y));
	}

	// The manager's own close action on `window` (as its close button or a pager does).
	void Close(::Window window) { _AskManager(window, "_NET_CLOSE_WINDOW", {0, 2}); }

	// The manager moves the frame of `window` to put its top left corner at `frame`, as
	// when the user drags the title bar.
	void MoveFrameTo(::Window window, BPoint frame)
	{
		// North-west gravity, x and y given, asked by a pager (the user's own tool).
		long flags = 1 | (1 << 8) | (1 << 9) | (2 << 12);
		_AskManager(window, "_NET_MOVERESIZE_WINDOW", {flags, long(frame.x), long(frame.y)});
	}

	// A drag by the user with the pointer through `xdotool` from `from` by `by`; true once
	// the content of `window` has moved by as much. The manager takes the pointer in its own
	// time: the pointer keeps moving by a pixel and back at the end until the frame follows.
	template <typename Xdotool>
	bool Drag(Xdotool xdotool, ::Window window, BPoint from, BPoint by)
	{
		auto text = [](float value) { return std::to_string(int(value)); };
		BPoint start = ContentOrigin(window);
		BPoint to = from + by;
		xdotool({"mousemove", text(from.x), text(from.y), "mousedown", "1", "mousemove",
			text(from.x + by.x / 3), text(from.y + by.y / 3)});
		auto deadline = DisplayClock::now() + std::chrono::seconds(10);
		bool moved = false;
		for (int round = 0; !moved && DisplayClock::now() < deadline; round++) {
			float nudge = round % 2 == 0 ? 0 : 1;
			xdotool({"mousemove", text(to.x + nudge), text(to.y + nudge)});
			auto settle = DisplayClock::now() + std::chrono::milliseconds(200);
			while (!moved && nudge == 0 && DisplayClock::now() < settle) {
				moved = ContentOrigin(window) == start + by;
				if (!moved)
					std::this_thread::sleep_for(std::chrono::milliseconds(5));
			}
		}
		xdotool({"mouseup", "1"});
		return moved;
	}

	// Waits until the manager has handled what the server had before: it answers a
	// request for the extents of a window of the test's own, in turn.
	bool Sync()
	{
		::Window probe = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), 0, 0, 10,
			10, 0, 0, 0);
		_AskManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
		auto deadline = DisplayClock::now() + std::chrono::seconds(10);
		bool answered = false;
		while (!answered && DisplayClock::now() < deadline) {
			answered = Property(probe, "_NET_FRAME_EXTENTS").size() == 4;
			if (!answered)
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		XDestroyWindow(fDisplay, probe);
		XSync(fDisplay, False);
		return answered;
	}

	// The window that has the input focus now.
	::Window Focus()
	{
		::Window focus = 0;
		int revert = 0;
		XGetInputFocus(fDisplay, &focus, &revert);
		return focus;
	}

	std::vector<long> Property(::Window window, const char* name)
	{
		return WindowProperty(fDisplay, window, name);
	}

private:
	void _AskManager(::Window window, const char* request, std::vector<long> data)
	{
		XEvent event = {};
		event.xclient.type = ClientMessage;
		event.xclient.window = window;
		event.xclient.message_type = XInternAtom(fDisplay, request, False);
		event.xclient.format = 32;
		for (size_t i = 0; i < data.size() && i < 5; i++)
			event.xclient.data.l[i] = data[i];
		::Window root = DefaultRootWindow(fDisplay);
		XSendEvent(fDisplay, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
			&event);
		XFlush(fDisplay);
	}

	// The manager names a check window on the root that names itself again.
	bool _ManagerRuns()
	{
		std::vector<long> root = Property(DefaultRootWindow(fDisplay), "_NET_SUPPORTING_WM_CHECK");
		if (root.size() != 1)
			return false;
		std::vector<long> check = Property(::Window(root[0]), "_NET_SUPPORTING_WM_CHECK");
		return check.size() == 1 && check[0] == root[0];
	}

	// The manager announces itself before it handles its first request, and it may then
	// sleep on requests it read while starting: a property change on the root wakes it,
	// until a window of the test's own is framed.
	bool _ManagesProbe(DisplayClock::time_point deadline)
	{
		::Window root = DefaultRootWindow(fDisplay);
		::Window probe = XCreateSimpleWindow(fDisplay, root, 0, 0, 10, 10, 0, 0, 0);
		XMapWindow(fDisplay, probe);
		Atom wake = XInternAtom(fDisplay, "ORVANE_TEST_WAKE", False);
		bool framed = false;
		for (long round = 0; !framed && DisplayClock::now() < deadline; round++) {
			XChangeProperty(fDisplay, root, wake, XA_CARDINAL, 32, PropModeReplace,
				reinterpret_cast<unsigned char*>(&round), 1);
			XSync(fDisplay, False);
			framed = _Parent(probe) != root;
			if (!framed)
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		XDeleteProperty(fDisplay, root, wake);
		XDestroyWindow(fDisplay, probe);
		XSync(fDisplay, False);
		return framed;
	}

	::Window _Parent(::Window window)
	{
		::Window root = 0;
		::Window parent = 0;
		::Window* children = nullptr;
		unsigned int count = 0;
		if (XQueryTree(fDisplay, window, &root, &parent, &children, &count) == 0)
			return 0;
		if (children != nullptr)
			XFree(children);
		return parent;
	}

	// openbox 3.6 can sleep on events it has already read (a click's frozen pointer then
	// waits for the next event): a root property touched every few milliseconds from a
	// connection of its own keeps it going, as a user's moving mouse does.
	void _StartWaker(const DisplayServer& server)
	{
		std::string name = server.Name();
		fWaker = std::thread([this, name] {
			::Display* display = XOpenDisplay(name.c_str());
			if (display == nullptr)
				return;
			::Window root = DefaultRootWindow(display);
			Atom wake = XInternAtom(display, "ORVANE_TEST_WAKE", False);
			for (long round = 0; !fStop; round++) {
				XChangeProperty(display, root, wake, XA_CARDINAL, 32, PropModeReplace,
					reinterpret_cast<unsigned char*>(&round), 1);
				XFlush(display);
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
			}
			XCloseDisplay(display);
		});
	}

	pid_t fManager = -1;
	::Display* fDisplay = nullptr;
	std::thread fWaker;
	std::atomic<bool> fStop{false};
};

}  // namespace orv_test

#endif
