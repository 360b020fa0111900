/*
 * Checks font selection, text measuring and truncation against the DejaVu fonts, which must be
 * installed for these tests to pass. Most expectations compare one measurement with another, so
 * they don't depend on exact glyph widths. The tests work on copies and leave the shared system
 * fonts unchanged. The last one measures from several threads at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Font.h"
#include "String.h"

namespace {

// The name is copied into the returned string, since the buffers end with the call.
std::string Family(const BFont& font)
{
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	return family;
}

std::string Style(const BFont& font)
{
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	return style;
}

TEST(FontTest, SystemFontsAreDejaVuAtTwelve)
{
	EXPECT_EQ(Family(*be_plain_font), "DejaVu Sans");
	EXPECT_EQ(Family(*be_bold_font), "DejaVu Sans");
	EXPECT_EQ(Style(*be_bold_font), "Bold");
	EXPECT_EQ(Family(*be_fixed_font), "DejaVu Sans Mono");
	EXPECT_FLOAT_EQ(be_plain_font->Size(), 12.0f);
	EXPECT_EQ(be_plain_font->Face(), B_REGULAR_FACE);
	EXPECT_EQ(be_bold_font->Face(), B_BOLD_FACE);
	EXPECT_TRUE(be_fixed_font->IsFixed());
	EXPECT_FALSE(be_plain_font->IsFixed());
	BFont font;
	EXPECT_TRUE(font == *be_plain_font);
}

TEST(FontTest, WidthGrowsWithTextAndSize)
{
	const BFont& font = *be_plain_font;
	EXPECT_EQ(font.StringWidth(""), 0.0f);
	EXPECT_EQ(font.StringWidth(nullptr), 0.0f);
	float a = font.StringWidth("a");
	float ab = font.StringWidth("ab");
	EXPECT_GT(a, 3.0f);
	EXPECT_GT(ab, a);
	// The second argument limits the text in bytes, so only "ab" is measured here.
	EXPECT_FLOAT_EQ(font.StringWidth("abc", 2), ab);
	// Widths simply add up: nothing is adjusted between the two halves.
	EXPECT_FLOAT_EQ(font.StringWidth("Save"), font.StringWidth("Sa") + font.StringWidth("ve"));

	BFont big(be_plain_font);
	big.SetSize(24);
	// Widths scale with the size and are not rounded to whole pixels; going from 12 to 24 doubles
	// them.
	EXPECT_NEAR(big.StringWidth("Event standby.."), 2 * font.StringWidth("Event standby.."),
		0.01);
	// Bold is wider than plain for the same text.
	EXPECT_GT(be_bold_font->StringWidth("Event standby.."),
		font.StringWidth("Event standby..") * 1.05);
	// Fixed: every character is equally wide.
	EXPECT_FLOAT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("WWWW"));
}

TEST(FontTest, WidthsAreUtf8Characters)
{
	const BFont& font = *be_plain_font;
	// "Jän." counts four characters, not five bytes.
	float umlaut = font.StringWidth("\xc3\xa4");
	EXPECT_GT(umlaut, 0.0f);
	EXPECT_NEAR(umlaut, font.StringWidth("a"), 0.01);
	EXPECT_FLOAT_EQ(font.StringWidth("J\xc3\xa4n."),
		font.StringWidth("J") + umlaut + font.StringWidth("n."));
	// A cut sequence or a stray byte is one replacement character, never a crash.
	float broken = font.StringWidth("\xc3");
	EXPECT_GT(broken, 0.0f);
	// A length of 1 cuts the two-byte character in half, which must measure the same as the lone
	// first byte above.
	EXPECT_FLOAT_EQ(font.StringWidth("\xc3\xa4", 1), broken);
	// Neither byte can begin a character, so they count as two replacements.
	EXPECT_FLOAT_EQ(font.StringWidth("\xff\xfe"), 2 * broken);
	float escapements[3];
	font.GetEscapements("a\xc3\xa4W", 3, escapements);
	// Escapements are relative to the font size, so times 12 gives the width at size 12. The count
	// passed above is in characters: 3, though the text has 4 bytes.
	EXPECT_NEAR(escapements[0] * 12, font.StringWidth("a"), 0.01);
	EXPECT_NEAR(escapements[1] * 12, umlaut, 0.01);
	EXPECT_NEAR(escapements[2] * 12, font.StringWidth("W"), 0.01);
}

TEST(FontTest, StringWidthsOfSeveralStrings)
{
	const char* strings[] = {"Done", "Cancel", ""};
	const int32 lengths[] = {4, 6, 0};
	float widths[3];
	be_plain_font->GetStringWidths(strings, lengths, 3, widths);
	EXPECT_FLOAT_EQ(widths[0], be_plain_font->StringWidth("Done"));
	EXPECT_FLOAT_EQ(widths[1], be_plain_font->StringWidth("Cancel"));
	EXPECT_FLOAT_EQ(widths[2], 0.0f);
}

TEST(FontTest, HeightFollowsSize)
{
	font_height h12;
	be_plain_font->GetHeight(&h12);
	EXPECT_GT(h12.ascent, 10.0f);
	EXPECT_LT(h12.ascent, 12.0f);
	EXPECT_GT(h12.descent, 2.0f);
	EXPECT_LT(h12.descent, 4.0f);
	EXPECT_GE(h12.leading, 0.0f);
	BFont small(be_plain_font);
	small.SetSize(8);
	font_height h8;
	small.GetHeight(&h8);
	// Heights scale in proportion, so size 8 has two thirds of the ascent at size 12.
	EXPECT_NEAR(h8.ascent, h12.ascent * 8 / 12, 0.01);
	EXPECT_NEAR(h8.descent, h12.descent * 8 / 12, 0.01);
}

TEST(FontTest, FacesPickTheFamilysStyles)
{
	BFont font(be_plain_font);
	font.SetFace(B_BOLD_FACE);
	EXPECT_EQ(Style(font), "Bold");
	EXPECT_EQ(font.Face(), B_BOLD_FACE);
	EXPECT_FLOAT_EQ(font.StringWidth("Countdown"), be_bold_font->StringWidth("Countdown"));

	font.SetFace(B_ITALIC_FACE);
	EXPECT_EQ(font.Face(), B_ITALIC_FACE);
	// DejaVu Sans names its slanted style "Oblique", not "Italic".
	EXPECT_NE(Style(font).find("Oblique"), std::string::npos) << Style(font);

	font.SetFace(B_BOLD_FACE | B_ITALIC_FACE | B_OUTLINED_FACE);
	// The outline flag is kept in the face even though the check on the style name only looks for
	// bold.
	EXPECT_EQ(font.Face(), B_BOLD_FACE | B_ITALIC_FACE | B_OUTLINED_FACE);
	EXPECT_NE(Style(font).find("Bold"), std::string::npos) << Style(font);

	font.SetFace(B_REGULAR_FACE);
	// "Book" is this family's regular style. Going back to it must drop all the earlier flags, or
	// the comparison with the plain font fails.
	EXPECT_EQ(Style(font), "Book");
	EXPECT_TRUE(font == *be_plain_font);
}

TEST(FontTest, FamilyAndStyle)
{
	BFont font;
	EXPECT_EQ(font.SetFamilyAndStyle("DejaVu Sans Mono", "Bold"), B_OK);
	EXPECT_EQ(Family(font), "DejaVu Sans Mono");
	EXPECT_EQ(Style(font), "Bold");
	EXPECT_EQ(font.Face(), B_BOLD_FACE);
	EXPECT_TRUE(font.IsFixed());

	// Asking for what the host does not have changes nothing.
	BFont before(font);
	EXPECT_EQ(font.SetFamilyAndStyle("No Such Family Anywhere", "Book"), B_NAME_NOT_FOUND);
	// A known family with an unknown style fails as a whole; the family is not switched either.
	EXPECT_EQ(font.SetFamilyAndStyle("DejaVu Sans", "Ultra Wobbly"), B_NAME_NOT_FOUND);
	EXPECT_TRUE(font == before);

	// A null style keeps the family and takes its regular style.
	EXPECT_EQ(font.SetFamilyAndStyle("DejaVu Sans", nullptr), B_OK);
	EXPECT_EQ(Family(font), "DejaVu Sans");
	EXPECT_EQ(font.Face(), B_REGULAR_FACE);

	// The code from FamilyAndStyle() brings the same font back.
	BFont bold(be_bold_font);
	BFont other;
	other.SetFamilyAndStyle(bold.FamilyAndStyle());
	EXPECT_EQ(Style(other), "Bold");
}

TEST(FontTest, SizeRotationShearAreKept)
{
	BFont font;
	font.SetSize(8.5f);
	EXPECT_FLOAT_EQ(font.Size(), 8.5f);
	font.SetSize(-3);
	// A negative size becomes 0, and text then has no width.
	EXPECT_FLOAT_EQ(font.Size(), 0.0f);
	EXPECT_FLOAT_EQ(font.StringWidth("abc"), 0.0f);
	font.SetRotation(61);
	EXPECT_FLOAT_EQ(font.Rotation(), 61.0f);
	font.SetShear(10);
	// Shear has a lower limit of 45 degrees, so 10 is raised to it, while 100 is kept.
	EXPECT_FLOAT_EQ(font.Shear(), 45.0f);
	font.SetShear(100);
	EXPECT_FLOAT_EQ(font.Shear(), 100.0f);
}

struct TruncateCase {
	uint32 mode;
	const char* text;
	float widthOfPrefix;  // the limit, as a share of the full width
	const char* startsWith;
	const char* endsWith;
};

TEST(FontTest, TruncateStringFitsAndMarksTheCut)
{
	// The ellipsis is a single character of three bytes in UTF-8.
	const char* kEllipsis = "\xe2\x80\xa6";
	const TruncateCase cases[] = {
		{B_TRUNCATE_END, "Remove from deskbar", 0.5f, "Rem", kEllipsis},
		{B_TRUNCATE_BEGINNING, "Remove from deskbar", 0.5f, kEllipsis, "bar"},
		{B_TRUNCATE_MIDDLE, "Remove from deskbar", 0.6f, "Re", "ar"},
		{B_TRUNCATE_END, "J\xc3\xa4nner M\xc3\xa4rz", 0.6f, "J\xc3\xa4", kEllipsis},
	};
	for (const TruncateCase& c : cases) {
		SCOPED_TRACE(c.text);
		float limit = be_plain_font->StringWidth(c.text) * c.widthOfPrefix;
		BString text(c.text);
		be_plain_font->TruncateString(&text, c.mode, limit);
		std::string result = text.String();
		EXPECT_LE(be_plain_font->StringWidth(text.String()), limit);
		// Searching backwards from position 0 can only match at the very start, so this is a test
		// for the prefix.
		EXPECT_EQ(result.rfind(c.startsWith, 0), 0u) << result;
		EXPECT_EQ(result.substr(result.size() - strlen(c.endsWith)), c.endsWith) << result;
		EXPECT_NE(result.find(kEllipsis), std::string::npos);
		// The ellipsis adds three bytes, so staying below that means some of the text was really
		// removed.
		EXPECT_LT(result.size(), strlen(c.text) + 3);
	}
	BString fits("OK");
	be_plain_font->TruncateString(&fits, B_TRUNCATE_END, 100);
	EXPECT_STREQ(fits.String(), "OK");
	BString none("Countdown");
	// Not even the ellipsis fits into a width of 1, so the result is empty.
	be_plain_font->TruncateString(&none, B_TRUNCATE_END, 1);
	EXPECT_STREQ(none.String(), "");
}

TEST(FontTest, SameAnswersFromManyThreads)
{
	// Window threads measure and draw at the same time.
	const char* texts[] = {"New Event", "Countdown", "ReScan Events", "J\xc3\xa4n.", "09:00"};
	// Measured before the threads start, so the reference values come from undisturbed calls.
	std::vector<float> expected;
	for (const char* t : texts)
		expected.push_back(be_bold_font->StringWidth(t));
	std::vector<std::thread> threads;
	// Each thread writes only its own slot, and the slots are read after the joins, so no lock is
	// needed.
	std::vector<int> mismatches(4, 0);
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([&, i] {
			for (int round = 0; round < 200; round++) {
				BFont font(i % 2 ? be_bold_font : be_plain_font);
				// Sizes run from 9 to 13 in step with the texts: round 7 measures "ReScan Events"
				// at size 11. Odd threads use the bold font and even ones the plain. This result
				// is ignored; it only keeps other sizes in use between the checked calls.
				font.SetSize(9 + (round % 5));
				font.StringWidth(texts[round % 5]);
				BFont bold(be_bold_font);
				// Compared exactly, because the same text in the same font has to give the same
				// number in every thread.
				if (bold.StringWidth(texts[round % 5]) != expected[round % 5])
					mismatches[i]++;
			}
		});
	}
	for (std::thread& t : threads)
		t.join();
	for (int m : mismatches)
		EXPECT_EQ(m, 0);
}

}  // namespace
