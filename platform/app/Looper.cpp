/*
 * Runs a message loop that hands each message to one of the looper's handlers. _Loop takes a
 * message from the LooperCore, locks the looper and calls _DispatchOne, which resolves the token,
 * runs the filters and calls DispatchMessage. The creating thread holds the lock until Run gives
 * it up, and messages are dispatched only under that lock. The core is shared, so it outlives the
 * looper and lets Quit wait for the loop's thread after the looper is deleted. Handlers are listed
 * but not owned, while filters are owned.
 */
#include "Looper.h"

#include <algorithm>
#include <thread>

#include "HandlerRegistry.h"
#include "LooperCore.h"
#include "Message.h"
#include "MessageFilter.h"
#include "Messenger.h"

using layer::LooperCore;

BLooper::BLooper(const char* name, int32, int32)
	: BHandler(name)
{
	_InitData(name);
}

BLooper::BLooper(BMessage* archive)
	: BHandler(archive)
{
	_InitData(nullptr);
}

void BLooper::_InitData(const char*)
{
	fPreferred = nullptr;
	fWindow = nullptr;
	fRunCalled = false;
	fTerminating = false;
	fOwnThread = false;
	// The core must exist before AddHandler, because _SetLooper asks it for the port to put in the
	// registry.
	fCore = layer::LooperCore::Create(this);
	// A new looper belongs to the thread that made it until Run.
	fCore->Lock().Lock();
	// The looper is its own first handler, at index 0.
	AddHandler(this);
}

BLooper::~BLooper()
{
	// Closed first, so that threads waiting for the lock are refused when they get it and find the
	// core no longer alive.
	fCore->Close();
	fCurrentMessage.reset();
	for (BHandler* handler : fHandlers) {
		handler->fLooperIndex = -1;
		// Handlers are detached, not deleted. Without this they would keep a pointer to a looper
		// that is gone.
		if (handler != this)
			handler->_SetLooper(nullptr);
	}
	fHandlers.clear();
	// Cleared before the BHandler destructor runs, as that looks at fLooper.
	_SetLooper(nullptr);
	fCommonFilters.clear();
	// Whoever deleted the looper may hold its lock; others find it dead once they get it.
	while (fCore->Lock().IsLocked())
		fCore->Lock().Unlock();
}

BArchivable* BLooper::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BLooper"))
		return nullptr;
	return new BLooper(archive);
}

status_t BLooper::Archive(BMessage* into, bool deep) const
{
	return BHandler::Archive(into, deep);
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	// Naming `this` sends the message to the looper itself; a null handler would send it to the
	// preferred handler.
	return PostMessage(&message, this, nullptr);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, this, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	int32 token = B_PREFERRED_TOKEN;
	if (handler != nullptr) {
		// The handler must belong to this looper: its registered port has to equal ours. A handler
		// without a looper has port 0 and is refused too.
		if (layer::HandlerRegistry::LooperPort(handler->_Token()) != _PortID())
			return B_MISMATCHED_VALUES;
		token = handler->_Token();
	}
	BMessenger messenger;
	messenger._SetAddress(current_team(), _PortID(), token);
	if (replyTo != nullptr)
		return messenger.SendMessage(message, replyTo);
	// The cast picks the overload that takes a reply handler.
	return messenger.SendMessage(message, static_cast<BHandler*>(nullptr));
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case LooperCore::kQuitLoop:
			// Only sets the flag; _Loop sees it once this dispatch returns.
			fTerminating = true;
			break;
		case B_QUIT_REQUESTED:
			// Only a quit request aimed at the looper itself can end it. For another handler it is
			// an ordinary message.
			if (handler == this) {
				bool quit = QuitRequested();
				// The reply goes out before Quit, and it is sent for a refusal too, so a waiting
				// sender learns the answer either way.
				if (message->IsSourceWaiting()) {
					BMessage reply(B_REPLY);
					reply.AddBool("result", quit);
					message->SendReply(&reply);
				}
				if (quit)
					Quit();
				break;
			}
			handler->MessageReceived(message);
			break;
		default:
			handler->MessageReceived(message);
			break;
	}
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
	return fCurrentMessage.get();
}

BMessage* BLooper::DetachCurrentMessage()
{
	// The caller now owns the message. _DispatchOne's final reset then has nothing to delete.
	return fCurrentMessage.release();
}

bool BLooper::IsMessageWaiting() const
{
	return fCore->IsMessageWaiting();
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() == this)
		return;
	// A handler of another looper is left where it is; it must be removed there first.
	if (handler->Looper() != nullptr)
		return;
	handler->fLooperIndex = int32(fHandlers.size());
	fHandlers.push_back(handler);
	handler->_SetLooper(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this)
		return false;
	const int32 index = IndexOf(handler);
	if (index < 0)
		return false;
	fHandlers.erase(fHandlers.begin() + index);
	// Handlers behind it keep their old, now too high, positions; IndexOf mends them.
	handler->fLooperIndex = -1;
	if (fPreferred == handler)
		fPreferred = nullptr;
	// Only this looper's handlers forget it; others are not ours to change.
	for (BHandler* other = handler->fFirstReferrer; other != nullptr;) {
		// Read before _LinkNext, which clears fNextReferrer when it takes `other` out of the list.
		BHandler* next = other->fNextReferrer;
		if (other->fLooper == this)
			other->_LinkNext(nullptr);
		other = next;
	}
	// This also sets the registered port to 0, so messages still queued for the handler no longer
	// find it.
	handler->_SetLooper(nullptr);
	handler->_LinkNext(nullptr);
	return true;
}

