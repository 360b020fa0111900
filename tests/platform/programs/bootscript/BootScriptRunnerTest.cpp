/*
 * Tests the boot script runner on two levels: the line parser and the wildcard matcher are called
 * directly, and the orv-bootscript program is run on scripts written into the boot root. StandIn
 * puts a small shell script at a /boot path that records its arguments in a file, and from that
 * file a test tells whether and how a program was started. In the runs shown, exit code 0 means
 * nothing went wrong, 1 that some line was refused or could not be started, and 2 an unknown
 * option. The last test installs the runner and then starts the installed copy as a login would.
 */
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "LaunchLine.h"
#include "ProgramRunner.h"
#include "TestEnv.h"

#ifdef ORV_HAVE_CORE
#include "BootScript.h"
#include "InterfaceTesting.h"
#endif

namespace fs = std::filesystem;
using bootscript::LineKind;
using program_test::RunProgram;
using Lines = std::vector<std::string>;

namespace {

const char kScript[] = "/boot/home/config/boot/UserBootscript";

void WriteBoot(const std::string& platformPath, const std::string& text)
{
	std::string host = layer::HostPath(platformPath);
	fs::create_directories(fs::path(host).parent_path());
	// Truncating lets a test call this again to replace the whole script between two runs.
	std::ofstream out(host, std::ios::binary | std::ios::trunc);
	out << text;
}

// A program at a /boot path that writes its arguments to <host path>.args once it ran.
struct StandIn {
	explicit StandIn(const std::string& platformPath)
		: host(layer::HostPath(platformPath)), out(host + ".args")
	{
		fs::create_directories(fs::path(host).parent_path());
		std::ofstream script(host);
		// The loop creates the file even when there are no arguments, so an empty file means "ran
		// without arguments". The rename at the end keeps a waiting test from reading a partial
		// list.
		script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out
			<< ".part'\n/bin/mv '" << out << ".part' '" << out << "'\n";
		script.close();
		chmod(host.c_str(), 0755);
	}

	// Looks once without waiting, so true is certain, but false only says that no record has
	// appeared so far.
	bool Ran() const { return fs::exists(out); }

	Lines Arguments() const
	{
		// The started program may still be running when the runner has ended, so its record is
		// waited for. The marker returned on timeout keeps "never ran" apart from the empty list
		// of a run without arguments.
		if (!program_test::WaitFor([&] { return Ran(); }))
			return {"<never ran>"};
		return program_test::ReadLines(out);
	}

	// Must stay declared before `out`: members are initialised in declaration order, and `out` is
	// built from this one.
	std::string host;
	std::string out;
};

program_test::Result RunRunner(const std::vector<std::string>& arguments = {})
{
	return RunProgram(program_test::Program("orv-bootscript"), arguments);
}

}  // namespace

