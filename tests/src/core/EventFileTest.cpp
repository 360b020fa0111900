/*
 * Checks how calendar events are kept as file attributes: texts, times, the flag string derived
 * from a description, and the test of whether an entry counts as a user's event. The fixture opens
 * one fresh event file per test. Values go in through the library's writers or as raw bytes
 * through WriteAttr, and are checked both as raw bytes and through the library's readers, so the
 * stored form is pinned apart from the round trip. One test forks processes that write and read
 * the same attribute at once. The last two tests do without the fixture.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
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
#include "Node.h"
#include "Path.h"
#include "TestEnv.h"
#include "fs_attr.h"

using orv_test::kTestNow;

namespace {

// Holds one event file open for reading and writing through a test. The path is kept beside the
// open file so that other processes can open the same file for themselves.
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

	// Returns the stored bytes without going through ReadTextAttr or ReadTimeAttr, so a mistake
	// shared by a writer and its reader still shows. A missing attribute gives an empty vector and
	// leaves type as it was, and a stored attribute of size zero gives an empty vector too.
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
	// Far longer than the other samples, so the round trip is also tried on a value of 2001 bytes
	// with its zero.
	const std::string longText(2000, 'x');
	// The last piece of the third text is a literal of its own because "e" is a hex digit: written
	// together, the escape would read as \x9fe and not as the byte 9f followed by a letter.
	const char* texts[] = {"", "New Event", "K\xc3\xb6ln \xe2\x80\x93 Stra\xc3\x9f" "e",
		"line one\nline two\tend", longText.c_str()};
	for (const char* text : texts) {
		// Cut to 20 bytes so that the 2000-character text does not flood a failure message.
		SCOPED_TRACE(std::string(text).substr(0, 20));
		ASSERT_EQ(WriteTextAttr(&fFile, E_DESCRIPTION, text), B_OK);
		type_code type = 0;
		std::vector<uint8> raw = RawAttr(E_DESCRIPTION, &type);
		EXPECT_EQ(type, B_STRING_TYPE);
		// The terminating zero is part of the stored value: "New Event" takes 10 bytes and the
		// empty text takes 1, so an empty text is still an attribute with content.
		ASSERT_EQ(raw.size(), strlen(text) + 1);
		EXPECT_EQ(raw.back(), 0);
		EXPECT_EQ(memcmp(raw.data(), text, strlen(text)), 0);

		// Starts non-empty so that reading the empty text has to clear the string; a reader that
		// left it alone would fail here.
		std::string back = "stale";
		EXPECT_EQ(ReadTextAttr(&fFile, E_DESCRIPTION, &back), B_OK);
		EXPECT_EQ(back, text);
	}
	// A null text is stored like the empty one, as a single zero byte, and is not an error.
	EXPECT_EQ(WriteTextAttr(&fFile, E_WARN, nullptr), B_OK);
	EXPECT_EQ(RawAttr(E_WARN).size(), 1u);
}

TEST_F(EventFileTest, TextReadersRefuseWhatIsNotText)
{
	// A failed read must leave the caller's string alone. "kept" is looked for after a missing
	// attribute and again after one of the wrong type.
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
	// Nine bytes with a zero in the fifth place: the text ends at the first zero, whatever the
	// stored size says.
	ASSERT_EQ(fFile.WriteAttr(E_LOCATION, B_STRING_TYPE, 0, "Room\0junk", 9), 9);
	EXPECT_EQ(ReadTextAttr(&fFile, E_LOCATION, &text), B_OK);
	EXPECT_EQ(text, "Room");
	// An attribute that exists with no bytes reads as an empty text with B_OK, unlike a missing
	// attribute, which is an error.
	ASSERT_EQ(fFile.WriteAttr(E_LOCATION, B_STRING_TYPE, 0, "", 0), 0);
	EXPECT_EQ(ReadTextAttr(&fFile, E_LOCATION, &text), B_OK);
	EXPECT_EQ(text, "");

	EXPECT_EQ(ReadTextAttr(&fFile, E_SUMMARY, nullptr), B_BAD_VALUE);
	EXPECT_EQ(WriteTextAttr(nullptr, E_SUMMARY, "x"), B_BAD_VALUE);
}

TEST_F(EventFileTest, TimeAttributesAreFourLittleEndianBytes)
{
	// Each moment is paired with its stored bytes, lowest byte first: kTestNow is 0x49b61e00 and
	// is stored as 00 1e b6 49. Negative moments are legal, and both ends of the signed 32-bit
	// range must fit. kNoRuleAlert has the same bytes as INT32_MAX, so "no occurrence" can be
	// stored like an ordinary time.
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

		// A value that none of the cases uses, so a read that reports B_OK without setting the
		// result is noticed.
		time_t back = 12345;
		EXPECT_EQ(ReadTimeAttr(&fFile, E_NEXTA, &back), B_OK);
		EXPECT_EQ(back, c.moment);
	}
}

TEST_F(EventFileTest, MomentsBeyondFourBytesAreRefusedNotWrapped)
{
	// A good value is stored first, so the loop can show that a refused write leaves the earlier
	// one in place.
	ASSERT_EQ(WriteTimeAttr(&fFile, E_STIME, kTestNow), B_OK);
	// Moments just outside the signed 32-bit range at either end, and some far outside. Cut to
	// four bytes, INT32_MAX + 1 would turn into INT32_MIN, a date in 1901.
	const time_t tooFar[] = {time_t(INT32_MAX) + 1, time_t(INT32_MIN) - 1,
		time_t(4102444800LL) /* 2100-01-01 */, time_t(INT32_MAX) + time_t(kTestNow),
		time_t(-4102444800LL)};
	for (time_t moment : tooFar) {
		SCOPED_TRACE(std::to_string((long long)moment));
		EXPECT_EQ(WriteTimeAttr(&fFile, E_STIME, moment), B_BAD_VALUE);
		time_t back = 0;
		EXPECT_EQ(ReadTimeAttr(&fFile, E_STIME, &back), B_OK);
		EXPECT_EQ(back, kTestNow);

		// E_ETIME has never been written here, so a refused write must not leave a new attribute
		// behind either.
		EXPECT_EQ(WriteTimeAttr(&fFile, E_ETIME, moment), B_BAD_VALUE);
		attr_info info = {};
		EXPECT_NE(fFile.GetAttrInfo(E_ETIME, &info), B_OK);
	}
}

