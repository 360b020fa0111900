#ifndef _AUTOLOCK_H
#define _AUTOLOCK_H

#include "Locker.h"

// Locks for the lifetime of the object. Takes a BLocker, or anything with bool Lock() and
// void Unlock() such as a looper or a window.
class BAutolock {
public:
	BAutolock(BLocker* locker)
		: fObject(locker), fUnlock(&UnlockAs<BLocker>)
	{
		fLocked = locker != nullptr && locker->Lock();
	}
	BAutolock(BLocker& locker)
		: BAutolock(&locker)
	{
	}
	template <typename Lockable>
	BAutolock(Lockable* lockable)
		: fObject(lockable), fUnlock(&UnlockAs<Lockable>)
	{
		fLocked = lockable != nullptr && lockable->Lock();
	}
	~BAutolock() { Unlock(); }

	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	bool IsLocked() const { return fLocked; }
	void Unlock()
	{
		if (fLocked) {
			fLocked = false;
			fUnlock(fObject);
		}
	}

private:
	template <typename Lockable>
	static void UnlockAs(void* object)
	{
		static_cast<Lockable*>(object)->Unlock();
	}

	void* fObject;
	void (*fUnlock)(void*);
	bool fLocked = false;
};

#endif
