/*
 * Passes one reply from a delivering thread to the thread blocked in Wait, using a mutex, a
 * condition variable and a done flag that delivery or a timeout sets, whichever comes first.
 */
#include "ReplyWaiter.h"

#include <chrono>

#include "Message.h"
#include "OS.h"

namespace layer {

ReplyWaiter::ReplyWaiter()
	: fDone(false)
{
}

ReplyWaiter::~ReplyWaiter() = default;

bool ReplyWaiter::Deliver(std::unique_ptr<BMessage> reply)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fDone)
		return false;
	fReply = std::move(reply);
	fDone = true;
	fArrived.notify_all();
	return true;
}

status_t ReplyWaiter::Wait(BMessage* reply, bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(fLock);
	auto arrived = [this] { return fDone; };
	if (timeout == B_INFINITE_TIMEOUT)
		fArrived.wait(guard, arrived);
	else if (!fArrived.wait_for(guard, std::chrono::microseconds(timeout > 0 ? timeout : 0),
			arrived)) {
		// A reply arriving later finds nobody waiting.
		fDone = true;
		return B_TIMED_OUT;
	}
	// Done without a reply means Deliver was handed a null pointer, which is reported as a lost
	// target.
	if (fReply == nullptr)
		return B_BAD_PORT_ID;
	*reply = *fReply;
	reply->_SetIsReply(true);
	reply->_SetPrevious(fReply->_PreviousMessage());
	reply->_SetReplyTarget(fReply->_ReplyTarget());
	return B_OK;
}

}  // namespace layer
