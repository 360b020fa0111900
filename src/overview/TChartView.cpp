/*
 * Sets up what the chart views share and, for each drawing, clears the view and works out its
 * column width.
 */
#include "TChartView.h"

#include "InterfaceDefs.h"
#include "OS.h"

TChartView::TChartView(BRect frame, const char* name, Datum* date)
	: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), vDatum(date),
	  xDays(date != nullptr ? TagePerMonat(date->monat - 1, date->jahr) + 1 : 32)
{
	SetFontSize(8);
	SetViewColor(232, 232, 232);
}

std::optional<TChartView::Grid> TChartView::_BeginGrid()
{
	const BRect bounds = Bounds();
	SetHighColor(ViewColor());
	FillRect(bounds);
	// The background is already painted; this test keeps the width below from a division by zero.
	if (vDatum == nullptr || xDays <= 0)
		return std::nullopt;
	const Datum today(real_time_clock());
	return Grid{bounds, tint_color(ViewColor(), B_DARKEN_4_TINT), bounds.Width() / float(xDays),
		today, vDatum->jahr == today.jahr && vDatum->monat == today.monat};
}
