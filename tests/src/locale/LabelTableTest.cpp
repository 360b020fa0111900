/*
 * Pins the built-in table of label texts and the global lookup by number. Callers ask by index
 * while language files match by text, so a moved entry or a new duplicate changes what users see.
 * The later tests follow the lookup through the catalogue's life: not found while the list is
 * empty, then English, then translated, and not found again once the list is cleared.
 */
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LocaleTestSupport.h"

using namespace locale_test;

namespace {

class LabelTable : public LocaleTest {};

// FillMirrorList gets the table without a count, so the null has to come right after the last
// text.
TEST_F(LabelTable, Holds180TextsThenNull)
{
	int count = 0;
	while (eLabel[count] != nullptr)
		count++;
	EXPECT_EQ(count, 180);
	EXPECT_EQ(kLabelCount, 180);
}

// Entries such as "e17" carry their own index as text, so a shifted table shows at once. The
// blanks in " 5 " or "10 " count, because a language file has to quote them exactly.
struct LabelCase {
	int index;
	const char* text;
};

// Every block's ends, the texts with leading or trailing blanks, the long texts.
const LabelCase kLabels[] = {
	{0, "File"}, {1, "New Event"}, {9, "Copy"}, {10, "Paste"}, {16, "List exceeded Events"},
	{17, "e17"}, {19, "thank you"}, {20, "Start"}, {25, "Categorie"}, {29, "Change"},
	{30, "Import Calendar"}, {31, "Start via UserBootscript"}, {33, "Remove from deskbar"},
	{39, "Countdown"}, {40, "Idle"}, {41, " 5 "}, {42, "10 "}, {43, "15 "}, {44, "30 "},
	{45, " 1 "}, {46, " 2 "}, {47, " 3 "}, {48, " 6 "}, {49, " 1 "}, {50, " 2 "},
	{51, "look Rules"}, {52, "e52"}, {59, "e59"}, {60, "1st "}, {64, "5th "}, {65, "Sunday"},
	{71, "Saturday"}, {75, "Jan."}, {79, "May."}, {86, "Dec."}, {87, "e87"}, {90, "Minutes"},
	{99, "e99"}, {100, " Save before quitting?"}, {101, "Cancel"}, {107, "Thanks to"},
	{109, " Items today"}, {110, "r-stats"}, {111, "nothing to do.."}, {113, "..Event is gone"},
	{115, "Not need to save this one!"}, {118, "Date Format"}, {119, "Go To"}, {125, "Warn"},
	{129, "e129"}, {130, "Sun."}, {136, "Sat."}, {137, "e137"}, {138, "Last"}, {139, "Next"},
	{140, "January"}, {144, "May"}, {151, "December"}, {152, "e152"}, {153, "e153"},
	{154, "current"}, {155, "e155"}, {156, "e156"}, {159, "e159"}, {160, "e160"},
	{161, "Open People"}, {165, "Use Noise"}, {168, "on: "}, {169, "DTEND 2 DTSTART"},
	{172, "for daily reminder set the Exec time here .. "}, {173, "aply the lead.."},
	{174, "Drag people-file(s) to include a Attendee * One Bookmark or Url supported too.."},
	{175, "Location-Info has no Function.. "}, {176, "(select/add) your own Group.. "},
	{177, "(select/add) your own Categorie.. "}, {178, "e178"}, {179, "e179"},
};

TEST_F(LabelTable, TextsAtFixedIndices)
{
	for (const LabelCase& c : kLabels)
		EXPECT_STREQ(eLabel[c.index], c.text) << "label " << c.index;
}

// Language files change duplicates together, so the set of duplicates is part of the table.
TEST_F(LabelTable, DuplicateTextsAreExactlyTheKnownOnes)
{
	// Indices are added in rising order, so each group can be compared directly with the sorted
	// ones expected below.
	std::map<std::string, std::vector<int>> byText;
	for (int i = 0; i < kLabelCount; i++)
		byText[eLabel[i]].push_back(i);
	std::set<std::vector<int>> duplicates;
	for (const auto& [text, indices] : byText) {
		if (indices.size() > 1)
			duplicates.insert(indices);
	}
	// For example, 54 and 101 are both "Cancel", so one line in a language file translates the two
	// of them.
	const std::set<std::vector<int>> expected = {{2, 103}, {5, 102}, {34, 124}, {40, 121},
		{45, 49}, {46, 50}, {54, 101}, {96, 106}};
	EXPECT_EQ(duplicates, expected);
}

TEST_F(LabelTable, GlobalLookupIsNotFoundUntilTheCatalogueIsFilled)
{
	EXPECT_STREQ(getLabel(0), "-nf-");
	EXPECT_STREQ(getLabel(5), "-nf-");
	FilledCatalogue();
	EXPECT_STREQ(getLabel(0), "File");
	EXPECT_STREQ(getLabel(5), "Quit");
	EXPECT_STREQ(getLabel(179), "e179");
}

TEST_F(LabelTable, GlobalLookupOutsideTheListIsNotFound)
{
	FilledCatalogue();
	// Valid indices are 0 to 179, which makes 180 the first miss; the extreme values test both
	// bounds.
	for (int index : {180, 181, -1, INT_MIN, INT_MAX})
		EXPECT_STREQ(getLabel(index), "-nf-") << index;
}

TEST_F(LabelTable, GlobalLookupFollowsTheCatalogue)
{
	ZTLabel* catalogue = FilledCatalogue();
	const char kLine[] = "\"Cancel\"\t\"Abbrechen\"\n";
	// The size leaves out the literal's ending NUL. One line changes both "Cancel" labels and
	// leaves the neighbour at 53 alone.
	catalogue->LoadLangData(kLine, sizeof(kLine) - 1);
	EXPECT_STREQ(getLabel(54), "Abbrechen");
	EXPECT_STREQ(getLabel(101), "Abbrechen");
	EXPECT_STREQ(getLabel(53), "Skip");
	// Emptying the list empties the lookups again.
	catalogue->FillMirrorList(nullptr, true);
	EXPECT_STREQ(getLabel(54), "-nf-");
}

TEST_F(LabelTable, FillingWithoutClearingAppends)
{
	ZTLabel* catalogue = FilledCatalogue();
	// The second copy starts at 180, so index 180 is "File" again and 180 + 179 = 359 is the last
	// one. Filling with true replaces everything, which brings the count back to 180.
	catalogue->FillMirrorList(eLabel, false);
	EXPECT_EQ(catalogue->CountLabels(), 360);
	EXPECT_EQ(catalogue->GetMirrorListCounter(), 360);
	EXPECT_STREQ(getLabel(180), "File");
	EXPECT_STREQ(getLabel(359), "e179");
	catalogue->FillMirrorList(eLabel, true);
	EXPECT_EQ(catalogue->CountLabels(), 180);
}

}  // namespace
