/*
 * Holds one menu entry's label, shortcut, mark and enabled state, draws it, and sends its message
 * when invoked. Setters report to the menu the item is in, which then lays out and repaints; a
 * marked item also lets the menu unmark its neighbours first. The menu asks _GetContentSize for
 * the size, assigns the frame and later calls _Draw, so the margins in these places must agree.
 */
#include "MenuItem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ControlLook.h"
#include "Menu.h"
#include "Message.h"
#include "Window.h"

namespace {

layer::ArchivableRegistration sRegistration("BMenuItem", BMenuItem::Instantiate);

// Command is shown as Alt and is added without a test, because an item with a shortcut always
// carries it: 's' with Shift reads "Shift+Alt+S".
std::string ShortcutText(char shortcut, uint32 modifiers)
{
	std::string text;
	if ((modifiers & B_CONTROL_KEY) != 0)
		text += "Ctrl+";
	if ((modifiers & B_OPTION_KEY) != 0)
		text += "Win+";
	if ((modifiers & B_SHIFT_KEY) != 0)
		text += "Shift+";
	text += "Alt+";
	// The cast keeps characters above 127 from reaching toupper() as negative values, which it
	// does not accept.
	text += char(toupper(uint8(shortcut)));
	return text;
}

}  // namespace

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	:
	BInvoker(message, nullptr),
	fLabel(label != nullptr ? label : ""),
	fShortcut(shortcut),
	fModifiers(shortcut != 0 ? (modifiers | B_COMMAND_KEY) : 0)
{
}

BMenuItem::BMenuItem(BMenu* menu, BMessage* message)
	:
	BInvoker(message, nullptr),
	fLabel(menu != nullptr && menu->Name() != nullptr ? menu->Name() : ""),
	fSubmenu(menu)
{
	if (menu != nullptr)
		menu->_SetSuper(nullptr, this);
}

BMenuItem::BMenuItem(BMessage* archive)
	:
	BArchivable(archive)
{
	const char* label = nullptr;
	if (archive != nullptr && archive->FindString("_label", &label) == B_OK && label != nullptr)
		fLabel = label;
	BMessage message;
	if (archive != nullptr && archive->FindMessage("_msg", &message) == B_OK)
		SetMessage(new BMessage(message));
	bool value;
	// Archive() writes this field only for disabled items and "_marked" only for marked ones, so a
	// missing field leaves the default in place.
	if (archive != nullptr && archive->FindBool("_disable", &value) == B_OK)
		fEnabled = !value;
	if (archive != nullptr && archive->FindBool("_marked", &value) == B_OK)
		fMarked = value;
}

BMenuItem::~BMenuItem()
{
	// The item owns its submenu, and through it all the items below.
	delete fSubmenu;
}

BArchivable* BMenuItem::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BMenuItem"))
		return nullptr;
	return new BMenuItem(archive);
}

status_t BMenuItem::Archive(BMessage* archive, bool deep) const
{
	status_t status = BArchivable::Archive(archive, deep);
	if (status != B_OK)
		return status;
	archive->AddString("_label", fLabel.c_str());
	if (Message() != nullptr)
		archive->AddMessage("_msg", Message());
	if (!fEnabled)
		archive->AddBool("_disable", true);
	if (fMarked)
		archive->AddBool("_marked", true);
	return B_OK;
}

void BMenuItem::SetLabel(const char* name)
{
	fLabel = name != nullptr ? name : "";
	if (fMenu != nullptr)
		fMenu->_ItemChanged(this);
	// A menu field's own item is in no menu, so nothing else would repaint the field when its text
	// changes.
	if (fFieldView != nullptr && fFieldView->Window() != nullptr)
		fFieldView->Invalidate();
}

void BMenuItem::SetEnabled(bool enable)
{
	if (enable == fEnabled)
		return;
	fEnabled = enable;
	if (fMenu != nullptr)
		fMenu->_ItemChanged(this);
}

void BMenuItem::SetMarked(bool mark)
{
	if (mark == fMarked)
		return;
	// The new state is stored before the menu is told, so FindMarked() can already find this item.
	// The early return above makes repeated calls harmless and spares the menu a new layout.
	fMarked = mark;
	if (fMenu != nullptr) {
		if (mark)
			fMenu->_ItemMarked(this);
		fMenu->_ItemChanged(this);
	}
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = shortcut != 0 ? (modifiers | B_COMMAND_KEY) : 0;
	if (fMenu != nullptr)
		fMenu->_ItemChanged(this);
}

const char* BMenuItem::Label() const
{
	return fLabel.c_str();
}

