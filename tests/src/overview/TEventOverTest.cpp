/*
 * Checks the event overview on three levels: marking, sorting and date steps on records built by
 * hand, the collection of records from event files, and the live view in a window driven by
 * messages. The constructor of TEventOver collects the events, so files have to be written before
 * it runs. EventsImMonat then turns each record into a raster of days for the shown date, and the
 * charts show the result as tiles. In the window tests the view belongs to the window's thread, so
 * they lock the window to look at it and unlock it before they send or wait.
 */
#include "TEventOver.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "BootNamespace.h"
#include "Datum.h"
#include "Entry.h"
#include "DayRaster.h"
#include "EvCLink.h"
#include "EventFiles.h"
#include "EventRules.h"
#include "TestEnv.h"
#include "OverviewScene.h"
#include "RadioButton.h"
#include "ScrollBar.h"
#include "StringView.h"
#include "TDStringView.h"
#include "TDView.h"
#include "TDWindow.h"
#include "TMTitleView.h"
#include "TMonatView.h"
#include "WatcherState.h"
#include "WidgetTestSupport.h"

using orv_test::LocalTime;
using Wall = orv_test::WallTime;

namespace {

// The group of an event without a rule; the collection test expects the same 4 for a plain alarm.
enum { kNone = 4 };

// The fields a test sets in an EvCLink. Zero times are fine where just the rule matters.
struct Record {
	int32 group;
	const char* alarm;
	const char* rule;
	time_t start;
	time_t end;
	time_t next;
};

// A null rule becomes an empty text. The alarm is copied with one byte less than its field holds,
// which leaves the last byte for the end of the string.
std::unique_ptr<EvCLink> MakeRecord(const Record& spec)
{
	auto record = std::make_unique<EvCLink>();
	record->ru_grp = spec.group;
	strncpy(record->altext, spec.alarm, sizeof(record->altext) - 1);
	record->ru_str = spec.rule != nullptr ? spec.rule : "";
	record->sTime = spec.start;
	record->eTime = spec.end;
	record->naTime = spec.next;
	return record;
}

// The raster as text with the days of the shown month grouped for reading.
std::string Raster(const EvCLink& record)
{
	// Reading as a plain string works because the raster ends with a NUL at kRasterEnd.
	return std::string(record.m_raster);
}

// "-------" and the characters from position 7 on, "0" filling up to position 45.
std::string Expect(const std::string& fromSeven)
{
	// The first character given stands for day 0, so the index in the argument is the day. Ten
	// zeros and "111" put the marks at positions 17, 18 and 19, which are 7 + 10 to 7 + 12, the
	// 10th to the 12th.
	std::string text = "-------" + fromSeven;
	text.resize(kRasterEnd, '0');
	return text;
}

// Holds an overview whose list the tests fill by hand, without any event files.
class OverviewModel : public ::testing::Test {
protected:
	void Mark(Datum shown)
	{
		// EventsImMonat takes a bare pointer, so the fixture owns the date and keeps it alive
		// after the call.
		fShown = std::make_unique<Datum>(shown);
		fOver.EventsImMonat(fOver.allList, fShown.get());
	}

	// The reference stays good when more records are added or the list is sorted, since the list
	// holds pointers and the record itself does not move.
	EvCLink& Add(const Record& spec)
	{
		fOver.allList.push_back(MakeRecord(spec));
		return *fOver.allList.back();
	}

	TEventOver fOver{BRect(0, 0, 600, 400), "EventOver", nullptr};
	std::unique_ptr<Datum> fShown;
};

// A record of a case table: its moments are made when the test runs, in the test zone.
struct WallRecord {
	int32 group;
	const char* alarm;
	const char* rule;
	Wall start;
	Wall end;
	Wall next;

