#include "TEventOver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Datum.h"
#include "DayRaster.h"
#include "EvCLink.h"
#include "EventFiles.h"
#include "EventRules.h"
#include "TestEnv.h"

using orv_test::LocalTime;

namespace {

enum { kNone = 4 };

struct Record {
	int32 group;
	const char* alarm;
	const char* rule;
	time_t start;
	time_t end;
	time_t next;
};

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
	return std::string(record.m_raster);
}

// "-------" and the characters from position 7 on, "0" filling up to position 45.
std::string Expect(const std::string& fromSeven)
{
	std::string text = "-------" + fromSeven;
	text.resize(kRasterEnd, '0');
	return text;
}

class OverviewModel : public ::testing::Test {
protected:
	void Mark(Datum shown)
	{
		fShown = std::make_unique<Datum>(shown);
		fOver.EventsImMonat(fOver.allList, fShown.get());
	}

	EvCLink& Add(const Record& spec)
	{
		fOver.allList.push_back(MakeRecord(spec));
		return *fOver.allList.back();
	}

	TEventOver fOver{BRect(0, 0, 600, 400), "EventOver", nullptr};
	std::unique_ptr<Datum> fShown;
};

struct RasterCase {
	const char* what;
	Record record;
	time_t shown;
	std::string raster;
	int32 visible;
};

void PrintTo(const RasterCase& c, std::ostream* os)
{
	*os << c.what;
}

class OverviewRaster : public OverviewModel, public ::testing::WithParamInterface<RasterCase> {};

TEST_P(OverviewRaster, MarksTheDaysOfTheShownMonth)
{
	const RasterCase& c = GetParam();
	EvCLink& record = Add(c.record);
	Mark(Datum(c.shown));
	EXPECT_EQ(Raster(record), c.raster) << c.what;
	EXPECT_EQ(record.ev_visib, c.visible) << c.what;
}

// Positions: 7 + d is day d of the shown month, 7 + L + k day k of the next.
INSTANTIATE_TEST_SUITE_P(Examples, OverviewRaster, ::testing::Values(
	RasterCase{"single event on the 2nd of the next month, shown on the 28th of April",
		{kNone, "PT15M", nullptr, LocalTime(2009, 5, 2, 10), LocalTime(2009, 5, 2, 11),
			LocalTime(2009, 5, 2, 9, 45)},
		LocalTime(2009, 4, 28, 12), Expect(std::string(31, '0') + "x1"), 0},
	RasterCase{"single event in the shown month",
		{kNone, "PT15M", nullptr, LocalTime(2009, 3, 20, 10), LocalTime(2009, 3, 20, 11),
			LocalTime(2009, 3, 20, 9, 45)},
		LocalTime(2009, 3, 10, 9), Expect(std::string(20, '0') + "1" + std::string(11, '0') + "x"),
		1},
	RasterCase{"daily from the 10th to the 12th",
		{RULE_DAILY, "PT5M", "D1 10:00  #", LocalTime(2009, 3, 10, 10), LocalTime(2009, 3, 12, 11),
			LocalTime(2009, 3, 10, 9, 55)},
		LocalTime(2009, 3, 10, 9), Expect(std::string(10, '0') + "111"), 1},
	RasterCase{"daily from the 28th of April to the 3rd of May",
		{RULE_DAILY, "PT5M", "D1 10:00  #", LocalTime(2009, 4, 28, 10), LocalTime(2009, 5, 3, 11),
			LocalTime(2009, 4, 28, 9, 55)},
		LocalTime(2009, 4, 10, 9), Expect(std::string(28, '0') + "111" + "444"), 1},
	RasterCase{"daily from the 28th of April to the 3rd of May, shown in May",
		{RULE_DAILY, "PT5M", "D1 10:00  #", LocalTime(2009, 4, 28, 10), LocalTime(2009, 5, 3, 11),
			LocalTime(2009, 4, 28, 9, 55)},
		LocalTime(2009, 5, 10, 9), Expect("0111" + std::string(28, '0') + "x"), 1},
	RasterCase{"daily from March to June, shown in April",
		{RULE_DAILY, "PT5M", "D1 10:00  #", LocalTime(2009, 3, 20, 10), LocalTime(2009, 6, 3, 11),
			LocalTime(2009, 3, 20, 9, 55)},
		LocalTime(2009, 4, 10, 9), Expect(std::string(31, '1') + "9999999"), 1},
	RasterCase{"daily across the year end is not marked in the months between",
		{RULE_DAILY, "PT5M", "D1 10:00  #", LocalTime(2009, 12, 20, 10),
			LocalTime(2010, 2, 20, 11), LocalTime(2009, 12, 20, 9, 55)},
		LocalTime(2010, 1, 10, 9), Expect(std::string(32, '0') + "x"), 0},
	RasterCase{"weekly on Mondays in June 2009, whose 1st is a Monday",
		{RULE_WEEKLY, "Rule", "W1 MO 10:00  #", LocalTime(2009, 1, 5, 10),
			LocalTime(2009, 12, 28, 11), LocalTime(2009, 6, 1, 10)},
		LocalTime(2009, 6, 10, 9),
		Expect("0" "1000000" "1000000" "1000000" "1000000" "1000000" "1"), 1},
	RasterCase{"monthly on the second Monday",
		{RULE_MONTHLY, "Rule", "MD 1 D1 MO 10:00  #", LocalTime(2009, 1, 5, 10),
			LocalTime(2009, 1, 5, 11), LocalTime(2009, 6, 8, 10)},
		LocalTime(2009, 6, 10, 9), Expect("0" "0000000" "1"), 1},
	RasterCase{"yearly in its month marks the next alarm's day",
		{RULE_YEARLY, "Rule", "YM1 3 D1 15 10:00  #", LocalTime(2008, 3, 15, 10),
			LocalTime(2008, 3, 15, 11), LocalTime(2009, 3, 15, 10)},
		LocalTime(2009, 3, 10, 9),
		Expect(std::string(15, '0') + "1" + std::string(15, '0') + "0x"), 1},
	RasterCase{"yearly outside its month",
		{RULE_YEARLY, "Rule", "YM1 3 D1 15 10:00  #", LocalTime(2008, 3, 15, 10),
			LocalTime(2008, 3, 15, 11), LocalTime(2009, 3, 15, 10)},
		LocalTime(2009, 4, 10, 9), Expect(std::string(31, '0') + "x"), 0}));

