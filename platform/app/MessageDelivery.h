#ifndef ORV_APP_MESSAGE_DELIVERY_H
#define ORV_APP_MESSAGE_DELIVERY_H

#include <memory>

#include "SupportDefs.h"

class BMessage;
class BMessenger;

namespace layer {

// Sends a copy of a message to a messenger's target, in this process or another.
class MessageDelivery {
public:
	struct Options {
		const BMessenger* replyTo = nullptr;
		BMessage* reply = nullptr;  // wait for the answer here
		bool isReply = false;
		std::shared_ptr<const BMessage> previous;  // for a reply: what it answers
		bigtime_t deliveryTimeout = INT64_MAX;
		bigtime_t replyTimeout = INT64_MAX;
	};

	static status_t Send(const BMessenger& target, const BMessage& message,
		const Options& options);
};

}  // namespace layer

#endif
