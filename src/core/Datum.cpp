/*
 * Turns date texts and instants into calendar fields and back into styled texts, with helpers for
 * day counts, times of day and hex codes. Text goes through ReadText and an instant through
 * SetFromInstant; both leave the broken-down local time in tmZgr, from which Styled and DayNumber
 * work. All objects share the date order fDFormat and the live count datumC. The order is reloaded
 * from the settings only when an object is built while the count is zero, so the check has to come
 * before the count goes up.
 */
#include "Datum.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Diagnostics.h"
#include "GlobalDateFormat.h"
#include "OS.h"
#include "_zt_sim_locale.h"

std::atomic<int32> Datum::fDFormat{0};
std::atomic<int32> Datum::datumC{0};

namespace {

// Two-letter weekday tokens of style 10; rule strings always carry these English ones.
const char* const kWeekdayTokens[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

// `english` serves twice: as the text searched for in the formatted date and as the fallback when
// the catalogue has no label.
struct LabelName {
	int number;
	const char* english;
};

// In the order the names are localised: days, short months, long months, "Next".
const LabelName kLocalisedNames[] = {
	{130, "Sun."}, {131, "Mon."}, {132, "Tue."}, {133, "Wed."}, {134, "Thu."}, {135, "Fri."},
	{136, "Sat."},
	{75, "Jan."}, {76, "Feb."}, {77, "Mar."}, {78, "Apr."}, {79, "May."}, {80, "Jun."},
	{81, "Jul."}, {82, "Aug."}, {83, "Sep."}, {84, "Oct."}, {85, "Nov."}, {86, "Dec."},
	{140, "January"}, {141, "February"}, {142, "March"}, {143, "April"}, {144, "May"},
	{145, "June"}, {146, "July"}, {147, "August"}, {148, "September"}, {149, "October"},
	{150, "November"}, {151, "December"},
	{139, "Next"},
};

const char* LabelText(const LabelName& name)
{
	// Before the catalogue is filled every lookup gives the not-found text; the English
	// name beats printing that in a date.
	const char* text = getLabel(name.number);
	if (text == nullptr || strcmp(text, "-nf-") == 0)
		return name.english;
	return text;
}

// Searches the untouched original, so a translation that happens to contain another English name
// does not set off a further replacement by itself. The dot belongs to the short names: "Jan.
// 2024" is translated, a bare "Jan" is not.
void Localise(std::string& text)
{
	const std::string original = text;
	for (const LabelName& name : kLocalisedNames) {
		if (original.find(name.english) == std::string::npos)
			continue;
		size_t at = text.find(name.english);
		if (at != std::string::npos)
			text.replace(at, strlen(name.english), LabelText(name));
	}
}

// A decimal number as atoi reads it, from at most `length` characters at `start`;
// characters past the end of the text do not exist.
int ReadNumber(const std::string& text, size_t start, size_t length)
{
	if (start >= text.size())
		return 0;
	size_t end = std::min(text.size(), start + length);
	size_t at = start;
	while (at < end && isspace(static_cast<unsigned char>(text[at])))
		at++;
	bool negative = false;
	if (at < end && (text[at] == '-' || text[at] == '+')) {
		negative = text[at] == '-';
		at++;
	}
	// There is no overflow check; callers ask for four characters at most, or for the single digit
	// of "%w".
	int value = 0;
	while (at < end && text[at] >= '0' && text[at] <= '9') {
		value = value * 10 + (text[at] - '0');
		at++;
	}
	return negative ? -value : value;
}

std::string Format(const char* format, const struct tm& parts)
{
	char buffer[64];
	// strftime returns 0 when the result does not fit, which gives an empty text instead of
	// undefined buffer contents.
	size_t length = strftime(buffer, sizeof(buffer), format, &parts);
	return std::string(buffer, length);
}

const char* OrderFormat(int32 order, const char* ymd, const char* mdy, const char* dmy)
{
	if (order == DATE_ORDER_MDY)
		return mdy;
	if (order == DATE_ORDER_DMY)
		return dmy;
	return ymd;
}

void LoadDateOrderIfAlone()
{
	if (Datum::datumC.load() == 0)
		Datum::fDFormat = int32(GetGlobalDateFormat());
}

}  // namespace

Datum::Datum(const char* text, bool trace)
	:
	Datum(text, 0, false, trace)
{
}

Datum::Datum(const char* text, int32 order, bool useOrder, bool trace)
	:
	zeit(0),
	yday(0),
	wday(0),
	fSec(0),
	fxDay(0),
	jahr(0),
	monat(0),
	tag(0),
	std(0),
	min(0),
	isInWeek(0),
	tmZgr{}
{
	// Runs before ReadText raises the count; afterwards the count would never be zero here and the
	// order would never be loaded.
	LoadDateOrderIfAlone();
	ReadText(text, useOrder ? order : fDFormat.load(), trace);
}

Datum Datum::FromText(const char* text, int32 order, bool trace)
{
	return Datum(text, order, true, trace);
}

Datum::Datum(const time_t& t, bool trace)
	:
	zeit(t),
	yday(0),
	wday(0),
	fSec(0),
	fxDay(0),
	jahr(0),
	monat(0),
	tag(0),
	std(0),
	min(0),
	isInWeek(0),
	tmZgr{}
{
	if (datumC.load() == 0) {
		fDFormat = int32(GetGlobalDateFormat());
		diag_printf("STATIC SET !\n");
	}
	datumC++;
	SetFromInstant();
	if (trace)
		diag_printf("Datum(%lld): %04d-%02d-%02d %02d:%02d\n", (long long)zeit, jahr, monat, tag,
			std, min);
}

Datum::Datum(const Datum& other)
	:
	zeit(other.zeit),
	txbuf(other.txbuf),
	form(other.form),
	yday(other.yday),
	wday(other.wday),
	fSec(other.fSec),
	fxDay(other.fxDay),
	jahr(other.jahr),
	monat(other.monat),
	tag(other.tag),
	std(other.std),
	min(other.min),
	isInWeek(other.isInWeek),
	tmZgr(other.tmZgr)
{
	// A copy is counted too, since its destructor will lower the count like any other.
	datumC++;
}

Datum::~Datum()
{
	datumC--;
}

void Datum::SetFromInstant()
{
	// If the conversion fails, the zeroed parts give year 1900, month 1, day 0 and day of the year
	// 1.
	if (localtime_b(&zeit, &tmZgr) == nullptr)
		tmZgr = {};
	yday = tmZgr.tm_yday + 1;
	wday = tmZgr.tm_wday;
	jahr = tmZgr.tm_year + 1900;
	// Year and day of the year as one sortable key: 5 March 2024 is day 65, so 2024065. Keys
	// compare correctly, but their difference is no day count across a year end: 2024366 to
	// 2025001 is 635.
	fxDay = uint32(jahr) * 1000 + uint32(yday);
	fSec = uint32(tmZgr.tm_sec + tmZgr.tm_min * 60 + tmZgr.tm_hour * 3600);
	monat = tmZgr.tm_mon + 1;
	tag = tmZgr.tm_mday;
	min = tmZgr.tm_min;
	std = tmZgr.tm_hour;
	// Integer division: Friday the 15th gives (15 - 5) / 7 = 1, Saturday the 1st gives -5 / 7 = 0.
	isInWeek = (tag - wday) / 7;
}

// Reads fields by fixed position once the separators are gone, so days and months need their
// leading zeros. With the year first, "2024/03/05 09:10" becomes "20240305T0910". Null or short
// text stands for the present moment.
void Datum::ReadText(const char* text, int32 order, bool trace)
{
	std::string source = text != nullptr ? text : "";
	if (source.size() < 8)
		source = getNow(true, order);

	// Reached when getNow does not know the order and this thread has no earlier text to return.
	// The date then becomes 1 January 2000, midnight local time.
	if (source.size() < 8) {
		diag_printf(" !!<8!!\n");
		struct tm parts = {};
		parts.tm_year = 100;
		parts.tm_mday = 1;
		parts.tm_isdst = -1;
		zeit = mktime_b(&parts);
		// Each way out of this method counts the object exactly once, to match the destructor.
		datumC++;
		SetFromInstant();
		return;
	}

	std::string copy;
	copy.reserve(source.size() + 1);
	for (char c : source) {
		if (strchr(" .,;:Z/", c) == nullptr)
			copy += c;
	}
	// Every order fills eight digits with the date, so the time starts at position 8.
	if (copy.find_first_of("Tt") == std::string::npos)
		copy.insert(std::min<size_t>(8, copy.size()), 1, 'T');
	if (trace)
		diag_printf("Datum: [%s] -> [%s]\n", source.c_str(), copy.c_str());

	switch (order) {
		case DATE_ORDER_MDY:
			monat = ReadNumber(copy, 0, 2);
			tag = ReadNumber(copy, 2, 2);
			jahr = ReadNumber(copy, 4, 4);
			diag_printf(" MDY \n");
			break;
		case DATE_ORDER_DMY:
			tag = ReadNumber(copy, 0, 2);
			monat = ReadNumber(copy, 2, 2);
			jahr = ReadNumber(copy, 4, 4);
			break;
		default:
			jahr = ReadNumber(copy, 0, 4);
			monat = ReadNumber(copy, 4, 2);
			tag = ReadNumber(copy, 6, 2);
			break;
	}

	fSec = TimeInSek(copy.c_str());

	struct tm parts = {};
	parts.tm_year = jahr - 1900;
	parts.tm_mon = monat - 1;
	parts.tm_mday = tag;
	parts.tm_hour = int(fSec / 3600);
	parts.tm_min = int((fSec % 3600) / 60);
	parts.tm_sec = int(fSec % 60);
	// -1 leaves it to the conversion to find out whether daylight saving time applies on that
	// date.
	parts.tm_isdst = -1;
	zeit = mktime_b(&parts);
	datumC++;

	// The conversion normalises impossible dates, while jahr, monat and tag stay as read: 31 April
	// keeps tag 31 and monat 4, but zeit, yday and wday are those of 1 May.
	if (localtime_b(&zeit, &tmZgr) == nullptr)
		tmZgr = {};
	yday = tmZgr.tm_yday + 1;
	wday = tmZgr.tm_wday;
	std = tmZgr.tm_hour;
	min = tmZgr.tm_min;
	isInWeek = (tag - wday) / 7;
	fxDay = uint32(jahr) * 1000 + uint32(yday);
	if (trace)
		diag_printf("Datum: %04d-%02d-%02d fSec %u fxDay %u\n", jahr, monat, tag, fSec, fxDay);
}

std::string Datum::Styled(int style) const
{
	return Styled(style, fDFormat.load());
}

// `order` matters only for styles 5, 17 and the default; the others have a fixed layout.
std::string Datum::Styled(int style, int32 order) const
{
	std::string text;
	switch (style) {
		case 0:
			text = Format("%Y%m%dT%H%M", tmZgr);
			break;
		case 2:
			text = Format("%Y.%m.%d %H:%M", tmZgr);
			break;
		case 3:
			text = Format("%Y.%m.%d %H:%M %b %a", tmZgr);
			break;
		case 4:
			text = Format("%d.%b.%y %H:%M %a", tmZgr);
			break;
		case 5:
			text = Format(OrderFormat(order, "Next: %a.  %Y.%b.%d  %H:%M",
				"Next: %a.  %b/%d/%Y  %H:%M", "Next: %a.  %d.%b.%Y  %H:%M"), tmZgr);
			break;
		case 6:
			text = Format(": %a.  %d.%b.%Y  %H:%M", tmZgr);
			break;
		case 7:
			text = Format("%B %Y", tmZgr);
			break;
		case 10:
			// These tokens pass through Localise unchanged, because its weekday names have three
			// letters and a dot.
			if (tmZgr.tm_wday >= 0 && tmZgr.tm_wday < 7)
				text = kWeekdayTokens[tmZgr.tm_wday];
			break;
		case 11:
			text = Format("%Y %b. %d -%a.", tmZgr);
			break;
		case 12:
			text = Format("%H:%M ", tmZgr);
			break;
		case 13:
			text = Format("[%Y:%m:%d]", tmZgr);
			break;
		case 14:
			text = Format("%d %a.", tmZgr);
			break;
		case 15:
			text = Format("%b. %Y", tmZgr);
			break;
		case 16:
			text = Format("%U/%Y", tmZgr);
			break;
		case 17:
			text = Format(OrderFormat(order, "%y/%m/%d", "%m/%d/%y", "%d/%m/%y"), tmZgr);
			break;
		case 20: {
			char head[24];
			// Builds a yearly rule text on the full hour: 5 March, 09:10 gives "YM1 3 D1 05 09:00
			// #0".
			snprintf(head, sizeof(head), "YM1 %ld", long(monat));
			text = head + Format(" D1 %d %H:00 #0", tmZgr);
			if (text.size() > 63)
				text.clear();
			break;
		}
		case 30:
			text = Format("%Y/%m/%d %H:%M", tmZgr);
			break;
		default:
			text = Format(OrderFormat(order, "%Y.%m.%d %H:%M", "%m/%d/%Y %H:%M", "%d.%m.%Y %H:%M"),
				tmZgr);
			break;
	}
	Localise(text);
	return text;
}

int Datum::IstWTag()
{
	std::string digit = Format("%w", tmZgr);
	diag_printf("IstWTag: %s\n", digit.c_str());
	return ReadNumber(digit, 0, digit.size());
}

int Datum::IstYTag()
{
	yday = tmZgr.tm_yday + 1;
	return yday;
}

void Datum::PrintToStream()
{
	std::string stamp = Format("%Y/%m/%d %H:%M:%S", tmZgr);
	diag_printf(" >>> [%s]", stamp.c_str());
	diag_printf("  y:%03d w:%d fSec:%05lu fxDay:%7lu\n", yday, wday, (unsigned long)fSec,
		(unsigned long)fxDay);
}

std::string getNow(bool withSeconds, long order)
{
	// Kept per thread, and returned again for an unknown order or a failed conversion; empty until
	// the first success.
	thread_local std::string previous;
	const char* format = nullptr;
	switch (order) {
		case DATE_ORDER_YMD:
			format = withSeconds ? "%Y/%m/%d %H:%M:%S" : "%Y/%m/%d %H:%M";
			break;
		case DATE_ORDER_MDY:
			format = withSeconds ? "%m/%d/%Y %H:%M:%S" : "%m/%d/%Y %H:%M";
			break;
		case DATE_ORDER_DMY:
			format = withSeconds ? "%d/%m/%Y %H:%M:%S" : "%d/%m/%Y %H:%M";
			break;
		default:
			return previous;
	}
	time_t now = real_time_clock();
	struct tm parts = {};
	if (localtime_b(&now, &parts) == nullptr)
		return previous;
	char buffer[21];
	size_t length = strftime(buffer, sizeof(buffer), format, &parts);
	previous.assign(buffer, length);
	return previous;
}

int isSchaltjahr(int year)
{
	return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
}

// Months count from 0, and those outside 0 to 11 move the year: month 13 of 2023 is February 2024,
// so 29 days.
int TagePerMonat(int month, int year)
{
	// Whole years first so that a wild month cannot loop for long.
	if (month > 11 || month < 0) {
		int years = month / 12;
		month -= years * 12;
		year += years;
		// Division truncates toward zero, so a negative rest still needs one year borrowed: month
		// -1 of 2024 becomes December 2023.
		if (month < 0) {
			month += 12;
			year -= 1;
		}
	}
	switch (month) {
		case 1:
			return isSchaltjahr(year) ? 29 : 28;
		case 3:
		case 5:
		case 8:
		case 10:
			return 30;
		default:
			return 31;
	}
}

int FutureDays(const Datum* from, const Datum* to)
{
	int days = to->yday - from->yday;
	if (to->jahr == from->jahr + 1)
		days += 365;
	return days;
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long year, unsigned month, unsigned day)
{
	// The year is taken to begin in March, which puts the leap day at its end. 1970-01-01 counts
	// as year 1969: era 4, year 369 of the era, day 306, so 584388 + 135080 - 719468 = 0.
	year -= month <= 2;
	const long long era = (year >= 0 ? year : year - 399) / 400;
	const unsigned yoe = unsigned(year - era * 400);
	const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
	const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	return era * 146097 + (long long)doe - 719468;
}

long long DayNumber(const Datum& value)
{
	// Uses the normalised parts, not jahr, monat and tag, which may hold an impossible date as
	// read.
	const struct tm& parts = value.tmZgr;
	return DaysFromCivil((long long)parts.tm_year + 1900, unsigned(parts.tm_mon + 1),
		unsigned(parts.tm_mday));
}

}  // namespace

