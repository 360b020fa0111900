/*
 * Lays out a small window around the menu square and a quit button, and passes commands on to the
 * messenger that opened it. The constructor takes or creates the preferences, builds the views and
 * shows the window, after which MessageReceived runs in the window's own thread. Quit, language,
 * sound and kMsgWindowByBegin messages go on to fTarget, while the two info boxes are answered
 * here. Closing passes through QuitRequested and then the destructor, which stores the frame.
 * Whether fTarget equals the messenger of be_app decides both the extra text lines and whether the
 * program ends with the window.
 */
#include "EventXWindow.h"

#include "Alert.h"
#include "Application.h"
#include "Button.h"
#include "Diagnostics.h"
#include "EventLView.h"
#include "LabelTable.h"
#include "MenuItem.h"
#include "Message.h"
#include "OS.h"
#include "PopUpMenu.h"
#include "Prefs.h"
#include "StringView.h"
#include "ZTLangMenu.h"

const char* const kNotWatchingText = "Not watching: no alarm rings without the panel.";
const char* const kStartPanelText = "Start the panel (/boot/system/Deskbar), then Tesvar.";

EventXWindow::EventXWindow(BRect frame, BMessenger* target, Prefs* prefs)
	: BWindow(frame, "Event-DaemonWin", B_DOCUMENT_WINDOW, B_NOT_ZOOMABLE,
		B_CURRENT_WORKSPACE),
	fTarget(target),
	fWinPrefs(prefs != nullptr ? prefs : new Prefs),
	fBackView(nullptr),
	fMenuView(nullptr)
{
	SetSizeLimits(345, 600, 80, 215);
	// Nothing pulses in this mode.
	SetPulseRate(0);
	fLangMenu = std::make_unique<ZTLangMenu>("Language", "Orvane");
	fLangMenu->MirrorThisList(eLabel);
	if (fLangMenu->InitWithLng.Length() > 6)
		fLangMenu->LoadLangFile(fLangMenu->InitWithLng.String());

	// Only the saved position is used; the size returns to the smallest the limits allow. With the
	// default rectangle (100, 100, 415, 329) the window opens at 100, 100 and is 345 by 80,
	// whatever `frame` said.
	ResizeTo(345, 80);
	MoveTo(fWinPrefs->fPrefsRect.left, fWinPrefs->fPrefsRect.top);

	fBackView = new BView(Bounds().OffsetByCopy(1, 1), "bview", B_FOLLOW_ALL, B_WILL_DRAW);
	fBackView->SetViewColor(216, 216, 216);
	fBackView->SetFontSize(11);
	AddChild(fBackView);

	fMenuView = new EventLView(BRect(10, 4, 30, 24), "inWin");
	fBackView->AddChild(fMenuView);
	if (fMenuView->PopUp() != nullptr) {
		if (BMenuItem* noise = fMenuView->PopUp()->FindItem(kMsgNoise))
			noise->SetMarked(fWinPrefs->fUseSound);
	}

	BRect bounds = fBackView->Bounds();
	auto* quit = new BButton(BRect(bounds.right - 80, 4, bounds.right - 10, 18), "quit", "Quit",
		new BMessage(kMsgRemove), B_FOLLOW_RIGHT | B_FOLLOW_TOP);
	quit->SetFontSize(11);
	fBackView->AddChild(quit);

	// Kept by the program itself, no replicant runs: say so rather than look like a watcher.
	if (be_app != nullptr && fTarget != nullptr && *fTarget == BMessenger(be_app)) {
		fBackView->AddChild(new BStringView(BRect(10, 30, bounds.right - 10, 46),
			"notWatching", kNotWatchingText));
		fBackView->AddChild(new BStringView(BRect(10, 48, bounds.right - 10, 64),
			"startPanel", kStartPanelText));
	}

	// Show() starts the window's thread, so from here on the views may be touched only with the
	// lock held.
	Show();
	if (Lock()) {
		UpdateViewData(nullptr);
		Unlock();
	}
}

EventXWindow::~EventXWindow()
{
	if (fWinPrefs != nullptr) {
		fWinPrefs->fPrefsRect = Frame();
		// PutRect writes through the file that the preferences hold open, so it has to come before
		// reset().
		fWinPrefs->PutRect("prefs_window_rect", &fWinPrefs->fPrefsRect);
		fWinPrefs.reset();
	}
	if (be_app != nullptr)
		be_app->PostMessage(kMsgToolClosed);
}

void EventXWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgRemove:
			// The request only joins this window's own queue, so fTarget still exists for the
			// forward below.
			PostMessage(B_QUIT_REQUESTED);
			if (fTarget != nullptr)
				fTarget->SendMessage(message);
			break;
		case kMsgAbout:
			(new BAlert("Info", "Tesvar  0.942\n\tthe watcher of Orvane's events", "OK"))
				->Go(nullptr);
			break;
		case kMsgRfid:
			(new BAlert("Info", "RFID\n..incoming Message", "OK"))->Go(nullptr);
			break;
		case kLanguageChosen:
			if (fTarget != nullptr)
				fTarget->SendMessage(message);
			break;
		case kMsgNoise:
			// The sound preference is the one the replicant reads: keep it in step.
			fWinPrefs->fUseSound = !fWinPrefs->fUseSound;
			fWinPrefs->Save();
			if (fMenuView != nullptr && fMenuView->PopUp() != nullptr) {
				if (BMenuItem* item = fMenuView->PopUp()->FindItem(kMsgNoise))
					item->SetMarked(fWinPrefs->fUseSound);
			}
			if (fTarget != nullptr)
				fTarget->SendMessage(message);
			break;
		case kMsgWindowByBegin:
			if (fTarget != nullptr)
				fTarget->SendMessage(message);
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

bool EventXWindow::QuitRequested()
{
	diag_printf("rw QuitRequested\n");
	if (fTarget != nullptr)
		fTarget->SendMessage(kMsgToolClosed);
	// The window lingers a tenth of a second (100000 microseconds) after telling the target, and
	// blocks its own messages meanwhile.
	snooze(100000);
	// Opened by the replicant, the window is a tool of the Deskbar, whose application
	// must go on.
	if (be_app != nullptr && fTarget != nullptr && *fTarget == BMessenger(be_app))
		be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void EventXWindow::FrameResized(float, float)
{
	if (fBackView != nullptr)
		fBackView->Invalidate();
}

void EventXWindow::UpdateViewData(BMessage* msg)
{
	if (msg == nullptr) {
		diag_printf("UpdateViewData msg=null\n");
		if (fBackView != nullptr)
			fBackView->Invalidate();
	}
}
