#ifndef _LAYER_X11_DISPLAY_H
#define _LAYER_X11_DISPLAY_H

#include <X11/Xlib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "HostDisplay.h"
#include "X11Clipboard.h"
#include "X11Input.h"

namespace layer {

class X11Window;

// The X server connection of the process and its one event thread.
class X11Display : public HostDisplay {
public:
	explicit X11Display(::Display* display);
	~X11Display() override;

	bool IsHeadless() const override { return false; }
	BRect ScreenFrame() override;
	int32 CountWorkspaces() override;
	int32 CurrentWorkspace() override;
	void ActivateWorkspace(int32 workspace) override;
	std::unique_ptr<HostWindow> CreateWindow(BWindow* window,
		const HostWindowSetup& setup) override;
	void Bell() override;

	::Display* XDisplay() const { return fDisplay; }
	::Window Root() const { return fRoot; }
	// The unmapped leader of the window group that all windows of the process belong to.
	::Window GroupLeader() const { return fGroupLeader; }
	Atom GetAtom(const char* name);
	// Sends what is buffered. Every request from a thread other than the event thread ends
	// with this or WakeIfQueued: a request that waited for a reply may have read events into
	// the queue, which the event thread, blocked on the connection, would not see.
	void Flush();
	void WakeIfQueued();

	// The connection broke; nothing is sent any more.
	void MarkLost()
	{
		fLost = true;
		fClipboard.SetLost();
	}
	bool IsLost() const { return fLost.load(); }

	void Register(::Window xid, X11Window* window);
	void Unregister(::Window xid);

private:
	void _EventLoop();
	void _Handle(XEvent& event);
	long _RootCardinal(const char* property, long fallback);

	::Display* fDisplay;
	::Window fRoot;
	::Window fGroupLeader;
	int fWakePipe[2];
	std::thread fThread;
	std::mutex fLock;
	std::map<::Window, X11Window*> fWindows;
	X11Input fInput;
	X11Clipboard fClipboard;
	bool fQuit = false;
	std::atomic<bool> fLost{false};
};

}  // namespace layer

#endif
