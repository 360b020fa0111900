/*
 * Feeds calendar texts to ICalImport and checks the event form it fills. Event wraps the given
 * lines in a calendar of a foreign program and Import runs that text on a fresh form; tests that
 * need the importer's own members build it themselves. The cases go from alarms through times,
 * recurrence rules and left out dates to text decoding, and end with reading from a file and into
 * a form already in use. Expected times depend on the local zone, one hour ahead of UTC in winter
 * and two in summer, and the dates that are left out also on the fixed clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Datum.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "EventRules.h"
#include "ICalImport.h"
#include "ICalText.h"
#include "LayerTesting.h"
#include "TestEnv.h"

using orv_test::LocalTime;

namespace {

// One event written as another program writes it, with the given lines inside.
std::string Event(const std::string& lines)
{
	// The lines must bring their own line ends. Without one, END:VEVENT follows directly on the
	// last value, which some cases below do on purpose. The foreign PRODID matters as well: with
	// this program's own, a time with Z would be read as local.
	return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\n" + lines
		+ "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

EventForm Import(const std::string& text)
{
	EventForm form;
	// The import writes through this pointer, so the form has to exist before it and outlive it.
	ICalImport import(&form);
	import.ImportFromText(text);
	return form;
}

TEST(ImportAlarm, TriggersMapOntoTheAlarmTexts)
{
	// A lead between two alarm texts goes up to the longer one, so 90 minutes become PT2H and 4
	// hours PT6H, and two weeks end at the longest, PT2D. Without the minus, PT1H is still taken
	// as it is an alarm text itself, but PT4H is none and falls to PT5M. The absolute trigger at
	// 09:15 lies 2 hours 45 minutes before the start and becomes PT3H. The word Rule must not turn
	// the event into one with a rule.
	struct {
		const char* trigger;
		const char* alarm;
	} cases[] = {
		{"TRIGGER:-PT15M", "PT15M"},
		{"TRIGGER:PT1H", "PT1H"},
		{"TRIGGER:-PT90M", "PT2H"},
		{"TRIGGER:-PT4H", "PT6H"},
		{"TRIGGER:PT4H", "PT5M"},
		{"TRIGGER;RELATED=START:-PT30M", "PT30M"},
		{"TRIGGER:-PT24H", "PT1D"},
		{"TRIGGER:-PT48H", "PT2D"},
		{"TRIGGER:-P1D", "PT1D"},
		{"TRIGGER:-P0DT0H30M0S", "PT30M"},
		{"TRIGGER:-P2W", "PT2D"},
		{"TRIGGER:-PT0S", "PT5M"},
		{"TRIGGER;VALUE=DATE-TIME:20100320T091500Z", "PT3H"},
		{"DURATION:PT10M", "PT10M"},
		{"TRIGGER:Rule", "PT5M"},
	};
	for (const auto& c : cases) {
		// The start is in UTC like the absolute trigger, so the distance between them does not
		// depend on the local zone.
		EventForm form = Import(Event("DTSTART:20100320T120000Z\r\nBEGIN:VALARM\r\n"
			+ std::string(c.trigger) + "\r\nACTION:DISPLAY\r\nEND:VALARM\r\n"));
		EXPECT_EQ(form.sAlarm, c.alarm) << c.trigger;
		EXPECT_EQ(form.fAlarmState, 1) << c.trigger;
	}
}

TEST(ImportAlarm, TriggersRelatedToTheEndBecomeALeadBeforeTheStart)
{
	// The length of the event is taken off the lead: 70 minutes before an end at 11:00 is 9:50,
	// ten minutes before the start. With a duration of 30 minutes the end is 10:30, and 45 minutes
	// before it is 9:45, so PT15M.
	struct {
		const char* lines;
		const char* alarm;
	} cases[] = {
		// 10:00 to 11:00: two hours before the end is one before the start.
		{"DTEND:20100320T110000\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=END:-PT2H\r\n", "PT1H"},
		{"DTEND:20100320T110000\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=end:-PT70M\r\n", "PT10M"},
		// Due after the start: the earliest lead rather than none.
		{"DTEND:20100320T110000\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=END:-PT15M\r\n", "PT5M"},
		{"DTEND:20100320T110000\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=END:PT0S\r\n", "PT5M"},
		// The end from the duration, and from the start when there is neither.
		{"DURATION:PT30M\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=END:-PT45M\r\n", "PT15M"},
		{"DURATION:P1D\r\nBEGIN:VALARM\r\nTRIGGER;VALUE=DURATION;RELATED=END:-P1DT3H\r\n",
			"PT3H"},
		{"BEGIN:VALARM\r\nTRIGGER;RELATED=END:-PT30M\r\n", "PT30M"},
		{"DTEND:20100320T110000\r\nBEGIN:VALARM\r\nTRIGGER;RELATED=START:-PT30M\r\n", "PT30M"},
	};
	for (const auto& c : cases) {
		EventForm form = Import(Event("DTSTART:20100320T100000\r\n" + std::string(c.lines)
			+ "ACTION:DISPLAY\r\nEND:VALARM\r\n"));
		EXPECT_EQ(form.sAlarm, c.alarm) << c.lines;
		EXPECT_EQ(form.fAlarmState, 1) << c.lines;
	}
}

TEST(ImportAlarm, NoTriggerMeansNoAlarm)
{
	EventForm form = Import(Event("DTSTART:20100320T120000\r\nDURATION:PT1H\r\n"));
	EXPECT_EQ(form.sAlarm, "None");
	EXPECT_EQ(form.fAlarmState, 0);
	// The event's own duration is its length, not an alarm.
	EXPECT_EQ(form.fEnd - form.fExec, 3600);
}

TEST(ImportTimes, EveryKindOfTimeBecomesLocalTime)
{
	// The summer time of the named zone counts, not only its offset. New York had already changed
	// on 20 March 2010, so 14:30 there is 18:30 UTC and 19:30 here. Tokyo's 09:00 in July is
	// midnight UTC and 02:00 here. A zone name that looks like a path is treated like an unknown
	// one.
	struct {
		const char* lines;
		time_t start;
	} cases[] = {
		{"DTSTART;VALUE=DATE:20100320\r\n", LocalTime(2010, 3, 20)},
		{"DTSTART:20100320T143000Z\r\n", LocalTime(2010, 3, 20, 15, 30)},
		{"DTSTART:20100320T143000\r\n", LocalTime(2010, 3, 20, 14, 30)},
		{"DTSTART;TZID=America/New_York:20100320T143000\r\n", LocalTime(2010, 3, 20, 19, 30)},
		{"DTSTART;TZID=\"Asia/Tokyo\":20100701T090000\r\n", LocalTime(2010, 7, 1, 2, 0)},
		// Not a zone of the database: local time.
		{"DTSTART;TZID=Eastern Standard Time:20100320T143000\r\n", LocalTime(2010, 3, 20, 14, 30)},
		{"DTSTART;TZID=../../etc/passwd:20100320T143000\r\n", LocalTime(2010, 3, 20, 14, 30)},
		{"DTSTART:20100320T1430Z\r\n", LocalTime(2010, 3, 20, 15, 30)},
		{"DTSTART:20100320T143045\r\n", LocalTime(2010, 3, 20, 14, 30, 45)},
	};
	for (const auto& c : cases) {
		EventForm form = Import(Event(c.lines));
		EXPECT_EQ(form.fExec, c.start) << c.lines;
		// The form holds the start as a time and as text, and the two must agree.
		EXPECT_EQ(form.fField[3], Datum(c.start).Styled(1, 0)) << c.lines;
		// Without DTEND the end is the start.
		EXPECT_EQ(form.fEnd, c.start) << c.lines;
	}
}

// The PRODID tells such files apart: their Z does not mean UTC, so 1430Z stays 14:30 instead of
// becoming 15:30. The empty lines are passed over and the blank after the summary is kept.
TEST(ImportTimes, OwnFilesKeepTheirLocalTimesWithZ)
{
	const std::string own = "BEGIN:VCALENDAR\nPRODID:-//Haiku-Quarnwerk//Orvane \nVERSION: 0.942\n"
		"METHOD:PUBLISH\nBEGIN:VEVENT\n\nDTSTART:20100320T1430Z\nDTEND:20100320T1530Z\n\n"
		"SUMMARY:Dentist \n\nEND:VEVENT\nEND:VCALENDAR\n";
	EventForm form = Import(own);
	EXPECT_EQ(form.fExec, LocalTime(2010, 3, 20, 14, 30));
	EXPECT_EQ(form.fEnd, LocalTime(2010, 3, 20, 15, 30));
	EXPECT_EQ(form.fField[0], "Dentist ");
}

TEST(ImportTimes, EndsFromDueDurationOrTheStart)
{
	// DUE serves as the end where there is no DTEND, and P1DT2H from 10:00 ends at 12:00 on the
	// next day. An end before the start or one that cannot be read gives way to the start.
	struct {
		const char* lines;
		time_t end;
	} cases[] = {
		{"DTSTART:20100320T100000\r\nDTEND:20100320T113000\r\n", LocalTime(2010, 3, 20, 11, 30)},
		{"DTSTART:20100320T100000\r\nDUE:20100321T080000\r\n", LocalTime(2010, 3, 21, 8)},
		{"DTSTART:20100320T100000\r\nDURATION:P1DT2H\r\n", LocalTime(2010, 3, 21, 12)},
		{"DTSTART:20100320T100000\r\nDTEND:20100319T100000\r\n", LocalTime(2010, 3, 20, 10)},
		{"DTSTART:20100320T100000\r\nDTEND:garbage\r\n", LocalTime(2010, 3, 20, 10)},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Import(Event(c.lines)).fEnd, c.end) << c.lines;
}

TEST(ImportRule, RecurrencesTheGrammarHoldsBecomeRuleStrings)
{
	// What the RRULE leaves out comes from the start, Saturday 20 March at 14:45. Weekdays are put
	// in the order of the week, and positions count from 0, so BYSETPOS=2 becomes 1. A monthly
	// rule by day of the month is held as a yearly one that names the twelve months. UNTIL on 10
	// April counts 20 and 27 March and 3 and 10 April, hence #4. COUNT wins over UNTIL, and
	// X-ORVANE-RULE over the RRULE beside it.
	struct {
		const char* rrule;
		const char* rule;
	} cases[] = {
		{"RRULE:FREQ=YEARLY", "YM1 3 D1 20 14:45  #"},
		{"RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=20", "YM1 3 D1 20 14:45  #"},
		{"RRULE:FREQ=YEARLY;COUNT=5", "YM1 3 D1 20 14:45  #5"},
		{"RRULE:FREQ=WEEKLY", "W1 SA 14:45  #"},
		{"RRULE:FREQ=WEEKLY;BYDAY=WE,MO;WKST=SU", "W1 MO WE 14:45  #"},
		{"RRULE:FREQ=MONTHLY;BYDAY=1MO,3MO", "MD 0 2 D1 MO 14:45  #"},
		{"RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2", "MD 1 D1 TU 14:45  #"},
		{"RRULE:FREQ=MONTHLY", "YM1 1 2 3 4 5 6 7 8 9 10 11 12 D1 20 14:45  #"},
		{"RRULE:FREQ=DAILY", "D1 14:45  #"},
		{"RRULE:FREQ=DAILY;BYHOUR=9;BYMINUTE=30", "D1 09:30  #"},
		{"RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "W1 MO TU WE TH FR 14:45  #"},
		// An end date becomes the count of occurrences up to it (Saturdays from 2010-03-20).
		{"RRULE:FREQ=WEEKLY;UNTIL=20300101T000000Z", "W1 SA 14:45  #1033"},
		{"RRULE:FREQ=WEEKLY;UNTIL=20100410T235959Z", "W1 SA 14:45  #4"},
		{"RRULE:FREQ=DAILY;UNTIL=20100322", "D1 14:45  #3"},
		{"RRULE:FREQ=WEEKLY;UNTIL=20100320T134500Z;COUNT=9", "W1 SA 14:45  #9"},
		// Written by earlier versions of this program.
		{"RRULE:FREQ=YM1 3 D1 20 14:00 #0", "YM1 3 D1 20 14:00 #0"},
		{"X-ORVANE-RULE:MD 3 D1 FR 18:00  #\r\nRRULE:FREQ=MONTHLY;BYDAY=4FR", "MD 3 D1 FR 18:00  #"},
	};
	for (const auto& c : cases) {
		// The alarm of 15 minutes is there to be displaced: once a rule is held, the alarm is
		// "Rule".
		EventForm form = Import(Event("DTSTART:20100320T144500\r\n" + std::string(c.rrule)
			+ "\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"));
		EXPECT_EQ(form.sExRule, c.rule) << c.rrule;
		EXPECT_EQ(form.sAlarm, "Rule") << c.rrule;
		EXPECT_EQ(form.fAlarmState, 4) << c.rrule;
		EXPECT_EQ(form.fAlarmMarked, 11) << c.rrule;
		// The string must also work for the code that computes alerts, not only look right.
		EXPECT_NE(GetNextRuleAlert(form.sExRule.c_str()), kNoRuleAlert) << c.rrule;
	}
}

TEST(ImportRule, OthersKeepTheAlarmOfTheirFirstDate)
{
	// Some are valid but have no rule string, such as an interval of two weeks or the last Friday.
	// Others are broken, such as COUNT=0, month 13 or FREQ given twice. UNTIL in 2005 lies before
	// the first date and leaves no occurrence. Each one must leave an ordinary event with an empty
	// rule, not a rule that rings on wrong days.
	const char* rrules[] = {
		"RRULE:FREQ=WEEKLY;INTERVAL=2",
		"RRULE:FREQ=MONTHLY;BYDAY=-1FR",
		"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH",
		"RRULE:FREQ=HOURLY",
		"RRULE:FREQ=YEARLY;BYYEARDAY=100",
		"RRULE:FREQ=MONTHLY;BYMONTHDAY=1,15",
		"RRULE:FREQ=WEEKLY;UNTIL=20050101T000000Z",
		"RRULE:nonsense",
		"RRULE:FREQ=DAILY;COUNT=0",
		"RRULE:FREQ=WEEKLY;INTERVAL=0",
		"RRULE:FREQ=MONTHLY;BYDAY=0FR",
		"RRULE:FREQ=WEEKLY;BYDAY=XX",
		"RRULE:FREQ=YEARLY;BYMONTH=13",
		"RRULE:FREQ=DAILY;FREQ=WEEKLY",
	};
	for (const char* rrule : rrules) {
		EventForm form = Import(Event("DTSTART:20100320T144500\r\n" + std::string(rrule)
			+ "\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"));
		EXPECT_EQ(form.sAlarm, "PT15M") << rrule;
		EXPECT_EQ(form.sExRule, "") << rrule;
		EXPECT_EQ(form.fAlarmState, 1) << rrule;
	}
}

// The clock stands at Tuesday 2009-03-10 09:00; a weekly rule next rings today at 10:00.
TEST(ImportDates, LeftOutDatesNeverRing)
{
	struct {
		const char* what;
		const char* lines;
		const char* alarm;
		time_t ruleNext;  // 0: the rule's own next date
		// Goes up by one for the event, not for each date: two added or two left out dates still
		// give 1. Dates in the past and values that cannot be read give 0.
		int32 counted;
	} cases[] = {
		{"its one date left out", "DTSTART:20100320T100000\r\nEXDATE:20100320T100000\r\n",
			"None", 0, 1},
		{"left out as a day", "DTSTART:20100320T100000\r\nEXDATE;VALUE=DATE:20100320\r\n",
			"None", 0, 1},
		{"left out in UTC", "DTSTART:20100320T100000\r\nEXDATE:20100320T090000Z\r\n", "None",
			0, 1},
		{"another date left out", "DTSTART:20100320T100000\r\nEXDATE:20100327T100000\r\n",
			"PT15M", 0, 1},
		{"a date added", "DTSTART:20100320T100000\r\nRDATE:20100401T100000,20100402T100000\r\n",
			"PT15M", 0, 1},
		{"a period added", "DTSTART:20100320T100000\r\nRDATE;VALUE=PERIOD:20100401T100000/PT1H\r\n",
			"PT15M", 0, 1},
		{"dates of the past", "DTSTART:20080320T100000\r\nEXDATE:20080320T100000\r\n"
			"RDATE:20090301T100000\r\n", "PT15M", 0, 0},
		{"a rule's first date", "DTSTART:20090310T100000\r\nRRULE:FREQ=WEEKLY\r\n"
			"EXDATE:20090310T100000\r\n", "Rule", LocalTime(2009, 3, 17, 10), 1},
		{"a rule's first dates in a zone", "DTSTART:20090310T100000\r\nRRULE:FREQ=WEEKLY\r\n"
			"EXDATE;TZID=Europe/London:20090310T090000,20090317T090000\r\n", "Rule",
			LocalTime(2009, 3, 24, 10), 1},
		{"a rule's first day", "DTSTART:20090310T100000\r\nRRULE:FREQ=WEEKLY\r\n"
			"EXDATE;VALUE=DATE:20090310\r\nEXDATE;VALUE=DATE:20090317\r\n", "Rule",
			LocalTime(2009, 3, 24, 10), 1},
		{"a rule's later date", "DTSTART:20090310T100000\r\nRRULE:FREQ=WEEKLY\r\n"
			"EXDATE:20090407T100000\r\n", "Rule", 0, 1},
		{"a rule no string holds", "DTSTART:20100320T100000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n"
			"EXDATE:20100320T100000\r\n", "None", 0, 1},
		{"broken values", "DTSTART:20100320T100000\r\nEXDATE:garbage,\r\nRDATE\r\n", "PT15M",
			0, 0},
	};
	for (const auto& c : cases) {
		// Import() would drop the importer, whose count is read below.
		EventForm form;
		ICalImport import(&form);
		import.ImportFromText(Event(std::string(c.lines)
			+ "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"));
		EXPECT_EQ(form.sAlarm, c.alarm) << c.what;
		EXPECT_EQ(form.fAlarmState, form.sAlarm == "None" ? 0 : form.sAlarm == "Rule" ? 4 : 1)
			<< c.what;
		// Set only when the next date itself is left out. With 10 and 17 March gone the rule goes
		// on at 24 March, while leaving out 7 April changes nothing yet, though it is still
		// counted.
		EXPECT_EQ(form.fRuleNext, c.ruleNext) << c.what;
		EXPECT_EQ(import.fDatesNotHeld, c.counted) << c.what;
	}
}

TEST(ImportText, ValuesAreDecodedAndEndAtTheirLine)
{
	// A line break followed by one blank or tab is a fold, and both go away. Codes such as =FC are
	// decoded even where no ENCODING is given. A foreign value ends before words such as GROUP or
	// END:VEVENT, which is why "The GROUP meeting" keeps only "The ". A DESCRIPTION inside an
	// alarm is not the event's, and X-SUMMARY is not SUMMARY.
	struct {
		const char* lines;
		int field;
		const char* text;
	} cases[] = {
		{"SUMMARY:A long summary that another program fo\r\n lded in the middle of a word\r\n", 0,
			"A long summary that another program folded in the middle of a word"},
		{"SUMMARY:Tab\r\n\tfolded\r\n", 0, "Tabfolded"},
		{"SUMMARY:Dinner\\, wine\\; and \\\\ more\r\n", 0, "Dinner, wine; and \\ more"},
		{"DESCRIPTION:line one\\nline two\\Nthree\r\n", 1, "line one\nline two\nthree"},
		{"SUMMARY:Ends here\r\nX-UNKNOWN:not part of it\r\n", 0, "Ends here"},
		{"SUMMARY;LANGUAGE=de:Gr=FC=DFe\r\n", 0, "Grüße"},
		{"DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Zeile eins=0D=0Azwei\r\n", 1, "Zeile eins\nzwei"},
		{"DESCRIPTION;ENCODING=QUOTED-PRINTABLE:soft=\r\nbreak\r\n", 1, "softbreak"},
		{"SUMMARY:The GROUP meeting\r\n", 0, "The "},
		{"SUMMARY:Launch <http://example.com/a b>\r\n", 0, "Launch "},
		{"LOCATION:Room 1\\, Floor 2\r\n", 5, "Room 1, Floor 2"},
		{"CATEGORIES:Work,Private\r\n", 6, "Work,Private"},
		{"X-SUMMARY:not this\r\nSUMMARY:this\r\n", 0, "this"},
		{"BEGIN:VALARM\r\nDESCRIPTION:alarm text\r\nEND:VALARM\r\nDESCRIPTION:event text\r\n", 1,
			"event text"},
		{"SUMMARY\r\n", 0, ""},
		{"SUMMARY:value to the end", 0, "value to the end"},
	};
	for (const auto& c : cases) {
		EventForm form = Import(Event(c.lines));
		EXPECT_EQ(form.fField[c.field], c.text) << c.lines;
		EXPECT_TRUE(IsValidUtf8(form.fField[c.field])) << c.lines;
	}
	// A property is not found without a line before it. With BEGIN:VEVENT in front it is, and its
	// value may then end with the text itself.
	EXPECT_EQ(Import("SUMMARY:at the first byte\n").fField[0], "");
	EXPECT_EQ(Import("BEGIN:VEVENT\nSUMMARY:value to the end").fField[0], "value to the end");
}

TEST(ImportText, LinksAndAttendeesGoIntoTheDescription)
{
	// The link has a blank inside, which must be gone in the result, and the two attendees write
	// MAILTO differently.
	EventForm form = Import(Event("SUMMARY:Launch <http://exa mple.com/>\r\nDESCRIPTION:Notes\r\n"
		"ATTENDEE;CN=Ann:MAILTO:ann@example.com\r\nATTENDEE:mailto:bob@example.com\r\n"));
	EXPECT_EQ(form.fField[0], "Launch ");
	// The link follows the notes and the attendees come last, as bare addresses without the name
	// given in CN.
	EXPECT_EQ(form.fDesc,
		"Notes\n <http://example.com/>\n\n\nATTENDEE;\nann@example.com\nbob@example.com");
	EXPECT_EQ(form.fField[1], form.fDesc);
	EXPECT_TRUE(form.WithUrl);
	EXPECT_TRUE(form.WithMail);
	EXPECT_EQ(form.fExtd, "-U-M--");
}

TEST(ImportText, LatinOneUtf16AndByteOrderMarksComeOutAsUtf8)
{
	// The literal is split after DF because the e that follows would be read as one more hex
	// digit.
	const std::string event = Event("SUMMARY:Gr\xFC\xDF" "e aus K\xF6ln\r\n");
	EXPECT_EQ(Import(event).fField[0], "Grüße aus Köln");
	EXPECT_EQ(Import("\xEF\xBB\xBF" + Event("SUMMARY:Köln\r\n")).fField[0], "Köln");
	const std::string utf8 = Event("SUMMARY:Köln €\r\n");
	for (bool big : {false, true}) {
		// The byte order mark comes first and tells the import which byte of each pair is the high
		// one.
		std::string utf16 = big ? "\xFE\xFF" : "\xFF\xFE";
		const std::u16string units = u"" + std::u16string(utf8.begin(), utf8.end());
		// Re-encode the UTF-8 text properly: ASCII plus ö and €.
		std::u16string text;
		// Handles only what this text has: ASCII, letters that begin with C3, and the euro sign
		// for anything else.
		for (size_t i = 0; i < utf8.size(); i++) {
			const unsigned char c = utf8[i];
			if (c < 0x80) {
				text.push_back(c);
			} else if (c == 0xC3) {
				// For ö, C3 B6, the low six bits of the second byte are 36, and with C0 they make
				// F6.
				text.push_back(char16_t(0xC0 | (utf8[++i] & 0x3F)));
			} else {
				text.push_back(char16_t(0x20AC));
				// The euro sign has three bytes in UTF-8; the loop itself steps over the third.
				i += 2;
			}
		}
		for (char16_t unit : text) {
			const char high = char(unit >> 8);
			const char low = char(unit & 0xFF);
			utf16 += big ? std::string{high, low} : std::string{low, high};
		}
		EXPECT_EQ(Import(utf16).fField[0], "Köln €") << big;
	}
	std::string withZero = Event("SUMMARY:before");
	// The zero byte lands between "bef" and "ore". It must be dropped and must not end the text.
	withZero.insert(withZero.find("before") + 3, 1, '\0');
	EXPECT_EQ(Import(withZero).fField[0], "before");
}

TEST(ImportText, CutTextsNeverReadOutsideTheBuffer)
{
	// Has a link that is not closed, a quoted zone, a soft line break and an alarm without its
	// end, so that the cuts fall inside each of them.
	const std::string full = Event("UID:1@x\r\nSUMMARY:Party <http://x\r\nDTSTART;TZID=\"Europe/"
		"Berlin\":20100320T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=1MO\r\nATTENDEE:MAILTO:a@b\r\n"
		"DESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=\r\nBEGIN:VALARM\r\nTRIGGER:-P");
	// Runs from the empty text to the full one, a byte at a time.
	for (size_t length = 0; length <= full.size(); length++) {
		EventForm form = Import(full.substr(0, length));
		for (const std::string& field : form.fField)
			EXPECT_TRUE(IsValidUtf8(field));
		// Even half a trigger must leave an alarm text of a known form.
		EXPECT_TRUE(form.sAlarm == "None" || form.sAlarm == "Rule" || form.sAlarm.rfind("PT", 0) == 0);
	}
}

TEST(ImportText, IsoToUtfDecodesItsTable)
{
	// A code outside the table, such as =A5, stays as it is written. Carriage returns are dropped,
	// and so is a line feed at the very end, even one that came from an escape.
	struct {
		const char* from;
		const char* to;
	} cases[] = {
		{"a=0D=0Ab", "a\nb"},
		{"=20=3D=E4=F6=FC=DF=84=C4=D6=DC=80=A3=A6", " =äöüß'ÄÖÜ€£¥"},
		{"=A5 stays", "=A5 stays"},
		{"soft=\r\nbreak", "softbreak"},
		{"one\\ntwo\\,three", "one\ntwo,three"},
		{"cr\rgone\n", "crgone"},
		{"line\\n", "line"},
		{"", ""},
	};
	for (const auto& c : cases) {
		EventForm form;
		ICalImport import(&form);
		// IsoToUtf changes the string in place, so it needs a copy of its own.
		std::string text = c.from;
		import.IsoToUtf(text);
		EXPECT_EQ(text, c.to) << c.from;
	}
}

TEST(ImportPlain, ReadsTheFileOfTheView)
{
	create_directory("/boot/home", 0755);
	{
		// The inner block closes the file before the import opens it.
		BFile file("/boot/home/one.txt", B_READ_WRITE | B_CREATE_FILE);
		const std::string text = Event("SUMMARY:From a file\r\nDTSTART:20100320T100000\r\n");
		file.Write(text.data(), text.size());
	}
	// The same form goes through three calls: with no file set nothing is filled in, then the file
	// is read, and a missing file leaves the earlier values alone.
	EventForm form;
	ICalImport import(&form);
	import.ImportFromPlain();
	EXPECT_EQ(form.fField[0], "");
	ASSERT_EQ(get_ref_for_path("/boot/home/one.txt", &import.lfile), B_OK);
	import.ImportFromPlain();
	EXPECT_EQ(form.fField[0], "From a file");
	EXPECT_EQ(form.fExec, LocalTime(2010, 3, 20, 10));
	ASSERT_EQ(get_ref_for_path("/boot/home/missing.txt", &import.lfile), B_OK);
	import.ImportFromPlain();
	EXPECT_EQ(form.fField[0], "From a file");
}

// The form stands for a view with entries already in it: the import replaces what the text has a
// property for and leaves the location alone.
TEST(ImportPlain, TheOpenViewKeepsFieldsWithoutProperty)
{
	EventForm form;
	form.fField[5] = "Kitchen";
	form.fField[0] = "Old";
	ICalImport import(&form);
	// Counts the calls, since a question asked twice would be as wrong as none.
	int asked = 0;
	import.fAsk = [&asked](const char* question) {
		EXPECT_STREQ(question, "move DTEND into DTSTART ?");
		asked++;
		// Yes moves the end into the start, so the event begins at 12:00 instead of 10:00 and both
		// date texts become equal.
		return true;
	};
	import.ImportFromText(Event("SUMMARY:New\r\nDTSTART:20100320T100000\r\n"
		"DTEND:20100320T120000\r\n"));
	EXPECT_EQ(asked, 1);
	EXPECT_EQ(form.fField[0], "New");
	EXPECT_EQ(form.fField[5], "Kitchen");
	EXPECT_EQ(form.fExec, LocalTime(2010, 3, 20, 12));
	EXPECT_EQ(form.fField[3], form.fField[4]);
}

}  // namespace
