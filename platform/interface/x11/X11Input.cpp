/*
 * Turns X events into the platform's messages: mouse, wheel, keys, resize, exposure, focus, close
 * requests and dropped files. Translate switches on the event type and returns null when there is
 * nothing to post. Modifiers and click history are kept between events, and so is the drag in
 * progress, because a drop spans several: _DragAndDrop notes source and position and asks for the
 * data, and _Dropped builds the message when it arrives. Button and key events also update the
 * shared KeyboardState.
 */
#include "X11Input.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppDefs.h"
#include "BootNamespace.h"
#include "EntryRef.h"
#include "InputDefs.h"
#include "KeyboardState.h"
#include "Message.h"
#include "X11Keys.h"

namespace layer {

namespace {

const uint32 kMsgExpose = B_FOURCC('_', 'E', 'X', 'P');

// Appends one code point as one to four UTF-8 bytes: 0x20ac takes the third branch and becomes e2
// 82 ac. The range isn't checked, so callers pass at most 0x10ffff.
void AppendUtf8(std::string& out, uint32 code)
{
	if (code < 0x80) {
		out += char(code);
	} else if (code < 0x800) {
		out += char(0xc0 | (code >> 6));
		out += char(0x80 | (code & 0x3f));
	} else if (code < 0x10000) {
		out += char(0xe0 | (code >> 12));
		out += char(0x80 | ((code >> 6) & 0x3f));
		out += char(0x80 | (code & 0x3f));
	} else {
		out += char(0xf0 | (code >> 18));
		out += char(0x80 | ((code >> 12) & 0x3f));
		out += char(0x80 | ((code >> 6) & 0x3f));
		out += char(0x80 | (code & 0x3f));
	}
}

}  // namespace

// The X state doesn't tell left from right, so a held Shift, Control, Alt or Windows key is
// reported with its left-hand bit.
uint32 X11Input::_Modifiers(unsigned int state) const
{
	uint32 mods = 0;
	if ((state & ShiftMask) != 0)
		mods |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	if ((state & ControlMask) != 0)
		mods |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
	// Alt is the platform's command key, the Windows key its option key.
	if ((state & Mod1Mask) != 0)
		mods |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
	if ((state & Mod4Mask) != 0)
		mods |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
	if ((state & LockMask) != 0)
		mods |= B_CAPS_LOCK;
	if ((state & Mod2Mask) != 0)
		mods |= B_NUM_LOCK;
	return mods;
}

// X numbers the middle button 2 and the right one 3, so 3 maps to secondary and 2 to tertiary.
uint32 X11Input::_Buttons(unsigned int state) const
{
	uint32 buttons = 0;
	if ((state & Button1Mask) != 0)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if ((state & Button3Mask) != 0)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if ((state & Button2Mask) != 0)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

namespace {

// The server's time of an input event in microseconds; only input events carry one, and
// the server counts 32-bit milliseconds.
bigtime_t ServerTime(const XEvent& event)
{
	Time time = 0;
	switch (event.type) {
		case ButtonPress:
		case ButtonRelease:
			time = event.xbutton.time;
			break;
		case MotionNotify:
			time = event.xmotion.time;
			break;
		case EnterNotify:
		case LeaveNotify:
			time = event.xcrossing.time;
			break;
		case KeyPress:
		case KeyRelease:
			time = event.xkey.time;
			break;
		default:
			return 0;
	}
	// Widening before the multiplication keeps the product from overflowing 32 bits. The result
	// still wraps with the server's counter, after about 49.7 days.
	return bigtime_t(uint32(time)) * 1000;
}

}  // namespace

std::unique_ptr<BMessage> X11Input::Translate(::Display* display, XEvent& event, BPoint origin)
{
	std::unique_ptr<BMessage> message;
	bigtime_t when = ServerTime(event);
	switch (event.type) {
		case ButtonPress:
		case ButtonRelease:
		{
			XButtonEvent& button = event.xbutton;
			fModifiers = _Modifiers(button.state);
			KeyboardState::SetModifiers(fModifiers);
			// X reports each wheel step as a press and release of button 4 (up), 5 (down), 6
			// (left) or 7 (right). Only the press makes a message, or each step would count twice.
			// Returning here also leaves the click history alone, so scrolling between two clicks
			// doesn't reset the count.
			if (button.button >= 4 && button.button <= 7) {
				if (event.type == ButtonRelease)
					return nullptr;
				message = std::make_unique<BMessage>(B_MOUSE_WHEEL_CHANGED);
				message->AddInt64("when", when);
				float dy = button.button == 4 ? -1 : (button.button == 5 ? 1 : 0);
				float dx = button.button == 6 ? -1 : (button.button == 7 ? 1 : 0);
				message->AddFloat("be:wheel_delta_x", dx);
				message->AddFloat("be:wheel_delta_y", dy);
				return message;
			}
			uint32 bit = button.button == 1 ? B_PRIMARY_MOUSE_BUTTON
				: (button.button == 3 ? B_SECONDARY_MOUSE_BUTTON : B_TERTIARY_MOUSE_BUTTON);
			// The state describes the buttons just before this event, so the pressed one is added
			// and the released one removed by hand.
			uint32 buttons = _Buttons(button.state);
			if (event.type == ButtonPress) {
				buttons |= bit;
				// A press continues a series when it is the same button, less than 500 ms after
				// the previous press and less than 5 pixels away on each axis. Presses at 1000,
				// 1400 and 1950 ms on one spot count 1, 2 and 1, as the last gap is 550 ms. The
				// count has no upper limit.
				bool again = button.button == fLastClickButton
					&& button.time - fLastClickTime < 500
					&& abs(button.x - fLastClickX) < 5 && abs(button.y - fLastClickY) < 5;
				fClicks = again ? fClicks + 1 : 1;
				fLastClickTime = button.time;
				fLastClickButton = button.button;
				fLastClickX = button.x;
				fLastClickY = button.y;
			} else {
				buttons &= ~bit;
			}
			fButtons = buttons;
			message = std::make_unique<BMessage>(
				event.type == ButtonPress ? B_MOUSE_DOWN : B_MOUSE_UP);
			message->AddInt64("when", when);
			message->AddPoint("where", BPoint(float(button.x), float(button.y)));
			message->AddPoint("screen_where",
				BPoint(float(button.x_root), float(button.y_root)));
			message->AddInt32("buttons", int32(buttons));
			message->AddInt32("modifiers", int32(fModifiers));
			if (event.type == ButtonPress)
				message->AddInt32("clicks", fClicks);
			return message;
		}
		case MotionNotify:
		case LeaveNotify:
		{
			XMotionEvent& motion = event.xmotion;
			message = std::make_unique<BMessage>(B_MOUSE_MOVED);
			message->AddInt64("when", when);
			message->AddPoint("where", BPoint(float(motion.x), float(motion.y)));
			message->AddPoint("screen_where", BPoint(float(motion.x_root), float(motion.y_root)));
			message->AddInt32("buttons", int32(_Buttons(motion.state)));
			message->AddInt32("modifiers", int32(_Modifiers(motion.state)));
			// Grabs also produce leave events, with other modes, although the pointer hasn't moved
			// out; only a normal one marks an exit.
			if (event.type == LeaveNotify && event.xcrossing.mode == NotifyNormal)
				message->AddBool("be:window_exit", true);
			return message;
		}
		case KeyPress:
		case KeyRelease:
		{
			XKeyEvent& key = event.xkey;
			char latin[32] = {};
			KeySym sym = 0;
			int length = XLookupString(&key, latin, sizeof(latin) - 1, &sym, nullptr);
			uint32 oldModifiers = fModifiers;
			bool down = event.type == KeyPress;
			// Index 0 gives the key's symbol without Shift, so Shift+A has sym 'A' but plain 'a'.
			// Modifier detection and raw_char rely on it.
			KeySym plain = XLookupKeysym(&key, 0);
			// key.state predates this event and lacks the effect of the key itself, so a modifier
			// key's own press or release has to be worked in.
			uint32 mods = X11Keys::ModifiersAfter(plain, down, _Modifiers(key.state));
			fModifiers = mods;
			KeyboardState::SetModifiers(mods);
			// X key codes start at 8, so code 38 is stored as key 30.
			KeyboardState::SetKey(key.keycode >= 8 ? key.keycode - 8 : 0, down);
			if (X11Keys::IsModifier(plain)) {
				message = std::make_unique<BMessage>(B_MODIFIERS_CHANGED);
				message->AddInt64("when", when);
				message->AddInt32("modifiers", int32(mods));
				message->AddInt32("be:old_modifiers", int32(oldModifiers));
				return message;
			}
			int32 functionKey = 0;
			uint8 special = X11Keys::SpecialByte(sym, &functionKey);
			// The text comes from the first source that has any: the platform's byte for a special
			// key, then a Unicode keysym (0x1000000 plus the code point, so 0x10020ac is U+20AC),
			// then the Latin-1 bytes from XLookupString.
			std::string bytes;
			if (special != 0) {
				bytes = char(special);
			} else if (sym >= 0x1000000 && sym <= 0x110ffff) {
				AppendUtf8(bytes, uint32(sym - 0x1000000));
			} else if (length > 0) {
				// A Latin-1 byte equals its code point, so 0xe9 goes out as c3 a9. The uint8 cast
				// keeps such bytes from turning negative.
				for (int i = 0; i < length; i++)
					AppendUtf8(bytes, uint8(latin[i]));
			}
			int32 keyCode = functionKey != 0 ? functionKey : int32(key.keycode) - 8;
			// A key that yields no text is still reported, but as unmapped and without bytes.
			if (bytes.empty()) {
				message = std::make_unique<BMessage>(down ? B_UNMAPPED_KEY_DOWN : B_UNMAPPED_KEY_UP);
				message->AddInt64("when", when);
				message->AddInt32("key", keyCode);
				message->AddInt32("modifiers", int32(mods));
				return message;
			}
			message = std::make_unique<BMessage>(down ? B_KEY_DOWN : B_KEY_UP);
			message->AddInt64("when", when);
			message->AddString("bytes", bytes.c_str());
			for (char c : bytes)
				message->AddInt8("byte", int8(c));
			message->AddInt32("key", keyCode);
			message->AddInt32("modifiers", int32(mods));
			// raw_char is the key without modifiers where that is ASCII: Ctrl+C has the byte 0x03
			// but raw_char 0x63, 'c'. Otherwise the first byte of the text stands.
			uint32 raw = uint8(bytes[0]);
			if (special == 0 && plain != 0 && plain < 0x80)
				raw = uint32(tolower(int(plain)));
			message->AddInt32("raw_char", int32(raw));
			return message;
		}
		case ConfigureNotify:
		{
			XConfigureEvent& configure = event.xconfigure;
			int x = 0;
			int y = 0;
			::Window child;
			// A window manager may put the window inside a frame of its own, which makes the
			// event's x and y relative to that frame. Asking the server gives the position on the
			// screen.
			XTranslateCoordinates(display, configure.window, DefaultRootWindow(display), 0, 0, &x,
				&y, &child);
			message = std::make_unique<BMessage>(B_WINDOW_RESIZED);
			// Rectangles are inclusive, hence the - 1: a window 800 wide at x = 100 spans 100 to
			// 899.
			message->AddRect("frame", BRect(float(x), float(y), float(x + configure.width - 1),
				float(y + configure.height - 1)));
			return message;
		}
		case Expose:
		{
			XExposeEvent& expose = event.xexpose;
			message = std::make_unique<BMessage>(kMsgExpose);
			message->AddRect("rect", BRect(float(expose.x), float(expose.y),
				float(expose.x + expose.width - 1), float(expose.y + expose.height - 1)));
			return message;
		}
		case FocusIn:
		case FocusOut:
			message = std::make_unique<BMessage>(B_WINDOW_ACTIVATED);
			message->AddBool("active", event.type == FocusIn);
			return message;
		case ClientMessage:
			// The window manager asks for a close with this atom in the first data word. The
			// window isn't destroyed here; the request is only passed on as a message.
			if (Atom(event.xclient.data.l[0]) == XInternAtom(display, "WM_DELETE_WINDOW", False)) {
				message = std::make_unique<BMessage>(B_QUIT_REQUESTED);
				return message;
			}
			return _DragAndDrop(display, event.xclient);
		case SelectionNotify:
			return _Dropped(display, event.xselection);
		default:
			break;
	}
	(void)origin;
	return nullptr;
}

// Follows the XDND protocol from the target's side and returns null throughout, since the message
// is made only when the data arrives in _Dropped.
std::unique_ptr<BMessage> X11Input::_DragAndDrop(::Display* display, XClientMessageEvent& event)
{
	auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
	// Replies go to fDragSource, so it has to be set before the call.
	auto reply = [&](const char* type, long accept) {
		XEvent answer = {};
		answer.xclient.type = ClientMessage;
		answer.xclient.window = fDragSource;
		answer.xclient.message_type = atom(type);
		answer.xclient.format = 32;
		answer.xclient.data.l[0] = long(event.window);
		answer.xclient.data.l[1] = accept;
		answer.xclient.data.l[2] = 0;
		answer.xclient.data.l[4] = long(atom("XdndActionCopy"));
		if (strcmp(type, "XdndFinished") == 0)
			answer.xclient.data.l[2] = accept != 0 ? long(atom("XdndActionCopy")) : 0;
		XSendEvent(display, fDragSource, False, NoEventMask, &answer);
		XFlush(display);
	};
	if (event.message_type == atom("XdndEnter")) {
		fDragSource = ::Window(event.data.l[0]);
	} else if (event.message_type == atom("XdndPosition")) {
		fDragSource = ::Window(event.data.l[0]);
		// The position packs screen x into the high 16 bits and y into the low ones: 0x012c00c8 is
		// (300, 200).
		fDropPoint = BPoint(float((event.data.l[2] >> 16) & 0xffff),
			float(event.data.l[2] & 0xffff));
		reply("XdndStatus", 1);
	} else if (event.message_type == atom("XdndLeave")) {
		// With no source, _Dropped ignores data that still arrives.
		fDragSource = 0;
	} else if (event.message_type == atom("XdndDrop")) {
		fDragSource = ::Window(event.data.l[0]);
		// The source writes the list into the ORVANE_DROP property and announces it with a
		// SelectionNotify, which leads to _Dropped. The drop's own time stamp is passed on with
		// the request.
		XConvertSelection(display, atom("XdndSelection"), atom("text/uri-list"),
			atom("ORVANE_DROP"), event.window, Time(event.data.l[2]));
		XFlush(display);
	}
	return nullptr;
}

std::unique_ptr<BMessage> X11Input::_Dropped(::Display* display, XSelectionEvent& event)
{
	if (event.property != XInternAtom(display, "ORVANE_DROP", False) || fDragSource == 0)
		return nullptr;
	std::string list;
	Atom type;
	int format;
	unsigned long count;
	unsigned long after;
	unsigned char* data = nullptr;
	// Reads up to 4 MiB, as the length is in 32-bit units, and deletes the property once all of it
	// has been read.
	if (XGetWindowProperty(display, event.requestor, event.property, 0, 1 << 20, True,
			AnyPropertyType, &type, &format, &count, &after, &data) == Success && data != nullptr) {
		if (format == 8)
			list.assign(reinterpret_cast<const char*>(data), count);
		XFree(data);
	}
	// Files arrive as file: URIs, one a line; they become refs to their platform paths.
	auto message = std::make_unique<BMessage>(B_SIMPLE_DATA);
	int32 refs = 0;
	size_t start = 0;
	while (start < list.size()) {
		size_t end = list.find('\n', start);
		if (end == std::string::npos)
			end = list.size();
		std::string uri = list.substr(start, end - start);
		// Moves on before any continue below, so a skipped line can't be read again.
		start = end + 1;
		while (!uri.empty() && (uri.back() == '\r' || uri.back() == ' '))
			uri.pop_back();
		if (uri.rfind("file://", 0) != 0)
			continue;
		std::string encoded = uri.substr(7);
		size_t slash = encoded.find('/');
		if (slash == std::string::npos)
			continue;
		encoded = encoded.substr(slash);
		std::string host;
		for (size_t i = 0; i < encoded.size(); i++) {
			// A percent sign without two hex digits after it is kept as it is, so "/100%" stays
			// unchanged.
			if (encoded[i] == '%' && i + 2 < encoded.size() && isxdigit(uint8(encoded[i + 1]))
				&& isxdigit(uint8(encoded[i + 2]))) {
				host += char(strtol(encoded.substr(i + 1, 2).c_str(), nullptr, 16));
				i += 2;
			} else {
				host += encoded[i];
			}
		}
		std::string platform;
		// A path that PlatformPath can't convert is used as it came.
		if (!PlatformPath(host, &platform))
			platform = host;
		entry_ref ref;
		ref.SetPath(platform.c_str());
		message->AddRef("refs", &ref);
		refs++;
	}
	::Window source = fDragSource;
	// The source waits for this reply to end the drag, so it is sent even when no file was usable,
	// then with 0 for not accepted and no action.
	XEvent finished = {};
	finished.xclient.type = ClientMessage;
	finished.xclient.window = source;
	finished.xclient.message_type = XInternAtom(display, "XdndFinished", False);
	finished.xclient.format = 32;
	finished.xclient.data.l[0] = long(event.requestor);
	finished.xclient.data.l[1] = refs > 0 ? 1 : 0;
	finished.xclient.data.l[2] = refs > 0 ? long(XInternAtom(display, "XdndActionCopy", False)) : 0;
	XSendEvent(display, source, False, NoEventMask, &finished);
	XFlush(display);
	// Clearing the source ends the drag, so a repeated notification is ignored.
	fDragSource = 0;
	if (refs == 0)
		return nullptr;
	// This is the place from the last XdndPosition, in screen coordinates.
	message->AddPoint("_drop_point_", fDropPoint);
	return message;
}

}  // namespace layer
