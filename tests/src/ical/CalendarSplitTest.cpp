/*
 * Imports small calendar texts through ICalImport::SeparatFromCalendar and checks the event files,
 * attributes and messages that come out. The fixture writes a calendar below /boot/home/calendars,
 * replaces the import's dialogs with callbacks and returns the paths in fWritten, so a test can
 * pair written[i] with the i-th event it supplied. Attributes are then read back from the files
 * through BNode instead of being taken from the form, which by then shows just the last event. The
 * form, import, message and question counter are shared by all Split calls of one test. Relative
 * expectations such as the next alarm depend on the test clock and zone behind LocalTime and
 * kTestNow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlarmValues.h"
#include "Directory.h"
#include "Entry.h"
#include "EventFile.h"
#include "EventRules.h"
#include "File.h"
#include "ICalImport.h"
#include "ICalText.h"
#include "Node.h"
#include "NodeInfo.h"
#include "TestEnv.h"

using orv_test::LocalTime;

namespace {

// A calendar file of the given name and text below /boot/home, and the import that splits it.
class CalendarSplit : public ::testing::Test {
protected:
	// Creates or overwrites the calendar, runs the split on it and returns the paths written, in
	// event order. Event files from earlier calls in the same test stay on the volume, so a
	// repeated summary under the same calendar name gets a number.
	std::vector<std::string> Split(const char* name, const std::string& text)
	{
		create_directory("/boot/home/calendars", 0755);
		const std::string path = std::string("/boot/home/calendars/") + name;
		{
			// The inner block closes the file before the import opens it by its ref. B_ERASE_FILE
			// matters when a test splits the same name twice: a shorter second text would
			// otherwise keep the tail of the first.
			BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
			file.Write(text.data(), text.size());
		}
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		import.fInfo = [this](const char* text, const char* button) {
			// Overwritten by each report, so after several splits it holds the latest message
			// only.
			message = text;
			EXPECT_STREQ(button, " OK ");
		};
		import.fAsk = [this](const char*) {
			// Counts the questions and answers no to each. The counter isn't reset between splits.
			asked++;
			return false;
		};
		import.SeparatFromCalendar(&ref);
		// While splitting, the import deals with one event after another; afterwards its file must
		// be the calendar again, not the last event file.
		EXPECT_STREQ(import.lfile.Path(), path.c_str());
		return import.fWritten;
	}

	// Returns a marker instead of an empty string when the attribute can't be read, so tests can
	// tell an attribute stored empty, like E_GROUP, from one that was never written, like E_WARN
	// without a rule.
	static std::string Text(const std::string& path, const char* attribute)
	{
		BNode node(path.c_str());
		std::string text;
		if (ReadTextAttr(&node, attribute, &text) != B_OK)
			return "<missing>";
		return text;
	}

	// Gives -1 when the attribute can't be read, which the tests use to mean that no time was
	// stored.
	static time_t Time(const std::string& path, const char* attribute)
	{
		BNode node(path.c_str());
		time_t moment = 0;
		return ReadTimeAttr(&node, attribute, &moment) == B_OK ? moment : -1;
	}

	// Must stay declared before the import: members are built in declaration order and destroyed
	// in reverse, and the import is constructed with a pointer to this form.
	EventForm form;
	ICalImport import{&form};
	std::string message;
	int asked = 0;
};

// Wraps the events in a calendar header and footer. The events must bring their own line ends,
// since nothing is inserted between them and END:VCALENDAR.
std::string Calendar(const std::string& events)
{
	return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n" + events
		+ "END:VCALENDAR\r\n";
}

TEST_F(CalendarSplit, EveryEventBecomesAFileNamedAfterTheCalendarAndItsSummary)
{
	const std::vector<std::string> written = Split("Work.ics",
		Calendar("BEGIN:VEVENT\r\nSUMMARY:Team meeting\r\nDTSTART:20100320T100000\r\n"
				 "END:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Review\r\nDTSTART:20100321T100000\r\n"
				 "END:VEVENT\r\n"));
	ASSERT_EQ(written.size(), 2u);
	// The name is the calendar's without its extension, a dot, then the summary with spaces turned
	// into underscores: "Work.ics" and "Team meeting" give "Work.Team_meeting".
	EXPECT_EQ(written[0], "/boot/home/events/Work.Team_meeting");
	EXPECT_EQ(written[1], "/boot/home/events/Work.Review");
	EXPECT_EQ(message.find(" Imported 2 Events.\n\n"), 0u) << message;
	// One question per event, and both files were written although the answer was no.
	EXPECT_EQ(asked, 2);
	BNode node(written[0].c_str());
	BNodeInfo info(&node);
	char type[64] = {};
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "text/x-Orvane");
	BFile body(written[1].c_str(), B_READ_ONLY);
	off_t size = 0;
	body.GetSize(&size);
	std::string segment(size_t(size), '\0');
	body.Read(segment.data(), segment.size());
	// The body runs from the line feed before BEGIN:VEVENT up to END:VEVENT. The closing line
	// break isn't part of it, and the calendar's CR LF pairs inside are kept.
	EXPECT_EQ(segment, "\nBEGIN:VEVENT\r\nSUMMARY:Review\r\nDTSTART:20100321T100000\r\nEND:VEVENT");
	// The form shows the last event and is bound to the calendar again.
	EXPECT_EQ(form.fField[0], "Review");
}

TEST_F(CalendarSplit, EachSavedEventCarriesEveryAttribute)
{
	const std::vector<std::string> written = Split("Home.ics",
		Calendar("BEGIN:VEVENT\r\nUID:a-1@other\r\nSUMMARY:Dentist\r\nDESCRIPTION:Bring card\r\n"
				 "LOCATION:Main St\r\nCATEGORIES:Health\r\nDTSTART:20100320T100000Z\r\n"
				 "DTEND:20100320T110000Z\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
				 "END:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Birthday\r\nDTSTART;VALUE=DATE:20090320\r\n"
				 "RRULE:FREQ=YEARLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Nothing\r\n"
				 "DTSTART:20100320T100000\r\nEND:VEVENT\r\n"));
	ASSERT_EQ(written.size(), 3u);
	const std::string& dentist = written[0];
	EXPECT_EQ(Text(dentist, E_SUMMARY), "Dentist");
	EXPECT_EQ(Text(dentist, E_DESCRIPTION), "Bring card");
	EXPECT_EQ(Text(dentist, E_LOCATION), "Main St");
	EXPECT_EQ(Text(dentist, E_CATEGORIE), "Health");
	EXPECT_EQ(Text(dentist, E_GROUP), "");
	// The alarm is stored without the minus sign of its trigger.
	EXPECT_EQ(Text(dentist, E_ALARM), "PT15M");
	EXPECT_EQ(Text(dentist, E_EXTD), "-u-m--");
	EXPECT_EQ(Text(dentist, E_UID), "a-1@other");
	EXPECT_EQ(Text(dentist, E_EXRULE), "<missing>");
	EXPECT_EQ(Text(dentist, E_WARN), "<missing>");
	// The Z times are UTC and the test zone is one hour ahead in March, so 10:00Z is stored as
	// 11:00 local. The alarm 15 minutes earlier falls at 10:45.
	EXPECT_EQ(Time(dentist, E_STIME), LocalTime(2010, 3, 20, 11));
	EXPECT_EQ(Time(dentist, E_ETIME), LocalTime(2010, 3, 20, 12));
	EXPECT_EQ(Time(dentist, E_NEXTA), LocalTime(2010, 3, 20, 10, 45));

	const std::string& birthday = written[1];
	EXPECT_EQ(Text(birthday, E_ALARM), "Rule");
	// The yearly rule takes month 3, day 20 and midnight from the all-day start. With the test
	// clock standing before 20 March 2009, that day is the next alarm.
	EXPECT_EQ(Text(birthday, E_EXRULE), "YM1 3 D1 20 00:00  #");
	EXPECT_EQ(Text(birthday, E_WARN), "wait");
	EXPECT_EQ(Time(birthday, E_NEXTA), LocalTime(2009, 3, 20));
	EXPECT_EQ(Text(birthday, E_UID), "<missing>");

	const std::string& nothing = written[2];
	EXPECT_EQ(Text(nothing, E_ALARM), "None");
	// With neither trigger nor rule there is no next alarm to store.
	EXPECT_EQ(Time(nothing, E_NEXTA), -1);
}

// The events go through one import and form, so whatever isn't cleared between them would leak
// into the next file. The first event sets a location, description and rule, the second only an
// alarm, and the third none of these.
TEST_F(CalendarSplit, NoEventTakesAnotherEventsValues)
{
	const std::vector<std::string> written = Split("Mixed.ics",
		Calendar("BEGIN:VEVENT\r\nSUMMARY:First\r\nLOCATION:Room 1\r\nDESCRIPTION:About one\r\n"
				 "DTSTART:20100320T100000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Second\r\nDTSTART:20100321T100000\r\n"
				 "BEGIN:VALARM\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Third\r\nDTSTART:20100322T100000\r\nEND:VEVENT\r\n"));
	ASSERT_EQ(written.size(), 3u);
	// Present but empty: the attribute is written even though the event has no location.
	EXPECT_EQ(Text(written[1], E_LOCATION), "");
	EXPECT_EQ(Text(written[1], E_DESCRIPTION), "");
	EXPECT_EQ(Text(written[1], E_ALARM), "PT1H");
	EXPECT_EQ(Text(written[1], E_EXRULE), "<missing>");
	EXPECT_EQ(Text(written[2], E_ALARM), "None");
	EXPECT_EQ(Time(written[2], E_STIME), LocalTime(2010, 3, 22, 10));
	// Without DTEND the end equals the start.
	EXPECT_EQ(Time(written[2], E_ETIME), LocalTime(2010, 3, 22, 10));

	// Without a start an event starts now, as a new one does.
	const std::vector<std::string> startless = Split("Loose.ics",
		Calendar("BEGIN:VEVENT\r\nSUMMARY:Dated\r\nDTSTART:20100320T100000\r\n"
				 "DTEND:20100320T120000\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Undated\r\n"
				 "END:VEVENT\r\n"));
	ASSERT_EQ(startless.size(), 2u);
	// The dated event before it has a start and an end of its own; neither may carry over to the
	// undated one.
	EXPECT_EQ(Time(startless[1], E_STIME), orv_test::kTestNow);
	EXPECT_EQ(Time(startless[1], E_ETIME), orv_test::kTestNow);
}

TEST_F(CalendarSplit, NamesStayInsideTheEventsFolderAndNeverReplaceAFile)
{
	create_directory("/boot/home/events", 0755);
	// Occupies the name the first event would get, with content that is read back at the end to
	// show it was not overwritten.
	BFile existing("/boot/home/events/Trip.Same", B_READ_WRITE | B_CREATE_FILE);
	existing.Write("mine", 4);
	const std::string longName(300, 'x');
	const std::string umlauts = std::string(126, 'a') + std::string(80, '\0');
	std::string manyUmlauts;
	// Each ü takes two bytes in UTF-8, so this summary is 280 bytes long and has to be shortened
	// by bytes without leaving half a character.
	for (int i = 0; i < 140; i++)
		manyUmlauts += "ü";
	const std::vector<std::string> written = Split("Trip.ics",
		Calendar("BEGIN:VEVENT\r\nSUMMARY:Same\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Same\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:../../../system/evil\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:a/b\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nDTSTART:20100320T100000\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:" + longName + "\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:" + manyUmlauts + "\r\nEND:VEVENT\r\n"));
	ASSERT_EQ(written.size(), 7u);
	EXPECT_EQ(written[0], "/boot/home/events/Trip.Same_2");
	EXPECT_EQ(written[1], "/boot/home/events/Trip.Same_3");
	// Slashes become dashes while dots stay, so the path parts of the summary end up as plain
	// characters of one leaf name.
	EXPECT_EQ(written[2], "/boot/home/events/Trip...-..-..-system-evil");
	EXPECT_EQ(written[3], "/boot/home/events/Trip.a-b");
	// An event without a summary leaves just the calendar's prefix and its dot.
	EXPECT_EQ(written[4], "/boot/home/events/Trip.");
	// The prefix "Trip." takes 5 bytes, which leaves 250 for the summary within a 255-byte file
	// name.
	EXPECT_EQ(written[5], "/boot/home/events/Trip." + std::string(250, 'x'));
	const std::string leaf = written[6].substr(strlen("/boot/home/events/"));
	EXPECT_LE(leaf.size(), 255u);
	EXPECT_TRUE(IsValidUtf8(leaf));
	char mine[8] = {};
	BFile kept("/boot/home/events/Trip.Same", B_READ_ONLY);
	EXPECT_EQ(kept.Read(mine, sizeof(mine)), 4);
	EXPECT_STREQ(mine, "mine");
	EXPECT_EQ(message.find(" Imported 7 Events."), 0u);
	// No slash may follow the folder, or the file would lie in a subfolder.
	for (const std::string& path : written)
		EXPECT_EQ(path.find('/', strlen("/boot/home/events/")), std::string::npos) << path;
}

TEST_F(CalendarSplit, ManyEventsOfOneNameTakeTheNextFreeNumbers)
{
	create_directory("/boot/home/events", 0755);
	for (const char* taken : {"Day.Busy", "Day.Busy_5"})
		BFile(("/boot/home/events/" + std::string(taken)).c_str(), B_READ_WRITE | B_CREATE_FILE);
	// A directory blocks a name just as a file does, so _2 is skipped as well.
	create_directory("/boot/home/events/Day.Busy_2", 0755);
	std::string events;
	for (int i = 0; i < 4; i++)
		events += "BEGIN:VEVENT\r\nSUMMARY:Busy\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Free\r\nEND:VEVENT\r\n";
	const std::vector<std::string> written = Split("Day.ics", Calendar(events));
	// Each summary counts on its own, although the events alternate. Busy starts at _3 because the
	// bare name and _2 are taken and later jumps from _4 to _6 over the existing _5; Free begins
	// without a number.
	const std::vector<std::string> names = {"Busy_3", "Free", "Busy_4", "Free_2", "Busy_6",
		"Free_3", "Busy_7", "Free_4"};
	ASSERT_EQ(written.size(), names.size());
	for (size_t i = 0; i < names.size(); i++)
		EXPECT_EQ(written[i], "/boot/home/events/Day." + names[i]);
	// A second import of the same calendar replaces none of the first.
	const std::vector<std::string> again = Split("Day.ics", Calendar(events));
	ASSERT_EQ(again.size(), names.size());
	EXPECT_EQ(again[0], "/boot/home/events/Day.Busy_8");
	EXPECT_EQ(again[1], "/boot/home/events/Day.Free_5");
}

TEST_F(CalendarSplit, BareNamesAndEmptyOrBrokenCalendars)
{
	// Each case has its own calendar name, so files left by earlier cases don't add numbers to
	// later ones. The first has no extension and gives no prefix, and its summary of a single dot
	// falls back to "Event".
	struct {
		const char* name;
		std::string text;
		std::vector<std::string> written;
	} cases[] = {
		{"calendar", Calendar("BEGIN:VEVENT\r\nSUMMARY:.\r\nEND:VEVENT\r\n"),
			{"/boot/home/events/Event"}},
		{"empty.ics", "", {}},
		{"noend.ics", Calendar("BEGIN:VEVENT\r\nSUMMARY:Open\r\n"), {}},
		// An event without its END:VEVENT ends where the next one begins.
		{"broken.ics",
			Calendar("BEGIN:VEVENT\r\nSUMMARY:Lost end\r\nLOCATION:Here\r\nBEGIN:VEVENT\r\n"
					 "SUMMARY:Whole\r\nEND:VEVENT\r\n"),
			{"/boot/home/events/broken.Lost_end", "/boot/home/events/broken.Whole"}},
		{"first.ics", "\nBEGIN:VEVENT\nSUMMARY:At the start\nEND:VEVENT\n",
			{"/boot/home/events/first.At_the_start"}},
		{"bare.ics", "BEGIN:VEVENT\nSUMMARY:No calendar\nEND:VEVENT\n",
			{"/boot/home/events/bare.No_calendar"}},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(Split(c.name, c.text), c.written) << c.name;
		EXPECT_EQ(message.find(" Imported " + std::to_string(c.written.size()) + " Events."), 0u)
			<< c.name;
	}
	// The unfinished event before it had the location "Here", which must not reach this one.
	EXPECT_EQ(Text("/boot/home/events/broken.Whole", E_LOCATION), "");
}

TEST_F(CalendarSplit, RulesNoGrammarHoldsAreCountedInTheMessage)
{
	const std::vector<std::string> written = Split("Odd.ics",
		Calendar("BEGIN:VEVENT\r\nSUMMARY:Every other week\r\nDTSTART:20100320T100000\r\n"
				 "RRULE:FREQ=WEEKLY;INTERVAL=2\r\nBEGIN:VALARM\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\n"
				 "END:VEVENT\r\n"));
	ASSERT_EQ(written.size(), 1u);
	// A two-week interval can't be expressed as a rule, so the event falls back to its own
	// trigger: 30 minutes before 10:00 is 9:30.
	EXPECT_EQ(Text(written[0], E_ALARM), "PT30M");
	EXPECT_EQ(Time(written[0], E_NEXTA), LocalTime(2010, 3, 20, 9, 30));
	EXPECT_EQ(import.fNotHeld, 1);
	EXPECT_NE(message.find("\n\n1 of them repeat in a way no rule can hold"), std::string::npos)
		<< message;
}

// The split converts a calendar's zone times a zone at a time: each must come out as the
// import of that one event gives it.
TEST_F(CalendarSplit, ZoneTimesComeOutAsEachEventAlone)
{
	// Covers quoted and plain zone names, a Berlin time skipped by the spring change and one that
	// occurs twice in autumn, a time without seconds, names that are no known zone, a bare date, a
	// UTC time that also names a zone, and a time without any zone.
	const char* const starts[] = {
		"DTSTART;TZID=America/New_York:20100320T143000",
		"DTSTART;TZID=\"Asia/Tokyo\":20100701T090000",
		"DTSTART;TZID=Europe/Berlin:20100328T023000",
		"DTSTART;TZID=Europe/Berlin:20101031T023000",
		"DTSTART;VALUE=DATE-TIME;TZID=Europe/London:20100320T1430",
		"DTSTART;TZID=Eastern Standard Time:20100320T143000",
		"DTSTART;TZID=../../etc/passwd:20100320T143000",
		"DTSTART;TZID=America/New_York:20100320",
		"DTSTART;TZID=America/New_York:20100320T143000Z",
		"DTSTART:20100320T143000",
	};
	std::string events;
	std::vector<time_t> alone;
	for (const char* start : starts) {
		const std::string event = "BEGIN:VEVENT\r\nSUMMARY:Call\r\n" + std::string(start)
			+ "\r\nDTEND;TZID=Asia/Tokyo:20101231T090000\r\nEND:VEVENT\r\n";
		events += event;
		// A fresh form and import per event give the expected value free of any state shared with
		// the other zones.
		EventForm one;
		ICalImport single(&one);
		single.ImportFromText(Calendar(event));
		alone.push_back(one.fExec);
		// Midnight UTC, since Tokyo is nine hours ahead, and so 01:00 in the test zone.
		EXPECT_EQ(one.fEnd, LocalTime(2010, 12, 31, 1)) << start;
	}
	const std::vector<std::string> written = Split("Zones.ics", Calendar(events));
	ASSERT_EQ(written.size(), alone.size());
	for (size_t i = 0; i < written.size(); i++) {
		// Results must come back in the order of the events, even though the conversion works zone
		// by zone.
		EXPECT_EQ(Time(written[i], E_STIME), alone[i]) << starts[i];
		EXPECT_EQ(Time(written[i], E_ETIME), LocalTime(2010, 12, 31, 1)) << starts[i];
	}
	// Fixed values, because the comparison above would also pass if both ways were wrong alike.
	// New York is on summer time on 20 March 2010, so 14:30 is 18:30 UTC and 19:30 here; the
	// unknown zone name leaves 14:30 as local time.
	EXPECT_EQ(alone[0], LocalTime(2010, 3, 20, 19, 30));
	EXPECT_EQ(alone[5], LocalTime(2010, 3, 20, 14, 30));
}

TEST_F(CalendarSplit, TimesAnEventCannotHoldAreTold)
{
	const std::vector<std::string> written = Split("Far.ics",
		Calendar("BEGIN:VEVENT\r\nSUMMARY:Founding\r\nDTSTART;VALUE=DATE:18640510\r\n"
				 "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Grandpa\r\nDTSTART;VALUE=DATE:18900320\r\n"
				 "RRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Mission\r\nDTSTART:20400101T100000Z\r\n"
				 "BEGIN:VALARM\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Long\r\nDTSTART:20370101T100000\r\n"
				 "DTEND:20380201T100000\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Edge\r\nDTSTART:20380119T031407Z\r\nEND:VEVENT\r\n"));
	ASSERT_EQ(written.size(), 5u);
	// Founding, Grandpa and Mission start out of range and Long ends out of range. Edge is not
	// counted.
	EXPECT_EQ(import.fOutOfRange, 4);
	EXPECT_NE(message.find("\n\n4 of them have a start, end or alarm outside the years 1902 to "
						   "2037"), std::string::npos) << message;
	EXPECT_EQ(Text(written[0], E_SUMMARY), "Founding");
	EXPECT_EQ(Time(written[0], E_STIME), -1);
	EXPECT_EQ(Time(written[0], E_NEXTA), -1);
	// A yearly rule still rings on its day.
	EXPECT_EQ(Text(written[1], E_EXRULE), "YM1 3 D1 20 00:00  #");
	EXPECT_EQ(Time(written[1], E_NEXTA), LocalTime(2009, 3, 20));
	EXPECT_EQ(Time(written[2], E_STIME), -1);
	// Only the end is dropped; a start that fits is still stored.
	EXPECT_EQ(Time(written[3], E_STIME), LocalTime(2037, 1, 1, 10));
	EXPECT_EQ(Time(written[3], E_ETIME), -1);
	// 03:14:07 UTC on 19 January 2038 is the last second a signed 32-bit time can hold.
	EXPECT_EQ(Time(written[4], E_STIME), INT32_MAX);

	Split("Near.ics", Calendar("BEGIN:VEVENT\r\nSUMMARY:Now\r\nDTSTART:20100320T100000\r\n"
							   "END:VEVENT\r\n"));
	// The count belongs to one split and starts again at zero with the next, and so does the note
	// in the message.
	EXPECT_EQ(import.fOutOfRange, 0);
	EXPECT_EQ(message.find("1902"), std::string::npos) << message;
}

TEST_F(CalendarSplit, LeftOutDatesAreKeptFromRingingAndTold)
{
	const std::vector<std::string> written = Split("Club.ics",
		Calendar("BEGIN:VEVENT\r\nSUMMARY:Club\r\nDTSTART:20090303T190000\r\n"
				 "RRULE:FREQ=WEEKLY\r\nEXDATE:20090310T190000\r\nEND:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Cancelled\r\nDTSTART:20090320T190000\r\n"
				 "EXDATE:20090320T190000\r\nBEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
				 "END:VEVENT\r\n"
				 "BEGIN:VEVENT\r\nSUMMARY:Plain\r\nDTSTART:20090320T190000\r\n"
				 "RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"));
	ASSERT_EQ(written.size(), 3u);
	EXPECT_EQ(Text(written[0], E_EXRULE), "W1 TU 19:00  #");
	// The rule itself can't express the gap, so the next alarm steps over 10 March to the
	// following Tuesday.
	EXPECT_EQ(Time(written[0], E_NEXTA), LocalTime(2009, 3, 17, 19));
	// Its only date is the one left out, so the 15-minute trigger is dropped and nothing rings.
	EXPECT_EQ(Text(written[1], E_ALARM), "None");
	EXPECT_EQ(Time(written[1], E_NEXTA), -1);
	// A rule rings by weekday and time without regard to the start: the next Friday is 13 March, a
	// week before this event begins.
	EXPECT_EQ(Time(written[2], E_NEXTA), LocalTime(2009, 3, 13, 19));
	EXPECT_EQ(import.fDatesNotHeld, 2);
	EXPECT_NE(message.find("\n\n2 of them add or leave out single dates"), std::string::npos)
		<< message;
}

TEST_F(CalendarSplit, EventsThatCannotBeWrittenAreNeitherCountedNorTold)
{
	create_directory("/boot/home", 0755);
	// A plain file in place of the events folder makes every write fail.
	BFile("/boot/home/events", B_READ_WRITE | B_CREATE_FILE);
	const std::vector<std::string> written = Split("Odd.ics",
		Calendar("BEGIN:VEVENT\r\nSUMMARY:Fortnight\r\nDTSTART:20100320T100000\r\n"
				 "RRULE:FREQ=WEEKLY;INTERVAL=2\r\nRDATE:20100401T100000\r\nEND:VEVENT\r\n"));
	EXPECT_TRUE(written.empty());
	EXPECT_EQ(message.find(" Imported 0 Events."), 0u) << message;
	// The event has both a rule and an added date that would normally earn a note, but notes speak
	// only of events that were written.
	EXPECT_EQ(message.find("of them"), std::string::npos) << message;
}

TEST_F(CalendarSplit, WithoutACalendarNothingHappens)
{
	import.fInfo = [this](const char* text, const char* button) {
		message = text;
		EXPECT_STREQ(button, "ok");
	};
	import.SeparatFromCalendar(nullptr);
	EXPECT_EQ(message, "Ref ist NULL..");
	// The events folder must not even be created when there is no calendar to split.
	BDirectory events("/boot/home/events");
	EXPECT_NE(events.InitCheck(), B_OK);
}

}  // namespace
