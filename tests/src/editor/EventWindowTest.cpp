/*
 * Drives the event editor's windows through the messages that menus, file panels and alerts send,
 * then checks the window, its alerts and the attributes left on disk. A typical test opens a
 * window with the fixture's OpenNew or Open, posts a message, waits with SyncWindow until it has
 * been handled, and takes the window's lock before reading its views. Tests that loop over a table
 * of cases on files open a fresh window per row and call CloseAll at the end of it. Simulated
 * write failures are state outside the window, so a test that switches them on also switches them
 * off.
 */
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AlarmValues.h"
#include "Directory.h"
#include "EditorTestSupport.h"
#include "EventFiles.h"
#include "FilePanel.h"
#include "GlobalDateFormat.h"
#include "LayerTesting.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "NodeInfo.h"
#include "PopUpMenu.h"
#include "TestEnv.h"
#include "WatcherState.h"
#include "ZTLangMenu.h"

using namespace editor_test;
using orv_test::LocalTime;

namespace {

class EventWindowTest : public EditorTest {
protected:
	// The caller holds the window's lock, as Enabled does, because the item returned still belongs
	// to the window. Null means there is no menu bar or no item with this code.
	static BMenuItem* MenuItem(TEventWindow* window, uint32 code)
	{
		return window->KeyMenuBar() != nullptr ? window->KeyMenuBar()->FindItem(code)
			: nullptr;
	}

	// Takes the lock itself, so call it with the window unlocked, as the tests do. A missing item
	// counts as disabled: a false result alone does not prove that the item is there.
	static bool Enabled(TEventWindow* window, uint32 code)
	{
		EXPECT_TRUE(window->Lock());
		BMenuItem* item = MenuItem(window, code);
		bool enabled = item != nullptr && item->IsEnabled();
		window->Unlock();
		return enabled;
	}

	// Clicks the middle of the named view. The place is worked out under the lock, but the click
	// is sent after unlocking, so the window's own thread is free to handle it.
	static void ClickIn(BWindow* window, const char* viewName)
	{
		ASSERT_TRUE(layer::SyncWindow(window));
		ASSERT_TRUE(window->Lock());
		BView* view = window->FindView(viewName);
		ASSERT_NE(view, nullptr) << viewName;
		// Bounds are in the view's own coordinates. Going out to the screen and back into the
		// window adds the offsets of every parent in between.
		BRect frame = window->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
		window->Unlock();
		layer::SendClick(window, BPoint(floorf((frame.left + frame.right) / 2),
			floorf((frame.top + frame.bottom) / 2)));
	}

	// The text of the panel's name field. A panel without such a field also gives an empty string,
	// so compare with a name that is not empty.
	static std::string PanelName(BFilePanel* panel)
	{
		BWindow* window = panel->Window();
		EXPECT_TRUE(window->Lock());
		auto* name = dynamic_cast<BTextControl*>(window->FindView("name"));
		std::string text = name != nullptr ? name->Text() : "";
		window->Unlock();
		return text;
	}

	// Picks an alarm as its menu item would, by message with the value as text. On return the
	// window has handled it, so the form already holds the change.
	static void Choose(TEventWindow* window, const char* alarm)
	{
		BMessage message(kMsgAlarmItem);
		message.AddString("AlarmMin", alarm);
		window->PostMessage(&message);
		ASSERT_TRUE(layer::SyncWindow(window));
	}
};

}  // namespace

TEST(SaveAsNameTest, SlashesBecomeMinusAndLongNamesEndOnAWholeCharacter)
{
	struct Case {
		std::string summary;
		std::string expected;
	};
	// Fillers that put a multi-byte character right at the 255-byte limit: 254 + 2 and 253 + 3
	// both make 256, so the whole character goes, while 253 + 2 makes exactly 255 and stays.
	const std::string a254(254, 'a'), a253(253, 'a');
	const Case cases[] = {
		{"Dentist", "Dentist"},
		{"Work/Home/Gym", "Work-Home-Gym"},
		{std::string(300, 'x'), std::string(255, 'x')},
		{std::string(255, 'x'), std::string(255, 'x')},
		{a254 + "\xc3\xa9" + "tail", a254},           // é would cross byte 255
		{a253 + "\xe2\x82\xac" + "tail", a253},       // € would cross byte 255
		{a253 + "\xc3\xa9" + "tail", a253 + "\xc3\xa9"},  // é ends at byte 255
		{"", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.summary.substr(0, 20));
		EXPECT_EQ(SaveAsName(c.summary.c_str()), c.expected);
	}
}

