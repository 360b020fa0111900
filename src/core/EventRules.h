#ifndef EVENT_RULES_H
#define EVENT_RULES_H

#include <cstdint>
#include <ctime>
#include <string>

#include "SupportDefs.h"

// Rule strings: "YM1 3 4 D1 15 10:00  #", "MD 0 2 D1 MO 10:00  #", "W1 MO WE 10:00  #",
// "D1 10:00  #". Readers find the pieces by searching for the tokens.

// Weekday codes of rule strings, index 0 = Sunday.
inline constexpr const char* S_DAYS[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Rule groups (ru_grp).
enum {
	RULE_YEARLY = 0,
	RULE_MONTHLY = 1,
	RULE_WEEKLY = 2,
	RULE_DAILY = 3
};

// GetNextRuleAlert's result when the rule has no occurrence in its window or is too short
// to be a rule (4 characters or fewer): the last moment that the 4-byte 'TIME' attribute
// holds, 2038-01-19 03:14:07 UTC. Stored as the next alarm it is always a later day, so it
// never fires and is never counted as missed.
inline constexpr time_t kNoRuleAlert = INT32_MAX;

// The pieces of a rule string as every reader cuts them.
struct RuleCuts {
	// RULE_YEARLY for anything that starts with none of "MD", "W1", "D1".
	int32 group = RULE_YEARLY;
	// "HH:MM" from two characters before the first ":"; "Err" when there is none before
	// position 2.
	std::string time = "Err";
	int hour = 0;
	int minute = 0;
	// After the first "D1" (else "W1") up to two characters before the first ":" (else up
	// to the first "#"), each word capitalised: " Mo We ".
	std::string dayPart;
	// Monthly: after "MD" up to the following "D1"; " - " without "MD".
	std::string weekList = " - ";
	// Yearly: after "YM1" up to the following "D1"; " - " without "YM1".
	std::string monthList = " - ";
	// After the last "#" when it stands at position 2 or later, otherwise 999.
	int32 count = 999;
};

RuleCuts CutRule(const char* rule);

// The next moment after now at which the rule falls due; an occurrence today counts while
// its moment is still to come (daily ones also at this very second).
// Depends on no date order: callers need not change Datum::fDFormat around the call.
// kNoRuleAlert when there is no occurrence.
time_t GetNextRuleAlert(const char* rule);
// The same from another moment than now, e.g. the occurrence after a left-out one.
time_t GetNextRuleAlertAfter(const char* rule, time_t after);

// Position of " month " in the rule before its first "D1" (cut only when "D1" stands at
// position 1 or later); 0 when it does not occur.
int IsMonatInRule(const char* rule, int month);

#endif
