/*
 * Checks that typed attributes written through a node come back with the same type, size and
 * bytes. The AttributeTest cases run twice, once on the host's extended attributes and once with
 * ORVANE_ATTR_FALLBACK set, on one file that the fixture makes and opens as fNode. Two of them
 * also lower the host's attribute limit, so that a large value has to be stored elsewhere, and
 * then look for it with an indexed query. The last test stands outside the fixture and compares
 * the raw host bytes with what the layer reads and writes.
 */
#include <sys/xattr.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "LayerTesting.h"
#include "Node.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"
#include "fs_info.h"
#include "Rect.h"
#include "String.h"
#include "TestEnv.h"

namespace {

// The value is held as a std::string because it can contain zero bytes, and its size() is the
// exact length to write and to expect back.
struct AttrCase {
	const char* name;
	type_code type;
	std::string bytes;
};

// Counts the terminating zero as part of the value: "Dentist" gives 8 bytes, and an empty text
// still gives 1.
std::string Text(const char* text)
{
	return std::string(text, strlen(text) + 1);
}

// Copies the object's memory as it stands, in the host's byte order, so it suits only plain values
// without pointers.
template<typename T>
std::string Bytes(const T& value)
{
	return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Every attribute of an event file, and the settings types, with their exact bytes.
std::vector<AttrCase> EventAttributes()
{
	// The times fit together: the end is 3600 seconds after the start, and the next alarm is 900
	// seconds before it, which is the PT15M of EVENT:Alarm.
	int32 start = 1236675600;
	int32 end = 1236679200;
	int32 next = 1236674700;
	int32 format = 2;
	bool warn = true;
	BRect frame(10, 20, 310, 220);
	// One byte, although it is written as B_INT32_TYPE below. The size must therefore come from
	// the data written and not from the type code.
	uint8 viewMode = 3;
	return {
		{"EVENT:Summary", B_STRING_TYPE, Text("Dentist")},
		{"EVENT:Description", B_STRING_TYPE, Text("see http://x.example\nATTENDEE:a@b")},
		{"EVENT:Location", B_STRING_TYPE, Text("Mainstreet 4")},
		{"EVENT:Categorie", B_STRING_TYPE, Text("Health")},
		{"EVENT:Group", B_STRING_TYPE, Text("")},
		{"EVENT:Alarm", B_STRING_TYPE, Text("PT15M")},
		{"EVENT:ExRule", B_STRING_TYPE, Text("W1 0900 MoWe#3")},
		{"EVENT:Warn", B_STRING_TYPE, Text("OOPS")},
		{"EVENT:Extd", B_STRING_TYPE, Text("-U-M--")},
		{"EVENT:tStart", B_TIME_TYPE, Bytes(start)},
		{"EVENT:tEnd", B_TIME_TYPE, Bytes(end)},
		{"EVENT:NextA", B_TIME_TYPE, Bytes(next)},
		{"BEOS:TYPE", B_MIME_STRING_TYPE, Text("text/x-Orvane")},
		{"time_format", B_INT32_TYPE, Bytes(format)},
		{"warn_today", B_BOOL_TYPE, Bytes(warn)},
		{"frame", B_RECT_TYPE, Bytes(frame)},
		{"view_mode", B_INT32_TYPE, Bytes(viewMode)},
		{"_trk/qrystr", B_STRING_TYPE, Text("((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))")},
	};
}

// The same behaviour on user extended attributes and on the layer's own store.
class AttributeTest : public testing::TestWithParam<bool> {
protected:
	// The variable is cleared explicitly for the other run, since one inherited from the
	// environment would make both runs use the same store. The BFile only serves to create the
	// file and is closed on return, while fNode stays open for the test.
	void SetUp() override
	{
		if (GetParam())
			setenv("ORVANE_ATTR_FALLBACK", "1", 1);
		else
			unsetenv("ORVANE_ATTR_FALLBACK");
		ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
		BFile file("/boot/home/events/Dentist", B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(B_OK, file.InitCheck());
		ASSERT_EQ(B_OK, fNode.SetTo("/boot/home/events/Dentist"));
	}

	// Neither setting belongs to the node: the variable is process-wide and the limit is set by a
	// free function. Both are put back so that the next test does not start with them.
	void TearDown() override
	{
		unsetenv("ORVANE_ATTR_FALLBACK");
		layer::SetHostAttributeLimit(0);
	}

	// A host whose attribute space holds what ext4 holds (tmpfs takes any size), so large
	// values take the layer's own store everywhere.
	static void LimitAsExt4() { layer::SetHostAttributeLimit(4096); }

	// Bytes of the value as the file itself holds it (the stand-in for a stored one).
	static ssize_t OnTheFile(const char* path, const char* name)
	{
		// Asks the host directly, past the layer. With no buffer and size 0, getxattr returns only
		// the value's length, or -1 when the attribute is not there.
		return getxattr(layer::HostPath(path).c_str(), (std::string("user.") + name).c_str(),
			nullptr, 0);
	}

	BNode fNode;
};

// All values are written before the first one is read, so an attribute that overwrote another one
// would show up here.
TEST_P(AttributeTest, EveryEventAttributeKeepsTypeAndBytes)
{
	for (const AttrCase& attr : EventAttributes()) {
		SCOPED_TRACE(attr.name);
		ASSERT_EQ(ssize_t(attr.bytes.size()),
			fNode.WriteAttr(attr.name, attr.type, 0, attr.bytes.data(), attr.bytes.size()));
	}
	// A second node on the same file sees exactly what was written.
	BNode reader("/boot/home/events/Dentist");
	for (const AttrCase& attr : EventAttributes()) {
		SCOPED_TRACE(attr.name);
		attr_info info;
		ASSERT_EQ(B_OK, reader.GetAttrInfo(attr.name, &info));
		EXPECT_EQ(attr.type, info.type);
		EXPECT_EQ(off_t(attr.bytes.size()), info.size);
		// The buffer is 8 bytes longer than the value, so the read asks for more than there is and
		// must return the stored length, not the requested one.
		std::string buffer(size_t(info.size) + 8, 'x');
		ssize_t read = reader.ReadAttr(attr.name, attr.type, 0, buffer.data(), buffer.size());
		ASSERT_EQ(ssize_t(attr.bytes.size()), read);
		EXPECT_EQ(attr.bytes, buffer.substr(0, size_t(read)));
	}
}

TEST_P(AttributeTest, StringKeepsItsTerminatingZero)
{
	// Four letters and the zero make 5 bytes.
	ASSERT_EQ(5, fNode.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, "next", 5));
	attr_info info;
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("EVENT:Warn", &info));
	EXPECT_EQ(5, info.size);
	char buffer[8];
	// Filled with 'x' so that the zero checked at index 4 can only have come from the read.
	memset(buffer, 'x', sizeof(buffer));
	ASSERT_EQ(5, fNode.ReadAttr("EVENT:Warn", B_STRING_TYPE, 0, buffer, sizeof(buffer)));
	EXPECT_EQ('\0', buffer[4]);
	BString text;
	ASSERT_EQ(B_OK, fNode.ReadAttrString("EVENT:Warn", &text));
	EXPECT_STREQ("next", text.String());
}

// A name that was never written gives the same error from all three calls, so a caller can tell it
// from an empty value, which reads as 0 bytes.
TEST_P(AttributeTest, MissingAttributeIsEntryNotFound)
{
	char buffer[16];
	attr_info info;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.ReadAttr("EVENT:NextA", B_TIME_TYPE, 0, buffer, 4));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("EVENT:NextA", &info));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.RemoveAttr("EVENT:NextA"));
}

