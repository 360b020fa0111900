// Every exported event parses with python3-icalendar and gives back its fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AlarmValues.h"
#include "ICalExport.h"
#include "ReferenceReader.h"
#include "TestEnv.h"

using orv_test::LocalTime;

namespace {

// One event and what the reader must return for it. Its place in the list of cases also gives its
// UID and its file name.
struct Exported {
	EventForm form;
	std::map<std::string, std::string> expected;
};

// Takes the full year and a month counted from 1, and adds no zone letter: 2010, 3, 20, 14, 30, 0
// gives 20100320T143000.
std::string Stamp(int year, int month, int day, int hour, int minute, int second)
{
	char text[32];
	snprintf(text, sizeof(text), "%04d%02d%02dT%02d%02d%02d", year, month, day, hour, minute,
		second);
	return text;
}

// What the reader must give back for the form.
std::map<std::string, std::string> Expected(const EventForm& form, const std::string& start,
	const std::string& end, const std::string& rrule)
{
	// The expected texts have bare line feeds, so a "\r\n" in the form counts as one "\n".
	auto withoutReturns = [](std::string text) {
		std::erase(text, '\r');
		return text;
	};
	std::map<std::string, std::string> expected;
	expected["SUMMARY"] = withoutReturns(form.fField[0]);
	// Texts of two bytes or fewer are not exported. The size is taken in bytes before the returns
	// go, so "a\r\n" has three and is expected back as "a\n".
	if (form.fDesc.size() > 2)
		expected["DESCRIPTION"] = withoutReturns(form.fDesc);
	if (form.fField[5].size() > 2)
		expected["LOCATION"] = withoutReturns(form.fField[5]);
	if (form.fField[6].size() > 2)
		expected["CATEGORIES"] = withoutReturns(form.fField[6]);
	expected["DTSTART"] = start;
	expected["DTEND"] = end;
	// A rule event has no trigger of its own. The minus turns the lead into an offset before the
	// start.
	if (form.sAlarm != "Rule" && AlarmOffset(form.sAlarm.c_str()) > 0)
		expected["TRIGGER"] = std::to_string(-AlarmOffset(form.sAlarm.c_str()));
	if (!rrule.empty())
		expected["RRULE"] = rrule;
	return expected;
}

// Random texts with everything that needs escaping or folding. Backslashes only before a
// blank: python3-icalendar 4.0.3 reads an escaped backslash before n, comma or semicolon as
// that escape (our own import reads them right, see ICalExportTest).
std::string RandomText(std::mt19937& random, size_t most)
{
	// Property names and BEGIN or END lines are among the pieces to show that text is never taken
	// for structure; the characters of several bytes can land on a fold.
	static const char* const kPieces[] = {"a", "Z", " ", ",", ";", "\\ ", ":", "\"", "<", ">",
		"=", "\n", "\r\n", "\t", "ä", "€", "𝄞", "http://x.org/", "BEGIN:VEVENT", "END:VEVENT",
		"GROUP", "FREQ=", "mailto:", "ATTENDEE", "=0D", "SUMMARY:"};
	// Counts pieces, not bytes: 40 pieces can make up to 520 bytes, and 0 gives an empty text.
	std::uniform_int_distribution<size_t> length(0, most);
	std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
	std::string text;
	for (size_t n = length(random); n > 0; n--)
		text += kPieces[piece(random)];
	return text;
}

TEST(ExportReference, EveryExportParsesWithTheSameFields)
{
	if (!orv_test::ReferenceReaderPresent())
		GTEST_SKIP() << "python3-icalendar is not installed (scripts/deps.sh test installs it)";
	std::vector<Exported> cases;
	// The form comes by value, so the caller can change and reuse its own while each case keeps
	// its UID.
	auto add = [&cases](EventForm form, const std::string& start, const std::string& end,
		const std::string& rrule) {
		form.fUid = "uid-" + std::to_string(cases.size()) + "@orvane";
		cases.push_back({form, Expected(form, start, end, rrule)});
	};
	EventForm form;
	form.fField[0] = "Dentist";
	form.fDesc = "Bring card, money; and \\ the form\nSecond line";
	form.fField[5] = "Main St, 2nd floor";
	form.fField[6] = "Health,Private";
	form.fExec = LocalTime(2010, 3, 20, 14, 30);
	form.fEnd = LocalTime(2010, 3, 20, 15, 0, 15);
	form.sAlarm = "PT15M";
	add(form, Stamp(2010, 3, 20, 14, 30, 0), Stamp(2010, 3, 20, 15, 0, 15), "");
	// Summer time in the local zone.
	form.fExec = LocalTime(2010, 7, 1, 9);
	form.fEnd = LocalTime(2010, 7, 1, 10);
	form.sAlarm = "PT2D";
	add(form, Stamp(2010, 7, 1, 9, 0, 0), Stamp(2010, 7, 1, 10, 0, 0), "");
	// The reader lists the parts of a rule by name in alphabetical order and its numbers without
	// leading zeros. Weeks count from 0 in the rule string, so "0 2" becomes 1MO,3MO.
	const struct {
		const char* rule;
		const char* rrule;
	} rules[] = {
		{"YM1 3 4 D1 15 10:00  #", "BYHOUR=10;BYMINUTE=0;BYMONTH=3,4;BYMONTHDAY=15;FREQ=YEARLY"},
		{"MD 0 2 D1 MO 10:00  #", "BYDAY=1MO,3MO;BYHOUR=10;BYMINUTE=0;FREQ=MONTHLY"},
		{"W1 MO WE 09:30  #", "BYDAY=MO,WE;BYHOUR=9;BYMINUTE=30;FREQ=WEEKLY"},
		{"D1 07:05  #", "BYHOUR=7;BYMINUTE=5;FREQ=DAILY"},
	};
	for (const auto& rule : rules) {
		EventForm ruled;
		ruled.fField[0] = rule.rule;
		ruled.fExec = ruled.fEnd = LocalTime(2010, 3, 15, 10);
		ruled.sAlarm = "Rule";
		ruled.sExRule = rule.rule;
		add(ruled, Stamp(2010, 3, 15, 10, 0, 0), Stamp(2010, 3, 15, 10, 0, 0), rule.rrule);
	}
	// A fixed seed repeats the same texts on each run with the same standard library.
	std::mt19937 random(20100320);
	for (int i = 0; i < 40; i++) {
		EventForm any;
		any.fField[0] = RandomText(random, 40);
		any.fDesc = RandomText(random, 60);
		any.fField[5] = RandomText(random, 10);
		any.fField[6] = RandomText(random, 6);
		// Expected has no entry for this field, so the random text must leave the others as they
		// are.
		any.fField[2] = RandomText(random, 6);
		// Days stop at 28 so that the date exists in any month.
		any.fExec = LocalTime(2010, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60);
		any.fEnd = any.fExec + i * 977;
		// Index 11 is replaced by 0, so only the entries 0 to 10 are used.
		any.sAlarm = A_times[i % 12 == 11 ? 0 : i % 12];
		// The end is a sum of seconds and may pass midnight, so both stamps are read back from the
		// clock time.
		struct tm parts[2];
		localtime_r(&any.fExec, &parts[0]);
		localtime_r(&any.fEnd, &parts[1]);
		std::string stamps[2];
		for (int k = 0; k < 2; k++)
			stamps[k] = Stamp(parts[k].tm_year + 1900, parts[k].tm_mon + 1, parts[k].tm_mday,
				parts[k].tm_hour, parts[k].tm_min, parts[k].tm_sec);
		add(any, stamps[0], stamps[1], "");
	}

	std::vector<std::string> files;
	for (size_t i = 0; i < cases.size(); i++) {
		const std::string path = orv_test::BootRoot() + "/export-" + std::to_string(i) + ".ics";
		// The unnamed stream closes at the end of this statement, so the file is complete before
		// the reader opens it.
		std::ofstream(path, std::ios::binary) << PrintToFile(cases[i].form, orv_test::kTestNow);
		files.push_back(path);
	}
	std::string out;
	ASSERT_TRUE(orv_test::RunReference("export", files, &out)) << out;
	std::map<std::string, std::map<std::string, std::string>> read;
	std::string current;
	std::istringstream stream(out);
	for (std::string line; std::getline(stream, line);) {
		// A "== path" line opens the section of a file, and indexing the map creates its entry
		// even when no field follows.
		if (line.rfind("== ", 0) == 0) {
			current = line.substr(3);
			read[current];
		} else if (line.rfind("error ", 0) == 0) {
			// Kept like a field, so the comparison below fails and shows the message.
			read[current]["error"] = line;
		} else if (const size_t equal = line.find('='); equal != std::string::npos) {
			// Only the first equals sign splits, which keeps RRULE values such as FREQ=DAILY
			// whole.
			read[current][line.substr(0, equal)] = orv_test::ReferenceUnescape(line.substr(equal + 1));
		}
	}
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(PrintToFile(cases[i].form, orv_test::kTestNow));
		// Whole maps are compared, so an extra field fails as well as a lost one. A file the
		// reader passed over yields an empty map.
		EXPECT_EQ(read[files[i]], cases[i].expected);
	}
}

}  // namespace