TEST_F(EventWindowTest, SaveAsOfANewEventWritesItIntoTheEventsFolder)
{
	TEventWindow* window = OpenNew();
	// The folder must be missing here, or the check further down would not show that asking to
	// save created it.
	ASSERT_FALSE(BEntry("/boot/home/events").Exists());
	ASSERT_TRUE(window->Lock());
	// The slash shows that two values part ways: the file name gets a minus in its place, while
	// the summary attribute keeps the text as typed.
	window->View()->SetField(FIELD_SUMMARY, "Doctor/Dentist", true);
	window->Unlock();
	window->PostMessage(kMsgSave);
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_NE(window->SavePanel(), nullptr);
	EXPECT_TRUE(window->SavePanel()->IsShowing());
	EXPECT_TRUE(BEntry("/boot/home/events").IsDirectory());
	entry_ref folder;
	window->SavePanel()->GetPanelDirectory(&folder);
	EXPECT_STREQ(folder.Path(), "/boot/home/events");
	EXPECT_EQ(PanelName(window->SavePanel()), "Doctor-Dentist");

	ClickIn(window->SavePanel()->Window(), "save");
	const char* path = "/boot/home/events/Doctor-Dentist";
	// The button posts to the panel, the panel answers the window.
	for (int round = 0; round < 3; round++) {
		ASSERT_TRUE(layer::SyncWindow(window->SavePanel()->Window()));
		ASSERT_TRUE(layer::SyncWindow(window));
	}
	ASSERT_TRUE(BEntry(path).Exists());
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Doctor-Dentist");
	ASSERT_NE(window->Ref(), nullptr);
	EXPECT_STREQ(window->Ref()->Path(), path);
	// After the save nothing may count as changed any more, or closing the window would ask again.
	EXPECT_FALSE(window->View()->CheckSave());
	window->Unlock();
	EXPECT_EQ(TextAttr(path, E_SUMMARY), "Doctor/Dentist");
	EXPECT_EQ(TextAttr(path, E_ALARM), "None");
	EXPECT_EQ(TextAttr(path, E_EXTD), "-u-m--");
	EXPECT_EQ(TextAttr(path, E_DESCRIPTION), "");
	EXPECT_FALSE(HasAttr(path, E_EXRULE));
	EXPECT_FALSE(HasAttr(path, E_NEXTA));
	// Nobody set a time, so start and end both hold the test clock's present moment.
	EXPECT_EQ(TimeAttr(path, E_STIME), orv_test::kTestNow);
	EXPECT_EQ(TimeAttr(path, E_ETIME), orv_test::kTestNow);
	BNode node(path);
	char type[B_MIME_TYPE_LENGTH] = "";
	BNodeInfo(&node).GetType(type);
	EXPECT_STREQ(type, "text/x-Orvane");
	EXPECT_TRUE(Enabled(window, kMsgExport));

	// Saving again goes straight to the file.
	Choose(window, "PT15M");
	window->PostMessage(kMsgSave);
	ASSERT_TRUE(layer::SyncWindow(window));
	// PT15M is 15 * 60 = 900 seconds before the start. This attribute was absent after the first
	// save, when the alarm was None.
	EXPECT_EQ(TimeAttr(path, E_NEXTA), orv_test::kTestNow - 900);
}

TEST_F(EventWindowTest, ANameThatLeavesTheFolderIsNotCreated)
{
	create_directory("/boot/home/events", 0755);
	TEventWindow* window = OpenNew();
	for (const char* name : {"../Escaped", "sub/Event", "..", ""}) {
		SCOPED_TRACE(name);
		// Stands in for the panel's answer, a directory and a name, so that names can be tried
		// without typing them into the panel.
		BMessage answer(B_SAVE_REQUESTED);
		entry_ref folder = RefFor("/boot/home/events");
		answer.AddRef("directory", &folder);
		answer.AddString("name", name);
		window->PostMessage(&answer);
		BAlert* alert = WaitForAlert();
		ASSERT_NE(alert, nullptr);
		EXPECT_EQ(AlertText(alert), std::string("Could not create '") + name + "'.");
		Press(alert, 0);
	}
	EXPECT_FALSE(BEntry("/boot/home/Escaped").Exists());
	// Looks inside the folder too: an empty count shows that neither a file nor a folder "sub" was
	// left there by one of the names.
	EXPECT_EQ(BDirectory("/boot/home/events").CountEntries(), 0);
	ASSERT_TRUE(window->Lock());
	// The window must not be tied to a file that was never made.
	EXPECT_EQ(window->Ref(), nullptr);
	window->Unlock();
}

