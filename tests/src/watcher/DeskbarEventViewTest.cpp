#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "EventFile.h"
#include "EventFiles.h"
#include "FakeNotificationService.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "BootScript.h"
#include "WatcherState.h"
#include "Prefs.h"
#include "ZTLabel.h"
#include "ZTLangMenu.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include <cstring>
#include "Polling.h"
#include "ReplicantTestSupport.h"
#include "TestEnv.h"

using orv_test::LocalTime;
using orv_test::MakeEvent;
using orv_test::ReadWarn;
using watcher_test::Lines;
using watcher_test::ReplicantTest;
using watcher_test::TrackerLog;
using watcher_test::BeepLog;
using watcher_test::WaitForLines;

namespace {

// An event whose alarm rings at hh:mm:00 today (a lead of five minutes).
std::string AlarmAt(const char* name, int hour, int minute, int day = 10)
{
	time_t start = LocalTime(2009, 3, day, hour, minute) + 300;
	return MakeEvent({.name = name, .alarm = "PT5M", .start = start});
}

void SetClock(int hour, int minute, int second, int day = 10)
{
	layer::SetFixedClock(LocalTime(2009, 3, day, hour, minute, second));
}

}  // namespace

TEST(ReplicantArchiveTest, TheArchiveNamesTheAddOnAndTesvar)
{
	DeskbarEventView view(BRect(0, 0, 15, 14));
	EXPECT_STREQ(view.Name(), "Tesvar");
	EXPECT_EQ(view.Bounds(), BRect(0, 0, 14, 14));
	EXPECT_EQ(view.PopUp(), nullptr);
	BMessage archive;
	ASSERT_EQ(view.Archive(&archive), B_OK);
	EXPECT_STREQ(archive.GetString("add_on", ""), "application/x-vnd.VorivEvizori");
	EXPECT_STREQ(archive.GetString("class", 0, ""), "DeskbarEventView");
	EXPECT_TRUE(validate_instantiation(&archive, "Tesvar"));
	EXPECT_STREQ(archive.GetString("_name", ""), "Tesvar");
	// Making the archive's view writes the start-up time.
	int32 startup = 0;
	ASSERT_TRUE(watcher_test::ReadTimeSetting("last_startup", &startup));
	EXPECT_EQ(startup, int32(orv_test::kTestNow));
}

TEST(ReplicantArchiveTest, AnArchiveWithoutTesvarIsRefused)
{
	DeskbarEventView view(BRect(0, 0, 15, 14));
	BMessage archive;
	ASSERT_EQ(view.Archive(&archive), B_OK);
	archive.RemoveName("class");
	archive.AddString("class", "DeskbarEventView");
	EXPECT_EQ(DeskbarEventView::Instantiate(&archive), nullptr);
	BMessage good;
	view.Archive(&good);
	std::unique_ptr<BArchivable> made(DeskbarEventView::Instantiate(&good));
	ASSERT_NE(made, nullptr);
	auto* live = dynamic_cast<DeskbarEventView*>(made.get());
	ASSERT_NE(live, nullptr);
	EXPECT_EQ(live->Bounds(), BRect(0, 0, 17, 16));
	EXPECT_NE(live->Flags() & B_PULSE_NEEDED, 0u);
	EXPECT_NE(live->PopUp(), nullptr);
}

TEST(ReplicantArchiveTest, TheCountShowsADigitOrX)
{
	const struct {
		int32 count;
		char mark;
	} cases[] = {{0, '0'}, {1, '1'}, {9, '9'}, {10, 'X'}, {12, 'X'}};
	for (const auto& test : cases)
		EXPECT_EQ(DeskbarEventView::CountMark(test.count), test.mark) << test.count;
}

TEST_F(ReplicantTest, AnAlarmFiresOnTheNextPulseOnceAndARescanFollowsThirtySecondsLater)
{
	SetClock(13, 59, 59);
	std::string event = AlarmAt("Call", 14, 0);
	Host();
	ASSERT_EQ(CountAlerts(), 1);
	EXPECT_EQ(ReadWarn(event), "wait");
	Tick();
	std::vector<std::string> opened = WaitForLines(TrackerLog(), 1);
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0], "/boot/home/events/Call");
	ASSERT_EQ(Lines(BeepLog()).size(), 1u);
	WithView([](DeskbarEventView* view) {
		EXPECT_EQ(view->fScanTicks, 120u);
		auto* record = static_cast<EvCLink*>(view->fAlerts->ItemAt(0));
		EXPECT_EQ(record->execSec, 14u * 3600 - 5);
	});
	Tick(2);
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	Tick(27);
	EXPECT_EQ(ReadWarn(event), "wait");
	Tick();
	EXPECT_EQ(ReadWarn(event), "OOPS");
	EXPECT_EQ(CountAlerts(), 0);
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fOopsCount, 1); });
	EXPECT_TRUE(CountHas(true));
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
}

TEST_F(ReplicantTest, AnAlarmPostsADesktopNotificationWhoseClickOpensTheEvent)
{
	orv_test::FakeNotificationService service;
	ASSERT_TRUE(orv_test::FakeNotificationService::InstallBridge());
	service.SetSignals({"ActionInvoked (uint32 7, 'default')"});
	SetClock(13, 59, 59);
	std::string event = AlarmAt("Dentist", 14, 0);
	{
		BNode node(event.c_str());
		orv_test::WriteText(node, "EVENT:Location", "Main Street 4");
	}
	AlarmAt("Without a place", 14, 1);
	Host();
	Tick();
	// The event opens once at the alarm and once more by the click.
	std::vector<std::string> opened = WaitForLines(TrackerLog(), 2);
	ASSERT_EQ(opened.size(), 2u);
	EXPECT_EQ(opened[0], event);
	EXPECT_EQ(opened[1], event);
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	std::vector<std::string> shown = service.NotifyArguments();
	ASSERT_EQ(shown.size(), 8u);
	EXPECT_EQ(shown[0], "'Tesvar'");
	EXPECT_EQ(shown[3], "'Dentist'");
	EXPECT_EQ(shown[4], "'10.Mar.09 14:05 Tue\\nMain Street 4'");
	EXPECT_EQ(shown[6], "{'urgency': <byte 2>}");

	// Without a place the notification shows only the time.
	service.ClearLog();
	service.SetSignals({"NotificationClosed (uint32 7, uint32 2)"});
	Tick(60);
	EXPECT_EQ(WaitForLines(TrackerLog(), 3).size(), 3u);
	EXPECT_EQ(Lines(BeepLog()).size(), 2u);
	ASSERT_TRUE(panel_test::WaitFor([&] { return !service.NotifyArguments().empty(); }, 20));
	shown = service.NotifyArguments();
	ASSERT_EQ(shown.size(), 8u);
	EXPECT_EQ(shown[3], "'Without a place'");
	EXPECT_EQ(shown[4], "'10.Mar.09 14:06 Tue'");
}

TEST_F(ReplicantTest, TwoAlarmsInOneSecondFireOnConsecutivePulses)
{
	SetClock(13, 59, 59);
	AlarmAt("One", 14, 0);
	AlarmAt("Two", 14, 0);
	Host();
	ASSERT_EQ(CountAlerts(), 2);
	Tick();
	ASSERT_EQ(WaitForLines(TrackerLog(), 1).size(), 1u);
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	Tick();
	std::vector<std::string> opened = WaitForLines(TrackerLog(), 2);
	ASSERT_EQ(opened.size(), 2u);
	EXPECT_NE(opened[0], opened[1]);
	EXPECT_EQ(Lines(BeepLog()).size(), 2u);
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 2u);
}

