#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Entry.h"
#include "MimeType.h"
#include "Notification.h"
#include "ProgramRunner.h"
#include "TestEnv.h"

namespace fs = std::filesystem;
using program_test::Program;
using program_test::RunProgram;

namespace {

const char kSignals[] = "/org/freedesktop/Notifications: org.freedesktop.Notifications.";
const char kEvent[] = "/boot/home/events/Dentist";

// The desktop's gdbus, faked: it logs each run as one line of tab-separated arguments and
// plays a notification service that numbers its notification 7. FAKE_CAPS are the
// service's capabilities, FAKE_SIGNALS what the monitor reports, FAKE_NO_SERVICE makes
// every call fail as with no service on the bus.
class NotifyBridgeTest : public testing::Test {
protected:
	void SetUp() override
	{
		std::string root = orv_test::BootRoot();
		fLog = root + "/gdbus.log";
		fTrackerOut = root + "/tracker.args";
		fTools = root + "/tools";
		fs::create_directories(fTools);
		std::ofstream script(fTools + "/gdbus");
		script << "#!/bin/sh\n"
			"line=''\nfor a in \"$@\"; do line=\"$line$a\t\"; done\n"
			"printf '%s\\n' \"$line\" >> '" << fLog << "'\n"
			"case \"$1\" in\n"
			"call)\n"
			"  [ -n \"$FAKE_NO_SERVICE\" ] && exit 1\n"
			"  case \"$*\" in\n"
			"  *GetCapabilities*) printf '(%s,)\\n' \"$FAKE_CAPS\" ;;\n"
			"  *Notify*) printf '(uint32 7,)\\n' ;;\n"
			"  esac ;;\n"
			"monitor)\n"
			"  printf 'Monitoring signals on object /org/freedesktop/Notifications owned by :1.3\\n'\n"
			"  printf '%s\\n' \"$FAKE_SIGNALS\" ;;\n"
			"esac\n";
		script.close();
		chmod((fTools + "/gdbus").c_str(), 0755);
		const char* path = getenv("PATH");
		fOldPath = path != nullptr ? path : "";
		setenv("PATH", fTools.c_str(), 1);
		setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
		setenv("FAKE_CAPS", "['actions', 'body', 'body-markup']", 1);
		setenv("ORV_ARGV_OUT", fTrackerOut.c_str(), 1);
		unsetenv("FAKE_SIGNALS");
		unsetenv("FAKE_NO_SERVICE");

		std::string tracker = layer::HostPath("/boot/system/Tracker");
		fs::create_directories(fs::path(tracker).parent_path());
		fs::copy_file(Program("orv-test-argv-writer"), tracker);
	}

	void TearDown() override
	{
		setenv("PATH", fOldPath.c_str(), 1);
		unsetenv("DBUS_SESSION_BUS_ADDRESS");
		unsetenv("FAKE_CAPS");
		unsetenv("FAKE_SIGNALS");
		unsetenv("FAKE_NO_SERVICE");
		unsetenv("ORV_ARGV_OUT");
	}

	// The arguments of each gdbus run, split at the tabs.
	std::vector<std::vector<std::string>> Runs() const
	{
		std::vector<std::vector<std::string>> runs;
		for (const std::string& line : program_test::ReadLines(fLog)) {
			std::vector<std::string> arguments;
			size_t start = 0;
			for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
				arguments.push_back(line.substr(start, tab - start));
			runs.push_back(arguments);
		}
		return runs;
	}

	// The Notify call's arguments after the method name, or none.
	std::vector<std::string> NotifyArguments() const
	{
		for (const auto& run : Runs()) {
			if (run.size() > 8 && run[0] == "call"
				&& run[7] == "org.freedesktop.Notifications.Notify")
				return std::vector<std::string>(run.begin() + 8, run.end());
		}
		return {};
	}

	bool MonitorRan() const
	{
		for (const auto& run : Runs()) {
			if (!run.empty() && run[0] == "monitor")
				return true;
		}
		return false;
	}

	program_test::Result Bridge(const std::vector<std::string>& arguments)
	{
		return RunProgram(Program("NotifyBridge"), arguments);
	}

	std::string fLog;
	std::string fTrackerOut;
	std::string fTools;
	std::string fOldPath;
};

}  // namespace

TEST_F(NotifyBridgeTest, PostsTheNotificationAndAClickOpensTheFileThroughTheFileManager)
{
	std::string signals = std::string(kSignals) + "ActionInvoked (uint32 6, 'default')\n"
		+ kSignals + "NotificationClosed (uint32 6, uint32 2)\n"
		+ kSignals + "ActionInvoked (uint32 7, 'default')";
	setenv("FAKE_SIGNALS", signals.c_str(), 1);
	program_test::Result result = Bridge({"--group", "Orvane", "--title", "Dentist",
		"--content", "10.Mar.09 09:30 Tue\nMain Street 4", "--urgency", "critical",
		"--open", kEvent});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(NotifyArguments(), (std::vector<std::string>{"'Orvane'", "uint32 0", "''",
		"'Dentist'", "'10.Mar.09 09:30 Tue\\nMain Street 4'", "['default', 'Open']",
		"{'urgency': <byte 2>}", "int32 -1"}));
	EXPECT_TRUE(MonitorRan());
	// The file manager is started, not waited for.
	EXPECT_TRUE(program_test::WaitFor([&] { return fs::exists(fTrackerOut); }));
	std::vector<std::string> opened = program_test::ReadLines(fTrackerOut);
	ASSERT_EQ(opened.size(), 2u);
	EXPECT_EQ(opened[1], kEvent);
}