TEST_F(EventWindowTest, QuittingWithChangesAsksCancelQuitOrSave)
{
	struct Case {
		const char* title;
		int32 button;  // -1: no changes, no question
		bool closes;
		const char* alarmOnDisk;
		bool typedStart = false;  // the change: a start typed, not confirmed
	};
	// The button numbers follow the alert's order: 0 Cancel, 1 Quit, 2 Save. Only a row that saves
	// may change the disk, and the last row changes the start alone, so its alarm stays PT5M.
	const Case cases[] = {
		{"unchanged", -1, true, "PT5M"},
		{"cancel", 0, false, "PT5M"},
		{"quit", 1, true, "PT5M"},
		{"save", 2, true, "PT10M"},
		{"typed start, save", 2, true, "PT5M", true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		const time_t start = LocalTime(2010, 3, 20, 10, 0);
		std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M",
			.start = start});
		TEventWindow* window = Open(path);
		if (c.typedStart) {
			OnWindow(window, [&](TEventView* view) {
				std::string text = view->GetField(FIELD_START);
				// Searches from the end because the time follows the date. Only the two hour
				// digits are replaced, so 10:00 becomes 11:00.
				text.replace(text.rfind("10:00"), 2, "11");
				// Written straight into the text view instead of through SetField, which leaves
				// the new start as bare text that nothing has confirmed yet.
				view->FieldControl(FIELD_START)->TextView()->SetText(text.c_str());
			});
		} else if (c.button >= 0) {
			Choose(window, "PT10M");
		}
		window->PostMessage(B_QUIT_REQUESTED);
		if (c.button >= 0) {
			BAlert* alert = WaitForAlert();
			ASSERT_NE(alert, nullptr);
			EXPECT_EQ(AlertText(alert), " Save before quitting?");
			ASSERT_TRUE(alert->Lock());
			EXPECT_STREQ(alert->ButtonAt(0)->Label(), "Cancel");
			EXPECT_STREQ(alert->ButtonAt(1)->Label(), "Quit");
			EXPECT_STREQ(alert->ButtonAt(2)->Label(), "Save");
			alert->Unlock();
			Press(alert, c.button);
		}
		if (c.closes)
			EXPECT_TRUE(layer::WaitForWindowGone(window));
		else
			EXPECT_TRUE(layer::SyncWindow(window));
		EXPECT_EQ(TextAttr(path.c_str(), E_ALARM), c.alarmOnDisk);
		// One hour typed later is 3600 seconds. In the other rows the start must come through
		// untouched, even when the alarm was saved.
		EXPECT_EQ(TimeAttr(path.c_str(), E_STIME), c.typedStart ? start + 3600 : start);
		// Also ends the window that Cancel kept open, before the next row makes its event.
		CloseAll();
	}
}

// A new event has no file to save into, so the answer Save can only lead to the panel. The window
// has to stay, since the panel's answer comes back to it.
TEST_F(EventWindowTest, SaveOnQuittingANewEventShowsThePanelAndKeepsTheWindow)
{
	TEventWindow* window = OpenNew();
	Choose(window, "PT5M");
	window->PostMessage(B_QUIT_REQUESTED);
	Press(WaitForAlert(), 2);
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_NE(window->SavePanel(), nullptr);
	EXPECT_TRUE(window->SavePanel()->IsShowing());
}

TEST_F(EventWindowTest, AFailedSaveOnQuittingKeepsTheWindowAndItsChanges)
{
	std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M",
		.start = LocalTime(2010, 3, 20, 10, 0)});
	TEventWindow* window = Open(path);
	Choose(window, "PT10M");
	// Zero attribute writes may succeed from here on. Set after the event was made and the alarm
	// chosen, so that it is the save on quitting that fails.
	layer::FailAttributeChanges(0, B_READ_ONLY_DEVICE);
	window->PostMessage(B_QUIT_REQUESTED);
	Press(WaitForAlert(), 2);
	BAlert* failure = WaitForAlert();
	ASSERT_NE(failure, nullptr);
	EXPECT_NE(AlertText(failure).find("Could not save 'Dentist'"), std::string::npos);
	Press(failure, 0);
	// -1 lifts the limit again.
	layer::FailAttributeChanges(-1, B_OK);
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_TRUE(window->Lock());
	// The change has to count as unsaved still, so that the user can try once more; the file keeps
	// the old alarm.
	EXPECT_TRUE(window->View()->CheckSave());
	window->Unlock();
	EXPECT_EQ(TextAttr(path.c_str(), E_ALARM), "PT5M");
}

