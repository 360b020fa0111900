/*
 * Checks how /boot paths are turned into host paths and back, and which /boot paths find_directory
 * gives. The mapping is tried below a single root folder, with the default layout built from HOME
 * and the XDG variables, and with a var folder that is missing, open to everyone, a link or
 * another user's. The root is shared state behind layer::SetBootRoot, so a test that changes it
 * sets orv_test::BootRoot() again at its end. For paths below /boot/var, HostPath also makes the
 * private folder, which is why tests examine it right after that call.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "FindDirectory.h"
#include "LayerTesting.h"
#include "Path.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

TEST(BootNamespace, HermeticRootHoldsAllOfBoot)
{
	const std::string& root = orv_test::BootRoot();
	struct Case {
		const char* platform;
		std::string host;
	};
	// Double slashes, "." and ".." are resolved and a final slash is dropped. /boot counts only as
	// a whole path component, so /bootleg/x passes through unchanged, as does any path outside
	// /boot.
	const Case cases[] = {
		{"/boot", root},
		{"/boot/home", root + "/home"},
		{"/boot/home/events/Dentist", root + "/home/events/Dentist"},
		{"/boot/home/config/settings/Orvane", root + "/home/config/settings/Orvane"},
		{"/boot/var/tmp/EventDraft", root + "/var/tmp/EventDraft"},
		{"/boot/system/Tracker", root + "/system/Tracker"},
		{"/boot/home//events/./x/../Dentist/", root + "/home/events/Dentist"},
		{"/etc/passwd", "/etc/passwd"},
		{"/bootleg/x", "/bootleg/x"},
	};
	for (const Case& test : cases) {
		EXPECT_EQ(test.host, layer::HostPath(test.platform)) << test.platform;
		std::string back;
		// Rows that were passed through unchanged lie outside the root and have no platform path
		// to go back to.
		if (test.host.compare(0, root.size(), root) == 0) {
			ASSERT_TRUE(layer::PlatformPath(test.host, &back)) << test.host;
			// The normalized form of a path with a final slash keeps that slash, while the path
			// mapped back has none, so the comparison stops at the length of the latter.
			EXPECT_EQ(fs::path(test.platform).lexically_normal().string().substr(0,
				back.size()), back);
		}
	}
	// The platform's own short name of its system folder.
	EXPECT_EQ(root + "/system/Tracker", layer::HostPath("/system/Tracker"));
	EXPECT_EQ("/systemd/x", layer::HostPath("/systemd/x"));
	std::string ignored;
	EXPECT_FALSE(layer::PlatformPath("/etc/passwd", &ignored));
	// Shares the root's leading characters but is a sibling folder and not below it.
	EXPECT_FALSE(layer::PlatformPath(root + "-other/x", &ignored));
}

// The root is looked up on each call: a HostPath result that was remembered from before the change
// would fail here.
TEST(BootNamespace, FollowsTheRootChangingBetweenCalls)
{
	std::string other = orv_test::BootRoot() + "/nested-root";
	layer::SetBootRoot(other.c_str());
	EXPECT_EQ(other + "/home", layer::HostPath("/boot/home"));
	layer::SetBootRoot(orv_test::BootRoot().c_str());
	EXPECT_EQ(orv_test::BootRoot() + "/home", layer::HostPath("/boot/home"));
}

TEST(BootNamespace, RelativeRootStaysRelativeToTheWorkingFolder)
{
	char saved[4096];
	ASSERT_NE(nullptr, getcwd(saved, sizeof(saved)));
	ASSERT_EQ(0, chdir(orv_test::BootRoot().c_str()));
	layer::SetBootRoot("relative");
	// Asked for while the working folder is still the boot root, because a relative root depends
	// on it. The comparison waits until root and folder are put back.
	std::string host = layer::HostPath("/boot/home");
	layer::SetBootRoot(orv_test::BootRoot().c_str());
	ASSERT_EQ(0, chdir(saved));
	EXPECT_EQ(orv_test::BootRoot() + "/relative/home", host);
}

// The mapping for a person's desktop, with their folders in a scratch place.
class DefaultMapping : public testing::Test {
protected:
	// The variables are set first, then the null root selects the default layout. XDG_CONFIG_HOME
	// is cleared because a value from the environment would move the settings away from
	// HOME/.config. The chmod is needed because the mode of a newly made folder depends on the
	// umask.
	void SetUp() override
	{
		fBase = orv_test::BootRoot() + "/user";
		fs::create_directories(fBase + "/home");
		fs::create_directories(fBase + "/runtime");
		chmod((fBase + "/runtime").c_str(), 0700);
		setenv("HOME", (fBase + "/home").c_str(), 1);
		setenv("XDG_RUNTIME_DIR", (fBase + "/runtime").c_str(), 1);
		unsetenv("XDG_CONFIG_HOME");
		layer::SetBootRoot(nullptr);
	}

	void TearDown() override { layer::SetBootRoot(orv_test::BootRoot().c_str()); }

	std::string fBase;
};

TEST_F(DefaultMapping, FoldersOfTheUser)
{
	const std::string home = fBase + "/home";
	const std::string var = fBase + "/runtime/orvane";
	struct Case {
		const char* platform;
		std::string host;
	};
	// The most specific folder decides: config/settings goes to .config, the rest of config to
	// .local/share/orvane/config, and other paths in the home stay directly below it.
	const Case cases[] = {
		{"/boot/home", home},
		{"/boot/home/events/Dentist", home + "/events/Dentist"},
		{"/boot/home/config/settings", home + "/.config"},
		{"/boot/home/config/settings/Orvane/Orvane_settings", home + "/.config/Orvane/Orvane_settings"},
		{"/boot/home/config/boot/UserBootscript",
			home + "/.local/share/orvane/config/boot/UserBootscript"},
		{"/boot/home/config/add-ons", home + "/.local/share/orvane/config/add-ons"},
		{"/boot/home/config", home + "/.local/share/orvane/config"},
		{"/boot/var/tmp/EventDraft", var + "/tmp/EventDraft"},
		{"/boot/var/run", var + "/run"},
		{"/boot/system/Tracker", home + "/.local/lib/orvane/system/Tracker"},
		{"/boot/apps/Orvane/Tesvar", home + "/.local/lib/orvane/apps/Orvane/Tesvar"},
		{"/boot/common/x", home + "/.local/share/orvane/boot/common/x"},
		{"/boot", home + "/.local/share/orvane/boot"},
	};
	for (const Case& test : cases) {
		EXPECT_EQ(test.host, layer::HostPath(test.platform)) << test.platform;
		std::string back;
		// The way back needs the same preference. HOME/.config also lies in the home, but must
		// become /boot/home/config/settings and not /boot/home/.config.
		ASSERT_TRUE(layer::PlatformPath(test.host, &back)) << test.host;
		EXPECT_EQ(test.platform, back);
	}
	// The private folder exists and is the user's alone.
	struct stat st;
	// lstat does not follow links, so a link in this place would fail the folder check. The test
	// never makes this folder itself; the HostPath calls above did.
	ASSERT_EQ(0, lstat(var.c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_EQ(0700u, st.st_mode & 0777);

	// Takes effect without another SetBootRoot call, and in both directions.
	setenv("XDG_CONFIG_HOME", (fBase + "/conf").c_str(), 1);
	EXPECT_EQ(fBase + "/conf/Orvane", layer::HostPath("/boot/home/config/settings/Orvane"));
	std::string back;
	ASSERT_TRUE(layer::PlatformPath(fBase + "/conf/x", &back));
	EXPECT_EQ("/boot/home/config/settings/x", back);
	std::string ignored;
	EXPECT_FALSE(layer::PlatformPath("/usr/share", &ignored));
}

// The caller gets the /boot name, while the folder is made at the mapped host path. A folder named
// config in the home would mean that the mapping was bypassed.
TEST_F(DefaultMapping, MakingTheSettingsFolderLeavesTheHomeAlone)
{
	BPath path;
	ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
	EXPECT_STREQ("/boot/home/config/settings", path.Path());
	EXPECT_TRUE(fs::is_directory(fBase + "/home/.config"));
	EXPECT_FALSE(fs::exists(fBase + "/home/config"));
}

TEST_F(DefaultMapping, TheOtherConfigFoldersStayOutOfSightOfTheHome)
{
	for (directory_which which : {B_USER_CONFIG_DIRECTORY, B_USER_BOOT_DIRECTORY,
			B_USER_ADDONS_DIRECTORY}) {
		BPath path;
		ASSERT_EQ(B_OK, find_directory(which, &path, true)) << which;
		EXPECT_TRUE(fs::is_directory(layer::HostPath(path.Path()))) << path.Path();
	}
	EXPECT_TRUE(fs::is_directory(fBase + "/home/.local/share/orvane/config/boot"));
	// Nothing new and visible in the home: only hidden folders.
	for (const auto& entry : fs::directory_iterator(fBase + "/home"))
		EXPECT_EQ(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(DefaultMapping, WithoutRuntimeFolderVarIsPrivateUnderTmp)
{
	unsetenv("XDG_RUNTIME_DIR");
	// The user id in the name keeps users who share /tmp apart.
	std::string expected = "/tmp/orvane-" + std::to_string(getuid());
	std::string host = layer::HostPath("/boot/var/tmp");
	// Either the shared temporary folder's private place, or, when that name is taken by
	// someone else, one in the user's own data folder.
	if (host != expected + "/tmp") {
		EXPECT_EQ(fBase + "/home/.local/share/orvane/var/tmp", host);
	}
	struct stat st;
	// The path ends in /tmp, so its parent is the var folder. Owner and mode must be right
	// whichever of the two places was chosen.
	ASSERT_EQ(0, lstat(fs::path(host).parent_path().c_str(), &st));
	EXPECT_EQ(getuid(), st.st_uid);
	EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(DefaultMapping, SomeoneElsesFolderUnderTmpIsNotUsed)
{
	// A link planted under the expected name must not be followed.
	std::string runtime = fBase + "/runtime";
	std::string target = fBase + "/elsewhere";
	fs::create_directories(target);
	chmod(target.c_str(), 0777);
	// The link has to be there before HostPath is asked for var, since that call would make a real
	// folder under this name. Its target is open to everyone, so using it would expose the
	// temporary files.
	ASSERT_EQ(0, symlink(target.c_str(), (runtime + "/orvane").c_str()));
	std::string host = layer::HostPath("/boot/var/tmp");
	EXPECT_EQ(fBase + "/home/.local/share/orvane/var/tmp", host);
}

TEST(FindDirectory, StandardFolders)
{
	struct Case {
		directory_which which;
		const char* path;
	};
	const Case cases[] = {
		{B_USER_DIRECTORY, "/boot/home"},
		{B_USER_CONFIG_DIRECTORY, "/boot/home/config"},
		{B_USER_SETTINGS_DIRECTORY, "/boot/home/config/settings"},
		{B_USER_BOOT_DIRECTORY, "/boot/home/config/boot"},
		{B_USER_ADDONS_DIRECTORY, "/boot/home/config/add-ons"},
		{B_DESKTOP_DIRECTORY, "/boot/home/Desktop"},
		{B_SYSTEM_DIRECTORY, "/boot/system"},
		{B_SYSTEM_APPS_DIRECTORY, "/boot/system/apps"},
		{B_SYSTEM_TEMP_DIRECTORY, "/boot/var/tmp"},
		{B_APPS_DIRECTORY, "/boot/apps"},
		{B_BEOS_DIRECTORY, "/boot/system"},
	};
	// Both forms of find_directory, the one filling a BPath and the one filling a buffer, must
	// give the same path.
	for (const Case& test : cases) {
		BPath path;
		ASSERT_EQ(B_OK, find_directory(test.which, &path)) << test.path;
		EXPECT_STREQ(test.path, path.Path());
		char buffer[64];
		ASSERT_EQ(B_OK, find_directory(test.which, dev_t(-1), false, buffer, sizeof(buffer)));
		EXPECT_STREQ(test.path, buffer);
	}
	BPath path;
	EXPECT_EQ(B_BAD_VALUE, find_directory(directory_which(12345), &path));
	char tiny[4];
	// "/boot/home" needs 11 bytes with its zero. A buffer of 4 must give an error, not a shortened
	// path.
	EXPECT_NE(B_OK, find_directory(B_USER_DIRECTORY, dev_t(-1), false, tiny, sizeof(tiny)));
}

TEST(FindDirectory, CreatesOnRequest)
{
	BPath path;
	std::string host = layer::HostPath("/boot/home/config/settings");
	// Needs a root in which nothing has made the settings folder yet, or the next check would
	// prove nothing. Without the create flag the call still succeeds and only names the path.
	ASSERT_FALSE(fs::exists(host));
	ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, false));
	EXPECT_FALSE(fs::exists(host));
	ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
	EXPECT_TRUE(fs::is_directory(host));
}

}  // namespace

TEST(BootNamespace, VarBelowAHermeticRootIsTheUsersAlone)
{
	struct Case {
		const char* what;
		// Prepares <root>/var; false when the case cannot be built here.
		bool (*plant)(const std::string& var);
		// True when <root>/var itself is to be used. False when it must be passed over for a
		// sibling with the user id, such as var-1000.
		bool sameFolder;
	};
	const Case cases[] = {
		{"missing", [](const std::string&) { return true; }, true},
		{"open to everyone", [](const std::string& var) {
			 fs::create_directories(var);
			 return chmod(var.c_str(), 0777) == 0;
		 }, true},
		{"a link planted in its place", [](const std::string& var) {
			 fs::create_directories(var + "-elsewhere");
			 chmod((var + "-elsewhere").c_str(), 0777);
			 return symlink((var + "-elsewhere").c_str(), var.c_str()) == 0;
		 }, false},
		{"another user's", [](const std::string& var) {
			 fs::create_directories(var);
			 // Only root can give a folder away.
			 return getuid() == 0 && chown(var.c_str(), 65534, 65534) == 0;
		 }, false},
	};
	int n = 0;
	for (const Case& c : cases) {
		// Each case gets a root of its own (shared-0, shared-1 and so on), so what one plants
		// cannot affect the next.
		std::string root = orv_test::BootRoot() + "/shared-" + std::to_string(n++);
		fs::create_directories(root);
		if (!c.plant(root + "/var")) {
			std::cout << "not checked here (needs root): " << c.what << "\n";
			continue;
		}
		layer::SetBootRoot(root.c_str());
		std::string host = layer::HostPath("/boot/var/tmp/EventDraft");
		// The path ends in tmp/EventDraft, so two steps up lead to the var folder that was chosen.
		std::string var = fs::path(host).parent_path().parent_path().string();
		if (c.sameFolder)
			EXPECT_EQ(root + "/var", var) << c.what;
		else
			EXPECT_EQ(root + "/var-" + std::to_string(getuid()), var) << c.what;
		// These checks hold for each case. The folder planted with 0777 is kept, so HostPath must
		// have tightened it to 0700.
		struct stat st;
		ASSERT_EQ(0, lstat(var.c_str(), &st)) << c.what;
		EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
		EXPECT_EQ(getuid(), st.st_uid) << c.what;
		EXPECT_EQ(0700u, st.st_mode & 0777) << c.what;
		// The sibling folder has to map back to /boot/var as well, without the user id showing in
		// the platform path.
		std::string back;
		ASSERT_TRUE(layer::PlatformPath(host, &back)) << c.what;
		EXPECT_EQ("/boot/var/tmp/EventDraft", back) << c.what;
	}
	layer::SetBootRoot(orv_test::BootRoot().c_str());
}