TEST_F(NotifyBridgeTest, OnlyAClickOnItsOwnNotificationOpensTheFile)
{
	struct Case {
		const char* what;
		std::string signals;
	} cases[] = {
		{"closed unclicked", std::string(kSignals) + "NotificationClosed (uint32 7, uint32 1)\n"
			+ kSignals + "ActionInvoked (uint32 7, 'default')"},
		{"another notification clicked", std::string(kSignals)
			+ "ActionInvoked (uint32 17, 'default')"},
		{"another action", std::string(kSignals) + "ActionInvoked (uint32 7, 'snooze')"},
		{"the service went away", "The name org.freedesktop.Notifications does not have an owner\n"
			+ std::string(kSignals) + "ActionInvoked (uint32 7, 'default')"},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(item.what);
		fs::remove(fLog);
		setenv("FAKE_SIGNALS", item.signals.c_str(), 1);
		program_test::Result result = Bridge({"--title", "Dentist", "--open", kEvent});
		EXPECT_EQ(result.exitCode, 0) << result.errors;
		EXPECT_FALSE(NotifyArguments().empty());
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
		fs::remove(fLog);
		setenv("FAKE_CAPS", item.caps, 1);
		program_test::Result result = Bridge({"--title", "--help', 'x", "--content",
			item.content});
		EXPECT_EQ(result.exitCode, 0) << result.errors;
		std::vector<std::string> arguments = NotifyArguments();
		ASSERT_EQ(arguments.size(), 8u);
		EXPECT_EQ(arguments[3], "'--help\\', \\'x'");
		EXPECT_EQ(arguments[4], item.expected);
	}
}

TEST_F(NotifyBridgeTest, AServiceThatCannotTakeClicksGetsNoActionsAndNoListener)
{
	setenv("FAKE_CAPS", "['body']", 1);
	program_test::Result result = Bridge({"--title", "Dentist", "--open", kEvent});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> arguments = NotifyArguments();
	ASSERT_EQ(arguments.size(), 8u);
	EXPECT_EQ(arguments[5], "@as []");
	EXPECT_EQ(arguments[6], "{'urgency': <byte 1>}");
	EXPECT_FALSE(MonitorRan());
}

TEST_F(NotifyBridgeTest, WithoutBusServiceOrToolItSaysSoAndFails)
{
	setenv("FAKE_NO_SERVICE", "1", 1);
	program_test::Result result = Bridge({"--title", "Dentist", "--open", kEvent});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find("no notification service"), std::string::npos) << result.errors;
	EXPECT_TRUE(NotifyArguments().empty());
	EXPECT_FALSE(MonitorRan());
	unsetenv("FAKE_NO_SERVICE");

	// No session bus: gdbus is not even asked (it could start a bus of its own).
	fs::remove(fLog);
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	std::string runtime = orv_test::BootRoot() + "/runtime";
	fs::create_directories(runtime);
	const char* oldRuntime = getenv("XDG_RUNTIME_DIR");
	std::string saved = oldRuntime != nullptr ? oldRuntime : "";
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	result = Bridge({"--title", "Dentist"});
	if (oldRuntime != nullptr)
		setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
	else
		unsetenv("XDG_RUNTIME_DIR");
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find("no session bus"), std::string::npos) << result.errors;
	EXPECT_FALSE(fs::exists(fLog));

	// No gdbus on the path.
	setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
	fs::remove(fTools + "/gdbus");
	result = Bridge({"--title", "Dentist"});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find("no gdbus"), std::string::npos) << result.errors;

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
	EXPECT_NE(notification.Send(), B_OK);
	EXPECT_FALSE(fs::exists(fLog));

	std::string bridge = layer::HostPath("/boot/system/apps/NotifyBridge");
	fs::create_directories(fs::path(bridge).parent_path());
	fs::copy_file(Program("NotifyBridge"), bridge);
	ASSERT_EQ(layer::RegisterApplication(layer::kNotificationBridgeSignature,
		"/boot/system/apps/NotifyBridge"), B_OK);
	std::string signals = std::string(kSignals) + "ActionInvoked (uint32 7, 'default')";
	setenv("FAKE_SIGNALS", signals.c_str(), 1);
	EXPECT_EQ(notification.Send(), B_OK);
	ASSERT_TRUE(program_test::WaitFor([&] { return fs::exists(fTrackerOut); }));
	std::vector<std::string> arguments = NotifyArguments();
	ASSERT_EQ(arguments.size(), 8u);
	EXPECT_EQ(arguments[3], "'Dentist'");
	EXPECT_EQ(arguments[4], "'09:30'");
	EXPECT_EQ(arguments[6], "{'urgency': <byte 2>}");
	EXPECT_EQ(program_test::ReadLines(fTrackerOut).back(), kEvent);
}
