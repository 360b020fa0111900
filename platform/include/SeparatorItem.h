/*
 * Declares the menu item that reports itself as a separator and overrides its own size and
 * drawing.
 */
#ifndef _SEPARATOR_ITEM_H
#define _SEPARATOR_ITEM_H

#include "MenuItem.h"

#ifndef _SEPARATOR_ITEM_CLASS
#define _SEPARATOR_ITEM_CLASS
class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	BSeparatorItem(BMessage* archive);
	virtual ~BSeparatorItem();

	static BArchivable* Instantiate(BMessage* archive);

	void SetEnabled(bool enable) override;
	/* Lets menu code recognise a separator without a cast. */
	bool _IsSeparator() const override { return true; }
	void _GetContentSize(float* width, float* height) override;
	void _Draw(BView* menuView, bool selected) override;
};

#endif

#endif