	// Must be called from a test body: the case tables are built while the tests are registered,
	// before the test zone is in force.
	Record Made() const
	{
		return {group, alarm, rule, start.Moment(), end.Moment(), next.Moment()};
	}
};

// An "x" in an expected raster stands on the 1st of the next month, 7 + L + 1: position 38 for
// April, 39 for March. In the daily cases "4" marks days in the next month up to the event's end
// there, and "9" the first seven days of it when the event runs beyond that month. The visible
// value is 0 when just the next month has a mark, as in the first case.
struct RasterCase {
	const char* what;
	WallRecord record;
	Wall shown;
	std::string raster;
	int32 visible;
};

// Found by googletest through the argument's namespace; without it a failure would print the bytes
// of the struct.
void PrintTo(const RasterCase& c, std::ostream* os)
{
	*os << c.what;
}

// WithParamInterface adds the parameter to a fixture that already derives from Test.
class OverviewRaster : public OverviewModel, public ::testing::WithParamInterface<RasterCase> {};

TEST_P(OverviewRaster, MarksTheDaysOfTheShownMonth)
{
	const RasterCase& c = GetParam();
	// The record has to be in the list before Mark, which works through the whole list.
	EvCLink& record = Add(c.record.Made());
	Mark(Datum(c.shown.Moment()));
	EXPECT_EQ(Raster(record), c.raster) << c.what;
	EXPECT_EQ(record.ev_visib, c.visible) << c.what;
}

// Positions: 7 + d is day d of the shown month, 7 + L + k day k of the next.
INSTANTIATE_TEST_SUITE_P(Examples, OverviewRaster, ::testing::Values(
	RasterCase{"single event on the 2nd of the next month, shown on the 28th of April",
		{kNone, "PT15M", nullptr, Wall{2009, 5, 2, 10}, Wall{2009, 5, 2, 11},
			Wall{2009, 5, 2, 9, 45}},
		Wall{2009, 4, 28, 12}, Expect(std::string(31, '0') + "x1"), 0},
	RasterCase{"single event in the shown month",
		{kNone, "PT15M", nullptr, Wall{2009, 3, 20, 10}, Wall{2009, 3, 20, 11},
			Wall{2009, 3, 20, 9, 45}},
		Wall{2009, 3, 10, 9}, Expect(std::string(20, '0') + "1" + std::string(11, '0') + "x"),
		1},
	RasterCase{"daily from the 10th to the 12th",
		{RULE_DAILY, "PT5M", "D1 10:00  #", Wall{2009, 3, 10, 10}, Wall{2009, 3, 12, 11},
			Wall{2009, 3, 10, 9, 55}},
		Wall{2009, 3, 10, 9}, Expect(std::string(10, '0') + "111"), 1},
	RasterCase{"daily from the 28th of April to the 3rd of May",
		{RULE_DAILY, "PT5M", "D1 10:00  #", Wall{2009, 4, 28, 10}, Wall{2009, 5, 3, 11},
			Wall{2009, 4, 28, 9, 55}},
		Wall{2009, 4, 10, 9}, Expect(std::string(28, '0') + "111" + "444"), 1},
	RasterCase{"daily from the 28th of April to the 3rd of May, shown in May",
		{RULE_DAILY, "PT5M", "D1 10:00  #", Wall{2009, 4, 28, 10}, Wall{2009, 5, 3, 11},
			Wall{2009, 4, 28, 9, 55}},
		Wall{2009, 5, 10, 9}, Expect("0111" + std::string(28, '0') + "x"), 1},
	RasterCase{"daily from March to June, shown in April",
		{RULE_DAILY, "PT5M", "D1 10:00  #", Wall{2009, 3, 20, 10}, Wall{2009, 6, 3, 11},
			Wall{2009, 3, 20, 9, 55}},
		Wall{2009, 4, 10, 9}, Expect(std::string(31, '1') + "9999999"), 1},
	RasterCase{"daily across the year end is not marked in the months between",
		{RULE_DAILY, "PT5M", "D1 10:00  #", Wall{2009, 12, 20, 10},
			Wall{2010, 2, 20, 11}, Wall{2009, 12, 20, 9, 55}},
		Wall{2010, 1, 10, 9}, Expect(std::string(32, '0') + "x"), 0},
	RasterCase{"weekly on Mondays in June 2009, whose 1st is a Monday",
		{RULE_WEEKLY, "Rule", "W1 MO 10:00  #", Wall{2009, 1, 5, 10},
			Wall{2009, 12, 28, 11}, Wall{2009, 6, 1, 10}},
		Wall{2009, 6, 10, 9},
		Expect("0" "1000000" "1000000" "1000000" "1000000" "1000000" "1"), 1},
	RasterCase{"monthly on the second Monday",
		{RULE_MONTHLY, "Rule", "MD 1 D1 MO 10:00  #", Wall{2009, 1, 5, 10},
			Wall{2009, 1, 5, 11}, Wall{2009, 6, 8, 10}},
		Wall{2009, 6, 10, 9}, Expect("0" "0000000" "1"), 1},
	RasterCase{"yearly in its month marks the next alarm's day",
		{RULE_YEARLY, "Rule", "YM1 3 D1 15 10:00  #", Wall{2008, 3, 15, 10},
			Wall{2008, 3, 15, 11}, Wall{2009, 3, 15, 10}},
		Wall{2009, 3, 10, 9},
		Expect(std::string(15, '0') + "1" + std::string(15, '0') + "0x"), 1},
	RasterCase{"yearly outside its month",
		{RULE_YEARLY, "Rule", "YM1 3 D1 15 10:00  #", Wall{2008, 3, 15, 10},
			Wall{2008, 3, 15, 11}, Wall{2009, 3, 15, 10}},
		Wall{2009, 4, 10, 9}, Expect(std::string(31, '0') + "x"), 0}));

TEST_F(OverviewModel, KeepsNoStaleMarksFromAnEarlierMonth)
{
	EvCLink& record = Add({kNone, "PT15M", nullptr, LocalTime(2009, 3, 2, 10),
		LocalTime(2009, 3, 2, 11), LocalTime(2009, 3, 2, 9)});
	// February 2009 has 28 days, so position 7 + 28 + 2 = 37 is the 2nd of March.
	Mark(Datum(LocalTime(2009, 2, 26, 9)));
	EXPECT_EQ(record.m_raster[7 + 28 + 2], '1');
	// The same position 37 now means the 30th of March, so a mark left from the first pass would
	// show there. The event moves to position 9.
	Mark(Datum(LocalTime(2009, 3, 26, 9)));
	EXPECT_EQ(Raster(record), Expect("00" "1" + std::string(29, '0') + "x"));
}

// Events sharing a rule text, stepped through the months, get the marks an event alone would
// get, also when one of them counts its rule in another group.
TEST_F(OverviewModel, EventsSharingARuleAreMarkedAsEachAloneWouldBe)
{
	// The third record has the text of a weekly rule but counts as monthly. A result kept by rule
	// text alone would give it the marks of the first two.
	const Record records[] = {
		{RULE_WEEKLY, "Rule", "W1 MO 10:00  #", 0, 0, 0},
		{RULE_WEEKLY, "Rule", "W1 MO 10:00  #", 0, 0, 0},
		{RULE_MONTHLY, "Rule", "W1 MO 10:00  #", 0, 0, 0},
		{RULE_YEARLY, "Rule", "YM1 3 4 D1 9 30 10:00  #", 0, 0, 0},
		{RULE_YEARLY, "Rule", "YM1 3 4 D1 9 30 10:00  #", 0, 0, 0},
		{RULE_MONTHLY, "Rule", "MD 0 2 D1 MO 10:00  #", 0, 0, 0},
	};
	for (const Record& record : records)
		Add(record);
	// The months go forward and back, with April reached from both sides, so that anything kept
	// from an earlier step would show.
	for (int month : {3, 4, 5, 4, 2}) {
		const Datum shown(LocalTime(2009, month, 10, 9));
		Mark(shown);
		for (size_t index = 0; index < std::size(records); index++) {
			// A fresh overview per record and month has no earlier marks or neighbours that could
			// affect its result. Its list is cleared in case the constructor collected something.
			TEventOver alone{BRect(0, 0, 600, 400), "EventOver", nullptr};
			alone.allList.clear();
			alone.allList.push_back(MakeRecord(records[index]));
			// EventsImMonat takes a date it may change, so it gets a copy of the constant one.
			Datum date(shown);
			alone.EventsImMonat(alone.allList, &date);
			// Marking keeps the list's order.
			const EvCLink& marked = *fOver.allList[index];
			EXPECT_EQ(Raster(marked), Raster(*alone.allList[0])) << month << " " << index;
			EXPECT_EQ(marked.ev_visib, alone.allList[0]->ev_visib) << month << " " << index;
		}
	}
}

// Every month length, with start and end days at both ends of their months, in every group:
// the raster stays inside its 46 characters and its end.
TEST_F(OverviewModel, NoWriteLeavesTheRasterForAnyMonthOrDay)
{
	// The lengths 28, 29, 30 and 31 are covered, and both January and December for the turn of the
	// year.
	const int months[][2] = {{2009, 2}, {2008, 2}, {2009, 4}, {2009, 1}, {2009, 12}};
	// The rules and the groups below are parallel arrays joined by the index g; a new entry needs
	// its partner at the same place.
	const char* rules[] = {nullptr, "YM1 1 2 3 4 5 6 7 8 9 10 11 12 D1 1 28 29 30 31 10:00  #",
		"MD 0 1 2 3 4 D1 SU 10:00  #", "W1 SU MO TU WE TH FR SA 10:00  #", "D1 10:00  #"};
	const int32 groups[] = {kNone, RULE_YEARLY, RULE_MONTHLY, RULE_WEEKLY, RULE_DAILY};
	// The lowest and highest 32-bit times and 0 come first. Five months, four shifts and two days
	// add 40 more, so there are 43 moments and 43 * 43 = 1849 pairs of start and end in each
	// group.
	std::vector<time_t> moments = {time_t(INT32_MIN), time_t(INT32_MAX), 0};
	for (const auto& month : months) {
		// Start and end reach from the month before the shown one to two months after it, on both
		// sides of the days the raster covers. The month numbers passed here run from 0 to 14.
		for (int shift = -1; shift <= 2; shift++) {
			for (int day : {1, 31})
				moments.push_back(LocalTime(month[0], month[1] + shift, day, 12));
		}
	}
	for (size_t g = 0; g < 5; g++) {
		for (time_t start : moments) {
			for (time_t end : moments) {
				Add({groups[g], g == 0 ? "PT5M" : "Rule", rules[g], start, end, end});
			}
		}
	}
	// The bytes behind the terminator are filled with "#", which is no raster character, so a
	// write past the end leaves a trace. This is done once, before the first marking, and must
	// hold through all fifteen.
	for (auto& record : fOver.allList)
		memset(record->m_raster + kRasterEnd + 1, '#', sizeof(record->m_raster) - kRasterEnd - 1);
	for (const auto& month : months) {
		for (int day : {1, 15, 28}) {
			Mark(Datum(LocalTime(month[0], month[1], day, 23, 59)));
			for (const auto& record : fOver.allList) {
				// ASSERT stops at the first failure; with over nine thousand records, EXPECT could
				// flood the output.
				ASSERT_EQ(record->m_raster[kRasterEnd], '\0');
				for (size_t index = kRasterEnd + 1; index < sizeof(record->m_raster); index++)
					ASSERT_EQ(record->m_raster[index], '#');
				for (int index = 0; index < kRasterEnd; index++)
					ASSERT_NE(strchr("-01x49", record->m_raster[index]), nullptr)
						<< record->m_raster;
			}
		}
	}
}

// The result is 1 when the rule falls on the date and 0 when it does not. A yearly rule that does
// not name the date's month gives -1, so a caller can tell a wrong month from a wrong day.
struct RuleDayCase {
	int32 group;
	const char* rule;
	Wall date;
	int32 result;
};

void PrintTo(const RuleDayCase& c, std::ostream* os)
{
	*os << c.rule;
}

class RuleDay : public ::testing::TestWithParam<RuleDayCase> {};

TEST_P(RuleDay, TellsWhetherTheRuleFallsOnTheDate)
{
	const RuleDayCase& c = GetParam();
	// The times are zero because the answer depends on the group, the rule text and the date.
	auto record = MakeRecord({c.group, "Rule", c.rule, 0, 0, 0});
	const Datum date(c.date.Moment());
	EXPECT_EQ(TEventOver::IsValidRuleDay(record.get(), &date), c.result) << c.rule;
}

// The 1st of March 2009 is a Sunday, so its Tuesdays are the 3rd, the 10th and so on. The number
// in a monthly rule counts from 0: "MD 1 D1 TU" is the second Tuesday, the 10th. A rule that
// breaks off before its time gives 0 even on a matching day, and a day written "05" does not match
// the 5th. Month 13 is not taken for month 3. The daily rule gives 0 here, as daily events are
// marked from their start and end instead.
INSTANTIATE_TEST_SUITE_P(Groups, RuleDay, ::testing::Values(
	RuleDayCase{RULE_WEEKLY, "W1 MO WE 10:00  #", Wall{2009, 3, 11}, 1},
	RuleDayCase{RULE_WEEKLY, "w1 mo we 10:00  #", Wall{2009, 3, 9}, 1},
	RuleDayCase{RULE_WEEKLY, "W1 MO WE 10:00  #", Wall{2009, 3, 10}, 0},
	RuleDayCase{RULE_WEEKLY, "W1 MO", Wall{2009, 3, 9}, 0},
	RuleDayCase{RULE_MONTHLY, "MD 1 D1 TU 10:00  #", Wall{2009, 3, 10}, 1},
	RuleDayCase{RULE_MONTHLY, "MD 1 D1 TU 10:00  #", Wall{2009, 3, 3}, 0},
	RuleDayCase{RULE_MONTHLY, "MD 1 D1 TU 10:00  #", Wall{2009, 3, 9}, 0},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 10 10:00  #", Wall{2009, 3, 10}, 1},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 10 10:00  #", Wall{2009, 4, 10}, -1},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 10 10:00  #", Wall{2009, 3, 11}, 0},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 10", Wall{2009, 3, 10}, 0},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 05 10:00  #", Wall{2009, 3, 5}, 0},
	RuleDayCase{RULE_YEARLY, "YM1 12 3 D1 31 5 10:00  #", Wall{2009, 3, 5}, 1},
	RuleDayCase{RULE_YEARLY, "YM1 13 D1 5 10:00  #", Wall{2009, 3, 5}, -1},
	RuleDayCase{RULE_DAILY, "D1 10:00  #", Wall{2009, 3, 10}, 0}));

TEST(OverviewSort, KeepsTheListOrderOfEqualKeys)
{
	EventList list;
	const uint32 values[] = {5, 7, 5, 7, 1, 7};
	for (uint32 index = 0; index < 6; index++) {
		list.push_back(std::make_unique<EvCLink>());
		list.back()->att_value = values[index];
		list.back()->execSec = values[index] * 100;
		// rDays serves as an identity here: it holds the original position, which the sorts do not
		// look at.
		list.back()->rDays = int(index);
	}
	auto order = [&] {
		std::vector<int> ids;
		for (const auto& record : list)
			ids.push_back(record->rDays);
		return ids;
	};
	// Highest value first: the 7s at 1, 3 and 5, then the 5s at 0 and 2, then the 1 at 4.
	TEventOver::SortAttValue(list);
	EXPECT_EQ(order(), (std::vector<int>{1, 3, 5, 0, 2, 4}));
	// Lowest first, starting from the order the first sort left. Equal keys keep their sequence
	// again, which an unstable sort would not ensure.
	TEventOver::SortSecValue(list);
	EXPECT_EQ(order(), (std::vector<int>{4, 0, 2, 1, 3, 5}));
}

// The step counts units of the style: months, weeks or days. Negative steps go back, and 0 applies
// the style without moving on.
struct StepCase {
	const char* what;
	int32 style;
	orv_test::WallTime from;
	int step;
	orv_test::WallTime to;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
	*os << c.what;
}

class OverviewStep : public OverviewModel, public ::testing::WithParamInterface<StepCase> {};

TEST_P(OverviewStep, MovesTheShownDate)
{
	const StepCase& c = GetParam();
	fOver.vStyle = c.style;
	fOver.showDatum = std::make_unique<Datum>(c.from.Moment());
	fOver.ModifyShowDatum(c.step, false);
	// Both the date object and the saved time are compared, since a step has to change them
	// together.
	EXPECT_EQ(fOver.showDatum->Styled(2), Datum(c.to.Moment()).Styled(2)) << c.what;
	EXPECT_EQ(fOver.fSaveTimeT, c.to.Moment()) << c.what;
}

// A month step keeps the day number and lets it run over: the 31st of January becomes the 31st of
// February, which is 31 - 28 = the 3rd of March, or the 2nd in a leap year. A week step first goes
// back to Sunday and then adds seven days: Wednesday the 11th gives the 8th, and one step more the
// 15th.
INSTANTIATE_TEST_SUITE_P(Styles, OverviewStep, ::testing::Values(
	StepCase{"31 January plus a month", OVER_STYLE_MONTH, {2009, 1, 31, 9}, 1,
		{2009, 3, 3, 9}},
	StepCase{"31 January plus a month in a leap year", OVER_STYLE_MONTH,
		{2008, 1, 31, 9}, 1, {2008, 3, 2, 9}},
	StepCase{"January back a month", OVER_STYLE_MONTH, {2009, 1, 15, 9}, -1,
		{2008, 12, 15, 9}},
	StepCase{"week style goes back to Sunday", OVER_STYLE_WEEK, {2009, 3, 11, 9}, 0,
		{2009, 3, 8, 9}},
	StepCase{"next week from a Wednesday", OVER_STYLE_WEEK, {2009, 3, 11, 9}, 1,
		{2009, 3, 15, 9}},
	StepCase{"previous week from a Sunday", OVER_STYLE_WEEK, {2009, 3, 1, 9}, -1,
		{2009, 2, 22, 9}},
	StepCase{"next day over the month end", OVER_STYLE_DAY, {2009, 3, 31, 9}, 1,
		{2009, 4, 1, 9}},
	StepCase{"previous day over the year end", OVER_STYLE_DAY, {2009, 1, 1, 9}, -1,
		{2008, 12, 31, 9}},
	// Across a clock change a day is 23 or 25 hours: the wall time stays.
	StepCase{"next day into summer time", OVER_STYLE_DAY, {2009, 3, 28, 9}, 1,
		{2009, 3, 29, 9}},
	StepCase{"previous day out of summer time", OVER_STYLE_DAY, {2009, 3, 29, 9}, -1,
		{2009, 3, 28, 9}},
	StepCase{"next day into winter time", OVER_STYLE_DAY, {2009, 10, 24, 23, 30}, 1,
		{2009, 10, 25, 23, 30}},
	StepCase{"next week over the spring change", OVER_STYLE_WEEK, {2009, 3, 25, 9}, 1,
		{2009, 3, 29, 9}},
	StepCase{"next month over the spring change", OVER_STYLE_MONTH, {2009, 3, 15, 9}, 1,
		{2009, 4, 15, 9}}));

// With the second argument true the shown date, here years back, is dropped for the current time.
TEST_F(OverviewModel, TodayIsTheCurrentMinute)
{
	fOver.showDatum = std::make_unique<Datum>(LocalTime(2001, 1, 1));
	fOver.ModifyShowDatum(0, true);
	EXPECT_EQ(fOver.fSaveTimeT, orv_test::kTestNow);
}

TEST_F(OverviewModel, SortsByStyleAfterAStep)
{
	// The later day gets the earlier alarm time, so sorting by day and sorting by time give
	// opposite orders and cannot be mistaken for each other.
	Add({kNone, "PT15M", nullptr, LocalTime(2009, 3, 20, 10), LocalTime(2009, 3, 20, 11), 0})
		.execSec = 900;
	Add({kNone, "PT15M", nullptr, LocalTime(2009, 3, 5, 10), LocalTime(2009, 3, 5, 11), 0})
		.execSec = 1000;
	fOver.vStyle = OVER_STYLE_MONTH;
	fOver.showDatum = std::make_unique<Datum>(LocalTime(2009, 3, 10, 9));
	// A step of 0 leaves the date in the month alone but still sorts by the style that was set.
	fOver.ModifyShowDatum(0, false);
	EXPECT_EQ(fOver.allList[0]->execSec, 1000u) << "earlier day first";
	fOver.vStyle = OVER_STYLE_DAY;
	fOver.ModifyShowDatum(0, false);
	EXPECT_EQ(fOver.allList[0]->execSec, 900u) << "earlier alarm time first";
}

// This also shows that the fixture's overview starts empty.
TEST_F(OverviewModel, AnEmptyCollectionMarksNothing)
{
	EXPECT_TRUE(fOver.allList.empty());
	Mark(Datum(LocalTime(2009, 3, 10, 9)));
	EXPECT_TRUE(fOver.allList.empty());
}

class OverviewCollect : public ::testing::Test {
protected:
	// The terminating NUL is stored with the text, hence the size + 1. The event file has to exist
	// already.
	static void WriteText(const char* name, const char* attribute, const std::string& text)
	{
		BFile file((std::string("/boot/home/events/") + name).c_str(), B_READ_WRITE);
		file.WriteAttr(attribute, B_STRING_TYPE, 0, text.c_str(), text.size() + 1);
	}

