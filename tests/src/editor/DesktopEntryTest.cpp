// The install step: Orvane in the /boot namespace, registered for calendar files, and a
// desktop entry that offers it for them. Runs scripts/install.sh in the test's own root.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Entry.h"
#include "MimeType.h"
#include "TestEnv.h"

namespace {

// A file that can't be opened gives an empty string, so the searches in the tests then fail and
// don't crash.
std::string ReadAll(const std::string& path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

}  // namespace

TEST(DesktopEntryTest, InstallingOffersOrvaneForCalendarFiles)
{
	std::string build = orv_test::BinaryDir();
	if (access((build + "/bin/Tracker").c_str(), X_OK) != 0)
		GTEST_SKIP() << "the file manager stand-in is not built";
	const char* dataHome = getenv("XDG_DATA_HOME");
	// A null pointer must stop the test here, because a std::string is built from it further down.
	ASSERT_NE(dataHome, nullptr) << "the test's root keeps the desktop's data";
	std::string command = "ORV_BUILD_DIR='" + build + "' bash '" ORV_SOURCE_DIR
		"/scripts/install.sh' >/dev/null 2>&1";
	int status = system(command.c_str());
	// The exit code means something only if the shell ended normally, so this check comes first.
	ASSERT_TRUE(WIFEXITED(status));
	ASSERT_EQ(WEXITSTATUS(status), 0);

	EXPECT_TRUE(BEntry("/boot/apps/Orvane/Orvane").Exists());
	char app[B_MIME_TYPE_LENGTH] = "";
	ASSERT_EQ(BMimeType("text/calendar").GetPreferredApp(app), B_OK);
	EXPECT_STREQ(app, "application/x-Event");

	std::string entry = ReadAll(std::string(dataHome) + "/applications/orvane.desktop");
	EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\nName=Orvane\n"), std::string::npos)
		<< entry;
	EXPECT_NE(entry.find("\nMimeType=text/calendar;\n"), std::string::npos) << entry;
	// The desktop starts the program from outside the /boot namespace, so the entry needs the
	// host's path, quoted in case it holds blanks. %F stands for the list of chosen files.
	EXPECT_NE(entry.find("\nExec=\"" + layer::HostPath("/boot/system/Tracker") + "\" %F\n"),
		std::string::npos) << entry;
}

TEST(DesktopEntryTest, WithoutADataFolderSetTheEntryStaysInTheNamespacesHome)
{
	std::string build = orv_test::BinaryDir();
	if (access((build + "/bin/Tracker").c_str(), X_OK) != 0)
		GTEST_SKIP() << "the file manager stand-in is not built";
	// A trial under BOOT_ROOT must leave the user's own home alone.
	std::string outside = layer::HostPath("/boot/var/tmp") + "/outside-home";
	// Both variables are set for this one command only. XDG_DATA_HOME is empty and HOME points to
	// a scratch folder, so anything the script writes by way of HOME shows up there.
	std::string command = "mkdir -p '" + outside + "' && HOME='" + outside
		+ "' XDG_DATA_HOME= ORV_BUILD_DIR='" + build + "' bash '" ORV_SOURCE_DIR
		"/scripts/install.sh' >/dev/null 2>&1";
	int status = system(command.c_str());
	ASSERT_TRUE(WIFEXITED(status));
	ASSERT_EQ(WEXITSTATUS(status), 0);

	std::string entry = ReadAll(layer::HostPath("/boot/home")
		+ "/.local/share/applications/orvane.desktop");
	EXPECT_NE(entry.find("\nMimeType=text/calendar;\n"), std::string::npos) << entry;
	// A result other than 0 means that .local does not exist, so nothing was put into the scratch
	// home.
	EXPECT_NE(access((outside + "/.local").c_str(), F_OK), 0) << "wrote into " << outside;
}