int32 BLooper::CountHandlers() const
{
	return int32(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= int32(fHandlers.size()))
		return nullptr;
	return fHandlers[size_t(index)];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	if (handler == nullptr || handler->fLooper != this || handler->fLooperIndex < 0)
		return -1;
	// The stored index is a hint that can only be too high. With four handlers, removing the one
	// at 1 leaves the last with index 3 though it now sits at 2; the list has three entries, so
	// the search starts at 2, finds it and stores 2.
	const size_t index = size_t(handler->fLooperIndex);
	if (index < fHandlers.size() && fHandlers[index] == handler)
		return int32(index);
	// Handlers only ever move forward in the list, and seldom far.
	for (size_t i = std::min(index, fHandlers.size()); i-- > 0;) {
		if (fHandlers[i] == handler) {
			handler->fLooperIndex = int32(i);
			return int32(i);
		}
	}
	return -1;
}

BHandler* BLooper::PreferredHandler() const
{
	return fPreferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	// A preferred handler must be one of ours; null makes the looper itself the receiver again.
	if (handler != nullptr && handler->Looper() != this)
		return;
	fPreferred = handler;
}

// Starts the loop once; a second call returns B_BAD_THREAD_ID. It must be called by the thread
// that holds the constructor's lock.
thread_id BLooper::Run()
{
	if (fRunCalled)
		return B_BAD_THREAD_ID;
	fRunCalled = true;
	fOwnThread = true;
	std::thread thread(&BLooper::_ThreadEntry, fCore);
	// The looper deletes itself on its own thread, so nobody is left to join it; Quit
	// from another thread waits for it to finish instead.
	thread.detach();
	// The lock is still held here, so the new thread cannot dispatch or delete the looper yet.
	// After Unlock it can, which is why the id sits in a local.
	thread_id id = fCore->WaitForThread();
	Unlock();
	return id;
}

// Takes its own reference to the core, because the core is still needed after the looper is
// deleted.
void BLooper::_ThreadEntry(std::shared_ptr<layer::LooperCore> core)
{
	core->SetThread(find_thread(nullptr));
	BLooper* looper = core->Looper();
	looper->_Loop();
	// The loop ends holding the lock; the destructor gives it up.
	delete looper;
	// Comes after the delete, so that WaitFinished in Quit returns only when the looper is gone.
	core->MarkFinished();
}

// Runs the loop on the calling thread and returns when it ends, without deleting the looper.
// fOwnThread stays false, so a Quit from another thread does not wait.
void BLooper::_RunLoopHere()
{
	fRunCalled = true;
	fCore->SetThread(find_thread(nullptr));
	// Run on the thread that made the looper: the constructor's lock is given up here.
	while (fCore->Lock().IsLocked())
		Unlock();
	_Loop();
	// _Loop came back holding the lock, so it is released here.
	Unlock();
	fTerminating = false;
}

bool BLooper::_Terminating() const
{
	return fTerminating;
}

void BLooper::_Loop()
{
	while (true) {
		std::unique_ptr<BMessage> message;
		int32 token;
		bool remote;
		// Waiting happens without the lock, so other threads can use the looper meanwhile. When no
		// more messages will come, the lock is taken because callers expect to hold it after the
		// loop.
		if (!fCore->Next(&message, &token, &remote)) {
			Lock();
			return;
		}
		if (!Lock())
			return;
		_DispatchOne(message.release(), token, remote);
		// Returns with the lock still held, and messages left in the queue are not dispatched.
		if (fTerminating)
			return;
		Unlock();
	}
}

void BLooper::_DispatchOne(BMessage* message, int32 token, bool remote)
{
	// fCurrentMessage owns the message during dispatch, so it is deleted at the end unless someone
	// detaches it.
	fCurrentMessage.reset(message);
	BHandler* handler = token == B_PREFERRED_TOKEN
		? (fPreferred != nullptr ? fPreferred : this)
		: layer::HandlerRegistry::Find(token, _PortID());
	if (handler != nullptr)
		handler = _TopLevelFilter(message, handler, remote);
	if (handler != nullptr)
		DispatchMessage(message, handler);
	fCurrentMessage.reset();
}