	// Gives null for a file that was not collected, which is what the tests for skipped events
	// look for. A record without a file reference is passed over before its name is read.
	static const EvCLink* Find(const EventList& list, const char* name)
	{
		for (const auto& record : list) {
			if (record->entr != nullptr && strcmp(record->entr->name, name) == 0)
				return record.get();
		}
		return nullptr;
	}
};

TEST_F(OverviewCollect, TakesEveryEventWithAnAlarmAndItsRuleGroup)
{
	using orv_test::MakeEvent;
	const time_t next = LocalTime(2009, 3, 12, 17, 45);
	// The next four share their times, so the alarm text alone decides: "None", "PT" and a missing
	// alarm are left out.
	MakeEvent({"single", "PT15M", LocalTime(2009, 3, 12, 18), next});
	MakeEvent({"none", "None", LocalTime(2009, 3, 12, 18), next});
	MakeEvent({"short", "PT", LocalTime(2009, 3, 12, 18), next});
	MakeEvent({"noalarm", nullptr, LocalTime(2009, 3, 12, 18), next});
	// The group comes from the start of the rule text. One that matches no known form, such as "XX
	// odd", is counted as yearly.
	const std::pair<const char*, int32> rules[] = {{"YM1 3 D1 12 17:45  #", RULE_YEARLY},
		{"MD 1 D1 TH 17:45  #", RULE_MONTHLY}, {"W1 TH 17:45  #", RULE_WEEKLY},
		{"D1 17:45  #", RULE_DAILY}, {"XX odd", RULE_YEARLY}};
	for (const auto& [rule, group] : rules) {
		// The rule also serves as the file name, so that each record can be found by it below.
		MakeEvent({rule, "Rule", LocalTime(2009, 3, 12, 18), next});
		WriteText(rule, "EVENT:ExRule", rule);
	}
	TEventOver over(BRect(0, 0, 600, 400), "EventOver", nullptr);
	// The single event and the five with rules.
	EXPECT_EQ(over.allList.size(), 6u);
	EXPECT_EQ(Find(over.allList, "none"), nullptr);
	EXPECT_EQ(Find(over.allList, "short"), nullptr);
	EXPECT_EQ(Find(over.allList, "noalarm"), nullptr);
	const EvCLink* single = Find(over.allList, "single");
	ASSERT_NE(single, nullptr);
	EXPECT_EQ(single->ru_grp, 4);
	EXPECT_EQ(single->ev_type, 2);
	EXPECT_STREQ(single->altext, "PT15M");
	// The hours and minutes of the next alarm as one decimal number: 17:45 gives 1745.
	EXPECT_EQ(single->execSec, 1745u);
	EXPECT_EQ(single->naTime, next);
	EXPECT_EQ(single->sTime, LocalTime(2009, 3, 12, 18));
	for (const auto& [rule, group] : rules) {
		const EvCLink* record = Find(over.allList, rule);
		ASSERT_NE(record, nullptr) << rule;
		EXPECT_EQ(record->ru_grp, group) << rule;
		EXPECT_EQ(record->ru_str, rule);
	}
}

// The records name their files; a folder or a fifo among the events is passed over, and
// neither stops the collection.
TEST_F(OverviewCollect, ReadsOnlyFilesAndTheirRecordsReferToThem)
{
	orv_test::MakeEvent({"single", "PT15M", LocalTime(2009, 3, 12, 18), 1});
	orv_test::MakeEvent({"other", "PT5M", LocalTime(2009, 3, 13, 18), 1});
	ASSERT_EQ(create_directory("/boot/home/events/folder", 0755), B_OK);
	BNode folder("/boot/home/events/folder");
	// The folder gets a valid alarm, so the reason for leaving it out can only be that it is no
	// file.
	folder.WriteAttr("EVENT:Alarm", B_STRING_TYPE, 0, "PT15M", 6);
	// A fifo without a writer would block an ordinary open for reading, and the constructor below
	// would then not return. It is made with a host call, hence the host path.
	const std::string fifo = layer::HostPath("/boot/home/events/pipe");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	TEventOver over(BRect(0, 0, 600, 400), "EventOver", nullptr);
	ASSERT_EQ(over.allList.size(), 2u);
	EXPECT_EQ(Find(over.allList, "folder"), nullptr);
	for (const char* name : {"single", "other"}) {
		const EvCLink* record = Find(over.allList, name);
		ASSERT_NE(record, nullptr) << name;
		const std::string path = std::string("/boot/home/events/") + name;
		// The expected reference is resolved separately from the path, so device and directory are
		// compared with an independent result.
		entry_ref expected;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &expected), B_OK);
		EXPECT_STREQ(record->entr->Path(), path.c_str());
		EXPECT_EQ(record->entr->device, expected.device);
		EXPECT_EQ(record->entr->directory, expected.directory);
		ASSERT_NE(record->ent, nullptr);
		EXPECT_STREQ(record->ent->PlatformPath(), path.c_str());
	}
}

