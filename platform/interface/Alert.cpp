/*
 * Builds a modal question window with up to three buttons and reports which one was pressed. The
 * constructor creates the views and _Layout sizes the window around them; Go then places it over
 * the calling window, logs it if asked and shows it. A press, or a shortcut key turned into one,
 * arrives in MessageReceived on the alert's own thread, which tells the invoker, wakes a blocked
 * Go and asks the window to quit. The waiting thread and the alert share a separately allocated
 * Waiter, because the alert may be deleted before Go has read the answer.
 */
#include "Alert.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <mutex>

#include "Button.h"
#include "HostDisplay.h"
#include "Invoker.h"
#include "Message.h"
#include "TextView.h"
#include "View.h"
#include "WindowRegistry.h"

namespace {

const uint32 kMsgButton = B_FOURCC('_', 'A', 'B', 'T');
// Width of the strip in pixels: columns 0 to 29. The icon spans 14 to 45, so it straddles the
// strip's right edge.
const float kIconStrip = 30;

// The icon of each alert type, drawn on the grey strip at the left.
class AlertIconView : public BView {
public:
	AlertIconView(BRect frame, alert_type type)
		:
		BView(frame, "_icon_", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, B_WILL_DRAW),
		fType(type)
	{
	}

	void Draw(BRect) override
	{
		BRect bounds = Bounds();
		SetHighColor(tint_color(ViewColor(), B_DARKEN_1_TINT));
		FillRect(BRect(bounds.left, bounds.top, bounds.left + kIconStrip - 1, bounds.bottom));
		BRect icon(bounds.left + 14, bounds.top + 10, bounds.left + 45, bounds.top + 41);
		BFont font(be_bold_font);
		font.SetSize(22);
		SetFont(&font);
		switch (fType) {
			case B_INFO_ALERT:
				SetHighColor(40, 90, 200);
				FillEllipse(icon);
				SetHighColor(255, 255, 255);
				DrawString("i", BPoint(icon.left + 13, icon.bottom - 7));
				break;
			case B_IDEA_ALERT:
				SetHighColor(250, 215, 40);
				FillEllipse(BRect(icon.left + 4, icon.top, icon.right - 4, icon.bottom - 8));
				SetHighColor(120, 120, 120);
				FillRect(BRect(icon.left + 11, icon.bottom - 8, icon.right - 11, icon.bottom));
				SetHighColor(60, 60, 60);
				StrokeEllipse(BRect(icon.left + 4, icon.top, icon.right - 4, icon.bottom - 8));
				break;
			case B_WARNING_ALERT:
				SetHighColor(250, 205, 30);
				FillTriangle(BPoint(icon.left + 16, icon.top), BPoint(icon.left, icon.bottom),
					BPoint(icon.right, icon.bottom));
				SetHighColor(40, 40, 40);
				StrokeTriangle(BPoint(icon.left + 16, icon.top), BPoint(icon.left, icon.bottom),
					BPoint(icon.right, icon.bottom));
				DrawString("!", BPoint(icon.left + 13, icon.bottom - 3));
				break;
			case B_STOP_ALERT:
				SetHighColor(210, 30, 30);
				FillEllipse(icon);
				SetHighColor(255, 255, 255);
				FillRect(BRect(icon.left + 7, icon.top + 13, icon.right - 7, icon.bottom - 13));
				break;
			case B_EMPTY_ALERT:
				break;
		}
	}

private:
	alert_type fType;
};

// For tests: see Alert.h.
void RecordAlert(const char* title, const char* text)
{
	const char* log = getenv("ORVANE_ALERT_LOG");
	if (log == nullptr || *log == '\0')
		return;
	std::string line = std::string(title != nullptr ? title : "") + "\t";
	// Line breaks in the text are written as a backslash and an n, which keeps the text on one log
	// line after the title and a tab.
	for (const char* c = text != nullptr ? text : ""; *c != '\0'; c++) {
		if (*c == '\n')
			line += "\\n";
		else
			line += *c;
	}
	line += "\n";
	// The file is opened for appending and closed by the unique_ptr, which skips fclose when fopen
	// failed; a log that can't be opened leaves the alert working.
	std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(log, "ae"), fclose);
	if (file)
		fputs(line.c_str(), file.get());
}

// The window whose thread runs the caller, if any.
BWindow* CallingWindow(const BWindow* alert)
{
	// Skips the alert itself. The result is null when the calling thread belongs to no other
	// window, and the alert then stays where _Layout put it.
	for (BWindow* window : layer::WindowRegistry::Windows()) {
		if (window != alert && layer::WindowRegistry::IsWindowThread(window))
			return window;
	}
	return nullptr;
}

}  // namespace

