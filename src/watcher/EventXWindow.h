#ifndef EVENT_X_WINDOW_H
#define EVENT_X_WINDOW_H

#include <memory>

#include "Messenger.h"
#include "Window.h"

class EventLView;
class Prefs;
class ZTLangMenu;

// The watcher's own small window, for when the Deskbar does not take the replicant: the
// menu square and a "Quit" button. Nothing pulses in it, so no alarm fires; kept by the
// program itself it says so, and how to start the panel. The replicant opens it as its tool
// window too, without those lines.
class EventXWindow : public BWindow {
public:
	// Takes `target` (who opened it) and `prefs` (a fresh Prefs when null).
	EventXWindow(BRect frame, BMessenger* target, Prefs* prefs);
	virtual ~EventXWindow();

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void FrameResized(float width, float height) override;
	virtual void UpdateViewData(BMessage* msg);

	std::unique_ptr<BMessenger> fTarget;
	std::unique_ptr<Prefs> fWinPrefs;
	BView* fBackView;
	EventLView* fMenuView;
	std::unique_ptr<ZTLangMenu> fLangMenu;
};

// The lines of the program's own window.
extern const char* const kNotWatchingText;
extern const char* const kStartPanelText;

#endif