TEST_F(ReplicantTest, UseNoiseOffMeansSilenceButTheEventStillOpens)
{
	SetClock(13, 59, 59);
	AlarmAt("Quiet", 14, 0);
	Host();
	WithView([](DeskbarEventView* view) {
		EXPECT_TRUE(view->fWatchPrefs->fUseSound);
		BMenuItem* noise = view->PopUp()->FindItem(kMsgNoise);
		ASSERT_NE(noise, nullptr);
		EXPECT_TRUE(noise->IsMarked());
	});
	Deliver(kMsgNoise);
	WithView([](DeskbarEventView* view) {
		EXPECT_FALSE(view->fWatchPrefs->fUseSound);
		EXPECT_FALSE(view->PopUp()->FindItem(kMsgNoise)->IsMarked());
	});
	Tick();
	EXPECT_EQ(WaitForLines(TrackerLog(), 1).size(), 1u);
	EXPECT_TRUE(Lines(BeepLog()).empty());
}

TEST_F(ReplicantTest, UseNoiseIsStoredWhenTheReplicantEnds)
{
	Host();
	Deliver(kMsgNoise);
	ASSERT_TRUE(fWindow->Lock());
	fWindow->Quit();
	fWindow = nullptr;
	Prefs prefs;
	EXPECT_FALSE(prefs.fUseSound);
}

TEST_F(ReplicantTest, AfterASuspendTheCounterFollowsTheClockAndPassedAlarmsShowAsMissed)
{
	AlarmAt("During sleep", 9, 30);
	std::string later = AlarmAt("After sleep", 11, 0);
	Host();
	ASSERT_EQ(CountAlerts(), 2);
	Tick();
	EXPECT_TRUE(CountHas(false));
	// An hour asleep: no pulse came.
	layer::AdvanceClock(3600LL * 1000000);
	Tick();
	EXPECT_EQ(DaySecs(), 10u * 3600 + 2);
	EXPECT_EQ(ReadWarn(orv_test::BootRoot().empty() ? "" : "/boot/home/events/During sleep"),
		"OOPS");
	EXPECT_EQ(ReadWarn(later), "wait");
	EXPECT_EQ(CountAlerts(), 1);
	EXPECT_TRUE(CountHas(true));
	// The missed alarm does not ring late; the next one rings on time.
	EXPECT_TRUE(Lines(BeepLog()).empty());
	// Nor does one saved on waking whose alarm came during the sleep.
	ASSERT_NE(watcher_test::MakeEventElsewhere("Saved on waking", "PT5M",
		LocalTime(2009, 3, 10, 10, 4) + 30), "");
	Tick(3);
	EXPECT_TRUE(Lines(BeepLog()).empty());
	EXPECT_EQ(ReadWarn("/boot/home/events/Saved on waking"), "OOPS");
	Tick(3600 - 2 - 1 - 3);
	EXPECT_TRUE(Lines(BeepLog()).empty());
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	EXPECT_EQ(WaitForLines(TrackerLog(), 1).back(), "/boot/home/events/After sleep");
}

TEST_F(ReplicantTest, AStallOfAFewSecondsIsCaughtUpAtOnce)
{
	SetClock(13, 59, 50);
	AlarmAt("Meeting", 14, 0);
	Host();
	Tick();
	layer::AdvanceClock(4000000);
	Tick();
	EXPECT_EQ(DaySecs(), 13u * 3600 + 59 * 60 + 56);
	// The alarm is still ahead and rings at its second.
	Tick(3);
	EXPECT_TRUE(Lines(BeepLog()).empty());
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
}

TEST_F(ReplicantTest, ACounterOffByTwoSecondsStillRingsAndIsSetRightAtTheRescan)
{
	SetClock(13, 59, 50);
	AlarmAt("Meeting", 14, 0);
	Host();
	// The clock runs two seconds ahead of the pulses; the alarm rings by the clock.
	layer::AdvanceClock(2000000);
	Tick(7);
	EXPECT_EQ(DaySecs(), 13u * 3600 + 59 * 60 + 57);
	EXPECT_TRUE(Lines(BeepLog()).empty());
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	Tick(32);
	EXPECT_EQ(DaySecs(), 14u * 3600 + 32);
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
}

TEST_F(ReplicantTest, AtMidnightTheCounterRestartsAndTheListIsRebuilt)
{
	SetClock(23, 59, 58);
	// Tomorrow 00:01:00.
	std::string tomorrow = MakeEvent({.name = "Early", .alarm = "PT5M",
		.start = LocalTime(2009, 3, 11, 0, 6)});
	Host();
	ASSERT_EQ(CountAlerts(), 1);
	Tick();
	EXPECT_EQ(DaySecs(), 86399u);
	Tick();
	EXPECT_EQ(DaySecs(), 0u);
	EXPECT_EQ(CountAlerts(), 1);
	EXPECT_EQ(ReadWarn(tomorrow), "wait");
	Tick(59);
	EXPECT_TRUE(Lines(BeepLog()).empty());
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
}

TEST_F(ReplicantTest, ASuspendAcrossMidnightRebuildsTheListForTheNewDay)
{
	SetClock(23, 50, 0);
	std::string late = AlarmAt("Late", 23, 55);
	std::string morning = MakeEvent({.name = "Morning", .alarm = "PT5M",
		.start = LocalTime(2009, 3, 11, 2, 5)});
	Host();
	ASSERT_EQ(CountAlerts(), 2);
	Tick();
	// Two hours asleep: 01:50:02 on the 11th.
	layer::AdvanceClock(7200LL * 1000000);
	Tick();
	EXPECT_EQ(DaySecs(), 1u * 3600 + 50 * 60 + 2);
	EXPECT_EQ(ReadWarn(late), "OOPS");
	EXPECT_EQ(ReadWarn(morning), "wait");
	EXPECT_EQ(CountAlerts(), 1);
	EXPECT_TRUE(CountHas(true));
	Tick(597);
	EXPECT_TRUE(Lines(BeepLog()).empty());
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
}

TEST_F(ReplicantTest, ThePeriodicRescanPicksUpNewEventsEvery150Seconds)
{
	Host();
	EXPECT_EQ(CountAlerts(), 0);
	AlarmAt("New", 12, 0);
	Tick(149);
	EXPECT_EQ(CountAlerts(), 0);
	Tick();
	EXPECT_EQ(CountAlerts(), 1);
	EXPECT_TRUE(CountHas(false));
}

TEST_F(ReplicantTest, ReScanEventsRescansNowAndAgainFiveSecondsLater)
{
	Host();
	AlarmAt("New", 12, 0);
	Deliver(kMsgRescan);
	EXPECT_EQ(CountAlerts(), 1);
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fScanTicks, 145u); });
	AlarmAt("Newer", 12, 30);
	Tick(4);
	EXPECT_EQ(CountAlerts(), 1);
	Tick();
	EXPECT_EQ(CountAlerts(), 2);
}

