/*
 * Shares plain text with other X programs through the CLIPBOARD selection, using one tiny window
 * both to own the selection and to ask for it. Publish and Fetch serve the program's side, while
 * the Handle methods react to X events. Fetch sends a conversion request and sleeps until
 * HandleSelectionNotify hands over the text. fLock guards the texts, the ownership flag and the
 * waiting state between the two sides. Init has to run first; after Shutdown, Publish and Fetch
 * return at once.
 */
#include "X11Clipboard.h"

#include <X11/Xatom.h>

#include <chrono>
#include <cstring>
#include <utility>

#include "Message.h"

namespace layer {

void X11Clipboard::Init(::Display* display, ::Window root, std::function<void()> requested)
{
	fDisplay = display;
	fRequested = std::move(requested);
	fWindow = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
	fClipboard = XInternAtom(display, "CLIPBOARD", False);
	fUtf8 = XInternAtom(display, "UTF8_STRING", False);
	fTargets = XInternAtom(display, "TARGETS", False);
	fProperty = XInternAtom(display, "ORVANE_CLIPBOARD", False);
	// XInternAtom waits for a reply and may have read events into the queue meanwhile, so the
	// callback must get its chance to wake the event thread.
	if (fRequested)
		fRequested();
}

void X11Clipboard::_Flush()
{
	XFlush(fDisplay);
	if (fRequested)
		fRequested();
}

void X11Clipboard::Shutdown()
{
	if (fDisplay != nullptr && fWindow != 0 && !fLost.load())
		XDestroyWindow(fDisplay, fWindow);
	fWindow = 0;
}

void X11Clipboard::Publish(const char* clipboardName, const BMessage& data)
{
	if (strcmp(clipboardName, "system") != 0 || fWindow == 0 || fLost.load())
		return;
	const void* text = nullptr;
	ssize_t length = 0;
	std::string value;
	if (data.FindData("text/plain", B_MIME_TYPE, &text, &length) == B_OK && length > 0)
		value.assign(static_cast<const char*>(text), size_t(length));
	{
		// Text and flag are in place before the server learns of the new owner, so a request that
		// arrives at once is answered with the new text.
		std::lock_guard<std::mutex> guard(fLock);
		fOwnText = value;
		fOwner = true;
	}
	XSetSelectionOwner(fDisplay, fClipboard, fWindow, CurrentTime);
	_Flush();
}

bool X11Clipboard::Fetch(const char* clipboardName, BMessage* into)
{
	if (strcmp(clipboardName, "system") != 0 || fWindow == 0 || fLost.load())
		return false;
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fOwner)
			return false;
	}
	::Window owner = XGetSelectionOwner(fDisplay, fClipboard);
	if (fRequested)
		fRequested();
	if (owner == None)
		return false;
	// The flags are set before the request goes out, since HandleSelectionNotify drops an answer
	// that nobody waits for. The lock is released so the event thread can store the answer; one
	// that beats wait_for is caught by the predicate. On the event thread itself this wait could
	// only time out.
	std::unique_lock<std::mutex> guard(fLock);
	fWaiting = true;
	fGotAnswer = false;
	guard.unlock();
	XConvertSelection(fDisplay, fClipboard, fUtf8, fProperty, fWindow, CurrentTime);
	_Flush();
	guard.lock();
	bool answered = fArrived.wait_for(guard, std::chrono::milliseconds(500),
		[&] { return fGotAnswer; });
	fWaiting = false;
	if (!answered)
		return false;
	into->MakeEmpty();
	into->AddData("text/plain", B_MIME_TYPE, fAnswer.data(), ssize_t(fAnswer.size()));
	return true;
}

void X11Clipboard::HandleSelectionNotify(XSelectionEvent& notify)
{
	std::string text;
	if (notify.property != None) {
		Atom type;
		int format;
		unsigned long count;
		unsigned long after;
		unsigned char* data = nullptr;
		// The length is in 32-bit units, so 1 << 20 reads up to 4 MiB.
		if (XGetWindowProperty(fDisplay, fWindow, fProperty, 0, 1 << 20, True, AnyPropertyType,
				&type, &format, &count, &after, &data) == Success && data != nullptr) {
			if (format == 8)
				text.assign(reinterpret_cast<const char*>(data), count);
			XFree(data);
		}
	}
	std::lock_guard<std::mutex> guard(fLock);
	if (!fWaiting)
		return;
	fAnswer = text;
	fGotAnswer = true;
	fArrived.notify_all();
}

void X11Clipboard::HandleSelectionRequest(XSelectionRequestEvent& request)
{
	XSelectionEvent answer = {};
	answer.type = SelectionNotify;
	answer.requestor = request.requestor;
	answer.selection = request.selection;
	answer.target = request.target;
	answer.time = request.time;
	answer.property = None;
	std::string text;
	{
		std::lock_guard<std::mutex> guard(fLock);
		text = fOwnText;
	}
	// Older clients may leave the property unset; the reply then goes under the target's name.
	Atom property = request.property != None ? request.property : request.target;
	if (request.target == fTargets) {
		Atom targets[] = {fTargets, fUtf8, XA_STRING};
		XChangeProperty(fDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
			reinterpret_cast<unsigned char*>(targets), 3);
		answer.property = property;
	} else if (request.target == fUtf8 || request.target == XA_STRING) {
		XChangeProperty(fDisplay, request.requestor, property, request.target, 8,
			PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
			int(text.size()));
		answer.property = property;
	}
	// The requestor reads the property when this event arrives, so the property is written first.
	XSendEvent(fDisplay, request.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
	_Flush();
}

void X11Clipboard::HandleSelectionClear()
{
	std::lock_guard<std::mutex> guard(fLock);
	fOwner = false;
}

}  // namespace layer