bool BMenuItem::IsEnabled() const
{
	// Three things must agree: the item's own flag, its submenu and the menu it is in, which in
	// turn asks the menus above it.
	if (!fEnabled)
		return false;
	if (fSubmenu != nullptr && !fSubmenu->IsEnabled())
		return false;
	return fMenu == nullptr || fMenu->IsEnabled();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (!IsEnabled())
		return B_NOT_ALLOWED;
	BMessage* source = message != nullptr ? message : Message();
	if (source == nullptr)
		return B_BAD_VALUE;
	// The extra fields go into a copy, so neither the item's stored message nor the caller's
	// gathers another "when" and "source" with each call. "index" is present only for an item
	// inside a menu.
	BMessage copy(*source);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	if (fMenu != nullptr)
		copy.AddInt32("index", fMenu->IndexOf(this));
	// A target set on the item comes first. Without one the message goes to the window that owns
	// the menu, and if there is none the call fails with B_BAD_HANDLER.
	if (Messenger().IsValid())
		return BInvoker::Invoke(&copy);
	BWindow* window = fMenu != nullptr ? fMenu->_OwnerWindow() : nullptr;
	if (window == nullptr)
		return B_BAD_HANDLER;
	return window->PostMessage(&copy, window);
}

void BMenuItem::_GetContentSize(float* width, float* height)
{
	BFont font(be_plain_font);
	if (fMenu != nullptr)
		fMenu->GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	float textWidth = ceilf(font.StringWidth(fLabel.c_str()));
	// The 20 separates label and shortcut. A label 50.3 wide with a shortcut 40 wide gives 51 + 20
	// + 40 = 111, and a submenu in a column adds 16 for its arrow, making 127.
	if (fShortcut != 0)
		textWidth += 20 + ceilf(font.StringWidth(ShortcutText(fShortcut, fModifiers).c_str()));
	if (fSubmenu != nullptr && (fMenu == nullptr || fMenu->Layout() != B_ITEMS_IN_ROW))
		textWidth += 16;
	*width = textWidth;
	*height = ceilf(fh.ascent + fh.descent) + 6;
}

void BMenuItem::_Draw(BView* view, bool selected)
{
	BRect frame = fFrame;
	// A selected but disabled item keeps the normal background, so it does not look as if it could
	// be chosen.
	rgb_color background = ui_color(selected && IsEnabled()
		? B_MENU_SELECTED_BACKGROUND_COLOR : B_MENU_BACKGROUND_COLOR);
	view->SetHighColor(background);
	view->FillRect(frame);
	font_height fh;
	view->GetFontHeight(&fh);
	float baseline = floorf((frame.top + frame.bottom - ceilf(fh.ascent + fh.descent)) / 2
		+ ceilf(fh.ascent)) + 1;
	bool row = fMenu != nullptr && fMenu->Layout() == B_ITEMS_IN_ROW;
	// In a row, 8 on each side makes up the 16 that the layout adds to the width. In a column, 20
	// leaves room for the tick mark.
	float x = frame.left + (row ? 8 : 20);
	rgb_color text = ui_color(selected ? B_MENU_SELECTED_ITEM_TEXT_COLOR : B_MENU_ITEM_TEXT_COLOR);
	if (!IsEnabled())
		text = layer::ControlLook::DisabledLabelColor(ui_color(B_MENU_BACKGROUND_COLOR));
	view->SetHighColor(text);
	view->SetLowColor(background);
	if (fMarked && !row) {
		view->SetPenSize(2);
		float cy = floorf((frame.top + frame.bottom) / 2);
		view->StrokeLine(BPoint(frame.left + 6, cy), BPoint(frame.left + 9, cy + 3));
		view->StrokeLine(BPoint(frame.left + 9, cy + 3), BPoint(frame.left + 14, cy - 4));
		// The view is shared by all items of the menu, so pen size and, further down, drawing mode
		// are set back for the next one.
		view->SetPenSize(1);
	}
	view->SetDrawingMode(B_OP_OVER);
	view->DrawString(fLabel.c_str(), BPoint(x, baseline));
	if (fShortcut != 0 && !row) {
		std::string shortcut = ShortcutText(fShortcut, fModifiers);
		float width = view->StringWidth(shortcut.c_str());
		view->DrawString(shortcut.c_str(),
			BPoint(frame.right - 10 - width - (fSubmenu != nullptr ? 16 : 0), baseline));
	}
	view->SetDrawingMode(B_OP_COPY);
	if (fSubmenu != nullptr && !row) {
		float cy = floorf((frame.top + frame.bottom) / 2);
		// The arrow spans 12 to 8 before the right edge, inside the space reserved by
		// _GetContentSize; titles in a row have neither.
		view->FillTriangle(BPoint(frame.right - 12, cy - 4), BPoint(frame.right - 12, cy + 4),
			BPoint(frame.right - 8, cy));
	}
}
