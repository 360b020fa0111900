#include "WorkerPool.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif

namespace layer {

namespace {

constexpr unsigned kMaxThreads = 12;
// The C library's arenas the process's threads share once the pool is made.
constexpr int kMaxArenas = 4;

// This thread runs a posted task: an exit from inside it does not wait for itself.
thread_local bool tRunningPosted = false;

// One call of Share or Post: `tickets` calls of part may still begin, `running` are under way.
struct Job {
	const std::function<void()>* part = nullptr;
	std::function<void()> task;
	unsigned tickets = 0;
	unsigned running = 0;
	std::condition_variable finished;
};

}  // namespace

struct WorkerPool::State {
	std::mutex lock;
	std::condition_variable work;
	std::deque<std::shared_ptr<Job>> queue;
	std::vector<std::thread> threads;
	unsigned idle = 0;
	unsigned capacity = 1;
	// Posted tasks under way, and whether the process is ending (none begins then).
	unsigned posted = 0;
	bool ending = false;
	std::condition_variable postedDone;
	// A child made by fork has none of the parent's threads: it waits for nothing.
	pid_t process = getpid();

	// Called with the lock held: enough sleeping threads for `wanted` more calls, as far
	// as the capacity goes and threads can be had.
	void Provide(unsigned wanted)
	{
		while (idle < wanted && threads.size() < capacity) {
			try {
				threads.emplace_back([this] { Run(); });
			} catch (const std::system_error&) {
				break;
			}
			idle++;
		}
	}

	void Run()
	{
		std::unique_lock<std::mutex> hold(lock);
		for (;;) {
			work.wait(hold, [this] { return !queue.empty(); });
			std::shared_ptr<Job> job = queue.front();
			if (--job->tickets == 0)
				queue.pop_front();
			job->running++;
			idle--;
			hold.unlock();
			if (job->part != nullptr) {
				(*job->part)();
			} else {
				hold.lock();
				bool begin = !ending;
				if (begin)
					posted++;
				hold.unlock();
				if (begin) {
					tRunningPosted = true;
					job->task();
					tRunningPosted = false;
					// A posted task is a large piece of work (a rescan).
					ReturnFreeMemory();
				}
				hold.lock();
				if (begin && --posted == 0)
					postedDone.notify_all();
				hold.unlock();
			}
			hold.lock();
			idle++;
			if (--job->running == 0)
				job->finished.notify_all();
		}
	}
};

WorkerPool::WorkerPool()
	: fState(std::make_unique<State>())
{
	fState->capacity = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
#ifndef ORV_ADDRESS_SANITIZER
	// Before the first worker starts: with an arena for every worker, what a large scan
	// leaves alive is spread over all of them, and trimming cannot give their pages back.
	mallopt(M_ARENA_MAX, kMaxArenas);
#endif
}

WorkerPool::~WorkerPool() = default;

WorkerPool& WorkerPool::Default()
{
	// Never destroyed: its threads sleep through the process's exit, whatever other
	// static objects are gone by then.
	static WorkerPool* pool = [] {
		auto* made = new WorkerPool;
		std::atexit(&WorkerPool::FinishPosted);
		return made;
	}();
	return *pool;
}

void WorkerPool::FinishPosted()
{
	State& state = *Default().fState;
	if (state.process != getpid())
		return;
	std::unique_lock<std::mutex> hold(state.lock);
	state.ending = true;
	const unsigned own = tRunningPosted ? 1 : 0;
	state.postedDone.wait(hold, [&] { return state.posted <= own; });
}

unsigned WorkerPool::Capacity() const
{
	return fState->capacity;
}

void WorkerPool::Share(unsigned helpers, const std::function<void()>& part)
{
	auto job = std::make_shared<Job>();
	job->part = &part;
	job->tickets = std::min(helpers, fState->capacity);
	if (job->tickets > 0) {
		std::lock_guard<std::mutex> hold(fState->lock);
		fState->Provide(job->tickets);
		fState->queue.push_back(job);
		fState->work.notify_all();
	}
	part();
	std::unique_lock<std::mutex> hold(fState->lock);
	if (job->tickets > 0) {
		auto& queue = fState->queue;
		queue.erase(std::remove(queue.begin(), queue.end(), job), queue.end());
		job->tickets = 0;
	}
	job->finished.wait(hold, [&] { return job->running == 0; });
}

void WorkerPool::Post(std::function<void()> task)
{
	auto job = std::make_shared<Job>();
	job->task = std::move(task);
	job->tickets = 1;
	{
		std::lock_guard<std::mutex> hold(fState->lock);
		fState->Provide(1);
		if (fState->idle > 0 || !fState->threads.empty()) {
			fState->queue.push_back(job);
			fState->work.notify_one();
			return;
		}
	}
	job->task();
}

void ReturnFreeMemory()
{
#ifdef ORV_ADDRESS_SANITIZER
	// The sanitizer's allocator keeps its own books: the C library's arenas are not in use.
#else
	// Every thread's arena keeps what it freed otherwise, up to its own peak.
	malloc_trim(0);
#endif
}

}  // namespace layer
