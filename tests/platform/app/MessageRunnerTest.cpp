/*
 * Checks how often and when a BMessageRunner sends, on a test clock that AdvanceClock or snooze
 * moves, so seconds pass without real waiting. Messages arrive through another thread, so each
 * test first waits for the count it expects. It then calls Settled, whose round trip through the
 * looper's queue flushes out any message too many.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "LayerTesting.h"
#include "Message.h"
#include "MessageRunner.h"
#include "Messenger.h"

using app_test::RunningLooper;

namespace {

const uint32 kTick = 'TICK';

// One second, as bigtime_t counts microseconds.
const bigtime_t kSecond = 1000000;

// The runner's messages that have come so far, after everything already sent has been
// dispatched: a synchronous round trip through the same queue comes back after them.
size_t Settled(RunningLooper& running)
{
	BMessage reply;
	BMessenger(running.looper).SendMessage('SYNC', &reply);
	size_t count = 0;
	// Counts kTick alone, so other messages that reach the recorder, such as the probe's, do not
	// disturb the result.
	for (const BMessage& message : running.recorder.Messages())
		count += message.what == kTick ? 1 : 0;
	return count;
}

}  // namespace

TEST(MessageRunnerTest, CountedRunnerFiresAsTheClockMoves)
{
	RunningLooper running;
	BMessage tick(kTick);
	BMessageRunner runner(BMessenger(&running.recorder), &tick, kSecond, 3);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	bigtime_t interval;
	int32 count;
	ASSERT_EQ(runner.GetInfo(&interval, &count), B_OK);
	EXPECT_EQ(interval, kSecond);
	EXPECT_EQ(count, 3);

	// Nothing before the first interval has passed.
	layer::AdvanceClock(kSecond - 1);
	EXPECT_EQ(Settled(running), 0u);

	// The clock stands one microsecond short of the first second. Each step then crosses exactly
	// one mark, reaching 1999999, 2999999 and 3999999 microseconds.
	for (size_t fired = 1; fired <= 3; fired++) {
		layer::AdvanceClock(kSecond);
		ASSERT_TRUE(running.recorder.WaitForCount(fired)) << fired;
	}
	// Spent: more time sends nothing more.
	layer::AdvanceClock(10 * kSecond);
	EXPECT_TRUE(app_test::WaitFor([&] { return runner.GetInfo(&interval, &count) != B_OK; }));
	EXPECT_EQ(Settled(running), 3u);
}

TEST(MessageRunnerTest, EveryPassedIntervalSendsOneMessage)
{
	RunningLooper running;
	BMessage tick(kTick);
	BMessageRunner runner(BMessenger(&running.recorder), tick, 250000);
	// A single jump of 1.25 seconds crosses five marks, and each of them must still send its own
	// message.
	layer::AdvanceClock(5 * 250000);
	ASSERT_TRUE(running.recorder.WaitForCount(5));
	EXPECT_EQ(Settled(running), 5u);
	int32 count;
	ASSERT_EQ(runner.GetInfo(nullptr, &count), B_OK);
	// A runner made without a count runs on without end, reported as a negative count.
	EXPECT_LT(count, 0);
}

TEST(MessageRunnerTest, DeletedRunnerSendsNothingMore)
{
	RunningLooper running;
	BMessage tick(kTick);
	auto runner = std::make_unique<BMessageRunner>(BMessenger(&running.recorder), &tick,
		kSecond);
	layer::AdvanceClock(2 * kSecond);
	ASSERT_TRUE(running.recorder.WaitForCount(2));
	runner.reset();
	layer::AdvanceClock(10 * kSecond);
	// Give the timer thread every chance: a fresh runner's messages come after.
	BMessageRunner probe(BMessenger(&running.recorder), BMessage('PROB'), kSecond, 1);
	layer::AdvanceClock(kSecond);
	// Three messages are two ticks and the probe. The final check counts ticks only, so one from
	// the deleted runner would make it 3.
	ASSERT_TRUE(running.recorder.WaitForCount(3));
	EXPECT_EQ(Settled(running), 2u);
}

TEST(MessageRunnerTest, CountAndIntervalCanChange)
{
	RunningLooper running;
	BMessage tick(kTick);
	BMessageRunner runner(BMessenger(&running.recorder), &tick, kSecond);
	ASSERT_EQ(runner.SetInterval(2 * kSecond), B_OK);
	ASSERT_EQ(runner.SetCount(2), B_OK);
	layer::AdvanceClock(kSecond);
	EXPECT_EQ(Settled(running), 0u);
	layer::AdvanceClock(kSecond);
	ASSERT_TRUE(running.recorder.WaitForCount(1));
	// Far more time than needed, yet only the second message comes, because the count was set to
	// 2.
	layer::AdvanceClock(20 * kSecond);
	int32 count;
	EXPECT_TRUE(app_test::WaitFor([&] { return runner.GetInfo(nullptr, &count) != B_OK; }));
	EXPECT_EQ(Settled(running), 2u);
	// A spent runner cannot be started again by giving it a new count.
	EXPECT_EQ(runner.SetCount(5), B_BAD_VALUE);
}

TEST(MessageRunnerTest, RefusesWhatCannotRun)
{
	BMessage tick(kTick);
	struct Case {
		bool validTarget;
		const BMessage* message;
		bigtime_t interval;
	};
	RunningLooper running;
	const Case cases[] = {
		{false, &tick, kSecond},
		{true, nullptr, kSecond},
		{true, &tick, 0},
		{true, &tick, -5},
	};
	for (const Case& c : cases) {
		BMessenger target = c.validTarget ? BMessenger(&running.recorder) : BMessenger();
		BMessageRunner runner(target, c.message, c.interval, 1);
		EXPECT_EQ(runner.InitCheck(), B_BAD_VALUE);
	}
	// StartSending gives back no runner that could be stopped later, and it refuses a count of -1.
	// With a count of 2 it sends twice and ends, although five seconds pass.
	EXPECT_EQ(BMessageRunner::StartSending(BMessenger(&running.recorder), &tick, kSecond, -1),
		B_BAD_VALUE);
	ASSERT_EQ(BMessageRunner::StartSending(BMessenger(&running.recorder), &tick, kSecond, 2),
		B_OK);
	layer::AdvanceClock(5 * kSecond);
	ASSERT_TRUE(running.recorder.WaitForCount(2));
	EXPECT_EQ(Settled(running), 2u);
}

TEST(MessageRunnerTest, SnoozeOnTheFixedClockDrivesRunners)
{
	RunningLooper running;
	BMessage tick(kTick);
	BMessageRunner runner(BMessenger(&running.recorder), &tick, kSecond, 2);
	// Moves the test clock by two seconds, which makes both messages due.
	snooze(2 * kSecond);
	ASSERT_TRUE(running.recorder.WaitForCount(2));
}
