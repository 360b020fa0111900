#ifndef ALARM_VALUES_H
#define ALARM_VALUES_H

#include <ctime>

#include "SupportDefs.h"

// Alarm texts as stored in EVENT:Alarm, indexed by alarm number, then an empty end marker.
inline constexpr const char* A_times[14] = {
	"None", "PT5M", "PT10M", "PT15M", "PT30M", "PT1H", "PT2H", "PT3H", "PT6H", "PT1D", "PT2D",
	"Rule", "Error", ""};

// Alarm states; stored in EVENT:Warn as "idle", "wait", "next", "OOPS".
enum {
	ALARM_NONE = 0,
	ALARM_LATER_TODAY = 1,
	ALARM_LATER_DAY = 2,
	ALARM_DUE = 3
};

// Lead time in seconds of an alarm text (exact match); 0 for "None", "Rule" and unknown texts.
long AlarmOffset(const char* text);

// The alarm state of an alarm whose reference moment (the start, or the next alarm of a
// rule) is written in startText, read in the process-wide date order. alarmSecs receives
// the alarm's second of the day (the lead time itself when the start is three days or more
// ahead), alarmDays its distance in days from today; either may be null, and neither is
// written for "None" or a start on an earlier day.
long AlarmValue(const char* startText, const char* alarm, unsigned long* alarmSecs,
	long* alarmDays);
// The same with the start text read in the given date order.
long AlarmValue(const char* startText, const char* alarm, unsigned long* alarmSecs,
	long* alarmDays, int32 order);
// The same for the reference instant itself, to its second: a text holds only the minute.
long AlarmValueAt(time_t reference, const char* alarm, unsigned long* alarmSecs,
	long* alarmDays);

// The instant an alarm with reference moment `reference` rings at: the lead time before it,
// and for a lead of whole days the same wall time as many days before (the first instant
// after it when the clock change skips that time), as AlarmValue counts them.
time_t AlarmMoment(time_t reference, const char* alarm);

#endif
