/*
 * Keeps a list of runner entries and sends each one's message when its time comes on the layer's
 * clock. Add, Remove, SetInterval and SetCount change entries under fLock and notify fChanged,
 * which makes _Run work out its next wake-up anew. _Run collects what is due under fLock, then
 * sends it holding only fSendLock. Code that needs both locks takes fSendLock first.
 */
#include "TimerThread.h"

#include <algorithm>
#include <chrono>

#include "ClockHooks.h"
#include "LayerTesting.h"
#include "OS.h"
#include "RunnerEntry.h"

namespace layer {

namespace {

// One message to send, copied out of its entry so that sending needs no fLock. The shared pointer
// keeps the entry alive until the round is over.
struct Due {
	BMessenger target;
	BMessenger replyTo;
	BMessage message;
	std::shared_ptr<RunnerEntry> entry;
};

}  // namespace

TimerThread::TimerThread()
	: fQuitting(false)
{
	AddClockHook(&TimerThread::_ClockMoved, this);
}

TimerThread::~TimerThread()
{
	RemoveClockHook(&TimerThread::_ClockMoved, this);
	{
		std::lock_guard<std::mutex> guard(fLock);
		fQuitting = true;
		fChanged.notify_all();
	}
	if (fThread.joinable())
		fThread.join();
}

TimerThread& TimerThread::Default()
{
	static TimerThread sTimer;
	return sTimer;
}

void TimerThread::_ClockMoved(void* data)
{
	auto* timer = static_cast<TimerThread*>(data);
	// With the lock held, the notification cannot fall between _Run's look at the clock and its
	// wait, where it would be lost.
	std::lock_guard<std::mutex> guard(timer->fLock);
	timer->fChanged.notify_all();
}

void TimerThread::_Start()
{
	// Called with fLock held, so two first calls of Add cannot both start a thread.
	if (!fThread.joinable())
		fThread = std::thread([this] { _Run(); });
}

void TimerThread::Add(const std::shared_ptr<RunnerEntry>& entry)
{
	std::lock_guard<std::mutex> guard(fLock);
	// The first message comes one whole interval from now. A count of 0 leaves the entry inactive
	// and unlisted; a negative one repeats without end.
	entry->next = system_time() + entry->interval;
	entry->active = entry->count != 0;
	if (entry->active)
		fEntries.push_back(entry);
	_Start();
	fChanged.notify_all();
}

void TimerThread::Remove(const std::shared_ptr<RunnerEntry>& entry)
{
	// Waits for a round of sends in progress. Taking fLock first could deadlock with _Run, which
	// takes the two in this order.
	std::lock_guard<std::mutex> sending(fSendLock);
	std::lock_guard<std::mutex> guard(fLock);
	entry->active = false;
	fEntries.erase(std::remove(fEntries.begin(), fEntries.end(), entry), fEntries.end());
	fChanged.notify_all();
}

status_t TimerThread::SetInterval(const std::shared_ptr<RunnerEntry>& entry,
	bigtime_t interval)
{
	if (interval <= 0)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(fLock);
	if (!entry->active)
		return B_BAD_VALUE;
	entry->interval = interval;
	// The new interval runs from now, not from the last message.
	entry->next = system_time() + interval;
	fChanged.notify_all();
	return B_OK;
}

status_t TimerThread::SetCount(const std::shared_ptr<RunnerEntry>& entry, int32 count)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (!entry->active)
		return B_BAD_VALUE;
	entry->count = count;
	if (count == 0) {
		entry->active = false;
		fEntries.erase(std::remove(fEntries.begin(), fEntries.end(), entry), fEntries.end());
	}
	fChanged.notify_all();
	return B_OK;
}

status_t TimerThread::GetInfo(const std::shared_ptr<RunnerEntry>& entry, bigtime_t* interval,
	int32* count)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (!entry->active)
		return B_BAD_VALUE;
	if (interval != nullptr)
		*interval = entry->interval;
	// This is the number of messages left, as _Run lowers a positive count with each one it
	// queues.
	if (count != nullptr)
		*count = entry->count;
	return B_OK;
}

namespace {
constexpr bigtime_t kGroupingSlack = 5000;
}

void TimerThread::_Run()
{
	while (true) {
		// The send lock first: a runner being deleted waits for this round, and sends
		// nothing after its deletion.
		std::unique_lock<std::mutex> sending(fSendLock);
		std::unique_lock<std::mutex> guard(fLock);
		if (fQuitting)
			return;
		std::vector<Due> due;
		bigtime_t now = system_time();
		bigtime_t soonest = INT64_MAX;
		// On the real clock, runners falling due within a few milliseconds of each other fire
		// in one wake-up, so an idle program wakes once a second rather than once per runner.
		const bigtime_t slack = ClockIsFixed() ? 0 : kGroupingSlack;
		for (auto& entry : fEntries) {
			int32 caught = 0;
			// Never more than a tenth of a period early, so fast runners keep their pace.
			const bigtime_t grace = std::min(slack, entry->interval / 10);
			// With an interval of 1000000 the grace is 5000, so an entry due at 2000000 fires at
			// 1996000. Its next time becomes 3000000, counted from the due time, so early firing
			// does not add up to drift.
			while (entry->active && entry->next <= now + grace) {
				// After kMaxCatchUp messages in one round the schedule restarts from now; the
				// skipped intervals do not lower the count.
				if (caught++ >= kMaxCatchUp) {
					entry->next = now + entry->interval;
					break;
				}
				due.push_back({entry->target, entry->replyTo, entry->message, entry});
				entry->next += entry->interval;
				if (entry->count > 0 && --entry->count == 0)
					entry->active = false;
			}
			if (entry->active)
				soonest = std::min(soonest, entry->next);
		}
		fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(),
			[](const auto& entry) { return !entry->active; }), fEntries.end());
		if (due.empty()) {
			// Released before sleeping, or Remove would block until the next wake-up. fLock stays
			// held up to the wait itself, so no change is missed.
			sending.unlock();
			// A fixed clock tells when it moves.
			if (fEntries.empty() || ClockIsFixed())
				fChanged.wait(guard);
			else
				fChanged.wait_for(guard, std::chrono::microseconds(soonest - now));
			continue;
		}
		// Add and the setters can go on during slow sends, while Remove still waits for fSendLock.
		guard.unlock();
		for (Due& item : due) {
			status_t status = item.replyTo.IsValid()
				? item.target.SendMessage(&item.message, item.replyTo)
				: item.target.SendMessage(&item.message, static_cast<BHandler*>(nullptr));
			if (status == B_BAD_PORT_ID) {
				// The target has gone for good.
				std::lock_guard<std::mutex> relock(fLock);
				item.entry->active = false;
				fEntries.erase(std::remove(fEntries.begin(), fEntries.end(), item.entry),
					fEntries.end());
			}
		}
	}
}

}  // namespace layer
