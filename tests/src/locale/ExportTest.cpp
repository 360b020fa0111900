/*
 * Checks the text file that lists the current labels and the strings still without a translation.
 * LoadDbLangFile writes it to the home folder while certain modifier keys are held, and
 * ExpMissingDbStr writes it directly. The tests set the held keys through a reader function of
 * their own. The file name contains the language code, so several cases make sure that a code with
 * slashes cannot lead to another folder.
 */
#include <set>
#include <string>

#include "InputDefs.h"
#include "LocaleTestSupport.h"

using namespace locale_test;

namespace {

// HeldKeys takes no argument, so the tests hand it the key state here. SetUp clears it, or keys
// would stay held into the next test.
uint32 sHeld = 0;

uint32 HeldKeys()
{
	return sHeld;
}

class Export : public LocaleTest {
protected:
	void SetUp() override
	{
		LocaleTest::SetUp();
		MakeFolder("/boot/home");
		MakeFolder(LocaleSettingsFolder());
		sHeld = 0;
		ZTLabel::SetModifierReader(HeldKeys);
	}
};

const std::string kFile = "/boot/home/Dict/Orvane.deDE";
const std::string kExport = "/boot/home/Orvane_deDE_Missing.txt";

// Takes the catalogue's current texts and not eLabel, since translated labels are exported in
// their translation.
std::string LabelSection(const ZTLabel* catalogue)
{
	std::string text = "\n# - - - all direct Labels: \n";
	for (int i = 0; i < catalogue->CountLabels(); i++)
		text += "\"" + std::string(catalogue->getLabel(i)) + "\"\n";
	return text;
}

TEST_F(Export, ListsAllCurrentLabels)
{
	ZTLabel* catalogue = FilledCatalogue();
	WriteFile(kFile, "\"Cancel\"\t\"Abbrechen\"\n");
	sHeld = B_CONTROL_KEY;
	catalogue->LoadLangFile(kFile.c_str());
	// The labels are already translated when this call exports them, so the list has "Abbrechen"
	// in place of "Cancel".
	catalogue->LoadDbLangFile(kFile.c_str());

	std::string expected = "# - - - missing in: \n# - - - '" + kFile + "' " + LabelSection(catalogue);
	EXPECT_EQ(ReadFile(kExport), expected);
	EXPECT_NE(expected.find("\"Abbrechen\"\n"), std::string::npos);
	EXPECT_NE(expected.find("\"e179\"\n"), std::string::npos);
	EXPECT_EQ(catalogue->CountLabels(), 180);
}

TEST_F(Export, ListsUntranslatedStrings)
{
	const char* const kStrings[] = {"Hello", "Good\nbye", "Cancel", nullptr};
	ZTLabel* catalogue = Catalogue();
	catalogue->FillDbStrList(kStrings, true);
	WriteFile(kFile, "\"Cancel\"\t\"Abbrechen\"\n");
	sHeld = B_COMMAND_KEY;
	catalogue->LoadDbLangFile(kFile.c_str());

	// Two of three strings are open. The line break in "Good\nbye" is written as it is, so that
	// entry covers two lines. No labels were filled, so their section is absent.
	EXPECT_EQ(ReadFile(kExport),
		"# - - - missing in: \n# - - - '" + kFile + "' "
		"\n# - - -    3 Items (replaced:1)\n# - - - \n"
		"\"Hello\"\t\t\"--\"\n"
		"\"Good\nbye\"\t\t\"--\"\n"
		"# - - - 2 not translated \n");
}

TEST_F(Export, WrittenOnlyWhileCommandOptionOrControlIsHeld)
{
	// One of the three keys is enough, even together with another: Shift alone writes nothing,
	// Shift with Control does.
	const struct {
		uint32 held;
		bool written;
	} cases[] = {
		{0, false}, {B_SHIFT_KEY, false}, {B_CAPS_LOCK, false}, {B_COMMAND_KEY, true},
		{B_OPTION_KEY, true}, {B_CONTROL_KEY, true}, {B_SHIFT_KEY | B_CONTROL_KEY, true},
	};
	WriteFile(kFile, "\"Cancel\"\t\"Abbrechen\"\n");
	for (const auto& c : cases) {
		SCOPED_TRACE(c.held);
		// An export left by an earlier case would make the check pass without a new one.
		fs::remove(layer::HostPath(kExport));
		ZTLabel* catalogue = FilledCatalogue();
		sHeld = c.held;
		catalogue->LoadDbLangFile(kFile.c_str());
		EXPECT_EQ(Exists(kExport), c.written);
	}
}

TEST_F(Export, AlsoWhenTheFileCannotBeOpened)
{
	ZTLabel* catalogue = FilledCatalogue();
	sHeld = B_OPTION_KEY;
	catalogue->LoadDbLangFile("/boot/home/Dict/Orvane.gone");
	// The code is "_non" after a failed open, hence the two underscores.
	EXPECT_TRUE(Exists("/boot/home/Orvane__non_Missing.txt"));
}

struct CodeCase {
	std::string stored;  // the remembered language
	std::string file;    // the export, below /boot/home
};

TEST_F(Export, LanguageCodeNeverChoosesTheFolder)
{
	const CodeCase cases[] = {
		{"deDE", "Orvane_deDE_Missing.txt"},
		{"a/b", "Orvane_a_b_Missing.txt"},
		{"../x", "Orvane_.._x_Missing.txt"},
		{"/", "Orvane___Missing.txt"},
		{"..", "Orvane_.._Missing.txt"},
	};
	// With these folders present, a code used unchanged would find a place to write: "a/b" would
	// give Orvane_a/b_Missing.txt.
	MakeFolder("/boot/home/Orvane_a");
	MakeFolder("/boot/home/Orvane_..");
	MakeFolder("/boot/home/Orvane_");
	for (const CodeCase& c : cases) {
		SCOPED_TRACE(c.stored);
		AskStrSetting("Orvane", c.stored.c_str(), true);
		// The language is read from the settings when a catalogue is created, so the old one has
		// to go first.
		Catalogue()->DeleteMe();
		ZTLabel* catalogue = FilledCatalogue();
		ASSERT_EQ(catalogue->GetLastLanguage(), c.stored);
		std::set<std::string> before = FilesInRoot();
		catalogue->ExpMissingDbStr();
		std::set<std::string> after = FilesInRoot();
		std::set<std::string> added;
		for (const std::string& file : after) {
			if (before.count(file) == 0)
				added.insert(file);
		}
		// Comparing the whole root before and after also finds a file written to a wrong place.
		EXPECT_EQ(added, std::set<std::string>({"home/" + c.file}));
		EXPECT_EQ(catalogue->MissingStringsPath(), "/boot/home/" + c.file);
	}
}

TEST_F(Export, CodeFromALanguageFilePathStaysInHome)
{
	// The last dot is in a folder name, so the code is "de/sub/Orvane" and its slashes become
	// underscores.
	const std::string path = "/boot/home/lang.de/sub/Orvane";
	WriteFile(path, "\"Cancel\"\t\"Abbrechen\"\n");
	MakeFolder("/boot/home/Orvane_de/sub");
	ZTLabel* catalogue = FilledCatalogue();
	sHeld = B_CONTROL_KEY;
	catalogue->LoadLangFile(path.c_str());
	catalogue->LoadDbLangFile(path.c_str());
	ASSERT_STREQ(catalogue->GetLastLanguage(), "de/sub/Orvane");
	EXPECT_TRUE(Exists("/boot/home/Orvane_de_sub_Orvane_Missing.txt"));
	EXPECT_FALSE(Exists("/boot/home/Orvane_de/sub/Orvane_Missing.txt"));
}

TEST_F(Export, UncreatableFileWritesNothing)
{
	// A folder already has the export's name, so the file cannot be created.
	MakeFolder(kExport);
	AskStrSetting("Orvane", "deDE", true);
	Catalogue()->DeleteMe();
	ZTLabel* catalogue = FilledCatalogue();
	std::set<std::string> before = FilesInRoot();
	catalogue->ExpMissingDbStr();
	EXPECT_EQ(FilesInRoot(), before);
	EXPECT_TRUE(fs::is_directory(layer::HostPath(kExport)));
}

}  // namespace