TEST_F(EventWindowTest, OnlyTheLastWindowStoresItsPosition)
{
	TEventWindow* first = OpenNew();
	TEventWindow* second = OpenNew();
	ASSERT_TRUE(second->Lock());
	second->MoveTo(300, 200);
	second->Unlock();
	// Waits until the move has been handled, so that the position stored later is the new one.
	ASSERT_TRUE(layer::SyncWindow(second));

	const std::string prefs = std::string(kSettingsFolder) + "/Orvane_settings";
	const std::string warn = std::string(kSettingsFolder) + "/Ev_Warn";
	// The settings file begins with two floats, x and y. If it is missing or cannot be read, the
	// point stays at (-1, -1), which the test takes as "nothing stored yet".
	auto stored = [&]() {
		BFile file(prefs.c_str(), B_READ_ONLY);
		float point[2] = {-1, -1};
		file.ReadAt(0, point, sizeof(point));
		return BPoint(point[0], point[1]);
	};
	first->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(layer::WaitForWindowGone(first));
	// Closing the first window must store nothing while the second is still open.
	EXPECT_EQ(stored(), BPoint(-1, -1));

	second->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(layer::WaitForWindowGone(second));
	EXPECT_EQ(stored(), BPoint(300, 200));
	BNode query(warn.c_str());
	BRect column;
	ASSERT_EQ(query.ReadAttr("_trk/windframe", B_RECT_TYPE, 0, &column, sizeof(column)),
		ssize_t(sizeof(column)));
	// The stored frame is a column beside the editor, worked out from its position (300, 200): 300
	// - 130 = 170 on the left, 300 - 10 = 290 on the right, with the same top.
	EXPECT_EQ(column.left, 170);
	EXPECT_EQ(column.top, 200);
	EXPECT_EQ(column.right, 290);
	EXPECT_GT(column.bottom, 200 + 276);
}

TEST_F(EventWindowTest, ImportAndExportFollowWhatTheFileIs)
{
	create_directory("/boot/home/events", 0755);
	// Makes a file in the events folder and returns its path. A null type leaves the file without
	// one, and a null body leaves it empty.
	auto file = [](const char* name, const char* type, const char* body) {
		std::string path = std::string("/boot/home/events/") + name;
		BFile f(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
		if (type != nullptr)
			BNodeInfo(&f).SetType(type);
		if (body != nullptr)
			f.Write(body, strlen(body));
		return path;
	};
	struct Case {
		const char* title;
		std::string path;
		bool calendar, import, exportable;
	};
	// Calendar import goes by the type text/calendar, plain import needs some content in a file
	// that is not a calendar, and export needs only a file. The empty path stands for a new event.
	const Case cases[] = {
		{"new event", "", false, false, false},
		{"empty event", file("Empty", "text/x-Orvane", nullptr), false, false, true},
		{"text in an event", file("Text", "text/x-Orvane", "DTSTART:20100320"), false, true,
			true},
		{"calendar", file("Cal.ics", "text/calendar", "BEGIN:VCALENDAR"), true, false, true},
		{"no type", file("Plain", nullptr, "text"), false, true, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		TEventWindow* window = Open(c.path);
		EXPECT_EQ(Enabled(window, kMsgImportCalendar), c.calendar);
		EXPECT_EQ(Enabled(window, kMsgImport), c.import);
		EXPECT_EQ(Enabled(window, kMsgExport), c.exportable);
		// Nothing has been changed since opening, so there is nothing to save or to revert.
		EXPECT_FALSE(Enabled(window, kMsgSave));
		EXPECT_FALSE(Enabled(window, kMsgRevert));
		EXPECT_TRUE(Enabled(window, 'ISWA')) << "no watcher runs";
		CloseAll();
	}
}

TEST_F(EventWindowTest, ADateFormatItemMarksItselfAndRewritesTheDates)
{
	std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M",
		.start = LocalTime(2010, 3, 20, 10, 0)});
	// The watcher's settings file takes the order; the editor does not make it.
	create_directory(kSettingsFolder, 0755);
	// The temporary closes the file at once; it only has to exist.
	BFile(("/boot/home/config/settings/Orvane/VorivEvizori_settings"),
		B_READ_WRITE | B_CREATE_FILE);
	TEventWindow* window = Open(path);
	struct Case {
		uint32 code;
		const char* start;
		long stored;
	};
	const Case cases[] = {{'TF_1', "03/20/2010 10:00", 1}, {'TF_2', "20.03.2010 10:00", 2},
		{'TF_0', "2010.03.20 10:00", 0}};
	for (const Case& c : cases) {
		window->PostMessage(c.code);
		ASSERT_TRUE(layer::SyncWindow(window));
		EXPECT_EQ(GetGlobalDateFormat(), c.stored);
		ASSERT_TRUE(window->Lock());
		// The items work as a group: marking one must unmark the other two.
		for (uint32 code : {'TF_0', 'TF_1', 'TF_2'})
			EXPECT_EQ(MenuItem(window, code)->IsMarked(), code == c.code);
		EXPECT_STREQ(window->View()->GetField(FIELD_START), c.start);
		// Only the text is rewritten. The start read back in the new order must still be the same
		// moment, which would fail if 03/20 were read by the previous order.
		EXPECT_EQ(window->View()->StartMoment(), LocalTime(2010, 3, 20, 10, 0));
		window->Unlock();
	}
}

