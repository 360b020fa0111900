/*
 * Implements the objects that receive messages: each has a registry token, at most one looper, an
 * optional next handler and a list of filters it owns. Messages a handler does not treat move
 * along the next-handler chain until its end. Handlers also keep a list of those that point to
 * them, so a dying handler can be unlinked from all of them. _SetLooper keeps the looper pointer,
 * the registry's port and the filters in step.
 */
#include "Handler.h"

#include <algorithm>

#include "AppDefs.h"
#include "HandlerRegistry.h"
#include "Looper.h"
#include "Message.h"
#include "MessageFilter.h"

// The token is taken at construction, before the handler has a looper; its registry port stays 0
// until _SetLooper.
BHandler::BHandler(const char* name)
	: fToken(layer::HandlerRegistry::Add(this)), fName(name != nullptr ? name : ""),
	  fLooper(nullptr), fNextHandler(nullptr)
{
}

BHandler::BHandler(BMessage* archive)
	: BArchivable(archive), fToken(layer::HandlerRegistry::Add(this)), fLooper(nullptr),
	  fNextHandler(nullptr)
{
	const char* name = nullptr;
	if (archive != nullptr && archive->FindString("_name", &name) == B_OK && name != nullptr)
		fName = name;
}

BHandler::~BHandler()
{
	// A looper is its own handler and is excluded here, since RemoveHandler refuses it.
	if (fLooper != nullptr && fLooper != this)
		fLooper->RemoveHandler(this);
	_LinkNext(nullptr);
	// Nobody may keep passing messages to a handler that is gone.
	while (fFirstReferrer != nullptr)
		fFirstReferrer->_LinkNext(nullptr);
	layer::HandlerRegistry::Remove(fToken);
}

BArchivable* BHandler::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BHandler"))
		return nullptr;
	return new BHandler(archive);
}

status_t BHandler::Archive(BMessage* into, bool deep) const
{
	status_t status = BArchivable::Archive(into, deep);
	if (status != B_OK)
		return status;
	if (!fName.empty())
		status = into->AddString("_name", fName.c_str());
	return status;
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr) {
		fNextHandler->MessageReceived(message);
		return;
	}
	// At the end of the chain an answer is sent only if the sender waits for one; other messages
	// are dropped silently.
	if (message->IsSourceWaiting()) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		message->SendReply(&reply);
	}
}

BLooper* BHandler::Looper() const
{
	return fLooper;
}

void BHandler::SetName(const char* name)
{
	fName = name != nullptr ? name : "";
}

const char* BHandler::Name() const
{
	// An unset name and an empty one are both stored as "" and reported as null.
	return fName.empty() ? nullptr : fName.c_str();
}

void BHandler::SetNextHandler(BHandler* handler)
{
	// The looper's own handler chain must stay within it.
	if (handler == this)
		return;
	if (handler != nullptr && fLooper != nullptr && handler->Looper() != fLooper)
		return;
	_LinkNext(handler);
}

// Handlers with the same next handler form a doubly linked list that starts at its fFirstReferrer.
// If one handler and then a second link to a third, the third's fFirstReferrer is the second,
// whose fNextReferrer is the first. Unlinking therefore needs no search.
void BHandler::_LinkNext(BHandler* handler)
{
	if (handler == fNextHandler)
		return;
	if (fNextHandler != nullptr) {
		// Without a previous entry this handler is the list's head, so the head moves on instead.
		if (fPrevReferrer != nullptr)
			fPrevReferrer->fNextReferrer = fNextReferrer;
		else
			fNextHandler->fFirstReferrer = fNextReferrer;
		if (fNextReferrer != nullptr)
			fNextReferrer->fPrevReferrer = fPrevReferrer;
		// New entries go in at the head, which must have no previous referrer.
		fPrevReferrer = nullptr;
		fNextReferrer = nullptr;
	}
	fNextHandler = handler;
	if (handler != nullptr) {
		fNextReferrer = handler->fFirstReferrer;
		if (fNextReferrer != nullptr)
			fNextReferrer->fPrevReferrer = this;
		handler->fFirstReferrer = this;
	}
}

BHandler* BHandler::NextHandler() const
{
	return fNextHandler;
}

void BHandler::AddFilter(BMessageFilter* filter)
{
	if (filter == nullptr)
		return;
	filter->_SetLooper(fLooper);
	// The handler now owns the filter and deletes it unless RemoveFilter hands it back.
	fFilters.emplace_back(filter);
}

bool BHandler::RemoveFilter(BMessageFilter* filter)
{
	auto found = std::find_if(fFilters.begin(), fFilters.end(),
		[filter](const auto& owned) { return owned.get() == filter; });
	if (found == fFilters.end())
		return false;
	// Released before the erase, which would otherwise delete the filter; the caller owns it
	// again.
	found->release()->_SetLooper(nullptr);
	fFilters.erase(found);
	return true;
}

int32 BHandler::CountFilters() const
{
	return int32(fFilters.size());
}

BMessageFilter* BHandler::FilterAt(int32 index) const
{
	if (index < 0 || index >= int32(fFilters.size()))
		return nullptr;
	return fFilters[size_t(index)].get();
}

bool BHandler::LockLooper()
{
	// The copy makes sure the looper that was locked is the one that gets unlocked, even if
	// fLooper has changed.
	BLooper* looper = fLooper;
	if (looper == nullptr || !looper->Lock())
		return false;
	// The handler may have moved while we waited.
	if (fLooper != looper) {
		looper->Unlock();
		return false;
	}
	return true;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = fLooper;
	if (looper == nullptr)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	if (fLooper != looper) {
		looper->Unlock();
		// This tells a move apart from having no looper (B_BAD_VALUE) and from a failed wait,
		// whose status is passed on.
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (fLooper != nullptr)
		fLooper->Unlock();
}

status_t BHandler::Perform(perform_code d, void* arg)
{
	return BArchivable::Perform(d, arg);
}

void BHandler::_SetLooper(BLooper* looper)
{
	fLooper = looper;
	layer::HandlerRegistry::SetLooperPort(fToken, looper != nullptr ? looper->_PortID() : 0);
	for (auto& filter : fFilters)
		filter->_SetLooper(looper);
}
