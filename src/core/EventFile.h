#ifndef EVENT_FILE_H
#define EVENT_FILE_H

#include <ctime>
#include <string>

#include "SupportDefs.h"

class BEntry;
class BNode;

// An event is a file of this type whose data are its attributes.
inline constexpr const char* EVENT_MIME_TYPE = "text/x-Orvane";

// Text attributes ('CSTR', text and terminating zero).
inline constexpr const char* E_SUMMARY = "EVENT:Summary";
inline constexpr const char* E_DESCRIPTION = "EVENT:Description";
inline constexpr const char* E_LOCATION = "EVENT:Location";
inline constexpr const char* E_CATEGORIE = "EVENT:Categorie";
inline constexpr const char* E_GROUP = "EVENT:Group";
inline constexpr const char* E_ALARM = "EVENT:Alarm";
inline constexpr const char* E_EXRULE = "EVENT:ExRule";
inline constexpr const char* E_WARN = "EVENT:Warn";
inline constexpr const char* E_EXTD = "EVENT:Extd";
// The iCalendar UID the event was imported with or first exported under.
inline constexpr const char* E_UID = "EVENT:UID";
// Time attributes ('TIME', signed 32-bit seconds since the epoch, little-endian, 4 bytes).
inline constexpr const char* E_STIME = "EVENT:tStart";
inline constexpr const char* E_ETIME = "EVENT:tEnd";
inline constexpr const char* E_NEXTA = "EVENT:NextA";
// Index names the editor creates although no event file carries them.
inline constexpr const char* E_START_INDEX = "EVENT:Start";
inline constexpr const char* E_END_INDEX = "EVENT:End";

// EVENT:Warn by alarm state 0..3.
inline constexpr const char* W_STATES[4] = {"idle", "wait", "next", "OOPS"};

// EVENT:Extd: "-U-M--" with U for a link ("http:") and M for attendees ("ATTENDEE") in the
// description, lower case without.
inline constexpr const char* E_EXTD_DEFAULT = "-u-m--";
std::string ExtdFlags(const char* description);

// Writes text as 'CSTR' with its terminating zero.
status_t WriteTextAttr(BNode* node, const char* name, const char* text);
// Reads a 'CSTR' attribute whole (up to its first zero byte), always as one value that a
// writer wrote, never pieced from two. B_BAD_TYPE for another type; the status of the
// lookup when it is missing.
status_t ReadTextAttr(const BNode* node, const char* name, std::string* text);

// Writes a 'TIME' attribute in its 4-byte form; a moment that does not fit in a signed
// 32-bit count gives B_BAD_VALUE and writes nothing.
status_t WriteTimeAttr(BNode* node, const char* name, time_t moment);
// Reads a 'TIME' attribute in its 4-byte form or the 8-byte form of 64-bit tools (both
// little-endian). B_BAD_TYPE for another type, B_BAD_DATA for any other size.
status_t ReadTimeAttr(const BNode* node, const char* name, time_t* moment);

// True when the entry lies inside the user's home folder (the folder itself or below it).
bool IsUserEvent(const BEntry* entry);
// The same for a normalised platform path, for callers that hold no entry. A save's
// temporary is no event of the user's.
bool IsUserEventPath(const char* path);

#endif
