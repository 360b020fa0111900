/*
 * Runs the panel and Tesvar as separate programs and checks what a user would notice: the item in
 * the bar, its count, the alarm's traces in the logs and the windows that speak up. SetUp installs
 * the programs; a test then starts a Panel, waits until it is ready and runs Tesvar, which ends at
 * once and leaves its replicant working inside the panel. From there the alarm depends on the
 * panel's clock, which the tests move by hand. Two tests create EventX_App in the test process
 * instead, after switching to the headless display, so that its windows can be read and clicked
 * directly.
 */
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "StringView.h"

#include "Alert.h"
#include "Button.h"
#include "TextView.h"
#include "Deskbar.h"
#include "Errors.h"
#include "EventFiles.h"
#include "EventLView.h"
#include "EventX_App.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "OS.h"
#include "PanelTestSupport.h"
#include "Path.h"
#include "Prefs.h"
#include "WatcherTestSupport.h"
#include "Window.h"

using panel_test::Panel;

namespace {

// Where the count stands in the bar: the replicant sits 3 from the bar's left edge and 2
// from its top; its count box is 8..15 x 2..12.
bool CountIsRed()
{
	// Box coordinates plus the replicant's offset: x runs from 3 + 8 = 11 to 3 + 15 = 18, y from 2
	// + 2 = 4 to 2 + 12 = 14, both ends included. One matching pixel is enough, because the digits
	// cover just a part of the box.
	for (int32 y = 2 + 2; y <= 2 + 12; y++) {
		for (int32 x = 3 + 8; x <= 3 + 15; x++) {
			rgb_color pixel = panel_test::PanelPixel(x, y);
			if (pixel.red > 150 && pixel.green < 100 && pixel.blue < 100)
				return true;
		}
	}
	return false;
}

bool CountIsDark()
{
	for (int32 y = 2 + 2; y <= 2 + 12; y++) {
		for (int32 x = 3 + 8; x <= 3 + 15; x++) {
			rgb_color pixel = panel_test::PanelPixel(x, y);
			// All three channels have to be low, so a red digit does not count as dark: the red
			// test asks for more than 150 in the channel that must be under 90 here.
			if (pixel.red < 90 && pixel.green < 90 && pixel.blue < 90)
				return true;
		}
	}
	return false;
}

// Presses the first button of the alert titled `title` once it shows; returns its text.
std::string AnswerAlert(const char* title)
{
	BWindow* window = layer::WaitForWindow(title, 30000000);
	// The cast gives null for a null window as well as for a window that is not an alert, so one
	// check covers both.
	auto* alert = dynamic_cast<BAlert*>(window);
	if (alert == nullptr)
		return "<no alert>";
	std::string text;
	BPoint where;
	alert_type type = B_EMPTY_ALERT;
	if (alert->Lock()) {
		// Read under the lock, since the alert runs in its own thread, and copied into a string,
		// since the click below closes the alert and its views go with it.
		text = alert->TextView() != nullptr ? alert->TextView()->Text() : "";
		type = alert->Type();
		// The button's frame is in its parent's coordinates. Its centre goes to the screen and
		// from there back into the window's coordinates, which is the form SendClick is given
		// here.
		BRect frame = alert->ButtonAt(0)->Frame();
		where = alert->ButtonAt(0)->Parent()->ConvertToScreen(
			BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
		where = alert->ConvertFromScreen(where);
		alert->Unlock();
	}
	// Sent after Unlock: the alert's thread needs the lock to handle the click. The alert is not
	// touched again afterwards.
	layer::SendClick(alert, where);
	return text + (type == B_WARNING_ALERT ? " [warning]" : "");
}

class EndToEndTest : public testing::Test {
protected:
	void SetUp() override
	{
		watcher_test::InstallStandIns();
		ASSERT_EQ(watcher_test::InstallWatcher(), B_OK);
	}
};

}  // namespace

// The clock runs 09:00:55, :59 (silent), 09:01:00 (alarm), 09:01:29 (still "wait"), 09:01:30
// (passed, "OOPS"). Each limit is approached to within a second first, so an alarm or rescan that
// comes early fails as well as one that comes late.
TEST_F(EndToEndTest, TesvarIsRemindedOfAnEventInstalledInThePanelAndRemovedAgain)
{
	// 09:00:55; the event starts 09:06 with a lead of five minutes: its alarm rings at
	// 09:01:00, five seconds ahead.
	layer::AdvanceClock(55000000);
	std::string event = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M",
		.start = orv_test::LocalTime(2009, 3, 10, 9, 6)});

	Panel panel;
	ASSERT_TRUE(panel.Ready()) << panel.Errors();
	panel_test::Child tesvar(panel_test::Program("Tesvar"));
	// Tesvar's own process has ended here; what watches the event from now on is the replicant in
	// the panel.
	ASSERT_EQ(tesvar.Wait(), 0) << tesvar.Errors();
	BDeskbar deskbar;
	ASSERT_TRUE(deskbar.HasItem("Tesvar"));
	EXPECT_EQ(deskbar.CountItems(), 1u);
	EXPECT_EQ(orv_test::ReadWarn(event), "wait");
	EXPECT_TRUE(CountIsDark());
	EXPECT_FALSE(CountIsRed());

	ASSERT_EQ(panel_test::AdvancePanelClock(4000000), B_OK);
	EXPECT_TRUE(watcher_test::Lines(watcher_test::TrackerLog()).empty());
	ASSERT_EQ(panel_test::AdvancePanelClock(1000000), B_OK);
	std::vector<std::string> opened = watcher_test::WaitForLines(watcher_test::TrackerLog(), 1);
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0], "/boot/home/events/Dentist");
	std::vector<std::string> beeps = watcher_test::Lines(watcher_test::BeepLog());
	ASSERT_EQ(beeps.size(), 1u);
	// The log line has fields separated by tabs, and just the first, the name of the sound, is
	// compared.
	EXPECT_EQ(beeps[0].substr(0, beeps[0].find('\t')), "Orvane pops");

	// Once only; the rescan 30 seconds after the alarm finds it passed.
	ASSERT_EQ(panel_test::AdvancePanelClock(29000000), B_OK);
	EXPECT_EQ(orv_test::ReadWarn(event), "wait");
	ASSERT_EQ(panel_test::AdvancePanelClock(1000000), B_OK);
	EXPECT_EQ(orv_test::ReadWarn(event), "OOPS");
	EXPECT_TRUE(CountIsRed());
	// The counts are taken again after the rescan, to prove that neither the event was opened nor
	// the sound played a second time.
	EXPECT_EQ(watcher_test::Lines(watcher_test::TrackerLog()).size(), 1u);
	EXPECT_EQ(watcher_test::Lines(watcher_test::BeepLog()).size(), 1u);

	// "Remove from deskbar".
	ASSERT_EQ(panel_test::PostToItem("Tesvar", BMessage(kMsgRemove)), B_OK);
	EXPECT_TRUE(panel_test::WaitFor([&] { return !deskbar.HasItem("Tesvar"); }, 20));
	EXPECT_EQ(deskbar.CountItems(), 0u);
	int32 shutdown = 0;
	ASSERT_TRUE(watcher_test::ReadTimeSetting("last_shutdown", &shutdown));
	// 55 + 4 + 1 + 29 + 1 = 90 seconds after 09:00:00, the panel's time at the removal.
	EXPECT_EQ(shutdown, int32(orv_test::LocalTime(2009, 3, 10, 9, 1, 30)));
	EXPECT_TRUE(panel.Running());
}

