/*
 * Reads iCalendar text into an EventForm and splits a whole calendar into event files. The text is
 * unfolded into fBuffer and searched by property name, while fParts tells alarms and other nested
 * components from the event itself. ImportDecoded keeps a fixed order: the dates come first
 * because the alarm's lead is counted from them, then the alarm, then the rule that replaces it,
 * then the single dates that may silence either. SeparatFromCalendar converts the zone times once
 * for the whole file, then runs ImportDecoded on a fresh form for each event and saves the form
 * into the file written for it.
 */
#include "ICalImport.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "AlarmValues.h"
#include "AnyAlert.h"
#include "AttributeBatch.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "Directory.h"
#include "Entry.h"
#include "EventFile.h"
#include "EventFormWriter.h"
#include "EventRules.h"
#include "File.h"
#include "FindDirectory.h"
#include "ICalRule.h"
#include "ICalText.h"
#include "Keymarks.h"
#include "LabelTable.h"
#include "NodeInfo.h"
#include "OS.h"
#include "Path.h"

namespace {

// Found anywhere in a text, this marks it as written by this program, which changes how TimeOf
// reads some times. The PRODID line of the export has to go on containing it.
constexpr const char* kOwnProdid = "-//Haiku-Quarnwerk//Orvane";
constexpr size_t npos = std::string::npos;

bool StartsWith(std::string_view text, std::string_view start)
{
	return text.substr(0, start.size()) == start;
}

void TrimEnd(std::string* text)
{
	while (!text->empty() && text->back() == '\r')
		text->pop_back();
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
	// An empty search text would match at every position and the loop would never end.
	if (from.empty())
		return;
	size_t at = 0;
	while ((at = text.find(from, at)) != npos) {
		text.replace(at, from.size(), to);
		// Goes on behind the inserted text, so a replacement that contains the search text is not
		// replaced again.
		at += to.size();
	}
}

// A parameter's value ("TZID=Europe/Berlin" in ";TZID=Europe/Berlin;VALUE=DATE"), quotes
// removed; empty when it is not there.
std::string Param(std::string_view params, std::string_view name)
{
	size_t at = 0;
	while ((at = params.find(';', at)) != std::string_view::npos) {
		at++;
		// The "=" must follow the name directly, so a longer parameter name that only begins the
		// same is passed over. The size test comes first and keeps the index inside the text.
		if (params.size() - at > name.size() && params[at + name.size()] == '='
			&& strncasecmp(params.data() + at, name.data(), name.size()) == 0) {
			size_t start = at + name.size() + 1;
			size_t end;
			// A quoted value runs to its closing quote and may therefore hold a ";", where an
			// unquoted one ends.
			if (start < params.size() && params[start] == '"') {
				start++;
				end = params.find('"', start);
			} else {
				end = params.find(';', start);
			}
			if (end == std::string_view::npos)
				end = params.size();
			return std::string(params.substr(start, end - start));
		}
	}
	return std::string();
}

// Seconds of an RFC 5545 duration ("-P1DT2H", "PT15M", "P2W"); false for anything else.
bool DurationSeconds(std::string_view text, long long* seconds)
{
	size_t i = 0;
	bool negative = false;
	if (i < text.size() && (text[i] == '-' || text[i] == '+'))
		negative = text[i++] == '-';
	if (i >= text.size() || text[i] != 'P')
		return false;
	i++;
	long long total = 0;
	bool inTime = false;
	bool any = false;
	while (i < text.size()) {
		// Only the first "T" switches to clock units. Behind it "M" means minutes; before it "M"
		// is refused, as a month has no fixed number of seconds.
		if (text[i] == 'T' && !inTime) {
			inTime = true;
			i++;
			continue;
		}
		long long number = 0;
		size_t digits = 0;
		// At most nine digits keep the products below far inside a long long. A tenth digit is
		// then taken as the unit and the text is refused.
		while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9) {
			number = number * 10 + (text[i] - '0');
			i++;
			digits++;
		}
		if (digits == 0 || i >= text.size())
			return false;
		const char unit = text[i++];
		if (!inTime && unit == 'W')
			total += number * 604800;
		else if (!inTime && unit == 'D')
			total += number * 86400;
		else if (inTime && unit == 'H')
			total += number * 3600;
		else if (inTime && unit == 'M')
			total += number * 60;
		else if (inTime && unit == 'S')
			total += number;
		else
			return false;
		any = true;
	}
	// A bare "P" or "PT" carries no number and is no duration. With one, "-P1DT2H" adds 86400 and
	// 7200 and yields -93600.
	if (!any)
		return false;
	*seconds = negative ? -total : total;
	return true;
}

// The one-unit form the original reading knows: "-PT90M", "PT4H".
bool IsSimpleTrigger(std::string_view text)
{
	size_t i = 0;
	if (i < text.size() && (text[i] == '-' || text[i] == '+'))
		i++;
	if (text.substr(i, 2) != "PT")
		return false;
	i += 2;
	size_t digits = 0;
	while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
		i++;
		digits++;
	}
	// Nothing may follow the unit, so "-PT1H30M" fails here and is left to DurationSeconds.
	return digits > 0 && i + 1 == text.size()
		&& (text[i] == 'H' || text[i] == 'M' || text[i] == 'S');
}

// The original reading: "PT" removed, the leading number (negative with "-"), times 60,
// 3600 or 86400 when "M", "H" or "D" stands at a position above 1.
long long SimpleTriggerSeconds(std::string text)
{
	// With "-PT90M" the text becomes "-90M", the number -90, and the "M" at position 3 makes it
	// -5400.
	const size_t pt = text.find("PT");
	if (pt != npos)
		text.erase(pt, 2);
	size_t i = 0;
	bool negative = false;
	if (i < text.size() && (text[i] == '-' || text[i] == '+'))
		negative = text[i++] == '-';
	long long n = 0;
	for (size_t digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9;
		i++, digits++)
		n = n * 10 + (text[i] - '0');
	if (negative)
		n = -n;
	auto above1 = [&](char unit) {
		const size_t at = text.find(unit);
		return at != npos && at > 1;
	};
	if (above1('M'))
		n *= 60;
	if (above1('H'))
		n *= 3600;
	if (above1('D'))
		n *= 86400;
	return n;
}

