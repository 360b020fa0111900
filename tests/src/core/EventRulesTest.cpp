/*
 * Checks the evaluation of repeat rules, short texts such as "W1 TU 10:00  #", against a fixed
 * clock and a chosen time zone. Table-driven cases give a rule and the wall-clock moment expected
 * next; LocalTime turns those moments into time_t values, so the zone has to be set before any of
 * them is converted. Further tests cover rules without an occurrence, the pieces CutRule takes out
 * of a rule, and the month lookup. Clock, zone and date order are settings outside the test
 * bodies, so the tests set what they depend on.
 */
#include <string>

#include <gtest/gtest.h>

#include "AlarmValues.h"
#include "Datum.h"
#include "EventRules.h"
#include "LayerTesting.h"
#include "OS.h"
#include "TestEnv.h"

using orv_test::kTestNow;
using orv_test::LocalTime;

namespace {

// A wall-clock time without a zone. It becomes a point in time just when At or LocalTime converts
// it.
struct Moment {
	int year, month, day, hour, minute;
};

// A Tuesday, the second one of March 2009; many expected dates below follow from that.
constexpr Moment kNow = {2009, 3, 10, 9, 0};

// One evaluation: the zone and time to set, the rule, and the wall-clock moment it should give in
// that same zone.
struct WalkCase {
	const char* what;
	const char* zone;
	Moment now;
	const char* rule;
	Moment expected;  // year 0: no occurrence
};

// Converts in the time zone set at the moment of the call, so a zone change has to come first.
time_t At(const Moment& m)
{
	return LocalTime(m.year, m.month, m.day, m.hour, m.minute);
}

// Turns a result into text so that a failure shows dates instead of second counts. The marker for
// "no occurrence" is caught first, as it would otherwise print as an ordinary date.
std::string Show(time_t t)
{
	if (t == kNoRuleAlert)
		return "no occurrence";
	Datum value(t);
	return value.Styled(30, DATE_ORDER_YMD);
}

void CheckWalk(const WalkCase& c)
{
	SCOPED_TRACE(std::string(c.what) + ": " + c.rule);
	// The zone comes before the clock because LocalTime needs it for both the current and the
	// expected moment.
	layer::SetTimeZone(c.zone);
	layer::SetFixedClock(LocalTime(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute));
	const time_t expected = c.expected.year == 0 ? kNoRuleAlert : At(c.expected);
	const time_t result = GetNextRuleAlert(c.rule);
	// The text comparison makes a failure readable; the numeric one after it is exact to the
	// second.
	EXPECT_EQ(Show(result), Show(expected));
	EXPECT_EQ(result, expected);
}

TEST(GetNextRuleAlert, WalksEachGroup)
{
	// The ordinals after MD count from 0: "MD 0 2 D1 MO" means the first and third Monday. On
	// March 10 the first, March 2, has passed, so the result is March 16. "YM1 1 12 D1 30" must
	// skip November, which has a 30th: finding month 11 in "1 12" would give November 30 instead
	// of December 30. A rule without a colon falls at 00:00, so "D1 10" gives the coming midnight,
	// March 11.
	const WalkCase cases[] = {
		{"weekly today still to come", "Europe/Berlin", kNow, "W1 TU 10:00  #",
			{2009, 3, 10, 10, 0}},
		{"weekly next listed day", "Europe/Berlin", kNow, "W1 MO WE 10:00  #",
			{2009, 3, 11, 10, 0}},
		{"weekly earlier hour", "Europe/Berlin", kNow, "W1 TU 08:00 #", {2009, 3, 17, 8, 0}},
		{"daily still to come", "Europe/Berlin", kNow, "D1 10:00  #", {2009, 3, 10, 10, 0}},
		{"daily gone", "Europe/Berlin", kNow, "D1 08:00  #", {2009, 3, 11, 8, 0}},
		{"daily this very second", "Europe/Berlin", kNow, "D1 09:00  #", {2009, 3, 10, 9, 0}},
		{"daily minute ago", "Europe/Berlin", {2009, 3, 10, 9, 1}, "D1 09:00  #",
			{2009, 3, 11, 9, 0}},
		{"yearly today still to come", "Europe/Berlin", kNow, "YM1 3 D1 10 18:00  #",
			{2009, 3, 10, 18, 0}},
		{"yearly today gone", "Europe/Berlin", kNow, "YM1 3 D1 10 08:00  #",
			{2010, 3, 10, 8, 0}},
		{"yearly tomorrow", "Europe/Berlin", kNow, "YM1 3 D1 11 18:00  #", {2009, 3, 11, 18, 0}},
		{"yearly two months", "Europe/Berlin", kNow, "YM1 3 4 D1 15 10:00  #",
			{2009, 3, 15, 10, 0}},
		{"yearly earlier day this month", "Europe/Berlin", kNow, "YM1 3 4 D1 5 10:00  #",
			{2009, 4, 5, 10, 0}},
		{"yearly style 20", "Europe/Berlin", kNow, "YM1 3 D1 05 14:00 #0", {2010, 3, 5, 14, 0}},
		{"yearly 1 and 12", "Europe/Berlin", kNow, "YM1 1 12 D1 31 12:00  #",
			{2009, 12, 31, 12, 0}},
		{"yearly month 11 absent", "Europe/Berlin", kNow, "YM1 1 12 D1 30 12:00  #",
			{2009, 12, 30, 12, 0}},
		{"monthly first Monday gone", "Europe/Berlin", kNow, "MD 0 D1 MO 09:00  #",
			{2009, 4, 6, 9, 0}},
		{"monthly first and third", "Europe/Berlin", kNow, "MD 0 2 D1 MO 10:00  #",
			{2009, 3, 16, 10, 0}},
		{"monthly second Tuesday is today", "Europe/Berlin", kNow, "MD 1 D1 TU 18:00  #",
			{2009, 3, 10, 18, 0}},
		{"monthly second Tuesday gone today", "Europe/Berlin", kNow, "MD 1 D1 TU 08:00  #",
			{2009, 4, 14, 8, 0}},
		// The counter counts Mondays and Wednesdays together: ordinal 1 of March is
		// Wednesday the 4th (gone), of April Monday the 6th.
		{"monthly weekdays counted together", "Europe/Berlin", kNow, "MD 1 D1 MO WE 10:00  #",
			{2009, 4, 6, 10, 0}},
		{"unknown group walks as yearly", "Europe/Berlin", kNow, "ZZ YM1 3 D1 15 10:00  #",
			{2009, 3, 15, 10, 0}},
		{"no colon reads 00:00", "Europe/Berlin", kNow, "YM1 3 D1 15 x#", {2009, 3, 15, 0, 0}},
		{"five characters are a rule", "Europe/Berlin", kNow, "D1 10", {2009, 3, 11, 0, 0}},
		{"lower-case weekday codes", "Europe/Berlin", kNow, "W1 fr 10:00 #", {2009, 3, 13, 10, 0}},
		{"UTC daily", "UTC", kNow, "D1 08:00  #", {2009, 3, 11, 8, 0}},
		{"UTC weekly", "UTC", kNow, "W1 SU 23:30  #", {2009, 3, 15, 23, 30}},
	};
	for (const WalkCase& c : cases)
		CheckWalk(c);
}

TEST(GetNextRuleAlert, AcrossTheYearEnd)
{
	// Cases where the month or week walk has to carry into the next year. On December 20 the first
	// Monday has passed, so "MD 0" counts afresh and finds January 4, while "MD 3", the fourth
	// Monday, is still to come on December 28.
	const WalkCase cases[] = {
		{"yearly January 1", "Europe/Berlin", kNow, "YM1 1 D1 1 00:30  #", {2010, 1, 1, 0, 30}},
		{"yearly from December", "Europe/Berlin", {2009, 12, 20, 9, 0}, "YM1 3 D1 10 18:00  #",
			{2010, 3, 10, 18, 0}},
		{"monthly restarts the counter in January", "Europe/Berlin", {2009, 12, 20, 9, 0},
			"MD 0 D1 MO 09:00  #", {2010, 1, 4, 9, 0}},
		{"monthly December then January", "Europe/Berlin", {2009, 12, 20, 9, 0},
			"MD 3 D1 MO 09:00  #", {2009, 12, 28, 9, 0}},
		{"weekly", "Europe/Berlin", {2009, 12, 30, 9, 0}, "W1 SA 09:00  #", {2010, 1, 2, 9, 0}},
		{"daily", "Europe/Berlin", {2009, 12, 31, 23, 30}, "D1 08:00  #", {2010, 1, 1, 8, 0}},
		{"daily UTC", "UTC", {2009, 12, 31, 23, 30}, "D1 23:45  #", {2009, 12, 31, 23, 45}},
	};
	for (const WalkCase& c : cases)
		CheckWalk(c);
}

// From a moment other than now, as a skipped occurrence needs: the clock stays where it is.
TEST(GetNextRuleAlert, FromAnotherMoment)
{
	// Starting points lie both after and before the fixed clock. From January 2008 the yearly rule
	// gives March 2008, which is past by the clock, so the result depends on the moment passed in.
	struct {
		const char* rule;
		Moment after;
		Moment expected;
	} cases[] = {
		{"W1 TU 10:00  #", {2009, 3, 17, 10, 0}, {2009, 3, 24, 10, 0}},
		{"D1 10:00  #", {2009, 3, 17, 10, 0}, {2009, 3, 18, 10, 0}},
		{"D1 10:00  #", {2009, 3, 17, 9, 59}, {2009, 3, 17, 10, 0}},
		{"MD 0 D1 MO 09:00  #", {2009, 4, 6, 9, 0}, {2009, 5, 4, 9, 0}},
		{"YM1 3 D1 10 18:00  #", {2010, 3, 10, 18, 0}, {2011, 3, 10, 18, 0}},
		{"YM1 3 D1 10 18:00  #", {2008, 1, 1, 0, 0}, {2008, 3, 10, 18, 0}},
	};
	for (const auto& c : cases) {
		// One second is added so that an occurrence at exactly that moment is not returned again;
		// daily rules would otherwise keep it.
		EXPECT_EQ(Show(GetNextRuleAlertAfter(c.rule, At(c.after) + 1)), Show(At(c.expected)))
			<< c.rule;
		// The evaluation must work from its argument and not by moving the clock.
		EXPECT_EQ(real_time_clock(), kTestNow);
	}
	// The minimum length holds for this entry point as well.
	EXPECT_EQ(GetNextRuleAlertAfter("D1", kTestNow), kNoRuleAlert);
}

// Now Tuesday 2009-03-10; each rule falls due today at 10:00. A second before, that occurrence
// counts; at that very second and after it, the next one does (daily rules keep this second).
TEST(GetNextRuleAlert, TodayCountsWhileStillToCome)
{
	struct {
		const char* rule;
		Moment atTheSecond;
		Moment afterIt;
	} cases[] = {
		{"W1 TU 10:00  #", {2009, 3, 17, 10, 0}, {2009, 3, 17, 10, 0}},
		{"W1 TU TH 10:00  #", {2009, 3, 12, 10, 0}, {2009, 3, 12, 10, 0}},
		{"MD 1 D1 TU 10:00  #", {2009, 4, 14, 10, 0}, {2009, 4, 14, 10, 0}},
		{"MD 1 3 D1 TU 10:00  #", {2009, 3, 24, 10, 0}, {2009, 3, 24, 10, 0}},
		{"YM1 3 D1 10 10:00  #", {2010, 3, 10, 10, 0}, {2010, 3, 10, 10, 0}},
		{"YM1 3 4 D1 10 10:00  #", {2009, 4, 10, 10, 0}, {2009, 4, 10, 10, 0}},
		{"D1 10:00  #", {2009, 3, 10, 10, 0}, {2009, 3, 11, 10, 0}},
	};
	// Set before the first conversion, since today and the expected moments are all computed in
	// this zone.
	layer::SetTimeZone("Europe/Berlin");
	const time_t today = LocalTime(2009, 3, 10, 10, 0);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.rule);
		// The same three moments for each rule. At the exact second the weekly, monthly and yearly
		// rules already move on, and the daily rule does so one second later.
		const struct {
			const char* when;
			time_t now;
			time_t expected;
		} steps[] = {
			{"a second before", today - 1, today},
			{"at the second", today, At(c.atTheSecond)},
			{"a second after", today + 1, At(c.afterIt)},
		};
		for (const auto& step : steps) {
			SCOPED_TRACE(step.when);
			// Checks both ways of giving the moment: first as an argument with the clock left at
			// kTestNow, then as the clock itself. The two must agree.
			layer::SetFixedClock(kTestNow);
			EXPECT_EQ(Show(GetNextRuleAlertAfter(c.rule, step.now)), Show(step.expected));
			layer::SetFixedClock(step.now);
			EXPECT_EQ(Show(GetNextRuleAlert(c.rule)), Show(step.expected));
		}
	}
}