// Changes by other programs, made before the pulses marked; a burst is rescanned once it
// settles, or on its second pulse when it goes on, never later than two pulses after it began.
TEST_F(ReplicantTest, ChangesByOtherProgramsAreRescannedOncePerBurstWithinTwoSeconds)
{
	struct Case {
		const char* what;
		std::vector<bool> changeBefore;  // per pulse
		uint32 rescans;
		int firstRescanAt;  // the pulse (1-based) of the first rescan; 0: none
	};
	const Case cases[] = {
		{"nothing changes", {false, false, false, false, false, false}, 0, 0},
		{"one burst", {true, false, false, false, false, false}, 1, 2},
		{"a burst across a pulse", {true, true, false, false, false, false}, 1, 2},
		{"two bursts", {true, false, false, true, false, false}, 2, 2},
		{"changes every second", {true, true, true, true, true, true}, 3, 2},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		SetClock(9, 0, 0);
		Host();
		uint32 before = 0;
		WithView([&](DeskbarEventView* view) { before = view->fRescans; });
		int firstAt = 0;
		int made = 0;
		for (size_t pulse = 0; pulse < test.changeBefore.size(); pulse++) {
			if (test.changeBefore[pulse]) {
				// One more alarm at 10:00, each attribute written by a tool of its own.
				std::string name = "Burst" + std::to_string(made++);
				ASSERT_NE(watcher_test::MakeEventElsewhere(name.c_str(), "PT5M",
					LocalTime(2009, 3, 10, 10, 5)), "");
			}
			Tick();
			uint32 now = 0;
			WithView([&](DeskbarEventView* view) { now = view->fRescans; });
			if (firstAt == 0 && now > before)
				firstAt = int(pulse) + 1;
		}
		uint32 after = 0;
		WithView([&](DeskbarEventView* view) { after = view->fRescans; });
		EXPECT_EQ(after - before, test.rescans);
		EXPECT_EQ(firstAt, test.firstRescanAt);
		EXPECT_EQ(CountAlerts(), made);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;
		for (int i = 0; i < made; i++)
			BEntry(("/boot/home/events/Burst" + std::to_string(i)).c_str()).Remove();
	}
}

TEST_F(ReplicantTest, WhatTheWatcherWritesItselfBringsNoRescan)
{
	// Missed yesterday: every scan has a state to write for it.
	std::string missed = MakeEvent({.name = "Yesterday", .alarm = "PT5M",
		.start = LocalTime(2009, 3, 9, 10, 0)});
	Host();
	ASSERT_EQ(ReadWarn(missed), "OOPS");
	// Its settings and the states of its scans.
	Deliver('Esnd');
	Deliver('Evp2');
	orv_test::WriteText(*std::make_unique<BNode>(missed.c_str()), "EVENT:Warn", "wait");
	uint32 rescans = 0;
	WithView([&](DeskbarEventView* view) { rescans = view->fRescans; });
	// Short of the rescan that the menu's rescan asks for five seconds later.
	Tick(4);
	WithView([&](DeskbarEventView* view) { EXPECT_EQ(view->fRescans, rescans); });
	EXPECT_EQ(ReadWarn(missed), "wait");
}

TEST_F(ReplicantTest, AChangeAroundAnAlarmDoesNotRingItAgain)
{
	SetClock(13, 59, 58);
	std::string event = AlarmAt("Call", 14, 0);
	std::string other = AlarmAt("Other", 16, 0);
	Host();
	// A change a second ahead settles in the very pulse the alarm rings in.
	ASSERT_EQ(watcher_test::AddAttrElsewhere({"EVENT:Location", "Hall", other}), 0);
	Tick(2);
	ASSERT_EQ(WaitForLines(TrackerLog(), 1).size(), 1u);
	// And the opened event is written at once, say by the editor.
	ASSERT_EQ(watcher_test::AddAttrElsewhere({"EVENT:Location", "Office", event}), 0);
	for (int second = 0; second < 6; second++) {
		Tick();
		EXPECT_EQ(Lines(BeepLog()).size(), 1u) << second;
	}
	EXPECT_EQ(Lines(TrackerLog()).size(), 1u);
	// Both changes were taken in all the same, by one rescan once the alarm had rung.
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fRescans, 1u); });
	EXPECT_EQ(CountAlerts(), 1);
}

TEST_F(ReplicantTest, AnAlarmMadeAMinuteAheadByAnotherProgramRingsOnTime)
{
	SetClock(9, 59, 0);
	Host();
	ASSERT_NE(watcher_test::MakeEventElsewhere("Soon", "PT5M", LocalTime(2009, 3, 10, 10, 5)),
		"");
	Tick(59);
	EXPECT_TRUE(Lines(BeepLog()).empty());
	EXPECT_EQ(CountAlerts(), 1);
	Tick();
	EXPECT_EQ(WaitForLines(TrackerLog(), 1).size(), 1u);
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
}

TEST_F(ReplicantTest, TheCountdownWindowClosesItselfTwentySecondsLaterAndKeepsItsFrame)
{
	AlarmAt("Soon", 10, 0);
	Host();
	Deliver('Evpr');
	BWindow* next = layer::WaitForWindow("Orvane_NextWin");
	ASSERT_NE(next, nullptr);
	WithView([](DeskbarEventView* view) {
		EXPECT_EQ(view->fScanTicks, 130u);
		EXPECT_NE(view->fNextWin, nullptr);
	});
	BRect frame;
	if (next->Lock()) {
		next->MoveTo(300, 200);
		frame = next->Frame();
		next->Unlock();
	}
	Tick(19);
	EXPECT_TRUE(layer::WindowExists(next));
	Tick();
	EXPECT_TRUE(layer::WaitForWindowGone(next));
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fNextWin, nullptr); });
	Prefs prefs;
	EXPECT_EQ(prefs.fNextERect, frame);
}

TEST_F(ReplicantTest, TheAboutWindowClosesAtTheNextRescan)
{
	Host();
	Deliver('Evab');
	BWindow* about = layer::WaitForWindow("Orvane_InfoWin");
	ASSERT_NE(about, nullptr);
	Tick(150);
	EXPECT_TRUE(layer::WaitForWindowGone(about));
}

TEST_F(ReplicantTest, TheCountShowsRedWhileAlarmsAreMissed)
{
	MakeEvent({.name = "Yesterday", .alarm = "PT5M", .start = LocalTime(2009, 3, 9, 10, 0)});
	Host();
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fOopsCount, 1); });
	EXPECT_TRUE(CountHas(true));
}

TEST_F(ReplicantTest, ThePopupMenuHoldsEveryItemWithItsMessage)
{
	Host();
	const struct {
		const char* label;
		uint32 what;
	} expected[] = {
		{"New Event", 'Enew'}, {nullptr, 0}, {"Countdown", 'Evpr'}, {"ReScan Events", 'Evp2'},
		{"Warn", 'EQ_6'}, {"Open Query", 0}, {nullptr, 0}, {"Remove from deskbar", 'Evqt'},
		{nullptr, 0}, {"Start via UserBootscript", 0}, {"open on Workspace", 0},
		{"Use Noise", 'Esnd'}, {nullptr, 0}, {"About", 'Evab'}, {nullptr, 0}, {"Language", 0},
	};
	WithView([&](DeskbarEventView* view) {
		BPopUpMenu* menu = view->PopUp();
		EXPECT_STREQ(menu->Name(), "PopUpEMenu");
		ASSERT_EQ(menu->CountItems(), int32(std::size(expected)));
		for (int32 i = 0; i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			if (expected[i].label == nullptr) {
				EXPECT_TRUE(item->_IsSeparator()) << i;
				continue;
			}
			EXPECT_STREQ(item->Label(), expected[i].label) << i;
			if (expected[i].what != 0) {
				ASSERT_NE(item->Message(), nullptr) << i;
				EXPECT_EQ(item->Message()->what, expected[i].what) << i;
				// Every item delivers to the replicant.
				EXPECT_EQ(item->Target(nullptr), view) << i;
			}
		}
		BMenu* queries = menu->ItemAt(5)->Submenu();
		ASSERT_NE(queries, nullptr);
		const char* labels[] = {"Active", "Idle", "Url", "Mail", "Rule"};
		for (int32 i = 0; i < 5; i++) {
			EXPECT_STREQ(queries->ItemAt(i)->Label(), labels[i]);
			EXPECT_EQ(queries->ItemAt(i)->Message()->what, uint32('EQ_1') + uint32(i));
		}
		BMenu* workspaces = menu->ItemAt(10)->Submenu();
		ASSERT_NE(workspaces, nullptr);
		EXPECT_STREQ(workspaces->ItemAt(0)->Label(), "current");
		EXPECT_EQ(workspaces->ItemAt(0)->Message()->what, uint32('wsp-'));
	});
}