// Rounds a lead up to the next alarm the menu offers, with its sign dropped: -5400 seconds become
// "PT2H", 1200 become "PT30M". More than a day ends at "PT2D", the longest lead there is.
const char* AlarmForLead(long long seconds)
{
	const long long m = seconds < 0 ? -seconds : seconds;
	if (m <= 300)
		return "PT5M";
	if (m <= 600)
		return "PT10M";
	if (m <= 900)
		return "PT15M";
	if (m <= 1800)
		return "PT30M";
	if (m <= 3600)
		return "PT1H";
	if (m <= 7200)
		return "PT2H";
	if (m <= 10800)
		return "PT3H";
	if (m <= 21600)
		return "PT6H";
	if (m <= 86400)
		return "PT1D";
	return "PT2D";
}

size_t FindNoCase(std::string_view text, std::string_view what, size_t from)
{
	if (what.empty() || text.size() < what.size())
		return npos;
	for (size_t i = from; i + what.size() <= text.size(); i++) {
		if (strncasecmp(text.data() + i, what.data(), what.size()) == 0)
			return i;
	}
	return npos;
}

// The wall-clock time of a DATE or DATE-TIME value: false unless it starts with a date;
// `digits` counts the digits of the clock, `utc` tells a trailing "Z" after a clock.
bool WallOf(std::string_view value, struct tm* wall, size_t* digits, bool* utc)
{
	// Blanks and carriage returns are dropped first, so they can neither shift the fixed positions
	// below nor hide a trailing "Z".
	std::string text;
	for (char c : value) {
		if (c != ' ' && c != '\r' && c != '\t')
			text.push_back(c);
	}
	if (text.size() < 8)
		return false;
	for (size_t i = 0; i < 8; i++) {
		if (text[i] < '0' || text[i] > '9')
			return false;
	}
	*wall = {};
	wall->tm_year = atoi(text.substr(0, 4).c_str()) - 1900;
	wall->tm_mon = atoi(text.substr(4, 2).c_str()) - 1;
	wall->tm_mday = atoi(text.substr(6, 2).c_str());
	*digits = 0;
	// Without a "T" behind the date the clock stays at midnight and `digits` at 0, which is how
	// callers tell a whole day from a time.
	if (text.size() > 8 && text[8] == 'T') {
		while (9 + *digits < text.size() && *digits < 6 && text[9 + *digits] >= '0'
			&& text[9 + *digits] <= '9')
			(*digits)++;
		// The zeros fill up a short clock: "T1430" counts four digits and reads as 14:30:00.
		const std::string clock = text.substr(9, *digits) + "000000";
		wall->tm_hour = atoi(clock.substr(0, 2).c_str());
		wall->tm_min = atoi(clock.substr(2, 2).c_str());
		wall->tm_sec = atoi(clock.substr(4, 2).c_str());
	}
	*utc = text.back() == 'Z' && *digits > 0;
	return true;
}

// Each time of a list value ("a,b"), a period ("start/end") by its start.
template<typename Each>
void ForEachTime(std::string_view values, Each each)
{
	size_t start = 0;
	// The "<=" makes an empty list or a trailing comma yield one empty item, which WallOf refuses.
	// The items are views into `values`, so they last only as long as it does.
	while (start <= values.size()) {
		size_t comma = values.find(',', start);
		if (comma == std::string_view::npos)
			comma = values.size();
		const std::string_view item = values.substr(start, comma - start);
		each(item.substr(0, item.find('/')));
		start = comma + 1;
	}
}

// "20100320T143000", after the zone and a line end when one is given.
std::string WallKey(const std::string& zone, const struct tm& wall)
{
	// Serves as the key of fZoneTimes and, with an empty zone, as the text Datum reads. Both sides
	// of the table must build their keys here, or lookups miss.
	char text[64];
	snprintf(text, sizeof(text), "%04d%02d%02dT%02d%02d%02d", wall.tm_year + 1900,
		wall.tm_mon + 1, wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec);
	return zone.empty() ? std::string(text) : zone + "\n" + text;
}

bool FitsTime(long long moment)
{
	// Signed 32-bit seconds reach from December 1901 to January 2038.
	return moment >= INT32_MIN && moment <= INT32_MAX;
}

// Whether the times attributes hold every moment of the event.
bool FitsEvent(const EventForm& form)
{
	if (!FitsTime(form.fExec) || !FitsTime(form.fEnd))
		return false;
	// An alarm that follows a rule has no lead before the start. For the others the start may fit
	// while the alarm, up to two days earlier, falls below the lower limit.
	const long lead = form.fAlarmState == 4 ? 0 : AlarmOffset(form.sAlarm.c_str());
	return lead == 0 || FitsTime((long long)form.fExec - lead);
}

}  // namespace

// Imports write their results straight into this form, so it must be valid whenever one runs.
ICalImport::ICalImport(EventForm* form)
	:
	fForm(form)
{
}

// Accepts only a text that equals one of the twelve menu entries, and sets the alarm and its
// marked entry together so that they agree. On false the form is unchanged, which ImportLook4Alarm
// uses to try other readings.
bool ICalImport::SetAlarmMenu(const std::string* value)
{
	if (value == nullptr)
		return false;
	for (int32 i = 0; i < 12; i++) {
		if (*value == A_times[i]) {
			fForm->sAlarm = A_times[i];
			fForm->fAlarmMarked = i;
			return true;
		}
	}
	return false;
}

