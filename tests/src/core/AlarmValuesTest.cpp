/*
 * Tests how the lead text of an alarm becomes seconds, how a start is judged against the clock,
 * and at which instant that judgement turns. The start goes in as printed text for AlarmValue and
 * as an instant for AlarmValueAt. The simulated zone and clock are shared by the whole process, so
 * a case sets them before the calls that depend on them. The shared date order in Datum::fDFormat
 * is put back to 0 after use.
 */
#include <string>

#include <gtest/gtest.h>

#include "AlarmValues.h"
#include "Datum.h"
#include "LayerTesting.h"
#include "TestEnv.h"

using orv_test::LocalTime;

namespace {

// The match is exact: lower case, a trailing blank or a missing unit give 0, the same as None, so
// a result of 0 does not tell an unknown text from an alarm without lead.
TEST(AlarmOffset, LeadTimesOfTheTable)
{
	struct {
		const char* text;
		long seconds;
	} cases[] = {
		{"None", 0}, {"PT5M", 300}, {"PT10M", 600}, {"PT15M", 900}, {"PT30M", 1800},
		{"PT1H", 3600}, {"PT2H", 7200}, {"PT3H", 10800}, {"PT6H", 21600}, {"PT1D", 86400},
		{"PT2D", 172800}, {"Rule", 0}, {"Error", 0}, {"pt5m", 0}, {"PT5M ", 0}, {"PT5", 0},
		{"", 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(AlarmOffset(c.text), c.seconds) << "[" << c.text << "]";
	EXPECT_EQ(AlarmOffset(nullptr), 0);
	// Error sits at index 12 and an empty string follows it; an entry put in before them moves
	// both indexes.
	EXPECT_STREQ(A_times[12], "Error");
	EXPECT_STREQ(A_times[13], "");
}

struct Moment {
	int year, month, day, hour, minute;
};

// No row that expects a write uses 4242 or -77, so finding them after the call proves that it left
// the variable alone.
constexpr unsigned long kUntouchedSecs = 4242;
constexpr long kUntouchedDays = -77;

// One judgement: state is 0 for no alarm, 1 for an alarm still to come today, 2 for one on a later
// day, 3 for one that has come or gone by. Normally secs is the alarm's time of day: a start at
// 10:20 with PT15M rings at 10:05, which is 36300.
struct ValueCase {
	const char* what;
	const char* zone;
	Moment now;
	Moment start;
	const char* alarm;
	long state;
	unsigned long secs;  // kUntouchedSecs: not written
	long days;           // kUntouchedDays: not written
};

TEST(AlarmValue, ClassifiesAgainstNow)
{
	const char* berlin = "Europe/Berlin";
	// From three full days ahead secs holds the lead itself: 09:00 to 09:00 with PT15M gives 900
	// and 3 days, while a start one minute earlier gives 08:44, so 31440, and 2 days. An alarm
	// moment equal to now still counts as to come, as in the day lead over the spring change,
	// where noon meets noon and the state is 1.
	const ValueCase cases[] = {
		{"later today", berlin, {2009, 3, 10, 10, 0}, {2009, 3, 10, 10, 20}, "PT15M", 1, 36300, 0},
		{"alarm moment passed", berlin, {2009, 3, 10, 10, 0}, {2009, 3, 10, 10, 10}, "PT15M", 3,
			35700, -1},
		{"start now", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 10, 9, 0}, "PT5M", 3, 32100, -1},
		{"lead reaches into today", berlin, {2009, 3, 10, 23, 0}, {2009, 3, 11, 0, 30}, "PT1H",
			1, 84600, 0},
		{"day lead folded", berlin, {2009, 3, 10, 8, 0}, {2009, 3, 11, 9, 0}, "PT1D", 1, 32400, 0},
		{"two-day lead folded and passed", berlin, {2009, 3, 10, 12, 0}, {2009, 3, 12, 10, 0},
			"PT2D", 3, 36000, -1},
		{"two-day lead folded, later today", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 12, 10, 0},
			"PT2D", 1, 36000, 0},
		{"two-day lead, event tomorrow", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 11, 10, 0},
			"PT2D", 3, 36000, 0},
		{"later day", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 11, 10, 0}, "PT15M", 2, 35100, 1},
		{"three days ahead", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 13, 9, 0}, "PT15M", 2, 900, 3},
		{"just under three days", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 13, 8, 59}, "PT15M", 2,
			31440, 2},
		{"far ahead keeps the lead time", berlin, {2009, 3, 10, 9, 0}, {2009, 6, 1, 9, 0},
			"PT6H", 2, 21600, 83},
		{"no alarm", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 9, 23, 59}, "None", 0,
			kUntouchedSecs, kUntouchedDays},
		{"earlier day", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 9, 23, 59}, "PT5M", 3,
			kUntouchedSecs, kUntouchedDays},
		{"unknown text is lead 0", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 10, 10, 0}, "pt5m", 1,
			36000, 0},
		{"rule alarm", berlin, {2009, 3, 10, 9, 0}, {2009, 3, 10, 18, 0}, "Rule", 1, 64800, 0},
		// Across the year end the distance is in calendar days.
		{"year end, lead into today", berlin, {2009, 12, 31, 23, 0}, {2010, 1, 1, 0, 30}, "PT1H",
			1, 84600, 0},
		{"year end, two-day lead", berlin, {2009, 12, 31, 9, 0}, {2010, 1, 2, 10, 0}, "PT2D", 1,
			36000, 0},
		{"year end, day lead", berlin, {2009, 12, 31, 9, 0}, {2010, 1, 1, 10, 0}, "PT1D", 1, 36000,
			0},
		{"year end, later day", berlin, {2009, 12, 31, 9, 0}, {2010, 1, 1, 10, 0}, "PT1H", 2,
			32400, 1},
		{"year end, earlier day", berlin, {2010, 1, 1, 9, 0}, {2009, 12, 31, 23, 0}, "PT1H", 3,
			kUntouchedSecs, kUntouchedDays},
		// 23 hours apart over the spring change, yet one calendar day.
		{"daylight saving, day lead", berlin, {2009, 3, 28, 12, 0}, {2009, 3, 29, 12, 0}, "PT1D",
			1, 43200, 0},
		// Hours of lead over the change end that long before the start's instant.
		{"spring change inside the lead", berlin, {2009, 3, 29, 0, 0}, {2009, 3, 29, 3, 30},
			"PT2H", 1, 1800, 0},
		{"lead ending in the skipped hour", berlin, {2009, 3, 29, 0, 0}, {2009, 3, 29, 8, 0},
			"PT6H", 1, 3600, 0},
		{"lead over the spring change passed", berlin, {2009, 3, 29, 3, 10},
			{2009, 3, 29, 3, 30}, "PT2H", 3, 1800, 0},
		{"autumn change inside the lead", berlin, {2009, 10, 25, 0, 0}, {2009, 10, 25, 3, 30},
			"PT2H", 1, 9000, 0},
		{"autumn change, alarm tomorrow", berlin, {2009, 10, 24, 12, 0}, {2009, 10, 25, 3, 30},
			"PT2H", 2, 9000, 1},
		{"UTC later today", "UTC", {2009, 3, 10, 9, 0}, {2009, 3, 10, 9, 30}, "PT15M", 1, 33300,
			0},
		{"UTC passed", "UTC", {2009, 3, 10, 9, 0}, {2009, 3, 10, 9, 10}, "PT15M", 3, 32100, -1},
	};
	for (const ValueCase& c : cases) {
		SCOPED_TRACE(c.what);
		// The zone has to be set first, because LocalTime turns the wall-clock fields into
		// instants by it.
		layer::SetTimeZone(c.zone);
		layer::SetFixedClock(LocalTime(c.now.year, c.now.month, c.now.day, c.now.hour,
			c.now.minute));
		time_t start = LocalTime(c.start.year, c.start.month, c.start.day, c.start.hour,
			c.start.minute);
		// Staying alive through the loop, this value also keeps the shared order from being
		// reloaded from the settings while the cases set it.
		Datum value(start);
		for (int32 order = 0; order < 3; order++) {
			SCOPED_TRACE("order " + std::to_string(order));
			unsigned long secs = kUntouchedSecs;
			long days = kUntouchedDays;
			std::string text = value.Styled(1, order);
			EXPECT_EQ(AlarmValue(text.c_str(), c.alarm, &secs, &days, order), c.state);
			EXPECT_EQ(secs, c.secs);
			EXPECT_EQ(days, c.days);

			// Without the order argument the call reads the text in the shared order. Both outputs
			// are reset first, so the second call has to do its own writing.
			Datum::fDFormat = order;
			secs = kUntouchedSecs;
			days = kUntouchedDays;
			EXPECT_EQ(AlarmValue(text.c_str(), c.alarm, &secs, &days), c.state);
			EXPECT_EQ(secs, c.secs);
			EXPECT_EQ(days, c.days);
			// Both outputs may be null; the state comes back all the same.
			EXPECT_EQ(AlarmValue(text.c_str(), c.alarm, nullptr, nullptr), c.state);
		}
		Datum::fDFormat = 0;
	}
}

