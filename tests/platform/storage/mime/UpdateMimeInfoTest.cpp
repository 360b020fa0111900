/*
 * Drives update_mime_info over real files and reads the resulting type back from the node. The
 * test first registers extensions, because matching by name depends on what the MIME database
 * holds. Then each row of a table writes a file, optionally sets a type, runs the update and
 * compares. The folder itself and a path that does not exist are tried last.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Directory.h"
#include "File.h"
#include "Message.h"
#include "Mime.h"
#include "MimeType.h"
#include "NodeInfo.h"

namespace {

// A failed ASSERT_EQ returns from this helper only, so the calling test would still go on.
void Extensions(const char* type, std::initializer_list<const char*> names)
{
	BMessage extensions;
	for (const char* name : names)
		extensions.AddString("extensions", name);
	ASSERT_EQ(BMimeType(type).SetFileExtensions(&extensions), B_OK);
}

// GetType's status is dropped; the buffer starts empty, and a node without a type is expected to
// read as "".
std::string TypeOf(const std::string& path)
{
	BNode node(path.c_str());
	char type[B_MIME_TYPE_LENGTH] = "";
	BNodeInfo(&node).GetType(type);
	return type;
}

}  // namespace

TEST(UpdateMimeInfoTest, AFileWithoutTypeIsNamedByItsFirstLineOrItsExtension)
{
	ASSERT_EQ(create_directory("/boot/home/Downloads", 0755), B_OK);
	// Two types list "ics"; the database's order decides.
	Extensions("text/x-Orvane", {"ics", "vcs"});
	Extensions("text/calendar", {"ics", "ifb"});
	// The leading dot and the capitals must not matter: Picture.png is expected to match.
	Extensions("image/png", {".PNG"});
	struct Case {
		const char* name;
		const char* body;
		const char* type;    // set before, nullptr: none
		int force;
		const char* expected;
	};
	// "invite" has no extension, so only its first line can name it, past a byte order mark, two
	// spaces and lower case.
	const Case cases[] = {
		{"meeting.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", nullptr, 0, "text/calendar"},
		{"invite", "\xef\xbb\xbf  begin:vcalendar\n", nullptr, 0, "text/calendar"},
		{"ann.txt", "BEGIN:VCARD\nEMAIL:ann@example.org\n", nullptr, 0, "text/x-vcard"},
		{"broken.ics", "not a calendar", nullptr, 0, "text/calendar"},
		{"Picture.png", "\x89PNG", nullptr, 0, "image/png"},
		{"notes.unknown", "plain words", nullptr, 0, ""},
		{"noextension", "plain words", nullptr, 0, ""},
		{"typed.ics", "BEGIN:VCALENDAR\n", "text/plain", 0, "text/plain"},
		{"forced.ics", "BEGIN:VCALENDAR\n", "text/plain", 1, "text/calendar"},
		{"empty.ics", "", nullptr, 0, "text/calendar"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = std::string("/boot/home/Downloads/") + c.name;
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		file.Write(c.body, strlen(c.body));
		// The type must be there before the update, since force 0 keeps it and force 1 replaces
		// it.
		if (c.type != nullptr)
			BNodeInfo(&file).SetType(c.type);
		EXPECT_EQ(update_mime_info(path.c_str(), 0, 1, c.force), B_OK);
		EXPECT_EQ(TypeOf(path), c.expected);
	}
	// Even with force 1 a folder stays untyped, yet the call succeeds.
	EXPECT_EQ(update_mime_info("/boot/home/Downloads", 0, 1, 1), B_OK);
	EXPECT_EQ(TypeOf("/boot/home/Downloads"), "");
	EXPECT_EQ(update_mime_info("/boot/home/Downloads/missing.ics", 0, 1, 0), B_ENTRY_NOT_FOUND);
}
