#ifndef WATCHER_STATE_H
#define WATCHER_STATE_H

#include <ctime>

#include "SupportDefs.h"

class BNode;

// Writes the alarm state (0 idle, 1 wait, 2 next, 3 OOPS) of an event file (any node, an
// open BFile included) into EVENT:Warn when it changed; state 3 gives the file the warning
// icon, every other state removes the icon attributes. The third argument has no effect.
void SetWatcherState(BNode* file, long state, bool unused = false);

// After a rule event's alarm at `rungAt` has rung: its next alarm (EVENT:NextA, or the start
// for an event without one) becomes the rule's next occurrence, so that the next one rings
// too without the event being saved again. Nothing changes for an event that is no rule
// event, whose next alarm is another moment by now (saved anew), or whose rule has no later
// occurrence or rang its count of them (counted from the start). True when it wrote.
bool AdvanceRuleAlarm(BNode* file, time_t rungAt);

// "warn_today" of the watcher's settings file: warn at editor start about missed alarms.
void SetWarningState(bool on);
bool GetWarningState();

// "on_workspace": with write, stores value and returns it; otherwise the stored value, or
// value itself when none is stored.
long SGWorkspace(long value, bool write);

// "view_mode" of the editor's settings file, one byte under 'LONG': with write, stores
// the low byte and returns 0; otherwise the stored byte, 3 when missing.
long PageViewValue(long value, bool write);

// The settings files in "<user settings>/Orvane".
extern const char* const kWatcherSettingsFile;  // "VorivEvizori_settings"
extern const char* const kEditorSettingsFile;   // "Orvane_settings"

#endif
