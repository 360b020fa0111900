#ifndef _INVOKER_H
#define _INVOKER_H

#include <memory>

#include "Messenger.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

// A message and a target to send it to; controls and menu items are invokers.
class BInvoker {
public:
	BInvoker();
	// Takes ownership of the message.
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	// Takes ownership of the message; the old one is deleted.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const;
	uint32 Command() const;

	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const;

	virtual status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const;

	// Sends a copy of `message`, or of the invoker's own message when it is null.
	virtual status_t Invoke(BMessage* message = nullptr);
	status_t InvokeNotify(BMessage* message, uint32 kind = B_CONTROL_INVOKED);

	status_t SetTimeout(bigtime_t timeout);
	bigtime_t Timeout() const;

	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

private:
	std::unique_ptr<BMessage> fMessage;
	BMessenger fMessenger;
	BHandler* fReplyTo;
	bigtime_t fTimeout;
};

#endif