// The lock guards both fields. -1 stands for an alert that went away without a button being
// pressed.
struct BAlert::Waiter {
	std::mutex lock;
	std::condition_variable done;
	bool finished = false;
	int32 which = -1;
};

BAlert::BAlert(const char* title, const char* text, const char* button1, const char* button2,
	const char* button3, button_width width, alert_type type)
	:
	BWindow(BRect(100, 100, 410, 200), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS),
	fType(type)
{
	_Init(text, button1, button2, button3, width, type);
}

BAlert::BAlert(const char* title, const char* text, const char* button1, const char* button2,
	const char* button3, button_width width, button_spacing, alert_type type)
	:
	BAlert(title, text, button1, button2, button3, width, type)
{
}

// Releases a blocked Go even if no button was pressed. Only finished is set here, so an answer
// stored earlier survives and otherwise -1 is returned.
BAlert::~BAlert()
{
	if (fWaiter != nullptr) {
		std::lock_guard<std::mutex> guard(fWaiter->lock);
		fWaiter->finished = true;
		fWaiter->done.notify_all();
	}
}

void BAlert::_Init(const char* text, const char* button1, const char* button2,
	const char* button3, button_width width, alert_type type)
{
	fWaiter = std::make_shared<Waiter>();
	BView* back = new AlertIconView(Bounds(), type);
	back->SetResizingMode(B_FOLLOW_ALL_SIDES);
	back->SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	AddChild(back);

	const char* labels[3] = {button1, button2, button3};
	// The first null label ends the list: a third label after a null second one gets no button.
	for (int32 i = 0; i < 3; i++) {
		if (labels[i] == nullptr)
			break;
		BMessage* message = new BMessage(kMsgButton);
		message->AddInt32("which", i);
		char name[16];
		snprintf(name, sizeof(name), "_b%d_", int(i));
		fButtons[i] = new BButton(BRect(0, 0, 74, 23), name, labels[i], message,
			B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		back->AddChild(fButtons[i]);
		fButtonCount++;
	}
	float widest = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		float w;
		float h;
		fButtons[i]->GetPreferredSize(&w, &h);
		widest = std::max(widest, w);
	}
	for (int32 i = 0; i < fButtonCount; i++) {
		fButtons[i]->ResizeToPreferred();
		// With preferred widths of 60 and 75, both buttons become 75 wide here; otherwise each
		// keeps its own width.
		if (width == B_WIDTH_FROM_WIDEST)
			fButtons[i]->ResizeTo(widest, fButtons[i]->Bounds().Height());
	}

	fTextView = new BTextView(BRect(55, 10, 300, 30), "_tv_", BRect(0, 0, 245, 20),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fTextView->SetText(text);
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	// Clears just the navigation bit, so keyboard navigation passes over the text.
	fTextView->SetFlags(fTextView->Flags() & ~B_NAVIGABLE);
	fTextView->SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	fTextView->SetLowUIColor(B_PANEL_BACKGROUND_COLOR);
	back->AddChild(fTextView);
	// The last button, which _Layout puts at the far right, becomes the default.
	if (fButtonCount > 0)
		SetDefaultButton(fButtons[fButtonCount - 1]);
	_Layout();
}

void BAlert::_Layout()
{
	float buttonsWidth = 0;
	float buttonHeight = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		// Width() is one less than the number of columns, hence the + 1. Two buttons with a
		// Width() of 74 need 75 + 85 = 160, and the window stays at its minimum of 310.
		buttonsWidth += fButtons[i]->Bounds().Width() + 1 + (i > 0 ? 10 : 0);
		buttonHeight = std::max(buttonHeight, fButtons[i]->Bounds().Height() + 1);
	}
	float width = std::max(310.0f, buttonsWidth + 55 + 10);
	float textWidth = width - 55 - 10;
	// The width has to be set before the height is measured, since it decides where lines wrap and
	// so how many there are.
	fTextView->ResizeTo(textWidth, 20);
	fTextView->SetTextRect(BRect(0, 0, textWidth, 20));
	float textHeight = std::max(20.0f, fTextView->TextHeight(0, fTextView->CountLines() - 1));
	fTextView->ResizeTo(textWidth, textHeight);
	fTextView->SetTextRect(BRect(0, 0, textWidth, textHeight));
	// 45 keeps room for the icon, which ends at 41. A single 20-high line with 24-high buttons
	// gives 45 + 12 + 24 + 10 = 91.
	float contentBottom = std::max(10 + textHeight, 45.0f);
	float height = contentBottom + 12 + buttonHeight + 10;
	ResizeTo(width, height);
	float x = width - 10;
	// Places buttons from right to left. In a 310-wide window a button with a Width() of 74 lands
	// at 226 and the next at 141; the step of 11 leaves ten empty columns between them.
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		BRect frame = fButtons[i]->Frame();
		x -= frame.Width();
		fButtons[i]->MoveTo(x, height - 10 - frame.Height());
		x -= 11;
	}
	BPoint where = AlertPosition(width, height);
	MoveTo(where);
	fPlacedAt = where;
}

