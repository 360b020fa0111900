#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Directory.h"
#include "Entry.h"
#include "EventFile.h"
#include "EventRules.h"
#include "File.h"
#include "FindDirectory.h"
#include "Path.h"
#include "TestEnv.h"
#include "fs_attr.h"

using orv_test::kTestNow;

namespace {

class EventFileTest : public testing::Test {
protected:
	void SetUp() override
	{
		BPath home;
		ASSERT_EQ(find_directory(B_USER_DIRECTORY, &home, true), B_OK);
		fPath = std::string(home.Path()) + "/events";
		ASSERT_EQ(create_directory(fPath.c_str(), 0755), B_OK);
		fPath += "/Meeting";
		ASSERT_EQ(fFile.SetTo(fPath.c_str(), B_READ_WRITE | B_CREATE_FILE), B_OK);
	}

	std::vector<uint8> RawAttr(const char* name, type_code* type = nullptr)
	{
		attr_info info = {};
		if (fFile.GetAttrInfo(name, &info) != B_OK)
			return {};
		if (type != nullptr)
			*type = info.type;
		std::vector<uint8> bytes(size_t(info.size));
		fFile.ReadAttr(name, info.type, 0, bytes.data(), bytes.size());
		return bytes;
	}

	std::string fPath;
	BFile fFile;
};

TEST_F(EventFileTest, TextAttributesKeepTheirZero)
{
	const std::string longText(2000, 'x');
	const char* texts[] = {"", "New Event", "K\xc3\xb6ln \xe2\x80\x93 Stra\xc3\x9f" "e",
		"line one\nline two\tend", longText.c_str()};
	for (const char* text : texts) {
		SCOPED_TRACE(std::string(text).substr(0, 20));
		ASSERT_EQ(WriteTextAttr(&fFile, E_DESCRIPTION, text), B_OK);
		type_code type = 0;
		std::vector<uint8> raw = RawAttr(E_DESCRIPTION, &type);
		EXPECT_EQ(type, B_STRING_TYPE);
		ASSERT_EQ(raw.size(), strlen(text) + 1);
		EXPECT_EQ(raw.back(), 0);
		EXPECT_EQ(memcmp(raw.data(), text, strlen(text)), 0);

		std::string back = "stale";
		EXPECT_EQ(ReadTextAttr(&fFile, E_DESCRIPTION, &back), B_OK);
		EXPECT_EQ(back, text);
	}
	EXPECT_EQ(WriteTextAttr(&fFile, E_WARN, nullptr), B_OK);
	EXPECT_EQ(RawAttr(E_WARN).size(), 1u);
}

TEST_F(EventFileTest, TextReadersRefuseWhatIsNotText)
{
	std::string text = "kept";
	EXPECT_NE(ReadTextAttr(&fFile, E_SUMMARY, &text), B_OK);
	EXPECT_EQ(text, "kept");

	int32 number = 7;
	ASSERT_EQ(fFile.WriteAttr(E_SUMMARY, B_INT32_TYPE, 0, &number, sizeof(number)), 4);
	EXPECT_EQ(ReadTextAttr(&fFile, E_SUMMARY, &text), B_BAD_TYPE);
	EXPECT_EQ(text, "kept");

	// Written by another tool without the terminating zero, or with bytes after it.
	ASSERT_EQ(fFile.WriteAttr(E_LOCATION, B_STRING_TYPE, 0, "Hall", 4), 4);
	EXPECT_EQ(ReadTextAttr(&fFile, E_LOCATION, &text), B_OK);
	EXPECT_EQ(text, "Hall");
	ASSERT_EQ(fFile.WriteAttr(E_LOCATION, B_STRING_TYPE, 0, "Room\0junk", 9), 9);
	EXPECT_EQ(ReadTextAttr(&fFile, E_LOCATION, &text), B_OK);
	EXPECT_EQ(text, "Room");
	ASSERT_EQ(fFile.WriteAttr(E_LOCATION, B_STRING_TYPE, 0, "", 0), 0);
	EXPECT_EQ(ReadTextAttr(&fFile, E_LOCATION, &text), B_OK);
	EXPECT_EQ(text, "");

	EXPECT_EQ(ReadTextAttr(&fFile, E_SUMMARY, nullptr), B_BAD_VALUE);
	EXPECT_EQ(WriteTextAttr(nullptr, E_SUMMARY, "x"), B_BAD_VALUE);
}

TEST_F(EventFileTest, TimeAttributesAreFourLittleEndianBytes)
{
	struct {
		time_t moment;
		uint8 bytes[4];
	} cases[] = {
		{kTestNow, {0x00, 0x1e, 0xb6, 0x49}},
		{0, {0, 0, 0, 0}},
		{-1, {0xff, 0xff, 0xff, 0xff}},
		{0x01020304, {0x04, 0x03, 0x02, 0x01}},
		{INT32_MAX, {0xff, 0xff, 0xff, 0x7f}},
		{INT32_MIN, {0x00, 0x00, 0x00, 0x80}},
		{kNoRuleAlert, {0xff, 0xff, 0xff, 0x7f}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::to_string((long long)c.moment));
		ASSERT_EQ(WriteTimeAttr(&fFile, E_NEXTA, c.moment), B_OK);
		type_code type = 0;
		std::vector<uint8> raw = RawAttr(E_NEXTA, &type);
		EXPECT_EQ(type, B_TIME_TYPE);
		ASSERT_EQ(raw.size(), 4u);
		EXPECT_EQ(std::vector<uint8>(c.bytes, c.bytes + 4), raw);

		time_t back = 12345;
		EXPECT_EQ(ReadTimeAttr(&fFile, E_NEXTA, &back), B_OK);
		EXPECT_EQ(back, c.moment);
	}
}

TEST_F(EventFileTest, MomentsBeyondFourBytesAreRefusedNotWrapped)
{
	ASSERT_EQ(WriteTimeAttr(&fFile, E_STIME, kTestNow), B_OK);
	const time_t tooFar[] = {time_t(INT32_MAX) + 1, time_t(INT32_MIN) - 1,
		time_t(4102444800LL) /* 2100-01-01 */, time_t(INT32_MAX) + time_t(kTestNow),
		time_t(-4102444800LL)};
	for (time_t moment : tooFar) {
		SCOPED_TRACE(std::to_string((long long)moment));
		EXPECT_EQ(WriteTimeAttr(&fFile, E_STIME, moment), B_BAD_VALUE);
		time_t back = 0;
		EXPECT_EQ(ReadTimeAttr(&fFile, E_STIME, &back), B_OK);
		EXPECT_EQ(back, kTestNow);

		EXPECT_EQ(WriteTimeAttr(&fFile, E_ETIME, moment), B_BAD_VALUE);
		attr_info info = {};
		EXPECT_NE(fFile.GetAttrInfo(E_ETIME, &info), B_OK);
	}
}

TEST_F(EventFileTest, TimeReadersRefuseWhatIsNotATime)
{
	time_t moment = 99;
	EXPECT_NE(ReadTimeAttr(&fFile, E_STIME, &moment), B_OK);
	EXPECT_EQ(moment, 99);

	int32 number = int32(kTestNow);
	ASSERT_EQ(fFile.WriteAttr(E_STIME, B_INT32_TYPE, 0, &number, 4), 4);
	EXPECT_EQ(ReadTimeAttr(&fFile, E_STIME, &moment), B_BAD_TYPE);

	ASSERT_EQ(fFile.WriteAttr(E_STIME, B_TIME_TYPE, 0, "\x01\x02", 2), 2);
	EXPECT_EQ(ReadTimeAttr(&fFile, E_STIME, &moment), B_BAD_DATA);
	EXPECT_EQ(moment, 99);

	// An 8-byte time from a 64-bit writer reads by its first, low-order 4 bytes.
	const uint8 wide[8] = {0x00, 0x1e, 0xb6, 0x49, 0, 0, 0, 0};
	ASSERT_EQ(fFile.WriteAttr(E_STIME, B_TIME_TYPE, 0, wide, 8), 8);
	EXPECT_EQ(ReadTimeAttr(&fFile, E_STIME, &moment), B_OK);
	EXPECT_EQ(moment, kTestNow);
}

TEST(EventFileFlags, FromTheDescription)
{
	struct {
		const char* description;
		const char* flags;
	} cases[] = {
		{"", "-u-m--"},
		{nullptr, "-u-m--"},
		{"see http://example.org", "-U-m--"},
		{"ATTENDEE;CN=Ann:mailto:ann@example.org", "-u-M--"},
		{"http: and ATTENDEE", "-U-M--"},
		{"HTTP: and attendee", "-u-m--"},
		{"https://example.org", "-u-m--"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ExtdFlags(c.description), c.flags) << (c.description ? c.description : "null");
}

TEST(IsUserEvent, OnlyInsideTheHomeFolder)
{
	const char* folders[] = {"/boot/home/events", "/boot/home/notes/2009", "/boot/homestead",
		"/boot/home-old", "/boot/system/data"};
	for (const char* folder : folders)
		ASSERT_EQ(create_directory(folder, 0755), B_OK) << folder;
	struct {
		const char* path;
		bool inside;
	} cases[] = {
		{"/boot/home/events/Meeting", true},
		{"/boot/home/notes/2009/Birthday", true},
		{"/boot/home/Loose", true},
		{"/boot/homestead/Meeting", false},
		{"/boot/home-old/Meeting", false},
		{"/boot/system/data/Meeting", false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.path);
		BFile file(c.path, B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		BEntry entry(c.path);
		EXPECT_EQ(IsUserEvent(&entry), c.inside);
	}
	EXPECT_FALSE(IsUserEvent(nullptr));
	BEntry unset;
	EXPECT_FALSE(IsUserEvent(&unset));
}

}  // namespace