TEST(GetNextRuleAlert, KeepsTheWallClockAcrossDaylightSaving)
{
	// Berlin moves to summer time on 2009-03-29 and back on 2009-10-25.
	const WalkCase cases[] = {
		{"weekly into summer", "Europe/Berlin", {2009, 3, 25, 9, 0}, "W1 MO 10:00  #",
			{2009, 3, 30, 10, 0}},
		{"daily on the change", "Europe/Berlin", {2009, 3, 28, 23, 0}, "D1 10:00  #",
			{2009, 3, 29, 10, 0}},
		{"monthly over the change", "Europe/Berlin", kNow, "MD 0 D1 WE 10:00  #",
			{2009, 4, 1, 10, 0}},
		{"yearly over the change", "Europe/Berlin", kNow, "YM1 4 D1 2 10:00  #",
			{2009, 4, 2, 10, 0}},
		{"weekly into winter", "Europe/Berlin", {2009, 10, 20, 9, 0}, "W1 MO 10:00  #",
			{2009, 10, 26, 10, 0}},
		{"yearly into winter", "Europe/Berlin", {2009, 10, 20, 9, 0}, "YM1 11 D1 2 07:15  #",
			{2009, 11, 2, 7, 15}},
	};
	for (const WalkCase& c : cases)
		CheckWalk(c);

	// In absolute terms: 10:00 CEST is 08:00 UTC.
	layer::SetFixedClock(kTestNow);
	// March's first Wednesday, the 4th, has passed, so the result is April 1. The fixed number
	// does not come from LocalTime, so an error in the conversion shared by both sides would show
	// here.
	EXPECT_EQ(GetNextRuleAlert("MD 0 D1 WE 10:00  #"), time_t(1238572800));
}

