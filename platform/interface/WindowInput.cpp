/*
 * Turns the input messages handed over by DispatchMessage() into calls on views. Mouse events go
 * to the capturing view if there is one and otherwise to the view under the pointer;
 * _HandleMouse() also remembers position and buttons, which the wheel and the capture logic use
 * later. A key press is offered in turn to shortcuts, an open menu, the window's Escape and Enter
 * handling and finally the focus view. A drag lives in fDragMessage until the button goes up, when
 * it is posted to the view below the pointer.
 */
#include "Window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Application.h"
#include "Button.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "MenuWindow.h"
#include "Message.h"
#include "TextControl.h"
#include "TextView.h"
#include "View.h"

// The window's input: mouse routing and capture, keys, the wheel, shortcuts and drops.

namespace {

// Other modifier bits, such as the lock keys, are masked out so that they cannot spoil a shortcut
// match.
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;

}  // namespace

BPoint BWindow::_WindowToView(BView* view, BPoint where) const
{
	// For a view at offset (30,40) in the window, the window point (50,60) becomes (20,20).
	return where - view->_OffsetInWindow();
}

BView* BWindow::_ViewUnder(BPoint where) const
{
	if (!fTopView->Frame().Contains(where))
		return nullptr;
	return fTopView->_ViewAt(where);
}