// Counts calendar days, not spans of 24 hours: 23:59 to 00:01 is 1. Negative when `to` lies on an
// earlier day.
long DaysBetween(const Datum* from, const Datum* to)
{
	return long(DayNumber(*to) - DayNumber(*from));
}

int32 YearYday(const char* text)
{
	if (text == nullptr || strlen(text) < 8) {
		diag_printf(" !!<8!!\n");
		return 2004000;
	}
	// Only the year enters the result: "20240305" gives 2024000. The text must start with the
	// year.
	return ReadNumber(std::string(text, 4), 0, 4) * 1000;
}

uint32 TimeInSek(const char* text)
{
	const char* t = text != nullptr ? strchr(text, 'T') : nullptr;
	if (t == nullptr) {
		diag_printf(" !!no T !!\n");
		return 0;
	}
	// At most six digits after the T count, and missing ones read as 0: "T0910" gives 33000.
	// Values are not limited to a day's range.
	std::string digits(t + 1, strnlen(t + 1, 6));
	int hours = ReadNumber(digits, 0, 2);
	int minutes = ReadNumber(digits, 2, 2);
	int seconds = ReadNumber(digits, 4, 2);
	return uint32(hours * 3600 + minutes * 60 + seconds);
}

std::string SecsToStr(unsigned long secs)
{
	char buffer[48];
	// Hours do not wrap at a day: 90000 gives "25:00:00 ", with the trailing space.
	snprintf(buffer, sizeof(buffer), "%02lu:%02lu:%02lu ", secs / 3600, (secs % 3600) / 60,
		secs % 60);
	return buffer;
}

