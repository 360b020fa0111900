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
	MenuWindow(BMenu* menu, BRect frame, MenuWindow* parent, bool sticky, bool selectFirst);

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override { return true; }

	BMenu* Menu() const { return fMenu; }
	bool IsRoot() const { return fRoot; }

	// Where the menu bar a tree of menus opened from lies, so that the pointer on its titles
	// reaches it while a menu holds the pointer.
	struct BarArea {
		BMessenger owner;
		BMessenger bar;  // the bar itself, asked to open another title's menu
		BRect screenFrame;
		BPoint ownerOrigin;  // the owner window's (0, 0) on screen
	};

	// Opens `menu` with its top left at a screen point; `parent` is the menu it hangs from.
	// A root menu opened from a menu bar names the bar's area. A menu opened by the keyboard
	// starts with its first item that can be chosen selected.
	static MenuWindow* Open(BMenu* menu, BPoint screenWhere, MenuWindow* parent, bool sticky,
		const BarArea* bar = nullptr, bool selectFirst = false);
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

	// The keys that work open menus: the arrows, Enter, the space bar and Escape.
	static bool IsMenuKey(const BMessage* message);
	// Hands a key to the innermost open menu; false when none is open.
	static bool PostKey(const BMessage* message);
	// Asks the menu bar the open menus came from to open the menu of the title `step`
	// places beside the one whose menu `root` is; nothing when they came from no bar.
	static void OpenTitleBeside(const BMenu* root, int32 step);

	// Message to a menu bar: open the title beside "root" by "step" places.
	static const uint32 kMsgOpenTitle = B_FOURCC('_', 'M', 'O', 'T');

private:
	struct Closing;

	void _Close();
	static void _Finish(const Closing& closing);

	BMenu* fMenu;
	bool fSticky;
	bool fReleasedOnce = false;
	bool fRoot;
	std::shared_ptr<Closing> fClosing;  // guarded by the tree's lock
};

}  // namespace layer

#endif
