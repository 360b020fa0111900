#ifndef T_CHART_VIEW_H
#define T_CHART_VIEW_H

#include <optional>

#include "Datum.h"
#include "TEventOver.h"
#include "View.h"

// What the chart and its title row share: the shown date, the style and the column count,
// and the colour of today's column.
class TChartView : public BView {
public:
	TChartView(BRect frame, const char* name, Datum* date);

	static constexpr rgb_color kTodayColor = {245, 245, 200, 200};

	Datum* vDatum;
	int32 vStyle = OVER_STYLE_DAY;
	int xDays;

protected:
	struct Grid {
		BRect bounds;
		rgb_color lines;
		float w;  // the width of one column
		Datum today;
		bool thisMonth;  // the shown date lies in today's month
	};

	// What both views draw first: the bounds in the view colour. Empty without a date or a
	// column to draw.
	std::optional<Grid> _BeginGrid();
};

#endif