void BWindow::_HandleMouse(BMessage* message)
{
	BPoint where;
	message->FindPoint("where", &where);
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);
	fMouseWhere = where;
	// A release counts as no buttons down, whatever the message says; _SetMouseEventMask() then
	// refuses a capture asked for inside MouseUp().
	fMouseButtons = message->what == B_MOUSE_UP ? 0 : uint32(buttons);

	const BMessage* drag = fDragMessage.get();
	BView* under = _ViewUnder(where);
	// With the pointer outside the window no view is under it, so the last one gets its
	// B_EXITED_VIEW.
	bool leftWindow = message->GetBool("be:window_exit", false);
	if (leftWindow)
		under = nullptr;

	switch (message->what) {
		case B_MOUSE_DOWN:
		{
			// A click anywhere but in a menu or on the menu bar closes the open menus; the
			// bar itself opens or closes them by the title clicked.
			if (dynamic_cast<layer::MenuWindow*>(this) == nullptr && layer::MenuWindow::IsOpen()
				&& (fKeyMenuBar == nullptr || !fKeyMenuBar->Frame().Contains(where)))
				layer::MenuWindow::CloseAll(nullptr);
			if (!fActive) {
				fActive = true;
				WindowActivated(true);
			}
			BView* target = fMouseCapture != nullptr ? fMouseCapture : under;
			if (target != nullptr)
				target->MouseDown(_WindowToView(target, where));
			break;
		}
		case B_MOUSE_UP:
		{
			BView* target = fMouseCapture != nullptr ? fMouseCapture : under;
			// The capture ends before the hook runs, but the captured view still receives this
			// last event even if the pointer is elsewhere.
			fMouseCapture = nullptr;
			if (target != nullptr)
				target->MouseUp(_WindowToView(target, where));
			if (fDragMessage != nullptr) {
				// Taking the message out ends the drag. The drop goes to the view under the
				// pointer and not to the capturing one, and with no view there it is discarded.
				std::unique_ptr<BMessage> dropped = std::move(fDragMessage);
				BView* dropTarget = _ViewUnder(where);
				if (dropTarget != nullptr) {
					dropped->AddPoint("_drop_point_", ConvertToScreen(where));
					dropped->AddBool("_drop_was_local_", true);
					PostMessage(dropped.get(), dropTarget);
				}
			}
			break;
		}
		case B_MOUSE_MOVED:
		{
			if (fMouseCapture != nullptr) {
				BView* capture = fMouseCapture;
				BPoint local = _WindowToView(capture, where);
				bool inside = capture->Bounds().Contains(local) && !leftWindow;
				bool wasInside = fLastMouseView == capture;
				// The captured view hears of moves outside it too: the first one past its edge
				// reports B_EXITED_VIEW, the following ones B_OUTSIDE_VIEW, and coming back
				// B_ENTERED_VIEW.
				uint32 transit = inside ? (wasInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
					: (wasInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
				fLastMouseView = inside ? capture : nullptr;
				capture->MouseMoved(local, transit, drag);
				break;
			}
			if (under != fLastMouseView) {
				BView* old = fLastMouseView;
				fLastMouseView = under;
				if (old != nullptr)
					old->MouseMoved(_WindowToView(old, where), B_EXITED_VIEW, drag);
				// The exit hook may have removed the new view, in which case _ViewDetached() has
				// cleared fLastMouseView and the view must not be called.
				if (under != nullptr && fLastMouseView == under)
					under->MouseMoved(_WindowToView(under, where), B_ENTERED_VIEW, drag);
			} else if (under != nullptr)
				under->MouseMoved(_WindowToView(under, where), B_INSIDE_VIEW, drag);
			break;
		}
	}
}

// Tries the window's own table, then the key menu bar, then the built-in keys. A true result means
// the key is used up and _HandleKeyDown() stops there.
bool BWindow::_HandleShortcut(uint32 key, uint32 mods)
{
	key = uint32(tolower(int(key)));
	mods &= kShortcutModifiers;
	for (Shortcut& shortcut : fShortcuts) {
		if (shortcut.key == key && shortcut.modifiers == mods) {
			BHandler* target = shortcut.target != nullptr ? shortcut.target : this;
			PostMessage(shortcut.message.get(), target);
			return true;
		}
	}
	if (fKeyMenuBar != nullptr) {
		// The hook runs before the lookup, giving the window a chance to bring its menu items up
		// to date as if the menu were opened.
		MenusBeginning();
		BMenuItem* item = fKeyMenuBar->_FindShortcut(key, mods);
		bool handled = false;
		if (item != nullptr && item->IsEnabled()) {
			item->Invoke();
			handled = true;
		}
		MenusEnded();
		// A matching but disabled item also uses up the key, so a disabled Cut item keeps
		// Command+X from reaching the built-in case below.
		if (handled || item != nullptr)
			return true;
	}
	// The platform's own shortcuts.
	if (mods == B_COMMAND_KEY) {
		switch (key) {
			case 'x':
				// Posted to the window, from where DispatchMessage() passes the edit commands on
				// to the focus view.
				PostMessage(B_CUT, this);
				return true;
			case 'c':
				PostMessage(B_COPY, this);
				return true;
			case 'v':
				PostMessage(B_PASTE, this);
				return true;
			case 'a':
				PostMessage(B_SELECT_ALL, this);
				return true;
			case 'w':
				// A window that cannot be closed still swallows the key.
				if ((fFlags & B_NOT_CLOSABLE) == 0)
					PostMessage(B_QUIT_REQUESTED, this);
				return true;
			case 'q':
				if (be_app != nullptr)
					be_app->PostMessage(B_QUIT_REQUESTED);
				return true;
		}
	}
	return false;
}

void BWindow::_HandleKeyDown(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
		bytes = "";
	int32 mods = 0;
	message->FindInt32("modifiers", &mods);
	int32 rawChar = 0;
	if (message->FindInt32("raw_char", &rawChar) != B_OK)
		rawChar = uint8(bytes[0]);

	if ((mods & B_COMMAND_KEY) != 0 && rawChar != 0
		&& _HandleShortcut(uint32(rawChar), uint32(mods)))
		return;

	// While a menu is open the arrows, Enter, the space bar and Escape work the menu (the
	// menus never take the focus) before they mean anything to the window.
	if (dynamic_cast<layer::MenuWindow*>(this) == nullptr && layer::MenuWindow::IsMenuKey(message)
		&& layer::MenuWindow::PostKey(message))
		return;

	if (bytes[0] == B_ESCAPE && (fFlags & B_CLOSE_ON_ESCAPE) != 0) {
		PostMessage(B_QUIT_REQUESTED, this);
		return;
	}

	if (bytes[0] == B_ENTER && fDefaultButton != nullptr && fDefaultButton->IsEnabled()
		&& !fDefaultButton->IsHidden()) {
		// A free-standing text view takes its own line breaks.
		BTextView* textView = dynamic_cast<BTextView*>(fFocus);
		// Inside a BTextControl the text view leaves Enter to the default button.
		bool textTakesEnter = textView != nullptr && textView->IsEditable()
			&& dynamic_cast<BTextControl*>(textView->Parent()) == nullptr;
		if (!textTakesEnter) {
			fDefaultButton->KeyDown(bytes, int32(strlen(bytes)));
			return;
		}
	}

	// Tab moves the focus from here only when no view has it; otherwise the focus view gets Tab
	// like any other key.
	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, int32(strlen(bytes)));
	else if (bytes[0] == B_TAB)
		_NavigateFocus((mods & B_SHIFT_KEY) == 0);
}