TEST_F(OverviewModel, KeepsNoStaleMarksFromAnEarlierMonth)
{
	EvCLink& record = Add({kNone, "PT15M", nullptr, LocalTime(2009, 3, 2, 10),
		LocalTime(2009, 3, 2, 11), LocalTime(2009, 3, 2, 9)});
	Mark(Datum(LocalTime(2009, 2, 26, 9)));
	EXPECT_EQ(record.m_raster[7 + 28 + 2], '1');
	Mark(Datum(LocalTime(2009, 3, 26, 9)));
	EXPECT_EQ(Raster(record), Expect("00" "1" + std::string(29, '0') + "x"));
}

// Every month length, with start and end days at both ends of their months, in every group:
// the raster stays inside its 46 characters and its end.
TEST_F(OverviewModel, NoWriteLeavesTheRasterForAnyMonthOrDay)
{
	const int months[][2] = {{2009, 2}, {2008, 2}, {2009, 4}, {2009, 1}, {2009, 12}};
	const char* rules[] = {nullptr, "YM1 1 2 3 4 5 6 7 8 9 10 11 12 D1 1 28 29 30 31 10:00  #",
		"MD 0 1 2 3 4 D1 SU 10:00  #", "W1 SU MO TU WE TH FR SA 10:00  #", "D1 10:00  #"};
	const int32 groups[] = {kNone, RULE_YEARLY, RULE_MONTHLY, RULE_WEEKLY, RULE_DAILY};
	std::vector<time_t> moments = {time_t(INT32_MIN), time_t(INT32_MAX), 0};
	for (const auto& month : months) {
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
	for (auto& record : fOver.allList)
		memset(record->m_raster + kRasterEnd + 1, '#', sizeof(record->m_raster) - kRasterEnd - 1);
	for (const auto& month : months) {
		for (int day : {1, 15, 28}) {
			Mark(Datum(LocalTime(month[0], month[1], day, 23, 59)));
			for (const auto& record : fOver.allList) {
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

struct RuleDayCase {
	int32 group;
	const char* rule;
	time_t date;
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
	auto record = MakeRecord({c.group, "Rule", c.rule, 0, 0, 0});
	const Datum date(c.date);
	EXPECT_EQ(TEventOver::IsValidRuleDay(record.get(), &date), c.result) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(Groups, RuleDay, ::testing::Values(
	RuleDayCase{RULE_WEEKLY, "W1 MO WE 10:00  #", LocalTime(2009, 3, 11), 1},
	RuleDayCase{RULE_WEEKLY, "w1 mo we 10:00  #", LocalTime(2009, 3, 9), 1},
	RuleDayCase{RULE_WEEKLY, "W1 MO WE 10:00  #", LocalTime(2009, 3, 10), 0},
	RuleDayCase{RULE_WEEKLY, "W1 MO", LocalTime(2009, 3, 9), 0},
	RuleDayCase{RULE_MONTHLY, "MD 1 D1 TU 10:00  #", LocalTime(2009, 3, 10), 1},
	RuleDayCase{RULE_MONTHLY, "MD 1 D1 TU 10:00  #", LocalTime(2009, 3, 3), 0},
	RuleDayCase{RULE_MONTHLY, "MD 1 D1 TU 10:00  #", LocalTime(2009, 3, 9), 0},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 10 10:00  #", LocalTime(2009, 3, 10), 1},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 10 10:00  #", LocalTime(2009, 4, 10), -1},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 10 10:00  #", LocalTime(2009, 3, 11), 0},
	RuleDayCase{RULE_YEARLY, "YM1 3 D1 10", LocalTime(2009, 3, 10), 0},
	RuleDayCase{RULE_DAILY, "D1 10:00  #", LocalTime(2009, 3, 10), 0}));

TEST(OverviewSort, KeepsTheListOrderOfEqualKeys)
{
	EventList list;
	const uint32 values[] = {5, 7, 5, 7, 1, 7};
	for (uint32 index = 0; index < 6; index++) {
		list.push_back(std::make_unique<EvCLink>());
		list.back()->att_value = values[index];
		list.back()->execSec = values[index] * 100;
		list.back()->rDays = int(index);
	}
	auto order = [&] {
		std::vector<int> ids;
		for (const auto& record : list)
			ids.push_back(record->rDays);
		return ids;
	};
	TEventOver::SortAttValue(list);
	EXPECT_EQ(order(), (std::vector<int>{1, 3, 5, 0, 2, 4}));
	TEventOver::SortSecValue(list);
	EXPECT_EQ(order(), (std::vector<int>{4, 0, 2, 1, 3, 5}));
}

struct StepCase {
	const char* what;
	int32 style;
	time_t from;
	int step;
	time_t to;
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
	fOver.showDatum = std::make_unique<Datum>(c.from);
	fOver.ModifyShowDatum(c.step, false);
	EXPECT_EQ(fOver.showDatum->Styled(2), Datum(c.to).Styled(2)) << c.what;
	EXPECT_EQ(fOver.fSaveTimeT, c.to) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Styles, OverviewStep, ::testing::Values(
	StepCase{"31 January plus a month", OVER_STYLE_MONTH, LocalTime(2009, 1, 31, 9), 1,
		LocalTime(2009, 3, 3, 9)},
	StepCase{"31 January plus a month in a leap year", OVER_STYLE_MONTH,
		LocalTime(2008, 1, 31, 9), 1, LocalTime(2008, 3, 2, 9)},
	StepCase{"January back a month", OVER_STYLE_MONTH, LocalTime(2009, 1, 15, 9), -1,
		LocalTime(2008, 12, 15, 9)},
	StepCase{"week style goes back to Sunday", OVER_STYLE_WEEK, LocalTime(2009, 3, 11, 9), 0,
		LocalTime(2009, 3, 8, 9)},
	StepCase{"next week from a Wednesday", OVER_STYLE_WEEK, LocalTime(2009, 3, 11, 9), 1,
		LocalTime(2009, 3, 15, 9)},
	StepCase{"previous week from a Sunday", OVER_STYLE_WEEK, LocalTime(2009, 3, 1, 9), -1,
		LocalTime(2009, 2, 22, 9)},
	StepCase{"next day over the month end", OVER_STYLE_DAY, LocalTime(2009, 3, 31, 9), 1,
		LocalTime(2009, 4, 1, 9)},
	StepCase{"previous day over the year end", OVER_STYLE_DAY, LocalTime(2009, 1, 1, 9), -1,
		LocalTime(2008, 12, 31, 9)}));

TEST_F(OverviewModel, TodayIsTheCurrentMinute)
{
	fOver.showDatum = std::make_unique<Datum>(LocalTime(2001, 1, 1));
	fOver.ModifyShowDatum(0, true);
	EXPECT_EQ(fOver.fSaveTimeT, orv_test::kTestNow);
}

TEST_F(OverviewModel, SortsByStyleAfterAStep)
{
	Add({kNone, "PT15M", nullptr, LocalTime(2009, 3, 20, 10), LocalTime(2009, 3, 20, 11), 0})
		.execSec = 900;
	Add({kNone, "PT15M", nullptr, LocalTime(2009, 3, 5, 10), LocalTime(2009, 3, 5, 11), 0})
		.execSec = 1000;
	fOver.vStyle = OVER_STYLE_MONTH;
	fOver.showDatum = std::make_unique<Datum>(LocalTime(2009, 3, 10, 9));
	fOver.ModifyShowDatum(0, false);
	EXPECT_EQ(fOver.allList[0]->execSec, 1000u) << "earlier day first";
	fOver.vStyle = OVER_STYLE_DAY;
	fOver.ModifyShowDatum(0, false);
	EXPECT_EQ(fOver.allList[0]->execSec, 900u) << "earlier alarm time first";
}

TEST_F(OverviewModel, AnEmptyCollectionMarksNothing)
{
	EXPECT_TRUE(fOver.allList.empty());
	Mark(Datum(LocalTime(2009, 3, 10, 9)));
	EXPECT_TRUE(fOver.allList.empty());
}

class OverviewCollect : public ::testing::Test {
protected:
	static void WriteText(const char* name, const char* attribute, const std::string& text)
	{
		BFile file((std::string("/boot/home/events/") + name).c_str(), B_READ_WRITE);
		file.WriteAttr(attribute, B_STRING_TYPE, 0, text.c_str(), text.size() + 1);
	}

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
	MakeEvent({"single", "PT15M", LocalTime(2009, 3, 12, 18), next});
	MakeEvent({"none", "None", LocalTime(2009, 3, 12, 18), next});
	MakeEvent({"short", "PT", LocalTime(2009, 3, 12, 18), next});
	MakeEvent({"noalarm", nullptr, LocalTime(2009, 3, 12, 18), next});
	const std::pair<const char*, int32> rules[] = {{"YM1 3 D1 12 17:45  #", RULE_YEARLY},
		{"MD 1 D1 TH 17:45  #", RULE_MONTHLY}, {"W1 TH 17:45  #", RULE_WEEKLY},
		{"D1 17:45  #", RULE_DAILY}, {"XX odd", RULE_YEARLY}};
	for (const auto& [rule, group] : rules) {
		MakeEvent({rule, "Rule", LocalTime(2009, 3, 12, 18), next});
		WriteText(rule, "EVENT:ExRule", rule);
	}
	TEventOver over(BRect(0, 0, 600, 400), "EventOver", nullptr);
	EXPECT_EQ(over.allList.size(), 6u);
	EXPECT_EQ(Find(over.allList, "none"), nullptr);
	EXPECT_EQ(Find(over.allList, "short"), nullptr);
	EXPECT_EQ(Find(over.allList, "noalarm"), nullptr);
	const EvCLink* single = Find(over.allList, "single");
	ASSERT_NE(single, nullptr);
	EXPECT_EQ(single->ru_grp, 4);
	EXPECT_EQ(single->ev_type, 2);
	EXPECT_STREQ(single->altext, "PT15M");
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

TEST_F(OverviewCollect, CutsLongValuesAtACharacterBoundary)
{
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
	EXPECT_EQ(record.ru_grp, RULE_WEEKLY);
	EXPECT_STREQ(record.altext, "PT15MM");
}

}  // namespace
