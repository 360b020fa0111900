/*
 * Runs the Tracker program on files, folders, saved queries and applications and checks where each
 * one ends up. The fixture provides a boot tree with small applications that record their
 * arguments, while StandIns replaces the desktop's xdg-open. A test registers applications and
 * types in the database, creates the file, runs Tracker and then reads the record of whichever
 * side should have received it. Several tests also check that the other side got nothing.
 * Applications are started through Tracker, so their records may appear after it has exited and
 * are waited for.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Directory.h"
#include "File.h"
#include "Message.h"
#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"
#include "ProgramRunner.h"
#include "TestEnv.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"

namespace fs = std::filesystem;
using program_test::RunProgram;
using program_test::StandIns;

namespace {

const char kTestType[] = "text/x-vnd.Test-Event";
const char kWriter[] = "application/x-vnd.Test-ArgvWriter";

class TrackerTest : public testing::Test {
protected:
	void SetUp() override
	{
		fArgvOut = orv_test::BootRoot() + "/argv";
		// Tracker inherits this and passes it on to the application it starts, which writes its
		// record there.
		setenv("ORV_ARGV_OUT", fArgvOut.c_str(), 1);
		ASSERT_EQ(create_directory("/boot/home/events", 0755), B_OK);
	}

	void TearDown() override
	{
		unsetenv("ORV_ARGV_OUT");
		// Just one test sets this variable; clearing it here works even when an assertion ends
		// that test early.
		unsetenv("ORV_ARGV_BY_NAME");
	}

	// An application registered in the type database whose executable is a copy of the
	// argument writer at a /boot path, so its name tells which one ran.
	void RegisterWriter(const char* signature, const char* platformPath)
	{
		std::string host = layer::HostPath(platformPath);
		fs::create_directories(fs::path(host).parent_path());
		fs::copy_file(program_test::Program("orv-test-argv-writer"), host);
		// A failing ASSERT in a helper returns from the helper alone, so the calling test carries
		// on with its next line.
		ASSERT_EQ(layer::RegisterApplication(signature, platformPath), B_OK);
	}

	// A null type leaves the file without one, which sends Tracker down a different path than a
	// typed file. preferredApp is stored on the file itself, apart from the preference of its
	// type.
	void MakeFile(const char* path, const char* type, const char* preferredApp = nullptr)
	{
		BFile file(path, B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		BNodeInfo info(&file);
		if (type != nullptr) {
			ASSERT_EQ(info.SetType(type), B_OK);
		}
		if (preferredApp != nullptr) {
			ASSERT_EQ(info.SetPreferredApp(preferredApp), B_OK);
		}
	}

	std::vector<std::string> ArgvOf(const std::string& file)
	{
		// The record is renamed into place when finished, so waiting for it to exist is enough.
		// After the time limit a marker is returned, which shows up in the failed comparison.
		if (!program_test::WaitFor([&] { return fs::exists(file); }))
			return {"<never ran>"};
		return program_test::ReadLines(file);
	}

	std::string fArgvOut;
};

}  // namespace

TEST_F(TrackerTest, AnEventFileOpensInThePreferredApplicationOfItsType)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	RegisterWriter(kWriter, "/boot/apps/Writer");
	ASSERT_EQ(BMimeType(kTestType).SetPreferredApp(kWriter), B_OK);
	MakeFile("/boot/home/events/Dentist at ten", kTestType);

	program_test::Result result = RunProgram(program_test::Program("Tracker"),
		{"/boot/home/events/Dentist at ten"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> argv = ArgvOf(fArgvOut);
	// One entry for the program and one for the file, so the spaces in the name did not split it.
	ASSERT_EQ(argv.size(), 2u) << testing::PrintToString(argv);
	EXPECT_EQ(fs::path(argv[0]).filename(), "Writer");
	EXPECT_EQ(argv[1], "/boot/home/events/Dentist at ten");
	EXPECT_FALSE(standIns.Ran("xdg-open"));
}

TEST_F(TrackerTest, AnApplicationOfTheLayerReceivesTheFileAsARefBeforeReadyToRun)
{
	StandIns standIns;
	std::string host = layer::HostPath("/boot/apps/RefsWriter");
	fs::create_directories(fs::path(host).parent_path());
	fs::copy_file(program_test::Program("orv-test-refs-writer"), host);
	ASSERT_EQ(layer::RegisterApplication("application/x-vnd.Test-RefsWriter", "/boot/apps/RefsWriter"),
		B_OK);
	ASSERT_EQ(BMimeType(kTestType).SetPreferredApp("application/x-vnd.Test-RefsWriter"), B_OK);
	MakeFile("/boot/home/events/Dentist", kTestType);

	program_test::Result result = RunProgram(program_test::Program("Tracker"),
		{"/boot/home/events/Dentist"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> lines = ArgvOf(fArgvOut);
	// RefsWriter writes its record in ReadyToRun, so a ref delivered later would be missing from
	// it. The line is searched for because the record may also hold argv lines.
	EXPECT_NE(std::find(lines.begin(), lines.end(), "ref /boot/home/events/Dentist"), lines.end())
		<< testing::PrintToString(lines);
}

TEST_F(TrackerTest, TheFilesOwnPreferredApplicationComesFirstAndHostPathsAreAccepted)
{
	StandIns standIns;
	// Each writer now adds its own name to the output path, giving argv.OwnWriter and
	// argv.TypeWriter, so the test can tell which of the two ran.
	setenv("ORV_ARGV_BY_NAME", "1", 1);
	RegisterWriter(kWriter, "/boot/apps/TypeWriter");
	RegisterWriter("application/x-vnd.Test-Own", "/boot/apps/OwnWriter");
	ASSERT_EQ(BMimeType(kTestType).SetPreferredApp(kWriter), B_OK);
	MakeFile("/boot/home/events/Mine", kTestType, "application/x-vnd.Test-Own");

	// Given as the host path, as a desktop would pass it.
	program_test::Result result = RunProgram(program_test::Program("Tracker"),
		{layer::HostPath("/boot/home/events/Mine")});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> argv = ArgvOf(fArgvOut + ".OwnWriter");
	ASSERT_EQ(argv.size(), 2u);
	// The host path given to Tracker must have been turned back into a /boot path, the form
	// applications of the layer work with.
	EXPECT_EQ(argv[1], "/boot/home/events/Mine");
	EXPECT_FALSE(fs::exists(fArgvOut + ".TypeWriter"));
}

TEST_F(TrackerTest, AFolderGoesToTheDesktopsFileManagerAsOneHostPath)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	ASSERT_EQ(create_directory("/boot/home/my people", 0755), B_OK);
	program_test::Result result = RunProgram(program_test::Program("Tracker"), {"/boot/home/my people"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("xdg-open"),
		(std::vector<std::string>{layer::HostPath("/boot/home/my people")}));
}

TEST_F(TrackerTest, ASavedQueryIsRunAndItsResultsShownAsAFolder)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	BVolume boot;
	ASSERT_EQ(BVolumeRoster().GetBootVolume(&boot), B_OK);
	// The index is made before the attributes are written, since on Be systems an index covers
	// just what is written after it. The result is not checked, so an index that already exists
	// does no harm.
	fs_create_index(boot.Device(), "EVENT:Alarm", B_STRING_TYPE, 0);
	struct Event {
		const char* path;
		const char* alarm;
	};
	const Event events[] = {
		{"/boot/home/events/Dentist", "PT15M"},
		{"/boot/home/events/Idle one", "None"},
		{"/boot/home/events/Birthday", "Rule"},
	};
	for (const Event& event : events) {
		MakeFile(event.path, "text/x-Orvane");
		BNode node(event.path);
		// The stored string includes its terminating null, so PT15M takes 6 bytes.
		ASSERT_EQ(node.WriteAttr("EVENT:Alarm", B_STRING_TYPE, 0, event.alarm,
			strlen(event.alarm) + 1), ssize_t(strlen(event.alarm) + 1));
	}
	// The pattern spells each letter in both cases, so "None" and "none" are both excluded. Of the
	// three events, PT15M and Rule pass and None does not, which gives the two results expected
	// below.
	const char predicate[] = "((EVENT:Alarm!='[nN][oO][nN][eE]')&&(BEOS:TYPE=='text/x-Orvane'))";
	ASSERT_EQ(create_directory("/boot/home/config/settings/Orvane", 0755), B_OK);
	MakeFile("/boot/home/config/settings/Orvane/Ev_Aktiv", "application/x-vnd.Be-query");
	BNode query("/boot/home/config/settings/Orvane/Ev_Aktiv");
	// The file's type marks it as a query and this attribute holds the formula to run. sizeof
	// counts the terminating null as well.
	ASSERT_GT(query.WriteAttr("_trk/qrystr", B_STRING_TYPE, 0, predicate, sizeof(predicate)), 0);

	program_test::Result result = RunProgram(program_test::Program("Tracker"),
		{"/boot/home/config/settings/Orvane/Ev_Aktiv"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_NE(result.output.find("/boot/home/events/Dentist\n"), std::string::npos) << result.output;
	EXPECT_NE(result.output.find("/boot/home/events/Birthday\n"), std::string::npos);
	EXPECT_EQ(result.output.find("Idle one"), std::string::npos);
	EXPECT_NE(result.output.find("2 found"), std::string::npos);

	std::vector<std::string> opened = standIns.ArgumentsOf("xdg-open");
	ASSERT_EQ(opened.size(), 1u);
	std::vector<std::string> links;
	for (const auto& item : fs::directory_iterator(opened[0])) {
		// symlink_status looks at the link itself, while the exists check below follows the
		// target, so a dangling link would fail.
		ASSERT_TRUE(fs::is_symlink(item.symlink_status()));
		EXPECT_TRUE(fs::exists(fs::read_symlink(item.path())));
		links.push_back(item.path().filename().string());
	}
	// A directory is listed in no fixed order, so the names are sorted before the comparison.
	std::sort(links.begin(), links.end());
	EXPECT_EQ(links, (std::vector<std::string>{"Birthday", "Dentist"}));

	// Run again after a change: the folder shows the new results only.
	BNode dentist("/boot/home/events/Dentist");
	// Four letters and the null make 5 bytes. The lower-case spelling also exercises the other
	// half of the pattern.
	dentist.WriteAttr("EVENT:Alarm", B_STRING_TYPE, 0, "none", 5);
	// Without this, ArgumentsOf would find the record of the first run and return before the new
	// one is written.
	fs::remove(standIns.Output("xdg-open"));
	result = RunProgram(program_test::Program("Tracker"), {"/boot/home/config/settings/Orvane/Ev_Aktiv"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	ASSERT_EQ(standIns.ArgumentsOf("xdg-open").size(), 1u);
	links.clear();
	// This reads the folder opened by the first run, so the second run must have reused it and
	// removed the Dentist link.
	for (const auto& item : fs::directory_iterator(opened[0]))
		links.push_back(item.path().filename().string());
	EXPECT_EQ(links, (std::vector<std::string>{"Birthday"}));
}

TEST_F(TrackerTest, WithoutADesktopItSaysWhatItWouldHaveOpened)
{
	StandIns standIns;
	ASSERT_EQ(create_directory("/boot/home/people", 0755), B_OK);
	program_test::Result result = RunProgram(program_test::Program("Tracker"), {"/boot/home/people"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	// The message names the host path, the one xdg-open would have been given.
	EXPECT_NE(result.output.find(layer::HostPath("/boot/home/people")), std::string::npos)
		<< result.output;
}

TEST_F(TrackerTest, AnApplicationFileIsStartedAndAMissingEntryIsAnError)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	std::string host = layer::HostPath("/boot/apps/Orvane/Orvane");
	fs::create_directories(fs::path(host).parent_path());
	fs::copy_file(program_test::Program("orv-test-argv-writer"), host);
	program_test::Result result = RunProgram(program_test::Program("Tracker"), {"/boot/apps/Orvane/Orvane"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> argv = ArgvOf(fArgvOut);
	// The single entry is the program's own name: the application was started by itself and not
	// handed any file.
	EXPECT_EQ(argv.size(), 1u) << testing::PrintToString(argv);

	// Nothing was created at this path, so the run must fail and name it.
	result = RunProgram(program_test::Program("Tracker"), {"/boot/home/events/Gone"});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find("/boot/home/events/Gone"), std::string::npos);
	EXPECT_FALSE(standIns.Ran("xdg-open"));
}

TEST_F(TrackerTest, AFileWhosePreferredApplicationCannotStartIsReportedNotIgnored)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	// Registering a path with no executable succeeds; the failure comes when Tracker tries to
	// start it, and the error must name the signature.
	ASSERT_EQ(layer::RegisterApplication(kWriter, "/boot/apps/NotThere"), B_OK);
	ASSERT_EQ(BMimeType(kTestType).SetPreferredApp(kWriter), B_OK);
	MakeFile("/boot/home/events/Orphan", kTestType);
	program_test::Result result = RunProgram(program_test::Program("Tracker"), {"/boot/home/events/Orphan"});
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find(kWriter), std::string::npos) << result.errors;

	// An ordinary file, without a type, that no application claims goes to the desktop.
	MakeFile("/boot/home/notes.txt", nullptr);
	result = RunProgram(program_test::Program("Tracker"), {"/boot/home/notes.txt"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("xdg-open"),
		(std::vector<std::string>{layer::HostPath("/boot/home/notes.txt")}));
}

TEST_F(TrackerTest, ADownloadedCalendarWithoutTypeOpensInTheCalendarApplication)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	RegisterWriter(kWriter, "/boot/apps/Writer");
	ASSERT_EQ(BMimeType("text/calendar").SetPreferredApp(kWriter), B_OK);
	BMessage extensions;
	extensions.AddString("extensions", "ics");
	// This ties the ending .ics to text/calendar, which gives Tracker a way to find a type for a
	// file that carries none.
	ASSERT_EQ(BMimeType("text/calendar").SetFileExtensions(&extensions), B_OK);
	ASSERT_EQ(create_directory("/boot/home/Downloads", 0755), B_OK);
	const char* path = "/boot/home/Downloads/invite.ics";
	{
		// The inner block closes the file before Tracker looks at it. No type is set here, and the
		// null at the end of body is left out of the write.
		BFile file(path, B_READ_WRITE | B_CREATE_FILE);
		const char body[] = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
		file.Write(body, sizeof(body) - 1);
	}
	program_test::Result result = RunProgram(program_test::Program("Tracker"), {path});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> argv = ArgvOf(fArgvOut);
	ASSERT_EQ(argv.size(), 2u) << testing::PrintToString(argv);
	EXPECT_EQ(argv[1], path);
	BNode node(path);
	char type[B_MIME_TYPE_LENGTH] = "";
	BNodeInfo(&node).GetType(type);
	// The test never set a type, so this checks that the file carries one after Tracker has opened
	// it.
	EXPECT_STREQ(type, "text/calendar");
	EXPECT_FALSE(standIns.Ran("xdg-open"));
}

TEST_F(TrackerTest, ATypedFileNoApplicationOpensIsReportedInAnAlertNeverHandedToTheDesktop)
{
	StandIns standIns;
	standIns.Add("xdg-open");
	std::string alerts = orv_test::BootRoot() + "/alerts.log";
	// Tracker inherits both variables, and the text of its alert is read back from the log file.
	setenv("ORVANE_ALERT_LOG", alerts.c_str(), 1);
	setenv("ORVANE_HEADLESS", "1", 1);
	ASSERT_EQ(layer::RegisterApplication(kWriter, "/boot/apps/NotThere"), B_OK);
	ASSERT_EQ(BMimeType("text/x-vnd.Test-Broken").SetPreferredApp(kWriter), B_OK);
	struct Case {
		const char* path;
		const char* type;
		const char* preferredApp;
		// The beginning the alert must have. Null is used for the file that prefers the file
		// manager itself; its alert is just searched for the phrase saying that no application is
		// registered.
		const char* alert;
	} cases[] = {
		{"/boot/home/events/Dentist", "text/x-Orvane", nullptr,
			"Tracker\tNo application is registered to open \"Dentist\", a file of type "
			"text/x-Orvane.\n"},
		{"/boot/home/events/Mine", "text/x-Orvane", "application/x-vnd.Be-TRAK", nullptr},
		{"/boot/home/events/Broken", "text/x-vnd.Test-Broken", nullptr,
			"Tracker\t\"Broken\" could not be opened in application/x-vnd.Test-ArgvWriter: "},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(item.path);
		// Removing the log keeps the previous case's alert out of this comparison; removing a file
		// that does not exist is no error.
		fs::remove(alerts);
		MakeFile(item.path, item.type, item.preferredApp);
		program_test::Result result = RunProgram(program_test::Program("Tracker"), {item.path});
		EXPECT_EQ(result.exitCode, 1);
		EXPECT_NE(result.errors.find(item.path), std::string::npos) << result.errors;
		std::string shown = program_test::ReadText(alerts);
		// Comparing just the length of the expected text lets the "Broken" alert end with whatever
		// reason the failed start gave.
		if (item.alert != nullptr)
			EXPECT_EQ(shown.compare(0, strlen(item.alert), item.alert), 0) << shown;
		else
			EXPECT_NE(shown.find("No application is registered"), std::string::npos) << shown;
	}
	unsetenv("ORVANE_HEADLESS");
	unsetenv("ORVANE_ALERT_LOG");
	EXPECT_FALSE(standIns.Ran("xdg-open"));
}
