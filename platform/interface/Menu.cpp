/*
 * Keeps a menu's items in order, places and draws them, and turns pointer and key input into
 * opening submenus or choosing an item. Adding or removing an item, like the setters in BMenuItem,
 * ends in _ItemChanged, which repaints the notify view and, once the menu sits in a window, lays
 * the items out again. fSuper and fSuperitem link a submenu to the menu and item above it; the
 * enabled state, the label taken from the marked item and the owner window are found along those
 * links. Opening, closing and handing over the chosen item are left to layer::MenuWindow.
 */
#include "Menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "ControlLook.h"
#include "MenuItem.h"
#include "MenuWindow.h"
#include "Message.h"
#include "Window.h"

namespace {

layer::ArchivableRegistration sRegistration("BMenu", BMenu::Instantiate);

}  // namespace

BMenu::BMenu(const char* name, menu_layout layout)
	:
	BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	fLayout(layout)
{
	SetViewUIColor(B_MENU_BACKGROUND_COLOR);
	SetLowUIColor(B_MENU_BACKGROUND_COLOR);
}

BMenu::BMenu(const char* name, float width, float height)
	:
	BView(BRect(0, 0, width, height), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	fLayout(B_ITEMS_IN_MATRIX)
{
	SetViewUIColor(B_MENU_BACKGROUND_COLOR);
}

BMenu::BMenu(BMessage* archive)
	:
	BView(archive),
	fLayout(B_ITEMS_IN_COLUMN)
{
	int32 layout;
	if (archive != nullptr && archive->FindInt32("_layout", &layout) == B_OK)
		fLayout = menu_layout(layout);
	SetViewUIColor(B_MENU_BACKGROUND_COLOR);
}

BMenu::~BMenu()
{
	// The menu owns its items, and each item deletes its submenu, so the whole tree below goes
	// too. The item destructor does not call back into fItems, which keeps this loop valid.
	for (BMenuItem* item : fItems)
		delete item;
	fItems.clear();
}

BArchivable* BMenu::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BMenu"))
		return nullptr;
	return new BMenu(archive);
}

void BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Items added before there was a window were not laid out, since _ItemChanged skips layout
	// without one. This catches up.
	_LayoutItems();
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An index equal to CountItems() appends. An item that already has a menu is refused, because
	// two menus would both delete it.
	if (item == nullptr || index < 0 || index > CountItems() || item->Menu() != nullptr)
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->_SetMenu(this);
	if (BMenu* submenu = item->Submenu())
		submenu->_SetSuper(this, item);
	// An item that arrives marked must unmark the others in radio mode, just as if SetMarked() had
	// been called on it here.
	if (item->IsMarked())
		_ItemMarked(item);
	_ItemChanged(item);
	return true;
}

bool BMenu::AddItem(BMenu* menu)
{
	return AddItem(menu, CountItems());
}

bool BMenu::AddItem(BMenu* menu, int32 index)
{
	if (menu == nullptr)
		return false;
	auto* item = new BMenuItem(menu);
	if (!AddItem(item, index)) {
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem);
}

// Takes the item out without deleting it: ownership passes to the caller, and with its menu
// cleared the item can be added again elsewhere.
bool BMenu::RemoveItem(BMenuItem* item)
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	if (it == fItems.end())
		return false;
	fItems.erase(it);
	item->_SetMenu(nullptr);
	// The caller may delete the item next, so the selection must not keep pointing at it.
	if (fSelected == item)
		fSelected = nullptr;
	_ItemChanged(nullptr);
	return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item != nullptr)
		RemoveItem(item);
	return item;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// The index stays the same because each removal moves the following items down by one:
		// removing 2 items at index 1 takes the old items 1 and 2.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

bool BMenu::RemoveItem(BMenu* menu)
{
	for (BMenuItem* item : fItems) {
		if (item->Submenu() == menu) {
			RemoveItem(item);
			delete item;
			// Removing the item has invalidated the loop's iterator, so the search has to end
			// here.
			return true;
		}
	}
	return false;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::CountItems() const
{
	return int32(fItems.size());
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

int32 BMenu::IndexOf(BMenu* menu) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[size_t(i)]->Submenu() == menu)
			return i;
	}
	return -1;
}

