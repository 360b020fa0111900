/*
 * Keeps the queue and life state that a looper shares with its messengers, and finds these cores
 * by port number in a process-wide table. Create numbers and registers a core, Post appends to its
 * queue, and Next hands entries out in order until Close shuts the queue. The table holds weak
 * references, so it does not keep a core alive; the destructor removes the entry. Queue, thread
 * and window state share fQueueLock, while the finish signal has a lock of its own.
 */
#include "LooperCore.h"

#include <map>

#include "Message.h"

namespace layer {

namespace {

std::mutex sRegistryLock;
// Guarded by sRegistryLock. Counting starts at 1, which leaves 0 for a core not yet registered.
int32 sNextPort = 1;

// Never destroyed: a looper's thread may still end, and unregister, while the exit handlers run.
std::map<int32, std::weak_ptr<LooperCore>>& Registry()
{
	static auto& registry = *new std::map<int32, std::weak_ptr<LooperCore>>;
	return registry;
}

}  // namespace

LooperCore::LooperCore(BLooper* looper)
	: fPort(0), fLooper(looper), fOpen(true), fAlive(true), fThread(-1), fWindow(nullptr),
	  fFinished(false)
{
}

LooperCore::~LooperCore()
{
	std::lock_guard<std::mutex> guard(sRegistryLock);
	Registry().erase(fPort);
}

std::shared_ptr<LooperCore> LooperCore::Create(BLooper* looper)
{
	auto core = std::make_shared<LooperCore>(looper);
	std::lock_guard<std::mutex> guard(sRegistryLock);
	core->fPort = sNextPort++;
	Registry()[core->fPort] = core;
	return core;
}

// A core taken from the registry may be the last one holding it; it is let go only after
// the lock, since its destructor takes the lock too.
std::shared_ptr<LooperCore> LooperCore::Find(int32 port)
{
	std::shared_ptr<LooperCore> core;
	{
		std::lock_guard<std::mutex> guard(sRegistryLock);
		auto found = Registry().find(port);
		// lock() gives null when the last owner has let go but the destructor has not erased the
		// entry yet; that counts as not found.
		if (found != Registry().end())
			core = found->second.lock();
	}
	if (core == nullptr || !core->Alive())
		return nullptr;
	return core;
}

std::shared_ptr<LooperCore> LooperCore::ForThread(thread_id thread)
{
	for (auto& core : All()) {
		if (core->Thread() == thread)
			return core;
	}
	return nullptr;
}

std::vector<std::shared_ptr<LooperCore>> LooperCore::All()
{
	std::vector<std::shared_ptr<LooperCore>> cores;
	{
		std::lock_guard<std::mutex> guard(sRegistryLock);
		for (auto& [port, weak] : Registry()) {
			if (auto core = weak.lock())
				cores.push_back(std::move(core));
		}
	}
	// Alive takes fQueueLock, so it is asked once the registry lock is free. Erasing may also drop
	// the last reference, whose destructor needs the registry lock.
	std::erase_if(cores, [](const auto& core) { return !core->Alive(); });
	return cores;
}

bool LooperCore::Alive() const
{
	std::lock_guard<std::mutex> guard(fQueueLock);
	return fAlive;
}

bool LooperCore::Post(std::unique_ptr<BMessage> message, int32 token, bool remote)
{
	bool queued = false;
	{
		std::lock_guard<std::mutex> guard(fQueueLock);
		if (fOpen) {
			fQueue.push_back({std::move(message), token, remote});
			queued = true;
		}
	}
	if (queued) {
		// Told after the lock is free, so the woken thread does not block on it again.
		fQueueChanged.notify_one();
		return true;
	}
	// Dropped outside the queue lock: its reply target may post elsewhere.
	message.reset();
	return false;
}

bool LooperCore::Next(std::unique_ptr<BMessage>* message, int32* token, bool* remote)
{
	std::unique_lock<std::mutex> guard(fQueueLock);
	// Testing fOpen as well lets a thread that arrives after Close return at once instead of
	// waiting for a signal already given.
	fQueueChanged.wait(guard, [this] { return !fQueue.empty() || !fOpen; });
	if (fQueue.empty())
		return false;
	Entry& entry = fQueue.front();
	*message = std::move(entry.message);
	*token = entry.token;
	*remote = entry.remote;
	fQueue.pop_front();
	return true;
}

bool LooperCore::IsMessageWaiting() const
{
	std::lock_guard<std::mutex> guard(fQueueLock);
	return !fQueue.empty();
}

void LooperCore::Close()
{
	std::deque<Entry> dropped;
	{
		std::lock_guard<std::mutex> guard(fQueueLock);
		fOpen = false;
		fAlive = false;
		// Swapped out so that the messages are destroyed after the guard ends, for the same reason
		// as in Post.
		dropped.swap(fQueue);
		fQueueChanged.notify_all();
	}
	dropped.clear();
}

void LooperCore::SetWindow(BWindow* window)
{
	std::lock_guard<std::mutex> guard(fQueueLock);
	fWindow = window;
}

BWindow* LooperCore::Window() const
{
	std::lock_guard<std::mutex> guard(fQueueLock);
	// Close leaves fWindow set, so a closed core has to hide it here.
	return fAlive ? fWindow : nullptr;
}

void LooperCore::SetThread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(fQueueLock);
	fThread = thread;
	fThreadSet.notify_all();
}

thread_id LooperCore::WaitForThread()
{
	std::unique_lock<std::mutex> guard(fQueueLock);
	// fThread starts at -1, so an id of 0 or more means SetThread has run.
	fThreadSet.wait(guard, [this] { return fThread >= 0; });
	return fThread;
}

thread_id LooperCore::Thread() const
{
	std::lock_guard<std::mutex> guard(fQueueLock);
	return fThread;
}

void LooperCore::MarkFinished()
{
	std::lock_guard<std::mutex> guard(fFinishLock);
	fFinished = true;
	fFinishChanged.notify_all();
}

void LooperCore::WaitFinished()
{
	std::unique_lock<std::mutex> guard(fFinishLock);
	// fFinished is not reset, so a wait that begins after MarkFinished returns at once.
	fFinishChanged.wait(guard, [this] { return fFinished; });
}

}  // namespace layer
