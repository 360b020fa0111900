#ifndef ICAL_RULE_H
#define ICAL_RULE_H

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Recurrences between iCalendar RRULE values and rule strings.

// What an RRULE becomes as a rule string.
struct RuleFromRRule {
	enum Kind {
		// `rule` holds the rule string.
		HELD,
		// The rule grammar cannot express it (an interval above 1, the last weekday of a
		// month, yearly on weekdays, hours ...).
		NOT_HELD,
		// Its UNTIL lies before now: nothing is left to ring.
		ENDED
	};
	Kind kind = NOT_HELD;
	std::string rule;
};

// The RRULE value (without "RRULE:"), for an event starting at `start` (local time), with
// `now` for UNTIL. Months, days and weekdays the RRULE leaves out come from the start, and
// so does the time unless one BYHOUR and at most one BYMINUTE give it.
RuleFromRRule RuleStringFromRRule(std::string_view rrule, time_t start, time_t now);

// The RRULE value for a rule string of the grammar; nothing for a string that is not one.
std::optional<std::string> RRuleFromRuleString(std::string_view rule);

#endif
