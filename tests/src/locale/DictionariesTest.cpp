/*
 * Checks the project's real dictionaries against the label table. A small strict parser reads each
 * file by its quotes, the catalogue loads the same content through its own loose matching, and the
 * two results are compared label by label. Further tests check the line lengths, the search by
 * language code and the copies beside the built programs.
 */
#include <map>
#include <string>
#include <vector>

#include "LocaleTestSupport.h"

using namespace locale_test;

namespace {

class Dictionaries : public LocaleTest {
protected:
	void SetUp() override
	{
		LocaleTest::SetUp();
		MakeFolder(LocaleSettingsFolder());
	}
};

// The label number and its text are a fixed sample, which does not depend on the parser below.
struct Dictionary {
	const char* name;
	const char* code;
	int label;
	const char* text;  // one translated label
};

const Dictionary kDictionaries[] = {
	{"Orvane.deDE", "deDE", 54, "Abbrechen"},
	{"Orvane.frFR", "frFR", 54, "Annuler"},
};

std::string SourceFile(const char* name)
{
	return std::string(ORV_DICTIONARIES_SOURCE) + "/" + name;
}

// source text -> translation, as a translator reads the file
std::map<std::string, std::string> IntendedTranslations(const std::string& content)
{
	// A source text named twice keeps its last translation here.
	std::map<std::string, std::string> intended;
	size_t start = 0;
	while (start < content.size()) {
		size_t end = content.find('\n', start);
		std::string line = content.substr(start, end - start);
		start = end == std::string::npos ? content.size() : end + 1;
		if (line.empty() || line[0] != '"')
			continue;
		std::vector<size_t> quotes;
		for (size_t i = 0; i < line.size(); i++) {
			if (line[i] == '"')
				quotes.push_back(i);
		}
		// A line needs two quotes around the source and two around the translation. A line with
		// another number is reported and left out, and the rest is still read.
		EXPECT_EQ(quotes.size(), 4u) << line;
		if (quotes.size() != 4)
			continue;
		// For "Cancel", a tab and "Annuler" the quotes are at 0, 7, 9 and 17: the source is 6
		// bytes from 1, the translation 17 - 9 - 1 = 7 bytes from 10.
		intended[line.substr(1, quotes[1] - 1)] = line.substr(quotes[2] + 1, quotes[3] - quotes[2] - 1);
	}
	return intended;
}

// The loose matching can change more labels than a line names; the project's files must
// change exactly the labels their lines name.
TEST_F(Dictionaries, EachLineChangesExactlyTheLabelsItNames)
{
	for (const Dictionary& d : kDictionaries) {
		SCOPED_TRACE(d.name);
		std::string content = ReadHostFile(SourceFile(d.name));
		ASSERT_FALSE(content.empty());
		std::map<std::string, std::string> intended = IntendedTranslations(content);
		EXPECT_GT(intended.size(), 100u);

		const std::string path = std::string("/boot/apps/Orvane/Dictionaries/") + d.name;
		WriteFile(path, content);
		// The labels have to be English again for each dictionary, because lines are matched
		// against the current texts.
		ZTLabel* catalogue = FilledCatalogue();
		catalogue->LoadLangFile(path.c_str());
		for (int i = 0; i < kLabelCount; i++) {
			// A label without a line of its own must keep its English text; this is what catches a
			// match that reaches too far.
			auto translation = intended.find(eLabel[i]);
			EXPECT_EQ(catalogue->getLabel(i),
				translation != intended.end() ? translation->second : std::string(eLabel[i]))
				<< "label " << i;
		}
		EXPECT_STREQ(catalogue->GetLastLanguage(), d.code);
		EXPECT_STREQ(getLabel(d.label), d.text);
	}
}

TEST_F(Dictionaries, LinesFitTheLineBuffer)
{
	for (const Dictionary& d : kDictionaries) {
		SCOPED_TRACE(d.name);
		std::string content = ReadHostFile(SourceFile(d.name));
		ASSERT_FALSE(content.empty());
		EXPECT_EQ(content.back(), '\n');
		size_t start = 0;
		while (start < content.size()) {
			size_t end = content.find('\n', start);
			// The line end is counted too, so text and line end together may take 254 bytes, the
			// most one line can hold when loaded.
			EXPECT_LT(end - start + 1, 255u) << content.substr(start, end - start);
			EXPECT_EQ(content.substr(start, end - start).find('\r'), std::string::npos);
			start = end + 1;
		}
	}
}

TEST_F(Dictionaries, FoundByCodeBesideTheProgram)
{
	// All files are in place before the first search, so the code has to pick the right one.
	for (const Dictionary& d : kDictionaries)
		WriteFile(std::string("/boot/apps/Orvane/Dictionaries/") + d.name,
			ReadHostFile(SourceFile(d.name)));
	for (const Dictionary& d : kDictionaries) {
		SCOPED_TRACE(d.name);
		ZTLabel* catalogue = FilledCatalogue();
		catalogue->FindLangFile(kDefaultProgramFolder, d.code);
		EXPECT_STREQ(catalogue->GetLastLanguage(), d.code);
		EXPECT_STREQ(catalogue->getLabel(d.label), d.text);
	}
}

TEST_F(Dictionaries, CopiedBesideTheBuiltPrograms)
{
	for (const Dictionary& d : kDictionaries) {
		SCOPED_TRACE(d.name);
		EXPECT_EQ(ReadHostFile(orv_test::BinaryDir() + "/bin/Dictionaries/" + d.name),
			ReadHostFile(SourceFile(d.name)));
	}
}

}  // namespace
