/*
 * Draws the chart's column grid and fills it with event tiles for a month, a week or a day. Draw
 * paints only the background; the tiles are child views, which the three ViewEvl methods rebuild
 * from scratch, each clearing the old ones first. Which events get a tile depends on ev_visib, on
 * the marks in the event's raster, or on both. In the raster, day d of the shown month stands at
 * position 7 + d.
 */
#include "TMonatView.h"

#include <cstdio>
#include <cstring>

#include "ColorDefs.h"
#include "Datum.h"
#include "DayRaster.h"
#include "Diagnostics.h"
#include "EvCLink.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "OS.h"

namespace {

// The raster position of day `day` of the shown month, clipped so that no stored date can
// read past the raster.
char RasterAt(const EvCLink* event, int position)
{
	if (position < 0 || position > kRasterLast)
		return '0';
	return event->m_raster[position];
}

}  // namespace

TMonatView::TMonatView(BRect frame, const char* name, Datum* date)
	: TChartView(frame, name, date)
{
}

void TMonatView::Draw(BRect)
{
	const auto grid = _BeginGrid();
	if (!grid)
		return;
	const auto& [bounds, lines, w, today, thisMonth] = *grid;
	SetDrawingMode(B_OP_ALPHA);
	if (vStyle == OVER_STYLE_WEEK) {
		SetHighColor(lines);
		StrokeLine(BPoint(w, bounds.top), BPoint(w, bounds.bottom));
		for (int i = 1; i <= xDays; i++) {
			const float x = float(i) * w;
			if (thisMonth && today.tag == vDatum->tag + i - 1) {
				SetHighColor(kTodayColor);
				FillRect(BRect(x + 1, bounds.top, x + w - 1, bounds.bottom));
			}
			SetHighColor(lines);
			StrokeLine(BPoint(x, bounds.top), BPoint(x, bounds.bottom));
		}
	} else if (vStyle == OVER_STYLE_DAY) {
		SetHighColor(lines);
		StrokeLine(BPoint(w, bounds.top), BPoint(w, bounds.bottom));
		SetFontSize(11);
		SetHighColor(0, 0, 0);
		DrawString(vDatum->Styled(11).c_str(), BPoint(w + 15, 9));
	} else {
		for (int i = 1; i <= xDays; i++) {
			const float x = float(i) * w;
			if (thisMonth && i == today.tag) {
				SetHighColor(kTodayColor);
				FillRect(BRect(x + 1, bounds.top, x + w - 1, bounds.bottom));
			}
			SetHighColor(lines);
			StrokeLine(BPoint(x, bounds.top), BPoint(x, bounds.bottom));
		}
	}
	SetDrawingMode(B_OP_COPY);
	SetFont(be_bold_font);
	SetFontSize(10);
}

void TMonatView::MouseDown(BPoint where)
{
	diag_printf(" TMonatView MouseDown (%.1f, %.1f)\n", double(where.x), double(where.y));
}

void TMonatView::ClearAllChilds()
{
	// The whole chart first: the tiles' own updates then fall inside it instead of cutting
	// it into pieces.
	Invalidate();
	// A removed child no longer belongs to this view, so it has to be deleted here. Taking the
	// last one each time leaves the others in place.
	while (CountChildren() > 0) {
		BView* child = ChildAt(CountChildren() - 1);
		RemoveChild(child);
		delete child;
	}
}

// The row is the event's index in the list, so a hidden event leaves its row unused: with the
// second of three hidden, rows 0 and 2 are passed on. A null list just empties the chart.
void TMonatView::ViewEvl_Month(EventList* list, Datum*)
{
	ClearAllChilds();
	if (list == nullptr)
		return;
	for (size_t row = 0; row < list->size(); row++) {
		EvCLink* event = (*list)[row].get();
		if (event != nullptr && event->ev_visib == 1)
			event->AddAsChildView(this, long(row), xDays, false);
	}
}

void TMonatView::ViewEvl_Week(EventList* list, Datum* date)
{
	ClearAllChilds();
	if (list == nullptr || date == nullptr)
		return;
	long row = 0;
	for (const auto& record : *list) {
		EvCLink* event = record.get();
		if (event == nullptr)
			continue;
		// The tile's first column shows raster position weekday_at + 7, under the title's
		// first column: the shown day itself, not the day before it.
		event->weekday_at = date->tag;
		// The seven days from the shown one are tested, for the 29th positions 36 to 42; any past
		// the raster's end read as '0'. ev_visib plays no part here.
		bool marked = false;
		for (int k = 0; k < 7; k++) {
			const char mark = RasterAt(event, 7 + date->tag + k);
			marked = marked || mark == '1' || mark == '4';
		}
		// The row advances only when a tile is added, so the tiles follow one another without
		// gaps.
		if (marked)
			event->AddAsChildView(this, row++, xDays, false);
	}
}

void TMonatView::ViewEvl_Day(EventList* list, Datum* date)
{
	ClearAllChilds();
	if (list == nullptr || date == nullptr)
		return;
	long row = 0;
	for (const auto& record : *list) {
		EvCLink* event = record.get();
		// Unlike the week, every mark other than '0' counts here. For the 15th the position read
		// is 22.
		if (event != nullptr && event->ev_visib == 1 && RasterAt(event, 7 + date->tag) != '0')
			event->AddAsChildView(this, row++, xDays, true);
	}
}
