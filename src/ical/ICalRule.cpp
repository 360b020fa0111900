/*
 * Translates recurrences between RRULE values and the rule strings the events store. On the way
 * in, the RRULE is split into named parts, each understood part is taken out of the map, and a
 * part left over refuses the whole rule; what was taken is then written in one of the four forms
 * YM1, MD, W1 or D1. On the way out, the rule string is cut into tokens, checked against the same
 * four forms and spelled as an RRULE. Both directions refuse what they can't express exactly
 * instead of approximating it. The functions share no state, only the small parsers at the top.
 */
#include "ICalRule.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "Datum.h"
#include "EventRules.h"
#include "OS.h"

namespace {

// Empty pieces are dropped, so a trailing ";" or the two spaces before "#" in a rule string add no
// item, and callers may read the first character of each piece.
std::vector<std::string> Split(std::string_view text, char separator)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find(separator, start);
		if (end == std::string_view::npos)
			end = text.size();
		if (end > start)
			parts.emplace_back(text.substr(start, end - start));
		start = end + 1;
	}
	return parts;
}

// Changes only ASCII letters, so the result doesn't depend on the locale.
std::string Upper(std::string text)
{
	for (char& c : text) {
		if (c >= 'a' && c <= 'z')
			c = char(c - 'a' + 'A');
	}
	return text;
}

// A whole decimal number with an optional sign; nothing for anything else.
std::optional<long> Number(std::string_view text)
{
	// Nine characters at most keep the value below 1,000,000,000, which fits even a 32-bit long,
	// so the loop can't overflow.
	if (text.empty() || text.size() > 9)
		return std::nullopt;
	size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
	// A sign with no digit after it is not a number.
	if (i == text.size())
		return std::nullopt;
	long value = 0;
	for (; i < text.size(); i++) {
		if (text[i] < '0' || text[i] > '9')
			return std::nullopt;
		value = value * 10 + (text[i] - '0');
	}
	return text[0] == '-' ? -value : value;
}

// The index into S_DAYS is the weekday number used throughout here. The comparison is exact, so
// lower-case codes must go through Upper() first.
int WeekdayIndex(std::string_view code)
{
	for (int i = 0; i < 7; i++) {
		if (code == S_DAYS[i])
			return i;
	}
	return -1;
}

// One BYDAY item: "3TU" has ordinal 3, "-1FR" has ordinal -1, plain "MO" has 0.
struct ByDay {
	int ordinal = 0;  // 0: every such weekday
	int weekday = -1;
};

// The last two characters of an item are the weekday and whatever precedes them is the ordinal.
// One bad item refuses the list. Negative ordinals pass here; the callers decide whether a form
// can hold them.
std::optional<std::vector<ByDay>> ParseByDay(const std::string& value)
{
	std::vector<ByDay> days;
	for (const std::string& item : Split(value, ',')) {
		if (item.size() < 2)
			return std::nullopt;
		ByDay day;
		day.weekday = WeekdayIndex(std::string_view(item).substr(item.size() - 2));
		if (day.weekday < 0)
			return std::nullopt;
		if (item.size() > 2) {
			std::optional<long> ordinal = Number(std::string_view(item).substr(0, item.size() - 2));
			// An explicit 0 is refused because ordinal 0 stands for "every such weekday" in ByDay.
			if (!ordinal || *ordinal == 0)
				return std::nullopt;
			day.ordinal = int(*ordinal);
		}
		days.push_back(day);
	}
	if (days.empty())
		return std::nullopt;
	return days;
}

// One item that is no number or lies outside low to high refuses the whole list, which is how
// BYMONTHDAY=-1 ends as not held. Order and duplicates are kept, and a returned list has at least
// one number.
std::optional<std::vector<long>> ParseNumbers(const std::string& value, long low, long high)
{
	std::vector<long> numbers;
	for (const std::string& item : Split(value, ',')) {
		std::optional<long> number = Number(item);
		if (!number || *number < low || *number > high)
			return std::nullopt;
		numbers.push_back(*number);
	}
	if (numbers.empty())
		return std::nullopt;
	return numbers;
}

