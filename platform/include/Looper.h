#ifndef _LOOPER_H
#define _LOOPER_H

#include <memory>
#include <vector>

#include "AppDefs.h"
#include "Handler.h"
#include "OS.h"

class BMessage;
class BMessageFilter;
class BWindow;

namespace layer {
class LooperCore;
}

#ifndef B_NORMAL_PRIORITY
#define B_NORMAL_PRIORITY 10
#endif
#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

// A handler with a thread and a message queue. A new looper is locked by the thread that
// made it; Run starts its thread and gives that lock up. The looper deletes itself when
// it quits.
class BLooper : public BHandler {
public:
	BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	explicit BLooper(BMessage* archive);
	virtual ~BLooper();

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

	// The message is copied; the caller keeps it.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;

	// The message being dispatched; the looper deletes it afterwards unless detached.
	BMessage* CurrentMessage() const;
	BMessage* DetachCurrentMessage();
	bool IsMessageWaiting() const;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	virtual thread_id Run();
	// From the looper's thread: the loop ends after the current message. From another
	// thread (holding the lock): waits until the looper's thread has ended.
	virtual void Quit();
	virtual bool QuitRequested();

	bool Lock();
	void Unlock();
	bool IsLocked() const;
	status_t LockWithTimeout(bigtime_t timeout);
	thread_id Thread() const;
	team_id Team() const;
	static BLooper* LooperForThread(thread_id thread);
	thread_id LockingThread() const;
	int32 CountLocks() const;
	int32 CountLockRequests() const;

	virtual void AddCommonFilter(BMessageFilter* filter);
	virtual bool RemoveCommonFilter(BMessageFilter* filter);

	status_t Perform(perform_code d, void* arg) override;

	// Layer: the looper's process-wide number, as messengers name it.
	int32 _PortID() const;
	const std::shared_ptr<layer::LooperCore>& _Core() const { return fCore; }
	// Layer: the window this looper is, or nullptr.
	BWindow* _Window() const { return fWindow; }

protected:
	// Layer: a window calls this from its constructor, so that the application lists it
	// (BApplication::CountWindows, WindowAt) without knowing the window's class.
	void _SetWindow(BWindow* window);

	// Layer: runs the loop on the calling thread until the looper quits (BApplication).
	void _RunLoopHere();
	// Layer: whether the loop on the calling thread deletes the looper when it ends.
	bool _Terminating() const;

private:
	friend class BHandler;
	friend class BApplication;
	friend class layer::LooperCore;

	void _InitData(const char* name);
	void _Loop();
	void _DispatchOne(BMessage* message, int32 token, bool remote);
	BHandler* _TopLevelFilter(BMessage* message, BHandler* target, bool remote);
	BHandler* _ApplyFilters(const std::vector<std::unique_ptr<BMessageFilter>>& filters,
		BMessage* message, BHandler* target, bool remote);
	static void _ThreadEntry(std::shared_ptr<layer::LooperCore> core);

	std::shared_ptr<layer::LooperCore> fCore;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred;
	std::unique_ptr<BMessage> fCurrentMessage;
	std::vector<std::unique_ptr<BMessageFilter>> fCommonFilters;
	BWindow* fWindow;
	bool fRunCalled;
	bool fTerminating;
	bool fOwnThread;
};

#endif
