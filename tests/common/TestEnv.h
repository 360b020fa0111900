#ifndef ORV_TEST_ENV_H
#define ORV_TEST_ENV_H

#include <ctime>
#include <string>

#include "OS.h"
#include "SupportDefs.h"

// Every test case starts in a fresh hermetic /boot root (a new host folder, BOOT_ROOT set),
// with the layer's clock fixed at kTestNow and the time zone kTestZone.
namespace orv_test {

// Tuesday 2009-03-10 09:00 in Europe/Berlin.
constexpr time_t kTestNow = 1236672000;
constexpr const char* kTestZone = "Europe/Berlin";

// The host folder that holds /boot for the running test case.
const std::string& BootRoot();

// The folder of the build tree (programs in bin/, tests in tests/).
std::string BinaryDir();

// The broken-down form of a wall time, months counted from 1, nothing else set.
inline struct tm WallParts(int year, int month, int day, int hour = 0, int minute = 0,
	int second = 0)
{
	struct tm parts = {};
	parts.tm_year = year - 1900;
	parts.tm_mon = month - 1;
	parts.tm_mday = day;
	parts.tm_hour = hour;
	parts.tm_min = minute;
	parts.tm_sec = second;
	return parts;
}

// A local time in the current zone.
inline time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0,
	int second = 0)
{
	struct tm parts = WallParts(year, month, day, hour, minute, second);
	parts.tm_isdst = -1;
	return mktime_b(&parts);
}

// A wall time of the test zone, made a moment only when a test runs: case tables are built
// before the zone is set.
struct WallTime {
	int year;
	int month;
	int day;
	int hour = 0;
	int minute = 0;

	time_t Moment() const { return LocalTime(year, month, day, hour, minute); }
};

}  // namespace orv_test

#endif