// On 2009-03-29 Berlin clocks jump from 02:00 to 03:00, so 02:30 does not exist that day. The test
// leaves the resulting hour open and asks just that the alarm lies ahead and falls on that date.
TEST(GetNextRuleAlert, RuleTimeInTheSpringGap)
{
	// At 09:00 on the 28th that day's 02:30 is over, which forces the next day, the one with the
	// gap.
	layer::SetFixedClock(LocalTime(2009, 3, 28, 9, 0));
	const time_t result = GetNextRuleAlert("D1 02:30  #");
	Datum value(result);
	EXPECT_GT(result, real_time_clock());
	EXPECT_EQ(value.tag, 29);
	EXPECT_EQ(value.monat, 3);
}

TEST(GetNextRuleAlert, NoOccurrence)
{
	// These rules give the marker value and not an error. May 30, 2009 is a fifth Saturday, so the
	// first case also shows that the monthly walk does not get as far as May. "XX 3 D1 15" fails
	// for want of YM1, although an unknown group followed by a YM1 list does work.
	const char* rules[] = {
		// A fifth Saturday neither March nor April 2009 has.
		"MD 4 D1 SA 10:00  #",
		// April 31.
		"YM1 4 D1 31 10:00  #",
		// Day 0.
		"YM1 3 10:00  #",
		"YM1 3 D1 0 10:00  #",
		// Weekly without a weekday, as the rule editor writes it.
		"W1 1 10:00  #",
		"XX 3 D1 15 10:00",
		"MD 0 D1 10:00  #",
		// Four characters or fewer are not evaluated.
		"",
		"D1",
		"D1 1",
		"W1 T",
	};
	for (const char* rule : rules)
		EXPECT_EQ(GetNextRuleAlert(rule), kNoRuleAlert) << "[" << rule << "]";
	EXPECT_EQ(GetNextRuleAlert(nullptr), kNoRuleAlert);
}

