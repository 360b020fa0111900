/*
 * Routes the answer to a delivered message back to its sender. The public SendReply forms all end
 * in ReplyTo, which reads the message's reply target and chooses between waking a local waiter,
 * writing to a connection, or sending a new message to a reply messenger. A waiting sender gets
 * one answer at most, claimed through TakeReply; if none was claimed, the target's destructor
 * sends B_NO_REPLY instead.
 */
#include <memory>

#include "AppDefs.h"
#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "MessageDelivery.h"
#include "MessageReplyTarget.h"
#include "Messenger.h"
#include "ReplyWaiter.h"
#include "ServerConnection.h"

namespace {

status_t ReplyTo(const BMessage& original, const BMessage& reply,
	const BMessenger* replyToReply, BMessage* replyForReply, bigtime_t sendTimeout,
	bigtime_t replyTimeout)
{
	const std::shared_ptr<_message_reply_target>& target = original._ReplyTarget();
	if (target == nullptr)
		return B_BAD_REPLY;
	// The reply holds its own copy of the original, so Previous still works after the original is
	// deleted.
	auto previous = std::make_shared<BMessage>(original);

	if (target->Waiting()) {
		// Claimed before anything is sent, so when two threads reply at once, one of them gets
		// B_DUPLICATE_REPLY.
		if (!target->TakeReply())
			return B_DUPLICATE_REPLY;
		if (target->waiter != nullptr) {
			auto copy = std::make_unique<BMessage>(reply);
			copy->_SetIsReply(true);
			copy->_SetPrevious(previous);
			// The waiting sender is blocked in SendMessage, not in a loop: it cannot
			// answer a reply while we wait.
			if (replyForReply != nullptr)
				return B_UNSUPPORTED;
			if (replyToReply != nullptr) {
				// Lets the woken sender answer in turn: its reply message then carries
				// replyToReply as its return address.
				auto answer = std::make_shared<_message_reply_target>();
				answer->replyTo = *replyToReply;
				answer->hasReplyTo = true;
				copy->_SetReplyTarget(std::move(answer));
			}
			return target->waiter->Deliver(std::move(copy)) ? B_OK : B_BAD_PORT_ID;
		}
		if (replyForReply != nullptr)
			return B_UNSUPPORTED;
		// Queued, never waited for: a peer that does not read cannot hold up this looper.
		status_t status = target->connection->WriteReply(target->requestID, reply);
		return status == B_OK ? B_OK : B_BAD_PORT_ID;
	}
	// From here on nothing is claimed, so a message with a reply messenger can be answered more
	// than once.
	if (!target->hasReplyTo)
		return B_BAD_REPLY;
	layer::MessageDelivery::Options options;
	options.replyTo = replyToReply;
	options.reply = replyForReply;
	options.isReply = true;
	options.previous = previous;
	options.deliveryTimeout = sendTimeout;
	options.replyTimeout = replyTimeout;
	return layer::MessageDelivery::Send(target->replyTo, reply, options);
}

}  // namespace

// Keeps a waiting sender from blocking until its timeout when the message is deleted unanswered.
// With neither waiter nor connection nothing is sent.
_message_reply_target::~_message_reply_target()
{
	bool answered;
	{
		std::lock_guard<std::mutex> guard(fLock);
		answered = fReplied;
	}
	if (answered)
		return;
	BMessage noReply(B_NO_REPLY);
	if (waiter != nullptr)
		waiter->Deliver(std::make_unique<BMessage>(noReply));
	else if (connection != nullptr)
		connection->WriteReply(requestID, noReply);
}

bool _message_reply_target::TakeReply()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fReplied)
		return false;
	fReplied = true;
	return true;
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (replyTo == nullptr)
		return ReplyTo(*this, *reply, nullptr, nullptr, timeout, B_INFINITE_TIMEOUT);
	// ReplyTo gets a pointer to this local, which is enough because the address is copied wherever
	// it has to outlive the call.
	BMessenger messenger(replyTo);
	return ReplyTo(*this, *reply, &messenger, nullptr, timeout, B_INFINITE_TIMEOUT);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	// An invalid messenger is passed as null, so a waiting sender's reply does not carry a dead
	// return address.
	return ReplyTo(*this, *reply, replyTo.IsValid() ? &replyTo : nullptr, nullptr, timeout,
		B_INFINITE_TIMEOUT);
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
	bigtime_t replyTimeout)
{
	if (reply == nullptr || replyToReply == nullptr)
		return B_BAD_VALUE;
	// Blocks for the answer to the reply, which works only if the original sender named a reply
	// messenger; a sender that waits gives B_UNSUPPORTED.
	return ReplyTo(*this, *reply, nullptr, replyToReply, sendTimeout, replyTimeout);
}

BMessenger BMessage::ReturnAddress() const
{
	const std::shared_ptr<_message_reply_target>& target = _ReplyTarget();
	// A local sender that waits sets no reply messenger, so its message yields an invalid one
	// here.
	if (target != nullptr && target->hasReplyTo)
		return target->replyTo;
	return BMessenger();
}

const BMessage* BMessage::Previous() const
{
	// A borrowed pointer, null when there is no previous message; it does not keep that message
	// alive.
	return _PreviousMessage().get();
}
