#ifndef T_M_TITLE_VIEW_H
#define T_M_TITLE_VIEW_H

#include "TChartView.h"

// The title row above the chart: day numbers, dated weekdays or the full date, with
// today's column highlighted.
class TMTitleView : public TChartView {
public:
	TMTitleView(BRect frame, const char* name, Datum* date);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
};

#endif
