// The Orvane program itself, started as a user starts it (headless, in the test's root).
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Entry.h"
#include "Polling.h"
#include "Roster.h"
#include "TestEnv.h"
#include "DisplayServer.h"

namespace {

using Clock = std::chrono::steady_clock;

using orv_test::WaitFor;

// The exit status of a child, or -1 when it is still running after the wait.
int ExitOf(pid_t pid, int seconds)
{
	int status = 0;
	pid_t done = 0;
	WaitFor([&] {
		done = waitpid(pid, &status, WNOHANG);
		return done != 0;
	}, seconds);
	if (done != pid)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

TEST(ProgramTest, ASecondStartEndsAndLeavesTheOneThatRuns)
{
	std::string program = orv_test::BinaryDir() + "/bin/Orvane";
	// Without DISPLAY: headless.
	pid_t first = orv_test::SpawnProgram({program}, {}, nullptr);
	ASSERT_GT(first, 0);
	// Running: registered, and its start-up work is on disk.
	ASSERT_TRUE(WaitFor([] { return be_roster->IsRunning("application/x-Event"); }));
	ASSERT_TRUE(WaitFor([] {
		return BEntry("/boot/home/config/settings/Orvane/Ev_Mail").Exists();
	}));
	team_id team = be_roster->TeamFor("application/x-Event");
	EXPECT_EQ(team, team_id(first));

	pid_t second = orv_test::SpawnProgram({program, "EVENT:Summary Dentist"}, {}, nullptr);
	ASSERT_GT(second, 0);
	EXPECT_EQ(ExitOf(second, 20), 0) << "the second start ends at once";
	EXPECT_EQ(ExitOf(first, 0), -1) << "the first one runs on";
	EXPECT_EQ(be_roster->TeamFor("application/x-Event"), team_id(first));

	kill(first, SIGTERM);
	EXPECT_NE(ExitOf(first, 20), -1);
}
