#include <gtest/gtest.h>

#include "LayerTesting.h"
#include "OS.h"
#include "TestEnv.h"

TEST(Clock, StartsFixedAndMovesOnlyWhenTold)
{
	EXPECT_EQ(real_time_clock(), orv_test::kTestNow);
	bigtime_t mono = system_time();
	layer::AdvanceClock(2500000);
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
	EXPECT_EQ(parts.tm_hour, 9);
	layer::SetTimeZone("UTC");
	localtime_b(&now, &parts);
	EXPECT_EQ(parts.tm_hour, 8);
	EXPECT_EQ(parts.tm_wday, 2);
}