TEST_F(ReplicantTest, TheWorkspaceMarksFollowTheStoredWorkspace)
{
	struct Case {
		int32 workspaces;
		long stored;
		std::vector<int32> marked;  // 0 is "current"
	};
	const Case cases[] = {
		{4, 3, {3}},
		{8, 7, {0, 7}},
		{4, 5, {0, 5}},
		{4, -1, {0}},
	};
	for (const Case& test : cases) {
		layer::SetHeadlessWorkspaces(test.workspaces);
		SGWorkspace(test.stored, true);
		Host();
		WithView([&](DeskbarEventView* view) {
			BMenu* menu = view->PopUp()->ItemAt(10)->Submenu();
			int32 items = menu->CountItems();
			EXPECT_EQ(items, 1 + std::min<int32>(9, std::max<int32>(6, test.workspaces)))
				<< test.workspaces;
			std::vector<int32> marked;
			for (int32 i = 0; i < items; i++) {
				if (menu->ItemAt(i)->IsMarked())
					marked.push_back(i);
			}
			EXPECT_EQ(marked, test.marked) << test.stored << " of " << test.workspaces;
		});
		TearDown();
		fWindow = nullptr;
	}
}

TEST_F(ReplicantTest, ChoosingAWorkspaceLeavesOnlyItMarkedAndStoresIt)
{
	layer::SetHeadlessWorkspaces(8);
	SGWorkspace(3, true);
	Host();
	Deliver('wsp8');
	WithView([](DeskbarEventView* view) {
		BMenu* menu = view->PopUp()->ItemAt(10)->Submenu();
		for (int32 i = 0; i < menu->CountItems(); i++)
			EXPECT_EQ(menu->ItemAt(i)->IsMarked(), i == 8) << i;
	});
	EXPECT_EQ(SGWorkspace(-1, false), 8);
	Deliver('wsp-');
	EXPECT_EQ(SGWorkspace(-1, false), -1);
	WithView([](DeskbarEventView* view) {
		EXPECT_TRUE(view->PopUp()->ItemAt(10)->Submenu()->ItemAt(0)->IsMarked());
	});
}

TEST_F(ReplicantTest, TheBootScriptItemSwitchesTheLaunchLine)
{
	// The first call only makes the missing script; the second adds the block.
	FixInUserBootscript(true, false, false);
	ASSERT_TRUE(FixInUserBootscript(true, false, false));
	ASSERT_TRUE(FixInUserBootscript(false, false, true));
	Host();
	auto item = [](DeskbarEventView* view) { return view->PopUp()->ItemAt(9); };
	WithView([&](DeskbarEventView* view) {
		EXPECT_FALSE(item(view)->IsMarked());
		EXPECT_EQ(item(view)->Message()->what, kMsgBootScriptOn);
	});
	Deliver(kMsgBootScriptOn);
	EXPECT_FALSE(FixInUserBootscript(false, false, true));
	WithView([&](DeskbarEventView* view) {
		EXPECT_TRUE(item(view)->IsMarked());
		EXPECT_EQ(item(view)->Message()->what, kMsgBootScriptOff);
	});
	Deliver(kMsgBootScriptOff);
	EXPECT_TRUE(FixInUserBootscript(false, false, true));
	WithView([&](DeskbarEventView* view) { EXPECT_FALSE(item(view)->IsMarked()); });
}

TEST_F(ReplicantTest, WithoutTheBlockTheBootScriptItemIsOffAndSwitchingItOnAddsTheBlock)
{
	Host();
	auto item = [](DeskbarEventView* view) { return view->PopUp()->ItemAt(9); };
	WithView([&](DeskbarEventView* view) {
		EXPECT_FALSE(item(view)->IsMarked());
		EXPECT_EQ(item(view)->Message()->what, kMsgBootScriptOn);
	});
	Deliver(kMsgBootScriptOn);
	std::string script = panel_test::ReadText(layer::HostPath(UserBootscriptPath()));
	EXPECT_NE(script.find(kBootLaunchOn), std::string::npos) << script;
	EXPECT_NE(script.find(kBootMarker), std::string::npos);
	WithView([&](DeskbarEventView* view) { EXPECT_TRUE(item(view)->IsMarked()); });
}

TEST_F(ReplicantTest, ALanguageChangeRelabelsTheMenu)
{
	Host();
	std::string german = "/boot/home/Orvane.deDE";
	BFile file(german.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	const char text[] = "\"New Event\"\t\"Neuer Termin\"\n\"open on Workspace\"\t\"Arbeitsfl\xc3\xa4" "che\"\n";
	file.Write(text, sizeof(text) - 1);
	WithView([&](DeskbarEventView* view) {
		ZTLabel::getZTLabel("Orvane")->LoadLangFile(german.c_str());
		BMessage changed('_BLC');
		view->MessageReceived(&changed);
		EXPECT_STREQ(view->PopUp()->ItemAt(0)->Label(), "Neuer Termin");
		EXPECT_STREQ(view->PopUp()->ItemAt(10)->Label(), "Arbeitsfl\xc3\xa4" "che");
		EXPECT_STREQ(view->PopUp()->ItemAt(2)->Label(), "Countdown");
	});
}

TEST_F(ReplicantTest, TheToolWindowOpensOnceAndIsForgottenWhenItCloses)
{
	Host();
	Deliver('EvTW');
	BWindow* tool = layer::WaitForWindow("Event-DaemonWin");
	ASSERT_NE(tool, nullptr);
	Deliver('EvTW');
	int32 count = 0;
	for (int32 i = 0; i < fApp->CountWindows(); i++)
		count += strcmp(fApp->WindowAt(i)->Title(), "Event-DaemonWin") == 0 ? 1 : 0;
	EXPECT_EQ(count, 1);
	tool->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(layer::WaitForWindowGone(tool));
	layer::SyncWindow(fWindow);
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fToolWin, nullptr); });
}

TEST_F(ReplicantTest, APrimaryClickOpensTheEventsFolder)
{
	Host();
	layer::SendClick(fWindow, BPoint(5, 5), B_PRIMARY_MOUSE_BUTTON);
	std::vector<std::string> opened = WaitForLines(TrackerLog(), 1);
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0], "/boot/home/events");
}

