/*
 * Sends a message at intervals by handing an entry to the shared timer thread. A runner object
 * keeps a reference to its entry, changes or queries it through that thread, and removes it when
 * destroyed. StartSending adds an entry that no runner object refers to, so it ends only when its
 * count is used up.
 */
#include "MessageRunner.h"

#include "Message.h"
#include "RunnerEntry.h"
#include "TimerThread.h"

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count)
	: fStatus(B_NO_INIT)
{
	_Init(target, message, interval, count, BMessenger());
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
	int32 count)
	: fStatus(B_NO_INIT)
{
	_Init(target, &message, interval, count, BMessenger());
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count, BMessenger replyTo)
	: fStatus(B_NO_INIT)
{
	_Init(target, message, interval, count, replyTo);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
	int32 count, BMessenger replyTo)
	: fStatus(B_NO_INIT)
{
	_Init(target, &message, interval, count, replyTo);
}

BMessageRunner::~BMessageRunner()
{
	// A runner whose arguments were refused has no entry, so there is nothing to remove.
	if (fEntry != nullptr)
		layer::TimerThread::Default().Remove(fEntry);
}

void BMessageRunner::_Init(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count, BMessenger replyTo)
{
	// fEntry stays null on refusal. InitCheck then reports B_BAD_VALUE, while the setters and
	// GetInfo return B_NO_INIT.
	if (message == nullptr || interval <= 0 || !target.IsValid()) {
		fStatus = B_BAD_VALUE;
		return;
	}
	fEntry = std::make_shared<layer::RunnerEntry>();
	fEntry->target = target;
	fEntry->replyTo = replyTo;
	fEntry->message = *message;
	fEntry->interval = interval;
	// Every negative count is stored as -1, so -7 and -1 mean the same; 0 is passed on as it is.
	fEntry->count = count < 0 ? -1 : count;
	// Added last, because the entry is shared with the timer thread from here on and must be
	// complete.
	layer::TimerThread::Default().Add(fEntry);
	fStatus = B_OK;
}

status_t BMessageRunner::InitCheck() const
{
	return fStatus;
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
	if (fEntry == nullptr)
		return B_NO_INIT;
	return layer::TimerThread::Default().SetInterval(fEntry, interval);
}

status_t BMessageRunner::SetCount(int32 count)
{
	if (fEntry == nullptr)
		return B_NO_INIT;
	// Negative counts are folded to -1 as in _Init, so the entry has one form for them.
	return layer::TimerThread::Default().SetCount(fEntry, count < 0 ? -1 : count);
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	if (fEntry == nullptr)
		return B_NO_INIT;
	return layer::TimerThread::Default().GetInfo(fEntry, interval, count);
}

status_t BMessageRunner::StartSending(BMessenger target, const BMessage* message,
	bigtime_t interval, int32 count)
{
	return StartSending(target, message, interval, count, BMessenger());
}

status_t BMessageRunner::StartSending(BMessenger target, const BMessage* message,
	bigtime_t interval, int32 count, BMessenger replyTo)
{
	// Nobody could stop a runner without end.
	if (message == nullptr || interval <= 0 || count <= 0 || !target.IsValid())
		return B_BAD_VALUE;
	// Held in a local only: once this returns, the caller has no means to alter or remove the
	// entry.
	auto entry = std::make_shared<layer::RunnerEntry>();
	entry->target = target;
	entry->replyTo = replyTo;
	entry->message = *message;
	entry->interval = interval;
	entry->count = count;
	layer::TimerThread::Default().Add(entry);
	return B_OK;
}