TEST_F(OverviewCollect, CutsLongValuesAtACharacterBoundary)
{
	// The location is 800 bytes of two-byte characters. With a limit of 511 bytes the last é would
	// be split, so 510 remain. The three bytes "W1 " shift the rule by an odd number, and all 511
	// fit: 3 + 254 * 2. In the alarm the é after six bytes does not fit and is dropped whole.
	orv_test::MakeEvent({"long", "PT15M", LocalTime(2009, 3, 12, 18), 1});
	std::string location;
	for (int i = 0; i < 400; i++)
		location += "\xc3\xa9";  // é, two bytes
	WriteText("long", "EVENT:Location", location);
	WriteText("long", "EVENT:ExRule", "W1 " + location);
	WriteText("long", "EVENT:Alarm", "PT15MM\xc3\xa9" + std::string(300, 'M'));
	TEventOver over(BRect(0, 0, 600, 400), "EventOver", nullptr);
	ASSERT_EQ(over.allList.size(), 1u);
	const EvCLink& record = *over.allList[0];
	EXPECT_EQ(record.loc_str, location.substr(0, 510));
	EXPECT_EQ(record.ru_str, ("W1 " + location).substr(0, 511));
	// The group is still found, because the cut takes the end of the rule and not its start.
	EXPECT_EQ(record.ru_grp, RULE_WEEKLY);
	EXPECT_STREQ(record.altext, "PT15MM");
}

