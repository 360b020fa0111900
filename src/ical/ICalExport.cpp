/*
 * Turns one event form into iCalendar text, gathered line by line in a string and folded as each
 * line is added. Many property names are taken from KEYMARKS by index, so the order of that table
 * is part of the output format. KeepExportUid settles the form's UID before PrintToFile; without
 * that, PrintToFile makes a UID it does not store, and a later export would carry another one.
 */
#include "ICalExport.h"

#include <cstdio>

#include "AlarmValues.h"
#include "EventFile.h"
#include "ICalRule.h"
#include "ICalText.h"
#include "Keymarks.h"
#include "OS.h"

namespace {

std::string LocalStamp(time_t instant)
{
	struct tm parts = {};
	localtime_b(&instant, &parts);
	char text[32];
	snprintf(text, sizeof(text), "%04d%02d%02dT%02d%02d%02d", parts.tm_year + 1900,
		parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
	return text;
}

std::string UtcStamp(time_t instant)
{
	// Days since 1970-01-01 to a civil date (proleptic Gregorian).
	long long seconds = instant;
	long long days = seconds / 86400;
	long long rest = seconds % 86400;
	// Division truncates toward zero, so times before 1970 are moved to the day below: -1 gives
	// day -1 and rest 86399, printed as 19691231T235959Z.
	if (rest < 0) {
		rest += 86400;
		days--;
	}
	// Counts from 0000-03-01, which lies 719468 days before 1970-01-01. With years starting in
	// March the leap day comes last, and January and February belong to the next civil year.
	days += 719468;
	const long long era = (days >= 0 ? days : days - 146096) / 146097;
	const long long dayOfEra = days - era * 146097;
	const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096)
		/ 365;
	const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
	const long long mp = (5 * dayOfYear + 2) / 153;
	const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
	const long long month = mp < 10 ? mp + 3 : mp - 9;
	const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
	char text[96];
	snprintf(text, sizeof(text), "%04lld%02lld%02lldT%02lld%02lld%02lldZ", year, month, day,
		rest / 3600, rest / 60 % 60, rest % 60);
	return text;
}

// Without the leading "\n" of the keyword table.
std::string Mark(int number)
{
	const char* mark = KEYMARKS[number];
	return mark[0] == '\n' ? mark + 1 : mark;
}

}  // namespace

std::string NewEventUid(const EventForm& form, time_t now)
{
	// FNV-1a over what tells this event from others, with the moment it was first exported.
	uint64_t hash = 1469598103934665603ULL;
	auto mix = [&hash](const std::string& text) {
		for (char c : text) {
			hash ^= uint8_t(c);
			hash *= 1099511628211ULL;
		}
	};
	mix(form.fField[0]);
	mix(form.fDesc);
	mix(std::to_string(form.fExec));
	mix(std::to_string(now));
	char text[64];
	snprintf(text, sizeof(text), "%s-%016llx@orvane", UtcStamp(now).c_str(),
		(unsigned long long)hash);
	return text;
}

// A UID already in the form wins and leaves the file untouched, then a non-empty one in the file,
// and only then is one made. Without a file the new UID lives in the form alone.
void KeepExportUid(BNode* file, EventForm* form, time_t now)
{
	if (form == nullptr || !form->fUid.empty())
		return;
	std::string kept;
	if (file != nullptr && ReadTextAttr(file, E_UID, &kept) == B_OK && !kept.empty()) {
		form->fUid = kept;
		return;
	}
	form->fUid = NewEventUid(*form, now);
	if (file != nullptr)
		WriteTextAttr(file, E_UID, form->fUid.c_str());
}

std::string PrintToFile(const EventForm& form, time_t now)
{
	std::string text;
	auto line = [&text](const std::string& content) { text += FoldLine(content); };
	line(Mark(2));
	line("PRODID:-//Haiku-Quarnwerk//Orvane ");
	line(Mark(30) + "2.0");
	line("METHOD:PUBLISH");
	line(Mark(3));
	line("UID:" + EscapeText(form.fUid.empty() ? NewEventUid(form, now) : form.fUid));
	line(Mark(11) + ":" + UtcStamp(now));
	line(Mark(10) + ":" + LocalStamp(form.fExec));
	line(Mark(9) + ":" + LocalStamp(form.fEnd));
	line(Mark(26) + ":" + EscapeText(form.fField[0]));
	// Texts of one or two bytes count as empty here and in the fields below.
	if (form.fDesc.size() > 2)
		line("DESCRIPTION:" + EscapeText(form.fDesc));
	if (form.fField[5].size() > 2)
		line(Mark(17) + ":" + EscapeText(form.fField[5]));
	if (form.fField[6].size() > 2)
		line(Mark(5) + ":" + EscapeText(form.fField[6], true));
	if (form.fField[2].size() > 2)
		line("X-ORVANE-GROUP:" + EscapeText(form.fField[2]));
	// The RRULE is left out when the rule string cannot be put as one. X-ORVANE-RULE is written
	// either way, and the import prefers it.
	if (form.sAlarm == "Rule") {
		if (std::optional<std::string> rrule = RRuleFromRuleString(form.sExRule))
			line(Mark(23) + *rrule);
		line("X-ORVANE-RULE:" + EscapeText(form.sExRule));
	} else if (const long lead = AlarmOffset(form.sAlarm.c_str()); lead > 0) {
		line(Mark(4));
		// Days as hours: "PT1D" is no iCalendar duration, and earlier versions read hours.
		const std::string trigger = form.sAlarm == "PT1D" ? "PT24H"
			: form.sAlarm == "PT2D"                       ? "PT48H"
														  : form.sAlarm;
		line(Mark(28) + ":-" + trigger);
		line(Mark(0) + ":DISPLAY");
		line("DESCRIPTION:" + EscapeText(form.fField[0].empty() ? "Reminder" : form.fField[0]));
		line(Mark(13));
	}
	line(Mark(15));
	line(Mark(14));
	return text;
}
