/*
 * Checks that BInvoker keeps the message it is given and sends a copy on Invoke, that a message
 * passed to Invoke goes out instead for that call, and that a lacking message or target is
 * reported as an error.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Invoker.h"
#include "Message.h"

TEST(InvokerTest, InvokeSendsACopyToTheTarget)
{
	app_test::RunningLooper running;
	auto* message = new BMessage('INVK');
	message->AddInt32("value", 5);
	BInvoker invoker(message, &running.recorder);
	EXPECT_EQ(invoker.Command(), uint32('INVK'));
	EXPECT_TRUE(invoker.IsTargetLocal());
	BLooper* looper = nullptr;
	EXPECT_EQ(invoker.Target(&looper), &running.recorder);
	EXPECT_EQ(looper, running.looper);

	ASSERT_EQ(invoker.Invoke(), B_OK);
	BMessage other('OTHR');
	ASSERT_EQ(invoker.Invoke(&other), B_OK);
	ASSERT_TRUE(running.recorder.WaitForCount(2));
	EXPECT_EQ(running.recorder.Messages()[0].GetInt32("value", 0), 5);
	EXPECT_EQ(running.recorder.Messages()[1].what, uint32('OTHR'));
	// The invoker still has its own message.
	ASSERT_NE(invoker.Message(), nullptr);
	EXPECT_EQ(invoker.Message()->GetInt32("value", 0), 5);
}

TEST(InvokerTest, NothingToSendOrNowhereToSendIsAnError)
{
	BInvoker empty;
	EXPECT_EQ(empty.Invoke(), B_BAD_VALUE);
	EXPECT_EQ(empty.Command(), 0u);
	// With a message but no target, the error changes from B_BAD_VALUE to B_BAD_PORT_ID.
	empty.SetMessage(new BMessage('LOST'));
	EXPECT_EQ(empty.Invoke(), B_BAD_PORT_ID);

	app_test::RunningLooper running;
	ASSERT_EQ(empty.SetTarget(BMessenger(&running.recorder)), B_OK);
	EXPECT_EQ(empty.Invoke(), B_OK);
	ASSERT_TRUE(running.recorder.WaitForCount(1));
	empty.SetMessage(new BMessage('NEXT'));
	EXPECT_EQ(empty.Command(), uint32('NEXT'));

	// This recorder was added to no looper, so there is no queue through which it could be
	// reached.
	app_test::Recorder stray;
	EXPECT_EQ(empty.SetTarget(&stray), B_MISMATCHED_VALUES);
}