class OverviewWindow : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The display has to be headless before the first window is made.
		layer::UseHeadlessDisplay();
		widget_test::LoadLabels();
		fWindow = new widget_test::RecordingWindow(BRect(40, 40, 759, 379), "Orvane");
	}

	void TearDown() override
	{
		// Quit needs the lock and destroys the window together with the views still attached to
		// it, so neither pointer is deleted here.
		if (fWindow->Lock())
			fWindow->Quit();
	}

	void Open()
	{
		// The view is added under the lock, which is released before Show and the wait so that the
		// window's thread can work.
		ASSERT_TRUE(fWindow->Lock());
		fOver = new TEventOver(fWindow->Bounds(), "EventOver", nullptr);
		fWindow->AddChild(fOver);
		fWindow->Unlock();
		fWindow->Show();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	// The message is handled in the window's thread, and the wait makes its effect visible to the
	// next line. Do not call this with the window locked, or the thread cannot get to the message.
	void Send(uint32 what)
	{
		BMessenger(fOver).SendMessage(what);
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	// EXPECT is used because ASSERT returns without a value and does not compile in a function
	// that returns a number. The lock must not be held by another thread for long, as this waits
	// for it.
	int32 Tiles()
	{
		EXPECT_TRUE(fWindow->Lock());
		const int32 tiles = fOver->chartA->CountChildren();
		fWindow->Unlock();
		return tiles;
	}

	void Close()
	{
		ASSERT_TRUE(fWindow->Lock());
		// A removed view belongs to the caller again, so it is deleted here, and TearDown then
		// destroys the window without it.
		fWindow->RemoveChild(fOver);
		delete fOver;
		fOver = nullptr;
		fWindow->Unlock();
	}

	widget_test::RecordingWindow* fWindow = nullptr;
	TEventOver* fOver = nullptr;
};

TEST_F(OverviewWindow, WithNoEventsShowsNoTilesAndNoScrollBar)
{
	Open();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(fOver->allList.empty());
	EXPECT_EQ(fOver->chartA->CountChildren(), 0);
	// Passing the bar itself asks for its own hidden state, apart from that of its parents or the
	// window.
	EXPECT_TRUE(fOver->sb->IsHidden(fOver->sb));
	fWindow->Unlock();
}

TEST_F(OverviewWindow, ShowsTheEventsOfEachStyle)
{
	overview_test::MakeScene();
	// The stored style is read when the view starts, so it is set before Open.
	PageViewValue(OVER_STYLE_MONTH, true);
	Open();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fOver->allList.size(), 7u) << "every event with an alarm";
	EXPECT_EQ(fOver->vStyle, OVER_STYLE_MONTH);
	EXPECT_EQ(std::string(fOver->teInfo->Text()), fOver->showDatum->Styled(15));
	fWindow->Unlock();
	EXPECT_EQ(Tiles(), 7) << "all of them fall in March";
	Send(OVER_WEEK);
	ASSERT_TRUE(fWindow->Lock());
	// The shown date was Tuesday the 10th.
	EXPECT_EQ(fOver->showDatum->tag, 8) << "back to Sunday";
	fWindow->Unlock();
	// Week 8-14: dentist, choir, birthday (15th is not in it), fair, team meeting (none).
	EXPECT_EQ(Tiles(), 3);
	// Besides the date, this message changes the style to day and switches the matching radio
	// button on.
	Send(OVER_TODAY);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fOver->vStyle, OVER_STYLE_DAY);
	EXPECT_EQ(fOver->vTag->Value(), B_CONTROL_ON);
	EXPECT_EQ(fOver->fSaveTimeT, orv_test::kTestNow);
	fWindow->Unlock();
	EXPECT_EQ(Tiles(), 3) << "dentist, choir and the fair today";
	Send(OVER_MONTH);
	// One step in month style goes from the 10th of March to the 10th of April.
	Send(OVER_ADD);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fOver->showDatum->monat, 4);
	fWindow->Unlock();
	EXPECT_EQ(Tiles(), 3) << "in April: the choir, the team meeting and the end of the holiday";
	// The step back has to give the count from the start again, with no tiles left over from
	// April.
	Send(OVER_DEC);
	EXPECT_EQ(Tiles(), 7);
}

