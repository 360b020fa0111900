/*
 * Exercises path, entry, directory and file objects by acting on names under /boot and checking
 * the status codes and values they return. The path tests are mostly string work, while those
 * built on the fixture start from a folder holding one four-byte file and change real files. Steps
 * within a test build on one another, so their order matters: a rename, seek or truncation sets up
 * what the next lines expect. Some results are also checked on the host's own file system, through
 * layer::HostPath, so that the layer is not its only witness.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Path.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

TEST(Path, NormalisesAndJoins)
{
	struct Case {
		const char* dir;
		const char* leaf;
		const char* expected;
		const char* leafName;
	};
	// The third case shows normalising: the doubled slash and "." vanish and "events/.." cancels
	// out, leaving /boot/home/config before the leaf is added. ".." at the root stays at the root,
	// whose leaf is an empty string and not null.
	const Case cases[] = {
		{"/boot/home", nullptr, "/boot/home", "home"},
		{"/boot/home/", "events", "/boot/home/events", "events"},
		{"/boot//home/./events/../config", "settings", "/boot/home/config/settings", "settings"},
		{"/boot/home", "a/b/../c", "/boot/home/a/c", "c"},
		{"/", nullptr, "/", ""},
		{"/..", nullptr, "/", ""},
	};
	for (const Case& test : cases) {
		BPath path(test.dir, test.leaf, true);
		ASSERT_EQ(B_OK, path.InitCheck()) << test.dir;
		EXPECT_STREQ(test.expected, path.Path());
		EXPECT_STREQ(test.leafName, path.Leaf());
	}
	BPath path("/boot/home");
	ASSERT_EQ(B_OK, path.Append("config/settings"));
	EXPECT_STREQ("/boot/home/config/settings", path.Path());
	// A leaf must be relative. The refused append also leaves the path as it was, which the
	// GetParent below relies on.
	EXPECT_EQ(B_BAD_VALUE, path.Append("/absolute"));
	BPath parent;
	ASSERT_EQ(B_OK, path.GetParent(&parent));
	EXPECT_STREQ("/boot/home/config", parent.Path());
	BPath root("/");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));
	EXPECT_EQ(B_BAD_VALUE, BPath("/boot", "/abs").InitCheck());
	EXPECT_EQ(B_BAD_VALUE, BPath("").InitCheck());
	// An unset path yields null, so callers must check before using it as a string.
	EXPECT_EQ(nullptr, BPath().Path());
	EXPECT_TRUE(BPath("/boot/home/") == "/boot/home");
}

TEST(Path, HostPathsInsideTheNamespaceBecomePlatformPaths)
{
	// Starts from the real location on the host, to show that the constructor maps it back to its
	// /boot name.
	std::string host = orv_test::BootRoot() + "/home/events";
	BPath path(host.c_str());
	EXPECT_STREQ("/boot/home/events", path.Path());
}

class EntryTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
		// The file object is local, so the file is closed again before the test body runs. Its
		// four bytes are the size that NamesRefsAndParents expects.
		BFile file("/boot/home/events/Dentist", B_WRITE_ONLY | B_CREATE_FILE);
		ASSERT_EQ(B_OK, file.InitCheck());
		ASSERT_EQ(4, file.Write("body", 4));
	}
};

TEST_F(EntryTest, NamesRefsAndParents)
{
	BEntry entry("/boot/home/events/Dentist");
	ASSERT_EQ(B_OK, entry.InitCheck());
	EXPECT_TRUE(entry.Exists());
	EXPECT_TRUE(entry.IsFile());
	EXPECT_FALSE(entry.IsDirectory());
	EXPECT_STREQ("Dentist", entry.Name());
	// GetName takes no buffer size, so the caller has to provide the full B_FILE_NAME_LENGTH.
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(B_OK, entry.GetName(name));
	EXPECT_STREQ("Dentist", name);
	entry_ref ref;
	ASSERT_EQ(B_OK, entry.GetRef(&ref));
	EXPECT_STREQ("/boot/home/events/Dentist", ref.Path());
	EXPECT_STREQ("Dentist", ref.name);
	BPath path;
	ASSERT_EQ(B_OK, entry.GetPath(&path));
	EXPECT_STREQ("/boot/home/events/Dentist", path.Path());
	BEntry parent;
	ASSERT_EQ(B_OK, entry.GetParent(&parent));
	EXPECT_STREQ("/boot/home/events", parent.PlatformPath());
	off_t size = 0;
	ASSERT_EQ(B_OK, entry.GetSize(&size));
	EXPECT_EQ(4, size);

	// An entry need not exist, but its folder must.
	BEntry absent("/boot/home/events/Later");
	EXPECT_EQ(B_OK, absent.InitCheck());
	EXPECT_FALSE(absent.Exists());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BEntry("/boot/home/nowhere/x").InitCheck());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, get_ref_for_path("/boot/home/nowhere/x", &ref));
	ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/events/Later", &ref));
	EXPECT_STREQ("Later", ref.name);
}

TEST_F(EntryTest, RenameMoveAndRemove)
{
	BEntry entry("/boot/home/events/Dentist");
	// Creates the file that stands in the way, so the plain rename must fail and leave the entry
	// where it was.
	BFile other("/boot/home/events/Doctor", B_WRITE_ONLY | B_CREATE_FILE);
	EXPECT_EQ(B_FILE_EXISTS, entry.Rename("Doctor"));
	EXPECT_TRUE(entry.Exists());
	// With true the rename replaces the existing Doctor. The entry object follows the file to its
	// new name, as it does in MoveTo below.
	ASSERT_EQ(B_OK, entry.Rename("Doctor", true));
	EXPECT_STREQ("/boot/home/events/Doctor", entry.PlatformPath());
	EXPECT_FALSE(BEntry("/boot/home/events/Dentist").Exists());

	ASSERT_EQ(B_OK, create_directory("/boot/home/archive", 0755));
	BDirectory archive("/boot/home/archive");
	ASSERT_EQ(B_OK, entry.MoveTo(&archive));
	EXPECT_STREQ("/boot/home/archive/Doctor", entry.PlatformPath());
	EXPECT_TRUE(archive.Contains("Doctor", B_FILE_NODE));
	EXPECT_FALSE(archive.Contains("Doctor", B_DIRECTORY_NODE));

	ASSERT_EQ(B_OK, entry.Remove());
	EXPECT_FALSE(entry.Exists());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, entry.Remove());
	BEntry folder("/boot/home/archive");
	// The folder is empty by now, as Doctor was its only file and has just been removed.
	ASSERT_EQ(B_OK, folder.Remove());
	EXPECT_FALSE(fs::exists(layer::HostPath("/boot/home/archive")));
}

TEST_F(EntryTest, DirectoryListsItsEntriesOnce)
{
	// Dentist comes from SetUp. With a, b, c and sub added, the count must reach 5, without "."
	// and "..".
	std::set<std::string> expected = {"Dentist"};
	BDirectory events("/boot/home/events");
	ASSERT_EQ(B_OK, events.InitCheck());
	for (const char* name : {"a", "b", "c"}) {
		BFile file;
		ASSERT_EQ(B_OK, events.CreateFile(name, &file));
		expected.insert(name);
	}
	BDirectory sub;
	ASSERT_EQ(B_OK, events.CreateDirectory("sub", &sub));
	expected.insert("sub");
	EXPECT_EQ(B_FILE_EXISTS, events.CreateDirectory("sub", nullptr));
	BFile again;
	// The last argument turns an existing file into an error.
	EXPECT_EQ(B_FILE_EXISTS, events.CreateFile("a", &again, true));

	EXPECT_EQ(int32(expected.size()), events.CountEntries());
	std::vector<std::string> order;
	BEntry entry;
	while (events.GetNextEntry(&entry) == B_OK)
		order.push_back(entry.Name());
	EXPECT_EQ(expected, std::set<std::string>(order.begin(), order.end()));
	// The set comparison would hide an entry listed twice, so the number of names read is compared
	// as well.
	EXPECT_EQ(expected.size(), order.size());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, events.GetNextEntry(&entry));

	// Rewound, the same order again, this time as refs.
	ASSERT_EQ(B_OK, events.Rewind());
	std::vector<std::string> refs;
	entry_ref ref;
	while (events.GetNextRef(&ref) == B_OK)
		refs.push_back(ref.name);
	// Compares the vectors, not sets, so a different order after the rewind fails too.
	EXPECT_EQ(order, refs);

	BEntry found;
	ASSERT_EQ(B_OK, events.FindEntry("sub", &found));
	EXPECT_TRUE(found.IsDirectory());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, events.FindEntry("none", &found));
	EXPECT_TRUE(events.Contains("/boot/home/events/a"));
	EXPECT_FALSE(events.Contains("/boot/home/other"));
	EXPECT_EQ(B_NOT_A_DIRECTORY, BDirectory("/boot/home/events/a").InitCheck());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BDirectory("/boot/home/none").InitCheck());
}

TEST_F(EntryTest, CreateDirectoryMakesParentsAndAcceptsExisting)
{
	ASSERT_EQ(B_OK, create_directory("/boot/home/config/settings/Orvane", 0755));
	EXPECT_EQ(B_OK, create_directory("/boot/home/config/settings/Orvane", 0755));
	EXPECT_TRUE(fs::is_directory(layer::HostPath("/boot/home/config/settings/Orvane")));
	// Dentist is a file, so no folder can be made beneath it.
	EXPECT_EQ(B_NOT_A_DIRECTORY, create_directory("/boot/home/events/Dentist/x", 0755));
}

TEST_F(EntryTest, FileModes)
{
	const char* path = "/boot/home/events/modes";
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BFile(path, B_READ_ONLY).InitCheck());
	{
		// The inner scopes close the file before it is opened again in another mode.
		BFile file(path, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		ASSERT_EQ(B_OK, file.InitCheck());
		EXPECT_TRUE(file.IsReadable());
		EXPECT_TRUE(file.IsWritable());
		ASSERT_EQ(10, file.Write("0123456789", 10));
		EXPECT_EQ(10, file.Position());
		EXPECT_EQ(2, file.Seek(2, SEEK_SET));
		char buffer[4] = {};
		EXPECT_EQ(3, file.Read(buffer, 3));
		// Reading 3 bytes from offset 2 gives "234"; the fourth, zeroed byte of the buffer ends
		// the string.
		EXPECT_STREQ("234", buffer);
		// Only "8" and "9" lie past offset 8, so a request for 3 bytes returns 2.
		EXPECT_EQ(2, file.ReadAt(8, buffer, 3));
		EXPECT_EQ(2, file.WriteAt(0, "ab", 2));
		EXPECT_EQ(7, file.Seek(-3, SEEK_END));
		// The file held "ab23456789" after the WriteAt, so cutting it to 4 bytes leaves "ab23".
		ASSERT_EQ(B_OK, file.SetSize(4));
		off_t size = 0;
		ASSERT_EQ(B_OK, file.GetSize(&size));
		EXPECT_EQ(4, size);
	}
	EXPECT_EQ(B_FILE_EXISTS, BFile(path, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS).InitCheck());
	{
		// Without B_OPEN_AT_END the write would start at offset 0 and overwrite "ab"; here "XY"
		// lands after "ab23".
		BFile file(path, B_WRITE_ONLY | B_OPEN_AT_END);
		ASSERT_EQ(B_OK, file.InitCheck());
		EXPECT_FALSE(file.IsReadable());
		ASSERT_EQ(2, file.Write("XY", 2));
		char buffer[2];
		EXPECT_LT(file.Read(buffer, 2), 0);
	}
	std::ifstream in(layer::HostPath(path));
	std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ("ab23XY", content);
	{
		BFile file(path, B_READ_WRITE | B_ERASE_FILE);
		// Starts at -1 so that the 0 below can only come from GetSize.
		off_t size = -1;
		ASSERT_EQ(B_OK, file.GetSize(&size));
		EXPECT_EQ(0, size);
	}
	EXPECT_EQ(B_IS_A_DIRECTORY, BFile("/boot/home/events", B_READ_ONLY).InitCheck());
	// The access modes are read, write and read-write, with the values 0 to 2, so 3 is none of
	// them.
	EXPECT_EQ(B_BAD_VALUE, BFile(path, 3).InitCheck());
	BFile unset;
	EXPECT_EQ(B_NO_INIT, unset.Write("x", 1));
}

TEST_F(EntryTest, ModificationTimeAndStatable)
{
	BEntry entry("/boot/home/events/Dentist");
	ASSERT_EQ(B_OK, entry.SetModificationTime(orv_test::kTestNow));
	time_t mtime = 0;
	ASSERT_EQ(B_OK, entry.GetModificationTime(&mtime));
	EXPECT_EQ(orv_test::kTestNow, mtime);
	mode_t mode = 0;
	ASSERT_EQ(B_OK, entry.SetPermissions(0600));
	ASSERT_EQ(B_OK, entry.GetPermissions(&mode));
	// The mode comes back as bare permission bits, without the file type bits that stat puts in
	// st_mode.
	EXPECT_EQ(0600u, mode);
	EXPECT_EQ(B_NO_INIT, BEntry().GetModificationTime(&mtime));
}

}  // namespace
