#include "OS.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ClockHooks.h"
#include "LayerTesting.h"

namespace {

// A fixed clock is kept in microseconds since the epoch; -1 means the host clock.
std::atomic<bigtime_t> sFixedNow{-1};
std::once_flag sEnvOnce;
// The monotonic clock of a fixed clock starts where the host's stood when it was fixed.
std::atomic<bigtime_t> sMonoBase{0};

bigtime_t HostRealUsecs()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

bigtime_t HostMonoUsecs()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void ReadEnvironment()
{
	std::call_once(sEnvOnce, [] {
		const char* value = getenv("ORVANE_CLOCK");
		if (value != nullptr && *value != '\0') {
			char* end = nullptr;
			long long seconds = strtoll(value, &end, 10);
			if (end != value && *end == '\0') {
				sMonoBase = HostMonoUsecs() - seconds * 1000000LL;
				sFixedNow = seconds * 1000000LL;
			}
		}
		tzset();
	});
}

std::mutex sTimeLock;

struct ClockHookEntry {
	layer::ClockHook hook;
	void* data;
};

// Held while the hooks run, so a removed hook is never called afterwards.
std::mutex& ClockHookLock()
{
	static std::mutex* lock = new std::mutex;
	return *lock;
}

std::vector<ClockHookEntry>& ClockHookList()
{
	static auto* hooks = new std::vector<ClockHookEntry>;
	return *hooks;
}

void ClockMoved()
{
	std::lock_guard<std::mutex> guard(ClockHookLock());
	for (const ClockHookEntry& entry : ClockHookList())
		entry.hook(entry.data);
}

}  // namespace

bigtime_t real_time_clock_usecs()
{
	ReadEnvironment();
	bigtime_t fixed = sFixedNow.load();
	return fixed >= 0 ? fixed : HostRealUsecs();
}

time_t real_time_clock()
{
	return time_t(real_time_clock_usecs() / 1000000);
}

bigtime_t system_time()
{
	ReadEnvironment();
	bigtime_t fixed = sFixedNow.load();
	return fixed >= 0 ? sMonoBase.load() + fixed : HostMonoUsecs();
}

struct tm* localtime_b(const time_t* t, struct tm* out)
{
	ReadEnvironment();
	return localtime_r(t, out);
}

time_t mktime_b(struct tm* t)
{
	ReadEnvironment();
	std::lock_guard<std::mutex> guard(sTimeLock);
	return mktime(t);
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	ReadEnvironment();
	if (sFixedNow.load() >= 0) {
		layer::AdvanceClock(microseconds);
		return B_OK;
	}
	std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
	return B_OK;
}

team_id current_team()
{
	return team_id(getpid());
}

thread_id find_thread(const char* name)
{
	if (name != nullptr)
		return B_NAME_NOT_FOUND;
	thread_local const thread_id self = thread_id(gettid());
	return self;
}

namespace layer {

void SetFixedClock(time_t now)
{
	ReadEnvironment();
	sMonoBase = HostMonoUsecs() - bigtime_t(now) * 1000000LL;
	sFixedNow = bigtime_t(now) * 1000000LL;
	ClockMoved();
}

void AdvanceClock(bigtime_t microseconds)
{
	ReadEnvironment();
	bigtime_t current = sFixedNow.load();
	while (current >= 0 && !sFixedNow.compare_exchange_weak(current, current + microseconds)) {
	}
	if (current >= 0)
		ClockMoved();
}

void ClearFixedClock()
{
	ReadEnvironment();
	sFixedNow = -1;
	ClockMoved();
}

bool ClockIsFixed()
{
	ReadEnvironment();
	return sFixedNow.load() >= 0;
}

void SetTimeZone(const char* tz)
{
	ReadEnvironment();
	std::lock_guard<std::mutex> guard(sTimeLock);
	if (tz == nullptr)
		unsetenv("TZ");
	else
		setenv("TZ", tz, 1);
	tzset();
}

void SetBootRoot(const char* hostFolder)
{
	if (hostFolder == nullptr)
		unsetenv("BOOT_ROOT");
	else
		setenv("BOOT_ROOT", hostFolder, 1);
	RunResetHooks();
}

namespace {
std::mutex sHookLock;
std::vector<void (*)()>& Hooks()
{
	static std::vector<void (*)()> hooks;
	return hooks;
}
}  // namespace

void AddClockHook(ClockHook hook, void* data)
{
	std::lock_guard<std::mutex> guard(ClockHookLock());
	ClockHookList().push_back({hook, data});
}

void RemoveClockHook(ClockHook hook, void* data)
{
	std::lock_guard<std::mutex> guard(ClockHookLock());
	auto& hooks = ClockHookList();
	hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
		[&](const ClockHookEntry& entry) { return entry.hook == hook && entry.data == data; }),
		hooks.end());
}

void AddResetHook(void (*hook)())
{
	std::lock_guard<std::mutex> guard(sHookLock);
	Hooks().push_back(hook);
}

void RunResetHooks()
{
	std::vector<void (*)()> hooks;
	{
		std::lock_guard<std::mutex> guard(sHookLock);
		hooks = Hooks();
	}
	for (auto hook : hooks)
		hook();
}

}  // namespace layer
