#ifndef _LAYER_X11_INPUT_H
#define _LAYER_X11_INPUT_H

#include <X11/Xlib.h>

#include <memory>

#include "Rect.h"
#include "SupportDefs.h"

class BMessage;

namespace layer {

// Turns the server's input and window events into the layer's messages. This is the only
// place where X events become messages.
class X11Input {
public:
	// The message for `event` on a window whose content starts at `origin` on the screen,
	// or nullptr when the event means nothing to the window.
	std::unique_ptr<BMessage> Translate(::Display* display, XEvent& event, BPoint origin);

private:
	std::unique_ptr<BMessage> _DragAndDrop(::Display* display, XClientMessageEvent& event);
	std::unique_ptr<BMessage> _Dropped(::Display* display, XSelectionEvent& event);
	uint32 _Modifiers(unsigned int state) const;
	uint32 _Buttons(unsigned int state) const;

	uint32 fModifiers = 0;
	uint32 fButtons = 0;
	Time fLastClickTime = 0;
	unsigned int fLastClickButton = 0;
	int fLastClickX = 0;
	int fLastClickY = 0;
	int32 fClicks = 0;

	// The drag of files from the desktop that is over one of our windows.
	::Window fDragSource = 0;
	BPoint fDropPoint;
};

}  // namespace layer

#endif
