/*
 * Checks the language menu against dictionary files written before each menu is built, because the
 * constructor scans the folder and reads the remembered language. The menu lists the files, then a
 * separator and "-default", and each of these choices carries a message with its position and file
 * path. A client passes that message back through ClearList, MirrorThisList and SetLangFile, in
 * this order, which changes the shared ZTLabel catalogue, the mark and the remembered code.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Directory.h"
#include "Entry.h"
#include "LocaleTestSupport.h"
#include "MenuItem.h"
#include "Message.h"
#include "ZTLangMenu.h"

using locale_test::MakeFolder;
using locale_test::WriteFile;

namespace {

// The first of the two folders the menu looks in; the other is tried when this one is missing.
const std::string kFolder = "/boot/apps/Orvane/Dictionaries";
const char kGerman[] = "# Deutsch\n\"New Event\"\t\"Neuer Termin\"\n\"Countdown\"\t\"Countdown!\"\n";
const char kFrench[] = "# Français\n\"New Event\"\t\"Nouvel événement\"\n";

// The folder is made by hand because AskStrSetting does not create it and would then store
// nothing. Call this before building the menu that should see the code.
void RememberLanguage(const char* code)
{
	MakeFolder("/boot/home/config/settings/_LP_x-vnd.ZT");
	AskStrSetting("Orvane", code, true);
}

// The file names of the folder in its own order.
std::vector<std::string> FolderOrder(const std::string& folder)
{
	std::vector<std::string> names;
	BDirectory directory(folder.c_str());
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		names.push_back(name);
	}
	return names;
}

// A separator is entered as "---", so it keeps its place when the list is compared.
std::vector<std::string> Labels(BMenu& menu)
{
	std::vector<std::string> labels;
	for (int32 i = 0; i < menu.CountItems(); i++) {
		BMenuItem* item = menu.ItemAt(i);
		labels.push_back(item->_IsSeparator() ? "---" : item->Label());
	}
	return labels;
}

std::string Path(const char* name)
{
	return kFolder + "/" + name;
}

}  // namespace

TEST(ZTLangMenuTest, TwoLanguageFilesGiveTheirNamesASeparatorAndDefault)
{
	WriteFile(Path("Orvane.deDE"), kGerman);
	WriteFile(Path("Orvane.frFR"), kFrench);
	ZTLangMenu menu("Language", "Orvane");
	std::vector<std::string> expected;
	// The menu keeps the order in which the folder yields its entries, which depends on the file
	// system, so the expected list is read from the same folder.
	for (const std::string& name : FolderOrder(kFolder))
		expected.push_back(name == "Orvane.deDE" ? "Deutsch" : "Français");
	expected.push_back("---");
	expected.push_back("-default");
	EXPECT_EQ(Labels(menu), expected);
	// Two files, the separator and "-default" make 4. With no remembered language "-default" is
	// marked, yet selctedItem stays at -1.
	EXPECT_EQ(menu.xEntrysFound, 4);
	EXPECT_EQ(menu.selctedItem, -1);
	EXPECT_TRUE(menu.ItemAt(3)->IsMarked());
	EXPECT_STREQ(menu.Name(), "Language");

	for (int32 i = 0; i < 2; i++) {
		BMessage* message = menu.ItemAt(i)->Message();
		ASSERT_NE(message, nullptr);
		EXPECT_EQ(message->what, kLanguageChosen);
		EXPECT_EQ(message->GetInt32("_MenuItem", -1), i);
		std::string path = message->GetString("_LangFilePath", "");
		EXPECT_EQ(path, Path(menu.ItemAt(i)->Label() == std::string("Deutsch") ? "Orvane.deDE"
			: "Orvane.frFR"));
	}
	BMessage* standard = menu.ItemAt(3)->Message();
	EXPECT_EQ(standard->GetInt32("_MenuItem", -1), 3);
	EXPECT_STREQ(standard->GetString("_LangFilePath", ""), "_none");
}

TEST(ZTLangMenuTest, WhichFilesCountAndHowTheyAreNamed)
{
	struct Case {
		const char* file;
		const char* label;  // nullptr: not listed
	};
	// The name is matched without regard to case, and a language suffix also counts in the middle,
	// as in "Orvane.frFR.old". A file without a known suffix is listed under its file name. All
	// get the German text, so the labels can come from the file names alone.
	const Case cases[] = {
		{"orvane.deDE", "Deutsch"},
		{"Orvane.frFR.old", "Français"},
		{"Orvane.txt", "Orvane.txt"},
		{"Other.deDE", nullptr},
		{"Orvane.jaJP", "日本語"},
	};
	for (const Case& test : cases)
		WriteFile(Path(test.file), kGerman);
	WriteFile(Path("Orvane.empty"), "");
	MakeFolder(Path("Orvane.folder"));
	ZTLangMenu menu("Language", "Orvane");
	std::vector<std::string> labels = Labels(menu);
	for (const Case& test : cases) {
		bool listed = std::find(labels.begin(), labels.end(),
			test.label != nullptr ? test.label : "") != labels.end();
		EXPECT_EQ(listed, test.label != nullptr) << test.file;
	}
	EXPECT_EQ(std::find(labels.begin(), labels.end(), "Orvane.empty"), labels.end());
	EXPECT_EQ(std::find(labels.begin(), labels.end(), "Orvane.folder"), labels.end());
	// Four listed files plus the separator and "-default". The total also rules out "Other.deDE",
	// whose label "Deutsch" would not stand out beside that of "orvane.deDE".
	EXPECT_EQ(menu.CountItems(), 4 + 2);
}

TEST(ZTLangMenuTest, DisplayNames)
{
	WriteFile(Path("Orvane.deDE"), kGerman);
	ZTLangMenu menu("Language", "Orvane");
	struct Case {
		const char* file;
		const char* name;
	};
	const Case cases[] = {
		{"Orvane.arAR", "Argentina"}, {"Orvane.nlBE", "Belgisch"}, {"Orvane.bgBG", "Bulgaria"},
		{"Orvane.deDE", "Deutsch"}, {"Orvane.enUK", "English (UK)"},
		{"Orvane.enUS", "English (US)"}, {"Orvane.esES", "Español"}, {"Orvane.etEE", "Estonia"},
		{"Orvane.fiFI", "Finnish"}, {"Orvane.frFR", "Français"}, {"Orvane.itIT", "Italian"},
		{"Orvane.jaJP", "日本語"}, {"Orvane.huHU", "Magyar"}, {"Orvane.nlNL", "Nederlands"},
		{"Orvane.noNO", "Norsk"}, {"Orvane.plPL", "Polish"}, {"Orvane.ptPT", "Português"},
		{"Orvane.ruRU", "Russian"}, {"Orvane.svSE", "Svenska"}, {"Orvane.trTR", "Tuerkç"},
		// The first suffix of the table wins, wherever it stands after the first byte.
		{"Orvane.frFR.deDE", "Deutsch"},
		// At position 0 a suffix does not count.
		{".deDE", ".deDE"},
		{"Orvane.xxXX", "Orvane.xxXX"},
		{"", ""},
	};
	for (const Case& test : cases) {
		// The preset text tells an empty result from a buffer that was not written: the last case
		// has to replace it with "".
		char into[64] = "untouched";
		menu.GetNameFor(test.file, into);
		EXPECT_STREQ(into, test.name) << test.file;
	}
	// The name is cut to 63 characters, which leaves room for the NUL in a buffer of 64. The
	// caller must provide that much, since no size is passed; a null target is accepted.
	std::string longName(100, 'a');
	char into[64];
	menu.GetNameFor(longName.c_str(), into);
	EXPECT_EQ(std::string(into), std::string(63, 'a'));
	menu.GetNameFor("Orvane.deDE", nullptr);
}

TEST(ZTLangMenuTest, TheRememberedLanguageIsMarkedAndNamesTheFileToLoad)
{
	RememberLanguage("deDE");
	WriteFile(Path("Orvane.deDE"), kGerman);
	WriteFile(Path("Orvane.frFR"), kFrench);
	ZTLangMenu menu("Language", "Orvane");
	// After construction LastLng holds the bare code; once SetLangFile has run it holds the full
	// path of the chosen file.
	EXPECT_STREQ(menu.LastLng.String(), "deDE");
	// The menu finds the file but does not load it: InitWithLng tells the client which one to
	// load.
	EXPECT_EQ(menu.InitWithLng, Path("Orvane.deDE").c_str());
	ASSERT_GE(menu.selctedItem, 0);
	EXPECT_STREQ(menu.ItemAt(menu.selctedItem)->Label(), "Deutsch");
	int32 marked = 0;
	for (int32 i = 0; i < menu.CountItems(); i++)
		marked += menu.ItemAt(i)->IsMarked() ? 1 : 0;
	EXPECT_EQ(marked, 1);
	// Items 0 and 1 are the files and 2 is the separator, so 3 is "-default".
	EXPECT_FALSE(menu.ItemAt(3)->IsMarked());
}

TEST(ZTLangMenuTest, ConstructionEmptiesTheCatalogueUntilTheClientRefillsIt)
{
	WriteFile(Path("Orvane.deDE"), kGerman);
	// The catalogue is filled first so that the emptying by the constructor can be seen.
	ZTLabel::getZTLabel("Orvane")->FillMirrorList(eLabel, true);
	EXPECT_STREQ(getLabel(1), "New Event");
	ZTLangMenu menu("Language", "Orvane");
	EXPECT_STREQ(getLabel(1), "-nf-");
	menu.MirrorThisList(eLabel);
	EXPECT_STREQ(getLabel(1), "New Event");
	EXPECT_STREQ(getLabel(179), "e179");
}

TEST(ZTLangMenuTest, ChoosingALanguageAndThenDefault)
{
	// Creates the settings folder, without which the choice would not reach the second menu below,
	// and starts from the value that means no choice yet.
	RememberLanguage("LAST");
	WriteFile(Path("Orvane.deDE"), kGerman);
	{
		ZTLangMenu menu("Language", "Orvane");
		menu.MirrorThisList(eLabel);
		ASSERT_EQ(menu.CountItems(), 3);
		EXPECT_TRUE(menu.ItemAt(2)->IsMarked());

		// What the client does with the item's message.
		BMessage german(*menu.ItemAt(0)->Message());
		// A dictionary line pairs an English text with its translation, so the English labels are
		// put back before a file is applied. Without this, going back to default would leave
		// "Neuer Termin" in place.
		menu.ClearList();
		menu.MirrorThisList(eLabel);
		menu.SetLangFile(&german);
		EXPECT_STREQ(getLabel(1), "Neuer Termin");
		EXPECT_TRUE(menu.ItemAt(0)->IsMarked());
		EXPECT_FALSE(menu.ItemAt(2)->IsMarked());
		EXPECT_EQ(menu.selctedItem, 0);
		EXPECT_EQ(menu.LastLng, Path("Orvane.deDE").c_str());
		EXPECT_STREQ(ZTLabel::getZTLabel("Orvane")->GetLastLanguage(), "deDE");

		BMessage standard(*menu.ItemAt(2)->Message());
		menu.ClearList();
		menu.MirrorThisList(eLabel);
		menu.SetLangFile(&standard);
		EXPECT_STREQ(getLabel(1), "New Event");
		EXPECT_TRUE(menu.ItemAt(2)->IsMarked());
		EXPECT_FALSE(menu.ItemAt(0)->IsMarked());
		// The path "_none" is cut to four characters, the most that a stored code can hold.
		EXPECT_STREQ(ZTLabel::getZTLabel("Orvane")->GetLastLanguage(), "_non");
	}
	// The next start marks "-default" again.
	ZTLangMenu next("Language", "Orvane");
	EXPECT_TRUE(next.ItemAt(2)->IsMarked());
	EXPECT_FALSE(next.ItemAt(0)->IsMarked());
	EXPECT_EQ(next.InitWithLng.Length(), 0);
}

TEST(ZTLangMenuTest, AMessageWithoutItsFieldsChangesNothing)
{
	WriteFile(Path("Orvane.deDE"), kGerman);
	ZTLangMenu menu("Language", "Orvane");
	menu.MirrorThisList(eLabel);
	// Neither a message without a path and position nor a null one may touch the labels or the
	// mark.
	BMessage empty(kLanguageChosen);
	menu.SetLangFile(&empty);
	menu.SetLangFile(nullptr);
	EXPECT_STREQ(getLabel(1), "New Event");
	EXPECT_TRUE(menu.ItemAt(2)->IsMarked());
}

TEST(ZTLangMenuTest, ApplicationNamesAreCutAtADotFromPositionThreeOn)
{
	struct Case {
		const char* given;
		const char* kept;
	};
	// In "Orv.x" the dot is at position 3 and ends the name; in "ab.cd" it is at position 2 and
	// stays.
	const Case cases[] = {
		{"Orvane.beta", "Orvane"},
		{"Orv.x", "Orv"},
		{"ab.cd", "ab.cd"},
		{"Orvane", "Orvane"},
	};
	for (const Case& test : cases) {
		ZTLangMenu menu("Language", test.given);
		EXPECT_STREQ(menu.AppName.String(), test.kept) << test.given;
	}
}

// The item shows the second folder, the last one tried. It has no message, so choosing it names no
// file to load.
TEST(ZTLangMenuTest, WithoutALanguageFolderOneItemShowsThePathTried)
{
	ZTLangMenu menu("Language", "Orvane");
	ASSERT_EQ(menu.CountItems(), 1);
	EXPECT_STREQ(menu.ItemAt(0)->Label(), "/boot/apps/Orvane/Language/Dictionaries");
	EXPECT_EQ(menu.ItemAt(0)->Message(), nullptr);
	EXPECT_EQ(menu.xEntrysFound, 1);
}

TEST(ZTLangMenuTest, TheSecondFolderIsTakenWhenTheFirstIsMissing)
{
	WriteFile("/boot/apps/Orvane/Language/Dictionaries/Orvane.frFR", kFrench);
	ZTLangMenu menu("Language", "Orvane");
	ASSERT_EQ(menu.CountItems(), 3);
	EXPECT_STREQ(menu.ItemAt(0)->Label(), "Français");
}

TEST(ZTLangMenuTest, AFileThatVanishedSinceTheScanResetsToEnglish)
{
	WriteFile(Path("Orvane.deDE"), kGerman);
	ZTLangMenu menu("Language", "Orvane");
	menu.MirrorThisList(eLabel);
	// The copied message still holds the path after the file is gone. Loading then fails and ends
	// in the same state as choosing "-default".
	BMessage german(*menu.ItemAt(0)->Message());
	std::filesystem::remove(layer::HostPath(Path("Orvane.deDE")));
	menu.ClearList();
	menu.MirrorThisList(eLabel);
	menu.SetLangFile(&german);
	EXPECT_STREQ(getLabel(1), "New Event");
	EXPECT_STREQ(ZTLabel::getZTLabel("Orvane")->GetLastLanguage(), "_non");
}
