/*
 * Writes a fixed set of event files for the overview tests and their pictures. MakeScene creates
 * each event first and then adds its rule and end as attributes, because both helpers open an
 * existing file without asking for its creation. The tests count tiles per day, week and month, so
 * a changed date or rule here changes their expected numbers.
 */
#ifndef ORV_OVERVIEW_SCENE_H
#define ORV_OVERVIEW_SCENE_H

#include <string>

#include "EventFiles.h"
#include "TestEnv.h"

// A realistic set of events around the fixed clock (Tuesday 2009-03-10 09:00): single ones,
// weekly, monthly, yearly and multi-day ones, and one without alarm.
namespace overview_test {

// Call after MakeEvent for the same name.
inline void WriteRule(const char* name, const char* rule)
{
	BFile file((std::string("/boot/home/events/") + name).c_str(), B_READ_WRITE);
	orv_test::WriteText(file, "EVENT:ExRule", rule);
}

inline void WriteEnd(const char* name, time_t end)
{
	BFile file((std::string("/boot/home/events/") + name).c_str(), B_READ_WRITE);
	orv_test::WriteTime(file, "EVENT:tEnd", end);
}

// Eight events are made, of which seven have an alarm and are collected. In March 2009 all seven
// are shown; on the 10th it is the dentist, the choir and the fair.
inline void MakeScene()
{
	using orv_test::LocalTime;
	using orv_test::MakeEvent;
	MakeEvent({"Dentist", "PT30M", LocalTime(2009, 3, 10, 14), LocalTime(2009, 3, 10, 13, 30),
		nullptr, "Praxis Dr. Lenz"});
	MakeEvent({"Tax return", "PT1D", LocalTime(2009, 3, 31, 12), LocalTime(2009, 3, 30, 12)});
	MakeEvent({"Choir", "Rule", LocalTime(2009, 1, 6, 19), LocalTime(2009, 3, 10, 19)});
	WriteRule("Choir", "W1 TU 19:00  #");
	MakeEvent({"Team meeting", "Rule", LocalTime(2009, 1, 5, 10), LocalTime(2009, 3, 16, 10)});
	WriteRule("Team meeting", "MD 0 2 D1 MO 10:00  #");
	MakeEvent({"Anna's birthday", "Rule", LocalTime(2008, 3, 15, 8), LocalTime(2009, 3, 15, 8)});
	WriteRule("Anna's birthday", "YM1 3 D1 15 08:00  #");
	MakeEvent({"Fair in Hanover", "PT1H", LocalTime(2009, 3, 9, 9), LocalTime(2009, 3, 9, 8)});
	WriteRule("Fair in Hanover", "D1 09:00  #");
	WriteEnd("Fair in Hanover", LocalTime(2009, 3, 12, 18));
	MakeEvent({"Holiday", "PT2D", LocalTime(2009, 3, 27, 8), LocalTime(2009, 3, 25, 8)});
	WriteRule("Holiday", "D1 08:00  #");
	WriteEnd("Holiday", LocalTime(2009, 4, 4, 20));
	// The alarm "None" keeps this one out of the overview although it lies on the current day.
	MakeEvent({"Old note", "None", LocalTime(2009, 3, 10, 11), 0});
}

}  // namespace overview_test

#endif
