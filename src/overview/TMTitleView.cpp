/*
 * Draws the title strip above the chart, with one layout for each value of vStyle: dated columns
 * for a week, one full date for a day, plain day numbers otherwise. The grid from _BeginGrid
 * supplies the bounds, line colour, column width and today's date, and without a grid nothing is
 * drawn. Day columns count from 1, so the strip left of x = w carries no day. Today's fill goes
 * down before the text, which therefore stays readable on top of it.
 */
#include "TMTitleView.h"

#include <cstdio>

#include "ColorDefs.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "OS.h"

TMTitleView::TMTitleView(BRect frame, const char* name, Datum* date)
	: TChartView(frame, name, date)
{
}

void TMTitleView::Draw(BRect)
{
	const auto grid = _BeginGrid();
	if (!grid)
		return;
	const auto& [bounds, lines, w, today, thisMonth] = *grid;
	SetFont(be_plain_font);
	SetFontSize(8);
	const rgb_color text = {0, 0, 0, 255};
	SetDrawingMode(B_OP_ALPHA);
	if (vStyle == OVER_STYLE_WEEK) {
		SetHighColor(lines);
		StrokeLine(BPoint(w, bounds.top), BPoint(w, bounds.bottom));
		SetFontSize(10);
		for (int i = 1; i <= xDays; i++) {
			const float x = float(i) * w;
			// The day is counted on in a copy of the shown date and left to mktime_b to normalise,
			// so April 30 plus 3 becomes May 3. With tm_isdst at -1 daylight saving is worked out
			// anew for each column's date.
			struct tm parts = vDatum->tmZgr;
			parts.tm_mday += i - 1;
			parts.tm_isdst = -1;
			const Datum day(mktime_b(&parts));
			// A week can run into the next month: the column's own date decides.
			if (day.fxDay == today.fxDay) {
				SetHighColor(kTodayColor);
				FillRect(BRect(x + 1, bounds.top, x + w - 1, bounds.bottom));
			}
			SetHighColor(text);
			DrawString(day.Styled(14).c_str(), BPoint(x + 2, 9));
			SetHighColor(lines);
			StrokeLine(BPoint(x, bounds.top), BPoint(x, bounds.bottom));
		}
	} else if (vStyle == OVER_STYLE_DAY) {
		SetHighColor(lines);
		StrokeLine(BPoint(w, bounds.top), BPoint(w, bounds.bottom));
		if (vDatum->fxDay == today.fxDay) {
			SetHighColor(kTodayColor);
			FillRect(BRect(w + 1, bounds.top, bounds.right, bounds.bottom - 3));
		}
		SetFontSize(10);
		SetHighColor(text);
		DrawString(vDatum->Styled(11).c_str(), BPoint(w + 15, 9));
	} else {
		for (int i = 1; i <= xDays; i++) {
			const float x = float(i) * w;
			SetHighColor(lines);
			StrokeLine(BPoint(x, bounds.top), BPoint(x, bounds.bottom));
			if (thisMonth && i == today.tag) {
				SetHighColor(kTodayColor);
				FillRect(BRect(x, bounds.top, x + w, bounds.bottom));
			}
			char number[16];
			snprintf(number, sizeof(number), "%d ", i);
			SetHighColor(text);
			DrawString(number, BPoint(x + 2, 9));
		}
	}
	// Back to plain copying, so that the line under the titles is drawn opaque in every layout.
	SetDrawingMode(B_OP_COPY);
	SetHighColor(lines);
	StrokeLine(BPoint(bounds.left, bounds.top + 12), BPoint(bounds.right, bounds.top + 12));
	SetFont(be_bold_font);
	SetFontSize(10);
}

void TMTitleView::MouseDown(BPoint where)
{
	diag_printf(" TMonatView MouseDown pressed\n");
	diag_printf(" (%.1f, %.1f)\n", double(where.x), double(where.y));
}
