#ifndef ICAL_EXPORT_H
#define ICAL_EXPORT_H

#include <ctime>
#include <string>

#include "EventForm.h"

class BNode;

// The iCalendar text of the event in the form, one VEVENT: start and end as local times
// (floating), the alarm as a trigger before the start or the rule as an RRULE with the
// exact rule string in X-ORVANE-RULE, texts escaped, lines folded at 75 octets. `now` is
// the DTSTAMP. A form without UID gets one made from the event and `now`.
std::string PrintToFile(const EventForm& form, time_t now);

// A new UID for the event in the form.
std::string NewEventUid(const EventForm& form, time_t now);

// Gives the form the UID kept in the event file's EVENT:UID, and keeps a new one there when
// the file has none, so that every export of an event carries the same UID.
void KeepExportUid(BNode* file, EventForm* form, time_t now);

#endif