TEST(GetNextRuleAlert, NoOccurrenceNeverFiresAndIsNeverMissed)
{
	// Stored as the next alarm, the scans read it back in style 1 and classify it.
	const char* const labels[] = {"now", "in 2030", "in 2037"};
	// The last moment is close to the marker, the largest signed 32-bit time, which falls on
	// 2038-01-19. From 2037-12-31 23:00 that is still more than 18 days away, so it is neither due
	// nor missed.
	const time_t nows[] = {kTestNow, LocalTime(2030, 6, 1, 12), LocalTime(2037, 12, 31, 23)};
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(labels[i]);
		layer::SetFixedClock(nows[i]);
		Datum next(kNoRuleAlert);
		unsigned long secs = 0;
		long days = -1;
		// Takes the same path as a stored alarm: the marker is formatted as text, then classified
		// from that text. Days starts at -1, so a call that does not set it fails the check below.
		long state = AlarmValue(next.Styled(1, 0).c_str(), "Rule", &secs, &days, 0);
		EXPECT_EQ(state, ALARM_LATER_DAY);
		EXPECT_GT(days, 1);
		EXPECT_GT(kNoRuleAlert, real_time_clock() + 86400);
	}
}

TEST(GetNextRuleAlert, IgnoresTheDateOrder)
{
	// Keeps one Datum alive during the loop. The date order is loaded from the settings when no
	// value is alive, and that would overwrite the order set here.
	Datum keeper(kTestNow);
	for (int32 order = 0; order < 3; order++) {
		Datum::fDFormat = order;
		EXPECT_EQ(GetNextRuleAlert("YM1 3 D1 11 18:00  #"), LocalTime(2009, 3, 11, 18));
		// Evaluating a rule must also leave the shared order as it was.
		EXPECT_EQ(Datum::fDFormat.load(), order);
	}
	// The order is shared by the whole process, so it is put back for the tests that follow.
	Datum::fDFormat = 0;
}