// Searches depth first: an item is tested before its own submenu, and that submenu before the next
// item. With duplicate commands the first in this order wins.
BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		if (item->Message() != nullptr && item->Message()->what == command)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (BMenuItem* item : fItems) {
		if (strcmp(item->Label(), name) == 0)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(name))
				return found;
		}
	}
	return nullptr;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	// A failure does not stop the loop; the remaining items still get the target and the error is
	// reported at the end. Items inside submenus are not visited.
	status_t status = B_OK;
	for (BMenuItem* item : fItems) {
		if (item->SetTarget(target) != B_OK)
			status = B_ERROR;
	}
	return status;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	status_t status = B_OK;
	for (BMenuItem* item : fItems) {
		if (item->SetTarget(messenger) != B_OK)
			status = B_ERROR;
	}
	return status;
}

void BMenu::SetEnabled(bool enable)
{
	fEnabled = enable;
	_ItemChanged(nullptr);
	// The item that opens this menu counts as disabled when the menu is, so the menu above has to
	// redraw as well.
	if (fSuper != nullptr)
		fSuper->_ItemChanged(fSuperitem);
}

bool BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	// Asks the menu above and not the superitem itself: BMenuItem::IsEnabled() asks its submenu,
	// so the two would call each other without end.
	if (fSuperitem != nullptr && fSuperitem->Menu() != nullptr)
		return fSuperitem->Menu()->IsEnabled();
	return true;
}

void BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	// A label taken from the marked item needs a single mark, so leaving radio mode drops it.
	// SetLabelFromMarked(true) turns radio mode on for the same reason, but switching it off
	// leaves radio mode alone.
	if (!on)
		fLabelFromMarked = false;
}

void BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	if (on)
		fRadioMode = true;
	if (on && fSuperitem != nullptr) {
		if (BMenuItem* marked = FindMarked())
			fSuperitem->SetLabel(marked->Label());
	}
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return nullptr;
}

int32 BMenu::FindMarkedIndex() const
{
	return IndexOf(FindMarked());
}

// Called by SetMarked() and AddItem() once the item is marked. Unmarking the others goes through
// SetMarked(false), which does not come back here, so there is no recursion.
void BMenu::_ItemMarked(BMenuItem* item)
{
	if (fRadioMode) {
		for (BMenuItem* other : fItems) {
			if (other != item && other->IsMarked())
				other->SetMarked(false);
		}
	}
	if (fLabelFromMarked && fSuperitem != nullptr)
		fSuperitem->SetLabel(item->Label());
}

void BMenu::_ItemChanged(BMenuItem*)
{
	if (fNotifyView != nullptr && fNotifyView->Window() != nullptr) {
		// The notify view can belong to another window's looper, so its lock is needed. The wait
		// is limited to 100000 microseconds, a tenth of a second; after that the repaint is
		// skipped, not waited for.
		if (fNotifyView->LockLooperWithTimeout(100000) == B_OK) {
			fNotifyView->Invalidate();
			fNotifyView->UnlockLooper();
		}
	}
	if (Window() != nullptr) {
		_LayoutItems();
		Invalidate();
	}
}

BWindow* BMenu::_OwnerWindow() const
{
	// Climbs from this menu to the top one. The first owner set on the way wins; failing that, a
	// top menu placed directly in a window, and not in a menu window, answers with that window.
	for (const BMenu* menu = this; menu != nullptr; menu = menu->fSuper) {
		if (menu->fOwner != nullptr)
			return menu->fOwner;
		if (menu->fSuper == nullptr && menu->fMenuWindow == nullptr && menu->Window() != nullptr)
			return menu->Window();
	}
	return nullptr;
}

BMenuItem* BMenu::_FindShortcut(uint32 key, uint32 modifiers) const
{
	for (BMenuItem* item : fItems) {
		uint32 itemModifiers = 0;
		char shortcut = item->Shortcut(&itemModifiers);
		uint32 mask = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
		// The caller passes the key in lower case and modifiers already reduced to these four
		// bits, since both are compared for equality. Command is added to the item's side, so a
		// key press without it never matches.
		if (shortcut != 0 && uint32(tolower(uint8(shortcut))) == key
			&& ((itemModifiers | B_COMMAND_KEY) & mask) == modifiers)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->_FindShortcut(key, modifiers))
				return found;
		}
	}
	return nullptr;
}