TEST_F(EventWindowTest, ListExceededEventsTogglesTheWarningSetting)
{
	create_directory(kSettingsFolder, 0755);
	BFile(("/boot/home/config/settings/Orvane/VorivEvizori_settings"),
		B_READ_WRITE | B_CREATE_FILE);
	TEventWindow* window = OpenNew();
	// The setting starts off, so the first message turns it on and the second off again. The menu
	// mark has to follow the stored value both times.
	for (bool expected : {true, false}) {
		window->PostMessage('WARN');
		ASSERT_TRUE(layer::SyncWindow(window));
		EXPECT_EQ(GetWarningState(), expected);
		ASSERT_TRUE(window->Lock());
		EXPECT_EQ(MenuItem(window, 'WARN')->IsMarked(), expected);
		window->Unlock();
	}
}

TEST_F(EventWindowTest, ThePageCornerSwapsTheFormForTheOverviewPlace)
{
	TEventWindow* window = OpenNew();
	for (bool overview : {true, false}) {
		window->PostMessage(kMsgOverview);
		ASSERT_TRUE(layer::SyncWindow(window));
		ASSERT_TRUE(window->Lock());
		// The overview place exists only while it is shown, whereas the form is just hidden and
		// keeps its view, and with it its fields.
		EXPECT_EQ(window->FindView("EventOver") != nullptr, overview);
		EXPECT_EQ(window->View()->IsHidden(), overview);
		window->Unlock();
	}
}

