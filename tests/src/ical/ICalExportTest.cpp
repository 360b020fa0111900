/*
 * Checks the iCalendar text that PrintToFile makes from an event form, from single lines up to a
 * full round trip through ICalImport. Form builds an event with a fixed UID, and the tests pass a
 * fixed time for the stamp, so the output can be compared word for word. Lines cuts that output up
 * for checks by position, while the folding test joins the lines again before it searches them.
 * The last test writes a UID to an event file and exports with the one read back.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Datum.h"
#include "Directory.h"
#include "EventFile.h"
#include "File.h"
#include "ICalExport.h"
#include "ICalImport.h"
#include "ICalText.h"
#include "TestEnv.h"

using orv_test::LocalTime;
using orv_test::kTestNow;

namespace {

EventForm Form(const char* summary, time_t start, time_t end, const char* alarm,
	const char* rule = "")
{
	// Sets the date texts and the alarm state along with the times and the alarm, because the
	// round trip compares them too: state 4 goes with "Rule", 0 with "None" and 1 with a lead such
	// as "PT15M".
	EventForm form;
	form.fField[0] = summary;
	form.fExec = start;
	form.fEnd = end;
	form.fField[3] = Datum(start).Styled(1, 0);
	form.fField[4] = Datum(end).Styled(1, 0);
	form.sAlarm = alarm;
	form.sExRule = rule;
	form.fAlarmState = std::string(alarm) == "Rule" ? 4 : std::string(alarm) == "None" ? 0 : 1;
	form.fUid = "fixed-uid@orvane";
	return form;
}

// Splits at line feeds only, so a carriage return would stay visible at the end of a line. The
// final line feed adds no empty line.
std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream stream(text);
	for (std::string line; std::getline(stream, line);)
		lines.push_back(line);
	return lines;
}

TEST(Export, AnEventWithEveryFieldAndAnAlarm)
{
	EventForm form = Form("Dentist", LocalTime(2010, 3, 20, 14, 30), LocalTime(2010, 3, 20, 15),
		"PT15M");
	form.fDesc = "Bring card\nand money";
	form.fField[5] = "Main St";
	form.fField[6] = "Health,Private";
	form.fField[2] = "Family";
	// DTSTAMP is in UTC and ends in Z, while the event's own times are local and have none. The
	// comma in CATEGORIES separates two entries and is not escaped.
	const std::vector<std::string> expected = {
		"BEGIN:VCALENDAR",
		"PRODID:-//Haiku-Quarnwerk//Orvane ",
		"VERSION:2.0",
		"METHOD:PUBLISH",
		"BEGIN:VEVENT",
		"UID:fixed-uid@orvane",
		"DTSTAMP:20090310T080000Z",
		"DTSTART:20100320T143000",
		"DTEND:20100320T150000",
		"SUMMARY:Dentist",
		"DESCRIPTION:Bring card\\nand money",
		"LOCATION:Main St",
		"CATEGORIES:Health,Private",
		"X-ORVANE-GROUP:Family",
		"BEGIN:VALARM",
		"TRIGGER:-PT15M",
		"ACTION:DISPLAY",
		"DESCRIPTION:Dentist",
		"END:VALARM",
		"END:VEVENT",
		"END:VCALENDAR",
	};
	const std::string text = PrintToFile(form, kTestNow);
	EXPECT_EQ(Lines(text), expected);
	// Lines gives the same result with or without the last line feed, so it is checked on the raw
	// text.
	EXPECT_EQ(text.back(), '\n');
	EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(Export, ShortPiecesAndNoAlarmLeaveTheirLinesOut)
{
	EventForm form = Form("X", LocalTime(2010, 3, 20, 14, 30), LocalTime(2010, 3, 20, 14, 30),
		"None");
	// Two bytes is the longest text that is still left out.
	form.fDesc = "ab";
	form.fField[5] = "L1";
	form.fField[6] = "C";
	form.fField[2] = "gr";
	const std::vector<std::string> lines = Lines(PrintToFile(form, kTestNow));
	// Nine lines up to DTEND, then the summary and the two END lines.
	ASSERT_EQ(lines.size(), 12u);
	EXPECT_EQ(lines[9], "SUMMARY:X");
	EXPECT_EQ(lines[10], "END:VEVENT");
	for (const std::string& line : lines)
		EXPECT_FALSE(line.empty());
}

TEST(Export, RulesBecomeAnRRuleWithTheRuleStringBeside)
{
	// Hours and minutes lose their leading zeros, and "#0" gives no COUNT, just as "#" does. A
	// string that is no rule gives no RRULE but is still kept in its own line.
	struct {
		const char* rule;
		const char* rrule;
	} cases[] = {
		{"YM1 3 4 D1 15 10:00  #", "RRULE:FREQ=YEARLY;BYMONTH=3,4;BYMONTHDAY=15;BYHOUR=10;BYMINUTE=0"},
		{"MD 0 2 D1 MO 10:00  #", "RRULE:FREQ=MONTHLY;BYDAY=1MO,3MO;BYHOUR=10;BYMINUTE=0"},
		{"W1 MO WE 09:30  #", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=9;BYMINUTE=30"},
		{"D1 07:05  #", "RRULE:FREQ=DAILY;BYHOUR=7;BYMINUTE=5"},
		{"YM1 3 D1 05 14:00 #0", "RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=5;BYHOUR=14;BYMINUTE=0"},
		// A count of occurrences, as the import keeps a COUNT or an UNTIL, goes along.
		{"W1 SA 14:45  #4", "RRULE:FREQ=WEEKLY;BYDAY=SA;BYHOUR=14;BYMINUTE=45;COUNT=4"},
		{"garbage", nullptr},
	};
	for (const auto& c : cases) {
		const std::vector<std::string> lines = Lines(PrintToFile(
			Form("R", LocalTime(2010, 3, 20, 10), LocalTime(2010, 3, 20, 11), "Rule", c.rule),
			kTestNow));
		const std::string kept = std::string("X-ORVANE-RULE:") + c.rule;
		// Guards the subtractions below, which would wrap around on a shorter list.
		ASSERT_GE(lines.size(), 4u);
		// Counted from the end: the two END lines come last, the kept rule before them and the
		// RRULE before that. Without an RRULE the summary moves into its place.
		EXPECT_EQ(lines[lines.size() - 3], kept);
		if (c.rrule != nullptr)
			EXPECT_EQ(lines[lines.size() - 4], c.rrule);
		else
			EXPECT_EQ(lines[lines.size() - 4], "SUMMARY:R");
	}
}

TEST(Export, TextsAreEscapedAndLinesFoldedAt75Octets)
{
	std::string summary;
	// Each round adds 17 bytes, 510 in all, so the folds fall at changing places, with two-byte
	// letters among them.
	for (int i = 0; i < 30; i++)
		summary += "Grüße, Welt; \\ ";
	EventForm form = Form(summary.c_str(), LocalTime(2010, 3, 20, 10), LocalTime(2010, 3, 20, 11),
		"PT1H");
	form.fDesc = "Zeile eins\r\nZeile zwei, drei\n€";
	const std::string text = PrintToFile(form, kTestNow);
	for (const std::string& line : Lines(text)) {
		EXPECT_LE(line.size(), 75u) << line;
		// A fold inside a character would leave half of it on each line, and neither would be
		// valid alone.
		EXPECT_TRUE(IsValidUtf8(line)) << line;
	}
	const std::string unfolded = UnfoldLines(text);
	// The line feeds on both sides make the search match a whole line, not a part of one.
	EXPECT_NE(unfolded.find("\nSUMMARY:" + EscapeText(summary) + "\n"), std::string::npos);
	EXPECT_NE(unfolded.find("\nDESCRIPTION:Zeile eins\\nZeile zwei\\, drei\\n€\n"),
		std::string::npos);
}

// Export followed by import must lose nothing, for plain alarms, rules, no alarm, seconds and a
// date in summer time.
TEST(Export, ImportedAgainGivesTheSameEvent)
{
	std::vector<EventForm> forms = {
		Form("Dentist", LocalTime(2010, 3, 20, 14, 30), LocalTime(2010, 3, 20, 15), "PT15M"),
		Form("Birthday", LocalTime(2010, 3, 20), LocalTime(2010, 3, 20, 23, 59), "Rule",
			"YM1 3 D1 20 00:00  #"),
		Form("Standup", LocalTime(2010, 3, 22, 9, 30), LocalTime(2010, 3, 22, 9, 45), "Rule",
			"W1 MO TU WE TH FR 09:30  #"),
		Form("Pay day", LocalTime(2010, 3, 1, 8), LocalTime(2010, 3, 1, 8), "Rule",
			"MD 0 D1 MO 08:00  #"),
		Form("Summer", LocalTime(2010, 7, 1, 12, 0, 30), LocalTime(2010, 7, 2, 12), "PT2D"),
		Form("Quiet", LocalTime(2010, 3, 20, 10), LocalTime(2010, 3, 20, 11), "None"),
	};
	forms[0].fDesc = "Bring card, money; and \\ the form\nSecond line";
	forms[0].fField[5] = "Main St, 2nd floor";
	forms[0].fField[6] = "Health,Private";
	forms[0].fField[2] = "Family; friends";
	// Long enough to be folded, and with angle brackets around something that is not a link, which
	// must stay in the summary.
	forms[4].fField[0] = std::string(200, 's') + "ü <not a link>";
	forms[5].fDesc = "See http://example.com/ and ATTENDEE lists";
	for (const EventForm& original : forms) {
		EventForm back;
		ICalImport import(&back);
		import.ImportFromText(PrintToFile(original, kTestNow));
		const std::string what = original.fField[0];
		// Field 1 is passed over: the import puts the description there, while these forms leave
		// it empty.
		for (int field : {0, 2, 3, 4, 5, 6})
			EXPECT_EQ(back.fField[field], original.fField[field]) << what << " field " << field;
		EXPECT_EQ(back.fDesc, original.fDesc.size() > 2 ? original.fDesc : "") << what;
		EXPECT_EQ(back.fExec, original.fExec) << what;
		EXPECT_EQ(back.fEnd, original.fEnd) << what;
		EXPECT_EQ(back.sAlarm, original.sAlarm) << what;
		EXPECT_EQ(back.sExRule, original.sExRule) << what;
		EXPECT_EQ(back.fAlarmState, original.fAlarmState) << what;
		EXPECT_EQ(back.fUid, original.fUid) << what;
	}
}

TEST(Export, TheUidIsKeptInTheEventFile)
{
	create_directory("/boot/home/events", 0755);
	BFile file("/boot/home/events/A", B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EventForm form = Form("A", LocalTime(2010, 3, 20, 10), LocalTime(2010, 3, 20, 11), "None");
	// Without a UID in the form or the file, KeepExportUid has to make one and store it.
	form.fUid.clear();
	KeepExportUid(&file, &form, kTestNow);
	ASSERT_FALSE(form.fUid.empty());
	std::string kept;
	ASSERT_EQ(ReadTextAttr(&file, E_UID, &kept), B_OK);
	EXPECT_EQ(kept, form.fUid);

	// Summary, dates and time of export all differ here, so an equal UID can only come from the
	// attribute in the file.
	EventForm again = Form("A changed", LocalTime(2010, 4, 1), LocalTime(2010, 4, 1), "None");
	again.fUid.clear();
	KeepExportUid(&file, &again, kTestNow + 500);
	EXPECT_EQ(again.fUid, form.fUid);
	EXPECT_NE(PrintToFile(again, kTestNow).find("\nUID:" + form.fUid + "\n"), std::string::npos);

	// Another event, or the same one at another moment, never shares it.
	EXPECT_NE(NewEventUid(form, kTestNow), NewEventUid(again, kTestNow));
	EXPECT_NE(NewEventUid(form, kTestNow), NewEventUid(form, kTestNow + 1));
}

}  // namespace