TEST_F(EventFileTest, TimeReadersRefuseWhatIsNotATime)
{
	// 99 marks an untouched result: failed reads must not change the caller's value.
	time_t moment = 99;
	EXPECT_NE(ReadTimeAttr(&fFile, E_STIME, &moment), B_OK);
	EXPECT_EQ(moment, 99);

	// The number is a valid moment and has the right size, so the type alone must cause the
	// refusal.
	int32 number = int32(kTestNow);
	ASSERT_EQ(fFile.WriteAttr(E_STIME, B_INT32_TYPE, 0, &number, 4), 4);
	EXPECT_EQ(ReadTimeAttr(&fFile, E_STIME, &moment), B_BAD_TYPE);

	// Here the type is right and the size is wrong, which is reported as B_BAD_DATA and not as
	// B_BAD_TYPE.
	ASSERT_EQ(fFile.WriteAttr(E_STIME, B_TIME_TYPE, 0, "\x01\x02", 2), 2);
	EXPECT_EQ(ReadTimeAttr(&fFile, E_STIME, &moment), B_BAD_DATA);
	EXPECT_EQ(moment, 99);

	// An 8-byte time from a 64-bit writer, within the 4-byte range.
	const uint8 wide[8] = {0x00, 0x1e, 0xb6, 0x49, 0, 0, 0, 0};
	ASSERT_EQ(fFile.WriteAttr(E_STIME, B_TIME_TYPE, 0, wide, 8), 8);
	EXPECT_EQ(ReadTimeAttr(&fFile, E_STIME, &moment), B_OK);
	EXPECT_EQ(moment, kTestNow);
}

// The size tells the form: 4 and 8 bytes (little-endian) are times, any other size is not
// read as one, so a future moment never reads as a cut-off past one.
TEST_F(EventFileTest, TimeValuesOfFourAndEightBytesOnly)
{
	// Builds the lowest size bytes of value, lowest first. The shift works on the unsigned form,
	// so negative values give their two's complement bytes: -86400 begins 80 ae fe ff.
	auto little = [](int64 value, size_t size) {
		std::string bytes;
		for (size_t i = 0; i < size; i++)
			bytes.push_back(char(uint64(value) >> (8 * i)));
		return bytes;
	};
	// Its low four bytes equal those of kTestNow. A reader that took just four of the eight bytes
	// would return kTestNow, and the case below would fail.
	const int64 farFuture = int64(kTestNow) + (int64(1) << 32);
	struct {
		const char* what;
		std::string bytes;
		status_t status;
		time_t moment;
	} cases[] = {
		{"4 bytes", little(kTestNow, 4), B_OK, kTestNow},
		{"8 bytes", little(kTestNow + 3600, 8), B_OK, kTestNow + 3600},
		{"8 bytes beyond 32 bits", little(farFuture, 8), B_OK, time_t(farFuture)},
		{"8 bytes before the epoch", little(-86400, 8), B_OK, -86400},
		{"5 bytes", little(kTestNow, 4) + '\x01', B_BAD_DATA, 99},
		{"12 bytes", little(kTestNow, 8) + little(0, 4), B_BAD_DATA, 99},
		{"no bytes", std::string(), B_BAD_DATA, 99},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(fFile.WriteAttr(E_NEXTA, B_TIME_TYPE, 0, c.bytes.data(), c.bytes.size()),
			ssize_t(c.bytes.size()));
		// The refused sizes expect 99 back, which means the result was left untouched.
		time_t moment = 99;
		EXPECT_EQ(ReadTimeAttr(&fFile, E_NEXTA, &moment), c.status);
		EXPECT_EQ(moment, c.moment);
	}
}

