#ifndef EVENT_L_VIEW_H
#define EVENT_L_VIEW_H

#include <memory>

#include "Messenger.h"
#include "View.h"

class BMenu;
class BMenuItem;
class BPopUpMenu;
class ZTLangMenu;

// The watcher's menu square: a click opens the popup menu "PopUpEMenu" with the new event,
// the countdown, the queries, the workspaces, the boot script, the sound, the about box and
// the language. The replicant builds on it; the own window uses it alone.
class EventLView : public BView {
public:
	EventLView(BRect frame, const char* name);
	EventLView(BMessage* archive);
	virtual ~EventLView();

	void AttachedToWindow() override;
	void MouseDown(BPoint where) override;
	void Pulse() override;

	// Sets every label from the label table again.
	virtual void LanguageChanged();

	BPopUpMenu* PopUp() const { return fPopUp.get(); }

protected:
	void Init();
	// Makes the items of the popup, of its submenus and of the language menu deliver to
	// `target`.
	void TargetMenus(const BMessenger& target);

	ZTLangMenu* fLangMenu;  // a submenu of fPopUp, which owns it
	std::unique_ptr<BPopUpMenu> fPopUp;
	BMenuItem* fNewItem;
	BMenuItem* fCountdownItem;
	BMenuItem* fRescanItem;
	BMenuItem* fWarnItem;
	BMenu* fQueryMenu;
	BMenuItem* fQueryItems[5];
	BMenuItem* fRemoveItem;
	BMenuItem* fBootItem;
	BMenu* fWorkspaceMenu;
	BMenuItem* fCurrentItem;
	BMenuItem* fNoiseItem;
	BMenuItem* fAboutItem;
};

// The watcher's message codes.
enum : uint32 {
	kMsgNewEvent = 'Enew',
	kMsgCountdown = 'Evpr',
	kMsgRescan = 'Evp2',
	kMsgQuery1 = 'EQ_1',  // to 'EQ_6': the queries, in the order of their kinds
	kMsgQuery2 = 'EQ_2',
	kMsgQuery3 = 'EQ_3',
	kMsgQuery4 = 'EQ_4',
	kMsgQuery5 = 'EQ_5',
	kMsgQuery6 = 'EQ_6',
	kMsgRemove = 'Evqt',
	kMsgBootScript = 'UBS_',
	kMsgBootScriptOn = 'UBS+',
	kMsgBootScriptOff = 'UBS-',
	kMsgWorkspaceCurrent = 'wsp-',
	kMsgWorkspace1 = 'wsp1',
	kMsgNoise = 'Esnd',
	kMsgAbout = 'Evab',
	kMsgRunner = 'E_RP',
	kMsgToolWindow = 'EvTW',
	kMsgWindowByBegin = 'Ewbb',
	kMsgToolClosed = 'Ervq',
	kMsgRfid = 'RFID',
	kMsgLanguageBroadcast = '_BLC',
};

#endif
