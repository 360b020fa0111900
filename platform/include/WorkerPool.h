#ifndef _LAYER_WORKER_POOL_H
#define _LAYER_WORKER_POOL_H

#include <functional>
#include <memory>

namespace layer {

// The process's worker threads: made once, the first time work asks for them, and asleep
// while there is none. Shared work always runs on the caller too, so a worker may share
// work of its own without waiting for the others to come free.
class WorkerPool {
public:
	// The process's pool; it lives as long as the process.
	static WorkerPool& Default();

	// Threads the pool may hold: the machine's hardware threads, at most twelve.
	unsigned Capacity() const;

	// Calls part() on the calling thread and on up to `helpers` workers at once, and returns
	// once every call that began has returned. Calls that have not begun when the caller's
	// own call returns are dropped, so part takes its work from a counter it shares with
	// the others and returns when that is spent.
	void Share(unsigned helpers, const std::function<void()>& part);

	// Runs task once on a worker, later; on the calling thread when no thread can be had.
	// The process's exit waits for posted tasks under way (and drops those not yet begun),
	// so that none runs on while the process's static objects go.
	void Post(std::function<void()> task);

	WorkerPool(const WorkerPool&) = delete;
	WorkerPool& operator=(const WorkerPool&) = delete;

private:
	WorkerPool();
	~WorkerPool();
	static void FinishPosted();

	struct State;
	std::unique_ptr<State> fState;
};

// Hands the memory that large pieces of work freed back to the system, rather than keeping
// it resident with the process; a posted task does so when it ends.
void ReturnFreeMemory();

}  // namespace layer

#endif
