/*
 * Models one entry of a menu: an archivable invoker with a label, shortcut, enabled and marked
 * state and an optional submenu. The owning menu records itself and the item's rectangle here,
 * then measures and draws the item through virtual hooks that a special kind of item can replace.
 */
#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <string>

#include "Archivable.h"
#include "Invoker.h"
#include "Rect.h"

class BMenu;
class BView;

class BMenuItem : public BArchivable, public BInvoker {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	BMenuItem(BMenu* menu, BMessage* message = nullptr);
	BMenuItem(BMessage* archive);
	virtual ~BMenuItem();

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* archive, bool deep = true) const override;

	virtual void SetLabel(const char* name);
	virtual void SetEnabled(bool enable);
	virtual void SetMarked(bool mark);
	virtual void SetShortcut(char shortcut, uint32 modifiers);

	const char* Label() const;
	bool IsEnabled() const;
	bool IsMarked() const { return fMarked; }
	char Shortcut(uint32* modifiers = nullptr) const;

	BMenu* Submenu() const { return fSubmenu; }
	BMenu* Menu() const { return fMenu; }
	BRect Frame() const { return fFrame; }

	// Overrides the invoker's virtual method, so a call through a BInvoker pointer also lands
	// here.
	status_t Invoke(BMessage* message = nullptr) override;

	// Layer: how menus lay out and draw their items.
	virtual bool _IsSeparator() const { return false; }
	virtual void _GetContentSize(float* width, float* height);
	virtual void _Draw(BView* menuView, bool selected);
	void _SetMenu(BMenu* menu) { fMenu = menu; }
	void _SetFrame(BRect frame) { fFrame = frame; }
	// A field shows this item's label; it is told when the label changes.
	void _SetFieldView(BView* view) { fFieldView = view; }

private:
	std::string fLabel;
	BMenu* fSubmenu = nullptr;  // owned
	// The menu holding this item, null until _SetMenu. It is a back pointer, while fSubmenu points
	// down to the menu this item opens.
	BMenu* fMenu = nullptr;
	BRect fFrame;
	BView* fFieldView = nullptr;
	char fShortcut = 0;
	uint32 fModifiers = 0;
	bool fEnabled = true;
	bool fMarked = false;
};

#include "SeparatorItem.h"

#endif
