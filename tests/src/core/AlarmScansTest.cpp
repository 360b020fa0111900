#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <ctime>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlarmScans.h"
#include "BootNamespace.h"
#include "Datum.h"
#include "EvCLink.h"
#include "EventFiles.h"
#include "HandOffTestSupport.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "List.h"
#include "Node.h"
#include "OS.h"
#include "TestEnv.h"

extern char** environ;

using orv_test::EventSpec;
using orv_test::LocalTime;
using orv_test::MakeEvent;
using orv_test::ReadWarn;

namespace {

// Owns the records a scan leaves in a list.
struct EventList {
	BList list;
	~EventList() { EmptyEventList(&list); }
	int32 Count() const { return list.CountItems(); }
	EvCLink* At(int32 index) const { return static_cast<EvCLink*>(list.ItemAt(index)); }
};

void SetNow(int hour, int minute = 0)
{
	layer::SetFixedClock(LocalTime(2009, 3, 10, hour, minute));
}

}  // namespace

TEST(AlarmScans, PassedAlarmBecomesOopsWithIconAndIsCountedNotListed)
{
	const time_t now = real_time_clock();
	std::string passed = MakeEvent({.name = "Dentist", .alarm = "PT15M", .start = now - 3600 + 900});
	std::string later = MakeEvent({.name = "Lunch", .alarm = "PT15M", .start = now + 3 * 3600});

	EventList alerts;
	AllEventInAlert(&alerts.list, false, true);
	EXPECT_EQ(ReadWarn(passed), "OOPS");
	EXPECT_TRUE(orv_test::HasAttr(passed, "BEOS:L:STD_ICON"));
	EXPECT_TRUE(orv_test::HasAttr(passed, "BEOS:M:STD_ICON"));
	EXPECT_EQ(ReadWarn(later), "wait");
	EXPECT_FALSE(orv_test::HasAttr(later, "BEOS:L:STD_ICON"));
	ASSERT_EQ(alerts.Count(), 1);
	EXPECT_STREQ(alerts.At(0)->entr->name, "Lunch");
	// 12:00 minus 15 minutes.
	EXPECT_EQ(alerts.At(0)->execSec, uint32(11 * 3600 + 45 * 60));

	EventList missed;
	AlarmEvents(&missed.list);
	ASSERT_EQ(missed.Count(), 1);
	EXPECT_STREQ(missed.At(0)->entr->name, "Dentist");
	EXPECT_EQ(OopsEvents(), 1);
}