// While the events cannot be searched the count shows a red "X" and the alarms found before
// stay listed; the next scan that can run shows the count again.
TEST_F(ReplicantTest, AScanThatCannotRunShowsARedXAndKeepsTheAlarms)
{
	SetClock(9, 0, 0);
	AlarmAt("Call", 14, 0);
	Host();
	ASSERT_EQ(CountAlerts(), 1);
	EXPECT_FALSE(CountHas(true));

	const std::string folder = layer::HostPath("/boot/.index");
	std::filesystem::remove_all(folder);
	std::ofstream(folder).put('x');
	Deliver(kMsgRescan);
	EXPECT_EQ(CountAlerts(), 1);
	WithView([](DeskbarEventView* view) { EXPECT_NE(view->fScanStatus, B_OK); });
	EXPECT_TRUE(CountHas(true));

	std::filesystem::remove(folder);
	Deliver(kMsgRescan);
	EXPECT_EQ(CountAlerts(), 1);
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fScanStatus, B_OK); });
	EXPECT_FALSE(CountHas(true));
}

namespace {

// The replicant with every rescan read aside, its reads held until the test runs them.
class AsideRescanTest : public ReplicantTest {
protected:
	void TearDown() override
	{
		ReplicantTest::TearDown();
		// A read still held runs here and finds nobody to hand its result to.
		Read();
		DeskbarEventView::sAsideFrom = fDefaultFrom;
		DeskbarEventView::sFirstAsideFrom = fDefaultFirstFrom;
		DeskbarEventView::sRunAside = fDefaultRun;
	}

	// Every replicant made from now on reads its first scan aside, held as the others.
	void HoldFirstRead()
	{
		DeskbarEventView::sAsideFrom = 0;
		DeskbarEventView::sFirstAsideFrom = 0;
		DeskbarEventView::sRunAside = [this](std::function<void()> task) {
			fReads.push_back(std::move(task));
		};
	}

	void HostAside()
	{
		Host();
		WithView([this](DeskbarEventView* view) {
			view->fAsideFrom = 0;
			view->fRunAside = [this](std::function<void()> task) {
				fReads.push_back(std::move(task));
			};
		});
	}

	// Runs the reads asked for so far, here; their results wait in the window's queue.
	void Read()
	{
		std::vector<std::function<void()>> reads;
		reads.swap(fReads);
		for (std::function<void()>& read : reads)
			read();
	}

	// Reads, and lets the window take the results.
	void ReadAndApply()
	{
		Read();
		layer::SyncWindow(fWindow);
	}

	// Pulses with the window held, so that no result is taken in between.
	void PulsesHeld(int seconds)
	{
		for (int i = 0; i < seconds; i++) {
			layer::AdvanceClock(1000000);
			fView->Pulse();
		}
	}

	uint32 Rescans()
	{
		uint32 rescans = 0;
		WithView([&](DeskbarEventView* view) { rescans = view->fRescans; });
		return rescans;
	}

	const size_t fDefaultFrom = DeskbarEventView::sAsideFrom;
	const size_t fDefaultFirstFrom = DeskbarEventView::sFirstAsideFrom;
	const std::function<void(std::function<void()>)> fDefaultRun = DeskbarEventView::sRunAside;
	std::vector<std::function<void()>> fReads;
};

}  // namespace

TEST_F(AsideRescanTest, TheListStaysUntilTheReadResultIsTaken)
{
	SetClock(9, 0, 0);
	AlarmAt("Call", 10, 0);
	HostAside();
	ASSERT_EQ(CountAlerts(), 1);
	const uint32 before = Rescans();
	AlarmAt("Lunch", 12, 0);
	Deliver(kMsgRescan);
	ASSERT_EQ(fReads.size(), 1u);
	Tick(2);
	EXPECT_EQ(CountAlerts(), 1);
	EXPECT_EQ(Rescans(), before);
	// A second request while one reads waits for it instead of reading beside it.
	Deliver(kMsgRescan);
	EXPECT_EQ(fReads.size(), 1u);
	ReadAndApply();
	EXPECT_EQ(CountAlerts(), 2);
	EXPECT_EQ(Rescans(), before + 1);
	// The request made meanwhile reads next.
	ASSERT_EQ(fReads.size(), 1u);
	ReadAndApply();
	EXPECT_EQ(Rescans(), before + 2);
	EXPECT_EQ(CountAlerts(), 2);
	EXPECT_TRUE(Lines(BeepLog()).empty());
}

TEST_F(AsideRescanTest, AnAlarmDueWhileARescanReadsRingsOnTimeAndOnce)
{
	enum Order { kAppliedBeforeItRings, kReadBeforeAppliedAfter, kReadAfterItRang };
	const struct {
		const char* what;
		Order order;
	} cases[] = {
		{"read and taken before the alarm's second", kAppliedBeforeItRings},
		{"read before it rang, taken after", kReadBeforeAppliedAfter},
		{"read after it rang", kReadAfterItRang},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		std::filesystem::remove(BeepLog());
		SetClock(13, 59, 58);
		std::string event = AlarmAt("Call", 14, 0);
		HostAside();
		Deliver(kMsgRescan);
		ASSERT_EQ(fReads.size(), 1u);
		switch (test.order) {
			case kAppliedBeforeItRings:
				ReadAndApply();
				Tick(2);
				break;
			case kReadBeforeAppliedAfter:
				WithView([&](DeskbarEventView*) {
					Read();
					PulsesHeld(2);
				});
				layer::SyncWindow(fWindow);
				break;
			case kReadAfterItRang:
				Tick(2);
				ReadAndApply();
				break;
		}
		EXPECT_EQ(Lines(BeepLog()).size(), 1u);
		for (int second = 0; second < 4; second++) {
			Tick();
			ReadAndApply();
		}
		EXPECT_EQ(Lines(BeepLog()).size(), 1u);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;
		fReads.clear();
		BEntry(event.c_str()).Remove();
	}
}

namespace {

struct LongReadCase {
	const char* what;
	bool first;
	// The read begins only once the alarm has passed, rather than before.
	bool beginsLate;
};

void PrintTo(const LongReadCase& test, std::ostream* out)
{
	*out << test.what;
}

class LongReadTest : public AsideRescanTest, public testing::WithParamInterface<LongReadCase> {};

}  // namespace

TEST_P(LongReadTest, AnAlarmThatCameDueWhileALongReadRanRingsRightAfter)
{
	const LongReadCase& test = GetParam();
	SetClock(9, 59, 50);
	if (test.first) {
		AlarmAt("Soon", 10, 0);
		HoldFirstRead();
		Host();
	} else {
		HostAside();
		ASSERT_EQ(CountAlerts(), 0);
		// Made after the last list, due while the read runs.
		AlarmAt("Soon", 10, 0);
		Deliver(kMsgRescan);
	}
	ASSERT_EQ(fReads.size(), 1u);
	// The panel pulses on to 10:00:05 before it takes the result.
	WithView([&](DeskbarEventView*) {
		if (!test.beginsLate)
			Read();
		PulsesHeld(15);
		Read();
	});
	EXPECT_TRUE(Lines(BeepLog()).empty());
	layer::SyncWindow(fWindow);
	EXPECT_EQ(CountAlerts(), 1);
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	EXPECT_EQ(WaitForLines(TrackerLog(), 1).size(), 1u);
	Tick(3);
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Reads, LongReadTest, testing::Values(
	LongReadCase{"a later rescan read at 9:59:50", false, false},
	LongReadCase{"the first scan read at 9:59:50", true, false},
	LongReadCase{"the first scan, slow to begin, read at 10:00:05", true, true}));

