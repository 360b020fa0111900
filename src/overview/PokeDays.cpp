/*
 * Turns an event's rule group and dates into marks on its day raster for the shown month and sets
 * ev_visib to tell whether the event shows there. Weekly and monthly events keep the marks already
 * in the raster, while the other groups clear the month and write their own. Positions past the
 * month's end can carry marks for the first days of the next one.
 */
#include "EvCLink.h"

#include "Datum.h"
#include "DayRaster.h"
#include "Diagnostics.h"
#include "EventRules.h"

namespace {

// 7..38 "0" and the end-of-month mark.
void ClearMonth(char* raster, int days)
{
	RasterFill(raster, 7, 38, '0');
	// Day d stands at 7 + d, so the mark lands right behind the last day: position 38 for 30 days,
	// 39 for 31.
	RasterSet(raster, 8 + days, 'x');
}

// Daily events cover every day from start to end; months are compared without their year,
// so a span across the year end shows only in its first and last month.
bool MarkSpan(char* raster, const Datum& start, const Datum& end, int month, int year, int days)
{
	const bool bothAfter = start.jahr > year && end.jahr > year;
	const bool bothBefore = start.jahr < year && end.jahr < year;
	const bool reversed = start.jahr > year && end.jahr < year;
	if (bothAfter || bothBefore || reversed || !(start.monat <= month || month <= end.monat))
		return false;
	bool visible = false;
	if (month == start.monat) {
		RasterFill(raster, 7 + start.tag, 38, '1');
		visible = true;
	}
	if (month == end.monat) {
		RasterFill(raster, 8, 7 + end.tag, '1');
		visible = true;
	}
	if (start.monat < month && month < end.monat) {
		RasterFill(raster, 7, 38, '1');
		visible = true;
	}
	if (month == start.monat && month == end.monat) {
		// For a span from the 10th to the 12th the fills above have marked 17..38 and 8..19, so
		// the raster is reset before 17..19 is set.
		RasterReset(raster);
		visible = true;
		if (end.tag < start.tag)
			diag_printf("MEMSET ERROR\n");
		else
			RasterFill(raster, 7 + start.tag, 7 + end.tag, '1');
	}
	if (month + 1 == end.monat && end.tag < 7)
		RasterFill(raster, 8 + days, 7 + days + end.tag, '4');
	if (month + 1 < end.monat)
		RasterFill(raster, 8 + days, 14 + days, '9');
	return visible;
}

}  // namespace

void EvCLink::PokeDays(const Datum* shown)
{
	if (shown == nullptr)
		return;
	const int month = shown->monat;
	const int year = shown->jahr;
	const int days = TagePerMonat(month - 1, year);
	const Datum start(sTime);
	const Datum end(eTime);
	char* raster = m_raster;
	switch (ru_grp) {
		case RULE_WEEKLY:
			if (month < start.monat && month > end.monat) {
				diag_printf(" falscher Monat\n");
				ev_visib = 0;
				break;
			}
			// With 30 days, position 38 (the 1st) takes over position 31 (the 24th), the same
			// weekday seven days earlier.
			if (ev_visib == 1) {
				// The first days of the next month repeat the last week of this one.
				for (int k = 0; k < 7; k++)
					RasterSet(raster, 7 + days + k, raster[days + k]);
			}
			ev_visib = 1;
			break;
		case RULE_MONTHLY:
			break;
		case RULE_YEARLY: {
			ClearMonth(raster, days);
			const bool inRule = IsMonatInRule(ru_str.c_str(), month) != 0;
			if (inRule)
				RasterSet(raster, 7 + Datum(naTime).tag, '1');
			ev_visib = inRule ? 1 : 0;
			break;
		}
		case RULE_DAILY:
			ClearMonth(raster, days);
			ev_visib = MarkSpan(raster, start, end, month, year, days) ? 1 : 0;
			break;
		default: {
			ClearMonth(raster, days);
			const int ahead = FutureDays(shown, &start);
			// With 30 days, an event on the 3rd of the next month goes to position 40.
			if (ahead >= 1 && ahead <= 6 && start.tag <= 4)
				RasterSet(raster, 7 + days + start.tag, '1');
			const bool here = start.monat == month && start.jahr == year;
			if (here)
				RasterSet(raster, 7 + start.tag, '1');
			ev_visib = here ? 1 : 0;
			break;
		}
	}
}