TEST_F(EndToEndTest, AnEventMadeWithTheToolsAMinuteAheadRingsOnTime)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready()) << panel.Errors();
	panel_test::Child tesvar(panel_test::Program("Tesvar"));
	ASSERT_EQ(tesvar.Wait(), 0) << tesvar.Errors();
	// 09:00:00: the alarm rings at 09:01:00, five minutes before the start.
	ASSERT_EQ(watcher_test::MakeEventElsewhere("Dentist", "PT5M",
		orv_test::LocalTime(2009, 3, 10, 9, 6)), "/boot/home/events/Dentist");
	watcher_test::ExpectPanelAlarmAfter(60, "/boot/home/events/Dentist");
}

TEST_F(EndToEndTest, ThePanelEndsCleanlyWithTheReplicantAndItSavesItsPreferences)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	panel_test::Child tesvar(panel_test::Program("Tesvar"));
	ASSERT_EQ(tesvar.Wait(), 0);
	// Sound is on by default, so this one message switches it off.
	ASSERT_EQ(panel_test::PostToItem("Tesvar", BMessage(kMsgNoise)), B_OK);
	ASSERT_EQ(BMessenger(deskbar::kPanelSignature).SendMessage(B_QUIT_REQUESTED), B_OK);
	// Wait before reading the settings: Prefs loads them when it is constructed, so it has to come
	// after the panel has finished.
	EXPECT_EQ(panel.Wait(), 0) << panel.Errors();
	Prefs prefs;
	EXPECT_FALSE(prefs.fUseSound);
}

