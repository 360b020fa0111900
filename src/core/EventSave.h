#ifndef EVENT_SAVE_H
#define EVENT_SAVE_H

#include <ctime>
#include <optional>
#include <string>

#include "SupportDefs.h"

class BNode;

// Everything the editor's Save writes for one event. The editor view fills it from its form;
// the calendar import fills it from an imported event.
struct EventSaveData {
	std::string summary;
	// The visible description (the text view wins over field 1).
	std::string description;
	std::string location;
	std::string categorie;
	std::string group;
	std::string alarm = "None";
	std::string exRule;
	time_t start = 0;
	time_t end = 0;
	// The editor's alarm state: 0 no alarm .. 3 passed, 4 the alarm follows exRule.
	int32 alarmState = 0;
	// The next occurrence of exRule when the caller has it already: finding it is a search.
	std::optional<time_t> ruleAlert;
	// An iCalendar UID the file does not hold yet (one made at an export before the first
	// save), saved with the rest; empty: whatever the file holds stays.
	std::string uid;
};

// Writes the attributes of a saved event into node in the editor's order: the texts, Extd
// from the description, ExRule and Warn "wait" for a rule alarm (ExRule removed otherwise),
// the times, and NextA: the next occurrence of the rule, or the start minus the lead time;
// removed for state 0. The first failing write's status; the other writes still happen.
// `fresh`: the node is a new file that holds none of these yet, so nothing needs removing.
status_t SaveEventAttributes(BNode* node, const EventSaveData& data, bool fresh = false);

#endif
