#ifndef ORV_TEST_APP_TEST_SUPPORT_H
#define ORV_TEST_APP_TEST_SUPPORT_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "Polling.h"

namespace app_test {

// Generous: a loaded 2-core machine may be slow, but a condition that holds ends the wait.
constexpr auto kPatience = std::chrono::seconds(20);

using orv_test::WaitFor;

// A handler that keeps a copy of every message it receives.
class Recorder : public BHandler {
public:
	Recorder() : BHandler("recorder") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		// A copy is neither a reply nor waited for: keep those apart.
		fMessages.push_back(*message);
		fReplies.push_back(message->IsReply());
		fThreads.push_back(find_thread(nullptr));
		fChanged.notify_all();
	}

	// Waits until at least `count` messages have come.
	bool WaitForCount(size_t count)
	{
		std::unique_lock<std::mutex> guard(fLock);
		return fChanged.wait_for(guard, kPatience, [&] { return fMessages.size() >= count; });
	}

	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fMessages;
	}

	std::vector<bool> Replies()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fReplies;
	}

	std::vector<thread_id> Threads()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fThreads;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
	std::vector<bool> fReplies;
	std::vector<thread_id> fThreads;
};

// A looper started on its own thread; Quit on destruction.
struct RunningLooper {
	RunningLooper() : looper(new BLooper("test looper"))
	{
		looper->AddHandler(&recorder);
		looper->SetPreferredHandler(&recorder);
		looper->Run();
	}
	~RunningLooper()
	{
		if (looper->Lock()) {
			looper->RemoveHandler(&recorder);
			looper->Quit();
		}
	}
	Recorder recorder;
	BLooper* looper;
};

}  // namespace app_test

#endif
