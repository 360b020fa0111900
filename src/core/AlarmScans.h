#ifndef ALARM_SCANS_H
#define ALARM_SCANS_H

#include "SupportDefs.h"

class BList;

// The main scan. Empties `list` (deleting its EvCLink records), brings every event's
// alarm state up to date and refills the list with the alarms still to come today and
// those whose reference moment lies within the next 24 hours; with sortUp sorted by second
// of the day (stable); each record carries its event's EVENT:Location. With showBox it shows
// a summary box.
//
// Every event file found by the query is judged; an unreadable or odd file is skipped
// without stopping the scan. An alarm without EVENT:tStart has no moment to ring at: a rule
// event is judged by EVENT:NextA alone, any other such event is skipped and keeps its state.
//
// When the query cannot run (the volume's index cannot be used) the scan returns its status
// and changes nothing: the list keeps the alarms it had, no state is written; with showBox
// the box carries the system's text of the failure instead of the summary.
// `found`, when given, receives the number of event files the query found.
// Each record carries its alarm's instant. With `dueSince` not negative the list also
// holds the alarms judged passed whose instant lies from `dueSince` up to now: a watcher
// that checked up to then has still to ring them.
status_t AllEventInAlert(BList* list, bool showBox, bool sortUp, size_t* found = nullptr,
	time_t dueSince = -1);

// Appends (without emptying) a record for every event whose alarm has come or passed,
// bringing every event's state up to date on the way. The query's status when it cannot run.
status_t AlarmEvents(BList* list);

// The number of user events whose EVENT:Warn contains "OOPS"; a negative status when the
// query cannot run.
int OopsEvents();

// Deletes the EvCLink records of a list and empties it.
void EmptyEventList(BList* list);

#endif