// Lists the nested components as half-open ranges of positions in fBuffer, each with a flag for
// alarms. The calendar, events and to-dos are stepped into rather than listed, so their own
// properties count as outside.
void ICalImport::FindParts()
{
	fParts.clear();
	size_t at = 0;
	while ((at = fBuffer.find("BEGIN:", at)) != npos) {
		// "BEGIN:" in the middle of a line is ordinary text, such as part of a description.
		if (at != 0 && fBuffer[at - 1] != '\n') {
			at++;
			continue;
		}
		size_t nameEnd = at + 6;
		while (nameEnd < fBuffer.size() && fBuffer[nameEnd] != '\r' && fBuffer[nameEnd] != '\n')
			nameEnd++;
		const std::string name = fBuffer.substr(at + 6, nameEnd - at - 6);
		if (name == "VCALENDAR" || name == "VEVENT" || name == "VTODO" || name.empty()) {
			at = nameEnd;
			continue;
		}
		const std::string endMark = "\nEND:" + name;
		size_t end = fBuffer.find(endMark, nameEnd);
		// A component that is never closed reaches to the end of the buffer. With "BEGIN:VALARM"
		// at 200 and its end mark of 11 bytes at 260, the range is 200 to 271.
		end = end == npos ? fBuffer.size() : end + endMark.size();
		fParts.push_back({{at, end}, name == "VALARM"});
		// Continuing behind the end keeps components nested in this one from being listed again,
		// so the ranges do not overlap.
		at = end;
	}
}

bool ICalImport::InPart(size_t position, bool alarmOnly) const
{
	for (const auto& part : fParts) {
		// As the ranges do not overlap, the first one that holds the position decides.
		if (position >= part.first.first && position < part.first.second)
			return !alarmOnly || part.second;
	}
	return false;
}

// Returns the position of the name, not of its value, or npos. The name must match in case, stand
// at a line start and be followed by ":" or ";", so the same word inside a text is not taken for a
// property. FindParts must have run on the present buffer for any place but ANYWHERE.
size_t ICalImport::FindProperty(std::string_view name, Where where, size_t from) const
{
	size_t at = from;
	while ((at = fBuffer.find(name, at)) != npos) {
		const size_t after = at + name.size();
		const bool lineStart = at == 0 || fBuffer[at - 1] == '\n';
		bool named = after < fBuffer.size() && (fBuffer[after] == ':' || fBuffer[after] == ';');
		// "CATEGORIE" finds "CATEGORIES" too.
		if (!named && name == "CATEGORIE" && after + 1 < fBuffer.size() && fBuffer[after] == 'S')
			named = fBuffer[after + 1] == ':' || fBuffer[after + 1] == ';';
		if (lineStart && named) {
			if (where == ANYWHERE || (where == IN_ALARM && InPart(at, true))
				|| (where == OUTSIDE_PARTS && !InPart(at, false)))
				return at;
		}
		at++;
	}
	return npos;
}

// Splits the property at `position` into parameters and value, and leaves `value` untouched when
// its line has no colon. For "CATEGORIES:" found as "CATEGORIE" the length is 9, and the remaining
// "S" lands in the parameters.
bool ICalImport::ValueAt(size_t position, size_t nameLength, Value* value, bool toLineEnd) const
{
	size_t lineEnd = fBuffer.find('\n', position);
	if (lineEnd == npos)
		lineEnd = fBuffer.size();
	// The parameters end at the first ":" outside quotes, on the property's own line.
	size_t colon = npos;
	bool quoted = false;
	for (size_t i = position + nameLength; i < lineEnd; i++) {
		if (fBuffer[i] == '"')
			quoted = !quoted;
		else if (fBuffer[i] == ':' && !quoted) {
			colon = i;
			break;
		}
	}
	if (colon == npos)
		return false;
	value->params = fBuffer.substr(position + nameLength, colon - position - nameLength);
	// Only a value declared quoted-printable may run over line ends. Otherwise an "=" that happens
	// to end a line would pull in the next property.
	const bool printable = FindNoCase(value->params, "QUOTED-PRINTABLE", 0) != npos;
	size_t end = lineEnd;
	// Soft line breaks ("=" at the line end) continue a quoted-printable value.
	while (printable && end < fBuffer.size()) {
		// Steps back over carriage returns, so that "=" is recognised before both kinds of line
		// end.
		size_t last = end;
		while (last > colon && fBuffer[last - 1] == '\r')
			last--;
		if (last <= colon + 1 || fBuffer[last - 1] != '=')
			break;
		const size_t next = fBuffer.find('\n', end + 1);
		end = next == npos ? fBuffer.size() : next;
	}
	const size_t start = colon + 1;
	// Unless the whole line is wanted, the value is cut before the nearest KEYMARKS entry inside
	// it. The table ends with an empty string, and without a hit the value keeps its full length.
	if (!toLineEnd) {
		std::string_view rest(fBuffer.data() + start, end - start);
		size_t nearest = rest.size();
		for (int i = 0; KEYMARKS[i][0] != '\0'; i++) {
			const size_t found = rest.find(KEYMARKS[i]);
			if (found != std::string_view::npos && found < nearest)
				nearest = found;
		}
		end = start + nearest;
	}
	value->text = fBuffer.substr(start, end - start);
	TrimEnd(&value->text);
	return true;
}

// Tries UTC first, then the zone named in TZID, then local time. An unknown zone therefore still
// gives a result; false means that the value has no date or that the UTC conversion failed.
bool ICalImport::TimeOf(const Value& value, time_t* instant) const
{
	struct tm wall = {};
	size_t digits = 0;
	bool utc = false;
	if (!WallOf(value.text, &wall, &digits, &utc))
		return false;
	// This program's own files wrote local times without seconds and with a "Z".
	const bool ownLocal = utc && digits < 6 && (fOwnCalendar || fOwnText);
	// An own time such as "20100320T1430Z" passes by here, and by the zone lookup below, and ends
	// as 14:30 local time.
	if (utc && !ownLocal)
		return zone_time_to_instant("UTC", &wall, instant) == B_OK;
	// A date is a day of the calendar, in no zone.
	if (!utc && digits > 0) {
		const std::string zone = Param(value.params, "TZID");
		const auto known = zone.empty() ? fZoneTimes.end() : fZoneTimes.find(WallKey(zone, wall));
		if (known != fZoneTimes.end()) {
			// A listed time that is not in a zone belongs to a zone that could not be converted
			// before, so it goes to local time without a second attempt. Times missing from the
			// table, as when a single event is imported, are converted one by one.
			if (known->second.inZone) {
				*instant = known->second.instant;
				return true;
			}
		} else if (!zone.empty() && zone_time_to_instant(zone.c_str(), &wall, instant) == B_OK) {
			return true;
		}
	}
	*instant = Datum::FromText(WallKey("", wall).c_str(), DATE_ORDER_YMD).zeit;
	return true;
}

