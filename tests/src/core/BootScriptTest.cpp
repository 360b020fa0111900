/*
 * Tests the function that adds a start block to the user's boot script, switches its launch line
 * on or off, or just asks for its state. The three flags are install, enable and query in that
 * order; with all of them false the line is disabled. For enable, disable and query the result
 * tells whether the line was disabled before the call, for install whether the block is in the
 * script. The cases plant a script, make the call and compare the bytes, and they take the info
 * boxes that an install or an unreadable script opens.
 */
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "BootScript.h"
#include "HandOffTestSupport.h"
#include "InterfaceTesting.h"
#include "Node.h"
#include "TestEnv.h"
#include "TypeConstants.h"

namespace fs = std::filesystem;
using handoff_test::ReadBootFile;
using handoff_test::TakeInfoBox;
using handoff_test::WriteBootFile;

namespace {

const char kScript[] = "/boot/home/config/boot/UserBootscript";
// The block starts with a newline and ends without one, and the same marker line stands before and
// after the launch line. Text that follows the block has to bring its own newline.
const std::string kBlock = std::string("\n# start Tesvar  0.942  ")
	+ "\n#/boot/apps/Orvane/Tesvar* &" + "\n# start Tesvar  0.942  ";
const std::string kUserLines = "#!/bin/sh\n\n/boot/apps/Clock &\n# mine\n";

class BootScriptTest : public testing::Test {
protected:
	// Installing and read errors open boxes, which need a display even when nobody looks at it.
	void SetUp() override { layer::UseHeadlessDisplay(); }
};

}  // namespace

TEST_F(BootScriptTest, AMissingScriptIsCreatedWithOnlyTheHeader)
{
	EXPECT_EQ(UserBootscriptPath(), kScript);
	// False means that the block is not in the script yet: this call writes the header and stops
	// there.
	EXPECT_FALSE(FixInUserBootscript(true, false, false));
	EXPECT_EQ(ReadBootFile(kScript), "#!/bin/sh\n\n");
	// The next start adds the block to the new script.
	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	EXPECT_EQ(ReadBootFile(kScript), "#!/bin/sh\n\n" + kBlock);
	// Takes the box that announces the added block, so that it does not stay open after the test.
	TakeInfoBox();
}

TEST_F(BootScriptTest, InstallAppendsTheDisabledBlockOnceAndSaysSo)
{
	WriteBootFile(kScript, kUserLines);
	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	EXPECT_EQ(ReadBootFile(kScript), kUserLines + kBlock);
	handoff_test::Box box = TakeInfoBox();
	// The box shows the opening marker and the launch line but not the closing marker.
	EXPECT_EQ(box.text, "\tadded\n# start Tesvar  0.942  \n#/boot/apps/Orvane/Tesvar* &"
		"\n\tto UserBootscript..");
	EXPECT_EQ(box.button, "OK");

	// A second install finds the marker: nothing changes and no box comes.
	EXPECT_TRUE(FixInUserBootscript(true, false, false));
	EXPECT_EQ(ReadBootFile(kScript), kUserLines + kBlock);
	EXPECT_FALSE(TakeInfoBox(handoff_test::kNoBoxWait).shown);
}

// The result is the state found, not the state left behind: enabling returns true because the line
// was disabled, and disabling returns false because it was enabled. The line after the block has
// to survive both rewrites.
TEST_F(BootScriptTest, EnableThenDisableRestoresTheScriptByteForByte)
{
	const std::string before = kUserLines + kBlock + "\n/boot/apps/Later &\n";
	WriteBootFile(kScript, before);
	EXPECT_TRUE(FixInUserBootscript(false, false, true));

	EXPECT_TRUE(FixInUserBootscript(false, true, false));  // it was disabled
	EXPECT_EQ(ReadBootFile(kScript), kUserLines + "\n# start Tesvar  0.942  "
		"\n/boot/apps/Orvane/Tesvar* &\n# start Tesvar  0.942  \n/boot/apps/Later &\n");
	EXPECT_FALSE(FixInUserBootscript(false, false, true));

	EXPECT_FALSE(FixInUserBootscript(false, false, false));  // it was enabled
	EXPECT_EQ(ReadBootFile(kScript), before);
	EXPECT_TRUE(FixInUserBootscript(false, false, true));
}

// In the case that starts with #! the newline before the disabled line is at index 2, the first
// place that counts; in the case before it, the newline is at index 0 and the answer is false.
TEST_F(BootScriptTest, TheQueryOnlyAsksAndAnEarlyLaunchLineDoesNotCount)
{
	struct Case {
		std::string script;
		bool disabled;
	};
	const Case cases[] = {
		{kUserLines + kBlock, true},
		{kUserLines, false},
		{kUserLines + "\n/boot/apps/Orvane/Tesvar* &", false},
		// The disabled line counts only from the script's third character on.
		{"\n#/boot/apps/Orvane/Tesvar* &\n", false},
		{"#!\n#/boot/apps/Orvane/Tesvar* &\n", true},
	};
	for (const Case& c : cases) {
		WriteBootFile(kScript, c.script);
		EXPECT_EQ(FixInUserBootscript(false, false, true), c.disabled) << c.script;
		EXPECT_EQ(ReadBootFile(kScript), c.script);
	}
}