void BWindow::_HandleKeyUp(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
		bytes = "";
	if (fFocus != nullptr)
		fFocus->KeyUp(bytes, int32(strlen(bytes)));
}

void BWindow::_HandleWheel(BMessage* message)
{
	// The position comes from the last mouse event and not from the wheel message.
	BView* target = fMouseCapture != nullptr ? fMouseCapture : _ViewUnder(fMouseWhere);
	if (target != nullptr)
		target->MessageReceived(message);
	else
		MessageReceived(message);
}

void BWindow::_HandleDrop(BMessage* message)
{
	BPoint screen;
	message->FindPoint("_drop_point_", &screen);
	// _HandleMouse() stores the drop point in screen coordinates, so it is converted back before
	// the lookup.
	BView* target = _ViewUnder(ConvertFromScreen(screen));
	if (target != nullptr)
		target->MessageReceived(message);
	else
		MessageReceived(message);
}

// #pragma mark - shortcuts

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, this);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	// A shortcut with the same key and modifiers is replaced, so the table holds no duplicates.
	// The window takes over message; a null one returned above, leaving the table as it was.
	RemoveShortcut(key, modifiers);
	Shortcut shortcut;
	shortcut.key = uint32(tolower(int(key)));
	// Command is implied: 'S' with B_SHIFT_KEY is stored as 's' with Shift and Command.
	// HasShortcut() and RemoveShortcut() normalise in the same way, or they would not find the
	// entry.
	shortcut.modifiers = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
	shortcut.message.reset(message);
	shortcut.target = target;
	fShortcuts.push_back(std::move(shortcut));
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	key = uint32(tolower(int(key)));
	modifiers = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
	for (const Shortcut& shortcut : fShortcuts) {
		if (shortcut.key == key && shortcut.modifiers == modifiers)
			return true;
	}
	return false;
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	key = uint32(tolower(int(key)));
	modifiers = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
	fShortcuts.erase(std::remove_if(fShortcuts.begin(), fShortcuts.end(),
		[&](const Shortcut& s) { return s.key == key && s.modifiers == modifiers; }),
		fShortcuts.end());
}

// #pragma mark - mouse capture and drag

void BWindow::_LastMouse(BPoint* where, uint32* buttons) const
{
	*where = fMouseWhere;
	*buttons = fMouseButtons;
}

void BWindow::_SetMouseEventMask(BView* view, uint32 mask)
{
	// A capture is granted only while a button is down, because the mouse-up is what ends it.
	if ((mask & B_POINTER_EVENTS) != 0 && fMouseButtons != 0)
		fMouseCapture = view;
}

void BWindow::_StartDrag(BView*, BMessage* message)
{
	// The drag keeps its own copy of the message; passing null drops a drag in progress.
	fDragMessage.reset(message != nullptr ? new BMessage(*message) : nullptr);
}
