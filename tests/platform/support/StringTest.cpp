/*
 * Checks the string class through two tables and a set of single tests. Each edit case starts from
 * a text, applies one change and compares the result; each find case searches one common text and
 * compares the offset or error code. The single tests cover construction, comparison, copying
 * ranges, taking over another string's text, direct buffer access and character counting, with
 * out-of-range arguments among them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "String.h"

namespace {

struct EditCase {
	const char* label;
	const char* start;
	// Changes the string in place; the case judges the outcome by the final text and not by a
	// return value.
	std::function<void(BString&)> edit;
	const char* expected;
};

class StringEdit : public testing::TestWithParam<EditCase> {};

TEST_P(StringEdit, GivesExpectedText)
{
	const EditCase& c = GetParam();
	BString s(c.start);
	c.edit(s);
	EXPECT_STREQ(s.String(), c.expected) << c.label;
	// The length is checked apart from the text, because a stale length would go unnoticed by a
	// comparison that stops at the first zero byte.
	EXPECT_EQ(s.Length(), int32(strlen(c.expected))) << c.label;
}

// Out-of-range arguments are clamped, not rejected. Remove(-2, 4) covers positions -2 to 1, of
// which 0 and 1 exist, so "abcdef" becomes "cdef". Replacing scans on behind each match: "aaa"
// with "aa" to "b" gives "ba", and a replacement that contains the pattern is not searched again.
// The self cases pass the string or a pointer into it as the source, which must stay readable
// while the string changes.
const EditCase kEdits[] = {
	{"truncate beyond length keeps all", "abc", [](BString& s) { s.Truncate(10); }, "abc"},
	{"truncate negative empties", "abc", [](BString& s) { s.Truncate(-1); }, ""},
	{"truncate inside", "abcdef", [](BString& s) { s.Truncate(2); }, "ab"},
	{"remove past end clamps", "abcdef", [](BString& s) { s.Remove(4, 100); }, "abcd"},
	{"remove from beyond end does nothing", "abc", [](BString& s) { s.Remove(3, 2); }, "abc"},
	{"remove with negative start clamps", "abcdef", [](BString& s) { s.Remove(-2, 4); }, "cdef"},
	{"remove zero length", "abc", [](BString& s) { s.Remove(1, 0); }, "abc"},
	{"replace all non-overlapping", "aaaa", [](BString& s) { s.ReplaceAll("aa", "b"); }, "bb"},
	{"replace all odd overlap", "aaa", [](BString& s) { s.ReplaceAll("aa", "b"); }, "ba"},
	{"replacement contains pattern", "aXa", [](BString& s) { s.ReplaceAll("a", "aa"); }, "aaXaa"},
	{"replace all from offset", "a-a-a", [](BString& s) { s.ReplaceAll("a", "b", 1); }, "a-b-b"},
	{"replace first", "x.y.z", [](BString& s) { s.ReplaceFirst(".", "::"); }, "x::y.z"},
	{"replace last", "x.y.z", [](BString& s) { s.ReplaceLast(".", "::"); }, "x.y::z"},
	{"replace empty pattern does nothing", "abc", [](BString& s) { s.ReplaceAll("", "x"); }, "abc"},
	{"replace with null removes", "a-b", [](BString& s) { s.ReplaceAll("-", nullptr); }, "ab"},
	{"replace counted", "aaaa", [](BString& s) { s.Replace("a", "b", 2); }, "bbaa"},
	{"replace chars from offset", "a.b.c", [](BString& s) { s.ReplaceAll('.', '/', 2); }, "a.b/c"},
	{"ireplace", "Ab ab AB", [](BString& s) { s.IReplaceAll("ab", "x"); }, "x x x"},
	{"remove all", "a--b--c", [](BString& s) { s.RemoveAll("--"); }, "abc"},
	{"remove first", "a--b--c", [](BString& s) { s.RemoveFirst("--"); }, "ab--c"},
	{"remove last", "a--b--c", [](BString& s) { s.RemoveLast("--"); }, "a--bc"},
	{"remove set", "a,b;c", [](BString& s) { s.RemoveSet(",;"); }, "abc"},
	{"insert beyond end appends", "ab", [](BString& s) { s.Insert("X", 99); }, "abX"},
	{"insert counted", "ab", [](BString& s) { s.Insert("XYZ", 2, 1); }, "aXYb"},
	{"insert from offset", "ab", [](BString& s) { s.Insert("XYZ", 1, 1, 1); }, "aYb"},
	{"insert chars", "ab", [](BString& s) { s.Insert('-', 3, 1); }, "a---b"},
	{"insert self", "ab", [](BString& s) { s.Insert(s, 1); }, "aabb"},
	{"append counted stops at string end", "a", [](BString& s) { s.Append("bc", 10); }, "abc"},
	{"append negative count", "a", [](BString& s) { s.Append("bc", -1); }, "a"},
	{"append chars", "a", [](BString& s) { s.Append('x', 2); }, "axx"},
	{"append self", "ab", [](BString& s) { s.Append(s); }, "abab"},
	{"prepend counted", "c", [](BString& s) { s.Prepend("abz", 2); }, "abc"},
	{"set to own tail", "abcdef", [](BString& s) { s.SetTo(s.String() + 2); }, "cdef"},
	{"set to counted", "", [](BString& s) { s.SetTo("abcdef", 3); }, "abc"},
	{"set to chars", "", [](BString& s) { s.SetTo('z', 3); }, "zzz"},
	{"trim", " \t a b \n", [](BString& s) { s.Trim(); }, "a b"},
	{"trim only spaces", "   ", [](BString& s) { s.Trim(); }, ""},
	{"capitalize", "hELLO wORLD", [](BString& s) { s.Capitalize(); }, "Hello world"},
	{"capitalize each word", "hELLO wORLD", [](BString& s) { s.CapitalizeEachWord(); },
		"Hello World"},
	{"upper", "aBc1", [](BString& s) { s.ToUpper(); }, "ABC1"},
	{"lower", "aBc1", [](BString& s) { s.ToLower(); }, "abc1"},
	{"stream numbers", "", [](BString& s) {
		// The two 64-bit numbers exceed 32 bits and would come out wrong if cut down. The float is
		// printed with two decimals, so 1.5 gives "1.50".
		s << int32(-5) << ' ' << uint32(7) << ' ' << int64(-9000000000LL) << ' '
		  << uint64(18000000000ULL) << ' ' << 1.5f;
	}, "-5 7 -9000000000 18000000000 1.50"},
	{"format", "", [](BString& s) { s.SetToFormat("%s=%03d", "n", 7); }, "n=007"},
};

INSTANTIATE_TEST_SUITE_P(Table, StringEdit, testing::ValuesIn(kEdits));

struct FindCase {
	const char* label;
	std::function<int32(const BString&)> find;
	int32 expected;
};

class StringFind : public testing::TestWithParam<FindCase> {};

TEST_P(StringFind, GivesExpectedOffset)
{
	// Eight bytes with overlapping chances to match: "ab" starts at 0, 3 and 6, "bc" at 1 and 4,
	// and 'c' sits at 2 and 5.
	const BString s("abcabcab");
	EXPECT_EQ(GetParam().find(s), GetParam().expected) << GetParam().label;
}

// For text, the offset of a backward search is an end that the match may not cross: FindLast("ab",
// 7) skips the match at 6, which would end at 8, and gives 3. For a single character the offset is
// the last position looked at, so FindLast('c', 5) gives 5. Forward searches include the offset
// itself.
const FindCase kFinds[] = {
	{"first", [](const BString& s) { return s.FindFirst("bc"); }, 1},
	{"first from offset", [](const BString& s) { return s.FindFirst("bc", 2); }, 4},
	{"first from offset at match", [](const BString& s) { return s.FindFirst("bc", 4); }, 4},
	{"first from end", [](const BString& s) { return s.FindFirst("b", 8); }, B_ERROR},
	{"first from past end", [](const BString& s) { return s.FindFirst("b", 9); }, B_ERROR},
	{"first negative offset", [](const BString& s) { return s.FindFirst("b", -1); }, B_ERROR},
	{"first missing", [](const BString& s) { return s.FindFirst("x"); }, B_ERROR},
	{"first longer than string", [](const BString& s) { return s.FindFirst("abcabcabc"); },
		B_ERROR},
	{"first null", [](const BString& s) { return s.FindFirst(static_cast<const char*>(nullptr)); },
		B_BAD_VALUE},
	{"first char", [](const BString& s) { return s.FindFirst('c'); }, 2},
	{"first char from offset", [](const BString& s) { return s.FindFirst('c', 3); }, 5},
	{"last", [](const BString& s) { return s.FindLast("ab"); }, 6},
	{"last before offset excludes overlap", [](const BString& s) { return s.FindLast("ab", 7); },
		3},
	{"last before offset exact end", [](const BString& s) { return s.FindLast("ab", 8); }, 6},
	{"last before zero", [](const BString& s) { return s.FindLast("ab", 0); }, B_ERROR},
	{"last char", [](const BString& s) { return s.FindLast('c'); }, 5},
	{"last char at offset", [](const BString& s) { return s.FindLast('c', 5); }, 5},
	{"last char before", [](const BString& s) { return s.FindLast('c', 4); }, 2},
	{"last char beyond end", [](const BString& s) { return s.FindLast('b', 100); }, 7},
	{"ifirst", [](const BString& s) { return s.IFindFirst("CA"); }, 2},
	{"ifirst from offset", [](const BString& s) { return s.IFindFirst("CA", 3); }, 5},
	{"ilast", [](const BString& s) { return s.IFindLast("BC"); }, 4},
	{"ilast before", [](const BString& s) { return s.IFindLast("BC", 5); }, 1},
};

// No name function is given, so the tests are numbered and the label shows up only in a failure
// message.
INSTANTIATE_TEST_SUITE_P(Table, StringFind, testing::ValuesIn(kFinds));

TEST(String, ConstructsFromNullAndCountedText)
{
	EXPECT_STREQ(BString(nullptr).String(), "");
	EXPECT_EQ(BString("abcdef", 3), "abc");
	// The count is an upper limit: the text ends at its terminator even if more was asked for, and
	// a negative count gives an empty string.
	EXPECT_EQ(BString("ab", 10), "ab");
	EXPECT_EQ(BString("ab", -1), "");
	// A counted source need not be terminated within the count.
	const char unterminated[3] = {'x', 'y', 'z'};
	// The array has no terminator, so reading even one byte past the count would leave its bounds.
	EXPECT_EQ(BString(unterminated, 3), "xyz");
}

TEST(String, ComparesLikeTheCLibrary)
{
	BString a("apple");
	EXPECT_TRUE(a == "apple");
	EXPECT_TRUE("apple" == a);
	EXPECT_TRUE(a != "Apple");
	EXPECT_TRUE(a < BString("banana"));
	EXPECT_TRUE(BString("b") > a);
	EXPECT_TRUE("a" < a);
	// Limited to two bytes, "ap" equals "ap"; with three, 'p' sorts before 'r' and the result
	// turns negative.
	EXPECT_EQ(a.Compare("apricot", 2), 0);
	EXPECT_LT(a.Compare("apricot", 3), 0);
	EXPECT_EQ(a.ICompare("APPLE"), 0);
	EXPECT_EQ(a.ICompare("APX", 2), 0);
	// A null pointer is accepted here and sorts before a text that is not empty.
	EXPECT_GT(a.Compare(static_cast<const char*>(nullptr)), 0);
}

TEST(String, CopyAndMoveIntoClampTheRange)
{
	BString source("abcdef");
	BString into("old");
	// Ten bytes are asked for from offset 4, but only "ef" is left; the old contents are replaced,
	// not extended.
	source.CopyInto(into, 4, 10);
	EXPECT_EQ(into, "ef");
	// Starting past the end copies nothing and still clears the destination.
	source.CopyInto(into, 10, 2);
	EXPECT_EQ(into, "");

	// Zero-filled, so the three copied bytes are followed by a terminator even if the call writes
	// none.
	char buffer[8] = {};
	source.CopyInto(buffer, 1, 3);
	EXPECT_STREQ(buffer, "bcd");

	BString moved;
	// Moving also cuts the range out of the source: "abcdef" without "bc" is "adef".
	source.MoveInto(moved, 1, 2);
	EXPECT_EQ(moved, "bc");
	EXPECT_EQ(source, "adef");
}

TEST(String, AdoptTakesTheTextAndEmptiesTheSource)
{
	BString from("hello");
	BString to("x");
	to.Adopt(from);
	EXPECT_EQ(to, "hello");
	EXPECT_EQ(from, "");
	BString again("world");
	// With a count, only the leading part of the text is taken over.
	to.Adopt(again, 3);
	EXPECT_EQ(to, "wor");
}

TEST(String, LockBufferLetsTheCallerWriteAndUnlockMeasures)
{
	BString s("ab");
	char* buffer = s.LockBuffer(10);
	// Writes ten characters and a terminator, 11 bytes in all, so the length given to LockBuffer
	// does not include the terminator's place.
	strcpy(buffer, "0123456789");
	s.UnlockBuffer();
	EXPECT_EQ(s.Length(), 10);
	EXPECT_EQ(s, "0123456789");

	buffer = s.LockBuffer(4);
	// Unlocking without a length measures up to the first zero byte, so this cuts the text to
	// "01".
	buffer[2] = '\0';
	s.UnlockBuffer();
	EXPECT_EQ(s, "01");

	s.LockBuffer(5);
	// A given length is used instead of measuring and shortens "01" to "0".
	s.UnlockBuffer(1);
	EXPECT_EQ(s, "0");
}

TEST(String, ByteAccessOutOfRangeIsHarmless)
{
	BString s("abc");
	EXPECT_EQ(s.ByteAt(1), 'b');
	EXPECT_EQ(s.ByteAt(3), '\0');
	EXPECT_EQ(s.ByteAt(-1), '\0');
	EXPECT_EQ(s[2], 'c');
	s[0] = 'X';
	// A write far past the end must not reach the text or extend it; only the change at index 0 is
	// visible below.
	s[50] = 'Y';
	EXPECT_EQ(s, "Xbc");
}

TEST(String, CountsUtf8Characters)
{
	// The bytes are G, r, two pairs that encode one character each, and e: 5 characters in 7
	// bytes. The literal is split before the e because a hex escape would otherwise take it as
	// another digit.
	EXPECT_EQ(BString("Gr\xc3\xbc\xc3\x9f" "e").CountChars(), 5);
	EXPECT_EQ(BString("Gr\xc3\xbc\xc3\x9f" "e").Length(), 7);
	EXPECT_EQ(BString("").CountChars(), 0);
}

}  // namespace
