/*
 * Tests a date value that is read from text or an instant, keeps the calendar fields next to the
 * instant, and prints itself in numbered styles. Reading and printing take the field order as an
 * argument or from the shared Datum::fDFormat, and many cases run both ways and expect the same.
 * The fixture resets that shared order around its tests and holds one value alive meanwhile. The
 * last part covers the free functions for calendar steps, day distances and small text
 * conversions.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Datum.h"
#include "LayerTesting.h"
#include "OS.h"
#include "TestEnv.h"

using orv_test::kTestNow;
using orv_test::LocalTime;

namespace {

// While a value is alive the process-wide order is not reloaded from the settings, so the
// cases can set it.
class DatumTest : public testing::Test {
protected:
	void SetUp() override { Datum::fDFormat = DATE_ORDER_YMD; }
	void TearDown() override { Datum::fDFormat = DATE_ORDER_YMD; }

	// As a member it is built before SetUp and destroyed after TearDown, so both assignments of
	// the order happen while a value is alive.
	Datum fKeeper{kTestNow};
};

// Order 0 is year, month, day; 1 is month, day, year; 2 is day, month, year. fSec is the second of
// the day, 86340 for 23:59. fxDay is the year times 1000 plus the day of the year counted from 1:
// 10 March 2009 is day 31 + 28 + 10 = 69, so 2009069.
struct ReadCase {
	int32 order;
	const char* text;
	int32 jahr, monat, tag;
	uint32 fSec;
	uint32 fxDay;
	time_t zeit;  // 0: LocalTime of jahr/monat/tag and fSec
};

TEST_F(DatumTest, ReadsTheThreeDateOrders)
{
	const ReadCase cases[] = {
		{0, "2009/12/31 23:59", 2009, 12, 31, 86340, 2009365, 0},
		{0, "2009.12.31 23:59", 2009, 12, 31, 86340, 2009365, 0},
		{0, "20091231T2359", 2009, 12, 31, 86340, 2009365, 0},
		{0, "20091231T235900Z", 2009, 12, 31, 86340, 2009365, 0},
		{0, "2009,12;31 23:59:30", 2009, 12, 31, 86370, 2009365, 0},
		{0, "20091231", 2009, 12, 31, 0, 2009365, 0},
		{0, "2009.03.10 09:00", 2009, 3, 10, 32400, 2009069, kTestNow},
		{1, "12/31/2009 23:59", 2009, 12, 31, 86340, 2009365, 0},
		{1, "03/10/2009 09:00", 2009, 3, 10, 32400, 2009069, kTestNow},
		{2, "31.12.2009 23:59", 2009, 12, 31, 86340, 2009365, 0},
		{2, "10/03/2009 09:00", 2009, 3, 10, 32400, 2009069, kTestNow},
		// Summer time: 12:00 CEST is 10:00 UTC.
		{0, "2009/07/01 12:00", 2009, 7, 1, 43200, 2009182, 1246442400},
		// Leap day.
		{0, "2008/02/29 06:00", 2008, 2, 29, 21600, 2008060, 0},
	};
	for (const ReadCase& c : cases) {
		SCOPED_TRACE(std::string(c.text) + " order " + std::to_string(c.order));
		// Has to be set before the value is built, because this constructor takes the order from
		// the shared variable.
		Datum::fDFormat = c.order;
		Datum value(c.text);
		EXPECT_EQ(value.jahr, c.jahr);
		EXPECT_EQ(value.monat, c.monat);
		EXPECT_EQ(value.tag, c.tag);
		EXPECT_EQ(value.fSec, c.fSec);
		EXPECT_EQ(value.fxDay, c.fxDay);
		// Splits fSec back into a clock time: 86370 gives 23 hours, a rest of 3570 that holds 59
		// minutes, and 30 seconds.
		time_t expected = c.zeit != 0 ? c.zeit
			: LocalTime(c.jahr, c.monat, c.tag, int(c.fSec / 3600), int(c.fSec % 3600 / 60),
				int(c.fSec % 60));
		EXPECT_EQ(value.zeit, expected);

		// The explicit order gives the same without the shared value.
		Datum::fDFormat = (c.order + 1) % 3;
		// The shared order now deliberately differs from the case's own, so a reader that looked
		// at it would get another date. The last check shows that the explicit call does not
		// change it either.
		Datum explicitOrder = Datum::FromText(c.text, c.order);
		EXPECT_EQ(explicitOrder.zeit, value.zeit);
		EXPECT_EQ(explicitOrder.fxDay, value.fxDay);
		EXPECT_EQ(Datum::fDFormat.load(), (c.order + 1) % 3);
	}
}

// Fewer than eight characters do not make a date and stand for now. The clock is moved on by 17
// seconds first, so the expected 32400 + 17 = 32417 can come just from reading it, not from a
// fixed start value.
TEST_F(DatumTest, ShortTextIsNowInEveryOrder)
{
	layer::AdvanceClock(17 * 1000000LL);
	for (int32 order = 0; order < 3; order++) {
		for (const char* text : {"", "abc", "2009123", "       "}) {
			SCOPED_TRACE(std::string("[") + text + "] order " + std::to_string(order));
			Datum value = Datum::FromText(text, order);
			EXPECT_EQ(value.zeit, kTestNow + 17);
			EXPECT_EQ(value.fSec, 32417u);
			EXPECT_EQ(value.fxDay, 2009069u);
			EXPECT_EQ(value.jahr, 2009);
			EXPECT_EQ(value.monat, 3);
			EXPECT_EQ(value.tag, 10);
		}
	}
	Datum fromNull(static_cast<const char*>(nullptr));
	EXPECT_EQ(fromNull.zeit, kTestNow + 17);
}

TEST_F(DatumTest, UnknownOrderReadsYearFirstAndHasNoNow)
{
	Datum value = Datum::FromText("2009/12/31 23:59", 7);
	EXPECT_EQ(value.zeit, LocalTime(2009, 12, 31, 23, 59));
	EXPECT_EQ(value.Styled(1, 7), "2009.12.31 23:59");
	// A thread that never printed "now" has no previous text to repeat: the fallback date.
	time_t fallback = 0;
	// The previous text is kept per thread, so a new thread is sure to have none, whatever ran
	// before on this one. Joining it makes the result ready to read.
	std::thread([&] { fallback = Datum::FromText("", 7).zeit; }).join();
	EXPECT_EQ(fallback, LocalTime(2000, 1, 1));
}

// 31 February 2009 is three days past the 28th, so the instant is 3 March, day 31 + 28 + 3 = 62
// and a Tuesday. The fields mix both views: tag stays 31 while wday and yday follow the instant,
// and isInWeek is computed from the two, (31 - 2) / 7 = 4.
TEST_F(DatumTest, ImpossibleDateKeepsFieldsAsReadAndNormalisesTheInstant)
{
	Datum value("20090231T1200");
	EXPECT_EQ(value.jahr, 2009);
	EXPECT_EQ(value.monat, 2);
	EXPECT_EQ(value.tag, 31);
	EXPECT_EQ(value.zeit, LocalTime(2009, 3, 3, 12, 0));
	EXPECT_EQ(value.yday, 62);
	EXPECT_EQ(value.wday, 2);
	EXPECT_EQ(value.fxDay, 2009062u);
	EXPECT_EQ(value.isInWeek, (31 - 2) / 7);
}

TEST_F(DatumTest, MalformedTextNeverReadsOutsideIt)
{
	// Texts of 8 characters or more that lose most of them to the deleted set, or have
	// letters where digits belong, read what is there and count the rest as 0.
	struct Case {
		const char* text;
		int32 jahr, monat, tag;
		uint32 fSec;
	} cases[] = {
		{"........", 0, 0, 0, 0},
		{"ZZZZZZZZZZ", 0, 0, 0, 0},
		{"1/2/3/4/5", 1234, 5, 0, 0},
		{"abcdefghij", 0, 0, 0, 0},
		{"2009xx31T23", 2009, 0, 31, 82800},
		{"20091231T", 2009, 12, 31, 0},
		{"20091231T9", 2009, 12, 31, 9 * 3600},
		{"20091231T-1", 2009, 12, 31, uint32(-3600)},
		{"2009-1-1 10:00", 2009, -1, -1, 36000},
		// A lower-case t counts as the separator, but the time is read after an upper-case T.
		{"20091231t2359", 2009, 12, 31, 0},
	};
	// Separators are dropped before the digits are cut up: 1/2/3/4/5 becomes 12345, so year 1234,
	// month 5 and no day. A minus sign is not dropped and gives negative fields; since fSec is
	// unsigned, an hour of -1 wraps around to uint32(-3600).
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		Datum value(c.text);
		EXPECT_EQ(value.jahr, c.jahr);
		EXPECT_EQ(value.monat, c.monat);
		EXPECT_EQ(value.tag, c.tag);
		EXPECT_EQ(value.fSec, c.fSec);
	}
}

TEST_F(DatumTest, FromInstant)
{
	Datum now(kTestNow);
	EXPECT_EQ(now.jahr, 2009);
	EXPECT_EQ(now.monat, 3);
	EXPECT_EQ(now.tag, 10);
	EXPECT_EQ(now.std, 9);
	EXPECT_EQ(now.min, 0);
	EXPECT_EQ(now.wday, 2);
	EXPECT_EQ(now.yday, 69);
	EXPECT_EQ(now.fSec, 32400u);
	EXPECT_EQ(now.fxDay, 2009069u);
	// The day less the weekday, in whole weeks: (10 - 2) / 7 = 1.
	EXPECT_EQ(now.isInWeek, 1);
	EXPECT_EQ(now.IstWTag(), 2);
	EXPECT_EQ(now.IstYTag(), 69);

	// A value takes its fields from the zone in force when it is built: the same instant that was
	// 09:00 is 08:00 here.
	layer::SetTimeZone("UTC");
	Datum utc(kTestNow);
	EXPECT_EQ(utc.std, 8);
	EXPECT_EQ(utc.fSec, 28800u);

	time_t newYear = LocalTime(2009, 12, 31, 23, 59, 59);
	Datum last(newYear);
	// One second over the year end moves fxDay from 2009365 to 2010001 and fSec from 86399 to 0.
	EXPECT_EQ(last.fxDay, 2009365u);
	EXPECT_EQ(last.fSec, 86399u);
	time_t next = newYear + 1;
	Datum first(next);
	EXPECT_EQ(first.fxDay, 2010001u);
	EXPECT_EQ(first.fSec, 0u);
}

// The count is compared with its value at the start, since the fixture's own value is in it.
// Building from an instant, from text or by copy adds one; assigning adds none. Short and
// malformed texts, which take other paths through the reader, also have to count once.
TEST_F(DatumTest, CountsLiveValues)
{
	int32 before = Datum::datumC.load();
	{
		Datum a(kTestNow);
		Datum b("20091231T2359");
		Datum c(a);
		Datum d = Datum::FromText("", 1);
		EXPECT_EQ(Datum::datumC.load(), before + 4);
		c = b;
		EXPECT_EQ(Datum::datumC.load(), before + 4);
		Datum e("abc");
		Datum f("........");
		EXPECT_EQ(Datum::datumC.load(), before + 6);
	}
	EXPECT_EQ(Datum::datumC.load(), before);
}

struct StyleCase {
	int style;
	int32 order;
	const char* expected;
};

TEST_F(DatumTest, PrintsEveryStyle)
{
	// Thursday 2009-03-05 14:37.
	time_t t = LocalTime(2009, 3, 5, 14, 37);
	Datum value(t);
	// Styles 99 and -1 print like style 1. The order shows in styles 1, 5 and 17, while style 2
	// stays year first under order 1 and style 6 stays day first.
	const StyleCase cases[] = {
		{0, 0, "20090305T1437"},
		{1, 0, "2009.03.05 14:37"},
		{1, 1, "03/05/2009 14:37"},
		{1, 2, "05.03.2009 14:37"},
		{99, 2, "05.03.2009 14:37"},
		{-1, 1, "03/05/2009 14:37"},
		{2, 1, "2009.03.05 14:37"},
		{3, 0, "2009.03.05 14:37 Mar Thu"},
		{4, 0, "05.Mar.09 14:37 Thu"},
		{5, 0, "Next: Thu.  2009.Mar.05  14:37"},
		{5, 1, "Next: Thu.  Mar/05/2009  14:37"},
		{5, 2, "Next: Thu.  05.Mar.2009  14:37"},
		{6, 1, ": Thu.  05.Mar.2009  14:37"},
		{7, 0, "March 2009"},
		{10, 0, "Th"},
		{11, 0, "2009 Mar. 05 -Thu."},
		{12, 0, "14:37 "},
		{13, 0, "[2009:03:05]"},
		{14, 0, "05 Thu."},
		{15, 0, "Mar. 2009"},
		{16, 0, "09/2009"},
		{17, 0, "09/03/05"},
		{17, 1, "03/05/09"},
		{17, 2, "05/03/09"},
		{20, 2, "YM1 3 D1 05 14:00 #0"},
		{30, 2, "2009/03/05 14:37"},
	};
	for (const StyleCase& c : cases) {
		SCOPED_TRACE("style " + std::to_string(c.style) + " order " + std::to_string(c.order));
		EXPECT_EQ(value.Styled(c.style, c.order), c.expected);
		// The same style again without an order argument, now taken from the shared variable.
		Datum::fDFormat = c.order;
		EXPECT_EQ(value.Styled(c.style), c.expected);
	}
}

TEST_F(DatumTest, WeekdayTokensOfStyleTen)
{
	const char* expected[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
	// The 8th to the 14th stay inside March, and noon keeps clear of the change of day.
	for (int day = 0; day < 7; day++) {
		// 2009-03-08 is a Sunday.
		time_t t = LocalTime(2009, 3, 8 + day, 12);
		Datum value(t);
		EXPECT_EQ(value.Styled(10), expected[day]);
	}
}

TEST_F(DatumTest, StyledTextReadsBackInItsOrder)
{
	// Day 2 and month 11 would both be valid the other way round, so a mixed-up order gives a
	// wrong date and not an unreadable one. The time has no seconds because style 1 does not print
	// them.
	time_t t = LocalTime(2009, 11, 2, 7, 5);
	Datum value(t);
	for (int32 order = 0; order < 3; order++) {
		Datum back = Datum::FromText(value.Styled(1, order).c_str(), order);
		EXPECT_EQ(back.zeit, t) << "order " << order;
	}
	// Style 0 is read by the constructor without an explicit order, year first as the fixture has
	// set it.
	Datum compact(value.Styled(0).c_str());
	EXPECT_EQ(compact.zeit, t);
}

TEST_F(DatumTest, ExplicitOrdersOnSeveralThreadsDoNotMix)
{
	// Editor windows read and print their fields in their own order at the same time.
	const char* texts[3] = {"2009.12.31 23:59", "12/31/2009 23:59", "31.12.2009 23:59"};
	time_t expected = LocalTime(2009, 12, 31, 23, 59);
	std::vector<std::thread> threads;
	std::vector<int> failures(3, 0);
	for (int32 order = 0; order < 3; order++) {
		// The order is captured by value, because the loop variable moves on while the thread
		// runs. Everything else is captured by reference and outlives the threads, which are
		// joined below. Each thread counts in its own element, so the counters need no lock.
		threads.emplace_back([&, order] {
			for (int i = 0; i < 300; i++) {
				Datum value = Datum::FromText(texts[order], order);
				if (value.zeit != expected || value.Styled(1, order) != std::string(texts[order]))
					failures[order]++;
			}
		});
	}
	for (auto& thread : threads)
		thread.join();
	EXPECT_EQ(failures, std::vector<int>(3, 0));
	// Explicit orders leave the shared one untouched.
	EXPECT_EQ(Datum::fDFormat.load(), DATE_ORDER_YMD);
}

// The sequence of calls matters: the last known order was asked without seconds, so the two
// repeats have none although they ask for them.
TEST(DatumGetNow, FormatsInEachOrder)
{
	EXPECT_EQ(getNow(true, 0), "2009/03/10 09:00:00");
	EXPECT_EQ(getNow(false, 0), "2009/03/10 09:00");
	EXPECT_EQ(getNow(true, 1), "03/10/2009 09:00:00");
	EXPECT_EQ(getNow(false, 1), "03/10/2009 09:00");
	EXPECT_EQ(getNow(true, 2), "10/03/2009 09:00:00");
	EXPECT_EQ(getNow(false, 2), "10/03/2009 09:00");
	// Any other order repeats the previous result.
	EXPECT_EQ(getNow(true, 3), "10/03/2009 09:00");
	EXPECT_EQ(getNow(true, -1), "10/03/2009 09:00");
}

// Months count from 0 and may run past either end, carrying into the year: 25 in 2006 is two years
// and one month on, February 2008, with 29 days; -1 in 2009 is December 2008. 1000000 is 83333
// years and 4 months, so May.
TEST(DatumCalendar, LeapYearsAndMonthLengths)
{
	EXPECT_EQ(isSchaltjahr(2000), 1);
	EXPECT_EQ(isSchaltjahr(1900), 0);
	EXPECT_EQ(isSchaltjahr(2008), 1);
	EXPECT_EQ(isSchaltjahr(2009), 0);
	struct {
		int month, year, days;
	} cases[] = {
		{1, 2000, 29}, {1, 1900, 28}, {1, 2008, 29}, {1, 2009, 28}, {0, 2009, 31}, {3, 2009, 30},
		{5, 2009, 30}, {8, 2009, 30}, {10, 2009, 30}, {11, 2009, 31}, {6, 2009, 31},
		{12, 2009, 31},   // January 2010
		{13, 2007, 29},   // February 2008
		{-1, 2009, 31},   // December 2008
		{-11, 2009, 29},  // February 2008
		{-12, 2009, 31},  // January 2008
		{-23, 2009, 28},  // February 2007
		{25, 2006, 29},   // February 2008
		{1000000, 2009, 31},  // May 85342
	};
	for (const auto& c : cases)
		EXPECT_EQ(TagePerMonat(c.month, c.year), c.days) << c.month << "/" << c.year;
}

// Inside one year this is the difference of the days of the year: 1 March less 10 March is 60 - 69
// = -9, and the time of day does not count. For a step into the next year the length of a year is
// added: 2 - 364 + 365 = 3.
TEST(DatumCalendar, FutureDaysCountsOneYearStep)
{
	struct {
		time_t from, to;
		int days;
	} cases[] = {
		{LocalTime(2009, 12, 30), LocalTime(2010, 1, 2), 3},
		{LocalTime(2009, 12, 30), LocalTime(2011, 1, 1), -363},
		{LocalTime(2009, 3, 10), LocalTime(2009, 3, 10, 23), 0},
		{LocalTime(2009, 3, 10), LocalTime(2009, 3, 1), -9},
		{LocalTime(2008, 12, 31), LocalTime(2009, 1, 1), 1 - 366 + 365},
	};
	for (const auto& c : cases) {
		Datum from(c.from);
		Datum to(c.to);
		EXPECT_EQ(FutureDays(&from, &to), c.days);
	}
}

// The number of midnights passed counts, not the hours: 23:00 to 00:30 is 1, and noon on 28 March
// to 01:00 on the 30th is 2, though just 36 hours go by over the spring change. Several year ends
// are handled: 30 December 2009 to 1 January 2011 is 365 + 2 = 367.
TEST(DatumCalendar, DaysBetweenCountsCalendarDays)
{
	struct {
		time_t from, to;
		long days;
	} cases[] = {
		{LocalTime(2009, 12, 31, 23), LocalTime(2010, 1, 1, 0, 30), 1},
		{LocalTime(2009, 12, 30), LocalTime(2011, 1, 1), 367},
		{LocalTime(2009, 3, 10, 9), LocalTime(2009, 3, 10, 23, 59), 0},
		{LocalTime(2009, 3, 28, 12), LocalTime(2009, 3, 30, 1), 2},
		{LocalTime(2010, 1, 1), LocalTime(2009, 12, 31), -1},
		{LocalTime(2008, 2, 28), LocalTime(2008, 3, 1), 2},
	};
	for (const auto& c : cases) {
		Datum from(c.from);
		Datum to(c.to);
		EXPECT_EQ(DaysBetween(&from, &to), c.days);
	}
}

TEST(DatumText, SmallConversions)
{
	// Hours are not folded into days, so 90000 seconds give 25, and the text ends with a blank.
	EXPECT_EQ(SecsToStr(3725), "01:02:05 ");
	EXPECT_EQ(SecsToStr(90000), "25:00:00 ");
	EXPECT_EQ(SecsToStr(0), "00:00:00 ");

	// The $ is optional. The first digit counts 16 times its value, so F alone is 15 * 16 = 240.
	// Characters outside 0-9 and upper-case A-F count 0: 4a is 64 and G1 is 1.
	EXPECT_EQ(HexToInt("$4A"), 74);
	EXPECT_EQ(HexToInt("4A"), 74);
	EXPECT_EQ(HexToInt("4a"), 64);
	EXPECT_EQ(HexToInt("FF"), 255);
	EXPECT_EQ(HexToInt("G1"), 1);
	EXPECT_EQ(HexToInt("F"), 240);
	EXPECT_EQ(HexToInt("$"), 0);
	EXPECT_EQ(HexToInt(""), 0);
	EXPECT_EQ(HexToInt(nullptr), 0);

	// The four characters come out from the highest byte down, as B_FOURCC packs them.
	EXPECT_EQ(LongToAsc(B_STRING_TYPE), "CSTR");
	EXPECT_EQ(LongToAsc(B_TIME_TYPE), "TIME");
	EXPECT_EQ(LongToAsc(B_FOURCC('E', 'S', 'a', 'V')), "ESaV");
	EXPECT_EQ(LongToAsc(B_FOURCC('_', 'M', 'W', 'C')), "_MWC");

	// The year times 1000, with month and day left out; the texts shorter than eight characters
	// give 2004000.
	EXPECT_EQ(YearYday("20091231"), 2009000);
	EXPECT_EQ(YearYday("2010.01.01 10:00"), 2010000);
	EXPECT_EQ(YearYday("2009123"), 2004000);
	EXPECT_EQ(YearYday(""), 2004000);

	// Reading starts after the T, two digits each for hours, minutes and seconds. Missing parts
	// count 0, so T1 is one hour, and what follows the sixth digit is ignored: 01:02:03 is 3600 +
	// 120 + 3 = 3723. Without a T the result is 0.
	EXPECT_EQ(TimeInSek("20091231T235930"), 86370u);
	EXPECT_EQ(TimeInSek("20091231T2359"), 86340u);
	EXPECT_EQ(TimeInSek("T1"), 3600u);
	EXPECT_EQ(TimeInSek("T"), 0u);
	EXPECT_EQ(TimeInSek("20091231"), 0u);
	EXPECT_EQ(TimeInSek("xT0102039999"), 3723u);
	EXPECT_EQ(TimeInSek(nullptr), 0u);
}

}  // namespace
