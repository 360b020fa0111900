/*
 * Checks how beep events are registered, given sounds and rung, by reading the traces a beep
 * leaves: a log file, a count of bell calls and a file in which a fake player script records its
 * arguments. The fixture points the log and PATH into the test's boot root, so the only players on
 * the path are those a test installs. A test then registers an event or sets its sound, calls
 * system_beep and compares the traces. Played sounds are waited for, while the log and the bell
 * count are read right after the call.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include "Beep.h"
#include "BootNamespace.h"
#include "Polling.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

using orv_test::WaitFor;

// Kept at file scope because CountBell takes no argument through which it could reach the fixture.
// SetUp puts it back to zero, so each test counts from its own start.
std::atomic<int> sBells{0};

void CountBell()
{
	sBells++;
}

class BeepTest : public testing::Test {
protected:
	void SetUp() override
	{
		fLog = orv_test::BootRoot() + "/beeps.log";
		setenv("ORVANE_BEEP_LOG", fLog.c_str(), 1);
		const char* path = getenv("PATH");
		// Copied into a string before PATH is replaced, because the pointer from getenv need not
		// survive the setenv below.
		fOldPath = path != nullptr ? path : "";
		fTools = orv_test::BootRoot() + "/tools";
		fs::create_directories(fTools);
		// PATH holds this one folder and nothing else, so a real player on the machine cannot be
		// picked up and "no player" can be tested by leaving the folder empty.
		setenv("PATH", fTools.c_str(), 1);
		sBells = 0;
		layer::SetBellFunction(CountBell);
	}

	void TearDown() override
	{
		layer::SetBellFunction(nullptr);
		setenv("PATH", fOldPath.c_str(), 1);
		unsetenv("ORVANE_BEEP_LOG");
	}

	// A stand-in sound player that writes its arguments, one per line, to `out`.
	void InstallPlayer(const char* name, const std::string& out)
	{
		std::string script = fTools + "/" + name;
		std::ofstream file(script);
		// The arguments go to a .part file that is then renamed, so a test waiting for `out` to
		// exist cannot read it half written. mv needs its full path because PATH leads only to the
		// tools folder. `out` stands in single quotes and must not contain one itself.
		file << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out
			<< ".part'\n/bin/mv '" << out << ".part' '" << out << "'\n";
		file.close();
		chmod(script.c_str(), 0755);
	}

	std::string fLog;
	std::string fOldPath;
	std::string fTools;
};

}  // namespace

TEST_F(BeepTest, AnEventWithoutSoundRingsTheBellAndIsRecorded)
{
	ASSERT_EQ(add_system_beep_event("Orvane pops"), B_OK);
	char sound[256];
	ASSERT_EQ(layer::GetBeepEventSound("Orvane pops", sound, sizeof(sound)), B_OK);
	EXPECT_STREQ(sound, "");
	EXPECT_EQ(system_beep("Orvane pops"), B_OK);
	// A log line is the event name, a tab, and either the word bell or the host path of the sound
	// that was played.
	EXPECT_EQ(ReadText(fLog), "Orvane pops\tbell\n");
	EXPECT_EQ(sBells.load(), 1);

	// Without a bell the beep is still recorded.
	layer::SetBellFunction(nullptr);
	EXPECT_EQ(system_beep("Orvane pops"), B_OK);
	EXPECT_EQ(ReadText(fLog), "Orvane pops\tbell\nOrvane pops\tbell\n");
	EXPECT_EQ(sBells.load(), 1);
}

TEST_F(BeepTest, RegisteringAgainKeepsTheConfiguredSound)
{
	ASSERT_EQ(add_system_beep_event("Orvane pops"), B_OK);
	ASSERT_EQ(layer::SetBeepEventSound("Orvane pops", "/boot/home/sounds/pop.wav"), B_OK);
	ASSERT_EQ(add_system_beep_event("Other event", 0), B_OK);
	// Registering a known name again succeeds and must leave its entry alone; the other event in
	// between means the entry has to be found by name.
	ASSERT_EQ(add_system_beep_event("Orvane pops", 0), B_OK);
	char sound[256];
	ASSERT_EQ(layer::GetBeepEventSound("Orvane pops", sound, sizeof(sound)), B_OK);
	EXPECT_STREQ(sound, "/boot/home/sounds/pop.wav");
	ASSERT_EQ(layer::GetBeepEventSound("Other event", sound, sizeof(sound)), B_OK);
	EXPECT_STREQ(sound, "");
	EXPECT_EQ(layer::GetBeepEventSound("Never added", sound, sizeof(sound)), B_NAME_NOT_FOUND);
	std::string settings = ReadText(layer::HostPath("/boot/home/config/settings/beep_events"));
	// The file keeps the /boot path as it was given; turning it into a host path is left to the
	// moment of playing.
	EXPECT_NE(settings.find("event\tOrvane pops\t/boot/home/sounds/pop.wav\n"), std::string::npos);
}

TEST_F(BeepTest, AConfiguredSoundIsPlayedByAPlayerWithItsHostPath)
{
	std::string soundFile = layer::HostPath("/boot/home/sounds/pop.wav");
	fs::create_directories(fs::path(soundFile).parent_path());
	std::ofstream(soundFile) << "RIFF";
	std::string played = orv_test::BootRoot() + "/played";
	InstallPlayer("paplay", played);
	ASSERT_EQ(add_system_beep_event("Orvane pops"), B_OK);
	ASSERT_EQ(layer::SetBeepEventSound("Orvane pops", "/boot/home/sounds/pop.wav"), B_OK);

	EXPECT_EQ(system_beep("Orvane pops"), B_OK);
	ASSERT_TRUE(WaitFor([&] { return fs::exists(played); }));
	// The path is the one and only argument: the script writes one line per argument, so an added
	// option would show up as another line.
	EXPECT_EQ(ReadText(played), soundFile + "\n");
	EXPECT_EQ(ReadText(fLog), "Orvane pops\t" + soundFile + "\n");
	EXPECT_EQ(sBells.load(), 0);
}

TEST_F(BeepTest, AMissingSoundFileOrPlayerFallsBackToTheBell)
{
	// Setting a sound needs neither a registered event nor an existing file; that the file is gone
	// only matters once the event is rung.
	ASSERT_EQ(layer::SetBeepEventSound("Orvane pops", "/boot/home/sounds/gone.wav"), B_OK);
	InstallPlayer("paplay", orv_test::BootRoot() + "/played");
	EXPECT_EQ(system_beep("Orvane pops"), B_OK);
	EXPECT_EQ(sBells.load(), 1);

	// A sound that exists but no player on the path.
	std::string soundFile = layer::HostPath("/boot/home/sounds/pop.wav");
	fs::create_directories(fs::path(soundFile).parent_path());
	std::ofstream(soundFile) << "RIFF";
	// The tools folder is now empty, so this time the sound exists and the player does not. The
	// bell count goes from 1 to 2.
	fs::remove(fTools + "/paplay");
	ASSERT_EQ(layer::SetBeepEventSound("Orvane pops", "/boot/home/sounds/pop.wav"), B_OK);
	EXPECT_EQ(system_beep("Orvane pops"), B_OK);
	EXPECT_EQ(sBells.load(), 2);
	EXPECT_EQ(ReadText(fLog), "Orvane pops\tbell\nOrvane pops\tbell\n");
	EXPECT_FALSE(fs::exists(orv_test::BootRoot() + "/played"));
}

// Settings are lines of tab-separated fields, so a tab or newline inside a value could write
// fields of its own: "/a\nevent\tX\t/b" would add a second line that gives event X the sound /b.
TEST_F(BeepTest, NamesAndSoundsThatWouldForgeEntriesAreRefused)
{
	EXPECT_EQ(add_system_beep_event(nullptr), B_BAD_VALUE);
	EXPECT_EQ(add_system_beep_event(""), B_BAD_VALUE);
	EXPECT_EQ(add_system_beep_event("two\nlines"), B_BAD_VALUE);
	EXPECT_EQ(add_system_beep_event("tab\tbed"), B_BAD_VALUE);
	EXPECT_EQ(layer::SetBeepEventSound("Orvane pops", "-relative.wav"), B_BAD_VALUE);
	EXPECT_EQ(layer::SetBeepEventSound("Orvane pops", "/a\nevent\tX\t/b"), B_BAD_VALUE);
	char sound[8];
	// The refused SetBeepEventSound calls must not have created the event on the way.
	EXPECT_EQ(layer::GetBeepEventSound("Orvane pops", sound, sizeof(sound)), B_NAME_NOT_FOUND);

	// A hand-edited settings file with a relative sound rings the bell instead.
	std::string settings = layer::HostPath("/boot/home/config/settings/beep_events");
	fs::create_directories(fs::path(settings).parent_path());
	std::ofstream(settings) << "orvane-beeps 1\nevent\tOrvane pops\t-v.wav\n";
	InstallPlayer("paplay", orv_test::BootRoot() + "/played");
	EXPECT_EQ(system_beep("Orvane pops"), B_OK);
	EXPECT_EQ(sBells.load(), 1);
	EXPECT_FALSE(fs::exists(orv_test::BootRoot() + "/played"));
}

namespace {

// A sound theme installed in one of the XDG data folders the test points at.
std::string InstallThemeSound(const char* variable, const char* kind)
{
	const char* value = getenv(variable);
	// The value is used as one folder name, so the variable must hold a single folder here and not
	// a colon-separated list.
	std::string folder = std::string(value != nullptr ? value : "/nowhere")
		+ "/sounds/freedesktop/stereo";
	fs::create_directories(folder);
	std::string file = folder + "/alarm-clock-elapsed" + kind;
	std::ofstream(file) << "OggS";
	return file;
}

}  // namespace

TEST_F(BeepTest, ANewEventGetsTheThemesAlarmSoundWhileKnownEventsKeepTheirs)
{
	// Registered before any theme sound exists, so it is stored with an empty sound, which the
	// repeated registration below must not fill in.
	ASSERT_EQ(add_system_beep_event("Known before"), B_OK);
	std::string theme = InstallThemeSound("XDG_DATA_DIRS", ".oga");
	// The user's own data folder comes first.
	std::string own = InstallThemeSound("XDG_DATA_HOME", ".wav");
	ASSERT_EQ(add_system_beep_event("Orvane pops"), B_OK);
	ASSERT_EQ(add_system_beep_event("Known before"), B_OK);
	char sound[4096];
	ASSERT_EQ(layer::GetBeepEventSound("Orvane pops", sound, sizeof(sound)), B_OK);
	EXPECT_EQ(std::string(sound), own);
	ASSERT_EQ(layer::GetBeepEventSound("Known before", sound, sizeof(sound)), B_OK);
	EXPECT_STREQ(sound, "");

	fs::remove(own);
	// The theme is looked up when an event is first registered, so a fresh name is needed to see
	// the choice fall to the remaining file.
	ASSERT_EQ(add_system_beep_event("Another"), B_OK);
	ASSERT_EQ(layer::GetBeepEventSound("Another", sound, sizeof(sound)), B_OK);
	EXPECT_EQ(std::string(sound), theme);
	std::string played = orv_test::BootRoot() + "/played";
	InstallPlayer("paplay", played);
	EXPECT_EQ(system_beep("Another"), B_OK);
	ASSERT_TRUE(WaitFor([&] { return fs::exists(played); }));
	EXPECT_EQ(ReadText(played), theme + "\n");
	EXPECT_EQ(sBells.load(), 0);
}

TEST_F(BeepTest, AnOggSoundGoesOnlyToAPlayerThatDecodesIt)
{
	std::string theme = InstallThemeSound("XDG_DATA_DIRS", ".oga");
	ASSERT_EQ(add_system_beep_event("Orvane pops"), B_OK);
	std::string played = orv_test::BootRoot() + "/played";

	// aplay plays raw samples: an Ogg file would be noise, so the bell rings.
	InstallPlayer("aplay", played);
	EXPECT_EQ(system_beep("Orvane pops"), B_OK);
	EXPECT_EQ(sBells.load(), 1);
	EXPECT_FALSE(fs::exists(played));

	// aplay is still installed, so the choice has to pass over it and take the player that can
	// decode the file.
	InstallPlayer("ogg123", played);
	EXPECT_EQ(system_beep("Orvane pops"), B_OK);
	ASSERT_TRUE(WaitFor([&] { return fs::exists(played); }));
	EXPECT_EQ(ReadText(played), "-q\n" + theme + "\n");
	EXPECT_EQ(sBells.load(), 1);
}
