/*
 * Checks the conversion of wall times in named zones to instants, one at a time and in bulk,
 * against fixed numbers and against each other. Unknown zone names must give an error and leave
 * the caller's result as it was. Asking about a foreign zone must also leave the process's own
 * zone and its TZ setting unchanged.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LayerTesting.h"
#include "OS.h"
#include "TestEnv.h"

namespace {

constexpr auto Wall = orv_test::WallParts;

// The same wall time gives different instants by zone: 14:30 on 20 March 2010 is 1269091800 in
// Berlin, an hour ahead of UTC, and 1269095400 in UTC, 3600 seconds later.
struct ZoneCase {
	const char* zone;
	struct tm wall;
	time_t instant;
};

}  // namespace

TEST(ZoneTime, WallTimeInANamedZoneGivesItsInstant)
{
	const ZoneCase cases[] = {
		{"Europe/Berlin", Wall(2010, 3, 20, 14, 30, 0), 1269091800},
		{"America/New_York", Wall(2010, 7, 1, 12, 0, 0), 1278000000},
		{"UTC", Wall(2010, 3, 20, 14, 30, 0), 1269095400},
		{"Australia/Lord_Howe", Wall(2010, 1, 5, 8, 15, 30), 1262639730},
		{"Asia/Kolkata", Wall(2009, 12, 31, 23, 59, 59), 1262284199},
	};
	for (const ZoneCase& c : cases) {
		time_t instant = 0;
		EXPECT_EQ(zone_time_to_instant(c.zone, &c.wall, &instant), B_OK) << c.zone;
		EXPECT_EQ(instant, c.instant) << c.zone;
		EXPECT_TRUE(zone_is_known(c.zone)) << c.zone;
	}
}

TEST(ZoneTime, ManyWallTimesOfOneZoneGiveWhatEachGivesAlone)
{
	// In Berlin, 02:30 on 28 March is skipped by the clock change and 02:30 on 31 October happens
	// twice. No fixed answer is demanded for these; bulk and single calls only have to agree.
	const struct tm walls[] = {Wall(2010, 3, 20, 14, 30, 0), Wall(2010, 3, 28, 2, 30, 0),
		Wall(2010, 10, 31, 2, 30, 0), Wall(2010, 7, 1, 0, 0, 0), Wall(1970, 1, 1, 0, 0, 0),
		Wall(2037, 12, 31, 23, 59, 59)};
	const size_t count = sizeof(walls) / sizeof(walls[0]);
	for (const char* zone : {"Europe/Berlin", "America/New_York", "UTC", "Australia/Lord_Howe"}) {
		time_t many[count] = {};
		ASSERT_EQ(zone_times_to_instants(zone, walls, many, count), B_OK) << zone;
		for (size_t i = 0; i < count; i++) {
			time_t one = 0;
			ASSERT_EQ(zone_time_to_instant(zone, &walls[i], &one), B_OK) << zone;
			EXPECT_EQ(many[i], one) << zone << " " << i;
		}
	}
	// 42 is a marker that shows whether a refused call wrote to the output.
	time_t many[2] = {42, 42};
	EXPECT_EQ(zone_times_to_instants("Nowhere/Town", walls, many, 2), B_NAME_NOT_FOUND);
	EXPECT_EQ(many[0], 42);
	EXPECT_EQ(zone_times_to_instants("UTC", walls, many, 0), B_OK);
	EXPECT_EQ(zone_times_to_instants("UTC", nullptr, many, 1), B_BAD_VALUE);
	// The process zone is the test's again.
	struct tm local = Wall(2010, 3, 20, 14, 30, 0);
	// A negative value makes the conversion itself work out whether summer time applies.
	local.tm_isdst = -1;
	EXPECT_EQ(mktime_b(&local), 1269091800);
}

TEST(ZoneTime, TheProcessZoneStaysAsItWas)
{
	const struct tm wall = Wall(2010, 7, 1, 12, 0, 0);
	time_t instant = 0;
	ASSERT_EQ(zone_time_to_instant("America/New_York", &wall, &instant), B_OK);
	struct tm parts;
	time_t now = real_time_clock();
	localtime_b(&now, &parts);
	EXPECT_EQ(parts.tm_hour, 9);
	EXPECT_STREQ(getenv("TZ"), orv_test::kTestZone);
}

TEST(ZoneTime, NamesOutsideTheDatabaseAreRefused)
{
	// Europe is a directory of the zone database, not a zone, and the last entry is a POSIX TZ
	// rule rather than a database name.
	const char* names[] = {"", "Mars/Olympus_Mons", "Eastern Standard Time", "../../etc/passwd",
		"/etc/localtime", "Europe/../../../etc/passwd", "/mozilla.org/20050126_1/America/New_York",
		"Europe", "EST5EDT,M3.2.0,M11.1.0"};
	const struct tm wall = Wall(2010, 3, 20, 14, 30, 0);
	for (const char* name : names) {
		time_t instant = 42;
		EXPECT_EQ(zone_time_to_instant(name, &wall, &instant), B_NAME_NOT_FOUND) << name;
		EXPECT_EQ(instant, 42) << name;
		EXPECT_FALSE(zone_is_known(name)) << name;
	}
	time_t instant = 0;
	EXPECT_EQ(zone_time_to_instant(nullptr, &wall, &instant), B_BAD_VALUE);
	EXPECT_EQ(zone_time_to_instant("UTC", nullptr, &instant), B_BAD_VALUE);
}