// Gathers the zoned times of the whole calendar and converts them zone by zone, so that TimeOf
// only has to look them up. It works on its own unfolded copy, because a zone name or time may be
// split over two lines.
void ICalImport::PrepareZoneTimes(std::string_view text)
{
	fZoneTimes.clear();
	const std::string unfolded = UnfoldLines(text);
	std::unordered_map<std::string, std::vector<struct tm>> walls;
	std::unordered_map<std::string, std::vector<std::string>> keys;
	size_t at = 0;
	while (at < unfolded.size()) {
		size_t end = unfolded.find('\n', at);
		if (end == npos)
			end = unfolded.size();
		const std::string_view line(unfolded.data() + at, end - at);
		// Moved on before the checks, so each "continue" below goes to the next line.
		at = end + 1;
		const size_t semicolon = line.find(';');
		if (semicolon == std::string_view::npos || FindNoCase(line, "TZID=", semicolon) == npos)
			continue;
		size_t colon = npos;
		bool quoted = false;
		for (size_t i = semicolon; i < line.size() && colon == npos; i++) {
			if (line[i] == '"')
				quoted = !quoted;
			else if (line[i] == ':' && !quoted)
				colon = i;
		}
		if (colon == npos)
			continue;
		const std::string zone = Param(line.substr(semicolon, colon - semicolon), "TZID");
		if (zone.empty())
			continue;
		ForEachTime(line.substr(colon + 1), [&](std::string_view item) {
			struct tm wall = {};
			size_t digits = 0;
			bool utc = false;
			// UTC times and whole days need no zone. TimeOf does not look them up either.
			if (WallOf(item, &wall, &digits, &utc) && !utc && digits > 0) {
				std::string key = WallKey(zone, wall);
				// The entry is made before the conversion, as not in a zone, and keeps that mark
				// if the conversion fails. Only a key seen for the first time is queued, so events
				// sharing a time cost one conversion.
				if (fZoneTimes.emplace(key, ZoneTime()).second) {
					// The two lists grow together: position i in `keys` names the time at position
					// i in `walls`, which the loop below relies on.
					walls[zone].push_back(wall);
					keys[zone].push_back(std::move(key));
				}
			}
		});
	}
	// One load of each zone for all its times; a zone the database does not know leaves
	// them local, as one at a time would.
	for (const auto& [zone, list] : walls) {
		std::vector<time_t> instants(list.size());
		if (zone_times_to_instants(zone.c_str(), list.data(), instants.data(), list.size()) != B_OK)
			continue;
		const std::vector<std::string>& names = keys[zone];
		for (size_t i = 0; i < names.size(); i++)
			fZoneTimes[names[i]] = ZoneTime{true, instants[i]};
	}
}

std::string ICalImport::StartText(time_t instant) const
{
	return Datum(instant).Styled(1, fForm->fDateFormat);
}

// Undoes the quoted-printable codes of the table first, then the soft breaks, then the iCalendar
// escapes. "=0D" becomes the line break and "=0A" nothing, so the pair "=0D=0A" yields a single
// one.
void ICalImport::IsoToUtf(std::string& text)
{
	static const char* const kTable[][2] = {{"=0D", "\n"}, {"=0A", ""}, {"=20", " "},
		{"=3D", "="}, {"=E4", "ä"}, {"=F6", "ö"}, {"=FC", "ü"}, {"=DF", "ß"}, {"=84", "'"},
		{"=C4", "Ä"}, {"=D6", "Ö"}, {"=DC", "Ü"}, {"=80", "€"}, {"=A3", "£"}, {"=A6", "¥"},
		{"=\r\n", ""}};
	for (const auto& row : kTable)
		ReplaceAll(text, row[0], row[1]);
	// A soft break of a file with bare line ends.
	ReplaceAll(text, "=\n", "");
	text = UnescapeText(text);
	ReplaceAll(text, "\r", "");
	// The value's own line end; an escaped one inside the text stays.
	if (!text.empty() && text.back() == '\n')
		text.pop_back();
	diag_printf("\nISO:\n%s\n", text.c_str());
}

// Fills one field of the form, with `field` as its index in EventForm::fField. A missing property
// or an unreadable time leaves the field as it was, which keeps the defaults of a new event.
void ICalImport::SegmentFromPlain(const char* keyword, int32 field, std::string* report)
{
	if (keyword == nullptr || field < 0 || field > 6)
		return;
	const size_t k = FindProperty(keyword, OUTSIDE_PARTS);
	Value value;
	// A property at the very first byte is not taken; in a calendar a BEGIN line comes before it.
	if (k == npos || k < 1 || !ValueAt(k, strlen(keyword), &value, false))
		return;
	if (report != nullptr)
		*report += std::string(keyword) + ": " + value.text + "\n";
	if (field == 3 || field == 4) {
		time_t instant = 0;
		if (!TimeOf(value, &instant))
			return;
		// The text and the moment are set together, as the form keeps both and the save takes the
		// moment.
		fForm->fField[field] = StartText(instant);
		(field == 3 ? fForm->fExec : fForm->fEnd) = instant;
		if (field == 4)
			fEndSeen = true;
		return;
	}
	std::string text = value.text;
	// The summary and description get the quoted-printable decoding too, the other fields only the
	// iCalendar escapes.
	if (field == 0 || field == 1)
		IsoToUtf(text);
	else
		text = UnescapeText(text);
	fForm->fField[field] = text;
	// The description is saved from fDesc, so setting the field alone would lose it.
	if (field == 1)
		fForm->fDesc = text;
}

