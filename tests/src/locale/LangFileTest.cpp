/*
 * Tests how a language file changes the numbered labels and which language is remembered
 * afterwards. A table of small files runs through both the file loader and the memory loader, and
 * after each load the complete label list is compared, so a change to a wrong label shows as well.
 * Other tests cover files that are empty, missing or unreadable, the code taken from the path, and
 * the search for a file by its code. Loading works on the current texts, so the list has to be
 * refilled with English before an independent load.
 */
#include <map>
#include <string>

#include "LocaleTestSupport.h"

using namespace locale_test;

namespace {

class LangFile : public LocaleTest {
protected:
	void SetUp() override
	{
		LocaleTest::SetUp();
		MakeFolder(LocaleSettingsFolder());
	}
};

const std::string kFile = "/boot/home/Dict/Orvane.deDE";

struct LineCase {
	const char* name;
	std::string content;
	std::map<int, std::string> changed;  // every other label keeps its English text
	// Counts replacements, not labels: when "Save" becomes "Store" and then "Sichern" on two
	// labels, the result is 4.
	int32 replaced;
};

std::string Repeat(char c, size_t count)
{
	return std::string(count, c);
}

// The length must not be below the line's own, since the unsigned subtraction would wrap.
std::string Padded(const std::string& line, size_t length)
{
	return line + Repeat(' ', length - line.size());
}

// Comment lines filling exactly `length` bytes.
std::string Comments(size_t length)
{
	// For 4090 bytes this gives 40 lines of 100 bytes and one of 90, line ends included. Each
	// stays below the 254 bytes a line can hold, so none is split, and the text that follows
	// starts at byte 4090 and runs past 4096.
	std::string text;
	while (text.size() + 100 <= length)
		text += Repeat('#', 99) + "\n";
	if (text.size() < length)
		text += Repeat('#', length - text.size() - 1) + "\n";
	return text;
}

// A label changes when its whole text is found in the line and is as long as the quoted source. So
// "Save As" leaves "Save" alone, but the line for "Edit" also changes a label of four letters
// found in its translation. Without a closing quote the last byte is lost: of the 300 x, 254 - 8
// fit on the line and one less is kept. After 253 bytes the line still takes the next quote, so
// the rest starts with Q and is ignored.
const LineCase kLineCases[] = {
	{"duplicates change together", "\"Cancel\"\t\"Abbrechen\"\n",
		{{54, "Abbrechen"}, {101, "Abbrechen"}}, 2},
	{"same-length text in the translation", "\"Edit\"\t\"Undo-Bearbeiten\"\n",
		{{6, "Undo-Bearbeiten"}, {7, "Undo-Bearbeiten"}}, 2},
	{"shorter label is no match", "\"Save As\"\t\"Speichern unter\"\n",
		{{3, "Speichern unter"}}, 1},
	{"longer label containing the source is no match", "\"Save\"\t\"Sichern\"\n",
		{{2, "Sichern"}, {103, "Sichern"}}, 2},
	{"later line matches a translated text", "\"Save\"\t\"Store\"\n\"Store\"\t\"Sichern\"\n",
		{{2, "Sichern"}, {103, "Sichern"}}, 4},
	{"comment line", "# \"Save\"\t\"Sichern\"\n", {}, 0},
	{"line starting with a blank", " \"Save\"\t\"Sichern\"\n", {}, 0},
	{"only two quotes", "\"Save\"\n\"Save\" Sichern\n", {}, 0},
	{"empty translation", "\"Save\"\t\"\"\n", {{2, ""}, {103, ""}}, 2},
	{"translation ends at the next quote", "\"Quit\"\t\"Be\"enden\"\n",
		{{5, "Be"}, {102, "Be"}}, 2},
	{"blanks of a label are part of it", "\" 1 \"\t\" 1 h\"\n", {{45, " 1 h"}, {49, " 1 h"}}, 2},
	{"last line without line end", "\"Save\"\t\"Sichern\"", {{2, "Sichern"}, {103, "Sichern"}},
		2},
	{"last byte dropped without line end", "\"Save\"\t\"Sichern",
		{{2, "Sicher"}, {103, "Sicher"}}, 2},
	{"carriage return before the line end", "\"Quit\"\t\"Beenden\"\r\n",
		{{5, "Beenden"}, {102, "Beenden"}}, 2},
	{"a NUL ends the line", std::string("\"Quit\"\t\"Been\0den\"\n", 18),
		{{5, "Bee"}, {102, "Bee"}}, 2},
	// A line holds 254 bytes: what follows starts a line of its own.
	{"254 bytes then a line", Padded("\"Save\"\t\"Sichern\"", 254) + "\"Quit\"\t\"Beenden\"\n",
		{{2, "Sichern"}, {103, "Sichern"}, {5, "Beenden"}, {102, "Beenden"}}, 4},
	{"253 bytes then text on the same line",
		Padded("\"Save\"\t\"Sichern\"", 253) + "\"Quit\"\t\"Beenden\"\n",
		{{2, "Sichern"}, {103, "Sichern"}}, 2},
	{"comment of 254 bytes then a line", Repeat('#', 254) + "\"Quit\"\t\"Beenden\"\n",
		{{5, "Beenden"}, {102, "Beenden"}}, 2},
	{"long translation is cut at 254 bytes", "\"Save\"\t\"" + Repeat('x', 300) + "\"\n",
		{{2, Repeat('x', 254 - 8 - 1)}, {103, Repeat('x', 254 - 8 - 1)}}, 2},
	{"line across a read chunk", Comments(4090) + "\"Cancel\"\t\"Abbrechen\"\n",
		{{54, "Abbrechen"}, {101, "Abbrechen"}}, 2},
	{"placeholder filled", "\"e17\"\t\"Notiz\"\n", {{17, "Notiz"}}, 1},
	{"unknown source text", "\"Nonsense\"\t\"Unsinn\"\n", {}, 0},
};

TEST_F(LangFile, LinesApplyToEveryMatchingLabel)
{
	for (const LineCase& c : kLineCases) {
		SCOPED_TRACE(c.name);
		ZTLabel* catalogue = FilledCatalogue();
		WriteFile(kFile, c.content);
		catalogue->LoadLangFile(kFile.c_str());
		for (int i = 0; i < kLabelCount; i++) {
			auto changed = c.changed.find(i);
			// Labels the case does not name must still have their English text.
			EXPECT_EQ(catalogue->getLabel(i),
				changed != c.changed.end() ? changed->second : std::string(eLabel[i]))
				<< "label " << i;
		}
		EXPECT_EQ(catalogue->ReplacedLabels(), c.replaced);
		// The code is recorded even when no line matched, as with the comment line.
		EXPECT_STREQ(catalogue->GetLastLanguage(), "deDE");
		EXPECT_EQ(catalogue->CountLabels(), kLabelCount);
	}
}

TEST_F(LangFile, MemoryLoaderMatchesTheFileLoader)
{
	for (const LineCase& c : kLineCases) {
		SCOPED_TRACE(c.name);
		ZTLabel* catalogue = FilledCatalogue();
		WriteFile(kFile, c.content);
		catalogue->LoadLangFile(kFile.c_str());
		std::string fromFile = Labels(catalogue);

		// Without this refill the second load would search texts the first one had already
		// translated.
		catalogue->FillMirrorList(eLabel, true);
		EXPECT_EQ(catalogue->LoadLangData(c.content.data(), c.content.size()), c.replaced);
		EXPECT_EQ(Labels(catalogue), fromFile);
	}
}

TEST_F(LangFile, SecondFileWithoutRefillTranslatesTranslatedTexts)
{
	ZTLabel* catalogue = FilledCatalogue();
	WriteFile("/boot/home/Dict/Orvane.deDE", "\"Save\"\t\"Sichern\"\n");
	// "Save" has become "Sichern" by now, so the first line matches and the second finds nothing.
	// After the refill further down it is the other way round.
	WriteFile("/boot/home/Dict/Orvane.frFR", "\"Sichern\"\t\"Enregistrer\"\n\"Save\"\t\"X\"\n");
	catalogue->LoadLangFile("/boot/home/Dict/Orvane.deDE");
	catalogue->LoadLangFile("/boot/home/Dict/Orvane.frFR");
	EXPECT_STREQ(catalogue->getLabel(2), "Enregistrer");
	// The count starts again with each load; both loads together made four replacements.
	EXPECT_EQ(catalogue->ReplacedLabels(), 2);

	catalogue->FillMirrorList(eLabel, true);
	catalogue->LoadLangFile("/boot/home/Dict/Orvane.frFR");
	EXPECT_STREQ(catalogue->getLabel(2), "X");
}

// Builds the same form as Labels() gives for a catalogue, with a bar after each text, so the two
// can be compared as one string.
std::string EnglishLabels()
{
	std::string all;
	for (int i = 0; i < kLabelCount; i++)
		all += std::string(eLabel[i]) + "|";
	return all;
}

TEST_F(LangFile, EmptyFileChangesNothing)
{
	ZTLabel* catalogue = FilledCatalogue();
	WriteFile(kFile, "");
	catalogue->LoadLangFile(kFile.c_str());
	EXPECT_EQ(Labels(catalogue), EnglishLabels());
	// An empty file leaves the language alone in memory and in the settings, though its path is
	// still noted as the alternative file.
	EXPECT_STREQ(catalogue->GetLastLanguage(), "LAST");
	EXPECT_STREQ(catalogue->AltLangFile(), kFile.c_str());
	EXPECT_EQ(StoredAttr("_last_lg_selected"), "<missing>");
}

TEST_F(LangFile, MissingFileRecordsNoLanguage)
{
	ZTLabel* catalogue = FilledCatalogue();
	catalogue->LoadLangFile("/boot/home/Dict/Orvane.gone");
	// Unlike an empty file, one that cannot be opened replaces the remembered language with
	// "_non", under both attribute names.
	EXPECT_STREQ(catalogue->GetLastLanguage(), "_non");
	EXPECT_EQ(StoredAttr("_last_lg_selected"), std::string("_non\0", 5));
	EXPECT_EQ(StoredAttr("Orvane"), std::string("_non\0", 5));
	EXPECT_EQ(Labels(catalogue), EnglishLabels());
}

TEST_F(LangFile, EmptyFileKeepsTheRememberedLanguage)
{
	ZTLabel* catalogue = FilledCatalogue();
	WriteFile("/boot/home/Dict/Orvane.frFR", "\"Cancel\"\t\"Annuler\"\n");
	catalogue->LoadLangFile("/boot/home/Dict/Orvane.frFR");
	WriteFile(kFile, "");
	catalogue->LoadLangFile(kFile.c_str());
	EXPECT_STREQ(catalogue->GetLastLanguage(), "frFR");
	EXPECT_EQ(StoredAttr("_last_lg_selected"), std::string("frFR\0", 5));
	EXPECT_STREQ(catalogue->getLabel(54), "Annuler");
}

TEST_F(LangFile, UnreadableFileResetsTheLanguage)
{
	WriteFile(kFile, "\"Cancel\"\t\"Abbrechen\"\n");
	fs::permissions(layer::HostPath(kFile), fs::perms::none);
	// A user such as root can read a file without any permission bits, which would make the test
	// meaningless, so this tries it first.
	if (std::ifstream(layer::HostPath(kFile)).good())
		GTEST_SKIP() << "files stay readable for this user";
	ZTLabel* catalogue = FilledCatalogue();
	catalogue->LoadLangFile(kFile.c_str());
	EXPECT_STREQ(catalogue->GetLastLanguage(), "_non");
	EXPECT_STREQ(catalogue->getLabel(54), "Cancel");
}

TEST_F(LangFile, FolderIsNoLanguageFile)
{
	MakeFolder("/boot/home/Dict/Orvane.deDE");
	ZTLabel* catalogue = FilledCatalogue();
	catalogue->LoadLangFile(kFile.c_str());
	EXPECT_STREQ(catalogue->getLabel(54), "Cancel");
	EXPECT_EQ(catalogue->ReplacedLabels(), 0);
	// Which code remains is left open; the folder's own ending must not be taken.
	EXPECT_STRNE(catalogue->GetLastLanguage(), "deDE");
}

TEST_F(LangFile, EmptyLabelListRecordsNoLanguage)
{
	// The list is not filled here. With no labels to translate, even a readable file leaves the
	// language unrecorded.
	ZTLabel* catalogue = Catalogue();
	WriteFile(kFile, "\"Cancel\"\t\"Abbrechen\"\n");
	catalogue->LoadLangFile(kFile.c_str());
	EXPECT_EQ(catalogue->CountLabels(), 0);
	EXPECT_STREQ(catalogue->GetLastLanguage(), "LAST");
	EXPECT_EQ(StoredAttr("_last_lg_selected"), "<missing>");
}

// The catalogue keeps the whole code, while the settings hold at most four characters and fill up
// to five bytes with NULs: "deDEAT" is stored as "deDE" and "fr" gets three NULs.
struct CodeCase {
	std::string path;
	std::string language;
	std::string stored;  // five bytes
};

TEST_F(LangFile, LanguageCodeIsTheTextAfterTheLastDot)
{
	// The last dot of the whole path counts, not that of the file name. Without a dot the complete
	// path becomes the code, and a dot in a folder name gives "ct/Orvane".
	const CodeCase cases[] = {
		{"/boot/home/Dict/Orvane.deDE", "deDE", std::string("deDE\0", 5)},
		{"/boot/home/Dict/Orvane.fr", "fr", std::string("fr\0\0\0", 5)},
		{"/boot/home/Dict/Orvane.deDE.txt", "txt", std::string("txt\0\0", 5)},
		{"/boot/home/Dict/Orvane.deDEAT", "deDEAT", std::string("deDE\0", 5)},
		{"/boot/home/Dict/Orvane", "/boot/home/Dict/Orvane", std::string("/boo\0", 5)},
		{"/boot/home/Di.ct/Orvane", "ct/Orvane", std::string("ct/O\0", 5)},
	};
	for (const CodeCase& c : cases) {
		SCOPED_TRACE(c.path);
		ZTLabel* catalogue = FilledCatalogue();
		WriteFile(c.path, "\"Cancel\"\t\"Abbrechen\"\n");
		catalogue->LoadLangFile(c.path.c_str());
		EXPECT_EQ(catalogue->GetLastLanguage(), c.language);
		EXPECT_EQ(StoredAttr("_last_lg_selected"), c.stored);
		EXPECT_EQ(StoredAttr("Orvane"), c.stored);
		EXPECT_EQ(StoredAttrType("_last_lg_selected"), B_STRING_TYPE);
		fs::remove(layer::HostPath(c.path));
	}
}

// A language of "LAST" means that no file was loaded.
struct FindCase {
	const char* name;
	std::vector<std::string> files;  // below /boot/apps/Orvane
	const char* code;
	const char* language;  // lastLanguage afterwards
};

TEST_F(LangFile, FindLangFileLoadsTheFirstMatchingFile)
{
	// The code is first looked for in the name without regard to case, and the path must then have
	// it there in the exact case. "DEDE.deDE" fails because the first place found is the one in
	// capitals. A code at the very start of the name does not count. If the first folder exists
	// but has no match, the second is not tried.
	const FindCase cases[] = {
		{"code in the name", {"Dictionaries/Orvane.deDE", "Dictionaries/Orvane.frFR"}, "frFR",
			"frFR"},
		{"name compared without case, path with case", {"Dictionaries/Orvane.DEDE"}, "deDE",
			"LAST"},
		{"code at the start of the name", {"Dictionaries/frFR"}, "frFR", "LAST"},
		{"first occurrence without case decides", {"Dictionaries/DEDE.deDE"}, "deDE", "LAST"},
		{"folders are skipped",
			{"Dictionaries/Orvane.frFR/x", "Dictionaries/Orvane.frFR2"}, "frFR", "frFR2"},
		{"second folder", {"Language/Dictionaries/Orvane.frFR"}, "frFR", "frFR"},
		{"first folder wins", {"Dictionaries/Orvane.deDE", "Language/Dictionaries/Orvane.frFR"},
			"frFR", "LAST"},
		{"no folder", {}, "deDE", "LAST"},
	};
	for (const FindCase& c : cases) {
		SCOPED_TRACE(c.name);
		// Files from the previous case could otherwise be found by this one.
		fs::remove_all(layer::HostPath("/boot/apps"));
		for (const std::string& file : c.files)
			WriteFile("/boot/apps/Orvane/" + file, "\"Cancel\"\t\"Abbrechen\"\n");
		ZTLabel* catalogue = FilledCatalogue();
		catalogue->FindLangFile("/boot/apps/Orvane", c.code);
		EXPECT_STREQ(catalogue->GetLastLanguage(), c.language);
		EXPECT_EQ(std::string(catalogue->getLabel(54)),
			std::string(c.language) == "LAST" ? "Cancel" : "Abbrechen");
		// The catalogue and the settings file both remember the language; either would keep the
		// next case from starting at "LAST".
		catalogue->DeleteMe();
		fs::remove(layer::HostPath(LocaleSettingsFile()));
	}
}

TEST_F(LangFile, DictionariesFolderBesideTheProgram)
{
	BPath folder;
	// The folders are added one by one to show the order: Language/Dictionaries serves only until
	// Dictionaries exists beside it. A program folder passed by the caller is used in place of the
	// default.
	EXPECT_EQ(find_dictionaries_folder(&folder), B_ENTRY_NOT_FOUND);
	MakeFolder("/boot/apps/Orvane/Language/Dictionaries");
	ASSERT_EQ(find_dictionaries_folder(&folder), B_OK);
	EXPECT_STREQ(folder.Path(), "/boot/apps/Orvane/Language/Dictionaries");
	MakeFolder("/boot/apps/Orvane/Dictionaries");
	ASSERT_EQ(find_dictionaries_folder(&folder), B_OK);
	EXPECT_STREQ(folder.Path(), "/boot/apps/Orvane/Dictionaries");
	MakeFolder("/boot/home/Tools/Dictionaries");
	ASSERT_EQ(find_dictionaries_folder(&folder, "/boot/home/Tools"), B_OK);
	EXPECT_STREQ(folder.Path(), "/boot/home/Tools/Dictionaries");
}

}  // namespace
