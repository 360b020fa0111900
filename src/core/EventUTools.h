#ifndef EVENT_U_TOOLS_H
#define EVENT_U_TOOLS_H

// The event core in one include: dates, event files, rules, alarm values, scans, watcher
// state, the next-events window and the hand-offs.
#if __has_include("Datum.h")
#include "Datum.h"
#endif
#if __has_include("EventFile.h")
#include "EventFile.h"
#endif
#if __has_include("EventRules.h")
#include "EventRules.h"
#endif
#if __has_include("AlarmValues.h")
#include "AlarmValues.h"
#endif
#if __has_include("GlobalDateFormat.h")
#include "GlobalDateFormat.h"
#endif
#if __has_include("EvCLink.h")
#include "EvCLink.h"
#endif
#if __has_include("AlarmScans.h")
#include "AlarmScans.h"
#endif
#if __has_include("WatcherState.h")
#include "WatcherState.h"
#endif
#include "TerminView.h"
#if __has_include("DeskbarCheck.h")
#include "DeskbarCheck.h"
#endif
#include "AnyAlert.h"
#include "BootScript.h"
#include "MailHandOff.h"
#include "HandOffs.h"
#include "NextWindow.h"
#include "AboutWindow.h"

#endif
