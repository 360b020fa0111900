/*
 * Opens a pop-up menu and, for a synchronous call, blocks the caller until the menu has closed.
 * Go() records a wait before opening; _Closed() finds it by menu, stores the choice and wakes the
 * caller. An asynchronous Go() records nothing and returns null at once, so the choice shows only
 * through the item's own message.
 */
#include "PopUpMenu.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "MenuItem.h"
#include "MenuWindow.h"
#include "Message.h"

namespace {

layer::ArchivableRegistration sRegistration("BPopUpMenu", BPopUpMenu::Instantiate);

// Waits of synchronous Go() calls, by menu.
struct GoWait {
	std::mutex lock;
	std::condition_variable done;
	bool closed = false;
	BMenuItem* chosen = nullptr;
};

std::mutex sWaitsLock;
std::vector<std::pair<BPopUpMenu*, std::shared_ptr<GoWait>>> sWaits;

}  // namespace

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout)
	:
	BMenu(name, layout)
{
	SetRadioMode(radioMode);
	if (labelFromMarked)
		SetLabelFromMarked(true);
}

BPopUpMenu::BPopUpMenu(BMessage* archive)
	:
	BMenu(archive)
{
}

BPopUpMenu::~BPopUpMenu() = default;

BArchivable* BPopUpMenu::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BPopUpMenu"))
		return nullptr;
	return new BPopUpMenu(archive);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return Go(where, deliversMessage, openAnyway, BRect(), async);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, BRect,
	bool async)
{
	fDelivers = deliversMessage;
	fAsync = async;
	std::shared_ptr<GoWait> wait;
	if (!async) {
		wait = std::make_shared<GoWait>();
		std::lock_guard<std::mutex> guard(sWaitsLock);
		// Recorded before the menu opens, so that even a menu closed at once finds its waiter.
		sWaits.emplace_back(this, wait);
	}
	_Open(where, nullptr, openAnyway);
	if (async)
		return nullptr;
	std::unique_lock<std::mutex> guard(wait->lock);
	// The predicate covers both a close that came before this wait and a spurious wake-up.
	wait->done.wait(guard, [&] { return wait->closed; });
	return wait->chosen;
}

void BPopUpMenu::_Closed(BMenuItem* chosen)
{
	std::shared_ptr<GoWait> wait;
	{
		std::lock_guard<std::mutex> guard(sWaitsLock);
		for (auto it = sWaits.begin(); it != sWaits.end(); ++it) {
			if (it->first == this) {
				wait = it->second;
				sWaits.erase(it);
				break;
			}
		}
	}
	// The item's handler may delete this menu (with the field or window that holds it).
	const bool destructs = wait == nullptr && fAsync && fAutoDestruct;
	// Invoked before the waiter is woken, so the item has gone out by the time Go() returns.
	if (chosen != nullptr && fDelivers)
		chosen->Invoke();
	if (wait != nullptr) {
		std::lock_guard<std::mutex> guard(wait->lock);
		wait->chosen = chosen;
		wait->closed = true;
		wait->done.notify_all();
		// A synchronous Go() may still be running in this object, so it is not deleted here.
		return;
	}
	if (destructs)
		delete this;
}