TEST_P(AttributeTest, WrongTypeIsReportedNotConverted)
{
	int32 start = 1236675600;
	ASSERT_EQ(4, fNode.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &start, 4));
	char buffer[16] = {};
	EXPECT_EQ(B_BAD_TYPE, fNode.ReadAttr("EVENT:tStart", B_STRING_TYPE, 0, buffer, sizeof(buffer)));
	// An int32 is four bytes too, yet the read is refused: the type codes are compared, not the
	// sizes. B_ANY_TYPE on the next line is the way to read without that comparison.
	EXPECT_EQ(B_BAD_TYPE, fNode.ReadAttr("EVENT:tStart", B_INT32_TYPE, 0, buffer, sizeof(buffer)));
	EXPECT_EQ(4, fNode.ReadAttr("EVENT:tStart", B_ANY_TYPE, 0, buffer, sizeof(buffer)));
	BString text;
	EXPECT_EQ(B_BAD_TYPE, fNode.ReadAttrString("EVENT:tStart", &text));
}

// A write at offset 0 replaces the value instead of overlaying it: after 26 bytes, a write of 3
// leaves a size of 3. The type may change with it.
TEST_P(AttributeTest, RewriteReplacesWholeValueAndType)
{
	const char* longText = "a rather long description";
	ASSERT_GT(fNode.WriteAttr("EVENT:Description", B_STRING_TYPE, 0, longText,
		strlen(longText) + 1), 0);
	ASSERT_EQ(3, fNode.WriteAttr("EVENT:Description", B_STRING_TYPE, 0, "ab", 3));
	attr_info info;
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("EVENT:Description", &info));
	EXPECT_EQ(3, info.size);
	int32 number = 7;
	ASSERT_EQ(4, fNode.WriteAttr("EVENT:Description", B_INT32_TYPE, 0, &number, 4));
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("EVENT:Description", &info));
	EXPECT_EQ(B_INT32_TYPE, info.type);
	EXPECT_EQ(4, info.size);
}

