#ifndef DESKBAR_CHECK_H
#define DESKBAR_CHECK_H

// True when the Deskbar holds the watcher's item "Tesvar", that is, when the watcher runs
// in the Deskbar. Every caller passes 0.
bool CheckDeskbar(long code);

// The editor's start-up check for alarms that passed while no watcher ran: without a
// watcher, one full scan brings every event's state up to date; with "warn_today" set, the
// saved query of missed alarms opens when there are any (always, when a watcher runs).
void CheckWatcherShutDown();

#endif
