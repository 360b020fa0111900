/*
 * Checks that layer::MakeFolders creates the missing parts of a path, leaves existing folders as
 * they are and refuses a path blocked by a file. The fixture gives each test a base folder, and
 * results are read back with the host's own stat rather than through the layer.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "Errors.h"
#include "HostFolders.h"
#include "TestEnv.h"

namespace {

// A scratch host folder inside the test's own /boot root.
class MakeFoldersTest : public ::testing::Test {
protected:
	// mkdir fails if the folder exists, so each test needs a root without "folders".
	void SetUp() override
	{
		fBase = orv_test::BootRoot() + "/folders";
		ASSERT_EQ(mkdir(fBase.c_str(), 0755), 0);
		ASSERT_EQ(chmod(fBase.c_str(), 0755), 0);  // whatever the umask
	}

	void PutFile(const std::string& relative)
	{
		std::ofstream(fBase + "/" + relative) << "x";
	}

	bool IsFolder(const std::string& relative, mode_t* mode = nullptr)
	{
		struct stat info;
		if (stat((fBase + "/" + relative).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
			return false;
		// The mask drops the file type bits, so the result compares directly with a mode such as
		// 0700.
		if (mode != nullptr)
			*mode = info.st_mode & 0777;
		return true;
	}

	std::string fBase;
};

struct FolderCase {
	const char* name;
	const char* existingFile;  // put in the way first, or null
	const char* path;
	status_t status;
	int error;
};

// The rows share one base folder and run in order: "a/b/c/d" finds the "a/b/c" that the first row
// made. The empty path stands for the base itself.
const FolderCase kCases[] = {
	{"NewNestedFolders", nullptr, "a/b/c", B_OK, 0},
	{"TrailingSlash", nullptr, "a/b/", B_OK, 0},
	{"DoubledSlashes", nullptr, "x//y//z", B_OK, 0},
	{"BelowAFolderThatIsThere", nullptr, "a/b/c/d", B_OK, 0},
	{"FolderAlreadyThere", nullptr, "", B_OK, 0},
	{"FileAtTheLeaf", "leaf", "leaf", B_NOT_A_DIRECTORY, ENOTDIR},
	{"FileAboveTheLeaf", "mid", "mid/below", B_NOT_A_DIRECTORY, ENOTDIR},
};

TEST_F(MakeFoldersTest, MakesWhatIsMissingAndRefusesFilesInTheWay)
{
	for (const FolderCase& c : kCases) {
		SCOPED_TRACE(c.name);
		if (c.existingFile != nullptr)
			PutFile(c.existingFile);
		std::string path = fBase + "/" + c.path;
		// Cleared for each row, so an errno left by an earlier one cannot satisfy the check.
		errno = 0;
		EXPECT_EQ(layer::MakeFolders(path, 0755), c.status);
		if (c.status == B_OK)
			EXPECT_TRUE(IsFolder(c.path));
		else
			EXPECT_EQ(errno, c.error);
	}
}

TEST_F(MakeFoldersTest, NewFoldersTakeTheModeAndOldOnesKeepTheirs)
{
	ASSERT_EQ(layer::MakeFolders(fBase + "/private/inner", 0700), B_OK);
	mode_t mode = 0;
	ASSERT_TRUE(IsFolder("private", &mode));
	EXPECT_EQ(mode, mode_t(0700));
	ASSERT_TRUE(IsFolder("private/inner", &mode));
	EXPECT_EQ(mode, mode_t(0700));
	// The base was there before and must keep 0755 although 0700 was asked for.
	ASSERT_TRUE(IsFolder("", &mode));
	EXPECT_EQ(mode, mode_t(0755));
}

TEST(MakeFolders, EmptyPathIsRefused)
{
	errno = 0;
	EXPECT_EQ(layer::MakeFolders("", 0755), B_BAD_VALUE);
	EXPECT_EQ(errno, EINVAL);
}

}  // namespace