TEST_P(AttributeTest, EmptyValueAndPartialReads)
{
	// A null pointer is accepted because the length is 0; with a length of 2 it is B_BAD_VALUE, as
	// BadArgumentsAreRefused checks. The empty attribute exists and keeps its type.
	ASSERT_EQ(0, fNode.WriteAttr("empty", B_RAW_TYPE, 0, nullptr, 0));
	attr_info info;
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("empty", &info));
	EXPECT_EQ(0, info.size);
	EXPECT_EQ(B_RAW_TYPE, info.type);

	ASSERT_EQ(7, fNode.WriteAttr("EVENT:Group", B_STRING_TYPE, 0, "Health", 7));
	char buffer[8] = {};
	// Offset 2 of "Health" is the 'a', so three bytes give "alt". An offset past the end, such as
	// 50, reads 0 bytes and is no error.
	EXPECT_EQ(3, fNode.ReadAttr("EVENT:Group", B_STRING_TYPE, 2, buffer, 3));
	EXPECT_EQ(std::string("alt"), std::string(buffer, 3));
	EXPECT_EQ(0, fNode.ReadAttr("EVENT:Group", B_STRING_TYPE, 50, buffer, 3));
	// Writing at an offset keeps the value before it.
	ASSERT_EQ(2, fNode.WriteAttr("EVENT:Group", B_STRING_TYPE, 1, "EA", 2));
	// Only bytes 1 and 2 changed. What follows them is kept as well, so the size is still 7,
	// unlike after a write at offset 0.
	EXPECT_EQ(7, fNode.ReadAttr("EVENT:Group", B_STRING_TYPE, 0, buffer, sizeof(buffer)));
	EXPECT_STREQ("HEAlth", buffer);
}

TEST_P(AttributeTest, NamesAreListedAndRemoved)
{
	std::set<std::string> written;
	for (const AttrCase& attr : EventAttributes()) {
		fNode.WriteAttr(attr.name, attr.type, 0, attr.bytes.data(), attr.bytes.size());
		written.insert(attr.name);
	}
	ASSERT_EQ(B_OK, fNode.RemoveAttr("EVENT:ExRule"));
	written.erase("EVENT:ExRule");
	// A set, because the order in which names are listed is not part of what is checked.
	std::set<std::string> listed;
	char name[B_ATTR_NAME_LENGTH];
	while (fNode.GetNextAttrName(name) == B_OK)
		listed.insert(name);
	EXPECT_EQ(written, listed);
	// The listing stays at its end once it got there. Only RewindAttrs starts it again, so code
	// that lists twice on one node has to call it in between.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetNextAttrName(name));
	ASSERT_EQ(B_OK, fNode.RewindAttrs());
	ASSERT_EQ(B_OK, fNode.GetNextAttrName(name));
}