// Finds the first property of this name outside nested components, then appends each "MAILTO:"
// address from there to the end of the buffer, one to a line.
void ICalImport::AddToDescription(const char* keyword, std::string* report)
{
	if (keyword == nullptr)
		return;
	const size_t k = FindProperty(keyword, OUTSIDE_PARTS);
	if (k == npos || k < 1)
		return;
	// The keyword itself goes into the description, and ImportDecoded later sets WithMail by
	// finding "ATTENDEE" there.
	std::string text = fForm->fDesc + "\n\n" + keyword + ";";
	size_t at = k;
	while ((at = FindNoCase(fBuffer, "MAILTO:", at)) != npos) {
		at += 7;
		size_t end = fBuffer.find('\n', at);
		if (end == npos)
			end = fBuffer.size();
		std::string address = fBuffer.substr(at, end - at);
		TrimEnd(&address);
		text += "\n" + address;
		if (report != nullptr)
			*report += "mail: " + address + "\n";
		at = end;
	}
	fForm->fDesc = text;
	fForm->fField[1] = text;
}

// Picks one of the menu's alarms for the event's trigger. It needs the final start and end in the
// form, because a trigger may be tied to the end or be a fixed moment.
void ICalImport::ImportLook4Alarm(std::string* report)
{
	size_t t = FindProperty("TRIGGER", ANYWHERE);
	size_t length = 7;
	if (t == npos) {
		// Without a trigger the duration inside an alarm is read instead. One outside an alarm is
		// the event's own length and belongs to FinishEnd.
		t = FindProperty("DURATION", IN_ALARM);
		length = 8;
	}
	Value value;
	if (t == npos || !ValueAt(t, length, &value, false)) {
		const std::string none = "None";
		SetAlarmMenu(&none);
		return;
	}
	if (report != nullptr)
		*report += "alarm: " + value.text + "\n";
	long long fromEnd = 0;
	if (strcasecmp(Param(value.params, "RELATED").c_str(), "END") == 0
		&& DurationSeconds(value.text, &fromEnd)) {
		// An alarm is a lead before the start: one due at the start or later rings at the
		// shortest lead, early rather than never.
		const long long lead = (long long)fForm->fEnd + fromEnd - (long long)fForm->fExec;
		// For an event of 3600 seconds, "-PT90M" before its end is -1800 from the start and gives
		// "PT30M". "-PT15M" would be 2700 after the start and gives "PT5M".
		const std::string alarm = lead >= 0 ? "PT5M" : AlarmForLead(lead);
		SetAlarmMenu(&alarm);
	} else if (value.text == "Rule" || !SetAlarmMenu(&value.text)) {
		// "Rule" comes only with a rule string of its own (ImportLook4Rule).
		long long lead = 0;
		// The readings go from narrow to wide: one unit, a full duration, a fixed moment measured
		// from the start, and at last the leading number alone. "-PT1H30M" is read as a duration,
		// -5400, and becomes "PT2H".
		time_t moment = 0;
		if (IsSimpleTrigger(value.text))
			lead = SimpleTriggerSeconds(value.text);
		else if (DurationSeconds(value.text, &lead))
			;
		else if (TimeOf(value, &moment))
			lead = (long long)moment - (long long)fForm->fExec;
		else
			lead = SimpleTriggerSeconds(value.text);
		const std::string alarm = AlarmForLead(lead);
		SetAlarmMenu(&alarm);
	}
	fForm->fAlarmState = 1;
	fForm->fStripState = 1;
}

// Runs after ImportLook4Alarm, whose alarm stays in force on each early return here. Only when a
// rule string is found are the alarm, its state and the status strip switched over to the rule.
void ICalImport::ImportLook4Rule(std::string* report)
{
	std::string rule;
	Value value;
	const size_t own = FindProperty("X-ORVANE-RULE", OUTSIDE_PARTS);
	if (own != npos && ValueAt(own, 13, &value, true)) {
		const std::string text = UnescapeText(value.text);
		// Just these four beginnings are taken as a rule string; with any other text the RRULE is
		// tried instead.
		if (StartsWith(text, "YM1 ") || StartsWith(text, "MD ") || StartsWith(text, "W1 ")
			|| StartsWith(text, "D1 "))
			rule = text;
	}
	const size_t r = FindProperty("RRULE", OUTSIDE_PARTS);
	if (rule.empty() && r != npos && ValueAt(r, 5, &value, true)) {
		const std::string& text = value.text;
		const std::string freq = StartsWith(text, "FREQ=") ? text.substr(5) : std::string();
		if (StartsWith(freq, "YM1 ") || StartsWith(freq, "MD ") || StartsWith(freq, "W1 ")
			|| StartsWith(freq, "D1 ")) {
			// A rule string written as the frequency by earlier versions.
			rule = freq.substr(0, freq.find(';'));
		} else {
			// The start and the present moment go along, as the answer may also be that the
			// repetition is over. Only a rule that cannot be held is counted for the closing
			// message.
			RuleFromRRule held = RuleStringFromRRule(text, fForm->fExec, real_time_clock());
			if (held.kind == RuleFromRRule::HELD) {
				rule = held.rule;
			} else if (held.kind == RuleFromRRule::NOT_HELD) {
				fNotHeld++;
				diag_printf("  > rule not held: '%s' \n", text.c_str());
				return;
			} else {
				diag_printf("  > rule ended: '%s' \n", text.c_str());
				return;
			}
		}
	}
	if (rule.empty()) {
		diag_printf("  > NO Rule/Freq found \n");
		return;
	}
	if (report != nullptr)
		*report += "rule: " + rule + "\n";
	// These fields belong together: state 4 makes LookForDates ask this rule string for its next
	// occurrence, and FitsEvent skip the lead.
	fForm->sExRule = rule;
	fForm->fAlarmState = 4;
	const std::string ruleAlarm = "Rule";
	SetAlarmMenu(&ruleAlarm);
	fForm->fRuleInfo = rule;
	fForm->fStripState = 4;
}

