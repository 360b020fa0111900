/*
 * Cuts an event's rule text into its parts and searches the calendar for the first moment that
 * fits them. CutRule finds the parts by markers such as "MD", "D1" and "YM1", and
 * GetNextRuleAlertAfter then tries one day after another, up to a limit set by the rule's group.
 * GetNextRuleAlert is the same search starting from the current time. When nothing fits, the
 * caller gets kNoRuleAlert.
 */
#include "EventRules.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Datum.h"
#include "Diagnostics.h"
#include "OS.h"

namespace {

const char* const kWeekdayTokens[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

// A decimal number as atoi reads it, clamped instead of overflowing.
int ReadInt(const std::string& text)
{
	// Leading blanks are skipped and text without a number gives 0, so the day part " 15 " reads
	// as 15.
	long value = strtol(text.c_str(), nullptr, 10);
	if (value > INT_MAX)
		return INT_MAX;
	if (value < INT_MIN)
		return INT_MIN;
	return int(value);
}

void CapitalizeEachWord(std::string& text)
{
	bool wordStart = true;
	for (char& c : text) {
		// The ctype functions need a non-negative value, which a plain char above 127 may not be.
		unsigned char u = static_cast<unsigned char>(c);
		if (isalpha(u)) {
			c = char(wordStart ? toupper(u) : tolower(u));
			wordStart = false;
		} else
			wordStart = true;
	}
}

// The text after `token` up to the first "D1" after it; only one character when no "D1"
// follows; " - " without the token.
std::string ListAfter(const std::string& rule, const char* token)
{
	size_t at = rule.find(token);
	if (at == std::string::npos)
		return " - ";
	size_t begin = at + strlen(token);
	size_t end = rule.find("D1", begin);
	if (end == std::string::npos)
		return rule.substr(begin, 1);
	return rule.substr(begin, end - begin);
}

// Today's occurrence counts while its moment is still to come, to the second.
bool StillToCome(const Datum& candidate, const Datum& now)
{
	return candidate.fxDay > now.fxDay
		|| (candidate.fxDay == now.fxDay && candidate.fSec > now.fSec);
}

bool ContainsMonth(const std::string& list, int month)
{
	char key[16];
	// The blanks on both sides keep month 1 from matching inside " 12 ".
	snprintf(key, sizeof(key), " %d ", month);
	return list.find(key) != std::string::npos;
}

}  // namespace

RuleCuts CutRule(const char* text)
{
	RuleCuts cuts;
	const std::string rule = text != nullptr ? text : "";

	if (rule.compare(0, 2, "MD") == 0)
		cuts.group = RULE_MONTHLY;
	else if (rule.compare(0, 2, "W1") == 0)
		cuts.group = RULE_WEEKLY;
	else if (rule.compare(0, 2, "D1") == 0)
		cuts.group = RULE_DAILY;

	size_t colon = rule.find(':');
	if (colon != std::string::npos && colon >= 2) {
		// With the colon at 2 or later the piece holds at least three characters, so cutting the
		// minutes at 3 cannot throw; missing minutes read as 0.
		cuts.time = rule.substr(colon - 2, 5);
		cuts.hour = ReadInt(cuts.time.substr(0, 2));
		cuts.minute = ReadInt(cuts.time.substr(3, 2));
	}

	// "YM1 3 6 D1 15 08:30" gives the day part " 15 ", the month list " 3 6 " and the time
	// "08:30".
	size_t marker = rule.find("D1");
	if (marker == std::string::npos)
		marker = rule.find("W1");
	if (marker != std::string::npos) {
		size_t begin = marker + 2;
		size_t end;
		if (colon != std::string::npos)
			end = colon >= 2 ? colon - 2 : 0;
		else {
			end = rule.find('#');
			if (end == std::string::npos)
				end = rule.size();
		}
		if (end > begin)
			cuts.dayPart = rule.substr(begin, end - begin);
		CapitalizeEachWord(cuts.dayPart);
	}

	cuts.weekList = ListAfter(rule, "MD");
	cuts.monthList = ListAfter(rule, "YM1");

	size_t hash = rule.rfind('#');
	if (hash != std::string::npos && hash >= 2)
		cuts.count = ReadInt(rule.substr(hash + 1));
	return cuts;
}

time_t GetNextRuleAlert(const char* rule)
{
	return GetNextRuleAlertAfter(rule, real_time_clock());
}

time_t GetNextRuleAlertAfter(const char* rule, time_t after)
{
	if (rule == nullptr || strlen(rule) <= 4) {
		diag_printf("GetNextRuleAlert: no rule [%s]\n", rule != nullptr ? rule : "");
		return kNoRuleAlert;
	}
	const RuleCuts cuts = CutRule(rule);
	const int dayNumber = ReadInt(cuts.dayPart);

	const Datum now(after);

	struct tm base = now.tmZgr;
	base.tm_hour = cuts.hour;
	base.tm_min = cuts.minute;
	base.tm_sec = 0;
	int window;
	switch (cuts.group) {
		case RULE_MONTHLY:
			// Day 0 plus the first offset is the 1st of this month: weekdays must be counted from
			// there, even those already past. 63 days cover this month and the whole next one.
			base.tm_mday = 0;
			window = 63;
			break;
		case RULE_WEEKLY:
			// The first offset brings this back to today, so earlier days are not tried.
			base.tm_mday -= 1;
			window = 15;
			break;
		case RULE_DAILY:
			base.tm_mday -= 1;
			window = 10;
			break;
		default:
			base.tm_mday = 0;
			window = 380;
			break;
	}

	int counter = 0;
	int32 lastMonth = 0;
	int32 lastYear = now.jahr;
	int offset = 0;
	for (int tried = 0; tried < window; tried++) {
		offset++;
		// Each candidate is built afresh from the rule's wall-clock time, so a daylight-saving
		// change on the way neither shifts the hour nor carries a shift on to later days.
		struct tm parts = base;
		parts.tm_mday += offset;
		parts.tm_isdst = -1;
		const time_t moment = mktime_b(&parts);
		const Datum candidate(moment);
		const char* token = candidate.wday >= 0 && candidate.wday < 7
			? kWeekdayTokens[candidate.wday] : "";

		switch (cuts.group) {
			case RULE_MONTHLY:
				if (cuts.dayPart.find(token) != std::string::npos) {
					counter++;
					// The first matching day of a month gets number 0, the second 1, and so on.
					// January is not above December, so the change of year needs its own reset
					// below.
					if (candidate.monat > lastMonth) {
						counter = 0;
						lastMonth = candidate.monat;
					}
					if (candidate.jahr > lastYear) {
						counter = 0;
						lastMonth = candidate.monat;
						lastYear = candidate.jahr;
					}
					if (cuts.weekList.find(char('0' + counter)) != std::string::npos) {
						if (StillToCome(candidate, now))
							return candidate.zeit;
						diag_printf("[gone] %s\n", candidate.Styled(2, DATE_ORDER_YMD).c_str());
					}
				}
				break;
			case RULE_WEEKLY:
				if (cuts.dayPart.find(token) != std::string::npos && StillToCome(candidate, now))
					return candidate.zeit;
				break;
			case RULE_DAILY:
				// A moment equal to now still counts here, unlike in StillToCome.
				if (!(candidate.fxDay == now.fxDay && candidate.fSec < now.fSec))
					return candidate.zeit;
				break;
			default: {
				const bool inList = ContainsMonth(cuts.monthList, candidate.monat);
				if (inList && candidate.tag == dayNumber) {
					if (StillToCome(candidate, now))
						return candidate.zeit;
					diag_printf("[gone] %s\n", candidate.Styled(2, DATE_ORDER_YMD).c_str());
				}
				// Jumps from the 1st of an unlisted month to its 29th, counting the increment at
				// the loop's top. In a 28-day February that is March 1, so no month's first day is
				// missed. The window counts tries, not days, so these jumps extend the reach.
				if (!inList && candidate.tag == 1)
					offset += 27;
				break;
			}
		}
	}
	diag_printf("GetNextRuleAlert: no occurrence of [%s]\n", rule);
	return kNoRuleAlert;
}

int IsMonatInRule(const char* text, int month)
{
	std::string rule = text != nullptr ? text : "";
	size_t marker = rule.find("D1");
	// Cut off so that a day number is not taken for a month. The result is the position of the
	// match, 5 for month 6 in "YM1 3 6 D1 15", and 0 when there is none.
	if (marker != std::string::npos && marker >= 1)
		rule.erase(marker);
	char key[16];
	snprintf(key, sizeof(key), " %d ", month);
	size_t at = rule.find(key);
	return at == std::string::npos ? 0 : int(at);
}