TEST_P(AttributeTest, BadArgumentsAreRefused)
{
	char buffer[4];
	BNode unset;
	EXPECT_EQ(B_NO_INIT, unset.WriteAttr("a", B_STRING_TYPE, 0, "x", 2));
	EXPECT_EQ(B_BAD_VALUE, fNode.WriteAttr("", B_STRING_TYPE, 0, "x", 2));
	EXPECT_EQ(B_BAD_VALUE, fNode.WriteAttr(nullptr, B_STRING_TYPE, 0, "x", 2));
	EXPECT_EQ(B_BAD_VALUE, fNode.WriteAttr("a", B_STRING_TYPE, -1, "x", 2));
	EXPECT_EQ(B_BAD_VALUE, fNode.WriteAttr("a", B_STRING_TYPE, 0, nullptr, 2));
	// The longest name is 250 characters. With "user." in front that makes 255, which is Linux's
	// limit for the name of an extended attribute.
	std::string tooLong(251, 'n');
	EXPECT_EQ(B_NAME_TOO_LONG, fNode.WriteAttr(tooLong.c_str(), B_STRING_TYPE, 0, "x", 2));
	std::string longest(250, 'n');
	EXPECT_EQ(2, fNode.WriteAttr(longest.c_str(), B_STRING_TYPE, 0, "x", 2));
	EXPECT_EQ(2, fNode.ReadAttr(longest.c_str(), B_STRING_TYPE, 0, buffer, sizeof(buffer)));
	EXPECT_EQ(B_BAD_VALUE, fNode.ReadAttr("a", B_STRING_TYPE, -4, buffer, 4));
	// Opening a node does not create the file.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BNode("/boot/home/events/none").InitCheck());
}

// A host rename carries extended attributes along by itself, so this matters most for the layer's
// own store, where the values must still be found under the new path.
TEST_P(AttributeTest, AttributesFollowARenameThroughTheLayer)
{
	ASSERT_EQ(5, fNode.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, "wait", 5));
	BEntry entry("/boot/home/events/Dentist");
	ASSERT_EQ(B_OK, entry.Rename("Doctor"));
	BNode moved("/boot/home/events/Doctor");
	char buffer[8] = {};
	EXPECT_EQ(5, moved.ReadAttr("EVENT:Warn", B_STRING_TYPE, 0, buffer, sizeof(buffer)));
	EXPECT_STREQ("wait", buffer);
}

TEST_P(AttributeTest, ValuesLargerThanTheFileSystemsAttributeSpace)
{
	// ext4 keeps at most one block of attributes per file; an imported description can be more.
	LimitAsExt4();
	// Made before the write, so the index is already there when the large value arrives.
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Description", B_STRING_TYPE, 0));
	// The value comes to 20000 + 5 + 1 = 20006 bytes, well over the limit of 4096.
	std::string description(20000, 'd');
	description += "http:";
	description.push_back('\0');
	ASSERT_EQ(ssize_t(description.size()), fNode.WriteAttr("EVENT:Description", B_STRING_TYPE, 0,
		description.data(), description.size()));
	// The file points at the stored value with a type code and an 8-byte token.
	if (!GetParam()) {
		// Stored in place, the value would take 4 + 20006 bytes here.
		EXPECT_EQ(12, OnTheFile("/boot/home/events/Dentist", "EVENT:Description"));
	}
	// A small value next to the large one must work as usual, and the listing below must show just
	// these two names.
	ASSERT_EQ(7, fNode.WriteAttr("EVENT:Extd", B_STRING_TYPE, 0, "-U-m--", 7));
	attr_info info;
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("EVENT:Description", &info));
	EXPECT_EQ(B_STRING_TYPE, info.type);
	EXPECT_EQ(off_t(description.size()), info.size);
	std::string read(description.size(), '\0');
	ASSERT_EQ(ssize_t(read.size()),
		fNode.ReadAttr("EVENT:Description", B_STRING_TYPE, 0, read.data(), read.size()));
	EXPECT_EQ(description, read);
	std::set<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (fNode.GetNextAttrName(name) == B_OK)
		names.insert(name);
	EXPECT_EQ(std::set<std::string>({"EVENT:Description", "EVENT:Extd"}), names);
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	// The match begins 20000 bytes into the text, so the query finds the file only if it sees the
	// whole value and not the short token.
	query.SetPredicate("EVENT:Description=='*http:*'");
	ASSERT_EQ(B_OK, query.Fetch());
	entry_ref ref;
	ASSERT_EQ(B_OK, query.GetNextRef(&ref));
	EXPECT_STREQ("/boot/home/events/Dentist", ref.Path());

	// Shorter again, then gone.
	ASSERT_EQ(6, fNode.WriteAttr("EVENT:Description", B_STRING_TYPE, 0, "short", 6));
	char text[16] = {};
	ASSERT_EQ(6, fNode.ReadAttr("EVENT:Description", B_STRING_TYPE, 0, text, sizeof(text)));
	EXPECT_STREQ("short", text);
	// Made large again first, so that the removal starts from a value kept outside the file.
	ASSERT_EQ(ssize_t(description.size()), fNode.WriteAttr("EVENT:Description", B_STRING_TYPE, 0,
		description.data(), description.size()));
	ASSERT_EQ(B_OK, fNode.RemoveAttr("EVENT:Description"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("EVENT:Description", &info));
}