// Four processes rewrite one event's text with values of changing length while two read it:
// every text read is one that a writer wrote, whole.
TEST_F(EventFileTest, TextReadWhileOthersWriteIsNeverTorn)
{
	constexpr int kWriters = 4;
	constexpr int kReaders = 2;
	constexpr int kReadsEach = 10000;
	// "w<writer>n<number>l<length>:" then one letter up to the length; 100 to 2999 bytes, so
	// values cross the first read's buffer both ways.
	auto text = [](int writer, int number) {
		// The two factors spread the lengths, so successive writes shrink and grow the value. For
		// writer 0 and number 1, 7919 % 2900 is 2119, which gives 2219 bytes; number 2 gives 1438.
		size_t length = 100 + size_t(number * 7919 + writer * 104729) % 2900;
		std::string value = "w" + std::to_string(writer) + "n" + std::to_string(number) + "l"
			+ std::to_string(length) + ":";
		value.resize(length, char('a' + (writer * 7 + number) % 26));
		return value;
	};
	// The text is a function of its writer and number, so it can be rebuilt from its own header
	// and compared in full. A header from one write followed by the tail of another, or a wrong
	// length, does not match.
	auto whole = [&](const std::string& value) {
		int writer = -1, number = -1;
		if (sscanf(value.c_str(), "w%dn%d", &writer, &number) != 2)
			return false;
		return value == text(writer, number);
	};
	// Gives the readers a valid text before any writer has run. The writer number kWriters belongs
	// to no child, since those count from 0 to 3.
	ASSERT_EQ(WriteTextAttr(&fFile, E_DESCRIPTION, text(kWriters, 0).c_str()), B_OK);

	std::vector<pid_t> writers;
	for (int w = 0; w < kWriters; w++) {
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			// Each child opens the file by its path, so it does not work through the open file
			// inherited from the parent.
			BNode node(fPath.c_str());
			// Runs until the parent kills it, so that writing goes on for as long as the readers
			// need. The child leaves early just when a write fails.
			for (int n = 1;; n++) {
				if (WriteTextAttr(&node, E_DESCRIPTION, text(w, n).c_str()) != B_OK)
					_exit(1);
			}
		}
		writers.push_back(child);
	}
	std::vector<pid_t> readers;
	for (int r = 0; r < kReaders; r++) {
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			BNode node(fPath.c_str());
			int torn = 0;
			for (int i = 0; i < kReadsEach; i++) {
				std::string value;
				// A failed read counts as torn too: the attribute must stay readable while it is
				// being replaced.
				if (ReadTextAttr(&node, E_DESCRIPTION, &value) != B_OK || !whole(value))
					torn++;
			}
			// _exit ends the child without running the parent's test teardown or flushing its
			// copied output buffers. The exit code carries the result back to the parent.
			_exit(torn == 0 ? 0 : 2);
		}
		readers.push_back(child);
	}
	for (pid_t reader : readers) {
		int status = 0;
		ASSERT_EQ(waitpid(reader, &status, 0), reader);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
			<< "a reader saw a text no writer wrote";
	}
	for (pid_t writer : writers) {
		// WNOHANG makes waitpid return 0 while the child is still running.
		int status = 0;
		// Still writing: a writer that stopped early failed a write.
		EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0);
		// The writers never stop by themselves. The second waitpid collects the killed child, so
		// no zombie stays behind.
		kill(writer, SIGKILL);
		waitpid(writer, &status, 0);
	}
	// SIGKILL can strike a writer at any point of a write, and what remains in the file must still
	// be a whole text.
	std::string last;
	ASSERT_EQ(ReadTextAttr(&fFile, E_DESCRIPTION, &last), B_OK);
	EXPECT_TRUE(whole(last));
}

TEST(EventFileFlags, FromTheDescription)
{
	// A link sets the second character to U and an attendee sets the fourth to M, independently of
	// each other. The match is on exact letters: "HTTP:" and "attendee" do not count, nor does
	// "https:", which does not contain "http:".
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
	// "/boot/homestead" and "/boot/home-old" begin with the same letters as "/boot/home", so a
	// plain prefix comparison without the following slash would take them for the home folder.
	const char* folders[] = {"/boot/home/events", "/boot/home/notes/2009", "/boot/homestead",
		"/boot/home-old", "/boot/system/data"};
	for (const char* folder : folders)
		ASSERT_EQ(create_directory(folder, 0755), B_OK) << folder;
	// A leading dot together with three trailing numbers marks a leftover of a save. The last
	// three cases have just part of that pattern, and they still count as events.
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
		// What a save that died left before its rename would ring a second time.
		{"/boot/home/events/.Meeting.4711.4712.3", false},
		{"/boot/home/events/.Meeting", true},
		{"/boot/home/events/.Meeting.2010", true},
		{"/boot/home/events/Meeting.1.2.3", true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.path);
		// Creates the file first, so that the entry names something that exists.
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
