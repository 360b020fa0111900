#ifndef DATUM_H
#define DATUM_H

#include <atomic>
#include <ctime>
#include <string>

#include "SupportDefs.h"

// Date orders: how dates are read and printed.
enum {
	DATE_ORDER_YMD = 0,
	DATE_ORDER_MDY = 1,
	DATE_ORDER_DMY = 2
};

// One instant in local time with its broken-down calendar fields.
//
// The process-wide date order fDFormat is what the plain constructors and Styled(int) use.
// Code that runs on its own thread (editor windows) passes its order explicitly to
// FromText() and Styled(int, int32) instead of changing the shared value.
class Datum {
public:
	// Reads a date and time from text in the process-wide date order.
	explicit Datum(const char* text, bool trace = false);
	// The value of instant t.
	explicit Datum(const time_t& t, bool trace = false);
	Datum(const Datum& other);
	Datum& operator=(const Datum& other) = default;
	~Datum();

	// Reads a date and time from text in the given date order; fDFormat is not consulted
	// (it is still reloaded from the settings when no other value is alive).
	static Datum FromText(const char* text, int32 order, bool trace = false);

	// The value printed in one of the numbered styles, names localised.
	std::string Styled(int style) const;
	std::string Styled(int style, int32 order) const;

	int IstWTag();
	int IstYTag();
	void PrintToStream();

	time_t zeit;
	std::string txbuf;
	std::string form;
	int yday;
	int wday;
	uint32 fSec;
	uint32 fxDay;
	int32 jahr;
	int32 monat;
	int32 tag;
	int std;
	int min;
	int isInWeek;
	struct tm tmZgr;

	// Atomic because editor windows, the picker and the replicant share them across threads.
	static std::atomic<int32> fDFormat;
	static std::atomic<int32> datumC;

private:
	Datum(const char* text, int32 order, bool useOrder, bool trace);
	void ReadText(const char* text, int32 order, bool trace);
	void SetFromInstant();
};

// The current local time as text in the given date order ("%Y/%m/%d %H:%M:%S" for 0,
// "%m/%d/%Y ..." for 1, "%d/%m/%Y ..." for 2). Any other order returns this thread's
// previous result.
std::string getNow(bool withSeconds, long order);

int isSchaltjahr(int year);
// Days of a 0-based month; months outside 0..11 roll the year.
int TagePerMonat(int month, int year);
// to.yday - from.yday, plus 365 when to lies in the year after from.
int FutureDays(const Datum* from, const Datum* to);
// Calendar days from `from`'s local date to `to`'s (negative when to lies earlier), counted
// across year ends; unlike a difference of day keys.
long DaysBetween(const Datum* from, const Datum* to);
// The day key of the day before January 1 of the year the text starts with.
int32 YearYday(const char* text);
// Seconds of the day from the digits after the first "T".
uint32 TimeInSek(const char* text);
// "HH:MM:SS " (hours not reduced modulo 24).
std::string SecsToStr(unsigned long secs);
// A four-character code as text ('CSTR' gives "CSTR").
std::string LongToAsc(unsigned long code);
// One byte from two upper-case hex digits, an optional leading "$" skipped.
int HexToInt(const char* text);
// Diagnostic line of the distance from now until end.
void InfoDiffTimes(time_t end, int mode, const char* name);

#endif
