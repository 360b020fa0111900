#ifndef ICAL_IMPORT_H
#define ICAL_IMPORT_H

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EntryRef.h"
#include "EventForm.h"
#include "File.h"
#include "SupportDefs.h"

// The calendar import of the event editor view, over an EventForm.
//
// "Import" ('II4F'): set lfile and call ImportFromPlain(); the form takes the event the file
// holds, fields without a property keep their text. "Import Calendar" ('II4C'):
// SeparatFromCalendar() writes every VEVENT into a new event file of the events folder,
// each filled from an empty form and saved as the editor saves, and reports the count.
// The window answers the question "move DTEND into DTSTART ?" through fAsk and shows the
// final count through fInfo.
//
// What no event attribute holds comes in as near as it can, never later, and is counted in
// the final message: an alarm related to the end becomes the lead before the start that
// rings at or before it (the shortest lead when it falls at the start or after); a
// recurrence no rule string holds keeps the alarm of its first date; dates added (RDATE) are
// left to the user; a date left out (EXDATE) never rings when it is the event's one date or
// its rule's next ones, later left-out dates of a rule ring as the rule says; times outside
// the 4-byte time attributes (1902 to 2037) are not written, so such an event rings only by
// a rule.
class ICalImport {
public:
	explicit ICalImport(EventForm* form);

	void SeparatFromCalendar(const entry_ref* calendar);
	void ImportFromPlain();
	// ImportFromPlain on bytes already read.
	void ImportFromText(std::string_view bytes);
	void SegmentFromPlain(const char* keyword, int32 field, std::string* report);
	void IsoToUtf(std::string& text);
	void AddToDescription(const char* keyword, std::string* report);
	void ImportLook4Rule(std::string* report);
	void ImportLook4Alarm(std::string* report);
	bool SetAlarmMenu(const std::string* value);

	// The blocking two-button question; true for the first button ("Yes"). Unset: "No".
	std::function<bool(const char* question)> fAsk;
	// The information box; unset: AnyAlert.
	std::function<void(const char* text, const char* button)> fInfo;

	// The file ImportFromPlain reads; empty path: none.
	entry_ref lfile;
	// The text being imported, decoded and unfolded.
	std::string fBuffer;

	// Of the last SeparatFromCalendar: the platform paths of the event files written, and
	// how many of them repeat in a way no rule string holds (they keep their alarm before
	// the first date).
	std::vector<std::string> fWritten;
	int32 fNotHeld = 0;
	// Of them, how many add or leave out single dates (RDATE, EXDATE of today or later),
	// and how many have a time outside the 4-byte time attributes (1902 to 2037), kept
	// without it.
	int32 fDatesNotHeld = 0;
	int32 fOutOfRange = 0;

private:
	enum Where { OUTSIDE_PARTS, IN_ALARM, ANYWHERE };
	struct Value {
		std::string params;
		std::string text;
	};

	// ImportFromText on text already decoded to UTF-8.
	void ImportDecoded(std::string_view text);
	void FindParts();
	bool InPart(size_t position, bool alarmOnly) const;
	size_t FindProperty(std::string_view name, Where where, size_t from = 0) const;
	bool ValueAt(size_t position, size_t nameLength, Value* value, bool toLineEnd) const;
	bool TimeOf(const Value& value, time_t* instant) const;
	// Converts every time of the calendar that names a zone, a zone at a time, for TimeOf.
	void PrepareZoneTimes(std::string_view text);
	std::string StartText(time_t instant) const;
	void FinishEnd();
	void LookForDates();
	// The file name the SUMMARY of the event in fBuffer gives.
	std::string NameOf() const;
	status_t WriteSegment(const std::string& folder, const std::string& name,
		std::string_view segment, std::string* path, BFile* file);

	EventForm* fForm;
	// The calendar's PRODID is this program's own.
	bool fOwnCalendar = false;
	bool fOwnText = false;
	// Components inside the event (alarms, time zones): [begin, end) and whether an alarm.
	std::vector<std::pair<std::pair<size_t, size_t>, bool>> fParts;
	// Splitting a calendar: the form was reset for this event.
	bool fFreshForm = false;
	bool fEndSeen = false;
	// Splitting a calendar: per file name, the number to try next.
	std::unordered_map<std::string, int> fNextNumber;
	// Splitting a calendar: its times that name a zone, by zone and wall-clock time; not in
	// the zone when the database does not know it.
	struct ZoneTime {
		bool inZone = false;
		time_t instant = 0;
	};
	std::unordered_map<std::string, ZoneTime> fZoneTimes;
};

#endif
