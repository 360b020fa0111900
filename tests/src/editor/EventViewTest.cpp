/*
 * Drives the editor's window and its form and checks both sides: what the form shows, and which
 * attributes a save leaves in the event's file. A typical test makes an event file, opens it in a
 * window, acts on the view inside OnWindow, and reads the attributes back by path once the lambda
 * is done. Messages handed straight to MessageReceived have taken effect when the call returns,
 * while posted, typed or dropped input needs layer::SyncWindow before its result is read. The
 * clock and the injected write failures are set through layer and stay in force until changed, so
 * a test that turns failures on turns them off again.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "AlarmValues.h"
#include "Datum.h"
#include "BootNamespace.h"
#include "Directory.h"
#include "Message.h"
#include "PopUpMenu.h"
#include "TEventRuleView.h"
#include "TTextControl.h"
#include "EditorTestSupport.h"
#include "EventFiles.h"
#include "EventRules.h"
#include "LabelTable.h"
#include "LayerTesting.h"
#include "MenuItem.h"
#include "NodeInfo.h"
#include "Polling.h"
#include "PopUpMenu.h"
#include "StringView.h"
#include "TStatusView.h"
#include "TestEnv.h"
#include "View.h"

using namespace editor_test;
using orv_test::LocalTime;

namespace {

// Both form helpers call the view directly, so they belong inside OnWindow. SetDateOrder only
// touches the settings file and is called before a window is opened.
class EventViewTest : public EditorTest {
protected:
	static void Choose(TEventView* view, const char* alarm)
	{
		// The message carries the stored form of the alarm, such as PT15M, None or Rule, not the
		// label shown in the menu.
		BMessage message(kMsgAlarmItem);
		message.AddString("AlarmMin", alarm);
		view->MessageReceived(&message);
	}

	// The start typed into its field and confirmed.
	static void SetStart(TEventView* view, const char* text)
	{
		// SetText alone sends no message, so kMsgStart follows to make the form take the new
		// start. The text has to be in the date order the view uses.
		view->FieldControl(FIELD_START)->SetText(text);
		BMessage confirmed(kMsgStart);
		view->MessageReceived(&confirmed);
	}

	// As the wheel cases show, order 0 puts the year first, 1 the month and 2 the day.
	static void SetDateOrder(int32 order)
	{
		create_directory(kSettingsFolder, 0755);
		BFile settings((std::string(kSettingsFolder) + "/VorivEvizori_settings").c_str(),
			B_READ_WRITE | B_CREATE_FILE);
		// The order is an attribute of the settings file, not part of its contents. B_CREATE_FILE
		// keeps a file that is already there, so a later call just overwrites the value.
		settings.WriteAttr("time_format", B_INT32_TYPE, 0, &order, sizeof(order));
	}
};

}  // namespace

TEST_F(EventViewTest, SavingWritesTheAlarmAndItsNextMoment)
{
	const time_t start = LocalTime(2010, 3, 20, 10, 0);
	struct Case {
		const char* title;
		const char* storedAlarm;
		const char* storedRule;  // nullptr: none
		const char* alarm;       // chosen in the menu
		const char* rule;        // given by the rule editor, nullptr: none
		const char* warn;        // EVENT:Warn after the save
		bool keepsRule;
		time_t next;             // -1: no EVENT:NextA
	};
	// The start is 10:00, so PT15M gives 09:45 (start - 900) and PT1H gives 09:00 (start - 3600).
	// The rule is counted from the test's now, 10 March 2009 at 09:00, and not from the start in
	// 2010: that day is a Tuesday, so TU 10:00 comes one hour later.
	const Case cases[] = {
		{"no alarm", "PT5M", nullptr, "None", nullptr, "next", false, -1},
		{"fifteen minutes", "None", nullptr, "PT15M", nullptr, "next", false, start - 900},
		{"rule to an hour", "Rule", "W1 TU 10:00  #", "PT1H", nullptr, "next", false,
			start - 3600},
		{"a rule", "None", nullptr, "Rule", "W1 TU 10:00  #", "wait", true,
			LocalTime(2009, 3, 10, 10, 0)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		// The stored start and next alarm lie on 1 January, so a save that left either of them
		// alone would show up in the checks below.
		std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = c.storedAlarm,
			.start = LocalTime(2010, 1, 1, 8, 0), .nextAlarm = LocalTime(2010, 1, 1, 7, 0),
			.warn = "next"});
		// The old rule has to be in the file before the window reads it; only then does the case
		// show that leaving Rule removes the attribute.
		if (c.storedRule != nullptr) {
			BNode node(path.c_str());
			WriteTextAttr(&node, E_EXRULE, c.storedRule);
		}
		TEventWindow* window = Open(path);
		bool saved = false;
		OnWindow(window, [&](TEventView* view) {
			SetStart(view, "2010.03.20 10:00");
			Choose(view, c.alarm);
			if (c.rule != nullptr)
				view->GetNewRuleText(c.rule);
			// CheckSave answers whether there are unsaved changes: true after the edits, false
			// once Save has written them.
			EXPECT_TRUE(view->CheckSave());
			saved = view->Save();
			EXPECT_FALSE(view->CheckSave());
		});
		// Checked out here because an ASSERT inside the lambda would end only the lambda, and the
		// test would go on to read the file.
		ASSERT_TRUE(saved);
		const char* p = path.c_str();
		EXPECT_EQ(TextAttr(p, E_ALARM), c.alarm);
		EXPECT_EQ(TextAttr(p, E_SUMMARY), "Dentist");
		// The small letters say that the description holds neither a web address (U when it does)
		// nor a mail address (M).
		EXPECT_EQ(TextAttr(p, E_EXTD), "-u-m--");
		EXPECT_EQ(TextAttr(p, E_WARN), c.warn);
		EXPECT_EQ(HasAttr(p, E_EXRULE), c.keepsRule);
		if (c.keepsRule) {
			EXPECT_EQ(TextAttr(p, E_EXRULE), c.rule);
		}
		// Only the start was typed; the end is expected to follow it.
		EXPECT_EQ(TimeAttr(p, E_STIME), start);
		EXPECT_EQ(TimeAttr(p, E_ETIME), start);
		EXPECT_EQ(TimeAttr(p, E_NEXTA), c.next);
		BNode node(p);
		char type[B_MIME_TYPE_LENGTH] = "";
		BNodeInfo(&node).GetType(type);
		EXPECT_STREQ(type, "text/x-Orvane");
		CloseAll();
	}
}

TEST_F(EventViewTest, ARuleIsSavedInDayFirstOrderWithoutTouchingTheSharedOrder)
{
	// Written before Open, so that the form comes up day first: 20.03.2010 instead of 2010.03.20.
	SetDateOrder(DATE_ORDER_DMY);
	std::string path = orv_test::MakeEvent({.name = "Gym", .alarm = "None",
		.start = LocalTime(2010, 3, 20, 14, 0)});
	TEventWindow* window = Open(path);
	// Datum::fDFormat is static and so common to the whole process. It is read once the window is
	// open and compared after the save, which catches a save that switches it for its own use and
	// does not put it back.
	const int32 shared = Datum::fDFormat.load();
	OnWindow(window, [&](TEventView* view) {
		EXPECT_EQ(view->DateFormat(), DATE_ORDER_DMY);
		EXPECT_STREQ(view->GetField(FIELD_START), "20.03.2010 14:00");
		Choose(view, "Rule");
		view->GetNewRuleText("W1 TU 10:00  #");
		EXPECT_EQ(view->AlarmState(), ALARM_RULE);
		EXPECT_EQ(view->StatusStrip()->fState, ALARM_RULE);
		EXPECT_EQ(view->StatusStrip()->fRText, "W1 TU 10:00  #");
		EXPECT_TRUE(view->Save());
	});
	EXPECT_EQ(Datum::fDFormat.load(), shared);
	EXPECT_EQ(TimeAttr(path.c_str(), E_NEXTA), GetNextRuleAlert("W1 TU 10:00  #"));
	// The weekly rule's 10:00 sets the next alarm only; the event's own start stays at 14:00.
	EXPECT_EQ(TimeAttr(path.c_str(), E_STIME), LocalTime(2010, 3, 20, 14, 0));
}

// Unlike a weekly rule, D1 09:30 changes the start itself: 20 March 14:00 becomes 20 March 09:30,
// with the date kept. The form then counts as changed, although nothing was typed.
TEST_F(EventViewTest, ADailyRuleMovesTheStartToItsTime)
{
	std::string path = orv_test::MakeEvent({.name = "Walk", .alarm = "Rule",
		.start = LocalTime(2010, 3, 20, 14, 0)});
	TEventWindow* window = Open(path);
	OnWindow(window, [&](TEventView* view) {
		view->GetNewRuleText("D1 09:30  #");
		EXPECT_STREQ(view->GetField(FIELD_START), "2010.03.20 09:30");
		EXPECT_EQ(view->StartMoment(), LocalTime(2010, 3, 20, 9, 30));
		EXPECT_TRUE(view->CheckSave());
	});
}

TEST_F(EventViewTest, AFailedSaveSaysSoAndLeavesTheFileAsItWas)
{
	const time_t oldStart = LocalTime(2010, 1, 1, 8, 0);
	std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M",
		.start = oldStart, .nextAlarm = oldStart - 300, .warn = "next"});
	TEventWindow* window = Open(path);
	// The number is how many attribute changes still succeed before the failure sets in, so the
	// save breaks at its first change or partway through. The same window serves all three rounds.
	for (int64 allowed : {0, 3, 11}) {
		SCOPED_TRACE(allowed);
		layer::FailAttributeChanges(allowed, B_DEVICE_FULL);
		bool saved = true;
		OnWindow(window, [&](TEventView* view) {
			SetStart(view, "2010.03.20 10:00");
			// 0 picks PT15M, 3 and 11 pick PT1H; neither is the PT5M in the file, so a partial
			// write would be seen.
			Choose(view, allowed % 2 == 0 ? "PT15M" : "PT1H");
			saved = view->Save();
			// A failed save must leave the form marked as changed, or closing the window would
			// drop the edits without a word.
			EXPECT_TRUE(view->CheckSave()) << "closing still asks";
		});
		// Turned off before the file is examined, so that the failure is limited to the save
		// itself.
		layer::FailAttributeChanges(-1, B_OK);
		EXPECT_FALSE(saved);
		BAlert* alert = WaitForAlert();
		ASSERT_NE(alert, nullptr);
		std::string text = AlertText(alert);
		EXPECT_NE(text.find("Dentist"), std::string::npos) << text;
		EXPECT_NE(text.find(strerror_b(B_DEVICE_FULL)), std::string::npos) << text;
		EXPECT_EQ(text.find("Unknown"), std::string::npos) << text;
		// The alert is dismissed in each round, so that the next WaitForAlert sees the alert of
		// its own save.
		Press(alert, 0);
		const char* p = path.c_str();
		EXPECT_EQ(TextAttr(p, E_ALARM), "PT5M");
		EXPECT_EQ(TimeAttr(p, E_STIME), oldStart);
		EXPECT_EQ(TimeAttr(p, E_NEXTA), oldStart - 300);
		EXPECT_EQ(TextAttr(p, E_WARN), "next");
		BNode node(p);
		char type[B_MIME_TYPE_LENGTH] = "";
		BNodeInfo(&node).GetType(type);
		EXPECT_STREQ(type, "text/x-Orvane");
		// Nothing is left beside the event.
		BDirectory folder("/boot/home/events");
		// A temporary file left behind by the failed save would make this 2.
		EXPECT_EQ(folder.CountEntries(), 1);
	}
	// Once the disk has room again the same window saves.
	bool saved = false;
	// Nothing is typed again: the form still holds the new start and the PT1H of the last failed
	// round.
	OnWindow(window, [&](TEventView* view) { saved = view->Save(); });
	EXPECT_TRUE(saved);
	EXPECT_EQ(TimeAttr(path.c_str(), E_STIME), LocalTime(2010, 3, 20, 10, 0));
}

// A save that put a new file in place of the path it was given would turn the link into a plain
// file and leave the target with its old values. The test looks at both ends for that reason.
TEST_F(EventViewTest, AnEventThatIsALinkIsSavedIntoTheFileItLeadsTo)
{
	const time_t start = LocalTime(2010, 3, 20, 10, 0);
	std::string target = orv_test::MakeEvent({.name = "Dentist", .alarm = "None",
		.start = start, .warn = "next", .folder = "/boot/home/Documents"});
	{
		BNode node(target.c_str());
		// An attribute the editor does not know, which the save has to carry over. The size 5 is
		// the four letters and the closing zero.
		ASSERT_EQ(node.WriteAttr("keep:note", B_STRING_TYPE, 0, "mine", 5), 5);
	}
	create_directory("/boot/home/events", 0755);
	const std::string link = "/boot/home/events/Dentist";
	// std::filesystem works on the host's paths, whereas the storage classes take paths below
	// /boot, so both ends of the link are translated.
	const std::string hostLink = layer::HostPath(link);
	std::filesystem::create_symlink(layer::HostPath(target), hostLink);
	TEventWindow* window = Open(link);
	bool saved = false;
	OnWindow(window, [&](TEventView* view) {
		Choose(view, "PT15M");
		saved = view->Save();
	});
	ASSERT_TRUE(saved);
	EXPECT_TRUE(std::filesystem::is_symlink(hostLink)) << "the link stays a link";
	const char* p = target.c_str();
	EXPECT_EQ(TextAttr(p, E_ALARM), "PT15M");
	EXPECT_EQ(TimeAttr(p, E_NEXTA), start - 900);
	EXPECT_EQ(TextAttr(p, "keep:note"), "mine");
	BDirectory events("/boot/home/events");
	// One entry in each folder, the link here and the target there: no temporary remains on either
	// side.
	EXPECT_EQ(events.CountEntries(), 1);
	BDirectory documents("/boot/home/Documents");
	EXPECT_EQ(documents.CountEntries(), 1);
	// The window goes on with the file behind the link.
	OnWindow(window, [&](TEventView* view) {
		// A second save from the same window shows that it did not hold on to a file the first
		// save had replaced; such a write would never reach the target.
		Choose(view, "PT1H");
		saved = view->Save();
	});
	ASSERT_TRUE(saved);
	EXPECT_TRUE(std::filesystem::is_symlink(hostLink));
	EXPECT_EQ(TimeAttr(p, E_NEXTA), start - 3600);
}

TEST_F(EventViewTest, AMomentTheTimeAttributeCannotHoldIsRefused)
{
	std::string path = orv_test::MakeEvent({.name = "Far", .alarm = "None",
		.start = LocalTime(2010, 1, 1, 8, 0)});
	TEventWindow* window = Open(path);
	bool saved = true;
	OnWindow(window, [&](TEventView* view) {
		SetStart(view, "2040.01.01 10:00");
		saved = view->Save();
	});
	EXPECT_FALSE(saved);
	BAlert* alert = WaitForAlert();
	ASSERT_NE(alert, nullptr);
	// The alert names the last year that fits whole: a signed 32-bit count of seconds runs out in
	// January 2038.
	EXPECT_NE(AlertText(alert).find("2037"), std::string::npos) << AlertText(alert);
	Press(alert, 0);
	EXPECT_EQ(TimeAttr(path.c_str(), E_STIME), LocalTime(2010, 1, 1, 8, 0));
}

TEST_F(EventViewTest, TheAlarmStateCountsCalendarDays)
{
	struct Case {
		const char* title;
		time_t now;
		const char* start;
		const char* alarm;
		int32 state;
	};
	// What counts is the day of the alarm, not of the start. PT1D before 21 March 10:00 is 20
	// March 10:00, later today at 09:00; PT2D before 22 March 10:00 is the same moment, but
	// already passed at 12:00. PT30M before 00:10 falls at 23:40 the evening before, so at 23:00
	// it is still later today.
	const Case cases[] = {
		{"none", LocalTime(2010, 3, 20, 9, 0), "2010.03.20 10:00", "None", ALARM_NONE},
		{"rule", LocalTime(2010, 3, 20, 9, 0), "2010.03.20 10:00", "Rule", ALARM_RULE},
		{"later today", LocalTime(2010, 3, 20, 9, 0), "2010.03.20 10:00", "PT15M",
			ALARM_LATER_TODAY},
		{"passed today", LocalTime(2010, 3, 20, 9, 50), "2010.03.20 10:00", "PT15M",
			ALARM_DUE},
		{"start yesterday", LocalTime(2010, 3, 20, 9, 0), "2010.03.19 10:00", "PT5M",
			ALARM_DUE},
		{"tomorrow", LocalTime(2010, 3, 20, 9, 0), "2010.03.21 10:00", "PT15M",
			ALARM_LATER_DAY},
		{"a day ahead folded", LocalTime(2010, 3, 20, 9, 0), "2010.03.21 10:00", "PT1D",
			ALARM_LATER_TODAY},
		{"two days folded, passed", LocalTime(2010, 3, 20, 12, 0), "2010.03.22 10:00",
			"PT2D", ALARM_DUE},
		{"into the next day", LocalTime(2010, 3, 20, 23, 0), "2010.03.21 00:10", "PT30M",
			ALARM_LATER_TODAY},
		// Across the year end: 31 December is one day before 1 January.
		{"new year's alarm", LocalTime(2009, 12, 31, 9, 0), "2010.01.01 10:00", "PT1D",
			ALARM_LATER_TODAY},
		{"new year tomorrow", LocalTime(2009, 12, 31, 9, 0), "2010.01.01 10:00", "PT15M",
			ALARM_LATER_DAY},
		{"past year", LocalTime(2010, 1, 1, 9, 0), "2009.12.31 10:00", "PT15M", ALARM_DUE},
	};
	TEventWindow* window = OpenNew();
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		// The clock is set before the alarm and the start, because the state is judged against it
		// as they are taken in.
		layer::SetFixedClock(c.now);
		OnWindow(window, [&](TEventView* view) {
			Choose(view, c.alarm);
			SetStart(view, c.start);
			// The value returned and the state the view keeps have to agree.
			EXPECT_EQ(view->IsAlarmAktiv(false), c.state);
			EXPECT_EQ(view->AlarmState(), c.state);
		});
	}
}

// An event open while its alarm comes shows it gone at that moment, and closing the
// window then leaves the file missed rather than waiting.
TEST_F(EventViewTest, TheStripShowsTheAlarmGoneWhenItComes)
{
	const time_t nine = LocalTime(2009, 3, 10, 9, 0);
	// alarmAt follows the start in the form, warnAfterClose the start in the file. In the first
	// case 09:20 less 15 minutes is 09:05, nine + 300. In the last the file says 11:00 and the
	// typed start 09:20: the strip shows the alarm gone after 09:05, but the file's own alarm at
	// 10:45 is still to come, so closing leaves it waiting.
	const struct {
		const char* what;
		const char* alarm;
		time_t start;
		const char* typed;   // a start typed and not saved, or nullptr
		time_t alarmAt;
		const char* warnAfterClose;
	} cases[] = {
		{"lead time", "PT15M", nine + 1200, nullptr, nine + 300, "OOPS"},
		{"whole day lead", "PT1D", nine + 86400 + 1800, nullptr, nine + 1800, "OOPS"},
		{"two days ahead", "PT5M", nine + 2 * 86400 + 3600, nullptr, nine + 2 * 86400 + 3300,
			"OOPS"},
		// The file still holds its own start: closing leaves its state as the file's.
		{"start typed later", "PT15M", nine + 1200, "2009.03.10 09:40", nine + 1500,
			"OOPS"},
		{"start typed earlier, file still to come", "PT15M", nine + 7200, "2009.03.10 09:20",
			nine + 300, "wait"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		layer::SetFixedClock(nine);
		std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = test.alarm,
			.start = test.start, .warn = "wait"});
		TEventWindow* window = Open(path);
		// Reads the strip from the test's thread, so it takes the window's lock and gives it back
		// at once; the window needs it to update the strip between two polls. A failed lock gives
		// -1, which equals none of the expected states.
		auto state = [&] {
			int32 shown = -1;
			if (window->Lock()) {
				shown = window->View()->StatusStrip()->fState;
				window->Unlock();
			}
			return shown;
		};
		if (test.typed != nullptr)
			OnWindow(window, [&](TEventView* view) { SetStart(view, test.typed); });
		// Relies on the state for a later day being one above ALARM_LATER_TODAY. Only the case two
		// days ahead is 86400 seconds or more away; the whole day lead rings at 09:30 today.
		EXPECT_EQ(state(), ALARM_LATER_TODAY + (test.alarmAt - nine >= 86400 ? 1 : 0));
		// At its moment the alarm rings; from the next second on it is gone.
		layer::AdvanceClock((test.alarmAt - nine) * 1000000LL);
		// Lets the window deal with the moved clock first; otherwise the check below could pass
		// merely because nothing had been handled yet.
		ASSERT_TRUE(layer::SyncWindow(window));
		EXPECT_NE(state(), ALARM_DUE);
		// The clock is advanced in microseconds, so this is the one second after the alarm's
		// moment.
		layer::AdvanceClock(1000000);
		// The strip changes in the window's own thread some time after the clock moves, hence the
		// polling.
		EXPECT_TRUE(orv_test::WaitFor([&] { return state() == ALARM_DUE; }, 20));
		OnWindow(window, [&](TEventView* view) {
			EXPECT_EQ(view->AlarmState(), ALARM_DUE);
			EXPECT_STREQ(view->StatusStrip()->fStrView->Text(), getLabel(113));
		});
		CloseAll();
		EXPECT_EQ(TextAttr(path.c_str(), E_WARN), test.warnAfterClose);
		// The cases share one path, so the file goes before the next one is made.
		std::filesystem::remove(layer::HostPath(path));
	}
}

// A start with seconds (an imported one) is shown to the minute but kept to the second,
// judged so and saved so, until another minute is given.
TEST_F(EventViewTest, AStartWithSecondsIsKeptUntilAnotherIsGiven)
{
	const time_t start = LocalTime(2009, 3, 10, 10, 5) + 30;
	// The start is 10:05:30. Confirming the same minute marks the form changed but keeps the 30
	// seconds; typing 10:07 drops them and saves 10:07:00.
	const struct {
		const char* what;
		const char* alarm;    // chosen in the menu, or nullptr
		const char* typed;    // start typed, or nullptr
		bool changed;
		time_t saved;
	} cases[] = {
		{"only the summary typed", nullptr, nullptr, false, start},
		{"another alarm chosen", "PT10M", nullptr, true, start},
		{"the same minute confirmed", nullptr, "2009.03.10 10:05", true, start},
		{"another minute typed", nullptr, "2009.03.10 10:07", true,
			LocalTime(2009, 3, 10, 10, 7)},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		// The alarm at 10:00:30 is still to come.
		layer::SetFixedClock(LocalTime(2009, 3, 10, 10, 0) + 10);
		std::string path = orv_test::MakeEvent({.name = "Imported", .alarm = "PT5M",
			.start = start});
		TEventWindow* window = Open(path);
		bool saved = false;
		OnWindow(window, [&](TEventView* view) {
			EXPECT_STREQ(view->GetField(FIELD_START), "2009.03.10 10:05");
			// The clock stands at 10:00:10. Had the seconds been lost, the alarm would fall at
			// 10:00:00 and count as passed.
			EXPECT_EQ(view->AlarmState(), ALARM_LATER_TODAY);
			EXPECT_EQ(view->StartMoment(), start);
			// The field shows less than the file holds, and that difference alone must not count
			// as a change.
			EXPECT_FALSE(view->CheckSave());
			if (test.alarm != nullptr)
				Choose(view, test.alarm);
			if (test.typed != nullptr)
				SetStart(view, test.typed);
			EXPECT_EQ(view->CheckSave(), test.changed);
			// Comes after the check above, so that test.changed speaks only of the alarm and the
			// start. It also gives the first case something to save.
			view->SetField(FIELD_SUMMARY, "Imported call", true);
			saved = view->Save();
		});
		ASSERT_TRUE(saved);
		EXPECT_EQ(TimeAttr(path.c_str(), E_STIME), test.saved);
		CloseAll();
		std::filesystem::remove(layer::HostPath(path));
	}
}

TEST_F(EventViewTest, TypedTextsAndTheAlarmMarkTheEventChanged)
{
	std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M",
		.start = LocalTime(2010, 3, 20, 10, 0)});
	TEventWindow* window = Open(path);
	OnWindow(window, [&](TEventView* view) {
		view->FieldControl(FIELD_SUMMARY)->MakeFocus();
		// Puts the caret behind the seven letters of Dentist, so the typed text is appended.
		view->FieldControl(FIELD_SUMMARY)->TextView()->Select(7, 7);
	});
	layer::TypeText(window, " later");
	ASSERT_TRUE(layer::SyncWindow(window));
	OnWindow(window, [&](TEventView* view) {
		EXPECT_STREQ(view->GetField(FIELD_SUMMARY), "Dentist later");
		EXPECT_TRUE(view->CheckSave()) << "closing must ask, or the typing is lost";
		view->FieldControl(FIELD_SUMMARY)->SetText("Dentist");
		// Changes are found by comparing with what was saved, not by a flag that any edit sets for
		// good.
		EXPECT_FALSE(view->CheckSave()) << "typed back to what is saved";
		Choose(view, "PT5M");
		EXPECT_FALSE(view->CheckSave()) << "the same alarm again";
		Choose(view, "PT10M");
		EXPECT_TRUE(view->CheckSave());
		// A number without a field gives nullptr, not an empty string.
		EXPECT_EQ(view->GetField(6), nullptr);
	});
}

TEST_F(EventViewTest, EveryTypedTextAsksBeforeClosingUntilSaved)
{
	std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "None"});
	TEventWindow* window = Open(path);
	const int32 fields[] = {FIELD_SUMMARY, FIELD_DESCRIPTION, FIELD_GROUP, FIELD_LOCATION,
		FIELD_CATEGORY};
	for (int32 field : fields) {
		SCOPED_TRACE(field);
		OnWindow(window, [&](TEventView* view) {
			// Each round depends on the save of the one before, which left the form unchanged.
			ASSERT_FALSE(view->CheckSave());
			// The description is a text view of its own, not a text control, so FieldControl is
			// not used for it.
			if (field == FIELD_DESCRIPTION)
				view->DescriptionView()->SetText("bring the card");
			else
				view->FieldControl(field)->SetText("typed");
			EXPECT_TRUE(view->CheckSave());
			EXPECT_TRUE(view->Save());
			EXPECT_FALSE(view->CheckSave()) << "saved";
		});
	}
	// The description was saved in the second round and is read after three more saves, so a save
	// of one field must keep the others.
	EXPECT_EQ(TextAttr(path.c_str(), E_DESCRIPTION), "bring the card");
	EXPECT_EQ(TextAttr(path.c_str(), E_LOCATION), "typed");
}

TEST_F(EventViewTest, ReopeningShowsWhatWasSaved)
{
	std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "None"});
	TEventWindow* window = Open(path);
	OnWindow(window, [&](TEventView* view) {
		view->SetField(FIELD_LOCATION, "Main Street 3", true);
		view->SetField(FIELD_GROUP, "Health", true);
		view->SetField(FIELD_CATEGORY, "Private", true);
		// Holds a web address and a mail address, so that both flags turn to capitals.
		view->DescriptionView()->SetText("see http://example.org\nATTENDEE;\na@b.c\n");
		SetStart(view, "2010.03.20 10:00");
		Choose(view, "PT30M");
		EXPECT_TRUE(view->Save());
	});
	EXPECT_EQ(TextAttr(path.c_str(), E_EXTD), "-U-M--");
	CloseAll();
	// A new window fills its form from the file, so nothing can be left over in memory from the
	// first one.
	window = Open(path);
	OnWindow(window, [&](TEventView* view) {
		EXPECT_STREQ(view->GetField(FIELD_SUMMARY), "Dentist");
		EXPECT_STREQ(view->GetField(FIELD_LOCATION), "Main Street 3");
		EXPECT_STREQ(view->GetField(FIELD_GROUP), "Health");
		EXPECT_STREQ(view->GetField(FIELD_DESCRIPTION),
			"see http://example.org\nATTENDEE;\na@b.c\n");
		EXPECT_STREQ(view->GetField(FIELD_START), "2010.03.20 10:00");
		EXPECT_STREQ(view->AlarmText(), "PT30M");
		// Item 0 is None; the marked place has to match the PT30M read from the file.
		EXPECT_EQ(view->AlarmMenu()->FindMarkedIndex(), 4);
		EXPECT_FALSE(view->CheckSave());
		// The button is shown because the description holds a web address.
		EXPECT_FALSE(view->Window()->FindView("bUrl")->IsHidden());
	});
}

TEST_F(EventViewTest, AnUnknownStoredAlarmMarksNoItem)
{
	std::string path = orv_test::MakeEvent({.name = "Odd", .alarm = "PT7M"});
	TEventWindow* window = Open(path);
	OnWindow(window, [&](TEventView* view) {
		// PT7M is not in the menu. The form falls back to None but marks no item, whereas a new
		// event below has item 0 marked.
		EXPECT_STREQ(view->AlarmText(), "None");
		EXPECT_EQ(view->AlarmMenu()->FindMarked(), nullptr);
	});
	TEventWindow* fresh = OpenNew();
	OnWindow(fresh, [&](TEventView* view) {
		EXPECT_EQ(view->AlarmMenu()->FindMarkedIndex(), 0);
		EXPECT_STREQ(view->GetField(FIELD_SUMMARY), "New Event");
		// A new event takes the test's now for its start and end, written with slashes, while a
		// start read from a file is shown with dots.
		EXPECT_STREQ(view->GetField(FIELD_START), "2009/03/10 09:00");
		EXPECT_STREQ(view->GetField(FIELD_END), "2009/03/10 09:00");
		EXPECT_EQ(view->StartMoment(), orv_test::kTestNow);
	});
}

TEST_F(EventViewTest, TheWheelTurnsOneDateComponentWithWrapAround)
{
	struct Case {
		int32 order;
		const char* text;
		int32 from, to;
		float delta;
		const char* expected;
	};
	// The selection picks the part and must cover it exactly; otherwise the text stays as it is. A
	// positive delta lowers the part, a negative one raises it. Wrapping touches no other part:
	// January goes to December of the same year, 23 hours to 00 of the same day, and 2037 to 1970.
	// Characters 3 to 5 are the month in order 2 but the day in order 1.
	const Case cases[] = {
		{0, "2010.03.20 10:00", 5, 7, 1.0f, "2010.02.20 10:00"},
		{0, "2010.01.20 10:00", 5, 7, 1.0f, "2010.12.20 10:00"},
		{0, "2037.03.20 10:00", 0, 4, -1.0f, "1970.03.20 10:00"},
		{0, "2010.03.20 10:00", 14, 16, -1.0f, "2010.03.20 10:01"},
		{0, "2010.03.20 23:00", 11, 13, -1.0f, "2010.03.20 00:00"},
		{0, "2010.03.20 10:00", 5, 8, 1.0f, "2010.03.20 10:00"},  // three characters
		{0, "2010.03.20 10:00", 0, 2, 1.0f, "2010.03.20 10:00"},  // half a year
		{2, "20.03.2010 10:00", 3, 5, -1.0f, "20.04.2010 10:00"},
		{1, "03/20/2010 10:00", 3, 5, 1.0f, "03/19/2010 10:00"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text + std::string(" from ") + std::to_string(c.from));
		// The order differs from case to case, so each one writes it first and then opens a window
		// of its own.
		SetDateOrder(c.order);
		TEventWindow* window = OpenNew();
		OnWindow(window, [&](TEventView* view) {
			Choose(view, "Rule");
			view->FieldControl(FIELD_START)->SetText(c.text);
			view->FieldControl(FIELD_START)->TextView()->Select(c.from, c.to);
			BMessage wheel(B_MOUSE_WHEEL_CHANGED);
			wheel.AddFloat("be:wheel_delta_y", c.delta);
			view->MessageReceived(&wheel);
			EXPECT_STREQ(view->GetField(FIELD_START), c.expected);
		});
		CloseAll();
	}
}

TEST_F(EventViewTest, DroppedPeopleAndBookmarksGoIntoTheDescription)
{
	auto make = [](const char* name, const char* type, const char* attr, const char* value) {
		std::string path = std::string("/boot/home/people/") + name;
		create_directory("/boot/home/people", 0755);
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
		BNodeInfo(&file).SetType(type);
		if (attr != nullptr)
			WriteTextAttr(&file, attr, value);
		return RefFor(path);
	};
	entry_ref ann = make("Ann", "application/x-person", "META:email", "ann@example.org");
	entry_ref bob = make("Bob", "application/x-person", "META:email", "bob@example.org");
	// A person without a mail address, who must add nothing, not even an empty line.
	entry_ref nobody = make("Nobody", "application/x-person", nullptr, nullptr);
	entry_ref mark = make("Site", "application/x-vnd.Be-bookmark", "META:url",
		"http://example.org");
	// Has the bookmark's attribute but not its type: the type decides what is taken.
	entry_ref text = make("Notes", "text/plain", "META:url", "http://no.example");

	TEventWindow* window = OpenNew();
	auto drop = [&](std::vector<entry_ref> refs) {
		BMessage message(B_SIMPLE_DATA);
		for (entry_ref& ref : refs)
			message.AddRef("refs", &ref);
		OnWindow(window, [&](TEventView* view) { view->MessageReceived(&message); });
	};
	drop({ann, nobody, bob, text});
	OnWindow(window, [&](TEventView* view) {
		// People are gathered under one ATTENDEE; heading, one address to a line in the order
		// dropped. Only the mail flag turns to M, as there is no web address yet.
		EXPECT_STREQ(view->GetField(FIELD_DESCRIPTION),
			"\nATTENDEE;\nann@example.org\nbob@example.org\n");
		EXPECT_STREQ(view->ExtdFlagsText(), "-u-M--");
	});
	drop({mark});
	OnWindow(window, [&](TEventView* view) {
		// The address of a bookmark goes in front of the text already there and turns the second
		// flag to U.
		EXPECT_STREQ(view->GetField(FIELD_DESCRIPTION),
			"http://example.org\n\nATTENDEE;\nann@example.org\nbob@example.org\n");
		EXPECT_STREQ(view->ExtdFlagsText(), "-U-M--");
	});
}

TEST_F(EventViewTest, TheRuleEditorHandsItsRuleToTheFormAndCloses)
{
	TEventWindow* window = OpenNew();
	OnWindow(window, [&](TEventView* view) {
		Choose(view, "Rule");
		BMessage change(kMsgRuleChange);
		view->MessageReceived(&change);
		auto* panel = dynamic_cast<TEventRuleView*>(view->RulePanel());
		ASSERT_NE(panel, nullptr);
		ASSERT_NE(panel->fRule, nullptr);
		// The item whose rule starts with W, as checked at the end.
		BMenuItem* weekly = panel->fRule->ItemAt(2);
		// Marking the item and passing on a copy of its message does what a click in the menu
		// would do.
		weekly->SetMarked(true);
		BMessage choice(*weekly->Message());
		panel->MessageReceived(&choice);
		panel->fTC->SetText("10:00");
		BMessage done(RULE_DONE);
		panel->MessageReceived(&done);
	});
	// The panel is closed through the window's loop after the lambda has ended, so this has to run
	// before the form is looked at. The panel pointer is not used from here on.
	ASSERT_TRUE(layer::SyncWindow(window));
	OnWindow(window, [&](TEventView* view) {
		EXPECT_EQ(view->RulePanel(), nullptr) << "the window closes the panel";
		EXPECT_EQ(view->RuleText()[0], 'W');
		EXPECT_NE(std::string(view->RuleText()).find(" 10:00  #"), std::string::npos)
			<< view->RuleText();
	});
}

TEST_F(EventViewTest, TheRulePlaceHidesTheLowerFormWhileOpen)
{
	TEventWindow* window = OpenNew();
	// True only when the three lower fields and the status strip are all visible.
	auto lowerShown = [](TEventView* view) {
		for (int32 n : {FIELD_GROUP, FIELD_LOCATION, FIELD_CATEGORY}) {
			if (view->FieldControl(n)->IsHidden())
				return false;
		}
		return !view->StatusStrip()->IsHidden();
	};
	OnWindow(window, [&](TEventView* view) {
		Choose(view, "Rule");
		// With a rule both start and end are shown; with a plain alarm the end is hidden and the
		// start is labelled as the one moment.
		EXPECT_FALSE(view->FieldControl(FIELD_END)->IsHidden());
		EXPECT_STREQ(view->FieldControl(FIELD_START)->Label(), "Start");
		BMessage change(kMsgRuleChange);
		view->MessageReceived(&change);
		ASSERT_NE(view->RulePanel(), nullptr);
		EXPECT_FALSE(lowerShown(view));
		// The same message opens the panel and, sent again, closes it.
		view->MessageReceived(&change);
		EXPECT_EQ(view->RulePanel(), nullptr);
		EXPECT_TRUE(lowerShown(view));
		view->MessageReceived(&change);
		// Choosing another alarm while the panel is open has to close it and bring the lower
		// fields back.
		Choose(view, "PT5M");
		EXPECT_EQ(view->RulePanel(), nullptr);
		EXPECT_TRUE(lowerShown(view));
		EXPECT_TRUE(view->FieldControl(FIELD_END)->IsHidden());
		EXPECT_STREQ(view->FieldControl(FIELD_START)->Label(), "on: ");
	});
}

TEST_F(EventViewTest, GroupAndCategoryMenusListStoredNamesSortedOnce)
{
	auto event = [](const char* name, const char* group, const char* category) {
		std::string path = orv_test::MakeEvent({.name = name});
		BNode node(path.c_str());
		WriteTextAttr(&node, E_GROUP, group);
		WriteTextAttr(&node, E_CATEGORIE, category);
	};
	// Names are separated by commas. The blank before Home is dropped, so it equals the Home of
	// the next event and is listed once; the blank behind A in the next event stays part of the
	// name.
	event("One", "Work, Home", "Bee");
	event("Two", "Home", "A ,Cat");
	event("Three", "W", "");  // a single byte is no name
	TEventWindow* window = OpenNew();
	OnWindow(window, [&](TEventView* view) {
		// Fills the category menu as well, so one call serves both lists.
		view->BuildGroupMenu();
		std::vector<std::string> groups, categories;
		for (int32 i = 0; i < view->GroupMenu()->CountItems(); i++)
			groups.push_back(view->GroupMenu()->ItemAt(i)->Label());
		for (int32 i = 0; i < view->CategoryMenu()->CountItems(); i++)
			categories.push_back(view->CategoryMenu()->ItemAt(i)->Label());
		EXPECT_EQ(groups, (std::vector<std::string>{"Home", "Work"}));
		EXPECT_EQ(categories, (std::vector<std::string>{"A ", "Bee", "Cat"}));
	});
	// A chosen group is added to the text.
	BMessage chosen(kMsgGroupItem);
	chosen.AddString("group", "Work");
	OnWindow(window, [&](TEventView* view) { view->SetField(FIELD_GROUP, "Home", true); });
	// Posted from outside the window, unlike the direct calls above, so the sync is needed before
	// the text is read. The name is joined on with a comma and no blank.
	window->PostMessage(&chosen);
	ASSERT_TRUE(layer::SyncWindow(window));
	OnWindow(window, [&](TEventView* view) {
		EXPECT_STREQ(view->GetField(FIELD_GROUP), "Home,Work");
	});
}

TEST_F(EventViewTest, WithoutEventsTheMenusHoldADisabledNone)
{
	TEventWindow* window = OpenNew();
	OnWindow(window, [&](TEventView* view) {
		view->BuildGroupMenu();
		for (BPopUpMenu* menu : {view->GroupMenu(), view->CategoryMenu()}) {
			ASSERT_EQ(menu->CountItems(), 1);
			EXPECT_STREQ(menu->ItemAt(0)->Label(), "none");
			// The entry tells that there is nothing to choose and cannot itself be picked as a
			// name.
			EXPECT_FALSE(menu->ItemAt(0)->IsEnabled());
		}
	});
}

TEST_F(EventViewTest, FilesDraggedOntoTheFormFromTheDesktopAreTakenToo)
{
	create_directory("/boot/home/Downloads", 0755);
	// These files carry their address in their contents, not in attributes as the people and
	// bookmarks of the system do.
	auto make = [](const char* name, const char* body) {
		std::string path = std::string("/boot/home/Downloads/") + name;
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
		file.Write(body, strlen(body));
		return RefFor(path);
	};
	entry_ref refs[2] = {make("ann.vcf", "BEGIN:VCARD\nEMAIL:ann@example.org\nEND:VCARD\n"),
		make("site.desktop", "[Desktop Entry]\nType=Link\nURL=http://example.org\n")};
	TEventWindow* window = OpenNew();
	// Dropping on the description's own text and on the box around it must give the same result.
	for (const char* target : {"DESCRIPT_TEXT", "box"}) {
		SCOPED_TRACE(target);
		ASSERT_TRUE(window->Lock());
		// Emptied in each round, or the second drop would add to the text of the first.
		window->View()->DescriptionView()->SetText("");
		BView* view = window->FindView(target);
		// The view's bounds go by way of the screen to window coordinates, which is what the drop
		// is given; this needs the lock.
		BRect frame = window->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
		// Released before the drop, since the window's thread needs the lock to handle it.
		window->Unlock();
		layer::DropRefs(window, BPoint(frame.left + 30, frame.top + 30), refs, 2);
		ASSERT_TRUE(layer::SyncWindow(window));
		OnWindow(window, [&](TEventView* view) {
			EXPECT_STREQ(view->GetField(FIELD_DESCRIPTION),
				"http://example.org\n\nATTENDEE;\nann@example.org\n");
			EXPECT_STREQ(view->ExtdFlagsText(), "-U-M--");
			EXPECT_FALSE(view->Window()->FindView("bUrl")->IsHidden());
		});
	}
}

TEST_F(EventViewTest, RevertBringsBackWhatWasLastSavedOrRead)
{
	std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M",
		.start = LocalTime(2010, 3, 20, 10, 0)});
	TEventWindow* window = Open(path);
	OnWindow(window, [&](TEventView* view) {
		view->FieldControl(FIELD_SUMMARY)->SetText("Barber");
		view->FieldControl(FIELD_LOCATION)->SetText("Corner");
		// Typed but not confirmed: revert has to reset the shown text too, not only a start the
		// form has taken.
		view->FieldControl(FIELD_START)->SetText("2010.03.21 11:00");
	});
	window->PostMessage(kMsgRevert);
	ASSERT_TRUE(layer::SyncWindow(window));
	OnWindow(window, [&](TEventView* view) {
		EXPECT_STREQ(view->GetField(FIELD_SUMMARY), "Dentist");
		EXPECT_STREQ(view->GetField(FIELD_LOCATION), "");
		EXPECT_STREQ(view->GetField(FIELD_START), "2010.03.20 10:00");
		// After a save the saved texts are the new ones.
		view->FieldControl(FIELD_SUMMARY)->SetText("Barber");
		Choose(view, "PT10M");
		EXPECT_TRUE(view->Save());
		view->FieldControl(FIELD_SUMMARY)->SetText("Someone");
	});
	window->PostMessage(kMsgRevert);
	ASSERT_TRUE(layer::SyncWindow(window));
	OnWindow(window, [&](TEventView* view) {
		// Barber and not Dentist: the save moved the point that revert goes back to, so the file
		// as first read no longer counts.
		EXPECT_STREQ(view->GetField(FIELD_SUMMARY), "Barber");
	});
}
