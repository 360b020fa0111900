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
	RasterSet(raster, 8 + days, 'x');
}

// Daily events cover every day from start to end; months are compared without their year,
// so a span across the year end shows only in its first and last month.
bool MarkSpan(char* raster, const EvCLink::LocalDay& start, const EvCLink::LocalDay& end,
	int month, int year, int days)
{
	const bool bothAfter = start.year > year && end.year > year;
	const bool bothBefore = start.year < year && end.year < year;
	const bool reversed = start.year > year && end.year < year;
	if (bothAfter || bothBefore || reversed || !(start.month <= month || month <= end.month))
		return false;
	bool visible = false;
	if (month == start.month) {
		RasterFill(raster, 7 + start.day, 38, '1');
		visible = true;
	}
	if (month == end.month) {
		RasterFill(raster, 8, 7 + end.day, '1');
		visible = true;
	}
	if (start.month < month && month < end.month) {
		RasterFill(raster, 7, 38, '1');
		visible = true;
	}
	if (month == start.month && month == end.month) {
		RasterReset(raster);
		visible = true;
		if (end.day < start.day)
			diag_printf("MEMSET ERROR\n");
		else
			RasterFill(raster, 7 + start.day, 7 + end.day, '1');
	}
	if (month + 1 == end.month && end.day < 7)
		RasterFill(raster, 8 + days, 7 + days + end.day, '4');
	if (month + 1 < end.month)
		RasterFill(raster, 8 + days, 14 + days, '9');
	return visible;
}

EvCLink::LocalDay DayOf(time_t moment)
{
	const Datum date(moment);
	return {date.jahr, date.monat, date.tag, date.yday};
}

}  // namespace

void EvCLink::PokeDays(const Datum* shown)
{
	if (shown == nullptr)
		return;
	const int month = shown->monat;
	const int year = shown->jahr;
	const int days = TagePerMonat(month - 1, year);
	if (fDaysOf[0] != sTime || fDaysOf[1] != eTime || fDaysOf[2] != naTime) {
		fStartDay = DayOf(sTime);
		fEndDay = DayOf(eTime);
		fNextDay = DayOf(naTime);
		fDaysOf[0] = sTime;
		fDaysOf[1] = eTime;
		fDaysOf[2] = naTime;
	}
	const LocalDay& start = fStartDay;
	const LocalDay& end = fEndDay;
	char* raster = m_raster;
	switch (ru_grp) {
		case RULE_WEEKLY:
			if (month < start.month && month > end.month) {
				diag_printf(" falscher Monat\n");
				ev_visib = 0;
				break;
			}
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
				RasterSet(raster, 7 + fNextDay.day, '1');
			ev_visib = inRule ? 1 : 0;
			break;
		}
		case RULE_DAILY:
			ClearMonth(raster, days);
			ev_visib = MarkSpan(raster, start, end, month, year, days) ? 1 : 0;
			break;
		default: {
			ClearMonth(raster, days);
			// Day numbers of the year, as FutureDays counts them.
			int ahead = start.yday - shown->yday;
			if (start.year == shown->jahr + 1)
				ahead += 365;
			if (ahead >= 1 && ahead <= 6 && start.day <= 4)
				RasterSet(raster, 7 + days + start.day, '1');
			const bool here = start.month == month && start.year == year;
			if (here)
				RasterSet(raster, 7 + start.day, '1');
			ev_visib = here ? 1 : 0;
			break;
		}
	}
}