// A rule and the pieces CutRule should return for it. The texts are compared with their blanks,
// which belong to the result.
struct CutCase {
	const char* rule;
	int32 group;
	const char* time;
	int hour, minute;
	const char* dayPart;
	const char* weekList;
	const char* monthList;
	int32 count;
};

TEST(CutRule, CutsEveryPiece)
{
	// The time is up to two characters on either side of the colon, so "D1 1:" gives " 1:". A
	// colon with fewer than two characters before it gives "Err" and 0:00. " - " stands for a list
	// the group does not use, and weekday codes come back as "Mo" whatever their case. The count
	// is the number after '#': 0 when nothing follows, 999 when there is no '#'. "D1#5" gives 5,
	// but in "D#5" the sign comes too early and 999 remains.
	const CutCase cases[] = {
		{"YM1 3 4 D1 15 10:00  #", RULE_YEARLY, "10:00", 10, 0, " 15 ", " - ", " 3 4 ", 0},
		{"MD 0 2 D1 MO 10:00  #", RULE_MONTHLY, "10:00", 10, 0, " Mo ", " 0 2 ", " - ", 0},
		{"W1 MO WE 10:00  #", RULE_WEEKLY, "10:00", 10, 0, " Mo We ", " - ", " - ", 0},
		{"D1 10:00  #", RULE_DAILY, "10:00", 10, 0, " ", " - ", " - ", 0},
		{"YM1 3 D1 05 14:00 #0", RULE_YEARLY, "14:00", 14, 0, " 05 ", " - ", " 3 ", 0},
		{"YM1 3 D1 5 06:25 #12", RULE_YEARLY, "06:25", 6, 25, " 5 ", " - ", " 3 ", 12},
		{"YM1 3 10:00", RULE_YEARLY, "10:00", 10, 0, "", " - ", " ", 999},
		{"MD 0", RULE_MONTHLY, "Err", 0, 0, "", " ", " - ", 999},
		{"MD", RULE_MONTHLY, "Err", 0, 0, "", "", " - ", 999},
		{"YM1", RULE_YEARLY, "Err", 0, 0, "", " - ", "", 999},
		{"1:00 D1 MO", RULE_YEARLY, "Err", 0, 0, "", " - ", " - ", 999},
		{":", RULE_YEARLY, "Err", 0, 0, "", " - ", " - ", 999},
		{"D1 1:", RULE_DAILY, " 1:", 1, 0, "", " - ", " - ", 999},
		{"D1 MO TU#3", RULE_DAILY, "Err", 0, 0, " Mo Tu", " - ", " - ", 3},
		{"W1 sU mO 7:5", RULE_WEEKLY, " 7:5", 7, 5, " Su Mo", " - ", " - ", 999},
		{"#5", RULE_YEARLY, "Err", 0, 0, "", " - ", " - ", 999},
		{"D#5", RULE_YEARLY, "Err", 0, 0, "", " - ", " - ", 999},
		{"D1#5", RULE_DAILY, "Err", 0, 0, "", " - ", " - ", 5},
		{"", RULE_YEARLY, "Err", 0, 0, "", " - ", " - ", 999},
		{"M", RULE_YEARLY, "Err", 0, 0, "", " - ", " - ", 999},
	};
	for (const CutCase& c : cases) {
		SCOPED_TRACE(std::string("[") + c.rule + "]");
		RuleCuts cuts = CutRule(c.rule);
		EXPECT_EQ(cuts.group, c.group);
		EXPECT_EQ(cuts.time, c.time);
		EXPECT_EQ(cuts.hour, c.hour);
		EXPECT_EQ(cuts.minute, c.minute);
		EXPECT_EQ(cuts.dayPart, c.dayPart);
		EXPECT_EQ(cuts.weekList, c.weekList);
		EXPECT_EQ(cuts.monthList, c.monthList);
		EXPECT_EQ(cuts.count, c.count);
	}
	// A null rule is cut like an empty one and is not followed.
	RuleCuts none = CutRule(nullptr);
	EXPECT_EQ(none.time, "Err");
}

TEST(IsMonatInRule, FindsMonthsBeforeTheDayPart)
{
	const char* rule = "YM1 1 12 D1 31 10:00  #";
	// The result is a position, not a yes or no: 3 is the blank before the "1". Zero means that
	// the month is absent.
	EXPECT_EQ(IsMonatInRule(rule, 1), 3);
	EXPECT_EQ(IsMonatInRule(rule, 12), 5);
	// Months match as whole numbers. Neither 11 nor 2 is found in "1 12", although their digits
	// occur there.
	EXPECT_EQ(IsMonatInRule(rule, 11), 0);
	EXPECT_EQ(IsMonatInRule(rule, 2), 0);
	// The day number after D1 does not count as a month.
	EXPECT_EQ(IsMonatInRule("YM1 3 D1 5 10:00", 5), 0);
	EXPECT_EQ(IsMonatInRule("YM1 3 D1 5 10:00", 3), 3);
	// D1 at position 0 cuts nothing.
	EXPECT_EQ(IsMonatInRule("D1 5 10:00", 5), 2);
	EXPECT_EQ(IsMonatInRule("", 5), 0);
	EXPECT_EQ(IsMonatInRule(nullptr, 5), 0);
}

}  // namespace
