// Real calendars written by other programs, read from ../shared/testdata/ical beside the
// checkout (never copied into the project). The tests skip, saying so, when it is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "EventFile.h"
#include "File.h"
#include "ICalImport.h"
#include "ICalText.h"
#include "Node.h"
#include "OS.h"
#include "ReferenceReader.h"
#include "TestEnv.h"
#include "fs_attr.h"

namespace fs = std::filesystem;

namespace {

// Four steps up from this source file: ical, src, tests, then the root of the checkout. Moving the
// file to another depth means changing the number of steps.
const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path()
	.parent_path();
const fs::path kCorpus = kSourceRoot / ".." / "shared" / "testdata" / "ical";

// Lists the .ics and .vcs files directly in the corpus folder. The result is empty when the folder
// can't be read, which is what the tests take as their cue to skip.
std::vector<fs::path> CorpusFiles()
{
	std::vector<fs::path> files;
	std::error_code error;
	// The overload with an error code yields an empty range for a missing folder instead of
	// throwing.
	for (const auto& entry : fs::directory_iterator(kCorpus, error)) {
		const std::string extension = entry.path().extension().string();
		if (entry.is_regular_file() && (extension == ".ics" || extension == ".vcs"))
			files.push_back(entry.path());
	}
	// Directory order is unspecified; sorting keeps the printed table the same from run to run.
	std::sort(files.begin(), files.end());
	return files;
}

std::string ReadHostFile(const fs::path& path)
{
	// Binary mode keeps line ends and odd bytes as they are, since the import has to cope with
	// them.
	std::ifstream stream(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << stream.rdbuf();
	return bytes.str();
}

// VEVENTs at a line start with an END:VEVENT somewhere after them.
size_t EventsWithEnd(const std::string& bytes)
{
	const std::string text = DecodeCalendarBytes(bytes);
	const size_t lastEnd = text.rfind("END:VEVENT");
	size_t count = 0;
	for (size_t at = 0; (at = text.find("BEGIN:VEVENT", at)) != std::string::npos; at++) {
		// Comparing with the last END:VEVENT is enough, because an event lacking its own end is
		// closed by the next BEGIN. Begin, begin, end counts 2, while begin, end, begin counts 1.
		if ((at == 0 || text[at - 1] == '\n') && lastEnd != std::string::npos && lastEnd > at)
			count++;
	}
	return count;
}

// Returns paths relative to the root, so that two snapshots can be compared by name.
std::set<std::string> HostFilesBelow(const std::string& root)
{
	std::set<std::string> files;
	for (const auto& entry : fs::recursive_directory_iterator(root)) {
		const std::string path = fs::relative(entry.path(), root).string();
		// The layer's own index of the volume.
		if (entry.is_regular_file() && path.rfind(".index", 0) != 0)
			files.insert(path);
	}
	return files;
}

// A missing attribute and an empty one both give an empty string here, so callers can't tell them
// apart.
std::string TextAttr(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	std::string text;
	return ReadTextAttr(&node, name, &text) == B_OK ? text : std::string();
}

time_t TimeAttr(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	time_t moment = 0;
	return ReadTimeAttr(&node, name, &moment) == B_OK ? moment : -1;
}

// Imports the corpus file as a calendar of the hermetic home and returns the files written.
std::vector<std::string> ImportCalendar(const fs::path& file, const std::string& bytes,
	int32* notHeld, int32* datesNotHeld = nullptr, int32* outOfRange = nullptr)
{
	create_directory("/boot/home/Desktop", 0755);
	const std::string path = "/boot/home/Desktop/" + file.filename().string();
	{
		// Closed at the end of this block, before the import reads it.
		BFile calendar(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		calendar.Write(bytes.data(), bytes.size());
	}
	entry_ref ref;
	get_ref_for_path(path.c_str(), &ref);
	EventForm form;
	ICalImport import(&form);
	import.fInfo = [](const char*, const char*) {};
	import.SeparatFromCalendar(&ref);
	// The counters are read after the split has run. Callers pass null for those they don't need.
	if (notHeld != nullptr)
		*notHeld = import.fNotHeld;
	if (datesNotHeld != nullptr)
		*datesNotHeld = import.fDatesNotHeld;
	if (outOfRange != nullptr)
		*outOfRange = import.fOutOfRange;
	return import.fWritten;
}

TEST(Corpus, EveryFileImportsWithoutHarm)
{
	const std::vector<fs::path> files = CorpusFiles();
	if (files.empty())
		GTEST_SKIP() << "no calendars in " << kCorpus << " (the shared test data is absent)";
	std::printf("| file | VEVENTs | events written | summary | description | location | "
				"category | alarm | rule | not held | dates not held | times not held |\n"
				"|---|---|---|---|---|---|---|---|---|---|---|---|\n");
	for (const fs::path& file : files) {
		SCOPED_TRACE(file.filename().string());
		const std::string bytes = ReadHostFile(file);
		// Taken before the import, so that whatever it adds can be told from files already there,
		// such as calendars copied for earlier rounds.
		const std::set<std::string> before = HostFilesBelow(orv_test::BootRoot());
		int32 notHeld = 0;
		int32 datesNotHeld = 0;
		int32 outOfRange = 0;
		const std::vector<std::string> written = ImportCalendar(file, bytes, &notHeld,
			&datesNotHeld, &outOfRange);
		EXPECT_EQ(written.size(), EventsWithEnd(bytes));

		for (const std::string& path : written) {
			// An event marked as ringing by a rule needs both the rule's text and a computed next
			// alarm; either one alone could never ring properly.
			if (TextAttr(path, E_ALARM) == "Rule") {
				EXPECT_FALSE(TextAttr(path, E_EXRULE).empty()) << path;
				EXPECT_NE(TimeAttr(path, E_NEXTA), -1) << path;
			}
			EXPECT_EQ(path.rfind("/boot/home/events/", 0), 0u) << path;
			EXPECT_EQ(path.find('/', strlen("/boot/home/events/")), std::string::npos) << path;
			BNode node(path.c_str());
			char name[B_ATTR_NAME_LENGTH];
			node.RewindAttrs();
			while (node.GetNextAttrName(name) == B_OK) {
				attr_info info;
				ASSERT_EQ(node.GetAttrInfo(name, &info), B_OK);
				// Only strings are checked for valid text; times and other binary attributes are
				// passed over.
				if (info.type != B_STRING_TYPE)
					continue;
				std::string text;
				ASSERT_EQ(ReadTextAttr(&node, name, &text), B_OK);
				EXPECT_TRUE(IsValidUtf8(text)) << path << " " << name;
				// The stored size includes the terminating zero: a text of 3 bytes has an
				// attribute of 4.
				EXPECT_EQ(size_t(info.size), text.size() + 1) << path << " " << name;
			}
		}
		for (const std::string& added : HostFilesBelow(orv_test::BootRoot())) {
			if (before.count(added) == 0) {
				// The Desktop is allowed because ImportCalendar puts the calendar itself there.
				EXPECT_TRUE(added.find("home/events") != std::string::npos
					|| added.find("home/Desktop") != std::string::npos)
					<< "written outside the events folder: " << added;
			}
		}

		// Columns of the table in order: summary, description, location, category, alarm, rule.
		// Each comparison adds 0 or 1.
		int fields[6] = {};
		for (const std::string& path : written) {
			fields[0] += !TextAttr(path, E_SUMMARY).empty();
			fields[1] += !TextAttr(path, E_DESCRIPTION).empty();
			fields[2] += !TextAttr(path, E_LOCATION).empty();
			fields[3] += !TextAttr(path, E_CATEGORIE).empty();
			const std::string alarm = TextAttr(path, E_ALARM);
			fields[4] += alarm != "None" && alarm != "Rule";
			fields[5] += alarm == "Rule";
		}
		std::printf("| %s | %zu | %zu | %d | %d | %d | %d | %d | %d | %d | %d | %d |\n",
			file.filename().c_str(), EventsWithEnd(bytes), written.size(), fields[0], fields[1],
			fields[2], fields[3], fields[4], fields[5], int(notHeld), int(datesNotHeld),
			int(outOfRange));
		// Without this, events of the next calendar could meet existing names and the files would
		// pile up from round to round.
		fs::remove_all(fs::path(orv_test::BootRoot()) / "home" / "events");
	}
}

TEST(Corpus, StartEndAndSummaryAgreeWithTheReferenceReader)
{
	const std::vector<fs::path> files = CorpusFiles();
	if (files.empty())
		GTEST_SKIP() << "no calendars in " << kCorpus << " (the shared test data is absent)";
	if (!orv_test::ReferenceReaderPresent())
		GTEST_SKIP() << "python3-icalendar is not installed (scripts/deps.sh test installs it)";
	int compared = 0;
	for (const fs::path& file : files) {
		SCOPED_TRACE(file.filename().string());
		std::string out;
		// The reader prints one line per event, with start, end and summary separated by tabs. A
		// dash stands for a value the event doesn't have.
		ASSERT_TRUE(orv_test::RunReference("read", {file.string()}, &out)) << out;
		std::vector<std::string> lines;
		std::istringstream stream(out);
		for (std::string line; std::getline(stream, line);)
			lines.push_back(line);
		const std::vector<std::string> written = ImportCalendar(file, ReadHostFile(file), nullptr);
		// Events are paired by position, so with differing counts a comparison would set unrelated
		// events against each other. The file is reported and passed over, after the same cleanup
		// as at the end of the loop.
		if (lines.size() != written.size()) {
			std::printf("%s: the reference reader finds %zu events, the import writes %zu; "
						"not compared\n", file.filename().c_str(), lines.size(), written.size());
			fs::remove_all(fs::path(orv_test::BootRoot()) / "home" / "events");
			continue;
		}
		for (size_t i = 0; i < written.size(); i++) {
			// The reader could not handle this event, so there is nothing to compare it with.
			if (lines[i].rfind("error ", 0) == 0)
				continue;
			std::vector<std::string> parts;
			std::istringstream cells(lines[i]);
			// getline yields no cell after a trailing tab, so a line that ends in one gives two
			// parts instead of three.
			for (std::string cell; std::getline(cells, cell, '\t');)
				parts.push_back(cell);
			// An empty summary is an empty last cell.
			if (parts.size() == 2)
				parts.emplace_back();
			ASSERT_EQ(parts.size(), 3u) << lines[i];
			const std::string& path = written[i];
			// Without a start the import starts the event now, and its end with it. Times
			// before 1901 or after 2038 do not fit the 4-byte time attributes.
			auto fits = [](const std::string& cell) {
				// The dash is ruled out first because stoll throws on it.
				return cell != "-" && std::stoll(cell) >= INT32_MIN && std::stoll(cell) <= INT32_MAX;
			};
			if (fits(parts[0])) {
				EXPECT_EQ(TimeAttr(path, E_STIME), std::stoll(parts[0])) << path;
			}
			// The end is compared only when the start fits as well, because an end can depend on
			// the start the import chose.
			if (fits(parts[0]) && fits(parts[1])) {
				EXPECT_EQ(TimeAttr(path, E_ETIME), std::stoll(parts[1])) << path;
			}
			// An absent summary is expected as an empty text, which TextAttr also returns when the
			// attribute is missing.
			EXPECT_EQ(TextAttr(path, E_SUMMARY), parts[2] == "-" ? "" : orv_test::ReferenceUnescape(parts[2])) << path;
			compared++;
		}
		fs::remove_all(fs::path(orv_test::BootRoot()) / "home" / "events");
	}
	std::printf("%d events compared\n", compared);
}

TEST(Corpus, LeftOutAndAddedDatesAgreeWithTheReferenceReader)
{
	const std::vector<fs::path> files = CorpusFiles();
	if (files.empty())
		GTEST_SKIP() << "no calendars in " << kCorpus << " (the shared test data is absent)";
	if (!orv_test::ReferenceReaderPresent())
		GTEST_SKIP() << "python3-icalendar is not installed (scripts/deps.sh test installs it)";
	for (const fs::path& file : files) {
		SCOPED_TRACE(file.filename().string());
		std::string out;
		// Passes the current time of the test clock along, so the reader judges which dates are
		// still ahead by the same moment as the import.
		ASSERT_TRUE(orv_test::RunReference("dates",
			{file.string(), std::to_string(real_time_clock())}, &out)) << out;
		std::vector<std::string> lines;
		std::istringstream stream(out);
		for (std::string line; std::getline(stream, line);)
			lines.push_back(line);
		int32 datesNotHeld = 0;
		const std::vector<std::string> written = ImportCalendar(file, ReadHostFile(file),
			nullptr, &datesNotHeld);
		int32 ahead = 0;
		// A differing number of events also counts as a refusal, since the reader's flags then
		// don't cover the same events.
		bool refused = lines.size() != written.size();
		for (size_t i = 0; i < lines.size() && i < written.size(); i++) {
			if (lines[i].rfind("error ", 0) == 0) {
				refused = true;
				continue;
			}
			// Each line is three flags. The first says that the start itself is left out, the
			// third that the event should be counted among those with dates not held.
			ASSERT_EQ(lines[i].size(), 3u) << lines[i];
			ahead += lines[i][2] == '1';
			// A left-out start never rings; a rule rings on its own dates.
			const std::string alarm = TextAttr(written[i], E_ALARM);
			// An alarm relative to the start would ring for a date that was cancelled, so a
			// trigger such as PT15M is not acceptable here.
			if (lines[i][0] == '1') {
				EXPECT_TRUE(alarm == "None" || alarm == "Rule") << written[i] << " " << alarm;
			}
		}
		fs::remove_all(fs::path(orv_test::BootRoot()) / "home" / "events");
		// Where the reader refuses an event, the import's count may hold it or not.
		if (refused) {
			// Refused events add nothing to the expected count although the import may have
			// counted them, so it is only a lower bound. "2 expected, 3 counted" passes here but
			// fails when no event was refused.
			EXPECT_GE(datesNotHeld, ahead);
		} else {
			EXPECT_EQ(datesNotHeld, ahead);
		}
	}
}

}  // namespace
