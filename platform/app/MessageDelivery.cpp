/*
 * Turns a messenger's address into a delivery: a target in this team gets a copy posted to its
 * looper's queue, a target elsewhere gets a frame through RemoteLink. Either way the answer goes
 * to a blocked caller or to a reply messenger. The local path waits on a ReplyWaiter itself, while
 * the remote path passes the reply buffer and timeouts on.
 */
#include "MessageDelivery.h"

#include "Application.h"
#include "Frame.h"
#include "HandlerRegistry.h"
#include "LooperCore.h"
#include "Message.h"
#include "MessageReplyTarget.h"
#include "Messenger.h"
#include "RemoteLink.h"
#include "ReplyWaiter.h"

namespace layer {

namespace {

// Replies to a message sent without a reply handler go to the application, as usual.
const BMessenger* DefaultReplyTo(const MessageDelivery::Options& options)
{
	if (options.replyTo != nullptr && options.replyTo->IsValid())
		return options.replyTo;
	// A reply gets no default target, so the application receives no answers to it unless replyTo
	// names it.
	if (be_app != nullptr && options.reply == nullptr && !options.isReply)
		return &be_app_messenger;
	return nullptr;
}

status_t SendLocal(int32 port, int32 token, const BMessage& message,
	const MessageDelivery::Options& options)
{
	std::shared_ptr<LooperCore> core = LooperCore::Find(port);
	if (core == nullptr)
		return B_BAD_PORT_ID;
	if (token != B_PREFERRED_TOKEN && HandlerRegistry::LooperPort(token) != port)
		return B_BAD_HANDLER;
	// The calling thread would block for an answer that its own loop has to produce.
	if (options.reply != nullptr && core->Thread() == find_thread(nullptr))
		return B_MESSAGE_TO_SELF;

	auto copy = std::make_unique<BMessage>(message);
	copy->_SetIsReply(options.isReply);
	copy->_SetPrevious(options.previous);

	std::shared_ptr<ReplyWaiter> waiter;
	// The copy gets a target even when it has neither waiter nor messenger; replying to it then
	// fails with B_BAD_REPLY.
	auto target = std::make_shared<_message_reply_target>();
	if (options.reply != nullptr) {
		waiter = std::make_shared<ReplyWaiter>();
		target->waiter = waiter;
		copy->_SetSourceWaiting(true);
	} else if (const BMessenger* replyTo = DefaultReplyTo(options)) {
		target->replyTo = *replyTo;
		target->hasReplyTo = true;
	}
	copy->_SetReplyTarget(std::move(target));
	// Posting does not wait for room in the queue, so deliveryTimeout plays no part for a local
	// target.
	if (!core->Post(std::move(copy), token, false))
		return B_BAD_PORT_ID;
	if (waiter == nullptr)
		return B_OK;
	return waiter->Wait(options.reply, options.replyTimeout);
}

}  // namespace

status_t MessageDelivery::Send(const BMessenger& messenger, const BMessage& message,
	const Options& options)
{
	team_id team;
	int32 port;
	int32 token;
	messenger._GetAddress(&team, &port, &token);
	if (team < 0)
		return B_BAD_PORT_ID;
	// Port 0 stands for the application's looper and is replaced by its real port. Without be_app
	// it stays 0, and the lookup fails with B_BAD_PORT_ID.
	if (team == current_team())
		return SendLocal(port == 0 && be_app != nullptr ? be_app->_PortID() : port, token,
			message, options);

	Frame frame;
	frame.targetPort = port;
	frame.targetToken = token;
	if (options.isReply)
		frame.flags |= Frame::kIsReply;
	if (options.reply == nullptr) {
		if (const BMessenger* replyTo = DefaultReplyTo(options)) {
			team_id replyTeam;
			replyTo->_GetAddress(&replyTeam, &frame.replyPort, &frame.replyToken);
			frame.replyTeam = replyTeam;
			frame.flags |= Frame::kReplyToMessenger;
		}
	}
	return RemoteLink::Send(team, frame, message, options.reply, options.deliveryTimeout,
		options.replyTimeout);
}

}  // namespace layer
