/*
 * Hosts replicants, views rebuilt from archives, in a row at the top right of the screen and
 * pulses them once a second. The list fItems is shared: the application's thread adds, marks and
 * looks up items, while the window's thread pulses them and deletes their views, with fItemsLock
 * held only around the list itself. Removal takes two steps: RemoveReplicant marks the item and
 * posts a message, then _Drop deletes the view. The pulse count under fPulseLock lets another
 * thread wait until a round of pulses is done.
 */
#include "PanelWindow.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>

#include "Archivable.h"
#include "DeskbarProtocol.h"
#include "Diagnostics.h"
#include "Message.h"
#include "MessageRunner.h"
#include "MimeType.h"
#include "Roster.h"
#include "Screen.h"
#include "View.h"

namespace {

enum : uint32 {
	kMsgPulse = 'dbPU',
	kMsgDrop = 'dbDR',
};

constexpr float kHeight = 21;
constexpr float kInset = 3;
constexpr float kMinWidth = 24;

}  // namespace

PanelWindow::PanelWindow()
	: BWindow(BRect(0, 0, kMinWidth, kHeight), "Deskbar", B_NO_BORDER_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE
			| B_NOT_MINIMIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK,
		B_ALL_WORKSPACES),
	fNextID(1),
	fPulses(0)
{
	// The replicants are pulsed by the panel's own runner, once a second; the window's
	// pulse would come twice as often and keep a polling thread awake.
	SetPulseRate(0);
	fTray = new BView(Bounds(), "tray", B_FOLLOW_ALL, B_WILL_DRAW);
	fTray->SetViewColor(tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_1_TINT));
	AddChild(fTray);
	_Layout();
	_RestartPulses();
}

void PanelWindow::_RestartPulses()
{
	BMessage pulse(kMsgPulse);
	// Replacing the runner starts a new second from this moment, which is what AddReplicant relies
	// on to line up the ticks.
	fPulseRunner = std::make_unique<BMessageRunner>(BMessenger(this), &pulse, 1000000);
}

PanelWindow::~PanelWindow() = default;

// The caller must hold fItemsLock, and the index is good only as long as it does. A name, if
// given, decides alone; the id counts only when the name is null. Items marked as removed are not
// found.
int32 PanelWindow::_Find(const char* name, int32 id) const
{
	for (size_t i = 0; i < fItems.size(); i++) {
		const Item& item = fItems[i];
		if (item.removed)
			continue;
		if ((name != nullptr && item.name == name) || (name == nullptr && item.id == id))
			return int32(i);
	}
	return -1;
}

status_t PanelWindow::AddReplicant(BMessage* archive, int32* id)
{
	const char* addOn = nullptr;
	const char* className = nullptr;
	const char* name = nullptr;
	if (archive == nullptr || archive->FindString("add_on", &addOn) != B_OK
		|| addOn[0] == '\0' || archive->FindString("class", &className) != B_OK
		|| archive->FindString("_name", &name) != B_OK || name[0] == '\0')
		return B_BAD_VALUE;
	// MIME types ignore case, so the comparison does too; another spelling of the signature must
	// meet the same check.
	if (strcasecmp(addOn, deskbar::kWatcherSignature) == 0
		&& !validate_instantiation(archive, deskbar::kWatcherClass)) {
		diag_printf("panel: archive for %s without its class refused\n", addOn);
		return B_NOT_ALLOWED;
	}
	{
		// The name is not looked up again at the insertion below, so calls must come one at a
		// time, as they do from the application's message loop.
		std::lock_guard<std::mutex> guard(fItemsLock);
		if (_Find(name, -1) >= 0)
			return B_NAME_IN_USE;
	}
	// An add-on is an application registered under its signature, never a path.
	if (!BMimeType::IsValid(addOn) || strncasecmp(addOn, "application/", 12) != 0)
		return B_BAD_VALUE;
	// The ref itself is not used; the lookup only establishes that an application is registered
	// for the signature.
	entry_ref executable;
	if (be_roster->FindApp(addOn, &executable) != B_OK)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	// Held from building the view until it is attached and laid out, so the window's thread cannot
	// pulse a half-added item. Each return from here on has to unlock.
	if (!Lock())
		return B_ERROR;
	image_id image = -1;
	BArchivable* object = instantiate_object(archive, &image);
	BView* view = dynamic_cast<BView*>(object);
	// The view's class must come from the add-on, not be one the panel knows itself.
	if (view == nullptr || image < 0) {
		delete object;
		Unlock();
		diag_printf("panel: archive of %s (%s) refused\n", className, addOn);
		return object == nullptr ? B_ERROR : B_NOT_ALLOWED;
	}
	int32 newID;
	{
		std::lock_guard<std::mutex> guard(fItemsLock);
		newID = fNextID++;
		// The view's own name is preferred because _Pulse looks items up by it.
		fItems.push_back({newID, view->Name() != nullptr ? view->Name() : name, view, false});
	}
	view->MoveTo(0, 0);
	fTray->AddChild(view);
	// A replicant that starts a runner of its own as it attaches ticks in step with the
	// pulses from now on, so an idle panel wakes once a second rather than twice.
	_RestartPulses();
	_Layout();
	Unlock();
	if (id != nullptr)
		*id = newID;
	return B_OK;
}