std::string LongToAsc(unsigned long code)
{
	char hex[24];
	// Upper case is required, as HexToInt reads only A to F. Each pair of digits becomes one
	// character: 0x4F4B gives "OK".
	snprintf(hex, sizeof(hex), "%lX", code & 0xFFFFFFFFul);
	std::string text;
	for (size_t at = 0; hex[at] != '\0' && hex[at + 1] != '\0'; at += 2) {
		int byte = HexToInt(hex + at);
		if (byte == 0)
			break;
		text += char(byte);
	}
	return text;
}

// Reads two hex digits after an optional "$": "$4F" gives 79. Other characters, lower-case letters
// included, count as 0.
int HexToInt(const char* text)
{
	if (text == nullptr)
		return 0;
	if (*text == '$')
		text++;
	auto digit = [](char c) {
		if (c >= '0' && c <= '9')
			return c - '0';
		if (c >= 'A' && c <= 'F')
			return c - 'A' + 10;
		return 0;
	};
	if (text[0] == '\0')
		return 0;
	return digit(text[0]) * 16 + digit(text[1]);
}

void InfoDiffTimes(time_t end, int mode, const char* name)
{
	long long total = (long long)(end - real_time_clock());
	// The parts are printed without sign and the signed total follows: -90061 shows 1 day, 1 hour,
	// 1 minute, 1 second and (-90061). Mode 0 breaks the line before, 1 after, 2 on both sides.
	long long rest = total < 0 ? -total : total;
	if (mode == 0 || mode == 2)
		diag_printf("\n");
	diag_printf("* %8s | D:%3lld H:%2lld M:%2lld S:%2lld (%lld)", name != nullptr ? name : "",
		rest / 86400, (rest % 86400) / 3600, (rest % 3600) / 60, rest % 60, total);
	if (mode == 1 || mode == 2)
		diag_printf("\n");
}