BHandler* BLooper::_TopLevelFilter(BMessage* message, BHandler* target, bool remote)
{
	// The looper's common filters come before those of the target and may already change the
	// target.
	target = _ApplyFilters(fCommonFilters, message, target, remote);
	if (target == nullptr)
		return nullptr;
	// A filter may send the message elsewhere; that handler's filters apply then.
	for (int hops = 0; hops < 8; hops++) {
		// If the first handler's filter picks a second, the next round runs the second's filters
		// and returns it if they keep it. The limit of 8 rounds stops handlers whose filters send
		// the message back and forth; the last target then gets it.
		BHandler* next = _ApplyFilters(target->fFilters, message, target, remote);
		if (next == nullptr || next == target)
			return next;
		target = next;
	}
	return target;
}

BHandler* BLooper::_ApplyFilters(const std::vector<std::unique_ptr<BMessageFilter>>& filters,
	BMessage* message, BHandler* target, bool remote)
{
	for (size_t i = 0; i < filters.size(); i++) {
		BMessageFilter* filter = filters[i].get();
		if (!filter->_Applies(message, remote))
			continue;
		// The filter may overwrite `chosen`. Null or a foreign handler is ignored, and an accepted
		// choice is what the following filters see as the target.
		BHandler* chosen = target;
		if (filter->_Run(message, &chosen) == B_SKIP_MESSAGE)
			return nullptr;
		// Only a handler of this looper may take the message.
		if (chosen != nullptr && chosen->Looper() == this)
			target = chosen;
		// The filter detached the message, so it belongs to someone else and must not be
		// dispatched.
		if (fCurrentMessage.get() != message)
			return nullptr;
	}
	return target;
}

void BLooper::Quit()
{
	if (!fRunCalled) {
		// Without a loop there is no thread that could delete the looper later, so it goes now.
		// Callers must not touch it after Quit.
		delete this;
		return;
	}
	if (find_thread(nullptr) == fCore->Thread()) {
		// On the loop's own thread Quit returns to its caller, and the loop ends after the current
		// message.
		fTerminating = true;
		return;
	}
	// Copied because the looper may be deleted as soon as its lock is free, so its members are off
	// limits from then on.
	std::shared_ptr<layer::LooperCore> core = fCore;
	bool own = fOwnThread;
	BMessage quit(LooperCore::kQuitLoop);
	BMessenger messenger;
	messenger._SetAddress(current_team(), _PortID(), B_PREFERRED_TOKEN);
	messenger.SendMessage(&quit, static_cast<BHandler*>(nullptr));
	// The loop needs the lock to take the quit message. Keeping even one nested lock while waiting
	// below would block both threads for good.
	while (core->Lock().IsLocked())
		core->Lock().Unlock();
	if (own)
		core->WaitFinished();
}

bool BLooper::QuitRequested()
{
	return true;
}

bool BLooper::Lock()
{
	if (!fCore->Lock().Lock())
		return false;
	// Checked after the lock is obtained, since the looper may have been closed during the wait.
	// On failure the lock is not held.
	if (!fCore->Alive()) {
		fCore->Lock().Unlock();
		return false;
	}
	return true;
}

void BLooper::Unlock()
{
	fCore->Lock().Unlock();
}

bool BLooper::IsLocked() const
{
	return fCore->Lock().IsLocked();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	status_t status = fCore->Lock().LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	if (!fCore->Alive()) {
		fCore->Lock().Unlock();
		// Sets a dead looper apart from a timeout, whose status is returned as it came from the
		// lock.
		return B_BAD_VALUE;
	}
	return B_OK;
}

thread_id BLooper::Thread() const
{
	return fCore->Thread();
}

team_id BLooper::Team() const
{
	return current_team();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	std::shared_ptr<layer::LooperCore> core = layer::LooperCore::ForThread(thread);
	// Null when no looper core is found for the thread.
	return core != nullptr ? core->Looper() : nullptr;
}

thread_id BLooper::LockingThread() const
{
	return fCore->Lock().LockingThread();
}

int32 BLooper::CountLocks() const
{
	return fCore->Lock().CountLocks();
}

int32 BLooper::CountLockRequests() const
{
	return fCore->Lock().CountLockRequests();
}

void BLooper::AddCommonFilter(BMessageFilter* filter)
{
	if (filter == nullptr)
		return;
	filter->_SetLooper(this);
	// The looper owns the filter from here on; RemoveCommonFilter gives it back to the caller.
	fCommonFilters.emplace_back(filter);
}

bool BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
	auto found = std::find_if(fCommonFilters.begin(), fCommonFilters.end(),
		[filter](const auto& owned) { return owned.get() == filter; });
	if (found == fCommonFilters.end())
		return false;
	// Releasing before the erase keeps the filter alive.
	found->release()->_SetLooper(nullptr);
	fCommonFilters.erase(found);
	return true;
}

status_t BLooper::Perform(perform_code d, void* arg)
{
	return BHandler::Perform(d, arg);
}

int32 BLooper::_PortID() const
{
	// The same number is registered for each of the looper's handlers and used as the address when
	// posting, so the two can be compared.
	return fCore->Port();
}

void BLooper::_SetWindow(BWindow* window)
{
	fWindow = window;
	fCore->SetWindow(window);
}