// Enabling removes one character, the # before the launch line. Writing over the old text without
// cutting the file would leave its last byte behind, which the size and the ending both show.
TEST_F(BootScriptTest, AShorterScriptLeavesNoRemainsOfTheOldOne)
{
	WriteBootFile(kScript, kUserLines + kBlock);
	ASSERT_TRUE(FixInUserBootscript(false, true, false));
	const std::string enabled = ReadBootFile(kScript);
	EXPECT_EQ(enabled.size(), kUserLines.size() + kBlock.size() - 1);
	EXPECT_EQ(enabled.find("Tesvar* &\n# start Tesvar  0.942  ") != std::string::npos, true);
	EXPECT_EQ(enabled.substr(enabled.size() - 24), "\n# start Tesvar  0.942  ");
}

TEST_F(BootScriptTest, TheRewrittenScriptKeepsItsPermissionsAndAttributes)
{
	WriteBootFile(kScript, kUserLines + kBlock);
	std::string host = layer::HostPath(kScript);
	ASSERT_EQ(chmod(host.c_str(), 0750), 0);
	{
		// The scope closes this node before the rewrite. A new one is opened afterwards, so the
		// attribute is read from whatever file is at the path by then.
		BNode node(kScript);
		const char type[] = "text/x-source-code";
		ASSERT_GT(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type)), 0);
	}
	ASSERT_TRUE(FixInUserBootscript(false, true, false));
	struct stat info;
	ASSERT_EQ(stat(host.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0750u);
	BNode node(kScript);
	char type[64] = {};
	EXPECT_GT(node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type)), 0);
	EXPECT_STREQ(type, "text/x-source-code");
	// Nothing of the writing is left beside the script.
	int entries = 0;
	for (const auto& entry : fs::directory_iterator(fs::path(host).parent_path())) {
		(void)entry;
		entries++;
	}
	EXPECT_EQ(entries, 1);
}

TEST_F(BootScriptTest, AScriptBehindALinkIsChangedWhereItLives)
{
	WriteBootFile("/boot/home/scripts/boot.sh", kUserLines + kBlock);
	std::string link = layer::HostPath(kScript);
	// The script itself was written to another folder, so the folder for the link may not exist
	// yet.
	fs::create_directories(fs::path(link).parent_path());
	fs::create_symlink(layer::HostPath("/boot/home/scripts/boot.sh"), link);
	ASSERT_TRUE(FixInUserBootscript(false, true, false));
	// Putting a new file at the path of the script would replace the link; it has to stay a link,
	// with the change in its target.
	EXPECT_TRUE(fs::is_symlink(link));
	EXPECT_NE(ReadBootFile("/boot/home/scripts/boot.sh").find("\n/boot/apps/Orvane/Tesvar* &"),
		std::string::npos);
}

TEST_F(BootScriptTest, AFailedWriteLeavesTheOldScriptWhole)
{
	const std::string before = kUserLines + kBlock;
	WriteBootFile(kScript, before);
	// Folders where the new text would be written beside the script make every write fail.
	std::string folder = fs::path(layer::HostPath(kScript)).parent_path().string();
	for (int n = 1; n <= 64; n++) {
		// These names carry process, thread and a running number, matching the temporaries of a
		// rewrite made by this thread. A file cannot be opened for writing where a folder has the
		// name.
		fs::create_directory(folder + "/.UserBootscript." + std::to_string(getpid()) + "."
			+ std::to_string(gettid()) + "." + std::to_string(n));
	}
	// Still true, since the line was disabled when the call read it; the unchanged bytes and the
	// query below show that nothing was enabled.
	EXPECT_TRUE(FixInUserBootscript(false, true, false));
	EXPECT_EQ(ReadBootFile(kScript), before);
	EXPECT_TRUE(FixInUserBootscript(false, false, true));

	WriteBootFile(kScript, kUserLines);
	EXPECT_FALSE(FixInUserBootscript(true, false, false));  // not added, not said to be
	EXPECT_EQ(ReadBootFile(kScript), kUserLines);
	EXPECT_FALSE(TakeInfoBox(handoff_test::kNoBoxWait).shown);
}

namespace {

// Gives an empty string for a path that is not a link, without throwing. The test below uses that
// to tell the planted folder from the two links.
std::string LinkTarget(const std::string& host)
{
	std::error_code error;
	fs::path target = fs::read_symlink(host, error);
	return error ? std::string() : target.string();
}

}  // namespace

