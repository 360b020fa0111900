#include "AlarmValues.h"

#include <cstring>

#include "Datum.h"
#include "Diagnostics.h"
#include "OS.h"

namespace {

const long kLeadTimes[12] = {0, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 86400, 172800, 0};

long Classify(const Datum& start, const char* alarm, unsigned long* alarmSecs, long* alarmDays)
{
	const time_t nowTime = real_time_clock();
	const Datum now(nowTime);
	long off = AlarmOffset(alarm);

	// Calendar days, not the difference of day keys: across a year end that difference is
	// some 7635 and would push an alarm due tonight off the list of the coming day.
	long days = DaysBetween(&now, &start);
	const long long secs = (long long)start.zeit - (long long)now.zeit;
	if (days < 0)
		return ALARM_DUE;
	if (secs >= 259200) {
		if (alarmSecs != nullptr)
			*alarmSecs = (unsigned long)off;
		if (alarmDays != nullptr)
			*alarmDays = days;
		return ALARM_LATER_DAY;
	}

	long rest = long(start.fSec) - long(now.fSec);
	if (days > 1 && off == 172800) {
		days -= 2;
		off = 0;
	} else if (days > 0 && off == 86400) {
		days -= 1;
		off = 0;
	}
	// A lead of hours ends that long before the start's instant: over the zone's clock
	// change that is not the wall time as far back (which may not even exist).
	if (off != 0) {
		const Datum alarmAt(start.zeit - off);
		long wallSec = (long(start.fSec) - off) % 86400;
		if (wallSec < 0)
			wallSec += 86400;
		if (long(alarmAt.fSec) != wallSec) {
			days = DaysBetween(&now, &alarmAt);
			if (alarmSecs != nullptr)
				*alarmSecs = (unsigned long)alarmAt.fSec;
			if (alarmDays != nullptr)
				*alarmDays = days;
			if (days < 0 || (days == 0 && long(alarmAt.fSec) < long(now.fSec)))
				return ALARM_DUE;
			return days > 0 ? ALARM_LATER_DAY : ALARM_LATER_TODAY;
		}
	}
	rest -= off;
	if (rest < 0) {
		days -= 1;
		rest += 86400;
	}

	// A two-day lead not folded reaches back more than one day; keep a second of the day.
	long alarmSec = (long(start.fSec) - off) % 86400;
	if (alarmSec < 0)
		alarmSec += 86400;
	if (alarmSecs != nullptr)
		*alarmSecs = (unsigned long)alarmSec;
	if (alarmDays != nullptr)
		*alarmDays = days;

	const long hours = rest / 3600;
	const long minutes = (rest % 3600) / 60;
	const long seconds = rest % 60;
	if (hours < 0 || minutes < 0 || seconds < 0)
		return ALARM_DUE;
	if (days < 0)
		return ALARM_DUE;
	if (days > 0)
		return ALARM_LATER_DAY;
	return ALARM_LATER_TODAY;
}

}  // namespace

long AlarmOffset(const char* text)
{
	if (text == nullptr)
		return 0;
	for (int i = 0; i < 12; i++) {
		if (strcmp(text, A_times[i]) == 0)
			return kLeadTimes[i];
	}
	return 0;
}

long AlarmValue(const char* startText, const char* alarm, unsigned long* alarmSecs,
	long* alarmDays)
{
	if (alarm != nullptr && strcmp(alarm, "None") == 0) {
		diag_printf(" *no alarming! [out]\n");
		return ALARM_NONE;
	}
	const Datum start(startText);
	return Classify(start, alarm, alarmSecs, alarmDays);
}

long AlarmValue(const char* startText, const char* alarm, unsigned long* alarmSecs,
	long* alarmDays, int32 order)
{
	if (alarm != nullptr && strcmp(alarm, "None") == 0) {
		diag_printf(" *no alarming! [out]\n");
		return ALARM_NONE;
	}
	const Datum start = Datum::FromText(startText, order);
	return Classify(start, alarm, alarmSecs, alarmDays);
}

long AlarmValueAt(time_t reference, const char* alarm, unsigned long* alarmSecs,
	long* alarmDays)
{
	if (alarm != nullptr && strcmp(alarm, "None") == 0) {
		diag_printf(" *no alarming! [out]\n");
		return ALARM_NONE;
	}
	return Classify(Datum(reference), alarm, alarmSecs, alarmDays);
}

time_t AlarmMoment(time_t reference, const char* alarm)
{
	const long lead = AlarmOffset(alarm);
	time_t moment = reference - lead;
	if (lead == 0 || lead % 86400 != 0)
		return moment;
	const long wall = long(Datum(reference).fSec);
	long shift = wall - long(Datum(moment).fSec);
	if (shift > 43200)
		shift -= 86400;
	else if (shift < -43200)
		shift += 86400;
	moment += shift;
	if (long(Datum(moment).fSec) == wall)
		return moment;
	// The wall time does not exist that day: the clock jumps over it between `before`
	// (earlier) and `moment` (later); find the jump.
	time_t before = moment - (long(Datum(moment).fSec) - wall);
	while (moment - before > 1) {
		const time_t middle = before + (moment - before) / 2;
		if (long(Datum(middle).fSec) < wall)
			before = middle;
		else
			moment = middle;
	}
	return moment;
}
