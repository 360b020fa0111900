/*
 * Matches fault names in the code against a comma-separated list taken from the environment or
 * from Set. At kills the process on a match, DiskFull just answers, and both go through Armed.
 * sSpec is guarded by sLock, while sAny lets an unarmed check return without taking it.
 */
#include "FaultHook.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "LayerTesting.h"

namespace {

std::mutex sLock;
std::string sSpec;
// Read once per process; false keeps every check to one load.
std::atomic<bool> sAny{false};
std::once_flag sFromEnvironment;

void LoadEnvironment()
{
	std::call_once(sFromEnvironment, [] {
		const char* value = getenv("ORVANE_FAULT");
		std::lock_guard<std::mutex> guard(sLock);
		sSpec = value != nullptr ? value : "";
		sAny = !sSpec.empty();
	});
}

}  // namespace

bool FaultHook::Armed(const char* name)
{
	LoadEnvironment();
	if (!sAny.load(std::memory_order_relaxed))
		return false;
	std::lock_guard<std::mutex> guard(sLock);
	std::string wanted = name;
	size_t start = 0;
	// With "full,move-after" the items compared are [0,4) and [5,15). A whole item must match, so
	// "move" does not.
	while (start <= sSpec.size()) {
		size_t end = sSpec.find(',', start);
		if (end == std::string::npos)
			end = sSpec.size();
		if (sSpec.compare(start, end - start, wanted) == 0)
			return true;
		start = end + 1;
	}
	return false;
}

void FaultHook::At(const char* point)
{
	if (Armed(point))
		kill(getpid(), SIGKILL);
}

bool FaultHook::DiskFull()
{
	return Armed("full");
}

void FaultHook::Set(const char* spec)
{
	// Reading the environment first uses up the once flag, so a later check cannot overwrite this
	// list with the environment's.
	LoadEnvironment();
	std::lock_guard<std::mutex> guard(sLock);
	sSpec = spec != nullptr ? spec : "";
	sAny = !sSpec.empty();
}

void layer::SetFault(const char* spec)
{
	FaultHook::Set(spec);
}
