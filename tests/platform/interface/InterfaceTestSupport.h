#ifndef ORV_INTERFACE_TEST_SUPPORT_H
#define ORV_INTERFACE_TEST_SUPPORT_H

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "Alert.h"
#include "Looper.h"
#include "Window.h"

// A four-character message code, spelt without multi-character literals.
constexpr uint32 FourCC(const char (&code)[5])
{
	return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16)
		| (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}
#include "Message.h"

// A looper that keeps copies of what it receives, for tests to wait on.
class MessageRecorder : public BLooper {
public:
	MessageRecorder() : BLooper("recorder") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		fMessages.push_back(std::make_unique<BMessage>(*message));
		fChanged.notify_all();
	}

	// Waits (real time, bounded) until `count` messages with `what` arrived.
	bool WaitFor(uint32 what, size_t count = 1, int milliseconds = 5000)
	{
		std::unique_lock<std::mutex> guard(fLock);
		return fChanged.wait_for(guard, std::chrono::milliseconds(milliseconds),
			[&] { return _Count(what) >= count; });
	}

	size_t Count(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return _Count(what);
	}

	// A copy of the index-th message with `what`.
	BMessage Get(uint32 what, size_t index = 0)
	{
		std::lock_guard<std::mutex> guard(fLock);
		for (auto& message : fMessages) {
			if (message->what == what && index-- == 0)
				return *message;
		}
		return BMessage();
	}

private:
	size_t _Count(uint32 what) const
	{
		size_t count = 0;
		for (auto& message : fMessages)
			count += message->what == what ? 1 : 0;
		return count;
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<std::unique_ptr<BMessage>> fMessages;
};

// Starts a recorder and quits it at the end of the scope.
class RecorderHolder {
public:
	RecorderHolder() : fRecorder(new MessageRecorder)
	{
		fRecorder->Run();
	}
	~RecorderHolder()
	{
		if (fRecorder->Lock())
			fRecorder->Quit();
	}
	MessageRecorder* operator->() const { return fRecorder; }
	MessageRecorder* get() const { return fRecorder; }

private:
	MessageRecorder* fRecorder;
};

// A window that shows an alert titled "Placed" from its own thread when sent
// kMsgShowAlert: waiting for it when the message says "blocking", moved by the caller
// first to (5, 6) when it says "moved".
constexpr uint32 kMsgShowAlert = FourCC("ShwA");

class AlertOwnerWindow : public BWindow {
public:
	explicit AlertOwnerWindow(BRect frame, window_look look = B_TITLED_WINDOW_LOOK)
		:
		BWindow(frame, "Owner", look, B_NORMAL_WINDOW_FEEL, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kMsgShowAlert) {
			BWindow::MessageReceived(message);
			return;
		}
		auto* alert = new BAlert("Placed", "Where am I?", "OK");
		if (message->GetBool("moved", false))
			alert->MoveTo(5, 6);
		if (message->GetBool("blocking", false))
			alert->Go();
		else
			alert->Go(nullptr);
	}
};

#endif
