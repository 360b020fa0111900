/*
 * Provides a lock that its holding thread may take again, built from a mutex and a condition
 * variable. fMutex is held only while fHolder, fCount and fWaiting are read or changed, not for as
 * long as the lock is owned; a negative fHolder means free. Waiters sleep on fReleased until an
 * Unlock frees the lock.
 */
#include "Locker.h"

#include <chrono>

BLocker::BLocker()
	: fName("some BLocker")
{
}

BLocker::BLocker(const char* name)
	: fName(name != nullptr ? name : "some BLocker")
{
}

BLocker::BLocker(bool)
	: BLocker()
{
}

BLocker::BLocker(const char* name, bool)
	: BLocker(name)
{
}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	thread_id self = find_thread(nullptr);
	std::unique_lock<std::mutex> guard(fMutex);
	// A nested call only raises fCount, so a thread never waits for itself, but each Lock needs
	// its own Unlock.
	if (fHolder == self) {
		fCount++;
		return B_OK;
	}
	if (fHolder >= 0) {
		// A timeout of 0 or less only tries.
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		fWaiting++;
		auto free = [this] { return fHolder < 0; };
		// Beyond a year the deadline could overflow the clock; that is as good as forever.
		constexpr bigtime_t kForever = 365LL * 24 * 3600 * 1000000;
		if (timeout >= kForever) {
			fReleased.wait(guard, free);
		} else if (!fReleased.wait_for(guard, std::chrono::microseconds(timeout), free)) {
			fWaiting--;
			return B_TIMED_OUT;
		}
		fWaiting--;
	}
	fHolder = self;
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fHolder != find_thread(nullptr) || fCount <= 0)
		return;
	// After two Locks the first Unlock leaves the count at 1; the second frees the lock and wakes
	// one waiter.
	if (--fCount == 0) {
		fHolder = -1;
		fReleased.notify_one();
	}
}

thread_id BLocker::LockingThread() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fHolder >= 0 ? fHolder : thread_id(B_ERROR);
}

bool BLocker::IsLocked() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fHolder >= 0 && fHolder == find_thread(nullptr);
}

int32 BLocker::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}

int32 BLocker::CountLockRequests() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount + fWaiting;
}
