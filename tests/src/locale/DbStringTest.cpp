/*
 * Exercises the catalogue's list of strings that are looked up by their source text instead of by
 * a number. FillDbStrList copies a null-terminated array into entries, LoadDbLangFile or
 * LoadDbLangData gives the open entries their translations, and getLabel with a text searches the
 * result. The entries keep a shared live count, which shows whether emptying the list also
 * destroys them.
 */
#include <string>

#include "LocaleTestSupport.h"

using namespace locale_test;

namespace {

class DbStrings : public LocaleTest {
protected:
	void SetUp() override
	{
		LocaleTest::SetUp();
		// The count is shared by all entries, so the tests compare with its value at the start and
		// not with zero.
		fBaseCount = DbBString::Nr;
	}

	int32 fBaseCount = 0;
};

const std::string kFile = "/boot/home/Dict/Orvane.deDE";

TEST_F(DbStrings, EntryDefaultsAndLiveCount)
{
	{
		DbBString blank;
		EXPECT_EQ(blank.orgLab, "---");
		EXPECT_EQ(blank.trnLab, "n/a");
		EXPECT_FALSE(blank.fTrn);
		DbBString pair("Hello", "Hallo");
		DbBString copy(pair);
		EXPECT_FALSE(pair.fTrn);
		// The copy has to count itself too: its destructor lowers the count, which would otherwise
		// end below the base.
		EXPECT_EQ(DbBString::Nr, fBaseCount + 3);
	}
	EXPECT_EQ(DbBString::Nr, fBaseCount);

	const char* const kStrings[] = {"a", "b", "c", nullptr};
	ZTLabel* catalogue = Catalogue();
	catalogue->FillDbStrList(kStrings, true);
	// With false the list is kept and extended, so 3 + 3 entries are there; the null at the end is
	// not one of them.
	catalogue->FillDbStrList(kStrings, false);
	EXPECT_EQ(catalogue->GetDbListCounter(), 6);
	EXPECT_EQ(DbBString::Nr, fBaseCount + 6);
	// A null array with the clearing flag just empties the list.
	catalogue->FillDbStrList(nullptr, true);
	EXPECT_EQ(DbBString::Nr, fBaseCount);
	EXPECT_EQ(catalogue->GetDbListCounter(), 0);
}

TEST_F(DbStrings, FirstMatchingLineWinsForEachEntry)
{
	const char* const kStrings[] = {"Hello", "Good\nbye", "Hello", "Other", "Empty", nullptr};
	ZTLabel* catalogue = Catalogue();
	catalogue->FillDbStrList(kStrings, true);
	WriteFile(kFile,
		"# \"Other\"\t\"comment\"\n"
		"\"Hello\"\t\"Hallo\"\n"
		"\"Hello\"\t\"Servus\"\n"
		"\"Good\\nbye\"\t\"Auf\\nWiedersehen\"\n"
		"\"Gruss\"\t\"Anders\" \"Other\"\n"
		"\"Empty\"\t\"\"\n");
	catalogue->LoadDbLangFile(kFile.c_str());

	EXPECT_EQ(catalogue->DbStringAt(0)->trnLab, "Hallo");
	EXPECT_EQ(catalogue->DbStringAt(2)->trnLab, "Hallo");
	// The escape is kept as two characters in the translation.
	EXPECT_EQ(catalogue->DbStringAt(1)->trnLab, "Auf\\nWiedersehen");
	// The quoted source in the translation column matches too.
	EXPECT_EQ(catalogue->DbStringAt(3)->trnLab, "Anders");
	// An empty translation still marks its entry as translated, so it is one of the five replaced
	// ones, along with both "Hello" entries.
	EXPECT_TRUE(catalogue->DbStringAt(4)->fTrn);
	EXPECT_EQ(catalogue->ReplacedDbLabels(), 5);
	EXPECT_STREQ(catalogue->GetLastLanguage(), "deDE");

	EXPECT_STREQ(catalogue->getLabel("Hello"), "Hallo");
	EXPECT_STREQ(catalogue->getLabel("Good\nbye"), "Auf\\nWiedersehen");
	const char* empty = "Empty";
	// This compares pointers: with an empty translation or an unknown text the caller gets its own
	// argument back, not a copy.
	EXPECT_EQ(catalogue->getLabel(empty), empty);
	const char* unknown = "Unknown";
	EXPECT_EQ(catalogue->getLabel(unknown), unknown);
	EXPECT_STREQ(catalogue->getLabel("hello"), "hello");
}

TEST_F(DbStrings, TranslatedEntriesAreSkippedAndTheLastEntryAnswers)
{
	const char* const kFirst[] = {"Hello", nullptr};
	ZTLabel* catalogue = Catalogue();
	catalogue->FillDbStrList(kFirst, true);
	WriteFile("/boot/home/Dict/Orvane.deDE", "\"Hello\"\t\"Hallo\"\n");
	WriteFile("/boot/home/Dict/Orvane.deAT", "\"Hello\"\t\"Servus\"\n");
	catalogue->LoadDbLangFile("/boot/home/Dict/Orvane.deDE");
	// Appends a second, still open "Hello". The next file passes over the first entry, which keeps
	// "Hallo", and fills only the new one; the lookup then answers with the later entry.
	catalogue->FillDbStrList(kFirst, false);
	catalogue->LoadDbLangFile("/boot/home/Dict/Orvane.deAT");

	EXPECT_EQ(catalogue->DbStringAt(0)->trnLab, "Hallo");
	EXPECT_EQ(catalogue->DbStringAt(1)->trnLab, "Servus");
	EXPECT_STREQ(catalogue->getLabel("Hello"), "Servus");
	EXPECT_EQ(catalogue->ReplacedDbLabels(), 2);
	catalogue->ClearDbStrList();
	EXPECT_EQ(catalogue->ReplacedDbLabels(), 0);
}

TEST_F(DbStrings, LineWithoutTranslationLeavesTheEntryOpen)
{
	const char* const kStrings[] = {"Hello", nullptr};
	ZTLabel* catalogue = Catalogue();
	catalogue->FillDbStrList(kStrings, true);
	// The first two lines have just two quotes and so no translation. They must not close the
	// entry, or the third line could not fill it.
	const char kLines[] = "\"Hello\"\n\"Hello\" Hallo\n\"Hello\"\t\"Servus\"\n";
	EXPECT_EQ(catalogue->LoadDbLangData(kLines, sizeof(kLines) - 1), 1);
	EXPECT_EQ(catalogue->DbStringAt(0)->trnLab, "Servus");
}

TEST_F(DbStrings, UnopenableFileResetsTheLanguage)
{
	MakeFolder(LocaleSettingsFolder());
	const char* const kStrings[] = {"Hello", nullptr};
	ZTLabel* catalogue = Catalogue();
	catalogue->FillDbStrList(kStrings, true);
	catalogue->LoadDbLangFile("/boot/home/Dict/Orvane.gone");
	EXPECT_STREQ(catalogue->GetLastLanguage(), "_non");
	// Four characters and the ending NUL are stored.
	EXPECT_EQ(StoredAttr("_last_lg_selected"), std::string("_non\0", 5));
	EXPECT_FALSE(catalogue->DbStringAt(0)->fTrn);
}

TEST_F(DbStrings, LabelFileAppliesToTheStringListAsWell)
{
	const char* const kStrings[] = {"Cancel", nullptr};
	ZTLabel* catalogue = FilledCatalogue();
	catalogue->FillDbStrList(kStrings, true);
	// Each loader changes its own list, so the same file is loaded once for the numbered label and
	// once for the string.
	WriteFile(kFile, "\"Cancel\"\t\"Abbrechen\"\n");
	catalogue->LoadLangFile(kFile.c_str());
	catalogue->LoadDbLangFile(kFile.c_str());
	EXPECT_STREQ(catalogue->getLabel(101), "Abbrechen");
	EXPECT_STREQ(catalogue->getLabel("Cancel"), "Abbrechen");
}

}  // namespace
