/*
 * Gives a chart events with hand-written day rasters and counts the tiles each placement method
 * adds as child views. The raster character at position 7 + n stands for day n, and the count runs
 * on past the month's end, so with April shown day 31 is the 1st of May.
 */
#include "TMonatView.h"

#include <gtest/gtest.h>

#include <memory>

#include "Datum.h"
#include "DayRaster.h"
#include "EvCLink.h"
#include "TestEnv.h"

using orv_test::LocalTime;

namespace {

std::unique_ptr<EvCLink> Marked(const char* raster, int32 visible)
{
	auto record = std::make_unique<EvCLink>();
	// Copies kRasterEnd bytes whatever the text's length, so a shorter text would be read past its
	// end; Raster pads to that size.
	memcpy(record->m_raster, raster, kRasterEnd);
	record->m_raster[kRasterEnd] = '\0';
	record->ev_visib = visible;
	return record;
}

std::string Raster(const std::string& fromSeven)
{
	std::string text = "-------" + fromSeven;
	text.resize(kRasterEnd, '0');
	return text;
}

// April 2009 has 30 days; the week from the 26th (a Sunday) runs to the 2nd of May.
TEST(ChartPlacement, AddsTheTilesOfTheWeekDayAndMonth)
{
	Datum shown(LocalTime(2009, 4, 26, 9));
	EventList list;
	list.push_back(Marked(Raster(std::string(26, '0') + "1").c_str(), 1));  // the 26th
	list.push_back(Marked(Raster(std::string(31, '0') + "9999999").c_str(), 1));  // after
	list.push_back(Marked(Raster(std::string(31, '0') + "44").c_str(), 0));  // May 1st, 2nd
	list.push_back(Marked(Raster(std::string(3, '0') + "1").c_str(), 1));  // the 3rd
	TMonatView chart(BRect(0, 0, 309, 200), "chartA", &shown);
	struct Case {
		const char* what;
		void (TMonatView::*place)(EventList*, Datum*);
		int32 tiles;
	} cases[] = {
		{"week: a 1 or a 4 in the seven days, not a 9", &TMonatView::ViewEvl_Week, 2},
		{"day: visible and marked on the shown day", &TMonatView::ViewEvl_Day, 1},
		{"month: every visible event", &TMonatView::ViewEvl_Month, 3},
	};
	// One chart serves all passes, so 2, 1 and 3 also show that each placement replaces the tiles
	// of the one before. The week's 2 includes the event with visibility 0.
	for (const Case& c : cases) {
		(chart.*c.place)(&list, &shown);
		EXPECT_EQ(chart.CountChildren(), c.tiles) << c.what;
	}
	// The month was placed last, so the week is placed again before its first column is read.
	chart.ViewEvl_Week(&list, &shown);
	EXPECT_EQ(list[0]->weekday_at, 26) << "the tile's first column is the shown day";
	chart.ClearAllChilds();
	EXPECT_EQ(chart.CountChildren(), 0);
}

TEST(ChartPlacement, AWeekAtTheLastDayReadsInsideTheRaster)
{
	// The week's last day is 31 + 6 = 37, at position 7 + 37 = 44.
	Datum shown(LocalTime(2009, 1, 31, 9));
	EventList list;
	list.push_back(Marked(Raster(std::string(37, '0') + "1").c_str(), 1));
	TMonatView chart(BRect(0, 0, 319, 200), "chartA", &shown);
	chart.ViewEvl_Week(&list, &shown);
	EXPECT_EQ(chart.CountChildren(), 1) << "position 44, the 6th of February, is the week's last day";
}

}  // namespace
