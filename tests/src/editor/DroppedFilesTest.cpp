/*
 * Checks how a dropped file turns into an attendee's address or a link. The first two tests give
 * text straight to the parsers for vCards and desktop links. The last one makes real files and
 * passes their refs to ReadDroppedFile, which chooses by type, name, attribute and content. In all
 * three, an empty string is the answer for "nothing usable".
 */
#include <string>

#include <gtest/gtest.h>

#include "Directory.h"
#include "DroppedFiles.h"
#include "Entry.h"
#include "EventFile.h"
#include "File.h"
#include "NodeInfo.h"

TEST(DroppedFilesTest, AVCardGivesItsFirstEmail)
{
	struct Case {
		const char* title;
		const char* text;
		const char* email;
	};
	// The folded case loses the line break and the one blank after it, so "very.long.name@" and
	// "example.org" join without a gap. X-EMAILS shows that the whole field name has to match,
	// while a group prefix such as "item1." is skipped.
	const Case cases[] = {
		{"plain", "BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nEMAIL:ann@example.org\nEND:VCARD\n",
			"ann@example.org"},
		{"typed, crlf, first wins",
			"BEGIN:VCARD\r\nEMAIL;TYPE=work:ann@work.example\r\nEMAIL:ann@home.example\r\n"
			"END:VCARD\r\n", "ann@work.example"},
		{"grouped, lower case", "begin:vcard\nitem1.email;type=INTERNET:bob@example.org\n",
			"bob@example.org"},
		{"folded", "BEGIN:VCARD\nEMAIL:very.long.name@\n example.org\nEND:VCARD\n",
			"very.long.name@example.org"},
		{"mailto", "BEGIN:VCARD\nEMAIL:mailto:cy@example.org\nEND:VCARD\n", "cy@example.org"},
		{"not an email field", "BEGIN:VCARD\nX-EMAILS:no@example.org\nEND:VCARD\n", ""},
		{"none", "BEGIN:VCARD\nFN:Nobody\nEND:VCARD\n", ""},
		{"outside a card", "EMAIL:stray@example.org\n", ""},
		{"empty value", "BEGIN:VCARD\nEMAIL:\nEND:VCARD\n", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(VCardEmail(c.text), c.email) << c.title;
}

TEST(DroppedFilesTest, ADesktopLinkGivesItsUrl)
{
	struct Case {
		const char* title;
		const char* text;
		const char* url;
	};
	// URL may stand before Type, so the answer can't be settled until the group has been read. A
	// URL in another group does not count, and blanks around the value are cut off.
	const Case cases[] = {
		{"link", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/a\n",
			"https://example.org/a"},
		{"url first, blanks, comment",
			"# made by hand\n[Desktop Entry]\nURL = http://example.org \nType=Link\n",
			"http://example.org"},
		{"application", "[Desktop Entry]\nType=Application\nExec=rm -rf /\nURL=http://x\n", ""},
		{"other group", "[Desktop Entry]\nType=Link\n[Other]\nURL=http://wrong\n", ""},
		{"no url", "[Desktop Entry]\nType=Link\n", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(DesktopLinkUrl(c.text), c.url) << c.title;
}

TEST(DroppedFilesTest, FilesAreJudgedByTypeOrByTheirNameWhenUntyped)
{
	create_directory("/boot/home/drops", 0755);
	// Creates one file and returns its ref. A null type leaves the file untyped, so that its name
	// decides; a null body or attribute is left out.
	auto make = [](const char* name, const char* type, const char* body, const char* attr,
			const char* value) {
		std::string path = std::string("/boot/home/drops/") + name;
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		if (type != nullptr)
			BNodeInfo(&file).SetType(type);
		if (body != nullptr)
			file.Write(body, strlen(body));
		if (attr != nullptr)
			WriteTextAttr(&file, attr, value);
		entry_ref ref;
		get_ref_for_path(path.c_str(), &ref);
		return ref;
	};
	const char* card = "BEGIN:VCARD\nEMAIL:ann@example.org\nEND:VCARD\n";
	const char* link = "[Desktop Entry]\nType=Link\nURL=http://example.org\n";
	struct Case {
		entry_ref ref;
		DropKind kind;
		const char* value;
	};
	// The table creates the files while it is filled. "Nobody" holds a card in its body, but a
	// person file is read by its attribute, which is missing. "notes.vcf" shows that a set type
	// outweighs the suffix, and "card" that a type is enough without one. "empty.vcf" has the
	// right name but no address.
	const Case cases[] = {
		{make("Ann", "application/x-person", nullptr, "META:email", "ann@p.example"),
			DropKind::kAttendee, "ann@p.example"},
		{make("Site", "application/x-vnd.Be-bookmark", nullptr, "META:url", "http://b.example"),
			DropKind::kLink, "http://b.example"},
		{make("Nobody", "application/x-person", card, nullptr, nullptr), DropKind::kNone, ""},
		{make("ann.vcf", nullptr, card, nullptr, nullptr), DropKind::kAttendee,
			"ann@example.org"},
		{make("card", "text/vcard", card, nullptr, nullptr), DropKind::kAttendee,
			"ann@example.org"},
		{make("site.desktop", nullptr, link, nullptr, nullptr), DropKind::kLink,
			"http://example.org"},
		{make("notes.vcf", "text/plain", card, nullptr, nullptr), DropKind::kNone, ""},
		{make("empty.vcf", nullptr, nullptr, nullptr, nullptr), DropKind::kNone, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.ref.name);
		DroppedValue value = ReadDroppedFile(c.ref);
		EXPECT_EQ(int(value.kind), int(c.kind));
		EXPECT_EQ(value.value, c.value);
	}
}
