/*
 * Checks how the chosen language and number are remembered, by calling AskStrSetting and
 * AskIntSetting directly and through the ZTLabel catalogue, then reading back the attributes of
 * the settings file. A true last argument stores the given value; false asks for the stored one,
 * with the given value as default. Storing depends on the settings folder being there, so the
 * storage tests create it first, except the one about its absence.
 */
#include <string>

#include "LocaleTestSupport.h"

using namespace locale_test;

namespace {

class Settings : public LocaleTest {};

const std::string kFile = "/boot/home/Dict/Orvane.deDE";

TEST_F(Settings, MissingFolderIsNeverCreated)
{
	// Just the parent folder is made, so a call that created the missing one would show in the
	// check below.
	MakeFolder(UserSettings());
	EXPECT_STREQ(AskStrSetting("Orvane", "LAST", false), "LAST");
	EXPECT_STREQ(AskStrSetting("Orvane", "deDE", true), "deDE");
	EXPECT_EQ(AskIntSetting(3, true), 3);
	EXPECT_EQ(AskIntSetting(7, false), 7);

	ZTLabel* catalogue = FilledCatalogue();
	WriteFile(kFile, "\"Cancel\"\t\"Abbrechen\"\n");
	catalogue->LoadLangFile(kFile.c_str());
	EXPECT_STREQ(catalogue->GetLastLanguage(), "deDE");
	EXPECT_STREQ(catalogue->getLabel(54), "Abbrechen");

	EXPECT_FALSE(Exists(LocaleSettingsFolder()));
	// Not remembered: the next start is English again.
	catalogue->DeleteMe();
	EXPECT_STREQ(Catalogue()->GetLastLanguage(), "LAST");
}

TEST_F(Settings, ReadCreatesTheFileInAnExistingFolder)
{
	MakeFolder(LocaleSettingsFolder());
	EXPECT_STREQ(AskStrSetting("Orvane", "LAST", false), "LAST");
	EXPECT_TRUE(Exists(LocaleSettingsFile()));
	// Asking creates the file but does not store the default it returned.
	EXPECT_EQ(StoredAttr("_last_lg_selected"), "<missing>");
}

// The stored text is built with an explicit length so that the NUL padding is compared too. Four
// characters fit before the final NUL, which is why "deDEAT" is kept as "deDE".
struct StoreCase {
	const char* code;
	std::string stored;
	const char* readBack;
};

TEST_F(Settings, CodesAreStoredAsFiveByteStrings)
{
	MakeFolder(LocaleSettingsFolder());
	const StoreCase cases[] = {
		{"deDE", std::string("deDE\0", 5), "deDE"},
		{"fr", std::string("fr\0\0\0", 5), "fr"},
		{"", std::string(5, '\0'), ""},
		{"deDEAT", std::string("deDE\0", 5), "deDE"},
		{"/boot/home/Dict/Orvane", std::string("/boo\0", 5), "/boo"},
		{"_non", std::string("_non\0", 5), "_non"},
	};
	for (const StoreCase& c : cases) {
		SCOPED_TRACE(c.code);
		AskStrSetting("Orvane", c.code, true);
		EXPECT_EQ(StoredAttr("_last_lg_selected"), c.stored);
		EXPECT_EQ(StoredAttr("Orvane"), c.stored);
		EXPECT_EQ(StoredAttrType("_last_lg_selected"), B_STRING_TYPE);
		EXPECT_EQ(StoredAttrType("Orvane"), B_STRING_TYPE);
		EXPECT_STREQ(AskStrSetting("Orvane", "LAST", false), c.readBack);
	}
}

TEST_F(Settings, ForeignValuesAreReadWithinFiveBytes)
{
	MakeFolder(LocaleSettingsFolder());
	AskStrSetting("Orvane", "LAST", false);
	BNode node(LocaleSettingsFile().c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);

	// Five bytes are written, without the array's final NUL, so the reader has to end the string
	// itself.
	const char kNoNul[] = "abcde";
	node.WriteAttr("_last_lg_selected", B_STRING_TYPE, 0, kNoNul, 5);
	EXPECT_STREQ(AskStrSetting("Orvane", "LAST", false), "abcde");

	const char kLong[] = "abcdefghijklmnopqrstuvwxyz";
	node.WriteAttr("_last_lg_selected", B_STRING_TYPE, 0, kLong, sizeof(kLong));
	EXPECT_STREQ(AskStrSetting("Orvane", "LAST", false), "abcde");

	const char kShort[] = "f";
	node.WriteAttr("_last_lg_selected", B_STRING_TYPE, 0, kShort, 1);
	EXPECT_STREQ(AskStrSetting("Orvane", "LAST", false), "f");

	// A value of another type counts as no setting and gives the default.
	int32 number = 42;
	node.WriteAttr("_last_lg_selected", B_INT32_TYPE, 0, &number, sizeof(number));
	EXPECT_STREQ(AskStrSetting("Orvane", "LAST", false), "LAST");
}

// The second call asks with "frFR" but gets the stored "deDE" in the same buffer. A caller that
// needs a result beyond the next call has to copy it.
TEST_F(Settings, ResultIsOneSharedBuffer)
{
	MakeFolder(LocaleSettingsFolder());
	char* first = AskStrSetting("Orvane", "deDE", true);
	char* second = AskStrSetting("Orvane", "frFR", false);
	EXPECT_EQ(first, second);
	EXPECT_STREQ(first, "deDE");
}

TEST_F(Settings, NumberSetting)
{
	MakeFolder(LocaleSettingsFolder());
	// 5 comes back as the default while nothing is stored; once 2 is written, the same question
	// gives 2.
	EXPECT_EQ(AskIntSetting(5, false), 5);
	EXPECT_EQ(AskIntSetting(2, true), 2);
	EXPECT_EQ(AskIntSetting(5, false), 2);
	EXPECT_EQ(StoredAttrType("_last_nr_selected"), B_INT32_TYPE);
	EXPECT_EQ(StoredAttr("_last_nr_selected").size(), 4u);
}

TEST_F(Settings, LanguageChosenInOneProgramStartsTheOther)
{
	MakeFolder(LocaleSettingsFolder());
	ZTLabel* catalogue = FilledCatalogue();
	EXPECT_STREQ(catalogue->GetLastLanguage(), "LAST");
	WriteFile(kFile, "\"Cancel\"\t\"Abbrechen\"\n");
	catalogue->LoadLangFile(kFile.c_str());
	catalogue->DeleteMe();

	// The new instance takes over the language code but no labels, so a client still has to fill
	// the list and load the file.
	ZTLabel* next = Catalogue();
	EXPECT_STREQ(next->GetLastLanguage(), "deDE");
	EXPECT_EQ(next->CountLabels(), 0);
	EXPECT_STREQ(next->getLabel(54), "-nf-");
}

// The name counts when the instance is created. Later calls with another name return the same
// instance until DeleteMe makes room for a new one.
TEST_F(Settings, OneInstanceWhateverTheName)
{
	ZTLabel* first = ZTLabel::getZTLabel("Orvane");
	EXPECT_EQ(ZTLabel::getZTLabel("Tesvar"), first);
	EXPECT_STREQ(first->Setting4AppName(), "Orvane");
	first->DeleteMe();
	EXPECT_STREQ(ZTLabel::getZTLabel("Tesvar")->Setting4AppName(), "Tesvar");
}

}  // namespace