// Once drawn, a shown overview draws nothing more until something changes.
TEST_F(OverviewWindow, ComesToRestAfterEachStep)
{
	overview_test::MakeScene();
	Open();
	// The 0 stands for the state right after opening, where no message is sent.
	for (uint32 what : {uint32(0), uint32(OVER_ADD), uint32(OVER_MONTH), uint32(OVER_DEC)}) {
		if (what != 0)
			Send(what);
		// Drawing the new date's label asks for the one frame more that shows it.
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		const int32 frames = layer::WindowFrameCount(fWindow);
		// If drawing asked for another frame each time, the count would grow with these rounds.
		for (int round = 0; round < 3; round++)
			ASSERT_TRUE(layer::SyncWindow(fWindow));
		EXPECT_EQ(layer::WindowFrameCount(fWindow), frames) << LongToAsc(what);
	}
}

TEST_F(OverviewWindow, KeepsTheStyleAndPutsTheDateOrderBack)
{
	const Datum keep(orv_test::kTestNow);  // a living value keeps the order from reloading
	Datum::fDFormat = DATE_ORDER_DMY;
	Open();
	// The order is changed while the view is alive. Closing has to bring back the one in force
	// when it opened, not the last one set.
	Datum::fDFormat = DATE_ORDER_YMD;
	Send(OVER_WEEK);
	Close();
	EXPECT_EQ(Datum::fDFormat, DATE_ORDER_DMY);
	// The style chosen by the message outlives the view and is what the next overview would start
	// with.
	EXPECT_EQ(PageViewValue(0, false), OVER_STYLE_WEEK);
}

