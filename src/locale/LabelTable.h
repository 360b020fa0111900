#ifndef ORV_LABEL_TABLE_H
#define ORV_LABEL_TABLE_H

#include "SupportDefs.h"

// The built-in English labels, addressed by number. The indices are fixed: every
// program and every language file relies on them.
constexpr int32 kLabelCount = 180;

// kLabelCount texts followed by a null entry, so the table can be handed over as a
// null-terminated list.
extern const char* const eLabel[kLabelCount + 1];

// The rows that code asks for by name.
constexpr int32 kLabelNewEvent = 1;  // "New Event"
constexpr int32 kLabelAbout = 13;  // "About"
constexpr int32 kLabelOpenQuery = 15;  // "Open Query"
constexpr int32 kLabelDone = 28;  // "Done"
constexpr int32 kLabelChange = 29;  // "Change"
constexpr int32 kLabelBootScript = 31;  // "Start via UserBootscript"
constexpr int32 kLabelRemoveFromDeskbar = 33;  // "Remove from deskbar"
constexpr int32 kLabelOnWorkspace = 37;  // "open on Workspace"
constexpr int32 kLabelRescan = 38;  // "ReScan Events"
constexpr int32 kLabelCountdown = 39;  // "Countdown"
constexpr int32 kLabelSkip = 53;  // "Skip"
constexpr int32 kLabelCancel = 54;  // "Cancel"
// 75 to 86: "Jan." to "Dec.".
constexpr int32 kLabelJanuaryShort = 75;
constexpr int32 kLabelThanksTo = 107;  // "Thanks to"
constexpr int32 kLabelItemsToday = 109;  // " Items today"
constexpr int32 kLabelNothingToDo = 111;  // "nothing to do.."
constexpr int32 kLabelEventStandby = 112;  // "Event standby.."
constexpr int32 kLabelEventGone = 113;  // "..Event is gone"
constexpr int32 kLabelNoNeedToSave = 115;  // "Not need to save this one!"
// 120 to 125: "Active", "Idle", "Url", "Mail", "Rule", "Warn", in the order of the queries.
constexpr int32 kLabelQueryActive = 120;
constexpr int32 kLabelQueryWarn = 125;
constexpr int32 kLabelCurrent = 154;  // "current"
constexpr int32 kLabelUseNoise = 165;  // "Use Noise"

// The current text of label `nr` in the process-wide catalogue; "-nf-" for an index
// outside the catalogue's label list, and while that list is still empty.
const char* getLabel(int nr);
// A text outside the numbered labels, translated by its English wording.
const char* getLabel(const char* text);

#endif
