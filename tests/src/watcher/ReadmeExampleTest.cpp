#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "ReplicantTestSupport.h"
#include "TestEnv.h"

namespace {

// The commands of the README's example that makes an event by hand, as written there.
std::string ExampleCommands()
{
	std::ifstream readme(std::string(ORV_SOURCE_DIR) + "/README.md");
	std::string line, commands;
	bool inExample = false;
	while (std::getline(readme, line)) {
		if (line.find("An event with an alarm 15 minutes before tomorrow 10:00") != std::string::npos) {
			inExample = true;
			continue;
		}
		if (!inExample)
			continue;
		if (line.rfind("      ", 0) == 0)
			commands += line.substr(6) + "\n";
		else if (!commands.empty())
			break;
	}
	return commands;
}

class ReadmeExampleTest : public watcher_test::ReplicantTest {};

}  // namespace

// Runs the install step and the example in a shell, with the home folder and the tools on
// PATH as a fresh login has them; the replicant counts the event.
TEST_F(ReadmeExampleTest, TheExampleEventIsMadeWithTheInstalledToolsAndCountedByTesvar)
{
	std::string commands = ExampleCommands();
	ASSERT_NE(commands.find("addattr"), std::string::npos) << commands;
	// The example's "tomorrow 10:00" comes from the real date: today at noon it is 22 hours
	// ahead, among the coming alarms.
	time_t now = time(nullptr);
	struct tm today;
	localtime_r(&now, &today);
	layer::SetFixedClock(orv_test::LocalTime(today.tm_year + 1900, today.tm_mon + 1,
		today.tm_mday, 12, 0));
	Host();
	ASSERT_EQ(CountAlerts(), 0);

	std::string home = layer::HostPath("/boot/home");
	setenv("ORV_BUILD_DIR", orv_test::BinaryDir().c_str(), 1);
	setenv("HOME", home.c_str(), 1);
	setenv("PATH", (home + "/.local/bin:/usr/local/bin:/usr/bin:/bin").c_str(), 1);
	panel_test::Child install("/bin/bash", {std::string(ORV_SOURCE_DIR) + "/scripts/install.sh"});
	ASSERT_EQ(install.Wait(120), 0) << install.Errors();

	std::string script = orv_test::BootRoot() + "/example.sh";
	std::ofstream(script) << "set -e\n" << commands;
	panel_test::Child example("/bin/bash", {script});
	ASSERT_EQ(example.Wait(), 0) << commands << example.Errors();
	EXPECT_EQ(example.Errors(), "");

	Tick(2);
	ASSERT_EQ(CountAlerts(), 1);
	WithView([](DeskbarEventView* view) {
		auto* record = static_cast<EvCLink*>(view->fAlerts->ItemAt(0));
		EXPECT_STREQ(record->entr->name, "Dentist");
		EXPECT_EQ(record->execSec, 9u * 3600 + 45 * 60);
	});
}
