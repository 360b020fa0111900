#include "MenuWindow.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "HostDisplay.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "PopUpMenu.h"

namespace layer {

namespace {

const uint32 kMsgCloseMenu = B_FOURCC('_', 'M', 'C', 'L');
const uint32 kMsgMenusEnded = B_FOURCC('_', 'M', 'N', 'E');
const uint32 kMsgTakePointer = B_FOURCC('_', 'M', 'T', 'P');

std::mutex sLock;
std::vector<MenuWindow*> sChain;  // root first

}  // namespace

MenuWindow::MenuWindow(BMenu* menu, BRect frame, MenuWindow* parent, bool sticky)
	:
	BWindow(frame, menu->Name() != nullptr ? menu->Name() : "menu", B_NO_BORDER_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE | B_AVOID_FOCUS
			| B_ASYNCHRONOUS_CONTROLS),
	fMenu(menu),
	fParent(parent),
	fSticky(sticky),
	fRoot(parent == nullptr)
{
	menu->MoveTo(0, 0);
	menu->ResizeTo(frame.Width(), frame.Height());
	AddChild(menu);
	menu->_SetMenuWindow(this);
}

MenuWindow* MenuWindow::Open(BMenu* menu, BPoint where, MenuWindow* parent, bool sticky)
{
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
	if (frame.right > screen.right)
		frame.OffsetBy(screen.right - frame.right, 0);
	if (frame.bottom > screen.bottom)
		frame.OffsetBy(0, screen.bottom - frame.bottom);
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);
	auto* window = new MenuWindow(menu, frame, parent, sticky);
	{
		std::lock_guard<std::mutex> guard(sLock);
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

void MenuWindow::CloseChildrenOf(MenuWindow* window)
{
	std::vector<MenuWindow*> closing;
	{
		std::lock_guard<std::mutex> guard(sLock);
		auto it = std::find(sChain.begin(), sChain.end(), window);
		if (it == sChain.end())
			return;
		closing.assign(it + 1, sChain.end());
		sChain.erase(it + 1, sChain.end());
	}
	for (MenuWindow* child : closing)
		child->PostMessage(kMsgCloseMenu, child);
}

void MenuWindow::CloseAll(BMenuItem* chosen)
{
	std::vector<MenuWindow*> closing;
	{
		std::lock_guard<std::mutex> guard(sLock);
		closing.swap(sChain);
	}
	if (closing.empty())
		return;
	BMenu* root = closing.front()->Menu();
	root->_SetChosen(chosen);
	if (chosen != nullptr && chosen->Menu() != nullptr && chosen->Menu()->IsRadioMode())
		chosen->SetMarked(true);
	for (auto it = closing.rbegin(); it != closing.rend(); ++it)
		(*it)->PostMessage(kMsgCloseMenu, *it);
}

void MenuWindow::_Close()
{
	// The menu this one hung from takes the pointer back, when it stays open.
	if (fParent != nullptr) {
		std::lock_guard<std::mutex> guard(sLock);
		if (std::find(sChain.begin(), sChain.end(), fParent) != sChain.end())
			fParent->PostMessage(kMsgTakePointer, fParent);
	}
	BMenu* menu = fMenu;
	if (menu->Window() == this)
		RemoveChild(menu);
	menu->_SetMenuWindow(nullptr);
	menu->_Select(nullptr);
	if (fRoot) {
		BMenuItem* chosen = menu->_ChosenItem();
		menu->_SetChosen(nullptr);
		if (BPopUpMenu* popUp = dynamic_cast<BPopUpMenu*>(menu)) {
			popUp->_Closed(chosen);
		} else {
			if (chosen != nullptr)
				chosen->Invoke();
			BMenuBar* bar = nullptr;
			for (BMenu* super = menu; super != nullptr && bar == nullptr;
					super = super->Supermenu())
				bar = dynamic_cast<BMenuBar*>(super);
			if (bar != nullptr) {
				if (BWindow* owner = bar->_OwnerWindow()) {
					BMessage ended(kMsgMenusEnded);
					ended.AddPointer("bar", bar);
					owner->PostMessage(&ended, owner);
				}
			}
		}
	}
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
				for (MenuWindow* window : sChain) {
					if (window != this && window->Frame().Contains(screen))
						other = window;
				}
			}
			if (other != nullptr) {
				BMessage forward(*message);
				forward.ReplacePoint("where", screen - other->Frame().LeftTop());
				other->PostMessage(&forward, other);
				return;
			}
			if (message->what == B_MOUSE_DOWN) {
				CloseAll(nullptr);
				return;
			}
			if (message->what == B_MOUSE_UP) {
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
			const char* bytes = nullptr;
			if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
				&& bytes[0] == B_ESCAPE) {
				CloseAll(nullptr);
				return;
			}
			break;
		}
		default:
			break;
	}
	if (message->what == B_MOUSE_UP)
		fReleasedOnce = true;
	BWindow::DispatchMessage(message, handler);
}

}  // namespace layer