// Handles dates left out of or added to a repetition. It must follow the alarm and the rule,
// because it asks which of them would ring and changes that one.
void ICalImport::LookForDates()
{
	struct Date {
		time_t instant;
		bool day;
	};
	std::vector<Date> leftOut;
	const time_t now = real_time_clock();
	bool matters = false;
	for (const char* name : {"EXDATE", "RDATE"}) {
		const size_t length = strlen(name);
		size_t at = 0;
		while ((at = FindProperty(name, OUTSIDE_PARTS, at)) != npos) {
			Value value;
			if (ValueAt(at, length, &value, true)) {
				ForEachTime(value.text, [&](std::string_view text) {
					const Value item{value.params, std::string(text)};
					time_t instant = 0;
					if (TimeOf(item, &instant)) {
						// A value without "T" is a whole day. Such a day matters until 86400
						// seconds after its start, so today's date still counts in the afternoon.
						const bool day = item.text.find('T') == npos;
						if (name[0] == 'E')
							leftOut.push_back({instant, day});
						// A date of the past changes nothing that rings.
						matters = matters || instant + (day ? 86400 : 0) > now;
					}
				});
			}
			// Steps past the name just read, or the same property would be found again without
			// end.
			at += length;
		}
	}
	if (!matters)
		return;
	// Counts the event once, however many dates it has.
	fDatesNotHeld++;
	// A left-out time must equal the moment to the second, while a left-out day covers any moment
	// of the same local date.
	auto excluded = [&leftOut](time_t moment) {
		for (const Date& date : leftOut) {
			if (date.instant == moment)
				return true;
			if (date.day) {
				const Datum a(date.instant);
				const Datum b(moment);
				if (a.jahr == b.jahr && a.monat == b.monat && a.tag == b.tag)
					return true;
			}
		}
		return false;
	};
	if (fForm->fAlarmState == 4) {
		// The rule's next occurrences that the calendar leaves out do not ring.
		const time_t first = GetNextRuleAlert(fForm->sExRule.c_str());
		time_t next = first;
		// At most 400 occurrences are passed over, which bounds the loop for a rule whose dates
		// are all left out. Asking from one second later moves past the occurrence just rejected.
		for (int skipped = 0; skipped < 400 && next != kNoRuleAlert && excluded(next); skipped++)
			next = GetNextRuleAlertAfter(fForm->sExRule.c_str(), next + 1);
		// When the first occurrence stands, fRuleNext stays 0 and the rule's own next moment is
		// used.
		if (next != first)
			fForm->fRuleNext = next;
	} else if (fForm->fAlarmState != 0 && excluded(fForm->fExec)) {
		// Its one date that can ring is left out.
		const std::string none = "None";
		SetAlarmMenu(&none);
		fForm->fAlarmState = 0;
		fForm->fStripState = 0;
	}
}

// Settles the end in the order DTEND, DUE, DURATION and last the start itself. SegmentFromPlain
// sets fEndSeen when it reads an end, so each step runs only if those before it found nothing.
void ICalImport::FinishEnd()
{
	// A to-do's due date, or the event's duration, when there is no DTEND.
	if (!fEndSeen)
		SegmentFromPlain("DUE", 4, nullptr);
	Value value;
	long long seconds = 0;
	if (!fEndSeen) {
		const size_t d = FindProperty("DURATION", OUTSIDE_PARTS);
		if (d != npos && ValueAt(d, 8, &value, true) && DurationSeconds(value.text, &seconds)
			&& seconds >= 0) {
			// A start at 14:00 with "PT1H30M" gives an end 5400 seconds later, 15:30. Negative
			// lengths were refused above.
			fForm->fEnd = fForm->fExec + time_t(seconds);
			fForm->fField[4] = StartText(fForm->fEnd);
			fEndSeen = true;
		}
	}
	// An end before the start, or none for an event of its own, becomes the start.
	if ((!fEndSeen && fFreshForm) || fForm->fField[4].size() < 8 || fForm->fEnd < fForm->fExec) {
		// A form that is not fresh keeps the end it already had when the text names none, provided
		// it does not lie before the start.
		fForm->fEnd = fForm->fExec;
		fForm->fField[4] = fForm->fField[3];
	}
}

// Reads the file in lfile and does nothing when no file is set. A file that is empty or cannot be
// read still goes on as empty text, which leaves the fields but refreshes the flags at the end of
// ImportDecoded.
void ICalImport::ImportFromPlain()
{
	diag_printf("ImportFromPlain() possible: %d \n", lfile.Path()[0] != '\0');
	if (lfile.Path()[0] == '\0')
		return;
	std::string bytes;
	BFile file(&lfile, B_READ_ONLY);
	off_t size = 0;
	if (file.InitCheck() == B_OK && file.GetSize(&size) == B_OK && size > 0) {
		bytes.resize(size_t(size));
		ssize_t read = file.Read(bytes.data(), bytes.size());
		// Cuts the buffer to what was really read, so a short read leaves no zero bytes behind the
		// text.
		bytes.resize(read > 0 ? size_t(read) : 0);
	}
	ImportFromText(bytes);
}

void ICalImport::ImportFromText(std::string_view bytes)
{
	ImportDecoded(DecodeCalendarBytes(bytes));
}