void BMenu::_LayoutItems()
{
	float y = fLayout == B_ITEMS_IN_ROW ? 0 : 2;
	float x = fLayout == B_ITEMS_IN_ROW ? 2 : 0;
	float widest = 0;
	// The first pass finds the widest content, because column items all share one width; the
	// second pass assigns the frames.
	for (BMenuItem* item : fItems) {
		float width;
		float height;
		item->_GetContentSize(&width, &height);
		widest = std::max(widest, width);
	}
	// The 30 covers the 20 left of the label and the 10 at the right edge that the item's drawing
	// keeps free. A widest content of 20 gives 50, raised to 60; content of 200 with a limit of
	// 100 gives 230, cut to 130.
	float columnWidth = std::max(widest + 30, 60.0f);
	if (fMaxContentWidth > 0)
		columnWidth = std::min(columnWidth, fMaxContentWidth + 30);
	for (BMenuItem* item : fItems) {
		float width;
		float height;
		item->_GetContentSize(&width, &height);
		if (fLayout == B_ITEMS_IN_ROW) {
			BRect bounds = Bounds();
			// Frames include their last pixel, hence the -1: a first item 40 wide runs from 2 to
			// 57 and the next starts at 58.
			item->_SetFrame(BRect(x, bounds.top + 1, x + width + 16 - 1, bounds.bottom - 1));
			x += width + 16;
		} else {
			item->_SetFrame(BRect(1, y, columnWidth, y + height - 1));
			y += height;
		}
	}
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	// The sizes below are read from the item frames, so these must be current even when the menu
	// has no window yet.
	_LayoutItems();
	float w = 0;
	float h = 0;
	if (fLayout == B_ITEMS_IN_ROW) {
		font_height fh;
		GetFontHeight(&fh);
		// A row's height comes from the font alone, because its item frames are derived from the
		// view's bounds and would only repeat the present height.
		h = ceilf(fh.ascent + fh.descent) + 7;
		for (BMenuItem* item : fItems)
			w = std::max(w, item->Frame().right + 2);
	} else {
		for (BMenuItem* item : fItems) {
			w = std::max(w, item->Frame().right + 1);
			h = std::max(h, item->Frame().bottom + 2);
		}
		if (fItems.empty()) {
			w = 60;
			h = 20;
		}
	}
	if (width != nullptr)
		*width = w;
	if (height != nullptr)
		*height = h;
}

void BMenu::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	for (BMenuItem* item : fItems)
		item->_Draw(this, item == fSelected);
	if (fLayout != B_ITEMS_IN_ROW)
		layer::ControlLook::DrawBorder(this, bounds, background, layer::ControlLook::Border::kPlain);
}

BMenuItem* BMenu::_ItemAt(BPoint where) const
{
	for (BMenuItem* item : fItems) {
		if (item->Frame().Contains(where))
			return item;
	}
	return nullptr;
}

void BMenu::_Select(BMenuItem* item)
{
	if (item == fSelected)
		return;
	fSelected = item;
	if (Window() != nullptr)
		Invalidate();
}

BMenuItem* BMenu::_NextSelectable(BMenuItem* from, int32 step) const
{
	int32 count = CountItems();
	int32 index = IndexOf(from);
	for (int32 tries = 0; tries < count; tries++) {
		// Without a current item the search starts at the first or last one, depending on
		// direction. Otherwise it wraps: in a menu of 4, step -1 from index 0 gives (-1 + 4) % 4 =
		// 3. Trying count times ends the search when nothing can be selected.
		if (index < 0)
			index = step > 0 ? 0 : count - 1;
		else
			index = ((index + step) % count + count) % count;
		BMenuItem* item = ItemAt(index);
		if (!item->_IsSeparator() && item->IsEnabled())
			return item;
	}
	return nullptr;
}

