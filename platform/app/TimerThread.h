#ifndef ORV_APP_TIMER_THREAD_H
#define ORV_APP_TIMER_THREAD_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SupportDefs.h"

namespace layer {

struct RunnerEntry;

// The one thread of the process that sends the message runners' messages, on the layer's
// clock. Every interval that has passed sends one message, so a fixed test clock moved on
// by three intervals gives three. The thread sleeps until the next message is due, or, on a
// fixed clock, until the clock is moved.
class TimerThread {
public:
	// Intervals caught up in one go at most (after a suspend, say); later ones are skipped.
	static constexpr int32 kMaxCatchUp = 1000;

	static TimerThread& Default();
	~TimerThread();

	void Add(const std::shared_ptr<RunnerEntry>& entry);
	// Once it returns, the entry sends nothing more.
	void Remove(const std::shared_ptr<RunnerEntry>& entry);

	// Changes an entry's schedule (interval, count) under the timer's lock.
	status_t SetInterval(const std::shared_ptr<RunnerEntry>& entry, bigtime_t interval);
	status_t SetCount(const std::shared_ptr<RunnerEntry>& entry, int32 count);
	status_t GetInfo(const std::shared_ptr<RunnerEntry>& entry, bigtime_t* interval,
		int32* count);

	TimerThread(const TimerThread&) = delete;
	TimerThread& operator=(const TimerThread&) = delete;

private:
	TimerThread();
	void _Run();
	void _Start();
	static void _ClockMoved(void* data);

	std::mutex fSendLock;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<std::shared_ptr<RunnerEntry>> fEntries;
	bool fQuitting;
	std::thread fThread;
};

}  // namespace layer

#endif