// Takes text that DecodeCalendarBytes has already converted; SeparatFromCalendar calls it
// directly, as it decodes the calendar once for all its events.
void ICalImport::ImportDecoded(std::string_view text)
{
	fBuffer = UnfoldLines(text);
	// Tells only about this text. A single event cut from a calendar lacks the calendar's PRODID
	// line, which is why fOwnCalendar is kept beside it.
	fOwnText = fBuffer.find(kOwnProdid) != npos;
	fEndSeen = false;
	if (!fBuffer.empty()) {
		// Must come before the first search, because the ranges are positions in the buffer just
		// filled.
		FindParts();
		SegmentFromPlain("SUMMARY", 0, nullptr);
		SegmentFromPlain("DESCRIPTION", 1, nullptr);
		SegmentFromPlain("DTSTART", 3, nullptr);
		SegmentFromPlain("DTEND", 4, nullptr);
		SegmentFromPlain("LOCATION", 5, nullptr);
		SegmentFromPlain("CATEGORIE", 6, nullptr);
		SegmentFromPlain("X-ORVANE-GROUP", 2, nullptr);
		// Earlier versions wrote the group as GROUP.
		if (fForm->fField[2].empty())
			SegmentFromPlain("GROUP", 2, nullptr);
		Value uid;
		const size_t u = FindProperty("UID", OUTSIDE_PARTS);
		if (u != npos && ValueAt(u, 3, &uid, true))
			fForm->fUid = UnescapeText(uid.text);

		std::string& summary = fForm->fField[0];
		const size_t link = summary.find("<http");
		// A link behind some text moves to the description: from "Talk <http...>" the summary
		// keeps "Talk ". A summary that starts with the link stays whole, or it would end up
		// empty.
		if (link != npos && link > 0) {
			const size_t close = summary.find('>', link);
			const size_t end = close == npos ? summary.size() : close + 1;
			std::string address;
			for (size_t i = link; i < end; i++) {
				// Blanks and line ends inside the link are dropped, so an address broken over
				// lines becomes one piece again.
				if (summary[i] != ' ' && summary[i] != '\n' && summary[i] != '\r')
					address.push_back(summary[i]);
			}
			summary.erase(link);
			fForm->fDesc += "\n " + address + "\n";
		}

		// UpdateAlarmCalc
		fForm->fAlarmState = fForm->sAlarm == "None" ? 0 : fForm->sAlarm == "Rule" ? 4 : 1;
		// Starts from the alarm the form already has. The steps below replace this state when the
		// text brings a trigger or a rule.
		fForm->fStripState = fForm->fAlarmState;
		// A trigger related to the end needs the end.
		FinishEnd();
		ImportLook4Alarm(nullptr);
		ImportLook4Rule(nullptr);
		LookForDates();
		AddToDescription("ATTENDEE", nullptr);
		fForm->WithUrl = fForm->fDesc.find("http:/") != npos;
	}
	// CheckLink, CheckAttendees
	fForm->fExtd = ExtdFlags(fForm->fDesc.c_str());
	fForm->WithUrl = fForm->WithUrl || fForm->fDesc.find("http:") != npos;
	fForm->WithMail = fForm->fDesc.find("ATTENDEE") != npos;
	// Without a callback nothing is asked and the start stays. On yes both the text and the moment
	// of the end are taken over.
	if (fAsk && fAsk("move DTEND into DTSTART ?")) {
		fForm->fField[3] = fForm->fField[4];
		fForm->fExec = fForm->fEnd;
	}
}

// Builds the event's part of a file name from the summary of the last imported text. The result is
// not a finished file name yet: it may be empty or too long, and the caller passes it through
// EventFileName.
std::string ICalImport::NameOf() const
{
	Value value;
	const size_t s = FindProperty("SUMMARY", OUTSIDE_PARTS);
	std::string name;
	if (s != npos && ValueAt(s, 7, &value, true))
		name = UnescapeText(value.text);
	for (char& c : name) {
		if (c == ' ')
			c = '_';
	}
	for (const char* link : {"<http", "<ftp"}) {
		const size_t at = name.find(link);
		// Cuts the name at a link, except where that would leave nothing of it.
		if (at != npos && at > 0)
			name.erase(at);
	}
	return name;
}