TEST_F(EndToEndTest, ASecondStartSaysOopsIsRunningAndLeavesOneItem)
{
	Panel panel;
	ASSERT_TRUE(panel.Ready());
	panel_test::Child first(panel_test::Program("Tesvar"));
	ASSERT_EQ(first.Wait(), 0) << first.Errors();
	BDeskbar deskbar;
	ASSERT_TRUE(deskbar.HasItem("Tesvar"));

	layer::UseHeadlessDisplay();
	std::string shown;
	// The alert holds up the app in this thread until someone answers it, so the answering thread
	// has to be running before the app is created. The string shown may be read only after join.
	std::thread answer([&] { shown = AnswerAlert("oops"); });
	{
		EventX_App app;
		app.Run();
	}
	answer.join();
	EXPECT_EQ(shown, "oops is running [warning]");
	EXPECT_EQ(deskbar.CountItems(), 1u);
	EXPECT_TRUE(deskbar.HasItem("Tesvar"));
}

TEST_F(EndToEndTest, WithoutThePanelTesvarKeepsItsOwnWindowAndInstallsItselfWhenItEnds)
{
	layer::UseHeadlessDisplay();
	// Created on the heap because the test decides when it dies: its windows are examined first,
	// Run comes much later, and the delete precedes the last checks.
	auto* app = new EventX_App;
	// The refusal is told, without waiting.
	auto* error = dynamic_cast<BAlert*>(layer::WaitForWindow("", 10000000));
	ASSERT_NE(error, nullptr);
	if (error->Lock()) {
		// With no panel to talk to, the attempt to install ends in a bad port error, and its text
		// is what the alert shows.
		EXPECT_STREQ(error->TextView()->Text(), strerror_b(B_BAD_PORT_ID));
		EXPECT_EQ(error->Type(), B_INFO_ALERT);
		error->Unlock();
	}
	BWindow* own = layer::WaitForWindow("Event-DaemonWin", 10000000);
	ASSERT_NE(own, nullptr);
	if (own->Lock()) {
		EXPECT_EQ(own->Frame().LeftTop(), BPoint(100, 100));
		EXPECT_EQ(own->Bounds().Width(), 345);
		EXPECT_EQ(own->Bounds().Height(), 80);
		// Nothing pulses in it: it says that it does not watch, and how to get a watcher.
		auto* notWatching = dynamic_cast<BStringView*>(own->FindView("notWatching"));
		auto* startPanel = dynamic_cast<BStringView*>(own->FindView("startPanel"));
		ASSERT_NE(notWatching, nullptr);
		ASSERT_NE(startPanel, nullptr);
		EXPECT_STREQ(notWatching->Text(), "Not watching: no alarm rings without the panel.");
		EXPECT_STREQ(startPanel->Text(), "Start the panel (/boot/system/Deskbar), then Tesvar.");
		own->Unlock();
	}

	Panel panel;
	ASSERT_TRUE(panel.Ready());
	// A panel that appears later does not pick the item up by itself; it arrives when the program
	// ends.
	EXPECT_FALSE(BDeskbar().HasItem("Tesvar"));
	// "Quit" in the own window ends the program, which then installs the replicant.
	own->PostMessage(kMsgRemove);
	// The message was posted beforehand because Run does not return until the application quits.
	app->Run();
	delete app;
	EXPECT_TRUE(BDeskbar().HasItem("Tesvar"));
	EXPECT_EQ(BDeskbar().CountItems(), 1u);
}
