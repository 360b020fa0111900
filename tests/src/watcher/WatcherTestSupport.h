#ifndef ORV_TEST_WATCHER_TEST_SUPPORT_H
#define ORV_TEST_WATCHER_TEST_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "File.h"
#include "Node.h"
#include "PanelTestSupport.h"
#include "TestEnv.h"

// What the watcher's tests share: the file manager stand-in and the beep log, through which
// a test sees an alarm, and the watcher installed as the Deskbar's add-on.
namespace watcher_test {

inline std::string TrackerLog()
{
	return orv_test::BootRoot() + "/tracker.log";
}

inline std::string BeepLog()
{
	return orv_test::BootRoot() + "/beep.log";
}

inline std::vector<std::string> Lines(const std::string& path)
{
	std::vector<std::string> lines;
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

// The file manager stand-in at /boot/system/Tracker logs the paths it is started with;
// beeps go to the beep log.
inline void InstallStandIns()
{
	setenv("ORV_ARGV_LOG", TrackerLog().c_str(), 1);
	setenv("ORVANE_BEEP_LOG", BeepLog().c_str(), 1);
	std::string host = layer::HostPath("/boot/system/Tracker");
	std::filesystem::create_directories(std::filesystem::path(host).parent_path());
	std::filesystem::copy_file(panel_test::Program("orv-test-argv-log"), host,
		std::filesystem::copy_options::overwrite_existing);
}

inline status_t InstallWatcher()
{
	return panel_test::InstallProgram("Tesvar", "application/x-vnd.VorivEvizori",
		"/boot/apps/Orvane/Tesvar");
}

// The child stand-in writes its log a moment after it was started.
inline std::vector<std::string> WaitForLines(const std::string& path, size_t count)
{
	panel_test::WaitFor([&] { return Lines(path).size() >= count; }, 20);
	return Lines(path);
}

// Writes an attribute from another process, with the attribute tool, as a person or another
// program would; the tool's exit status.
inline int AddAttrElsewhere(const std::vector<std::string>& arguments)
{
	panel_test::Child tool(panel_test::Program("addattr"), arguments);
	return tool.Wait();
}

// The README's event made by hand: an empty file, its type, its alarm and its start, each
// attribute written by a process of its own. Its platform path; "" when a step failed.
inline std::string MakeEventElsewhere(const char* name, const char* alarm, time_t start)
{
	std::string path = std::string("/boot/home/events/") + name;
	std::string host = layer::HostPath(path);
	std::filesystem::create_directories(std::filesystem::path(host).parent_path());
	std::ofstream(host).close();
	bool made = AddAttrElsewhere({"-t", "mime", "BEOS:TYPE", "text/x-Orvane", path}) == 0
		&& AddAttrElsewhere({"EVENT:Alarm", alarm, path}) == 0
		&& AddAttrElsewhere({"-t", "time", "EVENT:tStart", std::to_string(start), path}) == 0;
	return made ? path : std::string();
}

// Moves the panel's clock on second by second: nothing rings for seconds - 1 of them, and at
// the last the event's alarm does (the file manager stand-in opens it, "Orvane pops" beeps).
inline void ExpectPanelAlarmAfter(int seconds, const std::string& event)
{
	for (int second = 1; second < seconds; second++)
		ASSERT_EQ(panel_test::AdvancePanelClock(1000000), B_OK);
	EXPECT_TRUE(Lines(TrackerLog()).empty());
	ASSERT_EQ(panel_test::AdvancePanelClock(1000000), B_OK);
	std::vector<std::string> opened = WaitForLines(TrackerLog(), 1);
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0], event);
	std::vector<std::string> beeps = Lines(BeepLog());
	ASSERT_EQ(beeps.size(), 1u);
	EXPECT_EQ(beeps[0].substr(0, beeps[0].find('\t')), "Orvane pops");
}

inline std::string SettingsPath()
{
	return "/boot/home/config/settings/Orvane/VorivEvizori_settings";
}

inline bool ReadTimeSetting(const char* name, int32* value)
{
	BNode node(SettingsPath().c_str());
	return node.ReadAttr(name, B_TIME_TYPE, 0, value, sizeof(*value)) == ssize_t(sizeof(*value));
}

}  // namespace watcher_test

#endif
