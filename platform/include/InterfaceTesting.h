#ifndef _INTERFACE_TESTING_H
#define _INTERFACE_TESTING_H

#include "GraphicsDefs.h"
#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"

class BMessenger;
class BWindow;
struct entry_ref;

// Controls of the interface layer for tests, benchmarks and the control gallery. Programs
// never call these. Points are in the window's coordinates.
namespace layer {

// Before the first window: use the headless display whatever DISPLAY says.
void UseHeadlessDisplay();
bool IsHeadlessDisplay();
// The headless display's screen size and workspaces.
void SetHeadlessScreen(int32 width, int32 height);
void SetHeadlessWorkspaces(int32 count, int32 current = 0);
// How often the display's bell rang (headless display).
int32 HeadlessBellCount();

// Waits until the window has handled every message posted before the call and has drawn
// what was due. False when that took longer than `timeout` or the window went away.
bool SyncWindow(BWindow* window, bigtime_t timeout = 5000000);
// A window of this process whose title is `title`, waiting for it up to `timeout`.
BWindow* WaitForWindow(const char* title, bigtime_t timeout = 5000000);
// Whether a window is still alive (it may have quit and deleted itself).
bool WindowExists(BWindow* window);
// Waits until `window` no longer exists.
bool WaitForWindowGone(BWindow* window, bigtime_t timeout = 5000000);
// The same for a window named by a messenger taken while it was known to be alive: a new window
// may be made at the address of one that went, a messenger's address is never reused.
bool WaitForWindowGone(const BMessenger& window, bigtime_t timeout = 5000000);
// Frames the window has drawn completely (the first frame after Show() counts).
int32 WindowFrameCount(BWindow* window);
// The display's handle of the window (an X window id), 0 before it is shown or headless.
uint64 NativeWindowHandle(BWindow* window);

// A pixel of the window's buffer; syncs the window first.
rgb_color WindowPixel(BWindow* window, int32 x, int32 y);
// Writes the window's pixels to a PNG file (a /boot path or a host path).
status_t WriteWindowPNG(BWindow* window, const char* path);

// Synthetic input, delivered as the display delivers its own.
void SendMouseDown(BWindow* window, BPoint where, uint32 buttons = 1, int32 clicks = 1);
void SendMouseUp(BWindow* window, BPoint where);
void SendMouseMoved(BWindow* window, BPoint where, uint32 buttons = 0);
// Moves to the point, presses and releases.
void SendClick(BWindow* window, BPoint where, uint32 buttons = 1);
void SendWheel(BWindow* window, float deltaY, float deltaX = 0);
// One key: `bytes` as B_KEY_DOWN carries them (UTF-8 or a key code such as B_ENTER).
void SendKeyDown(BWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
void SendKeyUp(BWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
void SendKey(BWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
// Types each character of a UTF-8 text.
void TypeText(BWindow* window, const char* text);
// Files dropped on the window at `where`: B_SIMPLE_DATA with "refs".
void DropRefs(BWindow* window, BPoint where, const entry_ref* refs, int32 count);

}  // namespace layer

#endif
