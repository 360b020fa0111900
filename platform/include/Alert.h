#ifndef _ALERT_H
#define _ALERT_H

#include <memory>

#include "Window.h"

class BButton;
class BInvoker;
class BTextView;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

enum button_spacing {
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING
};

// A modal box with an icon, a text and up to three buttons, left to right; the last is the
// default button. Shown from a window's thread it belongs to that window and opens centred
// over it (within the screen); from any other thread, or from a borderless window such as
// the panel's, it opens centred on the screen. With ORVANE_ALERT_LOG=<host file> set, every
// alert shown appends "<title><TAB><text>\n" to that file (line breaks of the text written
// as "\n"), so that tests see the alerts of other processes.
class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button1,
		const char* button2 = nullptr, const char* button3 = nullptr,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button1, const char* button2,
		const char* button3, button_width width, button_spacing spacing,
		alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;
	void SetType(alert_type type);
	alert_type Type() const { return fType; }

	// Shows the alert and waits for a button; returns its index (-1 when the alert went away).
	int32 Go();
	// Shows the alert and returns at once; the invoker (owned, may be null) gets a copy of
	// its message with "which" = the button's index.
	status_t Go(BInvoker* invoker);

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;

	BButton* ButtonAt(int32 index) const;
	BTextView* TextView() const { return fTextView; }

	static BPoint AlertPosition(float width, float height);

private:
	struct Waiter;

	void _Init(const char* text, const char* button1, const char* button2,
		const char* button3, button_width width, alert_type type);
	void _Layout();
	void _PlaceOver(BWindow* owner);

	alert_type fType;
	BTextView* fTextView = nullptr;
	BButton* fButtons[3] = {nullptr, nullptr, nullptr};
	char fKeys[3] = {0, 0, 0};
	int32 fButtonCount = 0;
	std::unique_ptr<BInvoker> fInvoker;
	std::shared_ptr<Waiter> fWaiter;
	BPoint fPlacedAt;  // where the layout put it; moved elsewhere by its caller, it stays there
};

#endif
