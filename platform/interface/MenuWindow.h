#ifndef _LAYER_MENU_WINDOW_H
#define _LAYER_MENU_WINDOW_H

#include "Window.h"

class BMenu;
class BMenuItem;

namespace layer {

// The borderless window that shows one open menu. One tree of open menus exists per
// process; choosing an item or clicking elsewhere closes all of it.
class MenuWindow : public BWindow {
public:
	MenuWindow(BMenu* menu, BRect frame, MenuWindow* parent, bool sticky);

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override { return true; }

	BMenu* Menu() const { return fMenu; }

	// Opens `menu` with its top left at a screen point; `parent` is the menu it hangs from.
	static MenuWindow* Open(BMenu* menu, BPoint screenWhere, MenuWindow* parent, bool sticky);
	// Closes every open menu; `chosen` (may be null) is then marked and invoked.
	static void CloseAll(BMenuItem* chosen);
	// Closes the menus hanging from `window`.
	static void CloseChildrenOf(MenuWindow* window);
	static bool IsOpen();

private:
	void _Close();

	BMenu* fMenu;
	MenuWindow* fParent;
	bool fSticky;
	bool fReleasedOnce = false;
	bool fRoot;
};

}  // namespace layer

#endif