// A link that leads nowhere must not pass for a missing script, or an install would create a new
// one in its place. Each kind of obstacle goes through all four calls and has to come out
// unchanged.
TEST_F(BootScriptTest, AScriptThatIsThereButCannotBeReadIsLeftAloneAndReported)
{
	const std::string host = layer::HostPath(kScript);
	struct Case {
		const char* what;
		void (*plant)(const std::string& host);
	};
	const Case cases[] = {
		{"a folder", [](const std::string& host) {
			 fs::create_directories(host);
			 std::ofstream(host + "/mine") << "kept";
		 }},
		{"a link to itself", [](const std::string& host) {
			 // The target is the bare file name, which is looked up in the link's own folder and
			 // so leads back to the link.
			 fs::create_symlink(fs::path(host).filename(), host);
		 }},
		{"a link that leads nowhere", [](const std::string& host) {
			 fs::create_symlink(host + ".moved-away", host);
		 }},
	};
	struct Call {
		bool install;
		bool enable;
		bool query;
		bool box;
	};
	const Call calls[] = {
		{true, false, false, true},
		{false, true, false, true},
		{false, false, false, true},
		{false, false, true, false},  // only asking tells nobody but the caller
	};
	for (const Case& c : cases) {
		fs::create_directories(fs::path(host).parent_path());
		c.plant(host);
		const std::string link = LinkTarget(host);
		for (const Call& call : calls) {
			// False alone could also mean an enabled line, so the status tells the failure apart.
			// It starts as B_OK to show that the call sets it.
			status_t status = B_OK;
			EXPECT_FALSE(FixInUserBootscript(call.install, call.enable, call.query, &status))
				<< c.what;
			EXPECT_NE(status, B_OK) << c.what;
			handoff_test::Box box = call.box ? TakeInfoBox()
				: TakeInfoBox(handoff_test::kNoBoxWait);
			EXPECT_EQ(box.shown, call.box) << c.what;
			if (box.shown) {
				// Searching backwards from position 0 matches just at the start, so this checks
				// the beginning of the text and leaves the rest open.
				EXPECT_EQ(box.text.rfind("\tUserBootscript cannot be read:\n\t" + std::string(kScript),
					0), 0u) << box.text;
				EXPECT_EQ(box.button, "OK");
			}
			EXPECT_EQ(LinkTarget(host), link) << c.what;
		}
		if (link.empty()) {
			EXPECT_TRUE(fs::is_directory(host)) << c.what;
			EXPECT_EQ(handoff_test::ReadHostFile(host + "/mine"), "kept") << c.what;
		}
		EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(host).parent_path()),
			fs::directory_iterator()), 1) << c.what << ": something was written beside it";
		// Removes a link itself and not what it points to, which clears the path for the next
		// case.
		fs::remove_all(host);
	}
}

TEST_F(BootScriptTest, AScriptWithoutReadPermissionKeepsEveryByte)
{
	const std::string before = kUserLines + kBlock;
	WriteBootFile(kScript, before);
	const std::string host = layer::HostPath(kScript);
	ASSERT_EQ(chmod(host.c_str(), 0), 0);
	// Root reads any file: the look goes through a child without that privilege.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	// The child gives up all its capabilities, after which the file mode binds root too. It leaves
	// by _exit so that it does not run the parent's exit handlers: 0 for the expected answer, 1
	// for another one, 2 when the privileges could not be dropped. A query is used because it
	// opens no box.
	if (child == 0) {
		if (getuid() == 0) {
			__user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
			__user_cap_data_struct none[2] = {};
			if (syscall(SYS_capset, &header, none) != 0)
				_exit(2);
		}
		status_t status = B_OK;
		bool disabled = FixInUserBootscript(false, false, true, &status);
		_exit(!disabled && status != B_OK ? 0 : 1);
	}
	int result = -1;
	ASSERT_EQ(waitpid(child, &result, 0), child);
	// Gives the right to read back before the bytes are compared, for a parent that is not root.
	chmod(host.c_str(), 0644);
	if (WIFEXITED(result) && WEXITSTATUS(result) == 2)
		GTEST_SKIP() << "cannot give up root's right to read every file here";
	EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << result;
	EXPECT_EQ(ReadBootFile(kScript), before);
}

TEST_F(BootScriptTest, TemporariesLeftByAnInterruptedRewriteAreRemoved)
{
	WriteBootFile(kScript, kUserLines + kBlock);
	const fs::path folder = fs::path(layer::HostPath(kScript)).parent_path();
	struct Planted {
		const char* name;
		bool old;
		bool kept;
	};
	const Planted planted[] = {
		{".UserBootscript.4711.4712.3", true, false},  // its writer died long ago
		{".UserBootscript.4711.4712.4", false, true},  // a writer may still be at it
		{".UserBootscript.notes", true, true},  // not one of ours
		{".Other.4711.4712.3", true, true},
	};
	for (const Planted& p : planted) {
		std::ofstream(folder / p.name) << "half";
		// The time is set after the stream has closed, because writing would make the file young
		// again.
		if (p.old) {
			BNode node((std::string("/boot/home/config/boot/") + p.name).c_str());
			ASSERT_EQ(node.SetModificationTime(orv_test::kTestNow - 24 * 3600), B_OK);
		}
	}
	ASSERT_TRUE(FixInUserBootscript(false, true, false));
	for (const Planted& p : planted)
		EXPECT_EQ(fs::exists(folder / p.name), p.kept) << p.name;
	// The script and the three planted files that are kept.
	EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}