TEST_F(EventWindowTest, ALanguageChangeRelabelsMenusAndForm)
{
	std::string german = "/boot/home/Orvane.deDE";
	create_directory("/boot/home", 0755);
	BFile file(german.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	// One pair a line: the English text in quotes, a tab, then the translation in quotes.
	const char text[] = "\"File\"\t\"Datei\"\n\"New Event\"\t\"Neuer Termin\"\n"
		"\"Summary\"\t\"Betreff\"\n\"nothing to do..\"\t\"nichts zu tun..\"\n"
		"\"Minutes\"\t\"Minuten\"\n\"Date Format\"\t\"Datumsformat\"\n\"on: \"\t\"am: \"\n";
	// Leaves out the terminating null that the array carries.
	file.Write(text, sizeof(text) - 1);
	TEventWindow* window = OpenNew();
	BMessage chosen(kLanguageChosen);
	chosen.AddString("_LangFilePath", german.c_str());
	window->PostMessage(&chosen);
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_TRUE(window->Lock());
	BMenuBar* bar = window->KeyMenuBar();
	EXPECT_STREQ(bar->ItemAt(0)->Label(), "Datei");
	EXPECT_STREQ(bar->FindItem(kMsgNewEvent)->Label(), "Neuer Termin");
	EXPECT_STREQ(bar->FindItem("Datumsformat") != nullptr ? "found" : "", "found");
	TEventView* view = window->View();
	EXPECT_STREQ(view->FieldControl(FIELD_SUMMARY)->Label(), "Betreff");
	EXPECT_STREQ(view->FieldControl(FIELD_START)->Label(), "am: ");
	EXPECT_STREQ(view->AlarmMenu()->ItemAt(0)->Label(), "nichts zu tun..");
	// The label is put together from a number and the translated unit, so "Minutes" in the
	// language file is enough for it.
	EXPECT_STREQ(view->AlarmMenu()->ItemAt(1)->Label(), " 5 Minuten");
	// "Hour" is not in the file, and a text without a translation stays English.
	EXPECT_STREQ(view->AlarmMenu()->ItemAt(5)->Label(), " 1 Hour");
	window->Unlock();
}

TEST_F(EventWindowTest, PicturesForTheDocs)
{
	const char* folder = getenv("ORV_DOC_SHOTS");
	if (folder == nullptr)
		GTEST_SKIP() << "set ORV_DOC_SHOTS to a folder to write the pictures";
	// The sync comes first so that messages still waiting are handled before the picture is taken.
	auto shoot = [&](TEventWindow* window, const char* name) {
		ASSERT_TRUE(layer::SyncWindow(window));
		EXPECT_EQ(layer::WriteWindowPNG(window, (std::string(folder) + "/" + name).c_str()),
			B_OK);
	};
	shoot(OpenNew(), "editor-new.png");
	CloseAll();

	std::string rule = orv_test::MakeEvent({.name = "Standup", .alarm = "Rule",
		.start = LocalTime(2009, 3, 10, 9, 30)});
	// 27 bytes are the 26 characters of the rule and its terminating null.
	BNode(rule.c_str()).WriteAttr(E_EXRULE, B_STRING_TYPE, 0, "W1 MO TU WE TH FR 09:30  #",
		27);
	TEventWindow* window = Open(rule);
	// Filled in on the open form for the picture only, and not saved by this test.
	OnWindow(window, [](TEventView* view) {
		view->SetField(FIELD_LOCATION, "Room 2", true);
		view->SetField(FIELD_GROUP, "Work", true);
		view->DescriptionView()->SetText("Ten minutes, standing.");
	});
	shoot(window, "editor-rule.png");
	CloseAll();

	std::string links = orv_test::MakeEvent({.name = "Team dinner", .alarm = "PT2H",
		.start = LocalTime(2009, 3, 12, 19, 0)});
	// Here the texts go to the file before it is opened, so the form shows them as loaded.
	BNode node(links.c_str());
	WriteTextAttr(&node, E_DESCRIPTION,
		"Menu: http://example.org/menu\n\nATTENDEE;\nann@example.org\nbob@example.org\n");
	WriteTextAttr(&node, E_LOCATION, "Harbour Inn");
	WriteTextAttr(&node, E_CATEGORIE, "Private");
	shoot(Open(links), "editor-links.png");
}

TEST_F(EventWindowTest, ClosingWritesTheStateOfWhatIsOnDisk)
{
	struct Case {
		const char* title;
		int32 button;  // of the question: 1 Quit, 2 Save
		const char* warn;
	};
	const Case cases[] = {
		{"changes dropped", 1, "wait"},  // still the alarm at 10:45 today
		{"changes saved", 2, "idle"},    // no alarm any more
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		// The alarm lies at 11:00 less 15 minutes, 10:45. The state starts as "next", which
		// neither row expects, so a match proves that closing wrote it.
		std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT15M",
			.start = LocalTime(2009, 3, 10, 11, 0), .warn = "next"});
		TEventWindow* window = Open(path);
		// Makes form and file disagree: the form now has no alarm, the file still has PT15M. With
		// Quit the state must follow the file.
		Choose(window, "None");
		window->PostMessage(B_QUIT_REQUESTED);
		Press(WaitForAlert(), c.button);
		ASSERT_TRUE(layer::WaitForWindowGone(window));
		// The view writes as it goes, a moment after its window left the list.
		std::string warn;
		// Tries for up to 500 * 10 ms, about five seconds, and stops at the first match. On a
		// timeout the last value read is what the check reports.
		for (int tries = 0; tries < 500 && warn != c.warn; tries++) {
			warn = TextAttr(path.c_str(), E_WARN);
			if (warn != c.warn)
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		EXPECT_EQ(warn, c.warn);
		CloseAll();
	}
}