TEST_P(AttributeTest, RemovingDropsASpilledValueAndAMissingOneChangesNothing)
{
	LimitAsExt4();
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Description", B_STRING_TYPE, 0));
	std::string description(20000, 'd');
	description.push_back('\0');
	ASSERT_EQ(ssize_t(description.size()), fNode.WriteAttr("EVENT:Description", B_STRING_TYPE, 0,
		description.data(), description.size()));

	// Taken after the large write, so that only removals can move it: a failed one leaves the
	// count alone, a successful one adds exactly 1.
	uint64 before = layer::AttributeChangeCount();
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.RemoveAttr("BEOS:L:STD_ICON"));
	EXPECT_EQ(before, layer::AttributeChangeCount());

	ASSERT_EQ(B_OK, fNode.RemoveAttr("EVENT:Description"));
	EXPECT_EQ(before + 1, layer::AttributeChangeCount());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.RemoveAttr("EVENT:Description"));
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	// The pattern accepts any value, so finding nothing means that the removed attribute is gone
	// from the query's view too.
	query.SetPredicate("EVENT:Description=*");
	ASSERT_EQ(B_OK, query.Fetch());
	entry_ref ref;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, query.GetNextRef(&ref));
	if (GetParam())
		return;
	// A stand-in put back by another tool finds no value left behind in the layer's store.
	const char standIn[4] = {0, 'o', 'v', 'f'};
	// Set through the host call, so the layer has no part in it. The read below must report a
	// missing attribute and return neither the old text nor these bytes.
	ASSERT_EQ(0, setxattr(layer::HostPath("/boot/home/events/Dentist").c_str(),
		"user.EVENT:Description", standIn, sizeof(standIn), 0));
	char buffer[8];
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		fNode.ReadAttr("EVENT:Description", B_STRING_TYPE, 0, buffer, sizeof(buffer)));
}

// The suffix names the store in the test's name, as in
// EveryEventAttributeKeepsTypeAndBytes/OwnStore. Googletest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Stores, AttributeTest, testing::Values(false, true),
	[](const testing::TestParamInfo<bool>& info) {
		return info.param ? std::string("OwnStore") : std::string("ExtendedAttributes");
	});

// The on-disk form that other tools see: "user.<name>" = type code (most significant byte
// first) followed by the value's bytes.
TEST(AttributeEncoding, ExtendedAttributeCarriesTypeCodeThenBytes)
{
	// This test has no fixture to choose the store, and the form checked here exists only with
	// extended attributes.
	unsetenv("ORVANE_ATTR_FALLBACK");
	ASSERT_EQ(B_OK, create_directory("/boot/home", 0755));
	BFile file("/boot/home/Note", B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, file.InitCheck());
	ASSERT_EQ(5, file.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, "OOPS", 5));
	std::string host = layer::HostPath("/boot/home/Note");
	char raw[64];
	ssize_t length = getxattr(host.c_str(), "user.EVENT:Warn", raw, sizeof(raw));
	// Four bytes of type code and five of text, the zero included.
	ASSERT_EQ(9, length);
	// The length is given because the string would otherwise end at the zero and be one byte
	// short.
	EXPECT_EQ(std::string("CSTROOPS\0", 9), std::string(raw, size_t(length)));

	// A value written by another tool in the same form reads back typed.
	int32 when = 1236672000;
	// Only the type code has a fixed byte order; the number follows in the host's own. The read
	// returns 4 of these 8 bytes, without the code.
	std::string value = std::string("TIME", 4) + Bytes(when);
	ASSERT_EQ(0, setxattr(host.c_str(), "user.EVENT:tStart", value.data(), value.size(), 0));
	int32 read = 0;
	EXPECT_EQ(4, file.ReadAttr("EVENT:tStart", B_TIME_TYPE, 0, &read, 4));
	EXPECT_EQ(when, read);
}

}  // namespace
