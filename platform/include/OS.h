#ifndef _OS_H
#define _OS_H

#include "SupportDefs.h"

// The layer's clock. Everything in the system that asks for "now" asks here, so
// tests can fix it (see LayerTesting.h).

// Seconds since the epoch.
time_t real_time_clock();
// Microseconds since the epoch.
bigtime_t real_time_clock_usecs();
// Microseconds of a monotonic clock (since an arbitrary start); advances with a test clock too.
bigtime_t system_time();

// Local-time conversions through the C library with the layer's time zone.
struct tm* localtime_b(const time_t* t, struct tm* out);
time_t mktime_b(struct tm* t);

// True when the host's zone database holds a zone of this name ("Europe/Berlin", "UTC").
bool zone_is_known(const char* zone);
// The instant of a wall-clock time (year, month, day, hour, minute, second of `wall`) in a
// named zone of the database; daylight saving is the zone's to decide. B_NAME_NOT_FOUND for
// a zone the database does not hold, B_BAD_VALUE for a missing argument; nothing is written
// then. Safe to call beside localtime_b and mktime_b on other threads.
status_t zone_time_to_instant(const char* zone, const struct tm* wall, time_t* instant);
// The same for `count` wall-clock times of one zone at the cost of one: the zone is looked up
// and loaded once.
status_t zone_times_to_instants(const char* zone, const struct tm* walls, time_t* instants,
	size_t count);

// Sleeps on the layer's clock: with a test clock it returns at once after advancing it.
status_t snooze(bigtime_t microseconds);

typedef int32 thread_id;
typedef int32 team_id;
team_id current_team();

// The calling thread's id when name is null; named lookup is not supported (B_NAME_NOT_FOUND).
thread_id find_thread(const char* name);

#define B_INFINITE_TIMEOUT (INT64_MAX)

#endif
