#ifndef T_CHART_VIEW_H
#define T_CHART_VIEW_H

#include "TEventOver.h"
#include "View.h"

class Datum;

// What the chart and its title row share: the shown date, the style and the column count,
// and the colour of today's column.
class TChartView : public BView {
public:
	TChartView(BRect frame, const char* name, Datum* date);

	static constexpr rgb_color kTodayColor = {245, 245, 200, 200};

	Datum* vDatum;
	int32 vStyle = OVER_STYLE_DAY;
	int xDays;
};

#endif
