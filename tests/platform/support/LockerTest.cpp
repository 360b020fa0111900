/*
 * Checks that BLocker is recursive for its holder, keeps other threads out and hands over on
 * release, and that BAutolock pairs each successful lock with one unlock. The threaded tests
 * collect results in locals shared with the threads and, but for one deliberate check, read them
 * after join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Autolock.h"
#include "Locker.h"

namespace {

TEST(Locker, IsRecursiveForItsHolder)
{
	BLocker locker("test");
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), B_ERROR);
	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	// A zero timeout still succeeds for the holder and counts as the third lock, so three unlocks
	// are needed.
	EXPECT_EQ(locker.LockWithTimeout(0), B_OK);
	EXPECT_EQ(locker.CountLocks(), 3);
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));
	locker.Unlock();
	locker.Unlock();
	EXPECT_TRUE(locker.IsLocked());
	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 0);
	// An unlock too many changes nothing.
	locker.Unlock();
	EXPECT_EQ(locker.CountLocks(), 0);
}

TEST(Locker, OtherThreadsWaitOrTimeOut)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	status_t tryResult = B_OK;
	status_t timedResult = B_OK;
	bool sawLocked = true;
	thread_id other = -1;
	std::thread([&] {
		other = find_thread(nullptr);
		// A timeout of 0 only tries and reports B_WOULD_BLOCK; 1000 microseconds wait first and
		// then report B_TIMED_OUT.
		tryResult = locker.LockWithTimeout(0);
		timedResult = locker.LockWithTimeout(1000);
		// IsLocked asks about the calling thread, so it is false here while the main thread holds
		// the lock.
		sawLocked = locker.IsLocked();
		// Unlocking a lock held by someone else must not release it.
		locker.Unlock();
	}).join();
	EXPECT_NE(other, find_thread(nullptr));
	EXPECT_EQ(tryResult, B_WOULD_BLOCK);
	EXPECT_EQ(timedResult, B_TIMED_OUT);
	EXPECT_FALSE(sawLocked);
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 1);
	locker.Unlock();
}

TEST(Locker, GivesMutualExclusionUnderContention)
{
	BLocker locker;
	int counter = 0;
	std::atomic<int> inside{0};
	std::atomic<bool> overlapped{false};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 2000; i++) {
				// Taking the lock twice also covers recursion under contention, once by reference
				// and once by pointer.
				BAutolock outer(locker);
				BAutolock inner(&locker);
				// fetch_add returns the old value, so anything but 0 means another thread is
				// inside.
				if (inside.fetch_add(1) != 0)
					overlapped = true;
				// A plain int on purpose: only the lock keeps increments from being lost, and 4
				// threads times 2000 rounds must give 8000.
				counter++;
				inside.fetch_sub(1);
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_FALSE(overlapped);
	EXPECT_EQ(counter, 8000);
	EXPECT_EQ(locker.CountLocks(), 0);
}

TEST(Locker, WaiterGetsTheLockWhenReleased)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	std::atomic<bool> got{false};
	std::thread waiter([&] {
		if (locker.Lock()) {
			got = true;
			locker.Unlock();
		}
	});
	// The holder is one request and the waiter the second. Without this wait, got could be false
	// merely because the thread had not started.
	while (locker.CountLockRequests() < 2)
		std::this_thread::yield();
	EXPECT_FALSE(got);
	locker.Unlock();
	waiter.join();
	EXPECT_TRUE(got);
}

// Has just the Lock and Unlock that BAutolock calls; allow set to false makes Lock fail.
struct FakeLooper {
	bool Lock()
	{
		locks++;
		return allow;
	}
	void Unlock() { unlocks++; }
	bool allow = true;
	int locks = 0;
	int unlocks = 0;
};

TEST(Autolock, UnlocksOnceAndOnlyWhenLocked)
{
	FakeLooper looper;
	{
		BAutolock lock(&looper);
		EXPECT_TRUE(lock.IsLocked());
		lock.Unlock();
		EXPECT_FALSE(lock.IsLocked());
	}
	EXPECT_EQ(looper.unlocks, 1);
	looper.allow = false;
	{
		BAutolock lock(&looper);
		EXPECT_FALSE(lock.IsLocked());
	}
	// Still 1: the destructor must not unlock what was never locked.
	EXPECT_EQ(looper.unlocks, 1);
	BAutolock none(static_cast<BLocker*>(nullptr));
	EXPECT_FALSE(none.IsLocked());
}

}  // namespace
