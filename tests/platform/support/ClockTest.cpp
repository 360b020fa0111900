/*
 * Checks a fixed clock that moves by AdvanceClock, snooze or SetFixedClock, how its time reads in
 * the current zone, and when its hooks are called.
 */
#include <gtest/gtest.h>

#include "ClockHooks.h"
#include "LayerTesting.h"
#include "OS.h"
#include "TestEnv.h"

TEST(Clock, StartsFixedAndMovesOnlyWhenTold)
{
	EXPECT_EQ(real_time_clock(), orv_test::kTestNow);
	bigtime_t mono = system_time();
	layer::AdvanceClock(2500000);
	// 2.5 s show as 2 whole seconds, but the half is kept: one more second of snooze makes 3.5 s
	// below.
	EXPECT_EQ(real_time_clock(), orv_test::kTestNow + 2);
	EXPECT_EQ(system_time() - mono, 2500000);
	snooze(1000000);
	EXPECT_EQ(real_time_clock_usecs(), (orv_test::kTestNow + 3) * 1000000LL + 500000);
}

TEST(Clock, LocalTimeFollowsTheZone)
{
	struct tm parts;
	time_t now = real_time_clock();
	localtime_b(&now, &parts);
	// The same instant is hour 9 here and hour 8 in UTC.
	EXPECT_EQ(parts.tm_hour, 9);
	layer::SetTimeZone("UTC");
	localtime_b(&now, &parts);
	EXPECT_EQ(parts.tm_hour, 8);
	EXPECT_EQ(parts.tm_wday, 2);
}

namespace {

void CountMove(void* data)
{
	++*static_cast<int*>(data);
}

}  // namespace

TEST(Clock, WaitersAreToldEachTimeAFixedClockMovesUntilTheyLeave)
{
	int moves = 0;
	layer::AddClockHook(CountMove, &moves);
	layer::AdvanceClock(1000);
	snooze(1000);
	layer::SetFixedClock(orv_test::kTestNow + 60);
	EXPECT_EQ(moves, 3);
	// Back on the host's clock: told once, and moving it then does nothing.
	layer::ClearFixedClock();
	layer::AdvanceClock(1000);
	EXPECT_EQ(moves, 4);
	// Fixing the clock again is the fifth call; the advance after removal adds none.
	layer::SetFixedClock(orv_test::kTestNow);
	layer::RemoveClockHook(CountMove, &moves);
	layer::AdvanceClock(1000);
	EXPECT_EQ(moves, 5);
}
