/*
 * Provides wall and monotonic time, sleeping, time zone conversion and process ids, with a clock
 * that can be pinned. Clock functions call ReadEnvironment before consulting sFixedNow, so a
 * setting from the environment is already in place. While the clock is pinned, snooze moves it
 * instead of waiting, and changes run the clock hooks. Work that depends on the process time zone
 * holds sTimeLock.
 */
#include "OS.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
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
			// The whole text must be a number; otherwise the host clock stays in use.
			if (end != value && *end == '\0') {
				sMonoBase = HostMonoUsecs() - seconds * 1000000LL;
				sFixedNow = seconds * 1000000LL;
			}
		}
		tzset();
	});
}

// Guards the TZ variable and the C library's zone state, which belong to the whole process.
std::mutex sTimeLock;

struct ClockHookEntry {
	layer::ClockHook hook;
	void* data;
};

// Held while the hooks run, so a removed hook is never called afterwards.
std::mutex& ClockHookLock()
{
	// Allocated and never freed, so hooks can still be removed while static objects are being
	// destroyed.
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
	// The mutex is not recursive: a hook that adds or removes clock hooks, or moves the clock
	// itself, would deadlock.
	std::lock_guard<std::mutex> guard(ClockHookLock());
	for (const ClockHookEntry& entry : ClockHookList())
		entry.hook(entry.data);
}

}  // namespace

bigtime_t real_time_clock_usecs()
{
	ReadEnvironment();
	bigtime_t fixed = sFixedNow.load();
	// Any negative value counts as not fixed, not just -1.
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
	// sMonoBase is host monotonic time minus the pinned time. Pinned at 1000 s with the host at
	// 500 s, the base is -500 s and this gives 500 s; after advancing 2 s it gives 502 s.
	return fixed >= 0 ? sMonoBase.load() + fixed : HostMonoUsecs();
}

struct tm* localtime_b(const time_t* t, struct tm* out)
{
	ReadEnvironment();
	// zone_time_to_instant swaps the process zone for a moment.
	std::lock_guard<std::mutex> guard(sTimeLock);
	return localtime_r(t, out);
}

time_t mktime_b(struct tm* t)
{
	ReadEnvironment();
	std::lock_guard<std::mutex> guard(sTimeLock);
	return mktime(t);
}

namespace {

std::string ZoneFolder()
{
	const char* folder = getenv("TZDIR");
	return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

bool ZoneNameIsPlain(const char* zone)
{
	// Stopping at 256 is enough to tell a name of 255 characters from a longer one.
	const size_t length = strnlen(zone, 256);
	if (length == 0 || length > 255 || zone[0] == '/')
		return false;
	for (size_t i = 0; i < length; i++) {
		const char c = zone[i];
		const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
			|| c == '/' || c == '_' || c == '-' || c == '+' || c == '.';
		if (!plain)
			return false;
		// No "." or ".." component: the name must stay inside the database.
		if (c == '.' && (i == 0 || zone[i - 1] == '/'))
			return false;
	}
	return true;
}

}  // namespace

bool zone_is_known(const char* zone)
{
	if (zone == nullptr || !ZoneNameIsPlain(zone))
		return false;
	const std::string path = ZoneFolder() + "/" + zone;
	struct stat info;
	// A folder such as "Europe" passes the name test, so only regular files go on to the check of
	// their first bytes.
	if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return false;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return false;
	char magic[4] = {};
	const bool isZone = fread(magic, 1, 4, file) == 4 && memcmp(magic, "TZif", 4) == 0;
	fclose(file);
	return isZone;
}

status_t zone_time_to_instant(const char* zone, const struct tm* wall, time_t* instant)
{
	return zone_times_to_instants(zone, wall, instant, 1);
}

status_t zone_times_to_instants(const char* zone, const struct tm* walls, time_t* instants,
	size_t count)
{
	if (zone == nullptr || walls == nullptr || instants == nullptr)
		return B_BAD_VALUE;
	ReadEnvironment();
	auto convert = [walls, instants, count](time_t (*to)(struct tm*)) {
		for (size_t i = 0; i < count; i++) {
			// The converters normalize their argument, so they get a copy. An isdst of -1 lets
			// them work out whether daylight saving applies.
			struct tm parts = walls[i];
			parts.tm_isdst = -1;
			instants[i] = to(&parts);
		}
	};
	// timegm ignores the process zone, so UTC needs neither the lock nor a zone file.
	if (strcmp(zone, "UTC") == 0 || strcmp(zone, "Etc/UTC") == 0) {
		convert(timegm);
		return B_OK;
	}
	if (!zone_is_known(zone))
		return B_NAME_NOT_FOUND;
	std::lock_guard<std::mutex> guard(sTimeLock);
	const char* current = getenv("TZ");
	const bool hadZone = current != nullptr;
	// Copied before setenv, which may invalidate the pointer getenv returned.
	const std::string saved = hadZone ? current : "";
	setenv("TZ", (std::string(":") + zone).c_str(), 1);
	tzset();
	convert(mktime);
	// An unset TZ is not the same as an empty one, so it is removed again rather than set to "".
	if (hadZone)
		setenv("TZ", saved.c_str(), 1);
	else
		unsetenv("TZ");
	tzset();
	return B_OK;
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
	// Cached per thread, so the system call is made once in each.
	thread_local const thread_id self = thread_id(gettid());
	return self;
}

namespace layer {

void SetFixedClock(time_t now)
{
	// Without this, a later first read of the environment could overwrite the clock set here.
	ReadEnvironment();
	// Stored before sFixedNow, so a thread that sees the clock go from host to pinned finds the
	// base ready.
	sMonoBase = HostMonoUsecs() - bigtime_t(now) * 1000000LL;
	sFixedNow = bigtime_t(now) * 1000000LL;
	ClockMoved();
}

void AdvanceClock(bigtime_t microseconds)
{
	ReadEnvironment();
	bigtime_t current = sFixedNow.load();
	// A failed exchange reloads `current`, so concurrent advances add up: 10 and 20 from 100 give
	// 130. If the clock is cleared meanwhile, the loop ends without pinning it again.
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
	// Runs after the variable has changed, so hooks that read it see the new value.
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
	// Drops every entry with this hook and data, including duplicates. Taking the lock waits for a
	// running round of hooks to finish.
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
		// Hooks run from a copy with the lock released, so a hook may itself call AddResetHook;
		// the addition takes part from the next run.
		hooks = Hooks();
	}
	for (auto hook : hooks)
		hook();
}

}  // namespace layer
