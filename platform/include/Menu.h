#ifndef _MENU_H
#define _MENU_H

#include <vector>

#include "Messenger.h"
#include "View.h"

class BMenuItem;
class BWindow;

namespace layer {
class MenuWindow;
}

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

struct menu_info {
	float font_size;
	font_family f_family;
	font_style f_style;
	rgb_color background_color;
	int32 separator;
	bool click_to_open;
	bool triggers_always_shown;
};

// A list of items. Items are owned by their menu, submenus by their items.
class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	BMenu(const char* name, float width, float height);
	BMenu(BMessage* archive);
	virtual ~BMenu();

	static BArchivable* Instantiate(BMessage* archive);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void GetPreferredSize(float* width, float* height) override;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* menu);
	bool AddItem(BMenu* menu, int32 index);
	bool AddSeparatorItem();
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	bool RemoveItem(BMenu* menu);

	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* menu) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindItem(const char* name) const;

	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);
	virtual void SetEnabled(bool enable);
	virtual void SetRadioMode(bool on);
	virtual void SetTriggersEnabled(bool) {}
	virtual void SetMaxContentWidth(float width) { fMaxContentWidth = width; }
	void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const { return fLabelFromMarked; }
	bool IsEnabled() const;
	bool IsRadioMode() const { return fRadioMode; }

	BMenuItem* FindMarked() const;
	int32 FindMarkedIndex() const;
	BMenu* Supermenu() const { return fSuper; }
	BMenuItem* Superitem() const { return fSuperitem; }
	menu_layout Layout() const { return fLayout; }

	// Layer: what items, bars, fields and windows use.
	void _ItemChanged(BMenuItem* item);
	void _SetSuper(BMenu* super, BMenuItem* item) { fSuper = super; fSuperitem = item; }
	BMenuItem* _FindShortcut(uint32 key, uint32 modifiers) const;
	// The window whose handlers receive the messages of items without a target.
	BWindow* _OwnerWindow() const;
	void _SetOwnerWindow(BWindow* window) { fOwner = window; }
	void _ChooseItem(BMenuItem* item);
	BMenuItem* _ItemAt(BPoint where) const;
	void _LayoutItems();
	void _Select(BMenuItem* item);
	BMenuItem* _Selected() const { return fSelected; }
	// The next item `step` places on from `from` (from either end for none), wrapping, that
	// can be chosen: no separator, enabled. Null when there is none.
	BMenuItem* _NextSelectable(BMenuItem* from, int32 step) const;
	void _ItemMarked(BMenuItem* item);
	// Opens this menu in a menu window at a screen point.
	void _Open(BPoint screenWhere, layer::MenuWindow* parent, bool stickyAllowed);
	void _CloseAll();
	layer::MenuWindow* _MenuWindow() const { return fMenuWindow; }
	void _SetMenuWindow(layer::MenuWindow* window) { fMenuWindow = window; }
	// A view that shows this menu's marked item and is redrawn when it changes.
	void _SetNotifyView(BView* view) { fNotifyView = view; }
	BView* _NotifyView() const { return fNotifyView; }

protected:
	// The keyboard opens a submenu with its first item selected.
	virtual void _OpenSubmenu(BMenuItem* item, bool selectFirst = false);

	std::vector<BMenuItem*> fItems;  // owned
	menu_layout fLayout;
	BMenuItem* fSelected = nullptr;

private:
	friend class BMenuBar;
	BMenu* fSuper = nullptr;
	BMenuItem* fSuperitem = nullptr;
	BWindow* fOwner = nullptr;
	layer::MenuWindow* fMenuWindow = nullptr;
	BView* fNotifyView = nullptr;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	bool fEnabled = true;
	float fMaxContentWidth = 0;
};

status_t get_menu_info(menu_info* info);
status_t set_menu_info(menu_info* info);

#endif