TEST_F(AsideRescanTest, AResultReadBeforeTheClockJumpedIsDropped)
{
	SetClock(9, 0, 0);
	std::string event = AlarmAt("Call", 10, 0);
	HostAside();
	Deliver(kMsgRescan);
	// Read at 9:00, when the alarm was still to come; then the machine sleeps till 11:00.
	WithView([&](DeskbarEventView*) {
		Read();
		SetClock(11, 0, 0);
		PulsesHeld(1);
	});
	layer::SyncWindow(fWindow);
	// The read of 9:00 would ring what was missed during the sleep.
	Tick();
	EXPECT_TRUE(Lines(BeepLog()).empty());
	EXPECT_EQ(CountAlerts(), 1);
	ASSERT_EQ(fReads.size(), 1u);
	ReadAndApply();
	EXPECT_EQ(CountAlerts(), 0);
	EXPECT_EQ(ReadWarn(event), "OOPS");
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fOopsCount, 1); });
	Tick(3);
	EXPECT_TRUE(Lines(BeepLog()).empty());
}

TEST_F(AsideRescanTest, AChangeWhileARescanReadsIsReadByAnotherRescan)
{
	SetClock(9, 0, 0);
	HostAside();
	Deliver(kMsgRescan);
	Read();
	// Another program adds an event after the read, before its result is taken.
	ASSERT_NE(watcher_test::MakeEventElsewhere("Late", "PT5M", LocalTime(2009, 3, 10, 11, 5)),
		"");
	Tick();
	EXPECT_EQ(CountAlerts(), 0);
	for (int second = 0; second < 3 && CountAlerts() == 0; second++) {
		Tick();
		ReadAndApply();
	}
	EXPECT_EQ(CountAlerts(), 1);
}

TEST_F(AsideRescanTest, ThePanelMayEndWhileARescanReads)
{
	enum Order { kBeforeTheRead, kBeforeTheResultIsTaken };
	for (bool first : {false, true})
	for (Order order : {kBeforeTheRead, kBeforeTheResultIsTaken}) {
		SCOPED_TRACE(first ? "the first scan" : "a later rescan");
		SCOPED_TRACE(order == kBeforeTheRead ? "before the read" : "before the result");
		SetClock(9, 0, 0);
		std::string event = AlarmAt("Call", 10, 0);
		if (first) {
			HoldFirstRead();
			Host();
		} else {
			HostAside();
			Deliver(kMsgRescan);
		}
		ASSERT_EQ(fReads.size(), 1u);
		if (order == kBeforeTheResultIsTaken) {
			WithView([&](DeskbarEventView*) { Read(); });
			EXPECT_EQ(ReadWarn(event), "wait");
		}
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;
		// The read asked for runs late, and finds nobody to hand its result to.
		Read();
		BEntry(event.c_str()).Remove();
	}
}

TEST_F(ReplicantTest, ARescanOnTheProcessWorkersHandsItsResultBack)
{
	SetClock(9, 0, 0);
	Host();
	WithView([](DeskbarEventView* view) { view->fAsideFrom = 0; });
	AlarmAt("Call", 10, 0);
	uint32 before = 0;
	WithView([&](DeskbarEventView* view) { before = view->fRescans; });
	Deliver(kMsgRescan);
	uint32 rescans = before;
	EXPECT_TRUE(orv_test::WaitFor([&] {
		layer::SyncWindow(fWindow);
		WithView([&](DeskbarEventView* view) { rescans = view->fRescans; });
		return rescans != before;
	}));
	EXPECT_EQ(rescans, before + 1);
	EXPECT_EQ(CountAlerts(), 1);
}

TEST_F(ReplicantTest, ARescanRightAfterAnAlarmRangDoesNotRingItAgain)
{
	SetClock(13, 59, 59);
	AlarmAt("Call", 14, 0);
	Host();
	Tick();
	ASSERT_EQ(Lines(BeepLog()).size(), 1u);
	Deliver(kMsgRescan);
	EXPECT_EQ(CountAlerts(), 1);
	Tick(3);
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	EXPECT_EQ(WaitForLines(TrackerLog(), 1).size(), 1u);
}

// Alarms due in a second the pulses' counter skips or while a rescan runs ring late, once.
TEST_F(ReplicantTest, AnAlarmDueWhileTheCounterLagsOrARescanRunsRingsOnce)
{
	const struct {
		const char* what;
		int hour, minute, second;
		int64 lagMicros;
		int ticks;
		time_t start;
	} cases[] = {
		{"at midnight, the counter a second behind", 23, 59, 58, 1000000, 7,
			LocalTime(2009, 3, 11, 0, 5)},
		{"at a periodic rescan, the counter two seconds behind", 13, 57, 29, 2000000, 155,
			LocalTime(2009, 3, 10, 14, 5)},
		{"in a stall of four seconds", 13, 59, 58, 4000000, 5,
			LocalTime(2009, 3, 10, 14, 5)},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		std::filesystem::remove(BeepLog());
		SetClock(test.hour, test.minute, test.second);
		std::string event = MakeEvent({.name = "Call", .alarm = "PT5M", .start = test.start});
		Host();
		layer::AdvanceClock(test.lagMicros);
		Tick(test.ticks);
		EXPECT_EQ(Lines(BeepLog()).size(), 1u);
		std::vector<std::string> opened = WaitForLines(TrackerLog(), 1);
		ASSERT_EQ(opened.size(), 1u);
		EXPECT_EQ(opened[0], event);
		Tick(40);
		EXPECT_EQ(Lines(BeepLog()).size(), 1u);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;
		BEntry(event.c_str()).Remove();
		std::filesystem::remove(TrackerLog());
	}
}

TEST_F(ReplicantTest, ARescanThatTookLongerThanTheDriftRingsWhatCameDueMeanwhile)
{
	SetClock(13, 59, 57);
	std::string event = AlarmAt("Call", 14, 0);
	Host();
	// The rescan reads the events at 14:00:01: the alarm is passed by then.
	layer::AdvanceClock(4000000);
	Deliver(kMsgRescan);
	EXPECT_EQ(CountAlerts(), 1);
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	Tick(3);
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
}

// Over the zone's clock changes the alarm rings at its instant, once.
// "A day before" is the same wall time the day before, as the countdown shows it, also when
// the clock changes in between; a lead of minutes or hours is that long before the instant.
TEST_F(ReplicantTest, AroundAClockChangeAnAlarmRingsAtItsInstantOnce)
{
	const struct {
		const char* what;
		const char* alarm;
		time_t clock;
		time_t start;
		int ticksBefore;
	} cases[] = {
		// 02:29:50 CEST on 2009-10-25; the alarm is at 02:30 CET, an hour and ten seconds on.
		{"in the hour the autumn change repeats", "PT5M", 1256430590, 1256434500, 3610},
		// 01:53:10 CET on 2009-03-29; five minutes before 03:02 CEST is 02:57, which does
		// not exist: the alarm rings at 01:57 CET.
		{"in the hour the spring change skips", "PT5M", 1238287990, 1238288520, 230},
		// 09:59:50 CEST on Saturday 2009-10-24; the event is at 10:00 CET on Sunday, 25 hours on.
		{"a day before, over the autumn change", "PT1D", 1256371190, 1256461200, 10},
		// 09:59:50 CET on Saturday 2009-03-28; the event is at 10:00 CEST on Sunday, 23 hours on.
		{"a day before, over the spring change", "PT1D", 1238230790, 1238313600, 10},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		std::filesystem::remove(BeepLog());
		layer::SetFixedClock(test.clock);
		std::string event = MakeEvent({.name = "Night", .alarm = test.alarm,
			.start = test.start});
		Host();
		Tick(test.ticksBefore - 1);
		EXPECT_TRUE(Lines(BeepLog()).empty());
		Tick();
		EXPECT_EQ(Lines(BeepLog()).size(), 1u);
		Tick(3600);
		EXPECT_EQ(Lines(BeepLog()).size(), 1u);
		EXPECT_EQ(ReadWarn(event), "OOPS");
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;
		BEntry(event.c_str()).Remove();
	}
}

