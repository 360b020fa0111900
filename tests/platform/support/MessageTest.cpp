/*
 * Exercises a message container that stores typed values under names. One parameterized test runs
 * over a table of cases, each hiding the typed add, find and replace calls of one value family
 * behind three function objects, which pick a sample value by number, 0 or 1. The other tests
 * build their own messages and check error codes, defaults, removal, raw data, copying, nesting,
 * merging and printing. No message is shared between tests, but the steps inside a test depend on
 * each other: later expectations count on the fields that earlier calls added, replaced or
 * removed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "Message.h"

namespace {

// A multi-character literal is an int whose value the implementation chooses, so the tests compare
// these constants with themselves and not with a written-out number.
const uint32 kOriginal = 'orig';
const uint32 kFirst = 'frst';
const uint32 kSecond = 'scnd';

// One typed family: add two values under one name, then read them back through Find,
// Get, Has and Replace, and check the type guard.
struct TypedCase {
	// Becomes the suffix of the generated test name, so it must be unique in the table and hold
	// only letters, digits and underscores.
	const char* label;
	// The code that HasData and GetInfo are expected to report for this family's fields.
	type_code type;
	std::function<status_t(BMessage&, const char*, int)> add;       // adds value number n
	// Gives false both when the find fails and when it yields another value, so one function
	// serves for positive and negative checks.
	std::function<bool(const BMessage&, const char*, int32, int)> matches;  // index holds value n
	// Index and value number are separate, so a test can put value 1 into slot 0 and see that the
	// slot really changed.
	std::function<status_t(BMessage&, const char*, int32, int)> replace;
};

// T is named at each call, which turns plain literals such as -5 into the field's type before they
// are stored. The three member pointers are deduced instead, and deduction cannot choose from an
// overload set; that is why the callers cast the find and replace pointers to the indexed
// signature.
template <typename T, typename Add, typename Find, typename Replace>
TypedCase Family(const char* label, type_code type, T first, T second, Add add, Find find,
	Replace replace)
{
	// Number 0 selects the first sample and any other number the second. Both are captured by
	// value because the closure outlives this call.
	auto value = [first, second](int n) { return n == 0 ? first : second; };
	// The lambdas copy the value picker and the member pointers, so a returned case holds no
	// reference to Family's parameters.
	return TypedCase{label, type,
		[=](BMessage& m, const char* name, int n) { return (m.*add)(name, value(n)); },
		[=](const BMessage& m, const char* name, int32 index, int n) {
			T out{};
			// The status is tested before the value. Otherwise a failed find could pass as a match
			// where the wanted sample equals the zero-initialized result, as with uint8 0 or bool
			// false.
			return (m.*find)(name, index, &out) == B_OK && out == value(n);
		},
		[=](BMessage& m, const char* name, int32 index, int n) {
			return (m.*replace)(name, index, value(n));
		}};
}

// Builds the table. Many samples sit where a wrong width or sign would show: 4000000000 does not
// fit a signed 32-bit integer, INT64_MIN does not fit 32 bits, and 1e300 is beyond the range of a
// float. Fractions such as 1.5, -0.25 and 4.5 are exact in binary, so comparing them with == is
// sound.
std::vector<TypedCase> Families()
{
	using M = BMessage;
	return {
		Family<int8>("int8", B_INT8_TYPE, -5, 100, &M::AddInt8,
			static_cast<status_t (M::*)(const char*, int32, int8*) const>(&M::FindInt8),
			static_cast<status_t (M::*)(const char*, int32, int8)>(&M::ReplaceInt8)),
		Family<uint8>("uint8", B_UINT8_TYPE, 0, 255, &M::AddUInt8,
			static_cast<status_t (M::*)(const char*, int32, uint8*) const>(&M::FindUInt8),
			static_cast<status_t (M::*)(const char*, int32, uint8)>(&M::ReplaceUInt8)),
		Family<int16>("int16", B_INT16_TYPE, -30000, 12, &M::AddInt16,
			static_cast<status_t (M::*)(const char*, int32, int16*) const>(&M::FindInt16),
			static_cast<status_t (M::*)(const char*, int32, int16)>(&M::ReplaceInt16)),
		Family<uint16>("uint16", B_UINT16_TYPE, 65535, 1, &M::AddUInt16,
			static_cast<status_t (M::*)(const char*, int32, uint16*) const>(&M::FindUInt16),
			static_cast<status_t (M::*)(const char*, int32, uint16)>(&M::ReplaceUInt16)),
		Family<int32>("int32", B_INT32_TYPE, INT32_MIN, 42, &M::AddInt32,
			static_cast<status_t (M::*)(const char*, int32, int32*) const>(&M::FindInt32),
			static_cast<status_t (M::*)(const char*, int32, int32)>(&M::ReplaceInt32)),
		Family<uint32>("uint32", B_UINT32_TYPE, 4000000000u, 7, &M::AddUInt32,
			static_cast<status_t (M::*)(const char*, int32, uint32*) const>(&M::FindUInt32),
			static_cast<status_t (M::*)(const char*, int32, uint32)>(&M::ReplaceUInt32)),
		Family<int64>("int64", B_INT64_TYPE, INT64_MIN, 1236672000000000LL, &M::AddInt64,
			static_cast<status_t (M::*)(const char*, int32, int64*) const>(&M::FindInt64),
			static_cast<status_t (M::*)(const char*, int32, int64)>(&M::ReplaceInt64)),
		Family<uint64>("uint64", B_UINT64_TYPE, UINT64_MAX, 3, &M::AddUInt64,
			static_cast<status_t (M::*)(const char*, int32, uint64*) const>(&M::FindUInt64),
			static_cast<status_t (M::*)(const char*, int32, uint64)>(&M::ReplaceUInt64)),
		Family<bool>("bool", B_BOOL_TYPE, true, false, &M::AddBool,
			static_cast<status_t (M::*)(const char*, int32, bool*) const>(&M::FindBool),
			static_cast<status_t (M::*)(const char*, int32, bool)>(&M::ReplaceBool)),
		Family<float>("float", B_FLOAT_TYPE, 1.5f, -0.25f, &M::AddFloat,
			static_cast<status_t (M::*)(const char*, int32, float*) const>(&M::FindFloat),
			static_cast<status_t (M::*)(const char*, int32, float)>(&M::ReplaceFloat)),
		Family<double>("double", B_DOUBLE_TYPE, 1e300, -2.5, &M::AddDouble,
			static_cast<status_t (M::*)(const char*, int32, double*) const>(&M::FindDouble),
			static_cast<status_t (M::*)(const char*, int32, double)>(&M::ReplaceDouble)),
		Family<BPoint>("point", B_POINT_TYPE, BPoint(1, 2), BPoint(-3, 4.5f), &M::AddPoint,
			static_cast<status_t (M::*)(const char*, int32, BPoint*) const>(&M::FindPoint),
			static_cast<status_t (M::*)(const char*, int32, const BPoint&)>(&M::ReplacePoint)),
		Family<BRect>("rect", B_RECT_TYPE, BRect(0, 0, 15, 15), BRect(10, 20, 30, 40),
			&M::AddRect,
			static_cast<status_t (M::*)(const char*, int32, BRect*) const>(&M::FindRect),
			static_cast<status_t (M::*)(const char*, int32, const BRect&)>(&M::ReplaceRect)),
		Family<rgb_color>("color", B_RGB_COLOR_TYPE, make_color(10, 10, 250),
			make_color(1, 2, 3, 4), &M::AddColor,
			static_cast<status_t (M::*)(const char*, int32, rgb_color*) const>(&M::FindColor),
			static_cast<status_t (M::*)(const char*, int32, const rgb_color&)>(
				&M::ReplaceColor)),
		TypedCase{"string", B_STRING_TYPE,
			[](BMessage& m, const char* name, int n) {
				// Value 0 goes in as a C string and value 1 as a BString, so both overloads of
				// AddString are covered.
				return n == 0 ? m.AddString(name, "first") : m.AddString(name, BString("second"));
			},
			[](const BMessage& m, const char* name, int32 index, int n) {
				const char* text = nullptr;
				BString string;
				const char* want = n == 0 ? "first" : "second";
				// Reads the same slot through both overloads. The first status check guards
				// strcmp, which must not be given the null that text starts with.
				return m.FindString(name, index, &text) == B_OK && strcmp(text, want) == 0
					&& m.FindString(name, index, &string) == B_OK && string == want;
			},
			[](BMessage& m, const char* name, int32 index, int n) {
				return m.ReplaceString(name, index, n == 0 ? "first" : "second");
			}},
		TypedCase{"ref", B_REF_TYPE,
			[](BMessage& m, const char* name, int n) {
				// The ref is a local that ends with this lambda, so later matches succeed only if
				// the message does not depend on it any more.
				entry_ref ref;
				ref.SetPath(n == 0 ? "/boot/home/events/Dentist" : "/boot/home/Other");
				return m.AddRef(name, &ref);
			},
			[](const BMessage& m, const char* name, int32 index, int n) {
				entry_ref ref;
				const char* want = n == 0 ? "/boot/home/events/Dentist" : "/boot/home/Other";
				// Checks the full path and the leaf name separately: "/boot/home/events/Dentist"
				// must also give the name "Dentist".
				return m.FindRef(name, index, &ref) == B_OK && strcmp(ref.Path(), want) == 0
					&& strcmp(ref.name, n == 0 ? "Dentist" : "Other") == 0;
			},
			[](BMessage& m, const char* name, int32 index, int n) {
				entry_ref ref;
				ref.SetPath(n == 0 ? "/boot/home/events/Dentist" : "/boot/home/Other");
				return m.ReplaceRef(name, index, &ref);
			}},
		TypedCase{"message", B_MESSAGE_TYPE,
			[](BMessage& m, const char* name, int n) {
				// The code and the field both depend on n, so the match can tell whether the
				// header and the contents of the nested message came back.
				BMessage inner(n == 0 ? kFirst : kSecond);
				inner.AddInt32("n", n);
				return m.AddMessage(name, &inner);
			},
			[](const BMessage& m, const char* name, int32 index, int n) {
				BMessage inner;
				// The default of -1 is neither 0 nor 1, so a nested message that lost its field
				// cannot pass for value 0.
				return m.FindMessage(name, index, &inner) == B_OK
					&& inner.what == uint32(n == 0 ? kFirst : kSecond) && inner.GetInt32("n", -1) == n;
			},
			[](BMessage& m, const char* name, int32 index, int n) {
				BMessage inner(n == 0 ? kFirst : kSecond);
				inner.AddInt32("n", n);
				return m.ReplaceMessage(name, index, &inner);
			}},
	};
}

class MessageTyped : public testing::TestWithParam<TypedCase> {};

// Takes one field through its life: two adds, reads by index, an info query, replacement, and then
// clashes with a field of another type.
TEST_P(MessageTyped, KeepsSeveralValuesPerNameInOrder)
{
	const TypedCase& c = GetParam();
	BMessage m('test');
	// Asserted rather than expected, since the checks below mean nothing without both values in
	// place.
	ASSERT_EQ(c.add(m, "field", 0), B_OK);
	ASSERT_EQ(c.add(m, "field", 1), B_OK);
	EXPECT_TRUE(c.matches(m, "field", 0, 0));
	EXPECT_TRUE(c.matches(m, "field", 1, 1));
	// Two values occupy indexes 0 and 1, so 2 is the first index out of range.
	EXPECT_FALSE(c.matches(m, "field", 2, 0));
	EXPECT_TRUE(m.HasData("field", c.type, 1));
	EXPECT_FALSE(m.HasData("field", c.type, 2));

	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(m.GetInfo("field", &type, &count), B_OK);
	EXPECT_EQ(type, c.type);
	EXPECT_EQ(count, 2);

	// Slot 0 held value 0 and now takes value 1, leaving value 1 in both slots.
	EXPECT_EQ(c.replace(m, "field", 0, 1), B_OK);
	EXPECT_TRUE(c.matches(m, "field", 0, 1));
	// Replacing neither appends nor creates: the index just past the end and an unknown name are
	// errors, each with its own code.
	EXPECT_EQ(c.replace(m, "field", 2, 0), B_BAD_INDEX);
	EXPECT_EQ(c.replace(m, "missing", 0, 0), B_NAME_NOT_FOUND);

	// The same name cannot take another type, in either direction.
	m.AddData("other", B_RAW_TYPE, "x", 1);
	// The raw byte came first and fixed the type of this name, so the typed calls must fail
	// without converting or replacing it.
	EXPECT_EQ(c.add(m, "other", 0), B_BAD_TYPE);
	EXPECT_FALSE(c.matches(m, "other", 0, 0));
	EXPECT_EQ(c.replace(m, "other", 0, 0), B_BAD_TYPE);
	EXPECT_EQ(m.AddData("field", B_RAW_TYPE, "x", 1), B_BAD_TYPE);
}

// Names each case by its label, giving for example
// Table/MessageTyped.KeepsSeveralValuesPerNameInOrder/int8.
INSTANTIATE_TEST_SUITE_P(Table, MessageTyped, testing::ValuesIn(Families()),
	[](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.label); });

TEST(Message, FindReportsMissingWrongTypeAndBadIndex)
{
	BMessage m('abcd');
	m.AddInt32("count", 3);
	// 77 is a marker that is never stored: if it is still there after the three failed finds, none
	// of them wrote to the output.
	int32 value = 77;
	EXPECT_EQ(m.FindInt32("nothing", &value), B_NAME_NOT_FOUND);
	// With a single value stored, index 1 is already past the end; a negative index gets the same
	// code.
	EXPECT_EQ(m.FindInt32("count", 1, &value), B_BAD_INDEX);
	EXPECT_EQ(m.FindInt32("count", -1, &value), B_BAD_INDEX);
	EXPECT_EQ(value, 77);
	float f;
	EXPECT_EQ(m.FindFloat("count", &f), B_BAD_TYPE);
	const char* text;
	EXPECT_EQ(m.FindString("count", &text), B_BAD_TYPE);
	EXPECT_EQ(m.FindInt32(nullptr, &value), B_BAD_VALUE);
	EXPECT_EQ(m.FindInt32("count", static_cast<int32*>(nullptr)), B_BAD_VALUE);
	EXPECT_EQ(m.AddInt32(nullptr, 1), B_BAD_VALUE);
	EXPECT_EQ(m.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE);
	EXPECT_EQ(m.AddRef("r", nullptr), B_BAD_VALUE);
	EXPECT_EQ(m.AddMessage("m", nullptr), B_BAD_VALUE);
	const void* data;
	ssize_t size;
	// B_ANY_TYPE lifts the type check that stopped the float and string finds above, and the int32
	// shows its raw size of four bytes.
	ASSERT_EQ(m.FindData("count", B_ANY_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 4);
}

TEST(Message, GettersFallBackToTheDefault)
{
	BMessage m;
	m.AddInt32("n", 5);
	m.AddBool("flag", true);
	m.AddString("name", "Ann");
	EXPECT_EQ(m.GetInt32("n", 0), 5);
	EXPECT_EQ(m.GetInt32("missing", -1), -1);
	// A field of the wrong type counts like a missing one: "name" holds a string, so the default
	// comes back.
	EXPECT_EQ(m.GetInt32("name", -2), -2);
	// The three-argument form takes an index before the default. Only index 0 exists, so -3 is
	// returned.
	EXPECT_EQ(m.GetInt32("n", 1, -3), -3);
	EXPECT_TRUE(m.GetBool("flag"));
	EXPECT_FALSE(m.GetBool("missing"));
	EXPECT_TRUE(m.GetBool("missing", true));
	EXPECT_STREQ(m.GetString("name"), "Ann");
	// Without a given default the result is a null pointer, not an empty string, so callers have
	// to check it before use.
	EXPECT_EQ(m.GetString("missing"), nullptr);
	EXPECT_STREQ(m.GetString("missing", "none"), "none");
	EXPECT_EQ(m.GetRect("missing", BRect(1, 2, 3, 4)), BRect(1, 2, 3, 4));
}

TEST(Message, SetReplacesTheFirstValueOrAdds)
{
	BMessage m;
	EXPECT_EQ(m.SetInt32("n", 1), B_OK);
	// The first call found no field and added one; this one overwrites it, so the count below is 1
	// and not 2.
	EXPECT_EQ(m.SetInt32("n", 2), B_OK);
	int32 count;
	type_code type;
	m.GetInfo("n", &type, &count);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(m.GetInt32("n", 0), 2);
	// Set does not change the type of an existing field; the int32 under this name makes the
	// string call fail.
	EXPECT_EQ(m.SetString("n", "x"), B_BAD_TYPE);
	EXPECT_EQ(m.SetString("s", "long text"), B_OK);
	EXPECT_EQ(m.SetString("s", "short"), B_OK);
	EXPECT_STREQ(m.GetString("s"), "short");
}

TEST(Message, RemoveDataDropsTheFieldWithItsLastValue)
{
	BMessage m;
	m.AddInt32("n", 1);
	m.AddInt32("n", 2);
	m.AddInt32("n", 3);
	EXPECT_EQ(m.RemoveData("n", 3), B_BAD_INDEX);
	// Removing index 1 from 1, 2, 3 leaves 1, 3, so the later values move down and index 1 now
	// reads 3.
	EXPECT_EQ(m.RemoveData("n", 1), B_OK);
	EXPECT_EQ(m.GetInt32("n", 1, 0), 3);
	// Without an index the first value goes. The two calls take 1 and then 3, and the field
	// disappears with the second, so the third call below finds no such name.
	EXPECT_EQ(m.RemoveData("n"), B_OK);
	EXPECT_EQ(m.RemoveData("n"), B_OK);
	EXPECT_FALSE(m.HasInt32("n"));
	EXPECT_TRUE(m.IsEmpty());
	EXPECT_EQ(m.RemoveData("n"), B_NAME_NOT_FOUND);
	// After removal the name may take another type.
	EXPECT_EQ(m.AddString("n", "now a string"), B_OK);
	EXPECT_EQ(m.RemoveName("n"), B_OK);
	EXPECT_EQ(m.RemoveName("n"), B_NAME_NOT_FOUND);
	m.AddInt32("a", 1);
	m.AddInt32("b", 1);
	EXPECT_EQ(m.MakeEmpty(), B_OK);
	EXPECT_TRUE(m.IsEmpty());
}

TEST(Message, GetInfoWalksFieldsByType)
{
	BMessage m;
	m.AddInt32("a", 1);
	m.AddString("b", "x");
	m.AddInt32("c", 1);
	m.AddInt32("c", 2);
	// Counts fields and not values: "c" holds two values but adds one to the total, giving 3
	// names, 2 of them int32.
	EXPECT_EQ(m.CountNames(B_ANY_TYPE), 3);
	EXPECT_EQ(m.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(m.CountNames(B_FLOAT_TYPE), 0);

	char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	// The index runs over the fields of the requested type alone. The int32 fields are "a" at 0
	// and "c" at 1, while with B_ANY_TYPE index 1 is "b".
	ASSERT_EQ(m.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(count, 2);
	ASSERT_EQ(m.GetInfo(B_ANY_TYPE, 1, &name, &type), B_OK);
	EXPECT_STREQ(name, "b");
	EXPECT_EQ(type, B_STRING_TYPE);
	// Two failures are kept apart: fields of the type exist but fewer than asked for, or there is
	// no field of that type at all.
	EXPECT_EQ(m.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(m.GetInfo(B_FLOAT_TYPE, 0, &name, &type), B_BAD_TYPE);

	bool fixed = false;
	ASSERT_EQ(m.GetInfo("a", &type, &fixed), B_OK);
	EXPECT_TRUE(fixed);
	ASSERT_EQ(m.GetInfo("b", &type, &fixed), B_OK);
	EXPECT_FALSE(fixed);
	EXPECT_EQ(m.GetInfo("zz", &type, &fixed), B_NAME_NOT_FOUND);
}

TEST(Message, RawDataKeepsTypeBytesAndSizeRule)
{
	BMessage m;
	const char bytes[] = {1, 2, 3, 4, 5};
	// The last argument is left out, so the field is fixed-size and this first value sets the size
	// to 4 bytes.
	ASSERT_EQ(m.AddData("time", B_TIME_TYPE, bytes, 4), B_OK);
	// A fixed-size field takes only values of its size.
	EXPECT_EQ(m.AddData("time", B_TIME_TYPE, bytes, 5), B_BAD_VALUE);
	EXPECT_EQ(m.ReplaceData("time", B_TIME_TYPE, bytes, 3), B_BAD_VALUE);
	// Passing false makes the field variable-size, which lets it hold 5 bytes, then none, and lets
	// the replacement below shrink the first value to 2.
	ASSERT_EQ(m.AddData("blob", B_RAW_TYPE, bytes, 5, false), B_OK);
	ASSERT_EQ(m.AddData("blob", B_RAW_TYPE, bytes, 0, false), B_OK);
	ASSERT_EQ(m.ReplaceData("blob", B_RAW_TYPE, 0, bytes, 2), B_OK);
	const void* data;
	ssize_t size;
	ASSERT_EQ(m.FindData("blob", B_RAW_TYPE, 0, &data, &size), B_OK);
	EXPECT_EQ(size, 2);
	EXPECT_EQ(memcmp(data, bytes, 2), 0);
	ASSERT_EQ(m.FindData("blob", B_RAW_TYPE, 1, &data, &size), B_OK);
	EXPECT_EQ(size, 0);
	// An empty value still yields a usable pointer, so a caller can tell it from a failed find
	// without looking at the size.
	EXPECT_NE(data, nullptr);
	// Known types must have their shape.
	EXPECT_EQ(m.AddData("n", B_INT32_TYPE, bytes, 3), B_BAD_VALUE);
	// Three bytes leave out the terminating zero of "abc", and a string value has to include it.
	EXPECT_EQ(m.AddData("s", B_STRING_TYPE, "abc", 3, false), B_BAD_VALUE);
	EXPECT_EQ(m.AddData("m", B_MESSAGE_TYPE, bytes, 5, false), B_BAD_VALUE);
	EXPECT_EQ(m.AddData("z", B_RAW_TYPE, bytes, -1), B_BAD_VALUE);
	// A rejected add must not leave an empty field behind that would claim the name.
	EXPECT_FALSE(m.HasData("n", B_INT32_TYPE));
}

TEST(Message, StringPointersSurviveLaterAdds)
{
	BMessage m;
	m.AddString("s", "keep me");
	const char* kept;
	ASSERT_EQ(m.FindString("s", &kept), B_OK);
	// Grows both the field the pointer came from and the number of fields, so storage that moved
	// its values on either kind of growth would leave the kept pointer dangling.
	for (int i = 0; i < 100; i++) {
		m.AddString("s", "more");
		// The temporary BString lives until the end of the full expression, so its text is valid
		// for the whole call.
		m.AddInt32(BString().SetToFormat("f%d", i).String(), i);
	}
	EXPECT_STREQ(kept, "keep me");
}

TEST(Message, CopyTakesFieldsAndWhatButNotDeliveryState)
{
	BMessage m(kOriginal);
	m.AddString("s", "x");
	m._SetSourceWaiting(true);
	m._SetIsReply(true);
	// The first point is where the drop happened and the second the offset, which DropPoint hands
	// back through its argument.
	m._SetDropped(true, BPoint(5, 6), BPoint(1, 1));
	auto previous = std::make_shared<const BMessage>('prev');
	m._SetPrevious(previous);
	EXPECT_TRUE(m.WasDropped());
	BPoint offset;
	EXPECT_EQ(m.DropPoint(&offset), BPoint(5, 6));
	EXPECT_EQ(offset, BPoint(1, 1));

	// Only the code and the fields are expected to cross over; the flags, the drop data and the
	// previous message set above must read as unset in the copy.
	BMessage copy(m);
	EXPECT_EQ(copy.what, kOriginal);
	EXPECT_STREQ(copy.GetString("s"), "x");
	EXPECT_FALSE(copy.IsSourceWaiting());
	EXPECT_FALSE(copy.IsReply());
	EXPECT_FALSE(copy.WasDropped());
	EXPECT_EQ(copy._PreviousMessage(), nullptr);
	EXPECT_EQ(copy._ReplyTarget(), nullptr);

	BMessage assigned('othr');
	assigned._SetIsReply(true);
	assigned = m;
	EXPECT_TRUE(assigned.IsReply());  // its own delivery state stays
	EXPECT_EQ(assigned.what, kOriginal);

	// Copies are independent.
	copy.ReplaceString("s", "y");
	EXPECT_STREQ(m.GetString("s"), "x");
}

TEST(Message, NestedMessagesGoAtMostTheLimitDeep)
{
	BMessage chain('deep');
	int32 depth = 0;
	status_t status = B_OK;
	// Each round wraps the chain in one more message. The extra 5 rounds bound the loop, so a
	// missing limit shows up as a failed expectation instead of an endless run.
	while (depth < BMessage::kMaxNestingDepth + 5) {
		BMessage outer('deep');
		status = outer.AddMessage("inner", &chain);
		if (status != B_OK)
			break;
		// Reached only after a successful add, so chain stays at the deepest nesting that was
		// accepted when the loop breaks.
		chain = outer;
		depth++;
	}
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_EQ(depth, BMessage::kMaxNestingDepth);

	// Flattening the deepest accepted chain and reading it back shows that both directions allow
	// the same depth; a stricter reader would reject what the writer produced.
	std::vector<char> flat(static_cast<size_t>(chain.FlattenedSize()));
	ASSERT_EQ(chain.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
	BMessage back;
	EXPECT_EQ(back.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
}

TEST(Message, AppendAndRename)
{
	BMessage a;
	a.AddInt32("n", 1);
	BMessage b;
	b.AddInt32("n", 2);
	b.AddString("s", "x");
	// Values of a shared name are joined in order, so "n" becomes 1, 2, while "s" arrives as a new
	// field.
	ASSERT_EQ(a.Append(b), B_OK);
	EXPECT_EQ(a.GetInt32("n", 1, 0), 2);
	EXPECT_STREQ(a.GetString("s"), "x");
	// Appending a message to itself must double its values once, 2 to 4, and not chase the values
	// it is adding.
	ASSERT_EQ(a.Append(a), B_OK);
	int32 count;
	type_code type;
	a.GetInfo("n", &type, &count);
	EXPECT_EQ(count, 4);

	// Renaming onto an existing name is refused rather than merging the two fields.
	EXPECT_EQ(a.Rename("s", "n"), B_NAME_IN_USE);
	EXPECT_EQ(a.Rename("s", "t"), B_OK);
	EXPECT_STREQ(a.GetString("t"), "x");
	EXPECT_EQ(a.Rename("s", "u"), B_NAME_NOT_FOUND);
}

TEST(Message, PrintToStreamShowsWhatAndFields)
{
	BMessage m('Evqt');
	m.AddInt32("count", 5);
	m.AddString("name", "Dentist");
	BMessage inner('innr');
	inner.AddBool("on", true);
	m.AddMessage("sub", &inner);
	testing::internal::CaptureStdout();
	m.PrintToStream();
	// Ends the capture, so it has to come before the expectations, whose failure output would
	// otherwise be swallowed.
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("'Evqt'"), std::string::npos) << out;
	EXPECT_NE(out.find("count = int32(0x5 or 5)"), std::string::npos) << out;
	EXPECT_NE(out.find("\"Dentist\""), std::string::npos) << out;
	EXPECT_NE(out.find("'innr'"), std::string::npos) << out;
	EXPECT_NE(out.find("on = bool(true)"), std::string::npos) << out;
}

TEST(Message, IsSystemForUnderscoreCapitals)
{
	// The code starts with an underscore followed by a capital, as the test name says; 'Evqt' has
	// a capital but no underscore.
	EXPECT_TRUE(BMessage('_QRQ').IsSystem());
	EXPECT_FALSE(BMessage('Evqt').IsSystem());
}

}  // namespace
