/*
 * Draws a calendar title row in a headless window and finds today's column by counting yellow
 * pixels. Each case fixes the clock at one moment and gives the view another to show, so that the
 * two agree or differ in day, month or year. Yellow must then fill the expected column and appear
 * on neither side, or be absent from the whole row.
 */
#include "TMTitleView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Datum.h"
#include "LayerTesting.h"
#include "TestEnv.h"
#include "WidgetTestSupport.h"

namespace {

// The title row's width: 32 columns of 11 pixels, or 8 of 44 in the week style.
constexpr float kWidth = 352;

struct TodayCase {
	const char* what;
	int32 style;
	orv_test::WallTime shown;
	orv_test::WallTime now;
	// One column precedes the days: 31 + 1 = 32 for March, 31 for April, 8 for a week.
	int columns;
	int today;  // the highlighted column, -1 for none
};

void PrintTo(const TodayCase& c, std::ostream* os)
{
	*os << c.what;
}

// The highlight's yellow laid over the row's grey; text and lines are dark, the ground grey.
bool Highlight(rgb_color pixel)
{
	// A grey has equal channels and cannot pass both the red and the blue limit; nearly equal red
	// and green leave only yellow.
	return pixel.red > 236 && pixel.blue < 220 && std::abs(int(pixel.red) - int(pixel.green)) < 4;
}

class TitleToday : public ::testing::TestWithParam<TodayCase> {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		widget_test::LoadLabels();
		fWindow = new widget_test::RecordingWindow(BRect(40, 40, 40 + kWidth, 60), "Orvane");
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	widget_test::RecordingWindow* fWindow = nullptr;
};

TEST_P(TitleToday, HighlightsOnlyTodaysColumn)
{
	const TodayCase& c = GetParam();
	layer::SetFixedClock(c.now.Moment());
	Datum shown(c.shown.Moment());
	ASSERT_TRUE(fWindow->Lock());
	auto* title = new TMTitleView(BRect(0, 0, kWidth, 15), "chartA", &shown);
	title->vStyle = c.style;
	title->xDays = c.columns;
	fWindow->AddChild(title);
	fWindow->Unlock();
	fWindow->Show();
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	const float w = kWidth / float(c.columns);
	const BRect row(0, 0, kWidth, 15);
	if (c.today < 0) {
		EXPECT_EQ(widget_test::CountPixelsWhere(fWindow, row, Highlight), 0) << c.what;
		return;
	}
	// The day style's one date column runs to the right end.
	const float left = float(c.today) * w;
	const float right = c.style == OVER_STYLE_DAY ? kWidth : left + w;
	// The 10th, at 11 pixels a column, spans 110 to 121, so more than 7 * 4 = 28 pixels must be
	// yellow; the dark digits may cover some of the others.
	EXPECT_GT(widget_test::CountPixelsWhere(fWindow, BRect(left + 2, 0, right - 2, 8), Highlight),
		int32((right - left - 4) * 4)) << c.what;
	EXPECT_EQ(widget_test::CountPixelsWhere(fWindow, BRect(0, 0, left - 1, 15), Highlight), 0)
		<< c.what;
	// In the day style this rectangle starts at 353, past the row's end, and holds no pixels.
	EXPECT_EQ(widget_test::CountPixelsWhere(fWindow, BRect(right + 1, 0, kWidth, 15), Highlight),
		0) << c.what;
}

constexpr orv_test::WallTime kTuesday{2009, 3, 10, 9};

// In the week from 29 March the 29th to 31st take columns 1 to 3, which puts 1 April in column 4.
INSTANTIATE_TEST_SUITE_P(Styles, TitleToday, ::testing::Values(
	TodayCase{"month: the 10th", OVER_STYLE_MONTH, {2009, 3, 20, 9}, kTuesday,
		32, 10},
	TodayCase{"month: same day number a month later", OVER_STYLE_MONTH, {2009, 4, 10, 9},
		kTuesday, 31, -1},
	TodayCase{"month: same month a year earlier", OVER_STYLE_MONTH, {2008, 3, 10, 9},
		kTuesday, 32, -1},
	TodayCase{"week from Sunday the 8th: Tuesday", OVER_STYLE_WEEK, {2009, 3, 8, 9},
		kTuesday, 8, 3},
	TodayCase{"the week after", OVER_STYLE_WEEK, {2009, 3, 15, 9}, kTuesday,
		8, -1},
	TodayCase{"week from 29 March, today 1 April", OVER_STYLE_WEEK, {2009, 3, 29, 9},
		{2009, 4, 1, 10}, 8, 4},
	TodayCase{"week from 26 April, today 28 March: same day numbers", OVER_STYLE_WEEK,
		{2009, 4, 26, 9}, {2009, 3, 28, 10}, 8, -1},
	TodayCase{"day: today", OVER_STYLE_DAY, {2009, 3, 10, 18}, kTuesday, 32,
		1},
	TodayCase{"day: tomorrow", OVER_STYLE_DAY, {2009, 3, 11, 9}, kTuesday, 32,
		-1}));

}  // namespace
