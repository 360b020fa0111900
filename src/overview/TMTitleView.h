#ifndef T_M_TITLE_VIEW_H
#define T_M_TITLE_VIEW_H

#include "TEventOver.h"
#include "View.h"

class Datum;

// The title row above the chart: day numbers, dated weekdays or the full date, with
// today's column highlighted.
class TMTitleView : public BView {
public:
	TMTitleView(BRect frame, const char* name, Datum* date);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	Datum* vDatum;
	int32 vStyle = OVER_STYLE_DAY;
	int xDays;
};

#endif
