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
void AllEventInAlert(BList* list, bool showBox, bool sortUp);

// Appends (without emptying) a record for every event whose alarm has come or passed,
// bringing every event's state up to date on the way.
void AlarmEvents(BList* list);

// The number of user events whose EVENT:Warn contains "OOPS".
int OopsEvents();

// Deletes the EvCLink records of a list and empties it.
void EmptyEventList(BList* list);

#endif
