#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BootScript.h"
#include "Deskbar.h"
#include "DeskbarProtocol.h"
#include "EventFiles.h"
#include "Messenger.h"
#include "PanelTestSupport.h"
#include "TestEnv.h"
#include "WatcherTestSupport.h"

namespace {

// The login's own programs: the panel where the login's desktop keeps it, the runner and its
// autostart entry as the install step puts them.
class LoginTest : public testing::Test {
protected:
	void SetUp() override
	{
		watcher_test::InstallStandIns();
		ASSERT_EQ(watcher_test::InstallWatcher(), B_OK);
		ASSERT_EQ(panel_test::InstallProgram("Deskbar", deskbar::kPanelSignature,
			"/boot/system/Deskbar"), B_OK);
		panel_test::Child install(panel_test::Program("orv-bootscript"),
			{"--install-autostart", ORV_AUTOSTART_ENTRY});
		ASSERT_EQ(install.Wait(), 0) << install.Errors();
	}

	void TearDown() override
	{
		// The panel was started by the login, not by the test: ask it to go.
		BMessenger panel(deskbar::kPanelSignature);
		if (panel.IsValid())
			panel.SendMessage(B_QUIT_REQUESTED);
		panel_test::WaitFor([] { return !BDeskbar().IsRunning(); }, 20);
	}

	// The command of the autostart entry's Exec line, as the desktop reads it: the quoted
	// program, then its words.
	std::vector<std::string> AutostartCommand()
	{
		std::string entry = panel_test::ReadText(
			layer::HostPath("/boot/home/config/settings/autostart/orvane-bootscript.desktop"));
		size_t at = entry.find("\nExec=\"");
		if (at == std::string::npos)
			return {""};
		at += 7;
		size_t close = entry.find('"', at);
		std::vector<std::string> command = {entry.substr(at, close - at)};
		std::istringstream words(entry.substr(close + 1, entry.find('\n', close) - close - 1));
		for (std::string word; words >> word;)
			command.push_back(word);
		return command;
	}

	// Runs the login's command; what it said, from the log file it writes.
	int Login(std::string* said)
	{
		std::string state = orv_test::BootRoot() + "/state";
		setenv("XDG_STATE_HOME", state.c_str(), 1);
		std::vector<std::string> command = AutostartCommand();
		panel_test::Child login(command[0],
			std::vector<std::string>(command.begin() + 1, command.end()));
		int status = login.Wait();
		*said = panel_test::ReadText(state + "/orvane/orvane.log") + login.Output()
			+ login.Errors();
		return status;
	}
};

}  // namespace

TEST_F(LoginTest, TheLoginBringsUpThePanelThenTesvarWhosePulseRingsTheAlarm)
{
	// Tesvar's "start at login", switched on.
	FixInUserBootscript(true, false, false);
	FixInUserBootscript(true, false, false);
	FixInUserBootscript(false, true, false);
	// 09:00:00; the alarm rings at 09:01:00.
	orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M",
		.start = orv_test::LocalTime(2009, 3, 10, 9, 6)});
	ASSERT_FALSE(BDeskbar().IsRunning());

	std::string said;
	ASSERT_EQ(Login(&said), 0) << said;
	// The panel first, answering, and only then the script's programs.
	EXPECT_EQ(said, "started /boot/system/Deskbar\nstarted /boot/apps/Orvane/Tesvar\n");
	ASSERT_TRUE(BDeskbar().IsRunning());
	ASSERT_TRUE(panel_test::WaitFor([] { return BDeskbar().HasItem("Tesvar"); }, 30));
	EXPECT_EQ(BDeskbar().CountItems(), 1u);

	watcher_test::ExpectPanelAlarmAfter(60, "/boot/home/events/Dentist");
}

TEST_F(LoginTest, APanelAlreadyUpIsKeptAndNotStartedTwice)
{
	panel_test::Panel panel;
	ASSERT_TRUE(panel.Ready()) << panel.Errors();
	std::string said;
	ASSERT_EQ(Login(&said), 0) << said;
	EXPECT_EQ(said, "");
	EXPECT_TRUE(panel.Running());
}
