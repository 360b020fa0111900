#ifndef ORV_APP_LOOPER_CORE_H
#define ORV_APP_LOOPER_CORE_H

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "Locker.h"
#include "OS.h"
#include "SupportDefs.h"

class BLooper;
class BMessage;
class BWindow;

namespace layer {

// The part of a looper that outlives it: its queue, its lock and its number. Messengers
// hold it, so sending to (or locking) a looper that has gone fails instead of crashing.
class LooperCore {
public:
	// Ends a loop without asking QuitRequested (Quit from another thread).
	static constexpr uint32 kQuitLoop = B_FOURCC('_', 'Q', 'I', 'T');

	explicit LooperCore(BLooper* looper);
	~LooperCore();

	LooperCore(const LooperCore&) = delete;
	LooperCore& operator=(const LooperCore&) = delete;

	static std::shared_ptr<LooperCore> Create(BLooper* looper);
	static std::shared_ptr<LooperCore> Find(int32 port);
	static std::shared_ptr<LooperCore> ForThread(thread_id thread);
	static std::vector<std::shared_ptr<LooperCore>> All();

	int32 Port() const { return fPort; }
	BLocker& Lock() { return fLock; }
	// Only meaningful while the caller holds the lock.
	BLooper* Looper() const { return fLooper; }
	bool Alive() const;

	// False once the looper has stopped taking messages.
	bool Post(std::unique_ptr<BMessage> message, int32 token, bool remote);
	// Blocks for the next message; false when the queue has closed.
	bool Next(std::unique_ptr<BMessage>* message, int32* token, bool* remote);
	bool IsMessageWaiting() const;
	// Refuses further messages and drops the queued ones (their senders get B_NO_REPLY).
	void Close();

	// Windows are loopers the application lists (BApplication::WindowAt).
	void SetWindow(BWindow* window);
	BWindow* Window() const;

	void SetThread(thread_id thread);
	// Blocks until SetThread has been called.
	thread_id WaitForThread();
	thread_id Thread() const;
	void MarkFinished();
	void WaitFinished();

private:
	struct Entry {
		std::unique_ptr<BMessage> message;
		int32 token;
		bool remote;
	};

	int32 fPort;
	BLooper* fLooper;
	BLocker fLock;

	mutable std::mutex fQueueLock;
	std::condition_variable fQueueChanged;
	std::deque<Entry> fQueue;
	bool fOpen;
	bool fAlive;
	thread_id fThread;
	std::condition_variable fThreadSet;
	BWindow* fWindow;

	std::mutex fFinishLock;
	std::condition_variable fFinishChanged;
	bool fFinished;
};

}  // namespace layer

#endif
