/*
 * Runs the NotifyBridge program against a fake notification service and checks the call it sends,
 * the clicks it reacts to and the ways it fails. The fixture puts the argument writer where the
 * file manager belongs, so an opened file shows up as lines in fTrackerOut. A test sets signals or
 * capabilities first, runs the bridge, then reads the arguments the service logged. Tests that run
 * the bridge repeatedly clear that log between runs whose calls they compare.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Entry.h"
#include "FakeNotificationService.h"
#include "Notification.h"
#include "ProgramRunner.h"
#include "TestEnv.h"

namespace fs = std::filesystem;
using orv_test::FakeNotificationService;
using program_test::Program;
using program_test::RunProgram;

namespace {

const char kEvent[] = "/boot/home/events/Dentist";

class NotifyBridgeTest : public testing::Test {
protected:
	void SetUp() override
	{
		fTrackerOut = orv_test::BootRoot() + "/tracker.args";
		// The bridge inherits this variable and so does the Tracker copy it starts; the argument
		// writer exits without writing when it is unset.
		setenv("ORV_ARGV_OUT", fTrackerOut.c_str(), 1);
		std::string tracker = layer::HostPath("/boot/system/Tracker");
		fs::create_directories(fs::path(tracker).parent_path());
		// copy_file without options fails on an existing target, so each test must start with no
		// Tracker in its boot tree.
		fs::copy_file(Program("orv-test-argv-writer"), tracker);
	}

	void TearDown() override { unsetenv("ORV_ARGV_OUT"); }

	program_test::Result Bridge(const std::vector<std::string>& arguments)
	{
		return RunProgram(Program("NotifyBridge"), arguments);
	}

	FakeNotificationService fService;
	// The argument writer renames its finished file to this path, so once the path exists the
	// content is complete.
	std::string fTrackerOut;
};

}  // namespace

TEST_F(NotifyBridgeTest, PostsTheNotificationAndAClickOpensTheFileThroughTheFileManager)
{
	// The first two signals belong to notification 6 and must be passed over; the bridge's own is
	// number 7, so just the last one is its click.
	fService.SetSignals({"ActionInvoked (uint32 6, 'default')",
		"NotificationClosed (uint32 6, uint32 2)", "ActionInvoked (uint32 7, 'default')"});
	program_test::Result result = Bridge({"--group", "Orvane", "--title", "Dentist",
		"--content", "10.Mar.09 09:30 Tue\nMain Street 4", "--urgency", "critical",
		"--open", kEvent});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	// The order is that of the freedesktop Notify call, each value in GVariant text form. The line
	// break becomes an escaped \n inside one string, and "critical" becomes byte 2.
	EXPECT_EQ(fService.NotifyArguments(), (std::vector<std::string>{"'Orvane'", "uint32 0",
		"''", "'Dentist'", "'10.Mar.09 09:30 Tue\\nMain Street 4'", "['default', 'Open']",
		"{'urgency': <byte 2>}", "int32 -1"}));
	EXPECT_TRUE(fService.MonitorRan());
	EXPECT_NE(result.output.find("opening /boot/home/events/Dentist"), std::string::npos);
	// The file manager was started and runs on its own.
	ASSERT_TRUE(program_test::WaitFor([&] { return fs::exists(fTrackerOut); }));
	std::vector<std::string> opened = program_test::ReadLines(fTrackerOut);
	ASSERT_EQ(opened.size(), 2u);
	EXPECT_EQ(opened[1], kEvent);
}

TEST_F(NotifyBridgeTest, OnlyAClickOnItsOwnNotificationOpensTheFile)
{
	// Two cases put a matching click after the close or the loss of the service, so the bridge
	// must have stopped listening by then. Id 17 ends in 7, which catches a comparison that looks
	// at part of the number.
	struct Case {
		const char* what;
		std::vector<std::string> signals;
	} cases[] = {
		{"closed unclicked", {"NotificationClosed (uint32 7, uint32 1)",
			"ActionInvoked (uint32 7, 'default')"}},
		{"another notification clicked", {"ActionInvoked (uint32 17, 'default')"}},
		{"another action", {"ActionInvoked (uint32 7, 'snooze')"}},
		{"the service went away", {"!The name org.freedesktop.Notifications does not have an "
			"owner", "ActionInvoked (uint32 7, 'default')"}},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(item.what);
		fService.ClearLog();
		fService.SetSignals(item.signals);
		program_test::Result result = Bridge({"--title", "Dentist", "--open", kEvent});
		EXPECT_EQ(result.exitCode, 0) << result.errors;
		EXPECT_FALSE(fService.NotifyArguments().empty());
		EXPECT_EQ(result.output.find("opening"), std::string::npos) << result.output;
		EXPECT_FALSE(fs::exists(fTrackerOut));
	}
}

TEST_F(NotifyBridgeTest, TextFromTheEventStaysOneStringAndIsNeverMarkup)
{
	struct Case {
		const char* caps;
		std::string content;
		std::string expected;
	} cases[] = {
		{"['actions', 'body', 'body-markup']", "<a href='x'>Hall</a> & more",
			"'&lt;a href=\\'x\\'&gt;Hall&lt;/a&gt; &amp; more'"},
		{"['actions', 'body']", "<b>Hall</b> \\ 'A'", "'<b>Hall</b> \\\\ \\'A\\''"},
		{"['body']", std::string("tab\there\x01 bad \xff byte"),
			"'tab\\there\\u0001 bad \xEF\xBF\xBD byte'"},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(item.caps);
		fService.ClearLog();
		fService.SetCapabilities(item.caps);
		// This title starts like an option and contains a quote and a comma, so it could be taken
		// for a switch or split into two values. It must stay argument 3 of exactly eight.
		program_test::Result result = Bridge({"--title", "--help', 'x", "--content",
			item.content});
		EXPECT_EQ(result.exitCode, 0) << result.errors;
		std::vector<std::string> arguments = fService.NotifyArguments();
		ASSERT_EQ(arguments.size(), 8u);
		EXPECT_EQ(arguments[3], "'--help\\', \\'x'");
		EXPECT_EQ(arguments[4], item.expected);
	}
}

TEST_F(NotifyBridgeTest, AServiceThatCannotTakeClicksGetsNoActionsAndNoListener)
{
	fService.SetCapabilities("['body']");
	program_test::Result result = Bridge({"--title", "Dentist", "--open", kEvent});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> arguments = fService.NotifyArguments();
	ASSERT_EQ(arguments.size(), 8u);
	// An empty array has no element from which to infer a type, so its text form names the type.
	EXPECT_EQ(arguments[5], "@as []");
	// Without --urgency the bridge sends byte 1.
	EXPECT_EQ(arguments[6], "{'urgency': <byte 1>}");
	EXPECT_FALSE(fService.MonitorRan());
}

TEST_F(NotifyBridgeTest, WithoutBusServiceOrToolItSaysSoAndFails)
{
	fService.SetRunning(false);
	program_test::Result result = Bridge({"--title", "Dentist", "--open", kEvent});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find("no notification service"), std::string::npos) << result.errors;
	EXPECT_TRUE(fService.NotifyArguments().empty());
	EXPECT_FALSE(fService.MonitorRan());
	// The service is back, so the next failure can come just from the missing bus.
	fService.SetRunning(true);

	// No session bus: gdbus is not even asked (it could start a bus of its own).
	fService.ClearLog();
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	// A session bus may also be found through a socket in the runtime folder, so unsetting the
	// address is not enough; the folder must be an empty one too.
	std::string runtime = orv_test::BootRoot() + "/runtime";
	fs::create_directories(runtime);
	const char* oldRuntime = getenv("XDG_RUNTIME_DIR");
	// The value is copied because the setenv below may invalidate the pointer that getenv
	// returned.
	std::string saved = oldRuntime != nullptr ? oldRuntime : "";
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	result = Bridge({"--title", "Dentist"});
	// Restoring tells an unset variable from an empty one, which the saved string alone cannot do.
	if (oldRuntime != nullptr)
		setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
	else
		unsetenv("XDG_RUNTIME_DIR");
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find("no session bus"), std::string::npos) << result.errors;
	EXPECT_FALSE(fService.Ran());

	// An address is enough to get past the bus check, even though nothing listens there, so the
	// run reaches the search for the tool.
	setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
	fService.RemoveTool();
	result = Bridge({"--title", "Dentist"});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find("no gdbus"), std::string::npos) << result.errors;

	// Bad arguments give 2 rather than 1 although the tool is still gone, so they are checked
	// before it is looked for.
	EXPECT_EQ(Bridge({"--content", "no title"}).exitCode, 2);
	EXPECT_EQ(Bridge({"--title", "x", "--urgency", "loud"}).exitCode, 2);
}

TEST_F(NotifyBridgeTest, ANotificationOfTheLayerGoesThroughTheInstalledBridge)
{
	BNotification notification(B_IMPORTANT_NOTIFICATION);
	notification.SetGroup("Orvane");
	notification.SetTitle("Dentist");
	notification.SetContent("09:30");
	entry_ref ref;
	ref.SetPath(kEvent);
	ASSERT_EQ(notification.SetOnClickFile(&ref), B_OK);
	// With no bridge installed in the boot tree, Send must report an error; the same object is
	// sent again below once the bridge is there.
	EXPECT_NE(notification.Send(), B_OK);
	EXPECT_FALSE(fService.Ran());

	ASSERT_TRUE(FakeNotificationService::InstallBridge());
	fService.SetSignals({"ActionInvoked (uint32 7, 'default')"});
	EXPECT_EQ(notification.Send(), B_OK);
	ASSERT_TRUE(program_test::WaitFor([&] { return fs::exists(fTrackerOut); }));
	std::vector<std::string> arguments = fService.NotifyArguments();
	ASSERT_EQ(arguments.size(), 8u);
	EXPECT_EQ(arguments[3], "'Dentist'");
	EXPECT_EQ(arguments[4], "'09:30'");
	EXPECT_EQ(arguments[6], "{'urgency': <byte 2>}");
	EXPECT_EQ(program_test::ReadLines(fTrackerOut).back(), kEvent);
}