TEST_F(OverviewWindow, APickerAnswerShowsItsDate)
{
	Open();
	// The same message is sent twice, first without the time field and then with it, so the field
	// alone makes the difference.
	BMessage answer(TD_NEW_DATE);
	BMessenger(fOver).SendMessage(&answer);
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fOver->fSaveTimeT, orv_test::kTestNow) << "without _newTime nothing changes";
	fWindow->Unlock();
	answer.AddInt32("_newTime", int32(LocalTime(2010, 7, 4, 12)));
	BMessenger(fOver).SendMessage(&answer);
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fOver->showDatum->jahr, 2010);
	EXPECT_EQ(fOver->showDatum->monat, 7);
	// The 31 days of July plus one.
	EXPECT_EQ(fOver->chartA->xDays, 32);
	fWindow->Unlock();
}

// The go-to-date button's picker, stepped by keys and confirmed with Enter.
TEST_F(OverviewWindow, TheDateChosenInThePickerIsShown)
{
	// A key is sent as a string, so each code gets its own NUL.
	const char kUp[] = {char(B_UP_ARROW), 0};
	const char kDown[] = {char(B_DOWN_ARROW), 0};
	const char kEnter[] = {char(B_ENTER), 0};
	overview_test::MakeScene();
	PageViewValue(OVER_STYLE_MONTH, true);
	Open();
	EXPECT_EQ(Tiles(), 7);
	Send(OVER_SELECT);
	// The picker is a window with its own thread. It has to be awaited and synchronised separately
	// from the overview's window.
	BWindow* picker = layer::WaitForWindow("Select");
	ASSERT_NE(picker, nullptr);
	ASSERT_TRUE(layer::SyncWindow(picker));
	// Up in the month cell goes from March to April and down in the year cell from 2009 to 2008,
	// while the day stays at 10.
	const std::pair<int32, const char*> steps[] = {{TD_CELL_MONTH, kUp}, {TD_CELL_YEAR, kDown}};
	for (const auto& [cell, key] : steps) {
		ASSERT_TRUE(picker->Lock());
		// The cell is selected under the picker's lock, which is released before the key is sent
		// so that the picker can handle it.
		dynamic_cast<TDWindow*>(picker)->vi->SelectCell(cell);
		picker->Unlock();
		layer::SendKey(picker, key);
		ASSERT_TRUE(layer::SyncWindow(picker));
	}
	layer::SendKey(picker, kEnter);
	ASSERT_TRUE(layer::WaitForWindowGone(picker));
	// The answer travels to the overview as a message and may arrive after the picker is gone, so
	// the month is polled. Each try releases the lock, or the message could not be handled.
	ASSERT_TRUE(widget_test::WaitUntil([&] {
		if (!layer::SyncWindow(fWindow) || !fWindow->Lock())
			return false;
		const bool moved = fOver->showDatum->monat != 3;
		fWindow->Unlock();
		return moved;
	}));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fOver->showDatum->jahr, 2008);
	EXPECT_EQ(fOver->showDatum->monat, 4);
	EXPECT_EQ(fOver->showDatum->tag, 10);
	EXPECT_EQ(fOver->chartA->xDays, 31) << "April's 30 days";
	// The new date is a new object, so the chart has to point to it and not to the one it
	// replaced.
	EXPECT_EQ(fOver->chartT->vDatum, fOver->showDatum.get());
	EXPECT_EQ(std::string(fOver->teInfo->Text()), fOver->showDatum->Styled(15));
	fWindow->Unlock();
	// April 2008: only the weekly and monthly rules; the dated events lie in 2009.
	EXPECT_EQ(Tiles(), 2);
}

