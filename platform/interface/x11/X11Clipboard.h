#ifndef _LAYER_X11_CLIPBOARD_H
#define _LAYER_X11_CLIPBOARD_H

#include <X11/Xlib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "Clipboard.h"

namespace layer {

// be_clipboard shared with the desktop through the CLIPBOARD selection, as text.
class X11Clipboard : public ClipboardBackend {
public:
	// `requested` runs after each request of this clipboard (see X11Display::Flush).
	void Init(::Display* display, ::Window root, std::function<void()> requested);
	void Shutdown();

	bool Fetch(const char* clipboardName, BMessage* into) override;
	void Publish(const char* clipboardName, const BMessage& data) override;

	bool Owns(::Window window) const { return window == fWindow; }
	// The server connection broke: the clipboard stays within the process.
	void SetLost() { fLost = true; }

	// From the event thread.
	void HandleSelectionRequest(XSelectionRequestEvent& request);
	void HandleSelectionNotify(XSelectionEvent& notify);
	void HandleSelectionClear();

private:
	void _Flush();

	::Display* fDisplay = nullptr;
	std::function<void()> fRequested;
	::Window fWindow = 0;
	Atom fClipboard = 0;
	Atom fUtf8 = 0;
	Atom fTargets = 0;
	Atom fProperty = 0;
	std::mutex fLock;
	std::condition_variable fArrived;
	std::string fOwnText;
	bool fOwner = false;
	std::atomic<bool> fLost{false};
	bool fWaiting = false;
	bool fGotAnswer = false;
	std::string fAnswer;
};

}  // namespace layer

#endif
