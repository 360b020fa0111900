/*
 * Keeps one process-wide list of windows with their run state, thread and pulse times, plus
 * one-shot sync flags, all behind a single mutex. The pulse thread and WaitSync sleep on the same
 * condition variable, so a notify wakes both and each rechecks its own condition. A window has to
 * be added first: run marks, thread notes and pulse rates for an unlisted one are dropped. A sync
 * goes from NewSync through SignalSync to WaitSync, which reads the flag and retires it.
 */
#include "WindowRegistry.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "ClockHooks.h"
#include "LayerTesting.h"
#include "OS.h"
#include "Window.h"

namespace layer {

namespace {

struct Entry {
	BWindow* window;
	bool hasRun = false;
	std::thread::id thread;
	bigtime_t pulseRate = 0;
	bigtime_t nextPulse = 0;
};

struct Registry {
	std::mutex lock;
	std::condition_variable changed;
	std::vector<Entry> entries;
	std::map<int32, bool> syncs;
	int32 nextSync = 1;
	bool pulseThreadStarted = false;
};

// Takes the lock before notifying, so the notice cannot fall between PulseLoop reading the clock
// and going to sleep. With a fixed clock a notice lost there would leave a due pulse waiting for
// the next one.
void ClockMoved(void* data)
{
	auto* registry = static_cast<Registry*>(data);
	std::lock_guard<std::mutex> guard(registry->lock);
	registry->changed.notify_all();
}

Registry& TheRegistry()
{
	// Lives for the whole process: window threads may still report while it ends.
	static Registry* registry = [] {
		auto* created = new Registry;
		layer::AddClockHook(ClockMoved, created);
		return created;
	}();
	return *registry;
}

// The caller must hold the lock. The result points into the vector, so it is good only until an
// entry is added or removed.
Entry* Find(Registry& registry, BWindow* window)
{
	for (Entry& entry : registry.entries) {
		if (entry.window == window)
			return &entry;
	}
	return nullptr;
}

void PulseLoop()
{
	Registry& registry = TheRegistry();
	std::unique_lock<std::mutex> guard(registry.lock);
	for (;;) {
		bigtime_t now = system_time();
		bigtime_t wait = -1;
		for (Entry& entry : registry.entries) {
			if (entry.pulseRate <= 0)
				continue;
			if (now >= entry.nextPulse) {
				entry.window->PostMessage(B_PULSE, entry.window);
				// Counting from the due time keeps the rhythm: due at 1000 with rate 100, a pass
				// at 1030 sets 1100, not 1130. After a long stall, say at 5000, it becomes 5001,
				// so missed pulses are not all made up.
				entry.nextPulse = std::max(entry.nextPulse + entry.pulseRate, now + 1);
				if (entry.nextPulse <= now)
					entry.nextPulse = now + entry.pulseRate;
			}
			bigtime_t left = entry.nextPulse - now;
			wait = wait < 0 ? left : std::min(wait, left);
		}
		// Nothing to pulse, or a fixed clock, which tells when it moves: wait to be told.
		if (wait < 0 || ClockIsFixed())
			registry.changed.wait(guard);
		else
			registry.changed.wait_for(guard, std::chrono::microseconds(wait));
	}
}

}  // namespace

void WindowRegistry::Add(BWindow* window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	Entry entry;
	entry.window = window;
	registry.entries.push_back(entry);
	registry.changed.notify_all();
}

void WindowRegistry::Remove(BWindow* window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	// Taking the lock waits out a pulse pass or a PostIfExists in progress. The notify below lets
	// a WaitSync on this window give up at once instead of sitting out its timeout.
	registry.entries.erase(std::remove_if(registry.entries.begin(), registry.entries.end(),
		[window](const Entry& entry) { return entry.window == window; }),
		registry.entries.end());
	registry.changed.notify_all();
}

bool WindowRegistry::Exists(BWindow* window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	return Find(registry, window) != nullptr;
}

std::vector<BWindow*> WindowRegistry::Windows()
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	// A snapshot, so the caller can walk it without holding the lock; the list itself may change
	// as soon as this returns.
	std::vector<BWindow*> windows;
	for (const Entry& entry : registry.entries)
		windows.push_back(entry.window);
	return windows;
}

bool WindowRegistry::PostIfExists(BWindow* window, BMessage* message)
{
	// Under the list's lock: a window leaves the list before it is destroyed.
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	return Find(registry, window) != nullptr && window->PostMessage(message, window) == B_OK;
}

BWindow* WindowRegistry::FindRun(const char* title)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	for (const Entry& entry : registry.entries) {
		if (entry.hasRun && strcmp(entry.window->Title(), title) == 0)
			return entry.window;
	}
	return nullptr;
}

bool WindowRegistry::HasRun(BWindow* window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	Entry* entry = Find(registry, window);
	return entry != nullptr && entry->hasRun;
}

void WindowRegistry::MarkRun(BWindow* window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	if (Entry* entry = Find(registry, window))
		entry->hasRun = true;
}

void WindowRegistry::NoteThread(BWindow* window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	if (Entry* entry = Find(registry, window))
		entry->thread = std::this_thread::get_id();
}

bool WindowRegistry::IsWindowThread(BWindow* window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	Entry* entry = Find(registry, window);
	// A default thread id equals that of no running thread, so this is false until NoteThread has
	// been called on the window's own thread.
	return entry != nullptr && entry->thread == std::this_thread::get_id();
}

void WindowRegistry::SetPulse(BWindow* window, bigtime_t rate)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	Entry* entry = Find(registry, window);
	if (entry == nullptr)
		return;
	entry->pulseRate = rate;
	entry->nextPulse = system_time() + rate;
	// The flag is tested and set under the lock, so one pulse thread at most is started, and only
	// once a window wants pulses. The new thread blocks on the lock until this call leaves.
	if (rate > 0 && !registry.pulseThreadStarted) {
		registry.pulseThreadStarted = true;
		std::thread(PulseLoop).detach();
	}
	registry.changed.notify_all();
}

int32 WindowRegistry::NewSync()
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	int32 id = registry.nextSync++;
	registry.syncs[id] = false;
	return id;
}

void WindowRegistry::SignalSync(int32 id)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	// Looked up with find, not [], so that a signal arriving after WaitSync has timed out and
	// erased the id does not create it again.
	auto it = registry.syncs.find(id);
	if (it != registry.syncs.end())
		it->second = true;
	registry.changed.notify_all();
}

bool WindowRegistry::WaitSync(int32 id, bigtime_t timeout, BWindow* window)
{
	Registry& registry = TheRegistry();
	std::unique_lock<std::mutex> guard(registry.lock);
	// A window that goes away before it gets to the sync never answers it.
	registry.changed.wait_for(guard, std::chrono::microseconds(timeout),
		[&] { return registry.syncs[id] || Find(registry, window) == nullptr; });
	// Read before the erase, still under the lock: a signal that came in just as the window went
	// away or the time ran out still counts as true.
	bool done = registry.syncs[id];
	registry.syncs.erase(id);
	return done;
}

}  // namespace layer