// An UNTIL value as an instant: UTC with "Z", local time otherwise; a date lasts its day.
std::optional<time_t> UntilInstant(const std::string& value)
{
	if (value.size() < 8)
		return std::nullopt;
	for (size_t i = 0; i < 8; i++) {
		if (value[i] < '0' || value[i] > '9')
			return std::nullopt;
	}
	struct tm parts = {};
	parts.tm_year = atoi(value.substr(0, 4).c_str()) - 1900;
	parts.tm_mon = atoi(value.substr(4, 2).c_str()) - 1;
	parts.tm_mday = atoi(value.substr(6, 2).c_str());
	// The last second of the day stands unless a time follows, so "20240131" still covers an
	// occurrence at 18:00 that day.
	parts.tm_hour = 23;
	parts.tm_min = 59;
	parts.tm_sec = 59;
	if (value.size() >= 15 && value[8] == 'T') {
		parts.tm_hour = atoi(value.substr(9, 2).c_str());
		parts.tm_min = atoi(value.substr(11, 2).c_str());
		parts.tm_sec = atoi(value.substr(13, 2).c_str());
	}
	// Lets the conversion work out whether daylight saving time applies on that date.
	parts.tm_isdst = -1;
	time_t instant = 0;
	// In "20240131T120000Z" the "Z" is at index 15, right after the six time digits.
	if (value.size() >= 16 && value[15] == 'Z') {
		if (zone_time_to_instant("UTC", &parts, &instant) != B_OK)
			return std::nullopt;
		return instant;
	}
	return mktime_b(&parts);
}

// Gives exactly five characters for an hour and minute in range, the only length
// RRuleFromRuleString() accepts for a time.
std::string TimeText(int hour, int minute)
{
	char text[8];
	snprintf(text, sizeof(text), "%02d:%02d", hour % 24, minute % 60);
	return text;
}

}  // namespace