void BMenu::_OpenSubmenu(BMenuItem* item, bool selectFirst)
{
	if (fMenuWindow == nullptr || item == nullptr || item->Submenu() == nullptr)
		return;
	// Submenu items start at y 2, so opening 2 higher puts the first one level with the item it
	// belongs to.
	BPoint where = ConvertToScreen(BPoint(item->Frame().right + 1, item->Frame().top - 2));
	layer::MenuWindow::Open(item->Submenu(), where, fMenuWindow, true, nullptr, selectFirst);
}

void BMenu::_Open(BPoint screenWhere, layer::MenuWindow* parent, bool stickyAllowed)
{
	layer::MenuWindow::Open(this, screenWhere, parent, stickyAllowed);
}

void BMenu::_CloseAll()
{
	layer::MenuWindow::CloseAll(nullptr);
}

void BMenu::_ChooseItem(BMenuItem* item)
{
	layer::MenuWindow::CloseAll(item);
}

void BMenu::MouseDown(BPoint where)
{
	BMenuItem* item = _ItemAt(where);
	_Select(item);
	if (item != nullptr && item->Submenu() != nullptr && item->IsEnabled())
		_OpenSubmenu(item);
}

void BMenu::MouseMoved(BPoint where, uint32, const BMessage*)
{
	BMenuItem* item = _ItemAt(where);
	// Leaving all items keeps the selection, so the title of an open submenu stays highlighted
	// while the pointer travels to it.
	if (item == nullptr || item == fSelected)
		return;
	_Select(item);
	if (fMenuWindow == nullptr)
		return;
	if (item->Submenu() != nullptr && item->IsEnabled())
		_OpenSubmenu(item);
	else
		layer::MenuWindow::CloseChildrenOf(fMenuWindow);
}

void BMenu::MouseUp(BPoint where)
{
	BMenuItem* item = _ItemAt(where);
	// Items with a submenu were dealt with on the press; releasing over one neither chooses it nor
	// closes the menu.
	if (item == nullptr || item->Submenu() != nullptr || item->_IsSeparator()
		|| !item->IsEnabled())
		return;
	_ChooseItem(item);
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	// Keys steer the menu only while it is shown in a menu window; elsewhere, and for multi-byte
	// input, the plain view handling applies.
	if (fMenuWindow == nullptr || numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	bool canOpen = fSelected != nullptr && fSelected->Submenu() != nullptr
		&& fSelected->IsEnabled();
	switch (bytes[0]) {
		case B_ESCAPE:
			layer::MenuWindow::CloseInnermost();
			return;
		case B_UP_ARROW:
		case B_DOWN_ARROW:
			if (BMenuItem* next = _NextSelectable(fSelected, bytes[0] == B_DOWN_ARROW ? 1 : -1)) {
				_Select(next);
				layer::MenuWindow::CloseChildrenOf(fMenuWindow);
			}
			return;
		case B_RIGHT_ARROW:
			if (canOpen) {
				_OpenSubmenu(fSelected, true);
				return;
			}
			// With nothing to open to the right, the key moves on to the next title. The title
			// belongs to the outermost open menu, so the loop climbs from a nested submenu to that
			// root.
			for (BMenu* root = this; root != nullptr; root = root->fSuper) {
				if (layer::MenuWindow::IsOpenAsRoot(root)) {
					layer::MenuWindow::OpenTitleBeside(root, 1);
					break;
				}
			}
			return;
		case B_LEFT_ARROW:
			// In a submenu the left arrow steps back one level; in the root menu it goes to the
			// previous title.
			if (!fMenuWindow->IsRoot())
				layer::MenuWindow::CloseInnermost();
			else
				layer::MenuWindow::OpenTitleBeside(this, -1);
			return;
		case B_ENTER:
		case B_SPACE:
			if (canOpen)
				_OpenSubmenu(fSelected, true);
			else if (fSelected != nullptr && fSelected->IsEnabled() && !fSelected->_IsSeparator())
				_ChooseItem(fSelected);
			return;
	}
	BView::KeyDown(bytes, numBytes);
}

status_t get_menu_info(menu_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	*info = menu_info{};
	info->font_size = be_plain_font->Size();
	info->background_color = ui_color(B_MENU_BACKGROUND_COLOR);
	info->separator = 0;
	info->click_to_open = true;
	info->triggers_always_shown = false;
	return B_OK;
}

status_t set_menu_info(menu_info*)
{
	return B_OK;
}