status_t PanelWindow::RemoveReplicant(const char* name, int32 id)
{
	int32 dropped;
	{
		std::lock_guard<std::mutex> guard(fItemsLock);
		int32 index = _Find(name, id);
		if (index < 0)
			return B_NAME_NOT_FOUND;
		// From here on lookups and counts treat the item as gone, though its view still exists.
		// Deleting the view here could pull it away from under its own Pulse on the window's
		// thread.
		fItems[size_t(index)].removed = true;
		dropped = fItems[size_t(index)].id;
	}
	// Carries the id, not the index or the name: by the time it is handled, indexes may have
	// shifted and the name may belong to a new item.
	BMessage drop(kMsgDrop);
	drop.AddInt32("id", dropped);
	PostMessage(&drop);
	return B_OK;
}

bool PanelWindow::HasReplicant(const char* name, int32 id) const
{
	std::lock_guard<std::mutex> guard(fItemsLock);
	return _Find(name, id) >= 0;
}

int32 PanelWindow::CountReplicants() const
{
	std::lock_guard<std::mutex> guard(fItemsLock);
	return int32(std::count_if(fItems.begin(), fItems.end(),
		[](const Item& item) { return !item.removed; }));
}

status_t PanelWindow::ReplicantID(const char* name, int32* id) const
{
	std::lock_guard<std::mutex> guard(fItemsLock);
	int32 index = _Find(name, -1);
	if (index < 0)
		return B_NAME_NOT_FOUND;
	*id = fItems[size_t(index)].id;
	return B_OK;
}

status_t PanelWindow::PostToReplicant(const char* name, BMessage* message)
{
	BView* view = nullptr;
	{
		std::lock_guard<std::mutex> guard(fItemsLock);
		int32 index = _Find(name, -1);
		if (index < 0)
			return B_NAME_NOT_FOUND;
		view = fItems[size_t(index)].view;
	}
	return PostMessage(message, view);
}

status_t PanelWindow::ReplicantFrame(const char* name, BRect* frame)
{
	BView* view = nullptr;
	{
		std::lock_guard<std::mutex> guard(fItemsLock);
		int32 index = _Find(name, -1);
		if (index < 0)
			return B_NAME_NOT_FOUND;
		view = fItems[size_t(index)].view;
	}
	// fItemsLock has been released by now. AddReplicant takes it while holding the window's lock,
	// so taking the two the other way round could deadlock.
	if (!Lock())
		return B_ERROR;
	*frame = view->ConvertToParent(view->Bounds());
	*frame = fTray->ConvertToParent(*frame);
	Unlock();
	return B_OK;
}

void PanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgPulse:
			_Pulse();
			break;
		case kMsgDrop:
			_Drop(message->GetInt32("id", -1));
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

void PanelWindow::_Pulse()
{
	// Works on a copy, because a replicant may ask for its own removal while being pulsed, and
	// that needs fItemsLock. The pointers stay valid, since _Drop runs on this same thread.
	std::vector<BView*> views;
	{
		std::lock_guard<std::mutex> guard(fItemsLock);
		for (const Item& item : fItems) {
			if (!item.removed)
				views.push_back(item.view);
		}
	}
	// A view removed by an earlier view's pulse is still attached until its drop message
	// comes; it is not pulsed again.
	for (BView* view : views) {
		if (HasReplicant(view->Name(), -1) && (view->Flags() & B_PULSE_NEEDED) != 0)
			view->Pulse();
	}
	// Counted only after the views have been pulsed, so a waiter that sees the new number knows
	// the whole round is done.
	std::lock_guard<std::mutex> guard(fPulseLock);
	fPulses++;
	fPulsed.notify_all();
}

void PanelWindow::_Drop(int32 id)
{
	BView* view = nullptr;
	{
		std::lock_guard<std::mutex> guard(fItemsLock);
		auto found = std::find_if(fItems.begin(), fItems.end(),
			[id](const Item& item) { return item.id == id; });
		if (found == fItems.end())
			return;
		view = found->view;
		// Taken off the list before the view is deleted, so that no lookup can hand out a dangling
		// pointer. An id that is no longer listed is ignored.
		fItems.erase(found);
	}
	view->RemoveSelf();
	delete view;
	_Layout();
}

void PanelWindow::_Layout()
{
	// Needs the window's lock. A frame covers Width() + 1 pixels, so two views of width 15 land at
	// x = 3 and 22, x ends at 41 and the bar's width is 40, leaving the same inset after the last
	// view. Views marked as removed keep their place until _Drop.
	float x = kInset;
	std::vector<BView*> views;
	{
		std::lock_guard<std::mutex> guard(fItemsLock);
		for (const Item& item : fItems)
			views.push_back(item.view);
	}
	for (BView* view : views) {
		BRect frame = view->Frame();
		float top = std::max(0.0f, std::floor((kHeight - frame.Height()) / 2));
		view->MoveTo(x, top);
		x += frame.Width() + 1 + kInset;
	}
	float width = std::max(kMinWidth, x - 1);
	ResizeTo(width, kHeight);
	BRect screen = BScreen(this).Frame();
	// Keeps the right edge at the screen's: with screen.right 1919 and a width of 40, the bar
	// starts at 1879.
	MoveTo(screen.right - width, screen.top);
	fTray->Invalidate();
}

bool PanelWindow::QuitRequested()
{
	return true;
}

int64 PanelWindow::Pulses() const
{
	std::lock_guard<std::mutex> guard(fPulseLock);
	return fPulses;
}

bool PanelWindow::WaitForPulses(int64 count, bigtime_t timeout)
{
	// Returns true at once if the count has already been reached, false when the timeout passes
	// first. It must not be called on the window's thread, which is the one that handles the
	// pulses.
	std::unique_lock<std::mutex> guard(fPulseLock);
	return fPulsed.wait_for(guard, std::chrono::microseconds(timeout),
		[&] { return fPulses >= count; });
}
