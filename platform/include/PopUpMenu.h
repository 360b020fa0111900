#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include "Menu.h"

class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	BPopUpMenu(BMessage* archive);
	virtual ~BPopUpMenu();

	static BArchivable* Instantiate(BMessage* archive);

	// Shows the menu with its top left at a screen point. Synchronous: waits and returns the
	// chosen item (nullptr when none), invoking it when deliversMessage is set. Asynchronous:
	// returns nullptr at once and the chosen item delivers its message.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
		bool async = false);
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
		bool async = false);

	void SetAsyncAutoDestruct(bool on) { fAutoDestruct = on; }
	bool AsyncAutoDestruct() const { return fAutoDestruct; }

	// Layer: the menu window closed.
	void _Closed(BMenuItem* chosen);

private:
	bool fAutoDestruct = false;
	bool fDelivers = true;
	bool fAsync = false;
};

#endif
