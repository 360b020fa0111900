/*
 * Exercises BMimeType against the real entry files in the settings folder, from single properties
 * up to several processes writing one entry. Values are set through one object and mostly read
 * back through the getters, while EntryFile gives direct access to the stored file, to look at it
 * or to overwrite it with damaged content. Some tests expect a type to be absent at first or list
 * the whole database, so they need one that holds no types left by another test.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "EventTypeColumns.h"
#include "Message.h"
#include "MimeType.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Adds one value to each of eight names per column, so that index i under every name describes the
// same column. Leaving a name out for one column would shift the values of all later columns under
// that name.
void AddColumns(BMessage* info)
{
	for (const orv_test::EventColumn& column : orv_test::kEventColumns) {
		info->AddString("attr:public_name", column.publicName);
		info->AddString("attr:name", column.name);
		info->AddInt32("attr:type", int32(column.type));
		info->AddBool("attr:viewable", true);
		info->AddBool("attr:editable", false);
		info->AddInt32("attr:width", column.width);
		info->AddInt32("attr:alignment", 0);
		info->AddBool("attr:extra", column.extra);
	}
}

// The relative path has to be in lower case, as entries are stored that way: text/x-Orvane is the
// file text/x-orvane.
std::string EntryFile(const char* relative)
{
	return layer::HostPath(std::string("/boot/home/config/settings/mime_db/") + relative);
}

}  // namespace

TEST(MimeType, EventTypeRoundTripsWithColumnsAndPreferredApp)
{
	{
		BMimeType type("text/x-Orvane");
		ASSERT_EQ(type.InitCheck(), B_OK);
		EXPECT_FALSE(type.IsInstalled());
		ASSERT_EQ(type.Install(), B_OK);
		EXPECT_EQ(type.SetShortDescription("Orvane"), B_OK);
		// The space at the end is part of the value and has to come back, so neither the setter
		// nor the file format may trim it.
		EXPECT_EQ(type.SetLongDescription("Events Managment "), B_OK);
		EXPECT_EQ(type.SetPreferredApp("application/x-Event"), B_OK);
		BMessage extensions;
		extensions.AddString("extensions", "ics");
		extensions.AddString("extensions", "vcs");
		EXPECT_EQ(type.SetFileExtensions(&extensions), B_OK);
		BMessage info;
		AddColumns(&info);
		EXPECT_EQ(type.SetAttrInfo(&info), B_OK);
		std::string large(32 * 32, '\0'), mini(16 * 16, '\0');
		// The pattern repeats after 251 pixels, which is no multiple of the row width of 32, so
		// shifted or swapped rows would not go unnoticed: row 0 starts with 0, row 1 with 32 and
		// row 8 with 256 % 251 = 5.
		for (size_t i = 0; i < large.size(); i++)
			large[i] = char(i % 251);
		for (size_t i = 0; i < mini.size(); i++)
			mini[i] = char(255 - i % 256);
		EXPECT_EQ(type.SetIconBits(large.data(), large.size(), B_LARGE_ICON), B_OK);
		EXPECT_EQ(type.SetIconBits(mini.data(), mini.size(), B_MINI_ICON), B_OK);
	}

	// A fresh object reads everything back from the files.
	BMimeType type("TEXT/x-orvane");
	// The name differs in case from the one installed, yet has to lead to the same entry.
	EXPECT_TRUE(type.IsInstalled());
	EXPECT_EQ(type.Install(), B_FILE_EXISTS);
	char buffer[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetShortDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "Orvane");
	ASSERT_EQ(type.GetLongDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "Events Managment ");
	ASSERT_EQ(type.GetPreferredApp(buffer), B_OK);
	EXPECT_STREQ(buffer, "application/x-Event");

	BMessage extensions;
	ASSERT_EQ(type.GetFileExtensions(&extensions), B_OK);
	const char* extension = nullptr;
	ASSERT_EQ(extensions.FindString("extensions", 0, &extension), B_OK);
	EXPECT_STREQ(extension, "ics");
	ASSERT_EQ(extensions.FindString("extensions", 1, &extension), B_OK);
	EXPECT_STREQ(extension, "vcs");
	EXPECT_NE(extensions.FindString("extensions", 2, &extension), B_OK);

	BMessage info;
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	orv_test::ExpectEventColumns(info);

	std::string bits;
	ASSERT_EQ(type.GetIconBits(&bits, B_LARGE_ICON), B_OK);
	ASSERT_EQ(bits.size(), 1024u);
	// Pixel 300 is 300 - 251 = 49. The cast matters more for the mini icon below, where pixel 1 is
	// 255 - 1 = 254, which a signed char would give as -2.
	EXPECT_EQ(uint8(bits[300]), 300 % 251);
	ASSERT_EQ(type.GetIconBits(&bits, B_MINI_ICON), B_OK);
	ASSERT_EQ(bits.size(), 256u);
	EXPECT_EQ(uint8(bits[1]), 254);

	BMimeType supertype;
	ASSERT_EQ(type.GetSupertype(&supertype), B_OK);
	EXPECT_TRUE(supertype == "text");
	// Only the subtype was installed by name; its supertype came with it.
	EXPECT_TRUE(supertype.IsInstalled());

	// The entry is a file of the user's settings folder, with no temporary left beside it.
	EXPECT_TRUE(fs::is_regular_file(EntryFile("text/x-orvane")));
	for (const auto& item : fs::directory_iterator(EntryFile("text")))
		EXPECT_EQ(item.path().filename().string().find("@tmp"), std::string::npos);
}

TEST(MimeType, MissingValuesAndUninstalledTypesAreErrors)
{
	BMimeType type("application/x-vnd.Test-Nothing");
	char buffer[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(type.GetPreferredApp(buffer), B_ENTRY_NOT_FOUND);
	entry_ref ref;
	EXPECT_EQ(type.GetAppHint(&ref), B_ENTRY_NOT_FOUND);
	// From here on the type exists but has no properties. The getters give the same
	// B_ENTRY_NOT_FOUND as for a type that is not installed, so only IsInstalled tells the two
	// cases apart.
	ASSERT_EQ(type.Install(), B_OK);
	EXPECT_EQ(type.GetShortDescription(buffer), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(type.GetPreferredApp(buffer), B_ENTRY_NOT_FOUND);
	BMessage message;
	EXPECT_EQ(type.GetAttrInfo(&message), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(type.GetFileExtensions(&message), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(type.Delete(), B_OK);
	EXPECT_FALSE(type.IsInstalled());
	EXPECT_EQ(type.Delete(), B_ENTRY_NOT_FOUND);

	// Setting a property installs the type.
	EXPECT_EQ(type.SetShortDescription("Nothing"), B_OK);
	EXPECT_TRUE(type.IsInstalled());
}

TEST(MimeType, NamesThatAreNotTypesOrWouldLeaveTheDatabaseAreRefused)
{
	// Besides malformed names, the list has those that are risky as file paths: parent folders,
	// hidden files and a third level. An object made from such a name must refuse to write as
	// well, not just report it from InitCheck.
	const char* bad[] = {"", "text/", "/plain", "text/plain/x", "te xt/plain", "text/..",
		"../etc", "text/.hidden", "a@b/c", "text/pl\nain", "text/pl\"ain"};
	for (const char* name : bad) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(BMimeType::IsValid(name));
		BMimeType type(name);
		EXPECT_NE(type.InitCheck(), B_OK);
		EXPECT_NE(type.Install(), B_OK);
		EXPECT_NE(type.SetShortDescription("x"), B_OK);
	}
	EXPECT_FALSE(BMimeType::IsValid(nullptr));
	EXPECT_TRUE(BMimeType::IsValid("text"));
	EXPECT_TRUE(BMimeType::IsValid("application/x-vnd.Be-TRAK"));
	// "application/" has 12 characters, so the whole name comes to B_MIME_TYPE_LENGTH - 1 and fits
	// a buffer of B_MIME_TYPE_LENGTH with its terminator. One more character is too many.
	std::string longest = "application/" + std::string(B_MIME_TYPE_LENGTH - 13, 'x');
	EXPECT_TRUE(BMimeType::IsValid(longest.c_str()));
	EXPECT_FALSE(BMimeType::IsValid((longest + "x").c_str()));
	// This is where "../etc" would have ended up, seen from the mime_db folder, had the calls
	// above written it.
	EXPECT_FALSE(fs::exists(layer::HostPath("/boot/home/config/settings/etc")));

	BMimeType type("text/plain");
	// The type itself is valid here, so the error can only come from the argument.
	EXPECT_EQ(type.SetPreferredApp("not a signature"), B_BAD_VALUE);
	EXPECT_EQ(type.SetPreferredApp(nullptr), B_BAD_VALUE);
}

TEST(MimeType, DescriptionsNeverOverrunTheCallersBuffer)
{
	BMimeType type("text/plain");
	std::string fits(B_MIME_TYPE_LENGTH - 1, 'd');
	ASSERT_EQ(type.SetLongDescription(fits.c_str()), B_OK);
	EXPECT_EQ(type.SetLongDescription((fits + "d").c_str()), B_BAD_VALUE);
	// The eight extra bytes are filled with a marker. The longest description puts its terminator
	// at B_MIME_TYPE_LENGTH - 1, so the next byte is the first one the getter must leave alone.
	char buffer[B_MIME_TYPE_LENGTH + 8];
	memset(buffer, '#', sizeof(buffer));
	ASSERT_EQ(type.GetLongDescription(buffer), B_OK);
	EXPECT_EQ(std::string(buffer), fits);
	EXPECT_EQ(buffer[B_MIME_TYPE_LENGTH], '#');

	// Text with tabs, line breaks and backslashes survives the file.
	ASSERT_EQ(type.SetShortDescription("a\tb\nc\\d\re"), B_OK);
	ASSERT_EQ(type.GetShortDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "a\tb\nc\\d\re");
}

TEST(MimeType, ApplicationSignatureKnowsItsExecutable)
{
	ASSERT_EQ(layer::RegisterApplication("application/x-vnd.Test-App", "/boot/system/apps/TestApp",
		"Test application"), B_OK);
	// The signature is looked up in lower case, but the preferred app below comes back with the
	// capitals it was registered with: case is ignored in finding a type and kept in its values.
	BMimeType signature("application/x-vnd.test-app");
	entry_ref ref;
	ASSERT_EQ(signature.GetAppHint(&ref), B_OK);
	EXPECT_STREQ(ref.Path(), "/boot/system/apps/TestApp");
	EXPECT_STREQ(ref.name, "TestApp");
	char buffer[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(signature.GetPreferredApp(buffer), B_OK);
	EXPECT_STREQ(buffer, "application/x-vnd.Test-App");
	ASSERT_EQ(signature.GetShortDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "Test application");

	// Moving the executable updates the hint and keeps the rest.
	entry_ref moved;
	moved.SetPath("/boot/apps/TestApp");
	ASSERT_EQ(signature.SetAppHint(&moved), B_OK);
	ASSERT_EQ(signature.GetAppHint(&ref), B_OK);
	EXPECT_STREQ(ref.Path(), "/boot/apps/TestApp");
	ASSERT_EQ(signature.GetShortDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "Test application");

	EXPECT_EQ(layer::RegisterApplication("application/x-vnd.Test-App", "relative/path"), B_BAD_VALUE);
	EXPECT_EQ(layer::RegisterApplication("no type", "/boot/x"), B_BAD_VALUE);
	EXPECT_EQ(layer::RegisterApplication(nullptr, "/boot/x"), B_BAD_VALUE);
}

TEST(MimeType, InstalledTypesAreListed)
{
	BMimeType("text/x-Orvane").Install();
	BMimeType("application/x-Event").Install();
	BMessage types;
	ASSERT_EQ(BMimeType::GetInstalledTypes(&types), B_OK);
	std::vector<std::string> names;
	const char* name = nullptr;
	// FindString fails at the first index past the end, which ends the loop.
	for (int32 i = 0; types.FindString("types", i, &name) == B_OK; i++)
		names.push_back(name);
	// Sorting keeps the test independent of the order in which types are listed.
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"application", "application/x-event", "text",
		"text/x-orvane"}));
	BMessage subtypes;
	// With a supertype given, only its subtypes are listed, not "text" itself.
	ASSERT_EQ(BMimeType::GetInstalledTypes("text", &subtypes), B_OK);
	ASSERT_EQ(subtypes.FindString("types", 0, &name), B_OK);
	EXPECT_STREQ(name, "text/x-orvane");
	EXPECT_NE(subtypes.FindString("types", 1, &name), B_OK);
}

TEST(MimeType, DamagedEntriesAreReportedAndReplacedNotTrusted)
{
	BMimeType type("text/x-damaged");
	ASSERT_EQ(type.SetShortDescription("before"), B_OK);
	{
		// The inner block closes the stream, so the bytes have reached the file before the getter
		// reads it.
		std::ofstream out(EntryFile("text/x-damaged"), std::ios::trunc | std::ios::binary);
		out << "garbage\x01\x02";
	}
	char buffer[B_MIME_TYPE_LENGTH];
	// A file that is no entry at all gives B_BAD_DATA, unlike a missing value. It does not block a
	// later setter, which writes a new entry in its place.
	EXPECT_EQ(type.GetShortDescription(buffer), B_BAD_DATA);
	ASSERT_EQ(type.SetShortDescription("after"), B_OK);
	ASSERT_EQ(type.GetShortDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "after");

	// Bad lines inside a good entry are skipped: an icon whose size does not match its
	// pixels, a value with a broken escape, a column with an odd type code.
	{
		std::ofstream out(EntryFile("text/x-damaged"), std::ios::trunc | std::ios::binary);
		// The 32 pixel icon has 2 bytes where 1024 are due, \q is no known escape and zz is no hex
		// number. The 16 pixel icon is good: its 512 digits make 256 bytes.
		out << "orvane-mime 1\ntype\ttext/x-damaged\nshort\tbad\\q\nlong\tkept\n"
			"icon\t32\t00ff\nicon\t16\t" << std::string(16 * 16 * 2, 'a') << "\n"
			"attr\tattr:width\tzz\t01\nattr\tattr:name\t43535452\tEVENT:Summary\n"
			"app\tapplication/x-Event\n";
	}
	// A skipped line costs only its own property, so the answer is "not found" and not B_BAD_DATA.
	EXPECT_EQ(type.GetShortDescription(buffer), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(type.GetLongDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "kept");
	std::string bits;
	EXPECT_EQ(type.GetIconBits(&bits, B_LARGE_ICON), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(type.GetIconBits(&bits, B_MINI_ICON), B_OK);
	// Each pair of digits "aa" is one byte, 0xaa.
	EXPECT_EQ(bits, std::string(256, char(0xaa)));
	BMessage info;
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	const char* text = nullptr;
	ASSERT_EQ(info.FindString("attr:name", 0, &text), B_OK);
	EXPECT_STREQ(text, "EVENT:Summary");
	int32 number;
	EXPECT_NE(info.FindInt32("attr:width", 0, &number), B_OK);
}

// Each process changes its own property of one shared type; a change made on a stale copy
// of the entry would wipe another process's last value.
TEST(MimeType, ProcessesWritingAtOnceLoseNoChangeAndReadersNeverSeeHalfAnEntry)
{
	// Installed before the fork, so the entry is there from the first read and B_ENTRY_NOT_FOUND
	// in the loop below just means that no long description has been stored yet.
	ASSERT_EQ(BMimeType("text/x-shared").Install(), B_OK);
	constexpr int kWriters = 4;
	constexpr int kRounds = 40;
	// Makes each value tell its writer and round: writer 1 in round 39 stores 150 times "b"
	// followed by "39".
	auto value = [](int writer, int round) {
		return std::string(150, char('a' + writer)) + std::to_string(round);
	};
	std::vector<pid_t> children;
	for (int w = 0; w < kWriters; w++) {
		pid_t pid = fork();
		ASSERT_GE(pid, 0);
		if (pid == 0) {
			BMimeType type("text/x-shared");
			for (int round = 0; round < kRounds; round++) {
				std::string text = value(w, round);
				status_t status = B_OK;
				// Each writer keeps to one property, so no correct write can replace another
				// writer's value.
				if (w == 0)
					status = type.SetShortDescription(text.c_str());
				else if (w == 1)
					status = type.SetLongDescription(text.c_str());
				else if (w == 2)
					status = type.SetPreferredApp(("application/x-" + text).c_str());
				else {
					BMessage extensions;
					extensions.AddString("extensions", text.c_str());
					status = type.SetFileExtensions(&extensions);
				}
				// A failed expectation in the child would not reach the parent's test result, so
				// the exit status carries it.
				if (status != B_OK)
					_exit(1);
			}
			// _exit keeps the child from returning into the test runner and from running the exit
			// handlers and flushing the output buffers it shares with the parent by copy.
			_exit(0);
		}
		children.push_back(pid);
	}
	int badReads = 0;
	int running = kWriters;
	BMimeType type("text/x-shared");
	char buffer[B_MIME_TYPE_LENGTH];
	while (running > 0) {
		// Reading goes on while the children write. Any other status, such as B_BAD_DATA, would
		// mean that a partly written entry was seen.
		status_t status = type.GetLongDescription(buffer);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			badReads++;
		// Taken by reference, because the zero stored below marks a child as finished. WNOHANG
		// returns at once for one still running, and the test for pid > 0 comes first since
		// waitpid with 0 would wait for any child of the process group.
		for (pid_t& pid : children) {
			int code = 0;
			if (pid > 0 && waitpid(pid, &code, WNOHANG) == pid) {
				EXPECT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0);
				pid = 0;
				running--;
			}
		}
	}
	EXPECT_EQ(badReads, 0);
	// All writers have ended, so each property must hold the value of its last round, 39. An older
	// or missing one would mean that another process had written back a stale entry.
	ASSERT_EQ(type.GetShortDescription(buffer), B_OK);
	EXPECT_EQ(std::string(buffer), value(0, kRounds - 1));
	ASSERT_EQ(type.GetLongDescription(buffer), B_OK);
	EXPECT_EQ(std::string(buffer), value(1, kRounds - 1));
	ASSERT_EQ(type.GetPreferredApp(buffer), B_OK);
	EXPECT_EQ(std::string(buffer), "application/x-" + value(2, kRounds - 1));
	BMessage extensions;
	ASSERT_EQ(type.GetFileExtensions(&extensions), B_OK);
	const char* extension = nullptr;
	ASSERT_EQ(extensions.FindString("extensions", 0, &extension), B_OK);
	EXPECT_EQ(std::string(extension), value(3, kRounds - 1));
}
