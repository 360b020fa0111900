/*
 * Shows each open menu in a borderless window of its own and keeps the open ones in one
 * process-wide chain, root first, under a single lock. Open() appends to the chain. The closing
 * functions first take windows out of it and then post each a close message, so _Close() runs
 * while that window handles its own messages. When a whole tree closes, its windows share a
 * counter, and the one that brings it to zero calls _Finish(), which passes the chosen item on.
 * DispatchMessage() sends pointer and key events on to the menu or menu bar they belong to.
 */
#include "MenuWindow.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "HostDisplay.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "PopUpMenu.h"
#include "WindowRegistry.h"

namespace layer {

namespace {

const uint32 kMsgCloseMenu = B_FOURCC('_', 'M', 'C', 'L');
const uint32 kMsgMenusEnded = B_FOURCC('_', 'M', 'N', 'E');
const uint32 kMsgTakePointer = B_FOURCC('_', 'M', 'T', 'P');

// Guards sChain, sBar and each window's fClosing. It is not recursive, so it must be released
// before calling anything that takes it, such as CloseAll() or PostKey().
std::mutex sLock;
std::vector<MenuWindow*> sChain;  // root first
std::optional<MenuWindow::BarArea> sBar;  // of the open tree, when a menu bar opened it

}  // namespace

// The menus one CloseAll() takes down; the last of them to leave the screen finishes.
struct MenuWindow::Closing {
	// Set to the number of windows before the first close message is posted; each _Close() then
	// takes one off.
	std::atomic<size_t> left{0};
	BMenu* root = nullptr;
	BMenuItem* chosen = nullptr;
};

MenuWindow::MenuWindow(BMenu* menu, BRect frame, MenuWindow* parent, bool sticky,
	bool selectFirst)
	:
	BWindow(frame, menu->Name() != nullptr ? menu->Name() : "menu", B_NO_BORDER_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE | B_AVOID_FOCUS
			| B_ASYNCHRONOUS_CONTROLS),
	fMenu(menu),
	fSticky(sticky),
	fRoot(parent == nullptr)
{
	menu->MoveTo(0, 0);
	menu->ResizeTo(frame.Width(), frame.Height());
	AddChild(menu);
	menu->_SetMenuWindow(this);
	if (selectFirst)
		menu->_Select(menu->_NextSelectable(nullptr, 1));
}

MenuWindow* MenuWindow::Open(BMenu* menu, BPoint where, MenuWindow* parent, bool sticky,
	const BarArea* bar, bool selectFirst)
{
	// A new root replaces the whole tree, while a submenu replaces only what hung from its parent,
	// so the chain stays one path without siblings.
	if (parent == nullptr)
		CloseAll(nullptr);
	else
		CloseChildrenOf(parent);
	menu->_LayoutItems();
	float width;
	float height;
	menu->GetPreferredSize(&width, &height);
	BRect screen = HostDisplay::Get()->ScreenFrame();
	BRect frame(where.x, where.y, where.x + width, where.y + height);
	// Right and bottom are fitted before left and top, so a menu larger than the screen keeps its
	// top left corner in view. With a screen ending at 799, a menu 200 wide at x = 700 ends at
	// 900, moves by -101 and starts at 599.
	if (frame.right > screen.right)
		frame.OffsetBy(screen.right - frame.right, 0);
	if (frame.bottom > screen.bottom)
		frame.OffsetBy(0, screen.bottom - frame.bottom);
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);
	auto* window = new MenuWindow(menu, frame, parent, sticky, selectFirst);
	{
		// The bar's area and the chain change under one lock, so OpenTitleBeside() cannot find the
		// new root without its bar.
		std::lock_guard<std::mutex> guard(sLock);
		if (parent == nullptr) {
			if (bar != nullptr)
				sBar = *bar;
			else
				sBar.reset();
		}
		sChain.push_back(window);
	}
	window->Show();
	return window;
}

bool MenuWindow::IsOpen()
{
	std::lock_guard<std::mutex> guard(sLock);
	return !sChain.empty();
}

bool MenuWindow::IsOpenAsRoot(const BMenu* menu)
{
	std::lock_guard<std::mutex> guard(sLock);
	return !sChain.empty() && sChain.front()->Menu() == menu;
}

bool MenuWindow::IsMenuKey(const BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[1] != '\0')
		return false;
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	// Shift is not tested, so Shift with an arrow still works the menu.
	if ((uint32(modifiers) & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) != 0)
		return false;
	switch (bytes[0]) {
		case B_UP_ARROW:
		case B_DOWN_ARROW:
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW:
		case B_ENTER:
		case B_SPACE:
		case B_ESCAPE:
			return true;
		default:
			return false;
	}
}

