#ifndef _MENU_FIELD_H
#define _MENU_FIELD_H

#include <string>

#include "Menu.h"
#include "View.h"

class BMenuBar;
class BMenuItem;

// A label and a button that opens a menu; the button shows the marked item or the menu's name.
class BMenuField : public BView {
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		bool fixedSize, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BMenuField();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void GetPreferredSize(float* width, float* height) override;

	BMenu* Menu() const { return fMenu; }
	BMenuBar* MenuBar() const { return nullptr; }
	BMenuItem* MenuItem() const;

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool on);
	bool IsEnabled() const { return fEnabled; }
	virtual void SetAlignment(alignment label) { fAlignment = label; }
	alignment Alignment() const { return fAlignment; }
	virtual void SetDivider(float position);
	float Divider() const { return fDivider; }

	// Layer: the text the button shows.
	const char* _ButtonText() const;
	BRect _ButtonFrame() const;
	void _MenuChanged();

private:
	std::string fLabel;
	BMenu* fMenu;  // owned
	BMenuItem* fMenuItem;  // owned; its label is what the button shows
	float fDivider;
	alignment fAlignment = B_ALIGN_LEFT;
	bool fEnabled = true;
	bool fFixedSize = false;
};

#endif
