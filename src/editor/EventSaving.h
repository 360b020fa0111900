#ifndef EVENT_SAVING_H
#define EVENT_SAVING_H

#include "EventSave.h"
#include "SupportDefs.h"

// Saves the event into the file at `path` (a platform path) as one step: a new file beside
// it gets the old file's contents and other attributes, then the event's attributes, and
// replaces the old file. When anything fails the old file stays as it was, so no reader
// ever sees half of a save. B_BAD_VALUE, with nothing written, when a moment does not fit
// the 4-byte time attribute. A link is followed: the file it leads to is replaced.
status_t SaveEventReplacing(const char* path, const EventSaveData& data);

// Whether the start, the end and the next alarm fit the 4-byte time attribute.
bool FitsTimeAttributes(const EventSaveData& data);

// The moment written as the next alarm, and whether one is written at all.
bool NextAlarmOf(const EventSaveData& data, time_t* moment);

#endif