bool MenuWindow::PostKey(const BMessage* message)
{
	std::lock_guard<std::mutex> guard(sLock);
	if (sChain.empty())
		return false;
	BMessage copy(*message);
	// Posting under the lock keeps the window alive: it quits only after it has been taken out of
	// the chain.
	sChain.back()->PostMessage(&copy, sChain.back());
	return true;
}

void MenuWindow::OpenTitleBeside(const BMenu* root, int32 step)
{
	BMessenger bar;
	{
		std::lock_guard<std::mutex> guard(sLock);
		// The root is compared under the lock because the tree may have closed, or another opened,
		// since the caller handled its key.
		if (!sBar.has_value() || sChain.empty() || sChain.front()->Menu() != root)
			return;
		bar = sBar->bar;
	}
	BMessage open(kMsgOpenTitle);
	open.AddPointer("root", root);
	open.AddInt32("step", step);
	bar.SendMessage(&open, static_cast<BHandler*>(nullptr), 0);
}

void MenuWindow::CloseChildrenOf(MenuWindow* window)
{
	std::vector<MenuWindow*> closing;
	{
		std::lock_guard<std::mutex> guard(sLock);
		auto it = std::find(sChain.begin(), sChain.end(), window);
		if (it == sChain.end())
			return;
		// With root, A and B open, closing the children of root leaves only root in the chain and
		// posts to A and B.
		closing.assign(it + 1, sChain.end());
		sChain.erase(it + 1, sChain.end());
	}
	for (MenuWindow* child : closing)
		child->PostMessage(kMsgCloseMenu, child);
}

void MenuWindow::CloseAll(BMenuItem* chosen)
{
	auto closing = std::make_shared<Closing>();
	std::vector<MenuWindow*> windows;
	{
		std::lock_guard<std::mutex> guard(sLock);
		// Emptying the chain under the lock gives the whole tree to one caller. A second
		// CloseAll() finds nothing and returns, so an item is not invoked twice.
		windows.swap(sChain);
		sBar.reset();
		for (MenuWindow* window : windows)
			window->fClosing = closing;
	}
	if (windows.empty())
		return;
	closing->left = windows.size();
	closing->root = windows.front()->Menu();
	closing->chosen = chosen;
	if (chosen != nullptr && chosen->Menu() != nullptr && chosen->Menu()->IsRadioMode())
		chosen->SetMarked(true);
	// Each window handles the message in its own thread, so the counter, not this order, decides
	// which one finishes.
	for (auto it = windows.rbegin(); it != windows.rend(); ++it)
		(*it)->PostMessage(kMsgCloseMenu, *it);
}

void MenuWindow::CloseInnermost()
{
	MenuWindow* innermost = nullptr;
	{
		std::lock_guard<std::mutex> guard(sLock);
		// A lone root goes through CloseAll() instead, which sets fClosing so that _Finish() runs
		// and a waiting Go() is released. A submenu closed here finishes nothing.
		if (sChain.size() > 1) {
			innermost = sChain.back();
			sChain.pop_back();
		}
	}
	if (innermost != nullptr)
		innermost->PostMessage(kMsgCloseMenu, innermost);
	else
		CloseAll(nullptr);
}

void MenuWindow::_Finish(const Closing& closing)
{
	BMenu* menu = closing.root;
	BMenuItem* chosen = closing.chosen;
	if (BPopUpMenu* popUp = dynamic_cast<BPopUpMenu*>(menu)) {
		// The pop-up decides whether to invoke the item and may delete itself, so nothing may
		// touch it after this call.
		popUp->_Closed(chosen);
		return;
	}
	// The chosen item's handler may close the bar's window (Quit, Close) and its menus with
	// it: nothing of them is touched once the item has gone out.
	BMenuBar* bar = nullptr;
	for (BMenu* super = menu; super != nullptr && bar == nullptr; super = super->Supermenu())
		bar = dynamic_cast<BMenuBar*>(super);
	// A messenger can still be tested after its window has gone, which a plain pointer could not.
	BMessenger owner;
	if (bar != nullptr) {
		if (BWindow* window = bar->_OwnerWindow())
			owner = BMessenger(window);
	}
	if (chosen != nullptr)
		chosen->Invoke();
	if (owner.IsValid()) {
		BMessage ended(kMsgMenusEnded);
		// The pointer is only carried as a value here; the bar may no longer exist.
		ended.AddPointer("bar", bar);
		owner.SendMessage(&ended);
	}
}

