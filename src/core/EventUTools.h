#ifndef EVENT_U_TOOLS_H
#define EVENT_U_TOOLS_H

// The event core in one include: dates, event files, rules, alarm values, scans, watcher
// state, the next-events window and the hand-offs.
#include "Datum.h"
#include "EventFile.h"
#include "EventRules.h"
#include "AlarmValues.h"
#include "GlobalDateFormat.h"
#include "EvCLink.h"
#include "AlarmScans.h"
#include "WatcherState.h"
#include "TerminView.h"
#include "DeskbarCheck.h"
#include "AnyAlert.h"
#include "BootScript.h"
#include "MailHandOff.h"
#include "HandOffs.h"
#include "NextWindow.h"
#include "AboutWindow.h"

#endif