// The watcher learns of another program's change a pulse or two after it: an event saved
// just before its alarm, or within the minute after it, still rings, once, as soon as it is
// known; one saved longer after its alarm had passed shows as missed.
TEST_F(ReplicantTest, AnEventSavedJustBeforeItsAlarmRingsOnceItIsKnown)
{
	const struct {
		const char* what;
		int savedBefore;  // seconds before the alarm at 10:00:00; negative: after
		int ringsWithin;  // pulses after the save; 0: never
	} cases[] = {
		{"three seconds before", 3, 3},
		{"a second before", 1, 3},
		{"twenty seconds after", -20, 3},
		{"two minutes after", -120, 0},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		std::filesystem::remove(BeepLog());
		// The watcher has run for a while when the event is saved.
		layer::SetFixedClock(LocalTime(2009, 3, 10, 10, 0) - test.savedBefore - 200);
		Host();
		Tick(200);
		ASSERT_NE(watcher_test::MakeEventElsewhere("Soon", "PT5M",
			LocalTime(2009, 3, 10, 10, 5)), "");
		int rang = 0;
		for (int pulse = 1; pulse <= 60 && rang == 0; pulse++) {
			Tick();
			if (!Lines(BeepLog()).empty())
				rang = pulse;
		}
		if (test.ringsWithin == 0) {
			EXPECT_EQ(rang, 0);
		} else {
			EXPECT_GT(rang, 0);
			EXPECT_LE(rang, test.ringsWithin);
		}
		Tick(200);
		EXPECT_EQ(Lines(BeepLog()).size(), test.ringsWithin == 0 ? 0u : 1u);
		EXPECT_EQ(ReadWarn("/boot/home/events/Soon"), "OOPS");
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;
		BEntry("/boot/home/events/Soon").Remove();
	}
}

