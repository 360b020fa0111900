/*
 * Checks what saving an event writes to its file: the texts, start and end, the derived flags and
 * the moment of the next alarm. Tests fill an EventSaveData, pass it to SaveEventAttributes, and
 * read the attributes back through two small helpers of the fixture. Some save several times to
 * the same file, because attributes left by an earlier save are part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "Directory.h"
#include "EventFile.h"
#include "EventRules.h"
#include "EventSave.h"
#include "File.h"
#include "TestEnv.h"

using orv_test::LocalTime;

namespace {

// Keeps one event file open for the whole test, so repeated saves meet the attributes of the save
// before.
class EventSave : public ::testing::Test {
protected:
	void SetUp() override
	{
		create_directory("/boot/home/events", 0755);
		file.SetTo("/boot/home/events/E", B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
	}

	// The marker "<missing>" keeps an attribute that cannot be read apart from one that holds an
	// empty text.
	std::string Text(const char* name)
	{
		std::string text;
		return ReadTextAttr(&file, name, &text) == B_OK ? text : "<missing>";
	}

	// A failed read gives -1, so the tests use -1 for "no such time stored".
	time_t Time(const char* name)
	{
		time_t moment = 0;
		return ReadTimeAttr(&file, name, &moment) == B_OK ? moment : -1;
	}

	BFile file;
};

TEST_F(EventSave, ALeadTimeAlarmStoresStartMinusLead)
{
	EventSaveData data;
	data.summary = "Dentist";
	// Holds both "http:" and "ATTENDEE", which is why the flags expected below are "-U-M--". The
	// line break has to survive the save.
	data.description = "see http://x and ATTENDEE;\na@b";
	data.location = "Main St";
	data.categorie = "Health";
	data.group = "Family";
	data.alarm = "PT15M";
	data.start = LocalTime(2010, 3, 20, 10);
	data.end = LocalTime(2010, 3, 20, 11);
	data.alarmState = 2;
	ASSERT_EQ(SaveEventAttributes(&file, data), B_OK);
	EXPECT_EQ(Text(E_SUMMARY), "Dentist");
	EXPECT_EQ(Text(E_DESCRIPTION), data.description);
	EXPECT_EQ(Text(E_LOCATION), "Main St");
	EXPECT_EQ(Text(E_CATEGORIE), "Health");
	EXPECT_EQ(Text(E_GROUP), "Family");
	EXPECT_EQ(Text(E_ALARM), "PT15M");
	EXPECT_EQ(Text(E_EXTD), "-U-M--");
	// Alarm state 2 writes no E_WARN, and without a rule there is no E_EXRULE.
	EXPECT_EQ(Text(E_WARN), "<missing>");
	EXPECT_EQ(Text(E_EXRULE), "<missing>");
	EXPECT_EQ(Time(E_STIME), LocalTime(2010, 3, 20, 10));
	EXPECT_EQ(Time(E_ETIME), LocalTime(2010, 3, 20, 11));
	// Start 10:00 minus 15 minutes.
	EXPECT_EQ(Time(E_NEXTA), LocalTime(2010, 3, 20, 9, 45));
}

// The next alarm stored is the moment the watcher rings: a day before is the same wall time
// the day before, also over a clock change.
TEST_F(EventSave, TheNextAlarmIsTheMomentTheAlarmRings)
{
	// The day cases tell a calendar day from 24 hours. In autumn the two moments are 90000 seconds
	// apart, which is 25 hours; in spring they are 82800 seconds apart, which is 23 hours.
	// Subtracting a flat 86400 would ring an hour off.
	const struct {
		const char* what;
		const char* alarm;
		time_t start;
		time_t next;
	} cases[] = {
		{"minutes", "PT15M", LocalTime(2010, 3, 20, 10), LocalTime(2010, 3, 20, 9, 45)},
		// 10:00 CET on Sunday 2009-10-25 and 10:00 CEST the day before.
		{"a day over the autumn change", "PT1D", 1256461200, 1256371200},
		// 10:00 CEST on Sunday 2009-03-29 and 10:00 CET the day before.
		{"a day over the spring change", "PT1D", 1238313600, 1238230800},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		EventSaveData data;
		data.alarm = test.alarm;
		data.start = test.start;
		data.end = test.start;
		data.alarmState = 2;
		ASSERT_EQ(SaveEventAttributes(&file, data), B_OK);
		EXPECT_EQ(Time(E_NEXTA), test.next);
	}
}

TEST_F(EventSave, RuleThenLeadTimeThenNone)
{
	EventSaveData data;
	data.alarm = "Rule";
	data.exRule = "W1 TU 10:00  #";
	data.start = LocalTime(2010, 3, 20, 10);
	data.end = data.start;
	data.alarmState = 4;
	ASSERT_EQ(SaveEventAttributes(&file, data), B_OK);
	EXPECT_EQ(Text(E_EXRULE), "W1 TU 10:00  #");
	EXPECT_EQ(Text(E_WARN), "wait");
	// With a rule the next alarm is counted from the clock, 2009-03-10 09:00, and not from the
	// event's start a year later.
	EXPECT_EQ(Time(E_NEXTA), LocalTime(2009, 3, 10, 10));

	data.alarm = "PT1H";
	data.alarmState = 2;
	ASSERT_EQ(SaveEventAttributes(&file, data), B_OK);
	// The data still carries the rule text, but the alarm is no longer "Rule", so the save removes
	// the stored rule.
	EXPECT_EQ(Text(E_EXRULE), "<missing>");
	// Left over from the first save: state 2 does not write E_WARN, nor does it remove it.
	EXPECT_EQ(Text(E_WARN), "wait");
	EXPECT_EQ(Time(E_NEXTA), LocalTime(2010, 3, 20, 9));

	data.alarm = "None";
	data.alarmState = 0;
	ASSERT_EQ(SaveEventAttributes(&file, data), B_OK);
	// Without an alarm the earlier next moment must be gone, or it would still be found as due.
	EXPECT_EQ(Time(E_NEXTA), -1);
	EXPECT_EQ(Text(E_ALARM), "None");
	EXPECT_EQ(Text(E_EXTD), "-u-m--");
}

TEST_F(EventSave, AFailureIsReported)
{
	EventSaveData data;
	// Beyond the four bytes a stored time has, so writing the start fails.
	data.start = time_t(INT32_MAX) + 10;
	EXPECT_EQ(SaveEventAttributes(&file, data), B_BAD_VALUE);
	// Empty and not "<missing>": the summary was already written when the start failed. A failed
	// save can leave some attributes changed.
	EXPECT_EQ(Text(E_SUMMARY), "");
	EXPECT_EQ(SaveEventAttributes(nullptr, data), B_BAD_VALUE);
}

}  // namespace
