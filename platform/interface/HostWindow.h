#ifndef _LAYER_HOST_WINDOW_H
#define _LAYER_HOST_WINDOW_H

#include <string>

#include "Rect.h"
#include "SupportDefs.h"
#include "Window.h"

class BBitmap;

namespace layer {

// What a display needs to know to make the window manager's side of a window.
struct HostWindowSetup {
	BRect frame;  // content area on the screen
	std::string title;
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	uint32 workspaces = B_CURRENT_WORKSPACE;
	float minWidth = 0, maxWidth = 32768, minHeight = 0, maxHeight = 32768;
	// A menu of the layer's own: the display's, outside the window manager, taking the pointer.
	bool menu = false;
};

// The display's side of one BWindow. Called with the window locked.
class HostWindow {
public:
	virtual ~HostWindow() = default;
	virtual void SetTitle(const char* title) = 0;
	virtual void Show() = 0;
	virtual void Hide() = 0;
	virtual void MoveTo(BPoint where) = 0;
	virtual void ResizeTo(float width, float height) = 0;
	virtual void SetSizeLimits(float minWidth, float maxWidth, float minHeight,
		float maxHeight) = 0;
	virtual void SetWorkspaces(uint32 workspaces) = 0;
	virtual void SetLookAndFeel(window_look look, window_feel feel, uint32 flags) = 0;
	virtual void Activate() = 0;
	virtual void Minimize(bool minimize) = 0;
	// Shows the part `dirty` (window coordinates) of the window's B_RGB32 buffer.
	virtual void Present(const BBitmap* buffer, BRect dirty) = 0;
	// The display's handle of the window (0 when it has none), and the window this one
	// belongs to (0 for none): the window manager keeps an owned window above its owner.
	virtual uint64 NativeHandle() const { return 0; }
	virtual void SetOwner(uint64) {}
};

}  // namespace layer

#endif
