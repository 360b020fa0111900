/*
 * Addresses a handler by three numbers, team, port and handler token, instead of by pointer, so a
 * messenger can be copied and compared freely and can outlive its target. SetTo works the numbers
 * out from a handler, a looper or a running application. Each later use looks them up again: in
 * LooperCore and HandlerRegistry for this team, in RosterRegistry for another. The SendMessage
 * forms only fill in options and leave the delivery to MessageDelivery.
 */
#include "Messenger.h"

#include <cstring>
#include <strings.h>

#include "Application.h"
#include "Handler.h"
#include "HandlerRegistry.h"
#include "Looper.h"
#include "LooperCore.h"
#include "Message.h"
#include "MessageDelivery.h"
#include "RemoteLink.h"
#include "RosterRegistry.h"

// Team -1 is what marks a messenger as invalid; IsValid and MessageDelivery both test for a
// negative team.
BMessenger::BMessenger()
	: fTeam(-1), fPort(0), fHandlerToken(B_NULL_TOKEN)
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
	: BMessenger()
{
	status_t status = SetTo(handler, looper);
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
	: BMessenger()
{
	status_t status = SetTo(signature, team);
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;
BMessenger& BMessenger::operator=(const BMessenger& other) = default;
BMessenger::~BMessenger() = default;

// The address is cleared first, so a failed call leaves an invalid messenger and not the old
// target. A looper given along with a handler must be the one that owns it.
status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
	*this = BMessenger();
	if (handler == nullptr && looper == nullptr)
		return B_BAD_VALUE;
	if (handler != nullptr) {
		BLooper* owner = handler->Looper();
		if (owner == nullptr)
			return B_MISMATCHED_VALUES;
		if (looper != nullptr && looper != owner)
			return B_MISMATCHED_VALUES;
		_SetAddress(current_team(), owner->_PortID(), handler->_Token());
		return B_OK;
	}
	_SetAddress(current_team(), looper->_PortID(), B_PREFERRED_TOKEN);
	return B_OK;
}

status_t BMessenger::SetTo(const char* signature, team_id team)
{
	*this = BMessenger();
	if (signature == nullptr && team < 0)
		return B_BAD_VALUE;
	layer::AppRecord record;
	// A team id takes precedence for the lookup, and a signature given with it only checks the
	// result. Team 12 with the signature of some other application gives B_MISMATCHED_VALUES;
	// letter case does not matter.
	bool found = team >= 0 ? layer::RosterRegistry::FindTeam(team, &record)
		: layer::RosterRegistry::FindSignature(signature, &record);
	if (!found)
		return B_BAD_VALUE;
	if (signature != nullptr && strcasecmp(record.signature.c_str(), signature) != 0)
		return B_MISMATCHED_VALUES;
	// Our own application gets its real port, because the local lookups in IsValid and Target
	// would not find port 0.
	if (record.team == current_team() && be_app != nullptr) {
		_SetAddress(record.team, be_app->_PortID(), B_PREFERRED_TOKEN);
		return B_OK;
	}
	// Port 0 names the application's own looper in the other process.
	layer::RemoteLink::Prepare();
	_SetAddress(record.team, 0, B_PREFERRED_TOKEN);
	return B_OK;
}

bool BMessenger::IsTargetLocal() const
{
	return fTeam >= 0 && fTeam == current_team();
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	// Cleared first so that the early returns leave null behind.
	if (looper != nullptr)
		*looper = nullptr;
	if (!IsTargetLocal())
		return nullptr;
	std::shared_ptr<layer::LooperCore> core = layer::LooperCore::Find(fPort);
	if (core == nullptr)
		return nullptr;
	// No lock is held here, so the looper may go away at any time; the pointer means something
	// only while the caller holds the looper's lock.
	if (looper != nullptr)
		*looper = core->Looper();
	// Null is no failure in this case: the address names a looper but no particular handler, and
	// *looper tells the two apart.
	if (fHandlerToken == B_PREFERRED_TOKEN)
		return nullptr;
	return layer::HandlerRegistry::Find(fHandlerToken, fPort);
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (!IsTargetLocal())
		return B_BAD_VALUE;
	// Holding the core keeps its lock object in existence while we wait, even if the looper is
	// deleted meanwhile.
	std::shared_ptr<layer::LooperCore> core = layer::LooperCore::Find(fPort);
	if (core == nullptr)
		return B_BAD_VALUE;
	// Lock() only tells success from failure, so a failed endless wait becomes B_ERROR; a timed
	// wait passes its own status on.
	status_t status = timeout == B_INFINITE_TIMEOUT
		? (core->Lock().Lock() ? B_OK : B_ERROR) : core->Lock().LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	// The looper may have gone while we waited.
	if (!core->Alive()) {
		core->Lock().Unlock();
		return B_BAD_VALUE;
	}
	// The lock stays held on success, and the caller has to release it.
	return B_OK;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	layer::MessageDelivery::Options options;
	// Declared outside the block because options keeps only a pointer to it, which must hold until
	// Send returns.
	BMessenger replyMessenger;
	if (replyTo != nullptr) {
		// A handler without a looper leaves replyMessenger invalid, and replies then go to the
		// application by default.
		replyMessenger.SetTo(replyTo);
		options.replyTo = &replyMessenger;
	}
	options.deliveryTimeout = timeout;
	return layer::MessageDelivery::Send(*this, *message, options);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	layer::MessageDelivery::Options options;
	options.replyTo = &replyTo;
	options.deliveryTimeout = timeout;
	return layer::MessageDelivery::Send(*this, *message, options);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
	bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	layer::MessageDelivery::Options options;
	// A reply buffer makes Send block for the answer. On the local target's own thread it returns
	// B_MESSAGE_TO_SELF instead.
	options.reply = reply;
	options.deliveryTimeout = deliveryTimeout;
	options.replyTimeout = replyTimeout;
	return layer::MessageDelivery::Send(*this, *message, options);
}

bool BMessenger::IsValid() const
{
	if (fTeam < 0)
		return false;
	if (IsTargetLocal()) {
		// The looper must be alive and the handler still registered with it; a handler moved to
		// another looper has a different port and makes this messenger invalid.
		if (layer::LooperCore::Find(fPort) == nullptr)
			return false;
		return fHandlerToken == B_PREFERRED_TOKEN
			|| layer::HandlerRegistry::LooperPort(fHandlerToken) == fPort;
	}
	// For another process only the team is looked up, so a messenger can be valid here and still
	// fail to send because its port or handler is gone.
	return layer::RosterRegistry::FindTeam(fTeam, nullptr);
}

team_id BMessenger::Team() const
{
	return fTeam;
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fTeam == other.fTeam && fPort == other.fPort
		&& fHandlerToken == other.fHandlerToken;
}

// Compares team, then port, then token, the same fields as operator==, so neither of two
// messengers is less only when they are equal. Team 3 with port 9 sorts before team 4 with port 1.
bool BMessenger::operator<(const BMessenger& other) const
{
	if (fTeam != other.fTeam)
		return fTeam < other.fTeam;
	if (fPort != other.fPort)
		return fPort < other.fPort;
	return fHandlerToken < other.fHandlerToken;
}

void BMessenger::_GetAddress(team_id* team, int32* port, int32* token) const
{
	*team = fTeam;
	*port = fPort;
	*token = fHandlerToken;
}

void BMessenger::_SetAddress(team_id team, int32 port, int32 token)
{
	fTeam = team;
	fPort = port;
	fHandlerToken = token;
}