status_t ICalImport::WriteSegment(const std::string& folder, const std::string& name,
	std::string_view segment, std::string* path, BFile* file)
{
	// Never replace a file: the next free name gets a number after it. The numbers this
	// split already gave are not tried again.
	int& number = fNextNumber[name];
	// The counter is a reference into fNextNumber and so outlives the call. Three events named
	// "Team" become "Team", "Team_2" and "Team_3", the third without trying the first two names
	// again.
	for (number = std::max(number, 1); number < 100000; number++) {
		std::string leaf = name;
		if (number > 1) {
			const std::string suffix = "_" + std::to_string(number);
			// The name gives way to the number, not the other way round: with "_12" it keeps at
			// most 252 bytes, and the whole stays within 255.
			leaf = CutAtCharBoundary(name, 255 - suffix.size()) + suffix;
		}
		*path = folder + "/" + leaf;
		status_t status = file->SetTo(path->c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		// A folder of that name is no reason to lose the event either.
		if (status == B_FILE_EXISTS || status == B_IS_A_DIRECTORY)
			continue;
		if (status != B_OK)
			return status;
		// The loop's own step is skipped by the returns below, so the used number is passed here.
		number++;
		size_t done = 0;
		while (done < segment.size()) {
			// A write may take fewer bytes than offered, so the rest is offered again until
			// nothing is left.
			const ssize_t written = file->Write(segment.data() + done, segment.size() - done);
			if (written <= 0) {
				// No half event stays behind under the event's name.
				file->Unset();
				BEntry(path->c_str()).Remove();
				return written < 0 ? status_t(written) : B_IO_ERROR;
			}
			done += size_t(written);
		}
		return B_OK;
	}
	// Reached only when every number below 100000 is taken.
	return B_FILE_EXISTS;
}

// Splits a calendar into one file per event in the user's events folder. An event whose file
// cannot be written is passed over and the others still come in; the message at the end gives the
// number written.
void ICalImport::SeparatFromCalendar(const entry_ref* calendar)
{
	diag_printf("ImportFromCalendar() \n");
	auto inform = [this](const char* text, const char* button) {
		if (fInfo)
			fInfo(text, button);
		else
			AnyAlert(text, button);
	};
	if (calendar == nullptr || calendar->Path()[0] == '\0') {
		inform("Ref ist NULL..", "ok");
		return;
	}
	// The paths, counts and name numbers describe one split, so they start anew each time.
	fWritten.clear();
	fNotHeld = 0;
	fDatesNotHeld = 0;
	fOutOfRange = 0;
	fNextNumber.clear();
	const std::string calendarName = calendar->name != nullptr ? calendar->name : "";
	const size_t dot = calendarName.find('.');
	// The calendar's name up to its first dot goes before each event's: "Work.ics" and the summary
	// "Team day" give "Work.Team_day". A calendar name without a dot adds nothing.
	const std::string prefix = dot == npos ? std::string() : calendarName.substr(0, dot + 1);

	std::string bytes;
	{
		BFile file(calendar, B_READ_ONLY);
		off_t size = 0;
		if (file.InitCheck() == B_OK && file.GetSize(&size) == B_OK && size > 0) {
			bytes.resize(size_t(size));
			ssize_t read = file.Read(bytes.data(), bytes.size());
			bytes.resize(read > 0 ? size_t(read) : 0);
		}
	}
	const std::string text = DecodeCalendarBytes(bytes);
	fOwnCalendar = text.find(kOwnProdid) != npos;
	// Has to come before the loop, or each event would convert its zone times singly.
	PrepareZoneTimes(text);

	std::string folder = "/boot/home/events";
	BPath home;
	if (find_directory(B_USER_DIRECTORY, &home) == B_OK && home.Append("events") == B_OK)
		folder = home.Path();
	create_directory(folder.c_str(), 0755);

	const int32 dateFormat = fForm->fDateFormat;
	// A date value alive for the whole split keeps every other one from reading the date
	// order from the settings again.
	const time_t now = real_time_clock();
	const Datum keepOrder(now);
	const std::string startNow = StartText(now);
	int32 count = 0;
	// Each event starts at a line start (the file's first byte too) with the line end
	// before it, and ends behind its END:VEVENT or where the next one begins.
	auto beginAt = [&text](size_t from) {
		// KEYMARKS[3] includes the line end before it and so cannot match at the first byte, which
		// needs this test of its own.
		if (from == 0 && text.compare(0, 12, "BEGIN:VEVENT") == 0)
			return size_t(0);
		return text.find(KEYMARKS[3], from);
	};
	size_t p = 0;
	size_t b;
	// The events' attributes reach the index in a few large commits.
	layer::AttributeBatch batch;
	while ((b = beginAt(p)) != npos) {
		// The next search starts just behind this beginning rather than behind the segment, so an
		// event that begins before this one's end mark is found too.
		p = b + 1;
		const size_t endMark = text.find(KEYMARKS[15], b);
		// With no end mark left, whatever follows is no complete event and the split stops.
		if (endMark == npos)
			break;
		size_t end = endMark + strlen(KEYMARKS[15]);
		const size_t next = text.find(KEYMARKS[3], b + 1);
		// An event that lacks its own end stops where the next begins: with beginnings at 100 and
		// 180 and the end mark at 300, the first segment is 100 to 180.
		if (next != npos && next < end)
			end = next;
		// A view into `text`, which must stay unchanged while the loop runs.
		const std::string_view segment(text.data() + b, end - b);
		// Each event starts from an empty form: a new event, starting now.
		*fForm = EventForm();
		fForm->fDateFormat = dateFormat;
		fForm->fExec = fForm->fEnd = now;
		fForm->fField[3] = fForm->fField[4] = startNow;
		// Tells FinishEnd that the end in the form is only the default just set, so an event
		// without an end gets its start instead of the present moment.
		fFreshForm = true;
		diag_printf("ImportFromPlain() possible: 1 \n");
		// Kept so that the counts ImportDecoded raises can be taken back if the event's file
		// cannot be written.
		const int32 notHeld = fNotHeld;
		const int32 datesNotHeld = fDatesNotHeld;
		ImportDecoded(segment);
		const std::string name = EventFileName(prefix + NameOf());
		diag_printf(" *** NEXT: '%s' \n", name.c_str());
		std::string path;
		BFile event;
		status_t status = WriteSegment(folder, name, segment, &path, &event);
		diag_printf(" *** FILE: '%s' \n", path.c_str());
		diag_printf(" *** von %ld bis %ld %s\n\n", long(b), long(end), KEYMARKS[15]);
		if (status != B_OK) {
			diag_printf(" *** not written: %s\n", strerror_b(status));
			// The message counts only events written.
			fNotHeld = notHeld;
			fDatesNotHeld = datesNotHeld;
			continue;
		}
		// The new file holds exactly the segment, which was imported without reading it
		// back; saved through the same open file, and an event by its type once whole.
		if (!FitsEvent(*fForm))
			fOutOfRange++;
		SaveEventForm(&event, *fForm);
		BNodeInfo info(&event);
		if (status_t typed = info.SetType(EVENT_MIME_TYPE); typed != B_OK)
			diag_printf(" *** no type: %s\n", strerror_b(typed));
		fWritten.push_back(path);
		count++;
	}
	// The files hold their values; the index reads them in at the next query.
	if (status_t committed = batch.Commit(); committed != B_OK)
		diag_printf(" *** index not updated: %s\n", strerror_b(committed));
	// From here on ImportFromPlain reads this calendar.
	lfile = *calendar;
	// Clears what held for this calendar alone. Otherwise a later single import would read its
	// times by this calendar's origin and zone table, or lose an end the form already had.
	fOwnCalendar = false;
	fFreshForm = false;
	fNextNumber.clear();
	fZoneTimes.clear();

	std::string message = " Imported " + std::to_string(count) + " Events.\n\n" + getLabel(kLabelNoNeedToSave);
	// Each note appears only when its count is above zero, so a plain import shows just the number
	// of events.
	if (fNotHeld > 0) {
		message += "\n\n" + std::to_string(fNotHeld)
			+ " of them repeat in a way no rule can hold: they keep the alarm of their first "
			  "date.";
	}
	if (fDatesNotHeld > 0) {
		message += "\n\n" + std::to_string(fDatesNotHeld)
			+ " of them add or leave out single dates, which no rule can hold: a left-out "
			  "next date does not ring, the others ring as their rule or first date says.";
	}
	if (fOutOfRange > 0) {
		message += "\n\n" + std::to_string(fOutOfRange)
			+ " of them have a start, end or alarm outside the years 1902 to 2037, which an "
			  "event cannot hold: they came in without those times and ring only by a rule.";
	}
	inform(message.c_str(), " OK ");
}