// Each early return hands back `result` with its initial kind NOT_HELD, so a refusal needs no
// further marking. HELD is set only at the very end, once a rule string has been built.
RuleFromRRule RuleStringFromRRule(std::string_view rrule, time_t start, time_t now)
{
	RuleFromRRule result;
	std::map<std::string, std::string> parts;
	for (const std::string& item : Split(rrule, ';')) {
		const size_t equal = item.find('=');
		if (equal == std::string::npos || equal == 0)
			return result;
		std::string name = Upper(item.substr(0, equal));
		std::string value = item.substr(equal + 1);
		// The value may be the tail of a raw line, so a carriage return or blanks behind it are
		// cut off before comparing.
		while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
			value.pop_back();
		// A part given twice has no single meaning, so the rule is refused instead of one of them
		// winning.
		if (parts.count(name) != 0)
			return result;
		parts[name] = Upper(value);
	}
	// Reads a part and removes it from the map. Whatever remains after all the calls is a part
	// this function doesn't understand, so support for a new part has to take() it before the
	// check for leftovers.
	auto take = [&](const char* name) -> std::optional<std::string> {
		auto found = parts.find(name);
		if (found == parts.end())
			return std::nullopt;
		std::string value = found->second;
		parts.erase(found);
		return value;
	};

	const std::optional<std::string> freq = take("FREQ");
	if (!freq)
		return result;
	std::optional<time_t> untilEnd;
	// Looked at before the parts that can refuse the rule, so a series already over is reported as
	// ENDED even if, say, its INTERVAL=2 could not be held.
	if (std::optional<std::string> until = take("UNTIL")) {
		std::optional<time_t> end = UntilInstant(*until);
		if (end && *end < now) {
			result.kind = RuleFromRRule::ENDED;
			return result;
		}
		untilEnd = end;
	}
	// The rule string has no place for a step, so only an explicit 1 passes.
	if (std::optional<std::string> interval = take("INTERVAL")) {
		std::optional<long> step = Number(*interval);
		if (!step || *step != 1)
			return result;
	}
	std::string count;
	if (std::optional<std::string> countText = take("COUNT")) {
		std::optional<long> number = Number(*countText);
		if (!number || *number < 1)
			return result;
		count = std::to_string(*number);
	}
	// The first day of the week makes no difference to the dates when the interval is 1 and week
	// numbers are refused, so it is dropped.
	take("WKST");

	const Datum begin(start);
	int hour = begin.std;
	int minute = begin.min;
	// A rule string carries one time of day; two hours or two minutes would need two rules.
	if (std::optional<std::string> hours = take("BYHOUR")) {
		std::optional<std::vector<long>> list = ParseNumbers(*hours, 0, 23);
		if (!list || list->size() != 1)
			return result;
		hour = int(list->front());
	}
	if (std::optional<std::string> minutes = take("BYMINUTE")) {
		std::optional<std::vector<long>> list = ParseNumbers(*minutes, 0, 59);
		if (!list || list->size() != 1)
			return result;
		minute = int(list->front());
	}
	// Checked but not kept, since the time in a rule string ends at the minute.
	if (std::optional<std::string> seconds = take("BYSECOND")) {
		std::optional<std::vector<long>> list = ParseNumbers(*seconds, 0, 60);
		if (!list || list->size() != 1)
			return result;
	}

	std::optional<std::vector<long>> months;
	if (std::optional<std::string> text = take("BYMONTH")) {
		months = ParseNumbers(*text, 1, 12);
		if (!months)
			return result;
	}
	std::optional<std::vector<long>> monthDays;
	if (std::optional<std::string> text = take("BYMONTHDAY")) {
		monthDays = ParseNumbers(*text, 1, 31);
		if (!monthDays)
			return result;
	}
	std::optional<std::vector<ByDay>> weekdays;
	if (std::optional<std::string> text = take("BYDAY")) {
		weekdays = ParseByDay(*text);
		if (!weekdays)
			return result;
	}
	std::optional<std::vector<long>> positions;
	if (std::optional<std::string> text = take("BYSETPOS")) {
		positions = ParseNumbers(*text, 1, 5);
		if (!positions)
			return result;
	}
	// BYYEARDAY, BYWEEKNO and anything unknown: not held.
	if (!parts.empty())
		return result;

	// The shared end of each form, such as " 09:30  #10", or " 09:30  #" without a count. The
	// count must stay last, because the number worked out from UNTIL is appended directly to the
	// finished string.
	const std::string tail = " " + TimeText(hour, minute) + "  #" + count;
	// Walks the weekdays in S_DAYS order, so a list in another order or with duplicates gives the
	// same string. Days with an ordinal are passed over here; callers check allPlain() first.
	auto weekly = [&](const std::vector<ByDay>& days) {
		std::string rule = "W1";
		for (int i = 0; i < 7; i++) {
			for (const ByDay& day : days) {
				if (day.weekday == i && day.ordinal == 0) {
					rule += std::string(" ") + S_DAYS[i];
					break;
				}
			}
		}
		return rule + tail;
	};
	auto allPlain = [](const std::vector<ByDay>& days) {
		for (const ByDay& day : days) {
			if (day.ordinal != 0)
				return false;
		}
		return true;
	};
	// Lists the months in rising order and each once: months 6 and 3 with day 15 at 09:30 give
	// "YM1 3 6 D1 15 09:30  #".
	auto yearly = [&](const std::vector<long>& monthList, long day) {
		std::string rule = "YM1";
		for (long month = 1; month <= 12; month++) {
			for (long listed : monthList) {
				if (listed == month) {
					rule += " " + std::to_string(month);
					break;
				}
			}
		}
		return rule + " D1 " + std::to_string(day) + tail;
	};
	const std::vector<long> everyMonth = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

	if (*freq == "YEARLY") {
		// YM1 holds a list of months but a single day number, so weekdays, positions and several
		// month days are refused.
		if (weekdays || positions || (monthDays && monthDays->size() != 1))
			return result;
		result.rule = yearly(months ? *months : std::vector<long>{begin.monat},
			monthDays ? monthDays->front() : begin.tag);
	} else if (*freq == "MONTHLY") {
		if (weekdays) {
			if (monthDays || months)
				return result;
			// Plain weekdays in a monthly rule mean every such weekday of the month, which are the
			// same dates as a weekly rule.
			if (allPlain(*weekdays) && !positions) {
				result.rule = weekly(*weekdays);
			} else {
				// One weekday on some of its first five occurrences.
				std::vector<int> ordinals;
				// MD names one weekday after its ordinals, so each item must share the first one's
				// weekday. BYDAY=1MO,3MO at 09:30 becomes "MD 0 2 D1 MO 09:30  #".
				const int weekday = weekdays->front().weekday;
				for (const ByDay& day : *weekdays) {
					if (day.weekday != weekday)
						return result;
					if (day.ordinal != 0)
						ordinals.push_back(day.ordinal);
				}
				// A position equals an ordinal only when the set it picks from is a single plain
				// weekday: BYDAY=TU;BYSETPOS=2 is the second Tuesday, the same as 2TU.
				if (positions) {
					if (!ordinals.empty() || weekdays->size() != 1)
						return result;
					for (long position : *positions)
						ordinals.push_back(int(position));
				}
				std::string rule = "MD";
				for (int ordinal = 1; ordinal <= 5; ordinal++) {
					bool listed = false;
					for (int wanted : ordinals) {
						// Refuses occurrences counted from the end of the month, such as -1, and
						// those past the fifth.
						if (wanted < 1 || wanted > 5)
							return result;
						listed = listed || wanted == ordinal;
					}
					// The rule string counts occurrences from 0, so the third is written as 2.
					if (listed)
						rule += " " + std::to_string(ordinal - 1);
				}
				result.rule = rule + " D1 " + S_DAYS[weekday] + tail;
			}
		} else {
			if (positions || (monthDays && monthDays->size() != 1))
				return result;
			// Monthly on a day number is written as a yearly rule that lists all twelve months, or
			// those BYMONTH names.
			result.rule = yearly(months ? *months : everyMonth,
				monthDays ? monthDays->front() : begin.tag);
		}
	} else if (*freq == "WEEKLY") {
		if (months || monthDays || positions || (weekdays && !allPlain(*weekdays)))
			return result;
		// Without BYDAY the weekday of the start is used; wday has to count the days in the order
		// of S_DAYS.
		result.rule = weekly(weekdays ? *weekdays : std::vector<ByDay>{{0, begin.wday}});
	} else if (*freq == "DAILY") {
		if (months || monthDays || positions)
			return result;
		// A daily rule limited to certain weekdays falls on the same dates as a weekly rule on
		// those days.
		if (weekdays) {
			if (!allPlain(*weekdays))
				return result;
			result.rule = weekly(*weekdays);
		} else {
			result.rule = "D1" + tail;
		}
	} else {
		return result;
	}
	// The rule string holds no end date, but a count: the occurrences up to UNTIL, so that
	// the series stops ringing there.
	if (count.empty() && untilEnd) {
		// Bounds the walk when UNTIL is very far away; a series that reaches it gets no count.
		constexpr int kMostCounted = 100000;
		int occurrences = 0;
		// Starts one second early so that an occurrence at the start itself is counted. A daily
		// rule from 1 January 09:00 with UNTIL=20240105 finds five, and "D1 09:00  #" becomes "D1
		// 09:00  #5". A COUNT given in the RRULE skips this step.
		for (time_t at = GetNextRuleAlertAfter(result.rule.c_str(), start - 1);
			at != kNoRuleAlert && at <= *untilEnd && occurrences < kMostCounted;
			at = GetNextRuleAlertAfter(result.rule.c_str(), at + 1))
			occurrences++;
		if (occurrences > 0 && occurrences < kMostCounted)
			result.rule += std::to_string(occurrences);
	}
	result.kind = RuleFromRRule::HELD;
	return result;
}

