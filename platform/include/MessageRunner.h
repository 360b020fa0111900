#ifndef _MESSAGE_RUNNER_H
#define _MESSAGE_RUNNER_H

#include <memory>

#include "Messenger.h"
#include "SupportDefs.h"

class BMessage;

namespace layer {
struct RunnerEntry;
}

// Sends a copy of a message to a target every `interval` microseconds of the layer's
// clock, `count` times (a negative count: until the runner is deleted). A fixed test clock
// drives it: moving the clock on by n intervals sends n messages.
class BMessageRunner {
public:
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
		int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count, BMessenger replyTo);
	BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
		int32 count, BMessenger replyTo);
	virtual ~BMessageRunner();

	status_t InitCheck() const;

	status_t SetInterval(bigtime_t interval);
	status_t SetCount(int32 count);
	// B_BAD_VALUE once the runner has sent all its messages.
	status_t GetInfo(bigtime_t* interval, int32* count) const;

	// A runner that nobody holds: it ends by itself after its count.
	static status_t StartSending(BMessenger target, const BMessage* message,
		bigtime_t interval, int32 count);
	static status_t StartSending(BMessenger target, const BMessage* message,
		bigtime_t interval, int32 count, BMessenger replyTo);

	BMessageRunner(const BMessageRunner&) = delete;
	BMessageRunner& operator=(const BMessageRunner&) = delete;

private:
	void _Init(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
		BMessenger replyTo);

	std::shared_ptr<layer::RunnerEntry> fEntry;
	status_t fStatus;
};

#endif
