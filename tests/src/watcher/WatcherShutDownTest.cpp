#include <string>

#include <gtest/gtest.h>

#include "DeskbarCheck.h"
#include "EventFiles.h"
#include "PanelTestSupport.h"
#include "TestEnv.h"
#include "WatcherState.h"
#include "WatcherTestSupport.h"

using orv_test::LocalTime;
using orv_test::MakeEvent;
using orv_test::ReadWarn;

namespace {

const char kWarnQuery[] = "/boot/home/config/settings/Orvane/Ev_Warn";

class WatcherShutDownTest : public testing::Test {
protected:
	void SetUp() override { watcher_test::InstallStandIns(); }

	std::string Missed()
	{
		// PT15M before 10:00 puts the alarm at 09:45 on 9 March; "wait" is the state that a scan
		// can still change.
		return MakeEvent({.name = "Yesterday", .alarm = "PT15M",
			.start = LocalTime(2009, 3, 9, 10, 0), .warn = "wait"});
	}
};

}  // namespace

TEST_F(WatcherShutDownTest, WithoutAWatcherOneScanMarksMissedAlarmsAndTheQueryOpens)
{
	std::string event = Missed();
	SetWarningState(true);
	EXPECT_FALSE(CheckDeskbar(0));
	CheckWatcherShutDown();
	EXPECT_EQ(ReadWarn(event), "OOPS");
	std::vector<std::string> opened =
		watcher_test::WaitForLines(watcher_test::TrackerLog(), 1);
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0], kWarnQuery);
}

TEST_F(WatcherShutDownTest, WithoutWarningTheStateIsUpdatedButNothingOpens)
{
	std::string event = Missed();
	SetWarningState(false);
	CheckWatcherShutDown();
	EXPECT_EQ(ReadWarn(event), "OOPS");
	// Something that does open shows that the file manager would have logged by now.
	SetWarningState(true);
	CheckWatcherShutDown();
	// The log is not cleared between the two calls, so a total of one line also shows that the
	// first call opened nothing.
	EXPECT_EQ(watcher_test::WaitForLines(watcher_test::TrackerLog(), 1).size(), 1u);
}

TEST_F(WatcherShutDownTest, NothingMissedOpensNothingEvenWithWarning)
{
	// This alarm falls at 14:45 on 10 March, still ahead, so the scan must leave "wait" alone.
	std::string event = MakeEvent({.name = "Later", .alarm = "PT15M",
		.start = LocalTime(2009, 3, 10, 15, 0)});
	SetWarningState(true);
	CheckWatcherShutDown();
	EXPECT_EQ(ReadWarn(event), "wait");
	EXPECT_TRUE(watcher_test::Lines(watcher_test::TrackerLog()).empty());
}

TEST_F(WatcherShutDownTest, WithTheWatcherInTheDeskbarTheQueryOpensWithoutAScan)
{
	ASSERT_EQ(watcher_test::InstallWatcher(), B_OK);
	panel_test::Panel panel;
	ASSERT_TRUE(panel.Ready());
	panel_test::Child tesvar(panel_test::Program("Tesvar"));
	ASSERT_EQ(tesvar.Wait(), 0);
	ASSERT_TRUE(CheckDeskbar(0));
	// Made after the replicant's own scan, so only a scan of the editor would mark it.
	std::string event = Missed();
	SetWarningState(true);
	CheckWatcherShutDown();
	EXPECT_EQ(ReadWarn(event), "wait");
	std::vector<std::string> opened =
		watcher_test::WaitForLines(watcher_test::TrackerLog(), 1);
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0], kWarnQuery);
}