// Sorts the tokens by shape, then lets the group decide what they must be. "MD 0 2 D1 MO 09:30
// #4" has group MD, 0 and 2 before the D1 mark, MO after it, and gives
// FREQ=MONTHLY;BYDAY=1MO,3MO;BYHOUR=9;BYMINUTE=30;COUNT=4.
std::optional<std::string> RRuleFromRuleString(std::string_view rule)
{
	std::vector<std::string> tokens = Split(rule, ' ');
	if (tokens.empty())
		return std::nullopt;
	const std::string group = tokens[0];
	std::vector<std::string> first;
	std::vector<std::string> second;
	std::string time;
	std::string count;
	bool inSecond = false;
	for (size_t i = 1; i < tokens.size(); i++) {
		const std::string& token = tokens[i];
		if (token[0] == '#') {
			// A count of occurrences; 0 and none (999) are no count.
			std::optional<long> number = Number(token.substr(1));
			if (number && *number > 0 && *number != 999)
				count = ";COUNT=" + std::to_string(*number);
			// The count closes the rule string; tokens behind it are not read.
			break;
		}
		if (token.find(':') != std::string::npos) {
			time = token;
			continue;
		}
		// Inside the other groups D1 separates the list from the day it applies to. As the group
		// itself it means daily.
		if (token == "D1" && group != "D1") {
			inSecond = true;
			continue;
		}
		(inSecond ? second : first).push_back(token);
	}
	// Also refuses a string without a time, where `time` is still empty.
	if (time.size() != 5 || time[2] != ':')
		return std::nullopt;
	std::optional<long> hour = Number(time.substr(0, 2));
	std::optional<long> minute = Number(time.substr(3, 2));
	if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
		return std::nullopt;
	const std::string at = ";BYHOUR=" + std::to_string(*hour) + ";BYMINUTE="
		+ std::to_string(*minute) + count;
	auto join = [](const std::vector<std::string>& items, const std::string& prefix) {
		std::string out;
		for (const std::string& item : items)
			out += (out.empty() ? "" : ",") + prefix + item;
		return out;
	};
	if (group == "YM1") {
		if (first.empty() || second.size() != 1)
			return std::nullopt;
		for (const std::string& month : first) {
			std::optional<long> number = Number(month);
			if (!number || *number < 1 || *number > 12)
				return std::nullopt;
		}
		std::optional<long> day = Number(second[0]);
		if (!day || *day < 1 || *day > 31)
			return std::nullopt;
		// A monthly rule stored as YM1 with twelve months comes out as yearly with all of them
		// listed, which names the same dates.
		return "FREQ=YEARLY;BYMONTH=" + join(first, "") + ";BYMONTHDAY=" + std::to_string(*day)
			+ at;
	}
	if (group == "MD") {
		if (first.empty() || second.size() != 1 || WeekdayIndex(second[0]) < 0)
			return std::nullopt;
		std::vector<std::string> days;
		for (const std::string& ordinal : first) {
			std::optional<long> number = Number(ordinal);
			if (!number || *number < 0 || *number > 4)
				return std::nullopt;
			// Back from counting at 0 to counting at 1: 2 with TU gives "3TU".
			days.push_back(std::to_string(*number + 1) + second[0]);
		}
		return "FREQ=MONTHLY;BYDAY=" + join(days, "") + at;
	}
	if (group == "W1") {
		if (first.empty())
			return std::nullopt;
		for (const std::string& day : first) {
			if (WeekdayIndex(day) < 0)
				return std::nullopt;
		}
		return "FREQ=WEEKLY;BYDAY=" + join(first, "") + at;
	}
	// Daily takes no list, so a token between the group and the time makes the string invalid.
	if (group == "D1") {
		if (!first.empty())
			return std::nullopt;
		return "FREQ=DAILY" + at;
	}
	return std::nullopt;
}
