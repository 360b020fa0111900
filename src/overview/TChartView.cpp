#include "TChartView.h"

#include "Datum.h"

TChartView::TChartView(BRect frame, const char* name, Datum* date)
	: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), vDatum(date),
	  xDays(date != nullptr ? TagePerMonat(date->monat - 1, date->jahr) + 1 : 32)
{
	SetFontSize(8);
	SetViewColor(232, 232, 232);
}
