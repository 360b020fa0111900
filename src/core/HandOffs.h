#ifndef HAND_OFFS_H
#define HAND_OFFS_H

#include <string>

#include "BootScript.h"
#include "MailHandOff.h"
#include "SupportDefs.h"

class BMessage;
struct entry_ref;

// The file manager; every file, folder and query is opened by starting it with the path.
extern const char* const kTrackerPath;  // "/boot/system/Tracker"

// The message code of the export's save panel, '4exp'.
constexpr uint32 kExportMessage = (uint32('4') << 24) | (uint32('e') << 16)
	| (uint32('x') << 8) | uint32('p');

// The kinds OpenQuery takes; callers pass the numbers, so they stay as they are.
constexpr int kQueryActive = 1;  // Ev_Aktiv, also for every kind not listed
constexpr int kQueryIdle = 2;  // Ev_Idle
constexpr int kQueryUrl = 3;  // Ev_Url
constexpr int kQueryMail = 4;  // Ev_Mail
constexpr int kQueryRule = 5;  // Ev_Rule
constexpr int kQueryWarn = 6;  // Ev_Warn
constexpr int kQueryFile = 40;  // the given file
constexpr int kQueryPeople = 80;  // the people folder
constexpr int kQueryStyledEdit = 83;
constexpr int kQueryTime = 84;  // the Time preferences

// Opens the kind's query, file, folder or program in the file manager.
void OpenQuery(int kind, entry_ref* file);

// The path OpenQuery hands the file manager for a kind ("" when there is none).
std::string QueryTargetPath(int kind, const entry_ref* file);

// Starts the editor on a new event, through the file manager.
void OpenForNewEvent();

// Starts the watcher unless its Deskbar item is there.
void WatcherStarten();

// The first "http:" link of a text, cut at the first line feed, carriage return and blank
// that stand after its seventh character; "" when the text holds none.
std::string LinkOfText(const char* text);

// Opens the first link of a text in the web browser.
void OpenThisUrl(const char* text, bool alert);

// Writes the "savetext" of the export's save-panel message into the chosen file.
void ExportStarten(BMessage* msg);

#endif
