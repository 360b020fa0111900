#ifndef _MENU_BAR_H
#define _MENU_BAR_H

#include "Menu.h"

enum menu_bar_border {
	B_BORDER_FRAME,
	B_BORDER_CONTENTS,
	B_BORDER_EACH_ITEM
};

// The window's row of menus; the first one attached becomes the window's key menu bar.
class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	BMenuBar(BMessage* archive);
	virtual ~BMenuBar();

	static BArchivable* Instantiate(BMessage* archive);

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MessageReceived(BMessage* message) override;

	virtual void SetBorder(menu_bar_border border) { fBorder = border; }
	menu_bar_border Border() const { return fBorder; }

	// Layer: a menu of this bar closed.
	void _MenuClosed();

protected:
	void _OpenSubmenu(BMenuItem* item, bool selectFirst = false) override;

private:
	menu_bar_border fBorder = B_BORDER_FRAME;
	bool fTracking = false;
	BMenu* fOpenedByHover = nullptr;  // a click on its title keeps it open
	BPoint fPointer;  // where the pointer was last seen over the bar
	bool fPointerKnown = false;
};

#endif
