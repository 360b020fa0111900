/*
 * Exercises BLooper with real threads: message order, locking, replies, quitting, filters and the
 * handler list. Most tests start a RunningLooper, add handlers under its lock, send through a
 * BMessenger or PostMessage, and wait for a Recorder to count the arrivals. Answerer covers the
 * ways a handler can treat a request: answer it, hold it, ignore it or keep it for later. Handlers
 * here are mostly locals of the test, so they are removed from the looper before it ends, and a
 * looper made with new is ended by Quit or by an accepted quit request, not by delete.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppDefs.h"
#include "AppTestSupport.h"
#include "Looper.h"
#include "Message.h"
#include "MessageFilter.h"
#include "Messenger.h"

using app_test::Recorder;
using app_test::RunningLooper;

namespace {

const uint32 kHold = 'HOLD';
const uint32 kRedirected = 'REDI';
const uint32 kWork = 'WORK';

// Answers 'ASK?' with the "value" plus one, and holds 'HOLD' until released.
class Answerer : public BHandler {
public:
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ASK?') {
			BMessage reply('ANS!');
			reply.AddInt32("value", message->GetInt32("value", 0) + 1);
			message->SendReply(&reply);
		} else if (message->what == kHold) {
			std::unique_lock<std::mutex> guard(lock);
			// This blocks the looper's own thread, so nothing else is dispatched meanwhile. The
			// predicate covers both an early wake-up and a release set before the wait began.
			// Since release is not reset, a later 'HOLD' would pass straight through.
			released.wait(guard, [this] { return release; });
		} else if (message->what == 'DROP') {
			// Answers nothing: the sender gets B_NO_REPLY.
		} else if (message->what == 'KEEP') {
			// Detaching hands ownership to this object; otherwise the looper would delete the
			// message once this method returns.
			kept.reset(Looper()->DetachCurrentMessage());
		} else {
			BHandler::MessageReceived(message);
		}
	}

	std::mutex lock;
	std::condition_variable released;
	bool release = false;
	std::unique_ptr<BMessage> kept;
};

}  // namespace

TEST(LooperTest, MessagesFromSeveralThreadsArriveInOrderPerSender)
{
	RunningLooper running;
	const int kThreads = 4;
	const int kEach = 400;
	std::vector<std::thread> senders;
	for (int t = 0; t < kThreads; t++) {
		senders.emplace_back([&, t] {
			BMessenger messenger(&running.recorder);
			for (int i = 0; i < kEach; i++) {
				BMessage message(kWork);
				message.AddInt32("sender", t);
				message.AddInt32("sequence", i);
				ASSERT_EQ(messenger.SendMessage(&message), B_OK);
			}
		});
	}
	for (auto& sender : senders)
		sender.join();
	ASSERT_TRUE(running.recorder.WaitForCount(kThreads * kEach));

	// Holds the sequence number due next from each sender. Messages of different senders may
	// interleave freely, but sender 2 must deliver 0, 1, 2 and so on without a gap, whatever comes
	// between.
	std::vector<int> next(kThreads, 0);
	std::vector<BMessage> messages = running.recorder.Messages();
	ASSERT_EQ(messages.size(), size_t(kThreads * kEach));
	for (const BMessage& message : messages) {
		int sender = message.GetInt32("sender", -1);
		ASSERT_GE(sender, 0);
		ASSERT_LT(sender, kThreads);
		EXPECT_EQ(message.GetInt32("sequence", -1), next[sender]) << "sender " << sender;
		next[sender]++;
	}
	// Every message was handled on the looper's own thread.
	for (thread_id thread : running.recorder.Threads())
		EXPECT_EQ(thread, running.looper->Thread());
}

TEST(LooperTest, PostMessageCopiesAndTargetsTheHandler)
{
	RunningLooper running;
	Recorder other;
	// The looper's thread is already running, so its handler list may be changed only under its
	// lock.
	ASSERT_TRUE(running.looper->Lock());
	running.looper->AddHandler(&other);
	running.looper->Unlock();

	BMessage message('COPY');
	message.AddString("text", "first");
	ASSERT_EQ(running.looper->PostMessage(&message, &other), B_OK);
	// If the looper had queued the caller's message instead of a copy, the handler could see this
	// text.
	message.ReplaceString("text", "changed after posting");
	ASSERT_TRUE(other.WaitForCount(1));
	EXPECT_STREQ(other.Messages()[0].GetString("text", ""), "first");
	EXPECT_TRUE(running.recorder.Messages().empty());

	// A handler of no looper, or of another looper, is refused.
	Recorder stranger;
	EXPECT_EQ(running.looper->PostMessage('NOPE', &stranger), B_MISMATCHED_VALUES);

	ASSERT_TRUE(running.looper->Lock());
	running.looper->RemoveHandler(&other);
	running.looper->Unlock();
	// Once removed, the handler belongs to no looper, so a messenger made for it has nowhere to
	// deliver.
	BMessenger gone(&other);
	EXPECT_FALSE(gone.IsValid());
}

TEST(LooperTest, AnotherThreadHoldingTheLockHoldsBackDispatch)
{
	RunningLooper running;
	ASSERT_TRUE(running.looper->Lock());
	EXPECT_TRUE(running.looper->IsLocked());
	EXPECT_EQ(running.looper->LockingThread(), find_thread(nullptr));
	// Posting succeeds although dispatch is held back; the message waits in the queue until the
	// Unlock below.
	ASSERT_EQ(running.looper->PostMessage(kWork, nullptr), B_OK);
	// The looper cannot take its lock for dispatching while we hold it.
	std::atomic<bool> tried{false};
	std::thread prober([&] {
		// A second thread is needed because the thread that holds the lock could take it again.
		// The timeout is in microseconds, so this waits one millisecond.
		EXPECT_EQ(running.looper->LockWithTimeout(1000), B_TIMED_OUT);
		tried = true;
	});
	prober.join();
	EXPECT_TRUE(tried);
	EXPECT_TRUE(running.recorder.Messages().empty());
	running.looper->Unlock();
	EXPECT_TRUE(running.recorder.WaitForCount(1));
}

TEST(LooperTest, SynchronousRepliesAndTheirFailures)
{
	RunningLooper running;
	Answerer answerer;
	ASSERT_TRUE(running.looper->Lock());
	running.looper->AddHandler(&answerer);
	running.looper->Unlock();
	BMessenger messenger(&answerer);

	BMessage ask('ASK?');
	ask.AddInt32("value", 41);
	BMessage reply;
	// This form blocks until the answer comes: 41 goes out and 42 returns. The reply also carries
	// the request it answers, read through Previous below.
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('ANS!'));
	EXPECT_EQ(reply.GetInt32("value", 0), 42);
	EXPECT_TRUE(reply.IsReply());
	ASSERT_NE(reply.Previous(), nullptr);
	EXPECT_EQ(reply.Previous()->GetInt32("value", 0), 41);

	// A handler that lets the message go without answering.
	ASSERT_EQ(messenger.SendMessage('DROP', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));

	// An unknown message to a plain handler is answered as not understood.
	ASSERT_EQ(messenger.SendMessage('UNKN', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));

	// A reply that does not come in time; the handler is released afterwards.
	BMessage hold(kHold);
	// Delivery may take forever, but the answer only 20000 microseconds, or 20 ms. The handler is
	// still waiting on the looper's thread when this returns.
	EXPECT_EQ(messenger.SendMessage(&hold, &reply, B_INFINITE_TIMEOUT, 20000), B_TIMED_OUT);
	{
		// Setting the flag under the handler's lock means the waiter cannot miss the notification
		// between testing the flag and going to sleep.
		std::lock_guard<std::mutex> guard(answerer.lock);
		answerer.release = true;
		answerer.released.notify_all();
	}
	// Dispatched only after the held message has been let go, and it gets its own answer of 42
	// rather than anything left from the request that timed out.
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_EQ(reply.GetInt32("value", 0), 42);

	ASSERT_TRUE(running.looper->Lock());
	running.looper->RemoveHandler(&answerer);
	running.looper->Unlock();
}

TEST(LooperTest, DetachedMessageKeepsItsSenderWaitingUntilDeleted)
{
	RunningLooper running;
	Answerer answerer;
	ASSERT_TRUE(running.looper->Lock());
	running.looper->AddHandler(&answerer);
	running.looper->Unlock();

	BMessenger messenger(&answerer);
	BMessage reply;
	// The send blocks until the message is answered, so it needs a thread of its own while the
	// test inspects the kept message.
	std::thread sender([&] { EXPECT_EQ(messenger.SendMessage('KEEP', &reply), B_OK); });
	ASSERT_TRUE(app_test::WaitFor([&] {
		// The handler sets "kept" on the looper's thread during dispatch, when that thread holds
		// the looper's lock. Reading it under the same lock avoids a race.
		if (!running.looper->Lock())
			return false;
		bool kept = answerer.kept != nullptr;
		running.looper->Unlock();
		return kept;
	}));
	ASSERT_TRUE(running.looper->Lock());
	EXPECT_TRUE(answerer.kept->IsSourceWaiting());
	BMessage answer('LATE');
	EXPECT_EQ(answerer.kept->SendReply(&answer), B_OK);
	// The message still exists, but its one answer has been given, so a second is refused.
	EXPECT_EQ(answerer.kept->SendReply(&answer), B_DUPLICATE_REPLY);
	answerer.kept.reset();
	running.looper->RemoveHandler(&answerer);
	running.looper->Unlock();
	// The reply is written by the sending thread, so it may be read only after the join.
	sender.join();
	EXPECT_EQ(reply.what, uint32('LATE'));
}

TEST(LooperTest, AsynchronousReplyGoesToTheReplyHandler)
{
	RunningLooper running;
	Answerer answerer;
	Recorder replies;
	ASSERT_TRUE(running.looper->Lock());
	running.looper->AddHandler(&answerer);
	running.looper->AddHandler(&replies);
	running.looper->Unlock();

	BMessage ask('ASK?');
	ask.AddInt32("value", 1);
	// With a handler for replies the call does not wait; the answer of 1 + 1 = 2 arrives later as
	// a message of its own.
	ASSERT_EQ(BMessenger(&answerer).SendMessage(&ask, &replies), B_OK);
	ASSERT_TRUE(replies.WaitForCount(1));
	EXPECT_EQ(replies.Messages()[0].GetInt32("value", 0), 2);
	EXPECT_TRUE(replies.Replies()[0]);

	ASSERT_TRUE(running.looper->Lock());
	running.looper->RemoveHandler(&answerer);
	running.looper->RemoveHandler(&replies);
	running.looper->Unlock();
}

TEST(LooperTest, SendingToOwnThreadWithReplyIsRefused)
{
	BLooper* looper = new BLooper("self");
	looper->Run();
	std::atomic<status_t> result{B_OK};
	// Sends to itself from inside its own dispatch and asks for a reply. Waiting would never end,
	// since the thread that has to answer is the one that waits, so the send must fail at once.
	class Self : public BHandler {
	public:
		explicit Self(std::atomic<status_t>* result) : fResult(result) {}
		void MessageReceived(BMessage*) override
		{
			BMessage reply;
			*fResult = BMessenger(this).SendMessage('SELF', &reply);
			// Set after the result is stored, so a test that sees "done" also sees the final
			// status.
			done = true;
		}
		std::atomic<status_t>* fResult;
		std::atomic<bool> done{false};
	} self(&result);
	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(&self);
	looper->Unlock();
	ASSERT_EQ(BMessenger(&self).SendMessage('GO!!'), B_OK);
	ASSERT_TRUE(app_test::WaitFor([&] { return self.done.load(); }));
	EXPECT_EQ(result.load(), B_MESSAGE_TO_SELF);
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&self);
	// Quit is called with the lock held and deletes the looper, so no Unlock follows.
	looper->Quit();
}

TEST(LooperTest, QuitFromAnotherThreadEndsTheLooper)
{
	BLooper* looper = new BLooper("quitter");
	thread_id thread = looper->Run();
	EXPECT_GT(thread, 0);
	BMessenger messenger(looper);
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);
	// Takes the looper's lock through the messenger; the Unlock further down belongs to it.
	ASSERT_TRUE(messenger.LockTarget());
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
	BLooper* target = nullptr;
	EXPECT_EQ(messenger.Target(&target), looper);
	EXPECT_EQ(target, looper);
	BMessenger preferred(nullptr, looper);
	EXPECT_EQ(preferred.Target(&target), nullptr);  // whichever handler is preferred then
	EXPECT_EQ(target, looper);
	looper->Unlock();
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	// Quit returned after the looper's thread ended and deleted it.
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_FALSE(messenger.LockTarget());
	EXPECT_EQ(messenger.SendMessage(kWork), B_BAD_PORT_ID);
	EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);
}

TEST(LooperTest, QuitRequestedAnswersAndDecides)
{
	class Reluctant : public BLooper {
	public:
		bool QuitRequested() override { return allow.load(); }
		// Atomic because the test's thread sets it while the looper's thread reads it.
		std::atomic<bool> allow{false};
	};
	auto* looper = new Reluctant;
	looper->Run();
	BMessenger messenger(looper);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	// The default is the opposite of the expected value, here and after the second request, so a
	// reply without "result" fails the check.
	EXPECT_FALSE(reply.GetBool("result", true));
	EXPECT_TRUE(messenger.IsValid());
	// The refused request left the looper alive, so it can still be touched. After the next
	// request it deletes itself, and only the messenger may be used.
	looper->allow = true;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	EXPECT_TRUE(reply.GetBool("result", false));
	EXPECT_TRUE(app_test::WaitFor([&] { return !messenger.IsValid(); }));
}

TEST(LooperTest, FiltersSkipAndRedirect)
{
	RunningLooper running;
	Recorder redirected;
	class Redirect : public BMessageFilter {
	public:
		// The command given to the base class limits this filter to kRedirected; other messages
		// pass it by.
		explicit Redirect(BHandler* to) : BMessageFilter(kRedirected), fTo(to) {}
		filter_result Filter(BMessage*, BHandler** target) override
		{
			*target = fTo;
			// Dispatch goes on, but to the handler just stored in the target.
			return B_DISPATCH_MESSAGE;
		}
		BHandler* fTo;
	};
	ASSERT_TRUE(running.looper->Lock());
	running.looper->AddHandler(&redirected);
	running.looper->AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, 'SKIP',
		[](BMessage*, BHandler**, BMessageFilter*) { return B_SKIP_MESSAGE; }));
	running.looper->AddCommonFilter(new Redirect(&redirected));
	running.looper->Unlock();

	// Without a handler, messages go to the preferred handler, the recorder.
	running.looper->PostMessage('SKIP', nullptr);
	running.looper->PostMessage(kRedirected, nullptr);
	running.looper->PostMessage(kWork, nullptr);
	ASSERT_TRUE(running.recorder.WaitForCount(1));
	ASSERT_TRUE(redirected.WaitForCount(1));
	// The skipped message was posted before the others. Once kWork has arrived, 'SKIP' has already
	// been through the queue, so a count of one proves that it was dropped.
	EXPECT_EQ(running.recorder.Messages().size(), 1u);
	EXPECT_EQ(running.recorder.Messages()[0].what, kWork);
	EXPECT_EQ(redirected.Messages()[0].what, kRedirected);

	ASSERT_TRUE(running.looper->Lock());
	running.looper->RemoveHandler(&redirected);
	running.looper->Unlock();
}

TEST(LooperTest, HandlersListAndPreferredHandler)
{
	BLooper* looper = new BLooper("list");
	Recorder a, b;
	looper->AddHandler(&a);
	looper->AddHandler(&b);
	// The looper is its own first handler: it sits at index 0, then a at 1 and b at 2.
	EXPECT_EQ(looper->CountHandlers(), 3);
	EXPECT_EQ(looper->HandlerAt(0), looper);
	EXPECT_EQ(looper->IndexOf(&b), 2);
	looper->SetPreferredHandler(&b);
	EXPECT_EQ(looper->PreferredHandler(), &b);
	EXPECT_TRUE(looper->RemoveHandler(&b));
	// Removing the preferred handler clears the preference as well, leaving no pointer to a
	// handler that is gone.
	EXPECT_EQ(looper->PreferredHandler(), nullptr);
	EXPECT_FALSE(looper->RemoveHandler(looper));
	EXPECT_EQ(a.Looper(), looper);
	looper->RemoveHandler(&a);
	EXPECT_EQ(a.Looper(), nullptr);
	// Never run: Quit deletes it at once.
	looper->Quit();
}

TEST(LooperTest, RemovingAnyHandlerKeepsTheOthersInOrder)
{
	// Which of the four added handlers to remove, in turn.
	const std::vector<std::vector<int>> orders = {
		{3, 2, 1, 0}, {0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}};
	for (const auto& order : orders) {
		BLooper* looper = new BLooper("order");
		Recorder handlers[4];
		// Mirrors the looper's list, with the looper itself at index 0. Removing handler 1 first,
		// for example, moves handler 2 from index 3 to index 2.
		std::vector<BHandler*> expected = {looper};
		for (Recorder& handler : handlers) {
			looper->AddHandler(&handler);
			expected.push_back(&handler);
		}
		for (int which : order) {
			EXPECT_TRUE(looper->RemoveHandler(&handlers[which]));
			// A second removal must report false and leave the list as it was.
			EXPECT_FALSE(looper->RemoveHandler(&handlers[which]));
			EXPECT_EQ(looper->IndexOf(&handlers[which]), -1);
			std::erase(expected, &handlers[which]);
			ASSERT_EQ(looper->CountHandlers(), int32(expected.size()));
			// HandlerAt and IndexOf are checked against each other for each remaining entry, so a
			// stale index shows up at the removal that caused it.
			for (size_t i = 0; i < expected.size(); i++) {
				EXPECT_EQ(looper->HandlerAt(int32(i)), expected[i]);
				EXPECT_EQ(looper->IndexOf(expected[i]), int32(i));
			}
		}
		looper->Quit();
	}
}

TEST(LooperTest, NextHandlerLinksToAGoneHandlerAreCleared)
{
	BLooper* looper = new BLooper("links");
	Recorder target, first, second, outside;
	looper->AddHandler(&target);
	looper->AddHandler(&first);
	looper->AddHandler(&second);
	first.SetNextHandler(&target);
	second.SetNextHandler(&target);
	// Not in the looper: removing the target from the looper leaves its link alone.
	outside.SetNextHandler(&target);
	EXPECT_TRUE(looper->RemoveHandler(&target));
	EXPECT_EQ(first.NextHandler(), nullptr);
	EXPECT_EQ(second.NextHandler(), nullptr);
	EXPECT_EQ(outside.NextHandler(), &target);

	// Makes a chain through the handler below: first to shortLived, shortLived to second, and
	// second to first.
	second.SetNextHandler(&first);
	{
		Recorder shortLived;
		looper->AddHandler(&shortLived);
		first.SetNextHandler(&shortLived);
		shortLived.SetNextHandler(&second);
	}
	// Destroying shortLived also took it out of the looper. Only the link to it is cleared; second
	// still points to first, and the looper counts itself, first and second.
	EXPECT_EQ(first.NextHandler(), nullptr);
	EXPECT_EQ(second.NextHandler(), &first);
	EXPECT_EQ(looper->CountHandlers(), 3);
	{
		// Neither handler is in a looper. Removal left an outside link alone above, but
		// destruction clears it.
		Recorder gone;
		outside.SetNextHandler(&gone);
	}
	EXPECT_EQ(outside.NextHandler(), nullptr);
	looper->RemoveHandler(&first);
	looper->RemoveHandler(&second);
	looper->Quit();
}
