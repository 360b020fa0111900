/*
 * Runs the picker field program on a virtual X display and works it with xdotool, so that real
 * pointer and key events travel the whole way from the display to the field. The two sides talk
 * through the program's output: its "ready" line gives the point to click, and its "picked" line
 * gives the text that arrived. Each wait has a deadline, and the test is skipped where a tool or
 * the program is missing.
 */
#include <cstdio>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "DisplayServer.h"
#include "TestEnv.h"

using orv_test::DisplayClock;

namespace {

// Runs xdotool with `args` on the display and waits for it.
bool XdoTool(const orv_test::DisplayServer& server, const std::string& xdotool,
	std::vector<std::string> args)
{
	// The program's own path goes first, as argv[0].
	args.insert(args.begin(), xdotool);
	pid_t pid = orv_test::SpawnProgram(args, {server.Environment()}, nullptr);
	int status = 0;
	return pid > 0
		&& orv_test::WaitExitBefore(pid, &status,
			DisplayClock::now() + std::chrono::seconds(20))
		&& WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(TDWindowDisplayTest, APickerOpenedByARealClickDeliversARealKeyIntoTheField)
{
	std::string xdotool = orv_test::FindProgram("xdotool");
	if (orv_test::FindProgram("Xvfb").empty() || xdotool.empty())
		GTEST_SKIP() << "no Xvfb or no xdotool installed";
	std::string program = orv_test::BinaryDir() + "/bin/orv-test-picker-field";
	if (access(program.c_str(), X_OK) != 0)
		GTEST_SKIP() << "the field program is not built: " << program;
	orv_test::DisplayServer server;
	ASSERT_TRUE(server.Start(600)) << "Xvfb did not start";

	int out = -1;
	pid_t field = orv_test::SpawnProgram({program}, {server.Environment()}, &out);
	ASSERT_GT(field, 0);
	std::string line;
	ASSERT_TRUE(orv_test::ReadLineBefore(out, &line,
		DisplayClock::now() + std::chrono::seconds(30)));
	int x = 0;
	int y = 0;
	ASSERT_EQ(sscanf(line.c_str(), "ready %d %d", &x, &y), 2) << line;

	// A primary click on the field opens the picker; Up steps the day; Enter confirms.
	EXPECT_TRUE(XdoTool(server, xdotool, {"mousemove", std::to_string(x), std::to_string(y),
		"click", "1"}));
	// --sync waits for the picker's window to appear, the anchors keep out other titles that
	// merely contain "Start", and %1 is the first window found.
	EXPECT_TRUE(XdoTool(server, xdotool, {"search", "--sync", "--name", "^Start$",
		"windowfocus", "--sync", "%1", "key", "Up", "Return"}));
	bool picked = orv_test::ReadLineBefore(out, &line,
		DisplayClock::now() + std::chrono::seconds(20));
	// The child is reaped before any result is asserted, so a picker that delivered nothing leaves
	// no process behind.
	int status = 0;
	if (!orv_test::WaitExitBefore(field, &status,
			DisplayClock::now() + std::chrono::seconds(20))) {
		kill(field, SIGKILL);
		waitpid(field, &status, 0);
	}
	close(out);
	ASSERT_TRUE(picked);
	EXPECT_EQ(line, "picked 2009/03/11 09:00");
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
