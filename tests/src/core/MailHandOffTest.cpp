/*
 * Checks how an event's attendees and subject become a mail in the user's mail program.
 * AttendeesOf cuts the addresses out of the event text, MailtoText builds a percent-encoded mailto
 * text from them, and OpenMailing picks the way by the preferred app of text/x-email. One client
 * gets the mailto text as its argument, the standard client gets a draft file with attributes, and
 * another program gets nothing. StandIn scripts take the clients' places and record their
 * arguments, so the preferred app has to be set before OpenMailing is called.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entry.h"
#include "HandOffTestSupport.h"
#include "MailHandOff.h"
#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"
#include "TypeConstants.h"
#include "fs_attr.h"

using handoff_test::StandIn;
using Lines = std::vector<std::string>;

namespace {

// Reads a string attribute and returns a marker in angle brackets when it is missing, has another
// type or lacks its closing zero, so that a failed comparison names the cause.
std::string ReadString(const char* path, const char* name)
{
	BNode node(path);
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK)
		return "<missing>";
	if (info.type != B_STRING_TYPE)
		return "<wrong type>";
	// The stored size counts the closing zero: "ann" takes four bytes. The zero is checked and
	// then cut off, so an attribute holding an empty string gives "" and not a marker.
	std::string value(size_t(info.size), '\0');
	node.ReadAttr(name, B_STRING_TYPE, 0, value.data(), value.size());
	if (value.empty() || value.back() != '\0')
		return "<not terminated>";
	value.pop_back();
	return value;
}

// Undoes the percent-encoding, for checking what a mail client reads out of a field.
std::string Decoded(const std::string& text)
{
	std::string plain;
	for (size_t i = 0; i < text.size(); i++) {
		// A percent sign with fewer than two characters after it is copied as it is. In "a%20b"
		// the digits "20" become a blank, and i moves on past them to the b. The two characters
		// must be hex digits, since std::stoi throws on text such as "zz".
		if (text[i] == '%' && i + 2 < text.size()) {
			plain += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
			i += 2;
		} else {
			plain += text[i];
		}
	}
	return plain;
}

}  // namespace

TEST(MailHandOff, TheAttendeeLinesAreReadUpToTheLastLineBreak)
{
	struct Case {
		const char* text;
		std::vector<std::string> addresses;
	};
	// Addresses start on the line after "ATTENDEE;", and a line counts only if a line break ends
	// it, so "no line break" is dropped. A marker with nothing after it, or without its semicolon,
	// gives an empty list.
	const Case cases[] = {
		{"ATTENDEE;\nann@example.org\nbob@example.org\n", {"ann@example.org", "bob@example.org"}},
		{"Meeting\nATTENDEE;\nann@example.org\nbob@example.org\ncid@example.org\n",
			{"ann@example.org", "bob@example.org", "cid@example.org"}},
		{"ATTENDEE;\nann@example.org\nno line break", {"ann@example.org"}},
		{"ATTENDEE;\n", {}},
		// Texts that end inside the marker or right after it are not read past their end.
		{"ATTENDEE;", {}},
		{"notes ATTENDEE", {}},
		{"no attendees", {}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(AttendeesOf(c.text), c.addresses) << c.text;
	// A null text counts as a text without attendees.
	EXPECT_EQ(AttendeesOf(nullptr), std::vector<std::string>{});
}

TEST(MailHandOff, TheMailtoTextNamesRecipientSubjectAndCopies)
{
	// The first address is the recipient and the others become copies, joined by a blank, a comma
	// and a blank. The blanks are encoded as %20 while the comma stays. An empty or null subject
	// becomes "Event".
	EXPECT_EQ(MailtoText({"ann@example.org"}, "Lunch"), "mailto:ann@example.org?subject=Lunch");
	EXPECT_EQ(MailtoText({"ann@example.org"}, ""), "mailto:ann@example.org?subject=Event");
	EXPECT_EQ(MailtoText({"ann@example.org"}, nullptr), "mailto:ann@example.org?subject=Event");
	EXPECT_EQ(MailtoText({"ann@example.org", "bob@example.org", "cid@example.org"}, "Team day"),
		"mailto:ann@example.org?subject=Team%20day&cc=bob@example.org%20,%20cid@example.org");
}

TEST(MailHandOff, NoEventTextCanAddFieldsToTheMail)
{
	// Each address brings a different character that has a meaning in a mailto text: a question
	// mark, an ampersand, a percent sign, a line break and a hash.
	const std::vector<std::string> addresses = {
		"ann@example.org?attach=/boot/home/.ssh/id_rsa",
		"bob@example.org&attach=/etc/passwd",
		"cid%40example.org&bcc=eve@example.org",
		"dan@example.org\r\nBcc: eve@example.org",
		"eve@example.org#frag",
	};
	const char* subject = "Hi&attach=/etc/shadow?body=x%26y\nBcc: eve";
	std::string text = MailtoText(addresses, subject);
	// The only separators are the ones the hand-off puts there itself.
	EXPECT_EQ(std::count(text.begin(), text.end(), '?'), 1) << text;
	// One question mark opens the fields and one ampersand starts the copies. A second of either
	// would mean that event text had opened a field of its own.
	EXPECT_EQ(std::count(text.begin(), text.end(), '&'), 1) << text;
	EXPECT_EQ(text.find('#'), std::string::npos);
	EXPECT_EQ(text.find('\n'), std::string::npos);
	EXPECT_EQ(text.find('\r'), std::string::npos);
	EXPECT_EQ(text.find(' '), std::string::npos);

	size_t query = text.find('?');
	size_t cc = text.find("&cc=");
	// The cuts below are reckoned from this position, and with npos they would wrap around to
	// meaningless ranges.
	ASSERT_NE(cc, std::string::npos);
	// 7 is the length of "mailto:". Decoding once must give back the exact input, so percent signs
	// have to be encoded too: "%40" travels as "%2540" and comes back as "%40".
	EXPECT_EQ(Decoded(text.substr(7, query - 7)), addresses[0]);
	EXPECT_EQ(Decoded(text.substr(query + 1, cc - query - 1)), std::string("subject=") + subject);
	// Rebuilds the expected copies from index 1, because address 0 is the recipient. Further down,
	// 4 is the length of "&cc=".
	std::string copies;
	for (size_t i = 1; i < addresses.size(); i++)
		copies += (i > 1 ? " , " : "") + addresses[i];
	EXPECT_EQ(Decoded(text.substr(cc + 4)), copies);
}

TEST(MailHandOff, TheSecondClientGetsTheMailtoTextAsItsOneArgument)
{
	StandIn client("/boot/system/apps/MailBridge");
	client.As(kBeamMailSignature, "/boot/system/apps/MailBridge");
	// This setting selects the mailto way; the signature alone would not.
	ASSERT_EQ(BMimeType("text/x-email").SetPreferredApp(kBeamMailSignature), B_OK);

	OpenMailing("Plan\nATTENDEE;\nann@example.org\nbob@example.org&attach=x\n", "Review", true);
	// The ampersand and equals sign in the second address arrive as %26 and %3D, so they stay part
	// of the address.
	EXPECT_EQ(client.Arguments(),
		Lines{"mailto:ann@example.org?subject=Review&cc=bob@example.org%26attach%3Dx"});
	// The mailto way must not leave a draft file behind.
	EXPECT_FALSE(BEntry(kMailDraftPath).Exists());
}

TEST(MailHandOff, TheStandardClientGetsADraftFileWithItsAttributes)
{
	StandIn mail("/boot/system/apps/Mail");
	mail.As(kStandardMailSignature, "/boot/system/apps/Mail");
	ASSERT_EQ(BMimeType("text/x-email").SetPreferredApp(kStandardMailSignature), B_OK);
	// text/x-email selects the client, while kMailDraftType is the type the draft file itself
	// carries, as checked below. Both point to the same program here.
	ASSERT_EQ(BMimeType(kMailDraftType).SetPreferredApp(kStandardMailSignature), B_OK);

	OpenMailing("ATTENDEE;\nann@example.org\nbob@example.org\ncid@example.org\n", "Team day",
		false);
	// The client is given the draft's /boot path, not the host path behind it.
	EXPECT_EQ(mail.Arguments(), Lines{kMailDraftPath});
	EXPECT_EQ(handoff_test::ReadBootFile(kMailDraftPath), "\n ");
	EXPECT_EQ(ReadString(kMailDraftPath, "MAIL:to"), "ann@example.org");
	EXPECT_EQ(ReadString(kMailDraftPath, "MAIL:name"), "ann@example.org");
	// Attributes hold plain text, so the separator keeps its blanks here instead of the %20 of the
	// mailto text.
	EXPECT_EQ(ReadString(kMailDraftPath, "MAIL:cc"), "bob@example.org , cid@example.org");
	EXPECT_EQ(ReadString(kMailDraftPath, "MAIL:subject"), "Team day");
	BNode node(kMailDraftPath);
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("MAIL:draft", &info), B_OK);
	// Type and size are checked before the value is read into an int32.
	EXPECT_EQ(info.type, B_INT32_TYPE);
	EXPECT_EQ(info.size, 4);
	int32 draft = 0;
	node.ReadAttr("MAIL:draft", B_INT32_TYPE, 0, &draft, sizeof(draft));
	EXPECT_EQ(draft, 1);
	char type[B_MIME_TYPE_LENGTH] = "";
	BNodeInfo(&node).GetType(type);
	EXPECT_STREQ(type, kMailDraftType);

	// A later mail with one attendee and a short subject keeps nothing of the first.
	mail.Forget();
	// The draft path is used again. With one attendee MAIL:cc must be present but empty, since a
	// missing attribute would read "<missing>", and the two-letter subject gives way to "Event".
	OpenMailing("ATTENDEE;\ndan@example.org\n", "Hi", false);
	EXPECT_EQ(mail.Arguments(), Lines{kMailDraftPath});
	EXPECT_EQ(ReadString(kMailDraftPath, "MAIL:to"), "dan@example.org");
	EXPECT_EQ(ReadString(kMailDraftPath, "MAIL:cc"), "");
	EXPECT_EQ(ReadString(kMailDraftPath, "MAIL:subject"), "Event");
}

TEST(MailHandOff, AnyOtherMailClientGetsNothing)
{
	StandIn other("/boot/apps/OtherMail");
	other.As("application/x-vnd.Other-Mail", "/boot/apps/OtherMail");
	ASSERT_EQ(BMimeType("text/x-email").SetPreferredApp("application/x-vnd.Other-Mail"), B_OK);
	OpenMailing("ATTENDEE;\nann@example.org\n", "Lunch", true);
	// Null text and subject must be accepted as well, again without a launch or a draft.
	OpenMailing(nullptr, nullptr, true);
	EXPECT_FALSE(other.Ran());
	EXPECT_FALSE(BEntry(kMailDraftPath).Exists());
}

TEST(MailHandOff, ALinkPlantedAtTheDraftPathIsReplacedAndItsTargetLeftAlone)
{
	StandIn mail("/boot/system/apps/Mail");
	mail.As(kStandardMailSignature, "/boot/system/apps/Mail");
	ASSERT_EQ(BMimeType("text/x-email").SetPreferredApp(kStandardMailSignature), B_OK);
	ASSERT_EQ(BMimeType(kMailDraftType).SetPreferredApp(kStandardMailSignature), B_OK);
	// Another user of a shared root points the draft's name at a file of ours.
	handoff_test::WriteBootFile("/boot/home/precious", "the user's own text\n");
	std::string draft = layer::HostPath(kMailDraftPath);
	// The folder has to exist before a link can be made in it.
	std::filesystem::create_directories(std::filesystem::path(draft).parent_path());
	std::filesystem::create_symlink(layer::HostPath("/boot/home/precious"), draft);

	OpenMailing("ATTENDEE;\nann@example.org\n", "Team day", false);
	EXPECT_EQ(mail.Arguments(), Lines{kMailDraftPath});
	EXPECT_EQ(handoff_test::ReadBootFile("/boot/home/precious"), "the user's own text\n");
	// Attributes are written separately from the content, so they could land on the link's target
	// even when its text is unchanged.
	EXPECT_EQ(ReadString("/boot/home/precious", "MAIL:to"), "<missing>");
	EXPECT_FALSE(std::filesystem::is_symlink(draft));
	EXPECT_EQ(handoff_test::ReadBootFile(kMailDraftPath), "\n ");
	EXPECT_EQ(ReadString(kMailDraftPath, "MAIL:to"), "ann@example.org");
	// Nothing of the writing is left beside the draft.
	int entries = 0;
	// The iterator leaves out the dot entries, so a count of one means the draft alone, with no
	// temporary file next to it.
	for (const auto& entry : std::filesystem::directory_iterator(
			std::filesystem::path(draft).parent_path())) {
		(void)entry;
		entries++;
	}
	EXPECT_EQ(entries, 1);
}