// A recurring event rings at every occurrence: once one has rung, the next alarm is the
// rule's next occurrence, without the event being saved again.
TEST_F(ReplicantTest, ARuleEventRingsAgainAtItsNextOccurrence)
{
	const time_t ten = LocalTime(2009, 3, 10, 10, 0);
	const struct {
		const char* what;
		const char* rule;
		bool madeByHand;  // with its start at the occurrence and no next alarm
		time_t next;
		const char* warn;  // after the rescan that follows the alarm
	} cases[] = {
		{"daily", "D1 10:00  #", false, ten + 86400, "wait"},
		{"weekly", "W1 TU 10:00  #", false, LocalTime(2009, 3, 17, 10, 0), "next"},
		{"weekly, made by hand", "W1 TU 10:00  #", true, LocalTime(2009, 3, 17, 10, 0), "next"},
		// Started two weeks ago: today's is the third occurrence.
		{"four times", "W1 TU 10:00  #4", false, LocalTime(2009, 3, 17, 10, 0), "next"},
		{"three times, the last rang", "W1 TU 10:00  #3", false, ten, "OOPS"},
		// As the calendar import writes a yearly date: the count 0 is none.
		{"a yearly date", "YM1 3 D1 10 10:00 #0", false, LocalTime(2010, 3, 10, 10, 0), "next"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		std::filesystem::remove(BeepLog());
		layer::SetFixedClock(ten - 5);
		std::string event = MakeEvent({.name = "Standup", .alarm = "Rule",
			.start = test.madeByHand ? ten : ten - 14 * 86400,
			.nextAlarm = test.madeByHand ? 0 : ten});
		{
			BNode node(event.c_str());
			WriteTextAttr(&node, E_EXRULE, test.rule);
		}
		Host();
		Tick(5);
		EXPECT_EQ(Lines(BeepLog()).size(), 1u);
		Tick(40);
		EXPECT_EQ(Lines(BeepLog()).size(), 1u);
		BNode node(event.c_str());
		time_t next = 0;
		EXPECT_EQ(ReadTimeAttr(&node, E_NEXTA, &next), B_OK);
		EXPECT_EQ(next, test.next);
		EXPECT_EQ(ReadWarn(event), test.warn);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;

		// The panel started again shortly before the next occurrence rings it.
		const bool again = test.next != ten;
		layer::SetFixedClock((again ? test.next : ten + 7 * 86400) - 5);
		Host();
		Tick(5);
		EXPECT_EQ(Lines(BeepLog()).size(), again ? 2u : 1u);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;
		BEntry(event.c_str()).Remove();
	}
}

namespace {

// The replicant whose first scan reads aside, its reads held until the test runs them.
class FirstScanAsideTest : public AsideRescanTest {
protected:
	void SetUp() override
	{
		AsideRescanTest::SetUp();
		HoldFirstRead();
	}

	bool Reading()
	{
		bool reading = false;
		WithView([&](DeskbarEventView* view) { reading = view->fReading; });
		return reading;
	}

	// The rescan item, which says while the first scan reads.
	std::string RescanLabel(bool* enabled = nullptr)
	{
		std::string label;
		WithView([&](DeskbarEventView* view) {
			BMenuItem* item = view->PopUp()->FindItem(kMsgRescan);
			ASSERT_NE(item, nullptr);
			label = item->Label();
			if (enabled != nullptr)
				*enabled = item->IsEnabled();
		});
		return label;
	}

	// Three dots in the count box instead of a count.
	bool ShowsDots()
	{
		auto dark = [this](int32 x, int32 y) {
			rgb_color pixel = layer::WindowPixel(fWindow, x, y);
			return pixel.red < 90 && pixel.green < 90 && pixel.blue < 90;
		};
		return dark(9, 9) && dark(11, 9) && dark(13, 9) && !dark(10, 9) && !dark(12, 9)
			&& !dark(11, 4) && !dark(11, 12);
	}
};

}  // namespace

TEST_F(FirstScanAsideTest, TheReplicantShowsAtOnceSaysItIsReadingThenTakesTheResult)
{
	SetClock(9, 0, 0);
	AlarmAt("Call", 10, 0);
	AlarmAt("Lunch", 12, 0);
	Host();
	ASSERT_EQ(fReads.size(), 1u);
	EXPECT_TRUE(Reading());
	EXPECT_EQ(CountAlerts(), 0);
	EXPECT_TRUE(ShowsDots());
	bool enabled = true;
	EXPECT_EQ(RescanLabel(&enabled), "Reading events..");
	EXPECT_FALSE(enabled);
	// The panel pulses on while the read runs.
	Tick(3);
	EXPECT_TRUE(Reading());

	ReadAndApply();
	EXPECT_FALSE(Reading());
	EXPECT_EQ(CountAlerts(), 2);
	EXPECT_FALSE(ShowsDots());
	EXPECT_EQ(RescanLabel(&enabled), "ReScan Events");
	EXPECT_TRUE(enabled);
	EXPECT_TRUE(Lines(BeepLog()).empty());
}

TEST_F(FirstScanAsideTest, ASmallHomeIsScannedAtOnceALargeOneAside)
{
	const struct {
		const char* what;
		int events;
		size_t asideFrom;
		bool aside;
	} cases[] = {
		{"fewer events than the threshold", 2, 3, false},
		{"as many as the threshold", 3, 3, true},
		{"no events at all", 0, 1, false},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		SetClock(9, 0, 0);
		std::vector<std::string> events;
		for (int i = 0; i < test.events; i++)
			events.push_back(AlarmAt(("Event " + std::to_string(i)).c_str(), 10, i));
		DeskbarEventView::sFirstAsideFrom = test.asideFrom;
		Host();
		EXPECT_EQ(fReads.size(), test.aside ? 1u : 0u);
		EXPECT_EQ(Reading(), test.aside);
		EXPECT_EQ(CountAlerts(), test.aside ? 0 : test.events);
		ReadAndApply();
		EXPECT_EQ(CountAlerts(), test.events);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->Quit();
		fWindow = nullptr;
		for (const std::string& event : events)
			BEntry(event.c_str()).Remove();
	}
}

TEST_F(FirstScanAsideTest, AHomeOfAFewHundredEventsReadsOnlyItsFirstScanAside)
{
	DeskbarEventView::sAsideFrom = fDefaultFrom;
	DeskbarEventView::sFirstAsideFrom = fDefaultFirstFrom;
	SetClock(9, 0, 0);
	const int kEvents = 250;
	for (int i = 0; i < kEvents; i++) {
		MakeEvent({.name = ("Later " + std::to_string(i)).c_str(), .alarm = "PT5M",
			.start = LocalTime(2009, 3, 20, 10, 0) + i * 60});
	}
	AlarmAt("Call", 10, 0);
	Host();
	EXPECT_EQ(fReads.size(), 1u);
	ReadAndApply();
	EXPECT_EQ(CountAlerts(), 1);
	// A later rescan of so few is quick enough for the window thread.
	AlarmAt("Lunch", 12, 0);
	Deliver(kMsgRescan);
	EXPECT_TRUE(fReads.empty());
	EXPECT_EQ(CountAlerts(), 2);
}

TEST_F(FirstScanAsideTest, AnAlarmMissedBeforeTheStartShowsAsMissedAndDoesNotRing)
{
	SetClock(9, 0, 0);
	std::string early = AlarmAt("Early", 8, 30);
	AlarmAt("Later", 11, 0);
	Host();
	Tick(2);
	ReadAndApply();
	EXPECT_EQ(ReadWarn(early), "OOPS");
	WithView([](DeskbarEventView* view) { EXPECT_EQ(view->fOopsCount, 1); });
	EXPECT_EQ(CountAlerts(), 1);
	Tick(3);
	EXPECT_TRUE(CountHas(true));
	EXPECT_TRUE(Lines(BeepLog()).empty());
}

TEST_F(FirstScanAsideTest, TheFirstReadBeginsOnceTheViewIsInItsWindow)
{
	SetClock(9, 0, 0);
	AlarmAt("Call", 10, 0);
	DeskbarEventView maker(BRect(0, 0, 15, 14));
	BMessage archive;
	ASSERT_EQ(maker.Archive(&archive), B_OK);
	fView = static_cast<DeskbarEventView*>(DeskbarEventView::Instantiate(&archive));
	ASSERT_NE(fView, nullptr);
	// What the attaching reads and writes must not wait behind the read's index work.
	EXPECT_TRUE(fReads.empty());
	EXPECT_TRUE(fView->fReading);
	fWindow = new BWindow(BRect(10, 10, 40, 30), "host", B_NO_BORDER_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	fWindow->SetPulseRate(0);
	fWindow->AddChild(fView);
	fWindow->Show();
	layer::SyncWindow(fWindow);
	ASSERT_EQ(fReads.size(), 1u);
	ReadAndApply();
	EXPECT_FALSE(Reading());
	EXPECT_EQ(CountAlerts(), 1);
}

TEST_F(FirstScanAsideTest, AFirstReadBeforeTheClockJumpedIsDroppedAndReadAgainAside)
{
	SetClock(9, 0, 0);
	std::string event = AlarmAt("Call", 10, 0);
	Host();
	WithView([](DeskbarEventView* view) { view->fAsideFrom = 1000; });
	// Read at 9:00; then the machine sleeps till 11:00 before the result is taken.
	WithView([&](DeskbarEventView*) {
		Read();
		SetClock(11, 0, 0);
		fView->Pulse();
	});
	layer::SyncWindow(fWindow);
	// Dropped, and read again off the window thread although no count is known yet.
	EXPECT_TRUE(Reading());
	ASSERT_EQ(fReads.size(), 1u);
	EXPECT_EQ(CountAlerts(), 0);
	ReadAndApply();
	EXPECT_FALSE(Reading());
	EXPECT_EQ(ReadWarn(event), "OOPS");
	Tick(3);
	EXPECT_TRUE(Lines(BeepLog()).empty());
}

TEST_F(FirstScanAsideTest, TheFirstReadOnTheProcessWorkersHandsItsResultBack)
{
	DeskbarEventView::sRunAside = fDefaultRun;
	SetClock(9, 0, 0);
	AlarmAt("Call", 10, 0);
	Host();
	EXPECT_TRUE(orv_test::WaitFor([&] {
		layer::SyncWindow(fWindow);
		return !Reading();
	}));
	EXPECT_EQ(CountAlerts(), 1);
}

TEST_F(FirstScanAsideTest, TheReadingTextFollowsTheLanguage)
{
	Host();
	EXPECT_EQ(RescanLabel(), "Reading events..");
	std::string german = "/boot/home/Orvane.deDE";
	BFile file(german.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	const char text[] = "\"Reading events..\"\t\"Lese Termine..\"\n";
	ASSERT_EQ(file.Write(text, sizeof(text) - 1), ssize_t(sizeof(text) - 1));
	// Chosen in the language menu: the lists are filled anew and the file is read.
	BMessage chosen(kLanguageChosen);
	chosen.AddString("_LangFilePath", german.c_str());
	WithView([&](DeskbarEventView* view) { view->MessageReceived(&chosen); });
	EXPECT_EQ(RescanLabel(), "Lese Termine..");
	ReadAndApply();
	EXPECT_EQ(RescanLabel(), "ReScan Events");
}

// Renamed in the desktop's file manager (behind the layer's back), an event still rings,
// under its new name.
TEST_F(ReplicantTest, AnEventRenamedBehindTheLayersBackStillRings)
{
	SetClock(9, 0, 0);
	std::string event = AlarmAt("Dentist", 10, 0);
	Host();
	Tick();
	ASSERT_EQ(0, rename(layer::HostPath(event).c_str(),
		layer::HostPath("/boot/home/events/Dentist at ten").c_str()));
	Tick(3600 - 2);
	EXPECT_TRUE(Lines(BeepLog()).empty());
	Tick();
	EXPECT_EQ(Lines(BeepLog()).size(), 1u);
	std::vector<std::string> opened = WaitForLines(TrackerLog(), 1);
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0], "/boot/home/events/Dentist at ten");
}