// Moves the alert only while it is still where it last put itself, so a position chosen by its
// creator is kept.
void BAlert::_PlaceOver(BWindow* owner)
{
	// A borderless window (the panel's strip, a menu) is no place for a question: those
	// stay in the middle of the screen.
	if (owner == nullptr || owner->Look() == B_NO_BORDER_WINDOW_LOOK
		|| Frame().LeftTop() != fPlacedAt)
		return;
	BRect over = owner->Frame();
	BRect frame = Frame();
	BRect screen = layer::HostDisplay::Get()->ScreenFrame();
	float x = floorf(over.left + (over.Width() - frame.Width()) / 2);
	float y = floorf(over.top + (over.Height() - frame.Height()) / 2);
	// Keeps the alert on screen. The left edge is applied last and the top edge likewise, so an
	// alert larger than the screen still shows its top left corner.
	x = std::max(screen.left, std::min(x, screen.right - frame.Width()));
	y = std::max(screen.top, std::min(y, screen.bottom - frame.Height()));
	MoveTo(x, y);
	fPlacedAt = BPoint(x, y);
}

BPoint BAlert::AlertPosition(float width, float height)
{
	BRect screen = layer::HostDisplay::Get()->ScreenFrame();
	// Centred across, with a third of the free height above. A height of 91 on a screen whose
	// Height() is 767 gives floor(676 / 3) = 225.
	return BPoint(floorf(screen.left + (screen.Width() - width) / 2),
		floorf(screen.top + (screen.Height() - height) / 3));
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < 3)
		fKeys[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < 3 ? fKeys[index] : 0;
}

void BAlert::SetType(alert_type type)
{
	fType = type;
}

BButton* BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fButtons[index] : nullptr;
}

int32 BAlert::Go()
{
	// Holds its own reference: after Show the alert can be answered and deleted at any moment, so
	// nothing below may use its members.
	std::shared_ptr<Waiter> waiter = fWaiter;
	// A window that waits for the alert keeps drawing meanwhile.
	BWindow* caller = CallingWindow(this);
	_PlaceOver(caller);
	RecordAlert(Title(), fTextView->Text());
	Show();
	// The caller's thread holds its window's lock while it waits, so nothing else changes
	// the window meanwhile: what it had to draw is drawn now, once.
	if (caller != nullptr)
		caller->UpdateIfNeeded();
	std::unique_lock<std::mutex> guard(waiter->lock);
	// The condition covers an answer given before the wait begins as well as spurious wakeups.
	waiter->done.wait(guard, [&] { return waiter->finished; });
	return waiter->which;
}

status_t BAlert::Go(BInvoker* invoker)
{
	// The alert takes ownership of the invoker and deletes it, so it must come from new. Null is
	// accepted and means nobody is notified.
	fInvoker.reset(invoker);
	_PlaceOver(CallingWindow(this));
	RecordAlert(Title(), fTextView->Text());
	Show();
	return B_OK;
}

void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN) {
		const char* bytes = nullptr;
		if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr) {
			for (int32 i = 0; i < fButtonCount; i++) {
				// A key of 0 means no shortcut. Testing the second byte keeps a multi-byte
				// character from matching by its first byte alone.
				if (fKeys[i] != 0 && bytes[0] == fKeys[i] && bytes[1] == '\0') {
					fButtons[i]->Invoke();
					return;
				}
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what != kMsgButton) {
		BWindow::MessageReceived(message);
		return;
	}
	int32 which = -1;
	message->FindInt32("which", &which);
	if (fInvoker != nullptr) {
		BMessage* source = fInvoker->Message();
		if (source != nullptr) {
			// The answer goes into a copy, so the invoker's own message never gains a "which"
			// field.
			BMessage copy(*source);
			copy.AddInt32("which", which);
			fInvoker->Invoke(&copy);
		}
	}
	{
		std::lock_guard<std::mutex> guard(fWaiter->lock);
		fWaiter->which = which;
		fWaiter->finished = true;
		fWaiter->done.notify_all();
	}
	// Posted rather than quitting at once, so this method finishes before the window handles the
	// request.
	PostMessage(B_QUIT_REQUESTED, this);
}