TEST(LaunchLine, ReadsProgramsAndArgumentsWithoutAShell)
{
	struct Case {
		const char* text;
		LineKind kind;
		const char* program;
		Lines arguments;
		// True when an unquoted wildcard in the file name still has to be matched against the
		// folder; a quoted asterisk is an ordinary character.
		bool pattern;
	};
	// A closing & is dropped with or without a space before it, and # starts a comment only at the
	// beginning of a word, so "a#b" stays whole while "#tail &" disappears. Anything that would
	// need a shell is refused: variables, pipes, redirection, a second command or an open quote.
	// So are wildcards in a folder name and programs not given by an absolute path.
	const Case cases[] = {
		{"", LineKind::kNothing, "", {}, false},
		{"   \t", LineKind::kNothing, "", {}, false},
		{"#!/bin/sh", LineKind::kNothing, "", {}, false},
		{"#/boot/apps/Orvane/Tesvar* &", LineKind::kNothing, "", {}, false},
		{"  # a note", LineKind::kNothing, "", {}, false},
		{"/boot/apps/Orvane/Tesvar* &", LineKind::kLaunch, "/boot/apps/Orvane/Tesvar*", {}, true},
		{"/boot/apps/Orvane/Tesvar*&", LineKind::kLaunch, "/boot/apps/Orvane/Tesvar*", {}, true},
		{"/boot/apps/Orvane/Tesvar\r", LineKind::kLaunch, "/boot/apps/Orvane/Tesvar", {}, false},
		{"/boot/apps/Clock -mini 'two words' \"x y\" a\\ b #tail &", LineKind::kLaunch,
			"/boot/apps/Clock", {"-mini", "two words", "x y", "a b"}, false},
		{"'/boot/apps/My *App'", LineKind::kLaunch, "/boot/apps/My *App", {}, false},
		{"/boot/apps/a#b", LineKind::kLaunch, "/boot/apps/a#b", {}, false},
		{"/boot/apps/x; touch /tmp/owned", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x | tee log", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x > log", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x $(id)", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x `id`", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x \"$HOME\"", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x && /boot/apps/y", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x & /boot/apps/y", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x 'open", LineKind::kRefused, "", {}, false},
		{"/boot/apps/x \\", LineKind::kRefused, "", {}, false},
		{"/boot/*/Tesvar", LineKind::kRefused, "", {}, false},
		{"~/bin/x", LineKind::kRefused, "", {}, false},
		{"FOO=1 /boot/apps/x", LineKind::kRefused, "", {}, false},
		{"Tesvar &", LineKind::kRefused, "", {}, false},
		{"export PATH", LineKind::kRefused, "", {}, false},
	};
	for (const Case& c : cases) {
		bootscript::LaunchLine line = bootscript::ParseLine(c.text);
		EXPECT_EQ(line.kind, c.kind) << c.text;
		// The other fields are compared only for lines that start something.
		if (c.kind != LineKind::kLaunch)
			continue;
		EXPECT_EQ(line.program, c.program) << c.text;
		EXPECT_EQ(line.arguments, c.arguments) << c.text;
		EXPECT_EQ(line.pattern, c.pattern) << c.text;
	}
}

TEST(LaunchLine, WildcardsMatchAsTheShellMatchesThem)
{
	EXPECT_TRUE(bootscript::MatchesPattern("Tesvar*", "Tesvar"));
	EXPECT_TRUE(bootscript::MatchesPattern("Tesvar*", "Tesvar-0.942"));
	EXPECT_FALSE(bootscript::MatchesPattern("Tesvar*", "tesvar"));
	EXPECT_TRUE(bootscript::MatchesPattern("T?svar", "Tesvar"));
	EXPECT_TRUE(bootscript::MatchesPattern("[ST]esvar", "Tesvar"));
	// As in a shell, a leading dot has to be matched by a dot in the pattern.
	EXPECT_FALSE(bootscript::MatchesPattern("*", ".hidden"));
}

TEST(BootScriptRunner, AnEnabledLaunchLineStartsTheProgramAndADisabledOneDoesNot)
{
	StandIn tesvar("/boot/apps/Orvane/Tesvar");
	// Both scripts in this test are the same but for the # in front of the launch line, so that
	// character alone decides whether the program starts.
	WriteBoot(kScript, "#!/bin/sh\n\n\n# start Tesvar  0.942  \n#/boot/apps/Orvane/Tesvar* &"
		"\n# start Tesvar  0.942  ");
	program_test::Result result = RunRunner();
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(result.output, "");
	EXPECT_FALSE(tesvar.Ran());

	WriteBoot(kScript, "#!/bin/sh\n\n\n# start Tesvar  0.942  \n/boot/apps/Orvane/Tesvar* &"
		"\n# start Tesvar  0.942  ");
	result = RunRunner();
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(result.output, "started /boot/apps/Orvane/Tesvar\n");
	// The trailing & must not reach the program as an argument.
	EXPECT_EQ(tesvar.Arguments(), Lines{});
}

TEST(BootScriptRunner, WordsGoAsArgumentsAndShellSyntaxIsNeverRun)
{
	StandIn clock("/boot/apps/Clock");
	std::string owned = orv_test::BootRoot() + "/owned";
	WriteBoot(kScript, "/boot/apps/Clock 'a b' \"c;d\" $x\n"
		"/boot/apps/Clock; touch " + owned + "\n"
		"/boot/apps/Clock -x 'it''s' &\n");
	program_test::Result result = RunRunner();
	// The refused lines make the run report failure, and the one good line still runs.
	EXPECT_EQ(result.exitCode, 1);
	EXPECT_NE(result.errors.find("line 1 skipped"), std::string::npos) << result.errors;
	EXPECT_NE(result.errors.find("line 2 skipped"), std::string::npos) << result.errors;
	EXPECT_EQ(clock.Arguments(), (Lines{"-x", "its"}));
	EXPECT_FALSE(fs::exists(owned));
}

TEST(BootScriptRunner, APatternStartsTheFirstMatchByNameAndAMissingProgramIsReported)
{
	// Created in reverse order, so that only sorting by name, and not the order of creation, puts
	// Tesvar before Tesvar2.
	StandIn second("/boot/apps/Orvane/Tesvar2");
	StandIn first("/boot/apps/Orvane/Tesvar");
	WriteBoot(kScript, "/boot/apps/Orvane/Tesvar* &\n/boot/apps/Missing* &\n/boot/apps/Gone\n");
	program_test::Result result = RunRunner();
	EXPECT_EQ(result.exitCode, 1);
	// One line starts one program even though both files match its pattern.
	EXPECT_EQ(result.output, "started /boot/apps/Orvane/Tesvar\n");
	EXPECT_NE(result.errors.find("nothing matches /boot/apps/Missing*"), std::string::npos);
	EXPECT_NE(result.errors.find("cannot start /boot/apps/Gone"), std::string::npos);
	EXPECT_EQ(first.Arguments(), Lines{});
	EXPECT_FALSE(second.Ran());
}

TEST(BootScriptRunner, NoScriptIsNothingToDo)
{
	// Relies on a boot root in which no other test has left a script.
	program_test::Result result = RunRunner();
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(result.output, "");
	EXPECT_EQ(RunRunner({"--what"}).exitCode, 2);
}

#ifdef ORV_HAVE_CORE
TEST(BootScriptRunner, TheWatchersLineStartsItOnceSwitchedOnAndNoLongerOnceOff)
{
	layer::UseHeadlessDisplay();
	StandIn tesvar("/boot/apps/Orvane/Tesvar");
	FixInUserBootscript(true, false, false);  // creates the script
	FixInUserBootscript(true, false, false);  // adds the block, switched off
	program_test::Result result = RunRunner();
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_FALSE(tesvar.Ran());

	// With the block already in place, the second argument decides whether its launch line is
	// active: true here switches it on, and false further down switches it off again.
	FixInUserBootscript(false, true, false);
	result = RunRunner();
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(tesvar.Arguments(), Lines{});

	// The record of the previous run has to go, or Ran() would be true without a new start.
	fs::remove(tesvar.out);
	FixInUserBootscript(false, false, false);
	result = RunRunner();
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(result.output, "");
	EXPECT_FALSE(tesvar.Ran());
}
#endif

TEST(BootScriptRunner, InstallingPlacesTheRunnerAndItsLoginEntryOnce)
{
	program_test::Result result = RunRunner({"--install-autostart", ORV_AUTOSTART_ENTRY});
	ASSERT_EQ(result.exitCode, 0) << result.errors;
	std::string runner = layer::HostPath("/boot/system/bin/orv-bootscript");
	std::string entry = layer::HostPath(
		"/boot/home/config/settings/autostart/orvane-bootscript.desktop");
	ASSERT_TRUE(fs::exists(runner));
	// The installed runner is a byte-for-byte copy of the built program, so it does not depend on
	// the build folder.
	EXPECT_EQ(program_test::ReadText(runner),
		program_test::ReadText(program_test::Program("orv-bootscript")));
	EXPECT_EQ(fs::status(runner).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
	std::string text = program_test::ReadText(entry);
	// rfind with position 0 can match only at the very start, so this checks how the text begins.
	EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
	EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
	// The entry holds the host path, because whatever reads it at login knows nothing of /boot,
	// and quotes it so that a space in the path does not split it.
	EXPECT_NE(text.find("\nExec=\"" + runner + "\" --log\n"), std::string::npos) << text;

	// Equal times after the second install show that neither file was rewritten, which comparing
	// the contents alone could not tell.
	auto stamp = fs::last_write_time(entry);
	auto runnerStamp = fs::last_write_time(runner);
	result = RunRunner({"--install-autostart", ORV_AUTOSTART_ENTRY});
	ASSERT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(program_test::ReadText(entry), text);
	EXPECT_EQ(fs::last_write_time(entry), stamp);
	EXPECT_EQ(fs::last_write_time(runner), runnerStamp);

	// The installed runner is the one the login starts; what it says goes to the log file.
	StandIn tesvar("/boot/apps/Orvane/Tesvar");
	WriteBoot(kScript, "/boot/apps/Orvane/Tesvar* &\n/boot/apps/Gone\n");
	std::string state = orv_test::BootRoot() + "/state";
	// The runner inherits this and puts its log below the folder, in orvane/orvane.log.
	setenv("XDG_STATE_HOME", state.c_str(), 1);
	program_test::Result login = RunProgram(runner, {"--log"});
	// With --log both output streams stay empty, but the exit code still reports the program that
	// could not be started.
	EXPECT_EQ(login.exitCode, 1) << login.errors;
	EXPECT_EQ(login.output, "");
	EXPECT_EQ(login.errors, "");
	EXPECT_EQ(tesvar.Arguments(), Lines{});
	std::string log = program_test::ReadText(state + "/orvane/orvane.log");
	// Only the beginning is compared, up to the colon, because the reason that follows is not
	// fixed by this test.
	EXPECT_EQ(log.rfind("started /boot/apps/Orvane/Tesvar\n"
		"orv-bootscript: cannot start /boot/apps/Gone: ", 0), 0u) << log;
}
