/*
 * Checks the flattened form of BMessage in both directions, through buffers and through streams.
 * Messages built with the normal calls are flattened, read back and flattened again, and the bytes
 * are compared. A small byte builder writes the same layout by hand, both to pin it down and to
 * produce input with one chosen defect. Refused input must leave the target message as it was, so
 * those tests fill the target first and look at it again afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DataIO.h"
#include "Message.h"

namespace {

const uint32 kCode = 'abcd';
const uint32 kKeep = 'keep';

// Sizes the buffer by FlattenedSize exactly, so a size that is too small shows up as a failed
// Flatten. Comparing two results compares what, fields and order at once.
std::string Flat(const BMessage& message)
{
	std::string bytes(static_cast<size_t>(message.FlattenedSize()), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	return bytes;
}

// Builds one message with a field for each type the round trip checks. Several names hold more
// than one value, so that lookups by index are covered too.
BMessage EveryType()
{
	BMessage m('Evnt');
	m.AddInt8("i8", -8);
	m.AddUInt8("u8", 200);
	m.AddInt16("i16", -1600);
	m.AddUInt16("u16", 60000);
	m.AddInt32("i32", -32);
	m.AddInt32("i32", 32);
	m.AddUInt32("u32", 0xfeedf00d);
	m.AddInt64("i64", -1236672000000000LL);
	m.AddUInt64("u64", UINT64_MAX);
	m.AddBool("bool", true);
	m.AddBool("bool", false);
	m.AddFloat("float", 9.5f);
	m.AddDouble("double", 1.0 / 3.0);
	m.AddString("string", "Dentist");
	m.AddString("string", "");
	// The literal is split because "e" is a hex digit and would otherwise be read as part of the
	// \x9f escape.
	m.AddString("string", BString("Gr\xc3\xbc\xc3\x9f" "e"));
	m.AddPoint("point", BPoint(12, -3));
	m.AddRect("rect", BRect(0, 0, 15, 15));
	m.AddColor("color", make_color(10, 10, 250));
	int local = 0;
	// The address of a local differs between runs and is dead after the return, so it may only be
	// compared, not followed. Byte comparisons must therefore use one built message, not two calls
	// of this function.
	m.AddPointer("pointer", &local);
	entry_ref ref;
	ref.SetPath("/boot/home/events/Dentist");
	m.AddRef("ref", &ref);
	// This ref has node numbers and a name but no path, unlike the one above.
	entry_ref bare(3, 4, "leaf only");
	m.AddRef("ref", &bare);
	const char raw[] = {0, 1, 2, 3, 4, 5, 6};
	// The final false marks the values as not of fixed size; the "time" values below leave it out
	// and are expected to report fixed.
	m.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), false);
	m.AddData("time", B_TIME_TYPE, raw, 4);
	m.AddData("time", B_TIME_TYPE, raw + 1, 4);
	BMessage child('chld');
	child.AddString("label", "inner");
	BMessage grandchild('gchd');
	grandchild.AddRef("where", &ref);
	child.AddMessage("grand", &grandchild);
	m.AddMessage("child", &child);
	m.AddMessage("child", &grandchild);
	BMessage empty;
	m.AddMessage("empty", &empty);
	return m;
}

TEST(MessageFlatten, EveryTypeRoundTrips)
{
	BMessage original = EveryType();
	std::string bytes = Flat(original);
	EXPECT_EQ(ssize_t(bytes.size()), original.FlattenedSize());

	BMessage back;
	ASSERT_EQ(back.Unflatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	EXPECT_EQ(back.what, uint32('Evnt'));
	// Flattening the copy must give identical bytes, which also covers fields not looked up one by
	// one below.
	EXPECT_EQ(Flat(back), bytes);

	EXPECT_EQ(back.GetInt8("i8", 0), -8);
	EXPECT_EQ(back.GetUInt8("u8", 0), 200);
	EXPECT_EQ(back.GetInt16("i16", 0), -1600);
	EXPECT_EQ(back.GetUInt16("u16", 0), 60000);
	EXPECT_EQ(back.GetInt32("i32", 1, 0), 32);
	EXPECT_EQ(back.GetUInt32("u32", 0), 0xfeedf00du);
	EXPECT_EQ(back.GetInt64("i64", 0), -1236672000000000LL);
	EXPECT_EQ(back.GetUInt64("u64", 0), UINT64_MAX);
	EXPECT_TRUE(back.GetBool("bool", 0, false));
	EXPECT_FALSE(back.GetBool("bool", 1, true));
	EXPECT_EQ(back.GetFloat("float", 0), 9.5f);
	EXPECT_EQ(back.GetDouble("double", 0), 1.0 / 3.0);
	EXPECT_STREQ(back.GetString("string", 0, nullptr), "Dentist");
	EXPECT_STREQ(back.GetString("string", 1, nullptr), "");
	EXPECT_STREQ(back.GetString("string", 2, nullptr), "Gr\xc3\xbc\xc3\x9f" "e");
	EXPECT_EQ(back.GetPoint("point", BPoint()), BPoint(12, -3));
	EXPECT_EQ(back.GetRect("rect", BRect()), BRect(0, 0, 15, 15));
	EXPECT_EQ(back.GetColor("color", rgb_color()), make_color(10, 10, 250));
	EXPECT_NE(back.GetPointer("pointer", nullptr), nullptr);

	entry_ref ref;
	ASSERT_EQ(back.FindRef("ref", &ref), B_OK);
	EXPECT_STREQ(ref.Path(), "/boot/home/events/Dentist");
	EXPECT_STREQ(ref.name, "Dentist");
	ASSERT_EQ(back.FindRef("ref", 1, &ref), B_OK);
	EXPECT_STREQ(ref.name, "leaf only");
	EXPECT_EQ(ref.device, dev_t(3));
	EXPECT_EQ(ref.directory, ino_t(4));

	const void* data;
	ssize_t size;
	ASSERT_EQ(back.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 7);
	ASSERT_EQ(back.FindData("time", B_TIME_TYPE, 1, &data, &size), B_OK);
	EXPECT_EQ(size, 4);
	// The second value was taken from raw + 1, so it starts with 1.
	EXPECT_EQ(static_cast<const char*>(data)[0], 1);
	bool fixed;
	type_code type;
	back.GetInfo("time", &type, &fixed);
	EXPECT_TRUE(fixed);

	BMessage child;
	ASSERT_EQ(back.FindMessage("child", &child), B_OK);
	EXPECT_EQ(child.what, uint32('chld'));
	EXPECT_STREQ(child.GetString("label"), "inner");
	BMessage grandchild;
	ASSERT_EQ(child.FindMessage("grand", &grandchild), B_OK);
	ASSERT_EQ(grandchild.FindRef("where", &ref), B_OK);
	EXPECT_STREQ(ref.Path(), "/boot/home/events/Dentist");
	// Starts with another what, so the 0 checked below must come from the stored message.
	BMessage empty('xxxx');
	ASSERT_EQ(back.FindMessage("empty", &empty), B_OK);
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_EQ(empty.what, 0u);
}

TEST(MessageFlatten, StreamsThroughDataIO)
{
	BMessage original = EveryType();
	BMallocIO stream;
	ssize_t written = 0;
	ASSERT_EQ(original.Flatten(&stream, &written), B_OK);
	EXPECT_EQ(written, original.FlattenedSize());
	// Two messages back to back come out one at a time.
	BMessage second('2nd ');
	second.AddInt32("n", 2);
	ASSERT_EQ(second.Flatten(&stream), B_OK);

	// Both messages were written in sequence, so reading starts over from the beginning. Each
	// Unflatten must stop exactly at its message's end, or the next one would not be found.
	stream.Seek(0, SEEK_SET);
	BMessage first;
	ASSERT_EQ(first.Unflatten(&stream), B_OK);
	EXPECT_EQ(Flat(first), Flat(original));
	BMessage next;
	ASSERT_EQ(next.Unflatten(&stream), B_OK);
	EXPECT_EQ(next.GetInt32("n", 0), 2);
	BMessage none;
	// The stream is used up, and finding no message there counts as bad data.
	EXPECT_EQ(none.Unflatten(&stream), B_BAD_DATA);
}

TEST(MessageFlatten, RefusesTooSmallBufferAndNullArguments)
{
	BMessage m(kCode);
	m.AddString("s", "text");
	std::vector<char> buffer(size_t(m.FlattenedSize()));
	// One byte less than needed is already refused.
	EXPECT_EQ(m.Flatten(buffer.data(), ssize_t(buffer.size()) - 1), B_BAD_VALUE);
	EXPECT_EQ(m.Flatten(static_cast<char*>(nullptr), 100), B_BAD_VALUE);
	EXPECT_EQ(m.Unflatten(static_cast<const char*>(nullptr), 10), B_BAD_VALUE);
	EXPECT_EQ(m.Unflatten(buffer.data(), -1), B_BAD_VALUE);
}

TEST(MessageFlatten, IgnoresBytesAfterTheMessage)
{
	BMessage m(kCode);
	m.AddInt32("n", 1);
	// The total in the header tells where the message ends, so a buffer may be longer than it.
	std::string bytes = Flat(m) + "trailing";
	BMessage back;
	ASSERT_EQ(back.Unflatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	EXPECT_EQ(back.GetInt32("n", 0), 1);
}

TEST(MessageFlatten, EveryTruncationIsRefusedAndLeavesTheMessageAlone)
{
	std::string bytes = Flat(EveryType());
	BMessage target(kKeep);
	target.AddString("mine", "still here");
	const std::string before = Flat(target);
	// Tries each proper prefix, from no bytes to one byte short, as a buffer and as a stream. The
	// same target is reused throughout, so a single partial change would show in the final
	// comparison.
	for (size_t length = 0; length < bytes.size(); length++) {
		ASSERT_EQ(target.Unflatten(bytes.data(), ssize_t(length)), B_BAD_DATA) << length;
		BMemoryIO stream(bytes.data(), length);
		ASSERT_EQ(target.Unflatten(&stream), B_BAD_DATA) << length;
	}
	EXPECT_EQ(Flat(target), before);
}

// Builds flattened bytes by hand, little-endian, to say exactly what is wrong.
class Bytes {
public:
	// Low byte first: 0x01020304 becomes 04 03 02 01.
	Bytes& U32(uint32 value)
	{
		for (int i = 0; i < 4; i++)
			fData.push_back(char(value >> (8 * i)));
		return *this;
	}
	Bytes& U64(uint64 value)
	{
		for (int i = 0; i < 8; i++)
			fData.push_back(char(value >> (8 * i)));
		return *this;
	}
	Bytes& Raw(const std::string& text)
	{
		fData += text;
		return *this;
	}
	// Five 32-bit words, 20 bytes: magic, version 1, what, the total size and the field count. The
	// size is left 0 for Done to fill in.
	Bytes& Header(uint32 fields, uint32 what = 'test')
	{
		return Raw("ORVM").U32(1).U32(what).U32(0).U32(fields);
	}
	// Ends at the count; sizes and values are up to the caller. With flag 1 a single size precedes
	// the values (4, 7, -1 for two int32), with flag 0 the size stands before the value itself.
	Bytes& Field(type_code type, uint32 flags, const std::string& name, uint32 count)
	{
		return U32(type).U32(flags).U32(uint32(name.size())).Raw(name).U32(count);
	}
	std::string Plain() const { return fData; }
	// Writes the total size into the header (offset 12) unless told a size.
	std::string Done(int64 total = -1) const
	{
		std::string out = fData;
		uint32 size = total < 0 ? uint32(out.size()) : uint32(total);
		for (int i = 0; i < 4; i++)
			out[12 + i] = char(size >> (8 * i));
		return out;
	}

private:
	std::string fData;
};

// Device 1, directory 2, then name and path, each after its length and without a closing zero.
std::string Ref(const std::string& name, const std::string& path)
{
	Bytes b;
	b.U64(1).U64(2).U32(uint32(name.size())).Raw(name).U32(uint32(path.size())).Raw(path);
	return b.Plain();
}

// Wraps an empty message the given number of times. Each level adds 41 bytes: 20 of header, 17 of
// field with its one-letter name, and 4 for the value size. Nested(0) is thus 20 bytes and
// Nested(1) is 61.
std::string Nested(int levels)
{
	std::string inner = Bytes().Header(0, 'deep').Done();
	for (int i = 0; i < levels; i++) {
		inner = Bytes().Header(1, 'deep').Field(B_MESSAGE_TYPE, 0, "m", 1)
			.U32(uint32(inner.size())).Raw(inner).Done();
	}
	return inner;
}

// The bytes come from a function, so they are built when the case runs, not with the table.
struct MalformedCase {
	const char* label;
	std::function<std::string()> bytes;
};

class MalformedMessage : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedMessage, IsRefusedCleanly)
{
	std::string bytes = GetParam().bytes();
	BMessage m(kKeep);
	m.AddInt32("mine", 1);
	status_t status = m.Unflatten(bytes.data(), ssize_t(bytes.size()));
	// Either code will do for a buffer; what counts is that the input is refused and the target
	// keeps its what and its field. The stream below only has to fail.
	EXPECT_TRUE(status == B_BAD_DATA || status == B_BAD_VALUE) << GetParam().label << ": "
		<< status;
	EXPECT_EQ(m.what, kKeep);
	EXPECT_EQ(m.GetInt32("mine", 0), 1);
	BMemoryIO stream(bytes.data(), bytes.size());
	EXPECT_NE(m.Unflatten(&stream), B_OK) << GetParam().label;
}

// A bare header is 20 bytes, so totals of 21 and 19 miss it by one on either side.
const MalformedCase kMalformed[] = {
	{"empty input", [] { return std::string(); }},
	{"wrong magic", [] { return Bytes().Raw("XRVM").U32(1).U32(0).U32(20).U32(0).Done(); }},
	{"unknown version", [] { return Bytes().Raw("ORVM").U32(2).U32(0).U32(20).U32(0).Done(); }},
	{"total beyond input", [] { return Bytes().Header(0).Done(21); }},
	{"total smaller than header", [] { return Bytes().Header(0).Done(19); }},
	{"total cuts a field", [] {
		// The full message is 20 + 17 + 4 + 4 = 45 bytes; a total of 30 ends in the middle of the
		// field.
		return Bytes().Header(1).Field(B_INT32_TYPE, 1, "n", 1).U32(4).U32(7).Done(30);
	}},
	{"bytes left inside total", [] { return Bytes().Header(0).Raw("junk").Done(); }},
	{"huge field count", [] { return Bytes().Header(0xffffffff).Done(); }},
	{"field count beyond fields", [] {
		// Two fields are announced but only one follows.
		return Bytes().Header(2).Field(B_INT32_TYPE, 1, "n", 1).U32(4).U32(7).Done();
	}},
	{"unknown flag", [] {
		// 3 sets a second bit beside the fixed-size flag.
		return Bytes().Header(1).Field(B_INT32_TYPE, 3, "n", 1).U32(4).U32(7).Done();
	}},
	{"huge name length", [] {
		// A length this close to 2^32 would wrap if added to an offset in 32 bits.
		return Bytes().Header(1).U32(B_INT32_TYPE).U32(1).U32(0xfffffff0).Raw("n").Done();
	}},
	{"zero in name", [] {
		// The explicit length 3 keeps the zero; a plain literal would end at "a".
		return Bytes().Header(1).Field(B_INT32_TYPE, 1, std::string("a\0b", 3), 1).U32(4)
			.U32(7).Done();
	}},
	{"duplicate names", [] {
		return Bytes().Header(2).Field(B_INT32_TYPE, 1, "n", 1).U32(4).U32(7)
			.Field(B_INT32_TYPE, 1, "n", 1).U32(4).U32(8).Done();
	}},
	{"zero count", [] { return Bytes().Header(1).Field(B_INT32_TYPE, 1, "n", 0).U32(4).Done(); }},
	{"huge fixed count", [] {
		return Bytes().Header(1).Field(B_RAW_TYPE, 1, "n", 0x7fffffff).U32(1).Raw("abcd").Done();
	}},
	{"count above int32", [] {
		// 0x80000000 is one more than the largest int32.
		return Bytes().Header(1).Field(B_RAW_TYPE, 1, "n", 0x80000000).U32(1).Raw("abcd").Done();
	}},
	{"fixed count times size overflows", [] {
		// The product is 2^60 + 2^30; in 32 bits only 2^30 would be left of it.
		return Bytes().Header(1).Field(B_RAW_TYPE, 1, "n", 0x40000001).U32(0x40000000)
			.Raw("abcd").Done();
	}},
	{"zero fixed size", [] {
		// A million values of size 0 need no bytes, so comparing with the remaining input cannot
		// catch this.
		return Bytes().Header(1).Field(B_RAW_TYPE, 1, "n", 1000000).U32(0).Done();
	}},
	{"huge variable count", [] {
		return Bytes().Header(1).Field(B_RAW_TYPE, 0, "n", 0x7fffffff).U32(0).Done();
	}},
	{"huge value size", [] {
		return Bytes().Header(1).Field(B_RAW_TYPE, 0, "n", 1).U32(0xffffffff).Raw("ab").Done();
	}},
	{"int32 of three bytes", [] {
		return Bytes().Header(1).Field(B_INT32_TYPE, 1, "n", 1).U32(3).Raw("abc").Done();
	}},
	{"rect of eight bytes", [] {
		// A rect is four floats, 16 bytes.
		return Bytes().Header(1).Field(B_RECT_TYPE, 0, "r", 1).U32(8).U64(0).Done();
	}},
	{"string without zero", [] {
		return Bytes().Header(1).Field(B_STRING_TYPE, 0, "s", 1).U32(3).Raw("abc").Done();
	}},
	{"empty string value", [] {
		// Even "" is stored with its closing zero, so a string value has at least one byte.
		return Bytes().Header(1).Field(B_STRING_TYPE, 0, "s", 1).U32(0).Done();
	}},
	{"ref cut short", [] {
		std::string ref = Ref("x", "/boot/x");
		// The value size below is taken after the cut, so only the path length inside the ref is
		// wrong.
		ref.resize(ref.size() - 1);
		return Bytes().Header(1).Field(B_REF_TYPE, 0, "r", 1).U32(uint32(ref.size())).Raw(ref)
			.Done();
	}},
	{"ref name not the path's leaf", [] {
		// The path ends in "x" while the name says "other"; the two must agree.
		std::string ref = Ref("other", "/boot/home/x");
		return Bytes().Header(1).Field(B_REF_TYPE, 0, "r", 1).U32(uint32(ref.size())).Raw(ref)
			.Done();
	}},
	{"ref with huge name length", [] {
		std::string ref = Bytes().U64(1).U64(2).U32(0xfffffff0).Raw("x").Plain();
		return Bytes().Header(1).Field(B_REF_TYPE, 0, "r", 1).U32(uint32(ref.size())).Raw(ref)
			.Done();
	}},
	{"ref with zero in path", [] {
		// Name and leaf are both "x" and the lengths fit, which leaves the zero as the only
		// defect.
		std::string ref = Ref("x", std::string("/boot\0/x", 8));
		return Bytes().Header(1).Field(B_REF_TYPE, 0, "r", 1).U32(uint32(ref.size())).Raw(ref)
			.Done();
	}},
	{"nested message not a message", [] {
		// Just the magic, 4 of the 20 bytes a header needs.
		return Bytes().Header(1).Field(B_MESSAGE_TYPE, 0, "m", 1).U32(4).Raw("ORVM").Done();
	}},
	{"nested message with trailing bytes", [] {
		// The value has 22 bytes but the inner total says 20. Extra bytes are accepted after an
		// outer message, not inside a field.
		std::string inner = Bytes().Header(0).Done() + "xx";
		return Bytes().Header(1).Field(B_MESSAGE_TYPE, 0, "m", 1).U32(uint32(inner.size()))
			.Raw(inner).Done();
	}},
	{"nested message malformed inside", [] {
		// The outer message is well formed; the defect is an int32 of two bytes one level down, so
		// the check has to reach into nested messages.
		std::string inner = Bytes().Header(1).Field(B_INT32_TYPE, 1, "n", 1).U32(2).Raw("ab")
			.Done();
		return Bytes().Header(1).Field(B_MESSAGE_TYPE, 0, "m", 1).U32(uint32(inner.size()))
			.Raw(inner).Done();
	}},
	{"nesting one level too deep", [] { return Nested(BMessage::kMaxNestingDepth + 1); }},
	{"nesting far too deep", [] { return Nested(1000); }},
};

INSTANTIATE_TEST_SUITE_P(Table, MalformedMessage, testing::ValuesIn(kMalformed));

// Compares with hand-built bytes, since a round trip alone would still pass if writer and reader
// changed together.
TEST(MessageFlatten, HandMadeBytesMatchTheWrittenForm)
{
	// Guards the documented layout: a reader written from the document must agree.
	std::string expected = Bytes().Header(2, kCode)
		.Field(B_INT32_TYPE, 1, "n", 2).U32(4).U32(7).U32(0xffffffff)
		.Field(B_STRING_TYPE, 0, "s", 1).U32(3).Raw(std::string("hi\0", 3))
		.Done();
	BMessage m(kCode);
	m.AddInt32("n", 7);
	// Stored as 0xffffffff, the second value behind the single size of 4.
	m.AddInt32("n", -1);
	m.AddString("s", "hi");
	EXPECT_EQ(Flat(m), expected);
	EXPECT_EQ(Flat(EveryType()).substr(0, 4), "ORVM");
}

TEST(MessageFlatten, HandMadeRefIsAccepted)
{
	// Differs from the refused refs only in that name, path and lengths agree, so those refusals
	// are not due to the hand-built form.
	std::string ref = Ref("x", "/boot/home/x");
	std::string bytes = Bytes().Header(1).Field(B_REF_TYPE, 0, "r", 1).U32(uint32(ref.size()))
		.Raw(ref).Done();
	BMessage m;
	ASSERT_EQ(m.Unflatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	entry_ref found;
	ASSERT_EQ(m.FindRef("r", &found), B_OK);
	EXPECT_STREQ(found.Path(), "/boot/home/x");
	EXPECT_EQ(found.device, dev_t(1));
	EXPECT_EQ(found.directory, ino_t(2));
}

TEST(MessageFlatten, NestingAtTheLimitIsAccepted)
{
	// The table above refuses one level more, so together they fix the exact limit.
	std::string bytes = Nested(BMessage::kMaxNestingDepth);
	BMessage m;
	ASSERT_EQ(m.Unflatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	EXPECT_EQ(Flat(m), bytes);
}

TEST(MessageFlatten, StreamWithAHugeClaimedSizeEndsCleanly)
{
	// Claims almost 4 GiB while the stream holds 20 bytes; the read must end in an error when the
	// bytes run out.
	std::string bytes = Bytes().Header(0).Done(0xfffffff0);
	BMemoryIO stream(bytes.data(), bytes.size());
	BMessage m;
	EXPECT_EQ(m.Unflatten(&stream), B_BAD_DATA);
}

}  // namespace