// Waits (at most one tick of the file system's clock) until a change made now gets a later
// change time than the file has.
void PastTheTickOf(const std::string& path)
{
	struct stat st;
	ASSERT_EQ(0, lstat(layer::HostPath(path).c_str(), &st));
	for (;;) {
		struct timespec now;
		clock_gettime(CLOCK_REALTIME_COARSE, &now);
		if (now.tv_sec > st.st_ctim.tv_sec
			|| (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
			return;
	}
}

// An attribute as another program writes it: the type's four letters, then the bytes.
void SetElsewhere(const std::string& path, const char* attr, const std::string& typed)
{
	ASSERT_EQ(0, setxattr(layer::HostPath(path).c_str(), (std::string("user.") + attr).c_str(),
		typed.data(), typed.size(), 0));
}

std::string TimeValue(time_t moment)
{
	const uint32 value = uint32(int32(moment));
	const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
	return "TIME" + std::string(bytes, 4);
}

// Rescans judge unchanged events from the index; one changed behind the layer's back since
// the last scan is judged by what it holds now.
TEST(AlarmScans, EventsChangedByOtherProgramsAreJudgedByTheirNewValues)
{
	layer::SetIndexStampMargin(0);
	const time_t now = real_time_clock();
	struct Case {
		const char* what;
		const char* attr;
		std::string value;
		const char* warn;
		bool icons;
	} cases[] = {
		{"start moved ahead", "EVENT:tStart", TimeValue(now + 3 * 3600), "wait", false},
		{"alarm set to none", "EVENT:Alarm", std::string("CSTRNone", 9), "OOPS", true},
		{"state reset", "EVENT:Warn", std::string("CSTRidle", 9), "OOPS", true},
		{"icon removed", nullptr, "", "OOPS", true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string path = MakeEvent({.name = c.what, .alarm = "PT15M", .start = now - 1800});
		EventList first;
		ASSERT_EQ(B_OK, AllEventInAlert(&first.list, false, true));
		ASSERT_EQ(ReadWarn(path), "OOPS");
		// Once more, so that the index took the written state in and vouches for it.
		EventList second;
		ASSERT_EQ(B_OK, AllEventInAlert(&second.list, false, true));
		PastTheTickOf(path);
		if (c.attr != nullptr)
			SetElsewhere(path, c.attr, c.value);
		else
			ASSERT_EQ(0, removexattr(layer::HostPath(path).c_str(), "user.BEOS:M:STD_ICON"));
		EventList alerts;
		ASSERT_EQ(B_OK, AllEventInAlert(&alerts.list, false, true));
		EXPECT_EQ(ReadWarn(path), c.warn);
		EXPECT_EQ(c.icons, orv_test::HasAttr(path, "BEOS:L:STD_ICON"));
		EXPECT_EQ(c.icons, orv_test::HasAttr(path, "BEOS:M:STD_ICON"));
	}
	layer::SetIndexStampMargin(-1);
}

TEST(AlarmScans, NoneEventsKeepTheirStateAndNeverEnterTheList)
{
	const time_t now = real_time_clock();
	std::string none = MakeEvent({.name = "Birthday", .alarm = "None", .start = now - 86400,
		.warn = "OOPS"});
	EventList alerts;
	AllEventInAlert(&alerts.list, false, true);
	EXPECT_EQ(ReadWarn(none), "OOPS");
	EXPECT_EQ(alerts.Count(), 0);
}

TEST(AlarmScans, RuleEventJudgedByNextAlarmOrElseByItsStart)
{
	const time_t now = real_time_clock();
	// The start lies in the past, the next rule alarm later today.
	std::string withNext = MakeEvent({.name = "Weekly", .alarm = "Rule", .start = now - 7 * 86400,
		.nextAlarm = now + 2 * 3600});
	std::string withoutNext = MakeEvent({.name = "Daily", .alarm = "Rule", .start = now + 4 * 3600});
	EventList alerts;
	AllEventInAlert(&alerts.list, false, true);
	EXPECT_EQ(ReadWarn(withNext), "wait");
	EXPECT_EQ(ReadWarn(withoutNext), "wait");
	ASSERT_EQ(alerts.Count(), 2);
	EXPECT_STREQ(alerts.At(0)->entr->name, "Weekly");
	EXPECT_EQ(alerts.At(0)->naTime, now + 2 * 3600);
	EXPECT_EQ(alerts.At(1)->execSec, uint32(13 * 3600));
}

TEST(AlarmScans, TomorrowMorningSortsBeforeThisEveningBySecondOfTheDay)
{
	SetNow(8);
	MakeEvent({.name = "Evening", .alarm = "PT5M", .start = LocalTime(2009, 3, 10, 17, 5)});
	// Starts within the next 24 hours, so it is listed though it rings tomorrow.
	MakeEvent({.name = "Morning", .alarm = "PT5M", .start = LocalTime(2009, 3, 11, 7, 55)});
	// Rings tomorrow but starts more than 24 hours ahead: not yet.
	MakeEvent({.name = "Later", .alarm = "PT5M", .start = LocalTime(2009, 3, 11, 9, 5)});
	// Three days ahead: counted as later, never listed.
	MakeEvent({.name = "Far", .alarm = "PT5M", .start = LocalTime(2009, 3, 14, 9, 5)});
	EventList alerts;
	AllEventInAlert(&alerts.list, false, true);
	ASSERT_EQ(alerts.Count(), 2);
	EXPECT_STREQ(alerts.At(0)->entr->name, "Morning");
	EXPECT_EQ(alerts.At(0)->execSec, uint32(7 * 3600 + 50 * 60));
	EXPECT_STREQ(alerts.At(1)->entr->name, "Evening");
	EXPECT_EQ(alerts.At(1)->execSec, uint32(17 * 3600));
}

TEST(AlarmScans, ListedRecordsCarryTheirEventsLocation)
{
	SetNow(8);
	MakeEvent({.name = "A dentist", .alarm = "PT5M", .start = LocalTime(2009, 3, 10, 9, 0),
		.location = "Main Street 4"});
	MakeEvent({.name = "B call", .alarm = "PT5M", .start = LocalTime(2009, 3, 10, 10, 0)});
	std::string odd = MakeEvent({.name = "C odd", .alarm = "PT5M",
		.start = LocalTime(2009, 3, 10, 11, 0)});
	const int32 number = 4;
	BNode(odd.c_str()).WriteAttr("EVENT:Location", B_INT32_TYPE, 0, &number, sizeof(number));
	EventList alerts;
	AllEventInAlert(&alerts.list, false, true);
	ASSERT_EQ(alerts.Count(), 3);
	EXPECT_EQ(alerts.At(0)->loc_str, "Main Street 4");
	EXPECT_EQ(alerts.At(1)->loc_str, "");
	EXPECT_EQ(alerts.At(2)->loc_str, "");
}

TEST(AlarmScans, RepeatedScansKeepOneRecordPerEvent)
{
	const time_t now = real_time_clock();
	for (int i = 0; i < 3; i++)
		MakeEvent({.name = ("Call " + std::to_string(i)).c_str(), .start = now + (i + 1) * 1800});
	const int32 before = EvCLink::evCounter.load();
	EventList alerts;
	AllEventInAlert(&alerts.list, false, true);
	AllEventInAlert(&alerts.list, false, true);
	EXPECT_EQ(alerts.Count(), 3);
	EXPECT_EQ(EvCLink::evCounter.load() - before, 3);
}

TEST(AlarmScans, OddFilesAreSkippedWithoutStoppingTheScan)
{
	const time_t now = real_time_clock();
	// Each odd file sits before and after good ones in the folder.
	MakeEvent({.name = "A good", .start = now + 1800});
	MakeEvent({.name = "B no start", .alarm = "PT5M"});
	MakeEvent({.name = "C empty alarm", .alarm = ""});
	std::string wrongType = MakeEvent({.name = "D wrong type", .alarm = nullptr, .start = now + 600});
	{
		BNode node(wrongType.c_str());
		const int32 number = 5;
		node.WriteAttr("EVENT:Alarm", B_INT32_TYPE, 0, &number, sizeof(number));
	}
	std::string shortTime = MakeEvent({.name = "E short time", .alarm = "PT5M"});
	{
		BNode node(shortTime.c_str());
		const int16 half = 7;
		node.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &half, sizeof(half));
	}
	MakeEvent({.name = "F foreign", .start = now + 600, .type = "text/plain"});
	MakeEvent({.name = "G outside home", .start = now + 600, .folder = "/boot/system/events"});
	MakeEvent({.name = "H good", .start = now + 3600});
	MakeEvent({.name = "I elsewhere in home", .start = now + 5400, .folder = "/boot/home/notes"});

	EventList alerts;
	AllEventInAlert(&alerts.list, false, true);
	std::vector<std::string> names;
	for (int32 i = 0; i < alerts.Count(); i++)
		names.push_back(alerts.At(i)->entr->name);
	EXPECT_EQ(names, (std::vector<std::string>{"A good", "H good", "I elsewhere in home"}));
	EXPECT_EQ(ReadWarn("/boot/home/events/B no start"), "");
	EXPECT_EQ(ReadWarn("/boot/system/events/G outside home"), "");
}

TEST(AlarmScans, AStandingStateStillLosesAStrayIcon)
{
	const time_t now = real_time_clock();
	std::string path = MakeEvent({.name = "Call", .start = now + 1800, .warn = "wait"});
	{
		BNode node(path.c_str());
		const uint8 pixels[16 * 16] = {};
		node.WriteAttr("BEOS:M:STD_ICON", B_MINI_ICON_TYPE, 0, pixels, sizeof(pixels));
	}
	EventList alerts;
	AllEventInAlert(&alerts.list, false, true);
	EXPECT_EQ(ReadWarn(path), "wait");
	EXPECT_FALSE(orv_test::HasAttr(path, "BEOS:M:STD_ICON"));
	EXPECT_EQ(alerts.Count(), 1);
}

// A second process runs this to scan alongside the test below.
// The volume's index cannot be used (its folder is a plain file): the scans say so instead
// of finding no events, and the alarms already listed stay; once it can be made again the
// scans find everything from the files.
TEST(AlarmScans, AnIndexThatCannotBeUsedFailsTheScansAndKeepsTheList)
{
	const time_t now = real_time_clock();
	MakeEvent({.name = "Dentist", .alarm = "PT15M", .start = now - 3600 + 900});
	std::string later = MakeEvent({.name = "Lunch", .alarm = "PT15M", .start = now + 3 * 3600});
	EventList alerts;
	ASSERT_EQ(AllEventInAlert(&alerts.list, false, true), B_OK);
	ASSERT_EQ(alerts.Count(), 1);

	const std::string folder = layer::HostPath("/boot/.index");
	std::filesystem::remove_all(folder);
	std::ofstream(folder).put('x');
	EXPECT_NE(AllEventInAlert(&alerts.list, false, true), B_OK);
	ASSERT_EQ(alerts.Count(), 1);
	EXPECT_STREQ(alerts.At(0)->entr->name, "Lunch");
	EventList missed;
	EXPECT_NE(AlarmEvents(&missed.list), B_OK);
	EXPECT_EQ(missed.Count(), 0);
	EXPECT_LT(OopsEvents(), 0);
	// Asked for its summary, the scan says why there is none.
	layer::UseHeadlessDisplay();
	status_t failure = AllEventInAlert(&alerts.list, true, true);
	ASSERT_NE(failure, B_OK);
	handoff_test::Box box = handoff_test::TakeInfoBox();
	EXPECT_EQ(box.text, strerror_b(failure));
	EXPECT_EQ(alerts.Count(), 1);

	std::filesystem::remove(folder);
	EXPECT_EQ(AllEventInAlert(&alerts.list, false, true), B_OK);
	EXPECT_EQ(alerts.Count(), 1);
	EXPECT_EQ(OopsEvents(), 1);
}

TEST(AlarmScans, ConcurrentScanChild)
{
	if (getenv("ORV_SCAN_CHILD") == nullptr)
		GTEST_SKIP() << "runs only as the child of ConcurrentScansLeaveEveryStateCorrect";
	for (int round = 0; round < 3; round++) {
		EventList alerts;
		AllEventInAlert(&alerts.list, false, true);
		OopsEvents();
	}
}

TEST(AlarmScans, ConcurrentScansLeaveEveryStateCorrect)
{
	const time_t now = real_time_clock();
	std::vector<std::pair<std::string, const char*>> expected;
	// Enough events that the scans spread their reads over several threads.
	for (int i = 0; i < 1200; i++) {
		std::string name = "Event " + std::to_string(i);
		// Past, later today and on a later day, spread over the folder.
		time_t start = i % 3 == 0 ? now - 7200 : i % 3 == 1 ? now + 1800 : now + 3 * 86400;
		expected.emplace_back(MakeEvent({.name = name.c_str(), .start = start,
			.warn = "idle"}), i % 3 == 0 ? "OOPS" : i % 3 == 1 ? "wait" : "next");
	}

	std::string clock = std::to_string(now);
	setenv("ORVANE_CLOCK", clock.c_str(), 1);
	setenv("ORV_SCAN_CHILD", "1", 1);
	std::string self = "/proc/self/exe";
	std::string filter = "--gtest_filter=AlarmScans.ConcurrentScanChild";
	char* argv[] = {self.data(), filter.data(), nullptr};
	pid_t child;
	ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
	unsetenv("ORV_SCAN_CHILD");

	for (int round = 0; round < 3; round++) {
		EventList alerts;
		AllEventInAlert(&alerts.list, false, true);
		EXPECT_EQ(OopsEvents(), 400);
		// Every event later today is listed once, in order of its alarm second.
		ASSERT_EQ(alerts.Count(), 400);
		for (int32 i = 1; i < alerts.Count(); i++)
			EXPECT_LE(alerts.At(i - 1)->execSec, alerts.At(i)->execSec);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	int wrong = 0;
	for (const auto& [path, state] : expected)
		wrong += ReadWarn(path) != state;
	EXPECT_EQ(wrong, 0);
	EXPECT_EQ(OopsEvents(), 400);
}

// A watcher that checked up to a moment gets the alarms passed since then listed to ring,
// each with the instant it rings at; those passed before it stay missed.
TEST(AlarmScans, AlarmsPassedSinceAGivenMomentAreListedWithTheirInstant)
{
	const time_t now = real_time_clock();
	std::string justPassed = MakeEvent({.name = "Call", .alarm = "PT5M", .start = now - 60 + 300});
	std::string longPassed = MakeEvent({.name = "Old", .alarm = "PT5M", .start = now - 600 + 300});
	std::string later = MakeEvent({.name = "Tea", .alarm = "PT1H", .start = now + 7200});
	const struct {
		const char* what;
		time_t dueSince;
		std::vector<std::string> listed;
	} cases[] = {
		{"nothing checked", -1, {"Tea"}},
		{"checked up to a minute and a half ago", now - 90, {"Call", "Tea"}},
		{"checked up to now", now, {"Tea"}},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		EventList alerts;
		ASSERT_EQ(AllEventInAlert(&alerts.list, false, true, nullptr, test.dueSince), B_OK);
		std::vector<std::string> names;
		for (int32 i = 0; i < alerts.Count(); i++) {
			names.push_back(alerts.At(i)->entr->name);
			const time_t expected = std::string(alerts.At(i)->entr->name) == "Call"
				? now - 60 : now + 3600;
			EXPECT_EQ(alerts.At(i)->fAlarmAt, expected) << names.back();
		}
		EXPECT_EQ(names, test.listed);
		EXPECT_EQ(ReadWarn(justPassed), "OOPS");
		EXPECT_EQ(ReadWarn(longPassed), "OOPS");
		EXPECT_EQ(ReadWarn(later), "wait");
	}
}

// Starts and next alarms are instants to the second (imported calendars carry seconds): the
// alarm rings at that second, neither at the minute before nor missed while still to come.
TEST(AlarmScans, StartsWithSecondsAreJudgedToTheSecond)
{
	const time_t nine = LocalTime(2009, 3, 10, 9, 0);
	const struct {
		const char* what;
		time_t now;
		const char* alarm;
		time_t start;
		time_t nextAlarm;
		const char* warn;
		time_t alarmAt;  // 0: not listed
	} cases[] = {
		{"lead before a start with seconds", nine, "PT5M", nine + 330, 0, "wait", nine + 30},
		{"made within the alarm's last minute", nine + 20, "PT5M", nine + 350, 0, "wait",
			nine + 50},
		{"a second past the alarm", nine + 51, "PT5M", nine + 350, 0, "OOPS", 0},
		{"alarm a second before the minute", nine, "PT5M", nine + 299, 0, "OOPS", 0},
		{"rule's next alarm with seconds", nine + 10, "Rule", nine - 86400, nine + 45, "wait",
			nine + 45},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		layer::SetFixedClock(test.now);
		std::string path = MakeEvent({.name = "Call", .alarm = test.alarm, .start = test.start,
			.nextAlarm = test.nextAlarm});
		EventList alerts;
		ASSERT_EQ(B_OK, AllEventInAlert(&alerts.list, false, true));
		EXPECT_EQ(ReadWarn(path), test.warn);
		if (test.alarmAt == 0) {
			EXPECT_EQ(alerts.Count(), 0);
		} else {
			ASSERT_EQ(alerts.Count(), 1);
			EXPECT_EQ(alerts.At(0)->fAlarmAt, test.alarmAt);
			EXPECT_EQ(alerts.At(0)->execSec, uint32(Datum(test.alarmAt).fSec));
		}
		// The scan for missed alarms judges alike.
		EventList missed;
		ASSERT_EQ(B_OK, AlarmEvents(&missed.list));
		EXPECT_EQ(missed.Count(), test.alarmAt == 0 ? 1 : 0);
		EXPECT_EQ(ReadWarn(path), test.warn);
		remove(layer::HostPath(path).c_str());
	}
}

TEST(AlarmScans, MissedMarkChild)
{
	const char* path = getenv("ORV_MISSED_CHILD");
	const char* root = getenv("ORV_MISSED_ROOT");
	if (path == nullptr || root == nullptr)
		GTEST_SKIP() << "runs only as the child of MissedCountAfterAScanIsTheQuerysCount";
	// The parent's home, as another program of the same user sees it.
	layer::SetBootRoot(root);
	BNode node(path);
	ASSERT_EQ(node.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, "OOPS", 5), 5);
}

// The count of missed alarms right after a scan is what the query for them finds: also for
// events the scan does not judge, and after another process marked one more meanwhile.
TEST(AlarmScans, MissedCountAfterAScanIsTheQuerysCount)
{
	struct Case {
		const char* what;
		bool markedElsewhere;
		int expected;
	};
	const Case cases[] = {
		{"nothing changed since the scan", false, 2},
		{"another process marked one more", true, 3},
	};
	const time_t now = real_time_clock();
	int round = 0;
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		std::string folder = "/boot/home/events/round" + std::to_string(round++);
		MakeEvent({.name = "Passed", .alarm = "PT15M", .start = now - 3600, .folder = folder.c_str()});
		MakeEvent({.name = "No alarm", .alarm = nullptr, .start = now - 3600, .warn = "OOPS",
			.folder = folder.c_str()});
		std::string later = MakeEvent({.name = "Later", .alarm = "PT15M", .start = now + 7200,
			.folder = folder.c_str()});
		EventList alerts;
		ASSERT_EQ(AllEventInAlert(&alerts.list, false, true), B_OK);
		ASSERT_EQ(AllEventInAlert(&alerts.list, false, true), B_OK);
		if (test.markedElsewhere) {
			std::string clock = std::to_string(now);
			setenv("ORVANE_CLOCK", clock.c_str(), 1);
			setenv("ORV_MISSED_CHILD", later.c_str(), 1);
			setenv("ORV_MISSED_ROOT", getenv("BOOT_ROOT"), 1);
			std::string self = "/proc/self/exe";
			std::string filter = "--gtest_filter=AlarmScans.MissedMarkChild";
			char* argv[] = {self.data(), filter.data(), nullptr};
			pid_t child;
			ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
			unsetenv("ORV_MISSED_CHILD");
			unsetenv("ORV_MISSED_ROOT");
			int status = 0;
			ASSERT_EQ(waitpid(child, &status, 0), child);
			ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
			ASSERT_EQ(ReadWarn(later), "OOPS");
		}
		EXPECT_EQ(OopsEvents(), test.expected);
		// Asked again, with no scan before it, the query answers.
		EXPECT_EQ(OopsEvents(), test.expected);
		std::filesystem::remove_all(layer::HostPath(folder));
		// The files went behind the layer's back: a scan and the query agree they are gone.
		ASSERT_EQ(AllEventInAlert(&alerts.list, false, true), B_OK);
		EXPECT_EQ(OopsEvents(), 0);
		EXPECT_EQ(OopsEvents(), 0);
	}
}