TEST_F(OverviewWindow, TheWheelScrollsTheChartWithinItsRange)
{
	for (int i = 0; i < 40; i++) {
		// The name is a temporary string that lasts until MakeEvent returns.
		orv_test::MakeEvent({("Event " + std::to_string(i)).c_str(), "PT15M",
			LocalTime(2009, 3, 10, 12), LocalTime(2009, 3, 10, 11, 45)});
	}
	Open();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_FALSE(fOver->sb->IsHidden(fOver->sb)) << "40 day tiles are taller than the chart";
	float low = 0;
	float high = 0;
	fOver->sb->GetRange(&low, &high);
	// With a range above 80, one wheel step fits in full and is not cut at the end.
	EXPECT_GT(high, 80);
	// The cases build on each other, as each starts at the value the last one left. One unit of
	// delta moves by 80: from 0 to 80, then back to 0. A delta of 100 would move by 8000 and stops
	// at the end of the range, as -1 does at 0.
	const struct {
		float delta;
		float value;
	} cases[] = {{-1, 0}, {1, 80}, {0, 80}, {-1, 0}, {100, high}, {1, high}};
	for (const auto& c : cases) {
		BMessage wheel(B_MOUSE_WHEEL_CHANGED);
		wheel.AddFloat("be:wheel_delta_y", c.delta);
		// Called directly under the lock instead of being sent, so the bar can be read at once
		// without waiting.
		fOver->MessageReceived(&wheel);
		EXPECT_FLOAT_EQ(fOver->sb->Value(), c.value) << c.delta;
	}
	fWindow->Unlock();
}

TEST_F(OverviewWindow, PicturesForTheDocs)
{
	const char* folder = getenv("ORV_DOC_SHOTS");
	// Skipped in normal runs; the pictures are written when the variable names a folder.
	if (folder == nullptr)
		GTEST_SKIP() << "set ORV_DOC_SHOTS to a folder to write the pictures";
	overview_test::MakeScene();
	PageViewValue(OVER_STYLE_MONTH, true);
	Open();
	const std::pair<uint32, const char*> shots[] = {{OVER_MONTH, "overview-month.png"},
		{OVER_WEEK, "overview-week.png"}, {OVER_TODAY, "overview-day.png"}};
	for (const auto& [what, name] : shots) {
		ASSERT_TRUE(fWindow->Lock());
		BRadioButton* button = what == OVER_MONTH ? fOver->vMonat
			: what == OVER_WEEK ? fOver->vWoche : fOver->vTag;
		// The message comes from the test and not from a click, so the matching button is switched
		// on by hand for the picture.
		button->SetValue(B_CONTROL_ON);
		fWindow->Unlock();
		Send(what);
		EXPECT_EQ(layer::WriteWindowPNG(fWindow, (std::string(folder) + "/" + name).c_str()),
			B_OK);
	}
}

}  // namespace
