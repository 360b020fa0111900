#ifndef ORV_APP_MESSAGE_REPLY_TARGET_H
#define ORV_APP_MESSAGE_REPLY_TARGET_H

#include <memory>
#include <mutex>

#include "Messenger.h"
#include "SupportDefs.h"

class BMessage;

namespace layer {
class ReplyWaiter;
class ServerConnection;
}

// Where the reply to a delivered message goes: a sender of this process that waits, a
// sender of another process waiting on its connection, or a reply handler. A waiting
// sender that never gets an answer receives B_NO_REPLY when the message is deleted.
struct _message_reply_target {
	_message_reply_target() = default;
	~_message_reply_target();

	_message_reply_target(const _message_reply_target&) = delete;
	_message_reply_target& operator=(const _message_reply_target&) = delete;

	// Whether a sender waits for exactly one reply.
	bool Waiting() const { return waiter != nullptr || connection != nullptr; }
	// Marks the one reply of a waiting sender as given; false when it was given already.
	bool TakeReply();

	std::shared_ptr<layer::ReplyWaiter> waiter;
	std::shared_ptr<layer::ServerConnection> connection;
	uint32 requestID = 0;
	BMessenger replyTo;
	bool hasReplyTo = false;
	bool remote = false;  // the message came from another process

private:
	std::mutex fLock;
	bool fReplied = false;
};

#endif
