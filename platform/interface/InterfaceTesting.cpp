/*
 * Lets tests operate windows from outside and look at the result. Input is posted as the messages
 * a real device would cause, so it is handled later in the window's own thread. A test therefore
 * sends input, calls SyncWindow to let it take effect, and then reads pixels, frame counts or a
 * PNG. Readers of window state take the window's lock, and waits for windows poll against a real
 * clock.
 */
#include "InterfaceTesting.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "Bitmap.h"
#include "EntryRef.h"
#include "HostDisplay.h"
#include "HostWindow.h"
#include "KeyboardState.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"
#include "PNGImage.h"
#include "Window.h"
#include "WindowRegistry.h"
#include "headless/HeadlessDisplay.h"

namespace layer {

void UseHeadlessDisplay()
{
	HostDisplay::ForceHeadless();
}

bool IsHeadlessDisplay()
{
	// Asking creates the display if there is none yet, which settles the choice;
	// UseHeadlessDisplay has to come before this.
	return HostDisplay::Get()->IsHeadless();
}

void SetHeadlessScreen(int32 width, int32 height)
{
	HeadlessDisplay::sScreenWidth = width;
	HeadlessDisplay::sScreenHeight = height;
}

void SetHeadlessWorkspaces(int32 count, int32 current)
{
	HeadlessDisplay::sWorkspaces = count;
	HeadlessDisplay::sCurrent = current;
}

int32 HeadlessBellCount()
{
	return HeadlessDisplay::sBells.load();
}

// Posts a numbered message and waits for that number to be reported. A looper takes its messages
// in order, so those posted earlier have been handled by then. False means that the window was
// gone or the time ran out.
bool SyncWindow(BWindow* window, bigtime_t timeout)
{
	int32 id = WindowRegistry::NewSync();
	BMessage sync(B_FOURCC('_', 'S', 'Y', 'N'));
	sync.AddInt32("id", id);
	if (!WindowRegistry::PostIfExists(window, &sync)) {
		WindowRegistry::WaitSync(id, 0, window);  // forgets the sync nobody will answer
		return false;
	}
	return WindowRegistry::WaitSync(id, timeout, window);
}

namespace {

// Real time, for waits of tests only: the layer's clock may stand still.
bigtime_t RealNow()
{
	using namespace std::chrono;
	// The steady clock does not jump when the system time is set, so a timeout keeps its length.
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

BWindow* WaitForWindow(const char* title, bigtime_t timeout)
{
	bigtime_t end = RealNow() + timeout;
	for (;;) {
		// Looks before checking the time, so a timeout of 0 still makes one attempt.
		if (BWindow* window = WindowRegistry::FindRun(title))
			return window;
		if (RealNow() >= end)
			return nullptr;
		std::this_thread::yield();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

bool WindowExists(BWindow* window)
{
	return WindowRegistry::Exists(window);
}

bool WaitForWindowGone(BWindow* window, bigtime_t timeout)
{
	bigtime_t end = RealNow() + timeout;
	while (WindowRegistry::Exists(window)) {
		if (RealNow() >= end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

bool WaitForWindowGone(const BMessenger& window, bigtime_t timeout)
{
	bigtime_t end = RealNow() + timeout;
	while (window.IsValid()) {
		if (RealNow() >= end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

int32 WindowFrameCount(BWindow* window)
{
	// A window that cannot be locked gives 0, the same as one that has drawn no frame.
	if (!window->Lock())
		return 0;
	int32 count = window->_FrameCount();
	window->Unlock();
	return count;
}

uint64 NativeWindowHandle(BWindow* window)
{
	if (!window->Lock())
		return 0;
	uint64 handle = window->_Host() != nullptr ? window->_Host()->NativeHandle() : 0;
	window->Unlock();
	return handle;
}

rgb_color WindowPixel(BWindow* window, int32 x, int32 y)
{
	// Returned unchanged when the window cannot be locked, has no buffer or the point lies outside
	// it. Its alpha of 0 tells this from a real black pixel, which gets 255.
	rgb_color color = {0, 0, 0, 0};
	// Lets drawing caused by earlier input finish first. The result is ignored: after a timeout
	// the pixel is read as it stands.
	SyncWindow(window);
	if (!window->Lock())
		return color;
	const BBitmap* buffer = window->_Buffer();
	if (buffer != nullptr && x >= 0 && y >= 0 && x <= int32(buffer->Bounds().right)
		&& y <= int32(buffer->Bounds().bottom)) {
		// Rows are BytesPerRow apart, which may be more than the width needs. With 400 bytes per
		// row, pixel (3, 2) starts at 2 * 400 + 3 * 4 = 812. The bytes lie in the order blue,
		// green, red, hence the reversed indexes.
		const uint8* pixel = static_cast<const uint8*>(buffer->Bits())
			+ y * buffer->BytesPerRow() + x * 4;
		color = make_color(pixel[2], pixel[1], pixel[0], 255);
	}
	window->Unlock();
	return color;
}

status_t WriteWindowPNG(BWindow* window, const char* path)
{
	// B_TIMED_OUT also stands for a window that no longer exists.
	if (!SyncWindow(window))
		return B_TIMED_OUT;
	if (!window->Lock())
		return B_ERROR;
	const BBitmap* buffer = window->_Buffer();
	// Written with the lock held, so that the window's thread cannot draw into the buffer
	// meanwhile.
	status_t status = buffer != nullptr ? WritePNG(buffer, path) : B_NO_INIT;
	window->Unlock();
	return status;
}

namespace {

// Input goes through a messenger: an event may close the window before the next one is
// posted, and a messenger to a closed window fails instead of touching freed memory.
void PostMouse(const BMessenger& target, uint32 what, BPoint where, BPoint screenWhere,
	uint32 buttons, int32 clicks)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddPoint("screen_where", screenWhere);
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", 0);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	target.SendMessage(&message);
}

void PostKey(const BMessenger& target, uint32 what, const char* bytes, uint32 mods, int32 key)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddString("bytes", bytes);
	// Adds one signed value for each byte, so "é" gives -61 and -87.
	for (const char* b = bytes; *b != '\0'; b++)
		message.AddInt8("byte", int8(*b));
	message.AddInt32("key", key);
	message.AddInt32("modifiers", int32(mods));
	uint8 raw = uint8(bytes[0]);
	// Command or Control with a letter arrives as a control code, and this recovers the letter:
	// 0x03 + 0x60 is 0x63, "c". Escape, Tab, Enter and Backspace are keys in their own right and
	// stay as they are. Empty bytes give 0.
	if ((mods & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0 && raw < 0x20 && raw != 0
		&& raw != B_ESCAPE && raw != B_TAB && raw != B_ENTER && raw != B_BACKSPACE)
		raw = uint8(raw + 0x60);
	message.AddInt32("raw_char", raw);
	target.SendMessage(&message);
}

void PostKeyPair(const BMessenger& target, const char* bytes, uint32 mods, int32 key)
{
	PostKey(target, B_KEY_DOWN, bytes, mods, key);
	PostKey(target, B_KEY_UP, bytes, mods, key);
}

}  // namespace

void SendMouseDown(BWindow* window, BPoint where, uint32 buttons, int32 clicks)
{
	PostMouse(BMessenger(window), B_MOUSE_DOWN, where, window->ConvertToScreen(where), buttons,
		clicks);
}

void SendMouseUp(BWindow* window, BPoint where)
{
	// The buttons are 0 because they name what is still held after the release.
	PostMouse(BMessenger(window), B_MOUSE_UP, where, window->ConvertToScreen(where), 0, 0);
}

void SendMouseMoved(BWindow* window, BPoint where, uint32 buttons)
{
	PostMouse(BMessenger(window), B_MOUSE_MOVED, where, window->ConvertToScreen(where), buttons,
		0);
}

void SendClick(BWindow* window, BPoint where, uint32 buttons)
{
	// The messenger and the screen point are taken before the first event, as the window may be
	// gone after any of them and must not be touched again.
	BMessenger target(window);
	BPoint screenWhere = window->ConvertToScreen(where);
	PostMouse(target, B_MOUSE_MOVED, where, screenWhere, 0, 0);
	PostMouse(target, B_MOUSE_DOWN, where, screenWhere, buttons, 1);
	PostMouse(target, B_MOUSE_UP, where, screenWhere, 0, 0);
}

void SendWheel(BWindow* window, float deltaY, float deltaX)
{
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	message.AddFloat("be:wheel_delta_x", deltaX);
	message.AddFloat("be:wheel_delta_y", deltaY);
	// Posts through the window pointer itself, so the window must still exist at this point.
	window->PostMessage(&message, window);
}

void SendKeyDown(BWindow* window, const char* bytes, uint32 mods, int32 key)
{
	PostKey(BMessenger(window), B_KEY_DOWN, bytes, mods, key);
}

void SendKeyUp(BWindow* window, const char* bytes, uint32 mods, int32 key)
{
	PostKey(BMessenger(window), B_KEY_UP, bytes, mods, key);
}

void SendKey(BWindow* window, const char* bytes, uint32 mods, int32 key)
{
	PostKeyPair(BMessenger(window), bytes, mods, key);
}

// Sends a key down and up for each UTF-8 character, all through one messenger, so text that closes
// the window early does no harm to the rest of the loop.
void TypeText(BWindow* window, const char* text)
{
	BMessenger target(window);
	for (const char* p = text; *p != '\0';) {
		int32 length = 1;
		// The first byte tells the length: 0x41 means one byte, 0xc3 two, 0xe2 three and 0xf0
		// four. A stray continuation byte such as 0x80 is sent alone.
		uint8 lead = uint8(*p);
		if (lead >= 0xf0)
			length = 4;
		else if (lead >= 0xe0)
			length = 3;
		else if (lead >= 0xc0)
			length = 2;
		char character[5] = {};
		int32 i = 0;
		// Stops at the NUL, so a sequence cut short at the end is not read past. At least one byte
		// is copied each time, which keeps the outer loop moving.
		for (; i < length && p[i] != '\0'; i++)
			character[i] = p[i];
		PostKeyPair(target, character, 0, 0);
		p += i;
	}
}

void DropRefs(BWindow* window, BPoint where, const entry_ref* refs, int32 count)
{
	BMessage message(B_SIMPLE_DATA);
	for (int32 i = 0; i < count; i++)
		message.AddRef("refs", &refs[i]);
	// The point is given in window coordinates and sent in screen coordinates.
	message.AddPoint("_drop_point_", window->ConvertToScreen(where));
	window->PostMessage(&message, window);
}

}  // namespace layer
