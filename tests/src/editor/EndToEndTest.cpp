/*
 * Takes one event through the whole editor: filled in with mouse and keys, saved through the file
 * panel, closed, reopened from its file and scanned as the watcher does. The helpers send input to
 * the windows and wait for the result, because each window handles its messages on its own thread.
 * Frames are read under the window's lock, which is released before input is sent. The steps build
 * on one another, so the order in the test matters.
 */
#include <string>

#include "AlarmScans.h"
#include "AlarmValues.h"
#include "EditorTestSupport.h"
#include "FilePanel.h"
#include "InputDefs.h"
#include "InterfaceDefs.h"
#include "List.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "NodeInfo.h"
#include "PopUpMenu.h"
#include "TestEnv.h"
#include "WindowPolling.h"

using namespace editor_test;
using orv_test::LocalTime;

namespace {

// Rounds down to whole pixels.
BPoint Center(BRect frame)
{
	return BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
}

// A view's frame in its window's coordinates (with the window locked).
BRect InWindow(BView* view)
{
	return view->Window()->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
}

class EndToEndTest : public EditorTest {
protected:
	// Looks through the application's windows and skips those that are not editors. The result is
	// null without an editor, and the last one found if there are several.
	TEventWindow* OnlyEditor()
	{
		TEventWindow* found = nullptr;
		for (int32 i = 0; BWindow* window = App()->WindowAt(i); i++) {
			if (auto* editor = dynamic_cast<TEventWindow*>(window))
				found = editor;
		}
		return found;
	}

	// Clicks into a field, selects all of it and types the text.
	static void TypeInto(TEventWindow* window, int32 field, const char* text, bool enter)
	{
		// The lock is held only to work out the position: the window's thread needs it to handle
		// the click.
		ASSERT_TRUE(window->Lock());
		BPoint where = Center(InWindow(window->View()->FieldControl(field)->TextView()));
		window->Unlock();
		layer::SendClick(window, where);
		// Selecting everything first makes the typed text replace what the field held.
		window->PostMessage(kMsgSelectAll);
		ASSERT_TRUE(layer::SyncWindow(window));
		layer::TypeText(window, text);
		if (enter)
			layer::SendKey(window, "\n", 0, 0);
		ASSERT_TRUE(layer::SyncWindow(window));
	}

	// Opens the picker with a click on the start field, moves to the hour, steps it up and
	// confirms with Enter.
	static void PickStart(TEventWindow* window, int hoursUp)
	{
		ASSERT_TRUE(window->Lock());
		TTextControl* field = window->View()->FieldControl(FIELD_START);
		BPoint where = Center(InWindow(field->TextView()));
		window->Unlock();
		layer::SendClick(window, where);
		ASSERT_TRUE(layer::SyncWindow(window));
		ASSERT_TRUE(window->Lock());
		// The click opens the picker on the window's thread, so the pointer is read only after the
		// sync and under the lock.
		BWindow* picker = field->tdwin;
		window->Unlock();
		ASSERT_NE(picker, nullptr);
		ASSERT_TRUE(layer::SyncWindow(picker));
		// Keys are sent as strings, so each key code gets a closing zero byte.
		const char right[] = {char(B_RIGHT_ARROW), 0};
		const char up[] = {char(B_UP_ARROW), 0};
		const char enter[] = {char(B_ENTER), 0};
		layer::SendKey(picker, right);
		for (int i = 0; i < hoursUp; i++)
			layer::SendKey(picker, up);
		layer::SendKey(picker, enter);
		ASSERT_TRUE(layer::WaitForWindowGone(picker));
		// The picker writes the field and posts its news to the window.
		for (int round = 0; round < 3; round++)
			ASSERT_TRUE(layer::SyncWindow(window));
	}

	static void ChooseAlarm(TEventWindow* window, int32 index, const std::string& expected)
	{
		ASSERT_TRUE(window->Lock());
		auto* field = dynamic_cast<BMenuField*>(window->FindView("fieldC"));
		ASSERT_NE(field, nullptr);
		BPoint button = Center(InWindow(field));
		BMenuItem* item = window->View()->AlarmMenu()->ItemAt(index);
		window->Unlock();
		layer::SendClick(window, button);
		// The open menu is a window of its own, found by its title.
		BWindow* menu = layer::WaitForWindow("Alarm");
		ASSERT_NE(menu, nullptr);
		ASSERT_TRUE(layer::SyncWindow(menu));
		ASSERT_TRUE(menu->Lock());
		// The item's frame is read after the menu has been synced, when the items have their
		// places.
		BPoint where = Center(item->Frame());
		menu->Unlock();
		layer::SendMouseMoved(menu, where);
		layer::SendMouseDown(menu, where);
		layer::SendMouseUp(menu, where);
		ASSERT_TRUE(layer::WaitForWindowGone(menu));
		// The menu leaves the window list before the chosen item's message is posted.
		ASSERT_TRUE(orv_test::WaitUntil(window, [&] {
			return std::string(window->View()->AlarmText()) == expected;
		}));
	}

