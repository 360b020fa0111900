/*
 * Shows a menu as a bar of titles, opens their menus below it and moves between them by pointer or
 * keyboard. _OpenSubmenu starts a tracking phase with MenusBeginning(), and _MenuClosed ends it
 * with MenusEnded() once no menu is open. While tracking, MouseMoved switches titles and records
 * in fOpenedByHover which menu it opened, which MouseDown then uses to decide whether a click
 * closes it.
 */
#include "MenuBar.h"

#include <cmath>

#include "MenuItem.h"
#include "MenuWindow.h"
#include "Message.h"
#include "Window.h"

namespace {

layer::ArchivableRegistration sRegistration("BMenuBar", BMenuBar::Instantiate);

}  // namespace

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	:
	BMenu(name, layout)
{
	SetResizingMode(resizingMode);
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
	if (resizeToFit) {
		font_height fh;
		GetFontHeight(&fh);
		// The same height that BMenu::GetPreferredSize() gives a row: a font 14.2 high is rounded
		// up to 15 and becomes 22.
		ResizeTo(frame.Width(), ceilf(fh.ascent + fh.descent) + 7);
	}
}

BMenuBar::BMenuBar(BMessage* archive)
	:
	BMenu(archive)
{
}

BMenuBar::~BMenuBar() = default;

BArchivable* BMenuBar::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BMenuBar"))
		return nullptr;
	return new BMenuBar(archive);
}

void BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	_SetOwnerWindow(Window());
	// The first bar attached becomes the window's key menu bar; later ones leave it in place.
	if (Window()->KeyMenuBar() == nullptr)
		Window()->SetKeyMenuBar(this);
	// A bar wider than its window ends at the window's edge.
	BRect bounds = Window()->Bounds();
	if (Frame().right > bounds.right)
		ResizeTo(bounds.right - Frame().left, Bounds().Height());
	_LayoutItems();
}

void BMenuBar::DetachedFromWindow()
{
	// Only the bar that holds the role gives it up, so detaching a second bar does not take it
	// from the first.
	if (Window() != nullptr && Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(nullptr);
	BMenu::DetachedFromWindow();
}

void BMenuBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	SetHighColor(background);
	FillRect(bounds);
	// Items are drawn over the filled background and the edge lines last. Row items leave out the
	// top and bottom pixel rows, which is where these lines go.
	BMenu::Draw(updateRect);
	SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	StrokeLine(bounds.LeftTop(), bounds.RightTop());
	SetHighColor(tint_color(background, B_DARKEN_2_TINT));
	StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
}

void BMenuBar::_OpenSubmenu(BMenuItem* item, bool selectFirst)
{
	if (item == nullptr || item->Submenu() == nullptr || Window() == nullptr)
		return;
	// Going from one title to another while tracking must not announce the menus again;
	// MenusBeginning() and MenusEnded() stay paired.
	if (!fTracking) {
		fTracking = true;
		Window()->MenusBeginning();
	}
	_Select(item);
	BPoint where = ConvertToScreen(BPoint(item->Frame().left, Bounds().bottom + 1));
	// The area describes the bar in screen coordinates and carries messengers for the bar and its
	// window, so the menu window needs no direct access to either view.
	layer::MenuWindow::BarArea area;
	area.owner = BMessenger(Window());
	area.bar = BMessenger(this, Window());
	area.screenFrame = ConvertToScreen(Bounds());
	area.ownerOrigin = Window()->ConvertToScreen(BPoint(0, 0));
	layer::MenuWindow::Open(item->Submenu(), where, nullptr, true, &area, selectFirst);
}

void BMenuBar::MessageReceived(BMessage* message)
{
	if (message->what != layer::MenuWindow::kMsgOpenTitle) {
		BMenu::MessageReceived(message);
		return;
	}
	// The keyboard moves from the open menu to the next title beside it that has one.
	const void* root = nullptr;
	int32 step = message->GetInt32("step", 1);
	// The menu may have closed since the message was sent, so it is acted on only if its root is
	// still open.
	if (message->FindPointer("root", const_cast<void**>(&root)) != B_OK
		|| !layer::MenuWindow::IsOpenAsRoot(static_cast<const BMenu*>(root)))
		return;
	BMenuItem* from = nullptr;
	for (BMenuItem* item : fItems) {
		if (item->Submenu() == root)
			from = item;
	}
	if (from == nullptr)
		return;
	BMenuItem* next = from;
	// Titles without a menu are passed over. With menus at titles 0 and 2 only, a step of 1 from
	// title 0 skips 1 and opens 2; coming back to the starting title ends the search.
	for (int32 tries = 0; tries < CountItems(); tries++) {
		next = _NextSelectable(next, step < 0 ? -1 : 1);
		if (next == nullptr || next == from)
			return;
		if (next->Submenu() != nullptr) {
			fOpenedByHover = nullptr;
			_OpenSubmenu(next, true);
			return;
		}
	}
}

void BMenuBar::MouseDown(BPoint where)
{
	fPointer = where;
	fPointerKnown = true;
	BMenuItem* item = _ItemAt(where);
	bool open = layer::MenuWindow::IsOpen();
	if (item == nullptr || !item->IsEnabled()) {
		if (open)
			layer::MenuWindow::CloseAll(nullptr);
		return;
	}
	// The open menu's own title closes it, unless the pointer has just opened it on the way;
	// any other title opens its menu at once.
	BMenu* hovered = fOpenedByHover;
	// The hover mark lasts for one click: the first click on a title opened by hovering leaves its
	// menu open, the next one closes it.
	fOpenedByHover = nullptr;
	if (item->Submenu() != nullptr && layer::MenuWindow::IsOpenAsRoot(item->Submenu())) {
		if (hovered != item->Submenu())
			layer::MenuWindow::CloseAll(nullptr);
		return;
	}
	if (item->Submenu() != nullptr) {
		_OpenSubmenu(item);
		return;
	}
	if (open)
		layer::MenuWindow::CloseAll(nullptr);
	item->Invoke();
}

// Stays empty to keep BMenu::MouseUp() from choosing the title a second time, as MouseDown has
// already invoked it.
void BMenuBar::MouseUp(BPoint)
{
}

void BMenuBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	// Only a pointer that moved switches menus: the display reports one that stands still
	// when a menu takes the pointer over, and the keyboard may have opened another menu.
	bool moved = !fPointerKnown || where != fPointer;
	fPointer = where;
	fPointerKnown = true;
	// The position is stored before this return, so later moves are compared with where the
	// pointer really was, even outside tracking.
	if (!fTracking || !moved)
		return;
	BMenuItem* item = _ItemAt(where);
	if (item != nullptr && item != _Selected() && item->Submenu() != nullptr
		&& item->IsEnabled()) {
		fOpenedByHover = item->Submenu();
		_OpenSubmenu(item);
	}
}

void BMenuBar::_MenuClosed()
{
	// If another menu is open by now, the bar is still in use and tracking has to go on.
	if (layer::MenuWindow::IsOpen())
		return;
	_Select(nullptr);
	if (fTracking) {
		fTracking = false;
		if (Window() != nullptr)
			Window()->MenusEnded();
	}
}
