#ifndef ORV_APP_REPLY_WAITER_H
#define ORV_APP_REPLY_WAITER_H

#include <condition_variable>
#include <memory>
#include <mutex>

#include "SupportDefs.h"

class BMessage;

namespace layer {

// Where a synchronous sender of this process waits for its one reply.
class ReplyWaiter {
public:
	ReplyWaiter();
	~ReplyWaiter();

	// The first reply counts; later ones are refused (false).
	bool Deliver(std::unique_ptr<BMessage> reply);
	// B_TIMED_OUT after `timeout` microseconds of real time.
	status_t Wait(BMessage* reply, bigtime_t timeout);

	ReplyWaiter(const ReplyWaiter&) = delete;
	ReplyWaiter& operator=(const ReplyWaiter&) = delete;

private:
	std::mutex fLock;
	std::condition_variable fArrived;
	std::unique_ptr<BMessage> fReply;
	bool fDone;
};

}  // namespace layer

#endif