// Seven characters are too few for a date, so the start becomes the clock's 09:00. Rule has lead
// 0, the alarm moment equals now and is still to come: state 1 at 32400. PT5M moves it to 08:55,
// already past, so state 3. With None the state is 0 even for a null start.
TEST(AlarmValue, UnreadableStartIsNow)
{
	unsigned long secs = 0;
	long days = 0;
	EXPECT_EQ(AlarmValue("garbage", "Rule", &secs, &days, 0), 1);
	EXPECT_EQ(secs, 32400u);
	EXPECT_EQ(AlarmValue("", "PT5M", &secs, &days, 0), 3);
	EXPECT_EQ(AlarmValue(nullptr, "None", &secs, &days, 0), 0);
}

// The moment an alarm rings is where the judgement turns from still to come to come:
// whatever the lead and the clock changes, the watcher rings what it shows, when it shows it.
TEST(AlarmMoment, IsWhereTheJudgementTurnsToCome)
{
	// Leads in days keep the wall-clock time, leads in hours count elapsed time. Two days back
	// over the autumn change are 49 hours, 176400 seconds, while PT6H stays at 21600. A day lead
	// that lands in the skipped hour rings at the jump itself, 23.5 hours before the start.
	const struct {
		const char* what;
		time_t start;
		const char* alarm;
		time_t moment;
	} cases[] = {
		{"minutes", LocalTime(2009, 3, 10, 10, 0), "PT15M", LocalTime(2009, 3, 10, 9, 45)},
		{"seconds kept", LocalTime(2009, 3, 10, 10, 0) + 42, "PT5M",
			LocalTime(2009, 3, 10, 9, 55) + 42},
		{"rule or unknown: the reference itself", LocalTime(2009, 3, 10, 10, 0), "Rule",
			LocalTime(2009, 3, 10, 10, 0)},
		{"a day", LocalTime(2009, 3, 11, 10, 0), "PT1D", LocalTime(2009, 3, 10, 10, 0)},
		// 10:00 CET on Sunday 2009-10-25: 10:00 CEST the day before, 25 hours earlier.
		{"a day over the autumn change", 1256461200, "PT1D", 1256371200},
		{"two days over the autumn change", 1256461200, "PT2D", 1256284800},
		// 10:00 CEST on Sunday 2009-03-29: 10:00 CET the day before, 23 hours earlier.
		{"a day over the spring change", 1238313600, "PT1D", 1238230800},
		// 02:30 CEST on Monday 2009-03-30: 02:30 on Sunday is skipped, the clock jumps
		// from 02:00 CET to 03:00 CEST (01:00 UTC).
		{"a day onto the skipped hour", 1238373000, "PT1D", 1238288400},
		{"hours over the autumn change", 1256461200, "PT6H", 1256461200 - 21600},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		EXPECT_EQ(AlarmMoment(test.start, test.alarm), test.moment);
		// The judgement is probed one second before and one second after the moment; the exact
		// second is not checked here.
		layer::SetFixedClock(test.moment - 1);
		EXPECT_NE(AlarmValueAt(test.start, test.alarm, nullptr, nullptr), ALARM_DUE);
		layer::SetFixedClock(test.moment + 1);
		EXPECT_EQ(AlarmValueAt(test.start, test.alarm, nullptr, nullptr), ALARM_DUE);
	}
}

}  // namespace
