#ifndef _LOCKER_H
#define _LOCKER_H

#include <condition_variable>
#include <mutex>

#include "OS.h"

// A recursive lock: the holding thread may lock again and must unlock as often.
class BLocker {
public:
	BLocker();
	BLocker(const char* name);
	BLocker(bool benaphoreStyle);
	BLocker(const char* name, bool benaphoreStyle);
	~BLocker();

	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	status_t InitCheck() const { return B_OK; }

	bool Lock();
	// B_OK, B_WOULD_BLOCK for a timeout of zero or less, B_TIMED_OUT otherwise. The timeout
	// is real time: a lock held by a stuck thread does not wait for a fixed test clock.
	status_t LockWithTimeout(bigtime_t timeout);
	// Ignored unless the calling thread holds the lock.
	void Unlock();

	// The holder, or B_ERROR when nobody holds it.
	thread_id LockingThread() const;
	// Whether the calling thread holds the lock.
	bool IsLocked() const;
	int32 CountLocks() const;
	int32 CountLockRequests() const;

	const char* Name() const { return fName; }

private:
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	thread_id fHolder = -1;
	int32 fCount = 0;
	int32 fWaiting = 0;
	const char* fName;
};

#endif
