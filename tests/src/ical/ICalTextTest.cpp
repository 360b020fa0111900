/*
 * Pins the text helpers for calendar files with exact inputs and outputs: raw bytes become UTF-8,
 * long lines are folded and joined again, property text is escaped, and an event title becomes a
 * file name. Where a helper has an inverse, the two are also run one after the other to show that
 * nothing gets lost.
 */
#include <gtest/gtest.h>

#include <string>

#include "ICalText.h"

namespace {

TEST(CalendarBytes, DecodeToUtf8)
{
	// The encoding is chosen line by line: byte F6 makes the first "Köln" line Latin-1, while the
	// second is already UTF-8 and stays as it is. Inputs holding a NUL need the explicit length,
	// since a plain literal would end at it.
	struct {
		std::string raw;
		std::string text;
	} cases[] = {
		{"plain\r\n", "plain\r\n"},
		{"\xEF\xBB\xBFwith mark", "with mark"},
		{"K\xF6ln\nK\xC3\xB6ln\n", "K\xC3\xB6ln\nK\xC3\xB6ln\n"},
		// Overlong forms and surrogates are no UTF-8: the line is Latin-1.
		{"\xC0\xAF\n", "\xC3\x80\xC2\xAF\n"},
		{"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
		{std::string("a\0b", 3), "ab"},
		{std::string("\xFF\xFE" "a\0\x34\xD8\x1E\xDD", 8), "a\xF0\x9D\x84\x9E"},
		{std::string("\xFE\xFF\0a\xD8\x34\xDD\x1E", 8), "a\xF0\x9D\x84\x9E"},
		// A lone surrogate and a last odd byte.
		{std::string("\xFF\xFE\x00\xDC" "b\0c", 7), "\xEF\xBF\xBD" "b"},
		{"", ""},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(DecodeCalendarBytes(c.raw), c.text) << c.raw;
		EXPECT_TRUE(IsValidUtf8(DecodeCalendarBytes(c.raw))) << c.raw;
	}
}

TEST(CalendarLines, FoldAndUnfold)
{
	EXPECT_EQ(UnfoldLines("A\r\n B\n\tC\r\nD\n  E"), "ABC\r\nD E");
	const std::string ascii(80, 'x');
	EXPECT_EQ(FoldLine(ascii), std::string(75, 'x') + "\n " + std::string(5, 'x') + "\n");
	// A character never straddles a fold.
	std::string wide = std::string(74, 'x') + "€y";
	// The euro sign takes three bytes, so 74 + 3 passes the limit of 75 and the fold moves in
	// front of it.
	EXPECT_EQ(FoldLine(wide), std::string(74, 'x') + "\n €y\n");
	EXPECT_EQ(FoldLine(""), "\n");
	EXPECT_EQ(UnfoldLines(FoldLine(wide)), wide + "\n");
}

TEST(CalendarText, EscapeAndUnescape)
{
	EXPECT_EQ(EscapeText("a,b;c\\d\r\ne"), "a\\,b\\;c\\\\d\\ne");
	EXPECT_EQ(EscapeText("a,b", true), "a,b");
	EXPECT_EQ(UnescapeText("a\\,b\\;c\\\\d\\ne\\Nf\\x\\"), "a,b;c\\d\ne\nf\\x\\");
	// The first backslash uses up the second, so the n that follows is a plain letter and no line
	// break.
	EXPECT_EQ(UnescapeText("\\\\n"), "\\n");
	const std::string text = "x\\n,y;\\\\z\n";
	EXPECT_EQ(UnescapeText(EscapeText(text)), text);
}

TEST(CalendarText, EventFileNames)
{
	struct {
		std::string text;
		std::string name;
	} cases[] = {
		{"Dentist", "Dentist"},
		{"a/b/../c", "a-b-..-c"},
		{"..", "Event"},
		{".", "Event"},
		{"", "Event"},
		{"tab\there\nline", "tab_here_line"},
		{std::string(300, 'y'), std::string(255, 'y')},
		{std::string(254, 'y') + "ü", std::string(254, 'y')},
	};
	// The last case has 254 + 2 bytes; cutting at 255 would split the "ü", so it goes entirely.
	for (const auto& c : cases)
		EXPECT_EQ(EventFileName(c.text), c.name) << c.text;
}

}  // namespace
