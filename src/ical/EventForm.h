#ifndef EVENT_FORM_H
#define EVENT_FORM_H

#include <ctime>
#include <string>

#include "SupportDefs.h"

// The part of the event editor view's state that the calendar import fills and the export
// reads, under the view's own names. TEventView copies its fields into an EventForm before
// PrintToFile and takes them back after ImportFromPlain (fField[n] to its text field n, fDesc
// to the description view, sAlarm and fAlarmMarked to the alarm menu, fRuleInfo and
// fStripState to the status strip); EventFormWriter saves one as an event file the way the
// view's Save does.
struct EventForm {
	// 0 summary, 1 description, 2 group, 3 start, 4 end, 5 location, 6 category; the start
	// and end as the view shows them (style 1 in fDateFormat).
	std::string fField[7];
	// The description view's text, which wins over field 1 on save.
	std::string fDesc;
	// One of the alarm texts "None" .. "Rule".
	std::string sAlarm = "None";
	std::string sExRule;
	// 0 none, 1 later today, 2 later day, 3 passed, 4 follows the rule.
	int32 fAlarmState = 0;
	// The marked entry of the alarm menu, or -1 for none.
	int32 fAlarmMarked = 0;
	// What the status strip shows: the rule text and the state.
	std::string fRuleInfo;
	int32 fStripState = 0;
	// The start and end as last taken over from their fields, to the second.
	time_t fExec = 0;
	time_t fEnd = 0;
	// A rule alarm's next moment when the calendar left the rule's next occurrence out; 0
	// for the rule's own.
	time_t fRuleNext = 0;
	bool WithUrl = false;
	bool WithMail = false;
	std::string fExtd = "-u-m--";
	// The iCalendar UID (kept in EVENT:UID), empty until one is known.
	std::string fUid;
	// The view's date order (0 YMD, 1 MDY, 2 DMY).
	int32 fDateFormat = 0;
};

#endif