TEST_F(EventWindowTest, AFailedSaveAsLeavesNoEmptyEventBehind)
{
	create_directory("/boot/home/events", 0755);
	TEventWindow* window = OpenNew();
	BMessage answer(B_SAVE_REQUESTED);
	entry_ref folder = RefFor("/boot/home/events");
	answer.AddRef("directory", &folder);
	answer.AddString("name", "Dentist");
	struct Case {
		int64 allowed;  // attribute writes that still succeed
		const char* alert;
	};
	const Case cases[] = {
		{0, "Could not create 'Dentist'."},  // not even the type
		{1, "Could not save 'Dentist'"},     // the type, then no attribute
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.allowed);
		// The type is the first attribute written, so 0 fails while the file is being made and 1
		// lets the type through and fails at the event's own attributes.
		layer::FailAttributeChanges(c.allowed, B_DEVICE_FULL);
		window->PostMessage(&answer);
		BAlert* alert = WaitForAlert();
		// Lifted before the assertions, because one that fails would leave the test with the limit
		// still on.
		layer::FailAttributeChanges(-1, B_OK);
		ASSERT_NE(alert, nullptr);
		EXPECT_NE(AlertText(alert).find(c.alert), std::string::npos) << AlertText(alert);
		Press(alert, 0);
		ASSERT_TRUE(layer::SyncWindow(window));
		// The file was created before its attributes failed, so the failure path has to remove it
		// again.
		EXPECT_FALSE(BEntry("/boot/home/events/Dentist").Exists());
		EXPECT_EQ(BDirectory("/boot/home/events").CountEntries(), 0);
		ASSERT_TRUE(window->Lock());
		// The window goes back to an event without a file, title included, ready for another
		// attempt.
		EXPECT_EQ(window->Ref(), nullptr);
		EXPECT_STREQ(window->Title(), "New Event");
		window->Unlock();
	}
	// With room again the same answer saves.
	window->PostMessage(&answer);
	ASSERT_TRUE(layer::SyncWindow(window));
	// The summary was never set, so it holds the default text, although the file took its name
	// from the answer.
	EXPECT_EQ(TextAttr("/boot/home/events/Dentist", E_SUMMARY), "New Event");
}

TEST_F(EventWindowTest, ATypedStartCountsWhenSavedStraightFromItsField)
{
	// Alt+S while the caret is still in the field, or after Tab or a click moved it on.
	struct Case {
		const char* how;
		const char* after;  // keys after the typing, nullptr: none
	} cases[] = {{"saved from the field", nullptr}, {"left by Tab", "\t"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.how);
		std::string path = orv_test::MakeEvent({.name = "Dentist", .alarm = "PT15M",
			.start = LocalTime(2010, 3, 20, 10, 0)});
		TEventWindow* window = Open(path);
		// Lives outside the lambda because the keys are sent only after the window has been
		// unlocked, and the field is compared with it later.
		std::string typed;
		OnWindow(window, [&](TEventView* view) {
			typed = view->GetField(FIELD_START);
			// The hour, typed over: 10 becomes 11.
			size_t hour = typed.rfind("10:00");
			ASSERT_NE(hour, std::string::npos) << typed;
			typed.replace(hour, 2, "11");
			BTextView* text = view->FieldControl(FIELD_START)->TextView();
			text->MakeFocus(true);
			// With everything selected, the first key typed replaces the old text instead of
			// adding to it.
			text->SelectAll();
		});
		layer::TypeText(window, typed.c_str());
		if (c.after != nullptr)
			layer::SendKey(window, c.after);
		ASSERT_TRUE(layer::SyncWindow(window));
		// Whether or not the field was left, it must show the text exactly as typed before saving.
		OnWindow(window, [&](TEventView* view) {
			EXPECT_EQ(std::string(view->GetField(FIELD_START)), typed);
		});
		window->PostMessage(kMsgSave);
		ASSERT_TRUE(layer::SyncWindow(window));
		EXPECT_EQ(TimeAttr(path.c_str(), E_STIME), LocalTime(2010, 3, 20, 11, 0));
		// The next alarm has to follow the typed start: 11:00 less 15 minutes. Worked out from the
		// old start it would be 9:45.
		EXPECT_EQ(TimeAttr(path.c_str(), E_NEXTA), LocalTime(2010, 3, 20, 10, 45));
		CloseAll();
	}
}
