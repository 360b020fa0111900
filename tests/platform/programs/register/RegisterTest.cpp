#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Directory.h"
#include "MimeType.h"
#include "ProgramRunner.h"

namespace fs = std::filesystem;
using program_test::RunProgram;

namespace {

std::string PreferredApp(const char* type)
{
	// The buffer starts empty, so the result is a valid string even if the lookup fails and writes
	// nothing.
	char signature[B_MIME_TYPE_LENGTH] = "";
	BMimeType(type).GetPreferredApp(signature);
	return signature;
}

// Gives the /boot path registered for a signature, or an empty string when there is none; callers
// that start the program must convert it with HostPath.
std::string AppHint(const char* signature)
{
	entry_ref ref;
	if (BMimeType(signature).GetAppHint(&ref) != B_OK)
		return "";
	return ref.Path();
}

bool IsExecutable(const std::string& host)
{
	// stat follows links, so a link to a regular file with the owner's execute bit also passes; a
	// missing file gives false.
	struct stat info;
	return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

program_test::Result Install()
{
	return RunProgram(program_test::Program("orv-register"),
		{"--install", orv_test::BinaryDir() + "/bin"});
}

}  // namespace

TEST(Register, InstallingPutsTheProgramsUnderBootAndRegistersThem)
{
	program_test::Result result = Install();
	ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;

	struct Expected {
		const char* signature;
		const char* path;
	};
	const Expected programs[] = {
		{"application/x-vnd.Be-TRAK", "/boot/system/Tracker"},
		{"application/x-vnd.Beam", "/boot/system/apps/MailBridge"},
		{"application/x-vnd.Layer-WebBridge", "/boot/system/apps/WebBridge"},
		{"application/x-vnd.Haiku-StyledEdit", "/boot/system/apps/StyledEdit"},
		{"application/x-vnd.Haiku-Time", "/boot/system/preferences/Time"},
	};
	for (const Expected& program : programs) {
		SCOPED_TRACE(program.signature);
		EXPECT_TRUE(IsExecutable(layer::HostPath(program.path)));
		EXPECT_EQ(AppHint(program.signature), program.path);
		// A signature is itself a type in the database, and each application must be the preferred
		// one for its own signature.
		EXPECT_EQ(PreferredApp(program.signature), program.signature);
	}
	EXPECT_EQ(PreferredApp("text/html"), "application/x-vnd.Layer-WebBridge");
	EXPECT_EQ(PreferredApp("text/x-email"), "application/x-vnd.Beam");
	EXPECT_EQ(PreferredApp("text/plain"), "application/x-vnd.Haiku-StyledEdit");
	EXPECT_EQ(PreferredApp("application/x-vnd.Be-directory"), "application/x-vnd.Be-TRAK");
	EXPECT_EQ(PreferredApp("application/x-vnd.Be-query"), "application/x-vnd.Be-TRAK");

	// Again: the same result, and no temporary file is left beside the programs.
	result = Install();
	ASSERT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(AppHint("application/x-vnd.Be-TRAK"), "/boot/system/Tracker");
	// The walk is recursive so that it also covers the apps and preferences folders.
	for (const auto& item : fs::recursive_directory_iterator(layer::HostPath("/boot/system")))
		EXPECT_EQ(item.path().filename().string().find(".install-"), std::string::npos);
}

TEST(Register, InstallsRunningAtOnceBothSucceedAndAgree)
{
	program_test::Result first, second;
	// Each call starts its own process, and RunProgram's atomic counter keeps their output files
	// apart. The join must come before second is read.
	std::thread other([&] { second = Install(); });
	first = Install();
	other.join();
	EXPECT_EQ(first.exitCode, 0) << first.errors;
	EXPECT_EQ(second.exitCode, 0) << second.errors;
	EXPECT_EQ(AppHint("application/x-vnd.Be-TRAK"), "/boot/system/Tracker");
	EXPECT_EQ(PreferredApp("text/html"), "application/x-vnd.Layer-WebBridge");
	EXPECT_TRUE(IsExecutable(layer::HostPath("/boot/system/apps/MailBridge")));
}

TEST(Register, AUsersWorkingChoiceIsKeptAndABrokenOneReplaced)
{
	std::string editor = layer::HostPath("/boot/apps/MyEditor");
	fs::create_directories(fs::path(editor).parent_path());
	// The user's choice counts as working just when its executable exists, so a real program is
	// copied to the registered path.
	fs::copy_file(program_test::Program("StyledEdit"), editor);
	ASSERT_EQ(layer::RegisterApplication("application/x-vnd.Mine-Editor", "/boot/apps/MyEditor"), B_OK);
	ASSERT_EQ(BMimeType("text/plain").SetPreferredApp("application/x-vnd.Mine-Editor"), B_OK);
	// This signature is never registered, so no program can be found for it and the installer may
	// replace it.
	ASSERT_EQ(BMimeType("text/html").SetPreferredApp("application/x-vnd.Gone-Browser"), B_OK);

	program_test::Result result = Install();
	ASSERT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(PreferredApp("text/plain"), "application/x-vnd.Mine-Editor");
	EXPECT_EQ(PreferredApp("text/html"), "application/x-vnd.Layer-WebBridge");
}

TEST(Register, AnInstalledProgramIsFoundBySignatureAndWorks)
{
	ASSERT_EQ(Install().exitCode, 0);
	// PATH is replaced after the install, so the installer itself still ran with the ordinary one.
	program_test::StandIns standIns;
	standIns.Add("xdg-open");
	ASSERT_EQ(create_directory("/boot/home/events", 0755), B_OK);
	// The database holds a /boot path, but starting a process needs the host's path.
	std::string tracker = layer::HostPath(AppHint("application/x-vnd.Be-TRAK").c_str());
	program_test::Result result = RunProgram(tracker, {"/boot/home/events"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("xdg-open"),
		(std::vector<std::string>{layer::HostPath("/boot/home/events")}));
}

// What the editor's hot box hands to the file manager: the text editor's path and the Time
// preferences' executable, each opened by starting it.
TEST(Register, TheFileManagerStartsTheTextEditorAndTheTimePreferences)
{
	ASSERT_EQ(Install().exitCode, 0);
	program_test::StandIns standIns;
	standIns.Add("xdg-open");
	standIns.Add("gnome-control-center");
	std::string tracker = layer::HostPath("/boot/system/Tracker");
	program_test::Result result = RunProgram(tracker, {"/boot/system/apps/StyledEdit"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	std::vector<std::string> opened = standIns.ArgumentsOf("xdg-open");
	ASSERT_EQ(opened.size(), 1u);
	// StyledEdit was given no file, so it makes a new document in this folder. A path from there
	// reaching xdg-open shows that the file manager started the editor instead of opening the
	// executable as a document. The search is limited to position 0, which makes it a prefix test.
	EXPECT_EQ(opened[0].rfind(layer::HostPath("/boot/var/tmp/StyledEdit/"), 0), 0u) << opened[0];

	result = RunProgram(tracker, {AppHint("application/x-vnd.Haiku-Time")});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(standIns.ArgumentsOf("gnome-control-center"), (std::vector<std::string>{"datetime"}));
}

TEST(Register, OneApplicationCanBeRegisteredByHand)
{
	// Nothing exists at /boot/apps/Hand, so registering by hand does not require the executable to
	// be there.
	program_test::Result result = RunProgram(program_test::Program("orv-register"),
		{"--app", "application/x-vnd.Test-Hand", "/boot/apps/Hand"});
	EXPECT_EQ(result.exitCode, 0) << result.errors;
	EXPECT_EQ(AppHint("application/x-vnd.Test-Hand"), "/boot/apps/Hand");
	// A type without a slash and with a space is no valid MIME type and must be refused; an
	// unknown option has its own exit code, 2.
	result = RunProgram(program_test::Program("orv-register"), {"--app", "bad type", "/boot/x"});
	EXPECT_NE(result.exitCode, 0);
	result = RunProgram(program_test::Program("orv-register"), {"--bogus"});
	EXPECT_EQ(result.exitCode, 2);
}
