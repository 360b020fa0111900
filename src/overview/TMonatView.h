#ifndef T_MONAT_VIEW_H
#define T_MONAT_VIEW_H

#include "TChartView.h"

// The overview's chart: the column grid of the shown period with the event tiles as
// children, one row per event.
class TMonatView : public TChartView {
public:
	TMonatView(BRect frame, const char* name, Datum* date);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	void ClearAllChilds();
	void ViewEvl_Month(EventList* list, Datum* date);
	void ViewEvl_Week(EventList* list, Datum* date);
	void ViewEvl_Day(EventList* list, Datum* date);
};

#endif