void MenuWindow::_Close()
{
	std::shared_ptr<Closing> closing;
	{
		std::lock_guard<std::mutex> guard(sLock);
		closing = fClosing;
	}
	BMenu* menu = fMenu;
	// A window deletes the views still attached to it when it goes, so the menu is taken out to
	// outlive it.
	if (menu->Window() == this)
		RemoveChild(menu);
	menu->_SetMenuWindow(nullptr);
	menu->_Select(nullptr);
	// Off the screen and out of the window list before the chosen item's message goes out,
	// so a question its handler asks is never covered by the menu.
	if (_Host() != nullptr)
		_Host()->Hide();
	{
		// Hiding let go of the pointer: the innermost menu still open takes it back, be it
		// the one this hung from or one opened in this one's place.
		std::lock_guard<std::mutex> guard(sLock);
		if (!sChain.empty())
			sChain.back()->PostMessage(kMsgTakePointer, sChain.back());
	}
	WindowRegistry::Remove(this);
	// fetch_sub() returns the count before the subtraction: three windows get 3, 2 and 1, and only
	// the one that gets 1 finishes.
	if (closing != nullptr && closing->left.fetch_sub(1, std::memory_order_acq_rel) == 1)
		_Finish(*closing);
	// Quit() deletes the window, so it has to come last.
	Quit();
}

void MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case kMsgCloseMenu:
			_Close();
			return;
		case kMsgTakePointer:
		{
			bool open;
			{
				std::lock_guard<std::mutex> guard(sLock);
				// Another menu may have opened, or this one closed, since the message was posted;
				// only the present innermost menu takes the pointer.
				open = std::find(sChain.begin(), sChain.end(), this) != sChain.end()
					&& sChain.back() == this;
			}
			if (open && _Host() != nullptr)
				_Host()->Show();
			return;
		}
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
		{
			BPoint where;
			message->FindPoint("where", &where);
			if (Bounds().Contains(where))
				break;
			// Outside this menu: another open menu may lie there.
			BPoint screen = ConvertToScreen(where);
			MenuWindow* other = nullptr;
			{
				std::lock_guard<std::mutex> guard(sLock);
				// The loop runs on after a match, so where menus overlap the innermost one wins.
				for (MenuWindow* window : sChain) {
					if (window != this && window->Frame().Contains(screen))
						other = window;
				}
			}
			if (other != nullptr) {
				BMessage forward(*message);
				// The point is converted to the other window's coordinates: screen (150, 90) over
				// a window at (120, 80) becomes (30, 10).
				forward.ReplacePoint("where", screen - other->Frame().LeftTop());
				other->PostMessage(&forward, other);
				return;
			}
			if (message->what != B_MOUSE_UP) {
				// A click on the bar's titles is the bar's to judge, and passing over them
				// switches menus there.
				std::optional<BarArea> bar;
				{
					std::lock_guard<std::mutex> guard(sLock);
					if (sBar.has_value() && sBar->screenFrame.Contains(screen))
						bar = sBar;
				}
				if (bar.has_value()) {
					BMessage forward(*message);
					forward.ReplacePoint("where", screen - bar->ownerOrigin);
					// If the send fails, a press goes on to close the menus like a click anywhere
					// else.
					if (bar->owner.SendMessage(&forward, static_cast<BHandler*>(nullptr), 0) == B_OK)
						return;
				}
			}
			if (message->what == B_MOUSE_DOWN) {
				CloseAll(nullptr);
				return;
			}
			if (message->what == B_MOUSE_UP) {
				// In a sticky menu the first release outside only sets the flag and the next
				// closes the tree; otherwise the first one closes it.
				if (fSticky && !fReleasedOnce)
					fReleasedOnce = true;
				else
					CloseAll(nullptr);
				return;
			}
			break;
		}
		case B_KEY_DOWN:
		{
			if (!IsMenuKey(message))
				break;
			const char* bytes = message->GetString("bytes", "");
			// Escape closes the innermost menu, whichever window received the key.
			if (bytes[0] == B_ESCAPE) {
				CloseInnermost();
				return;
			}
			bool open;
			bool innermost;
			{
				std::lock_guard<std::mutex> guard(sLock);
				open = std::find(sChain.begin(), sChain.end(), this) != sChain.end();
				innermost = open && sChain.back() == this;
			}
			// A menu on its way out drops the key; one below the innermost passes it on.
			if (innermost)
				fMenu->KeyDown(bytes, 1);
			else if (open)
				PostKey(message);
			return;
		}
		default:
			break;
	}
	// A release inside the menu counts as the first too, so a later one outside closes even a
	// sticky menu.
	if (message->what == B_MOUSE_UP)
		fReleasedOnce = true;
	BWindow::DispatchMessage(message, handler);
}

}  // namespace layer