	static void ClickSaveIn(BFilePanel* panel, TEventWindow* window)
	{
		BWindow* panelWindow = panel->Window();
		ASSERT_TRUE(layer::SyncWindow(panelWindow));
		ASSERT_TRUE(panelWindow->Lock());
		BPoint where = Center(InWindow(panelWindow->FindView("save")));
		panelWindow->Unlock();
		layer::SendClick(panelWindow, where);
		// A sync covers only what is already queued, and saving passes messages between panel and
		// editor; the rounds let an answer to an answer arrive as well.
		for (int round = 0; round < 3; round++) {
			ASSERT_TRUE(layer::SyncWindow(panelWindow));
			ASSERT_TRUE(layer::SyncWindow(window));
		}
	}
};

}  // namespace

TEST_F(EndToEndTest, AnEventFilledInThroughTheFormIsSavedReopenedAndWatched)
{
	// Called by hand, because the application's loop does not run in the tests. With no file given
	// it opens an empty editor.
	App()->ReadyToRun();
	TEventWindow* window = OnlyEditor();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_TRUE(BEntry("/boot/home/config/settings/Orvane/Ev_Warn").Exists());

	TypeInto(window, FIELD_SUMMARY, "Dentist", false);
	PickStart(window, 2);  // 09:00 to 11:00
	ChooseAlarm(window, 3, "PT15M");
	ASSERT_TRUE(window->Lock());
	// The picker changed only the hour, so the day is still the one the new form started with.
	EXPECT_EQ(window->View()->StartMoment(), LocalTime(2009, 3, 10, 11, 0));
	EXPECT_STREQ(window->View()->AlarmText(), "PT15M");
	EXPECT_TRUE(window->View()->CheckSave());
	window->Unlock();

	layer::SendKey(window, "s", B_COMMAND_KEY);
	// The key becomes the Save item's message, posted to the window in turn.
	for (int round = 0; round < 3; round++)
		ASSERT_TRUE(layer::SyncWindow(window));
	// The event has no file yet, so saving has to ask for a place first.
	ASSERT_NE(window->SavePanel(), nullptr);
	ClickSaveIn(window->SavePanel(), window);

	const std::string path = "/boot/home/events/Dentist";
	const char* p = path.c_str();
	ASSERT_TRUE(BEntry(p).Exists());
	const time_t start = LocalTime(2009, 3, 10, 11, 0);
	struct Text {
		const char* attr;
		const char* value;
	};
	// Fields left empty are still written, as empty text. Comparing the text alone would not tell
	// them from missing ones, hence the second check with "present".
	for (Text t : {Text{E_SUMMARY, "Dentist"}, Text{E_DESCRIPTION, ""}, Text{E_LOCATION, ""},
			Text{E_CATEGORIE, ""}, Text{E_GROUP, ""}, Text{E_ALARM, "PT15M"},
			Text{E_EXTD, "-u-m--"}}) {
		bool present = false;
		EXPECT_EQ(TextAttr(p, t.attr, &present), t.value) << t.attr;
		EXPECT_TRUE(present) << t.attr;
	}
	// No rule was chosen, and the warn text is left to the watcher's scan at the end.
	EXPECT_FALSE(HasAttr(p, E_EXRULE));
	EXPECT_FALSE(HasAttr(p, E_WARN));
	EXPECT_EQ(TimeAttr(p, E_STIME), start);
	// No end was entered, so it equals the start.
	EXPECT_EQ(TimeAttr(p, E_ETIME), start);
	// PT15M is 15 * 60 = 900 seconds before the start, which makes 10:45.
	EXPECT_EQ(TimeAttr(p, E_NEXTA), start - 900);
	BNode node(p);
	char type[B_MIME_TYPE_LENGTH] = "";
	BNodeInfo(&node).GetType(type);
	EXPECT_STREQ(type, "text/x-Orvane");

	// Closing asks nothing now; the next window shows the same event.
	window->PostMessage(B_QUIT_REQUESTED);
	// The old pointer must not be used after this; it is set again once the file has been
	// reopened.
	ASSERT_TRUE(layer::WaitForWindowGone(window));
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref = RefFor(path);
	refs.AddRef("refs", &ref);
	App()->RefsReceived(&refs);
	window = App()->FindWindow(ref);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->View()->GetField(FIELD_SUMMARY), "Dentist");
	EXPECT_STREQ(window->View()->GetField(FIELD_START), "2009.03.10 11:00");
	EXPECT_STREQ(window->View()->AlarmText(), "PT15M");
	EXPECT_EQ(window->View()->AlarmMenu()->FindMarkedIndex(), 3);
	EXPECT_EQ(window->View()->AlarmState(), ALARM_LATER_TODAY);
	// Loading a file must not count as a change, or closing the window would ask about saving.
	EXPECT_FALSE(window->View()->CheckSave());
	window->Unlock();

	// The watcher's scan gives the event its state and counts it.
	BList alarms;
	AllEventInAlert(&alarms, false, true);
	EXPECT_EQ(alarms.CountItems(), 1);
	EmptyEventList(&alarms);
	// The attribute was missing after saving, so this text comes from the scan.
	EXPECT_EQ(TextAttr(p, E_WARN), "wait");
}
