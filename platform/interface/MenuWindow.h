#ifndef _LAYER_MENU_WINDOW_H
#define _LAYER_MENU_WINDOW_H

#include <memory>

#include "Messenger.h"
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

	// Where the menu bar a tree of menus opened from lies, so clicks on its titles reach it.
	struct BarArea {
		BMessenger owner;
		BRect screenFrame;
		BPoint ownerOrigin;  // the owner window's (0, 0) on screen
	};

	// Opens `menu` with its top left at a screen point; `parent` is the menu it hangs from.
	// A root menu opened from a menu bar names the bar's area.
	static MenuWindow* Open(BMenu* menu, BPoint screenWhere, MenuWindow* parent, bool sticky,
		const BarArea* bar = nullptr);
	// Closes every open menu; `chosen` (may be null) is then marked and invoked, once all of
	// them are off the screen.
	static void CloseAll(BMenuItem* chosen);
	// Closes the innermost open menu only.
	static void CloseInnermost();
	// Closes the menus hanging from `window`.
	static void CloseChildrenOf(MenuWindow* window);
	static bool IsOpen();
	// Whether `menu` is the root of the open menus.
	static bool IsOpenAsRoot(const BMenu* menu);

private:
	struct Closing;

	void _Close();
	static void _Finish(const Closing& closing);

	BMenu* fMenu;
	MenuWindow* fParent;
	bool fSticky;
	bool fReleasedOnce = false;
	bool fRoot;
	std::shared_ptr<Closing> fClosing;  // guarded by the tree's lock
};

}  // namespace layer

#endif
