// The editor on a real X server: the event of the end-to-end test made once more with real
// clicks and keys sent through the server by xdotool, bare and under a reparenting window
// manager (openbox). Skips without Xvfb or xdotool, the managed cases also without openbox.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlarmScans.h"
#include "AlarmValues.h"
#include "EditorTestSupport.h"
#include "FilePanel.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "TestEnv.h"
#include "DisplayServer.h"
#include "List.h"
#include "Messenger.h"
#include "WindowManager.h"
#include "WindowPolling.h"

using namespace editor_test;
using Clock = std::chrono::steady_clock;

using orv_test::WaitUntil;

namespace {

BPoint ScreenCenter(BView* view)
{
	BRect frame = view->ConvertToScreen(view->Bounds());
	return BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
}

class XvfbFlowTest : public EditorTest {
protected:
	void SetUp() override
	{
		fXdotool = orv_test::FindProgram("xdotool");
		if (orv_test::FindProgram("Xvfb").empty() || fXdotool.empty())
			GTEST_SKIP() << "needs Xvfb and xdotool";
		if (fWithManager && !orv_test::WindowManager::Installed())
			GTEST_SKIP() << "needs the openbox window manager (scripts/deps.sh test installs it)";
		fServer = std::make_unique<orv_test::DisplayServer>();
		// The server ends with its last client, the layer's own connection, at exit: ended
		// before, it would leave that connection broken and never freed.
		ASSERT_TRUE(fServer->Start(600, "1024x768x24", true));
		if (fWithManager) {
			fManager = std::make_unique<orv_test::WindowManager>();
			ASSERT_TRUE(fManager->Start(*fServer, orv_test::BootRoot()))
				<< "openbox did not start";
		}
		setenv("DISPLAY", fServer->Name().c_str(), 1);
		ASSERT_FALSE(layer::IsHeadlessDisplay());
		fServer->LeaveToLastClient();
	}

	void TearDown() override
	{
		EditorTest::TearDown();
		fManager.reset();
		fServer.reset();
	}

	static std::string Int(float value) { return std::to_string(int(value)); }

	// One xdotool run, waited for.
	void Xdotool(std::vector<std::string> args)
	{
		args.insert(args.begin(), fXdotool);
		pid_t pid = orv_test::SpawnProgram(args, {fServer->Environment()}, nullptr);
		ASSERT_GT(pid, 0);
		int status = 0;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
	}

	void ClickAt(BPoint where)
	{
		Xdotool({"mousemove", Int(where.x), Int(where.y), "click", "1"});
	}

	std::string fXdotool;
	std::unique_ptr<orv_test::DisplayServer> fServer;
	// The cases under a window manager start openbox on the server.
	bool fWithManager = false;
	std::unique_ptr<orv_test::WindowManager> fManager;
};

}  // namespace

TEST_F(XvfbFlowTest, AnEventIsMadeWithRealClicksAndKeys)
{
	TEventWindow* window = OpenNew();
	TEventView* view = window->View();
	ASSERT_TRUE(WaitUntil(window, [&] { return window->_FrameCount() >= 1; }));

	auto typeInto = [&](int32 field, const char* text, const char* expected) {
		ASSERT_TRUE(window->Lock());
		BPoint where = ScreenCenter(view->FieldControl(field)->TextView());
		window->Unlock();
		ClickAt(where);
		Xdotool({"key", "alt+a"});
		Xdotool({"type", "--delay", "1", text});
		ASSERT_TRUE(WaitUntil(window, [&] {
			return std::string(view->GetField(field)) == expected;
		})) << view->GetField(field);
	};
	typeInto(FIELD_SUMMARY, "Dentist", "Dentist");
	// The start through its picker: a click opens it, keys move to the hour and up twice.
	ASSERT_TRUE(window->Lock());
	BPoint startField = ScreenCenter(view->FieldControl(FIELD_START)->TextView());
	window->Unlock();
	ClickAt(startField);
	BWindow* picker = nullptr;
	ASSERT_TRUE(WaitUntil(window, [&] {
		picker = view->FieldControl(FIELD_START)->tdwin;
		return picker != nullptr;
	}));
	ASSERT_TRUE(layer::SyncWindow(picker));
	ASSERT_TRUE(picker->Lock());
	BRect pickerFrame = picker->Frame();
	picker->Unlock();
	// Keys go to the window under the pointer's focus: the picker, once clicked.
	ClickAt(BPoint(pickerFrame.left + 5, pickerFrame.top + 5));
	Xdotool({"key", "--delay", "20", "Right", "Up", "Up", "Return"});
	ASSERT_TRUE(WaitUntil(window, [&] {
		return view->StartMoment() == orv_test::LocalTime(2009, 3, 10, 11, 0);
	})) << view->GetField(FIELD_START);

	ASSERT_TRUE(window->Lock());
	BPoint alarmField = ScreenCenter(window->FindView("fieldC"));
	window->Unlock();
	ClickAt(alarmField);
	BWindow* menu = layer::WaitForWindow("Alarm");
	ASSERT_NE(menu, nullptr);
	ASSERT_TRUE(layer::SyncWindow(menu));
	ASSERT_TRUE(menu->Lock());
	BRect item = view->AlarmMenu()->ItemAt(3)->Frame();
	BPoint itemWhere = menu->ConvertToScreen(BPoint(floorf((item.left + item.right) / 2),
		floorf((item.top + item.bottom) / 2)));
	menu->Unlock();
	ClickAt(itemWhere);
	ASSERT_TRUE(WaitUntil(window, [&] { return std::string(view->AlarmText()) == "PT15M"; }));

	Xdotool({"key", "alt+s"});
	ASSERT_TRUE(WaitUntil(window, [&] {
		return window->SavePanel() != nullptr && window->SavePanel()->IsShowing();
	}));
	BWindow* panel = window->SavePanel()->Window();
	ASSERT_TRUE(layer::SyncWindow(panel));
	ASSERT_TRUE(panel->Lock());
	BPoint save = ScreenCenter(panel->FindView("save"));
	panel->Unlock();
	ClickAt(save);
	ASSERT_TRUE(WaitUntil(window, [&] { return window->Ref() != nullptr; }));

	const char* path = "/boot/home/events/Dentist";
	const time_t start = orv_test::LocalTime(2009, 3, 10, 11, 0);
	EXPECT_EQ(TextAttr(path, E_SUMMARY), "Dentist");
	EXPECT_EQ(TextAttr(path, E_ALARM), "PT15M");
	EXPECT_EQ(TextAttr(path, E_EXTD), "-u-m--");
	EXPECT_EQ(TimeAttr(path, E_STIME), start);
	EXPECT_EQ(TimeAttr(path, E_NEXTA), start - 900);
}

namespace {

BPoint Center(BRect frame)
{
	return BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
}

// The same flow where the user has a window manager: every screen place is computed from
// where the manager put the window, as the server tells it, never from the layer's idea.
class ManagedXvfbFlowTest : public XvfbFlowTest {
protected:
	ManagedXvfbFlowTest() { fWithManager = true; }

	// Waits until the manager has framed the window; its content's place on the screen.
	BPoint FramedAt(BWindow* window, orv_test::FrameExtents* extents = nullptr)
	{
		EXPECT_TRUE(layer::SyncWindow(window));
		::Window xid = ::Window(layer::NativeWindowHandle(window));
		orv_test::FrameExtents ignored;
		EXPECT_TRUE(fManager->WaitForFrame(xid, extents != nullptr ? extents : &ignored));
		return fManager->ContentOrigin(xid);
	}

	// Where a view's middle is on the screen, from the server's place of its window.
	BPoint OnScreen(BWindow* window, BView* view)
	{
		BPoint origin = fManager->ContentOrigin(::Window(layer::NativeWindowHandle(window)));
		EXPECT_TRUE(window->Lock());
		BRect inWindow = window->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
		window->Unlock();
		return Center(inWindow) + origin;
	}

	// A real click on the close button, the last of the title bar, a square inside the bar
	// at its right end.
	void ClickCloseButton(BWindow* window)
	{
		orv_test::FrameExtents extents;
		BPoint origin = FramedAt(window, &extents);
		ASSERT_GT(extents.top, 0);
		ASSERT_TRUE(window->Lock());
		float width = window->Frame().Width();
		window->Unlock();
		ClickAt(BPoint(origin.x + width + float(extents.right) - float(extents.top) / 2,
			origin.y - float(extents.top) / 2));
	}

	// Drags the title bar by (dx, dy); the content's new place, as the server has it.
	BPoint DragTitleBar(BWindow* window, float dx, float dy)
	{
		orv_test::FrameExtents extents;
		BPoint origin = FramedAt(window, &extents);
		EXPECT_GT(extents.top, 0);
		::Window xid = ::Window(layer::NativeWindowHandle(window));
		EXPECT_TRUE(fManager->Drag([this](std::vector<std::string> args) { Xdotool(args); },
			xid, BPoint(origin.x + 40, origin.y - float(extents.top) / 2), BPoint(dx, dy)));
		return fManager->ContentOrigin(xid);
	}

	TEventWindow* OnlyEditor()
	{
		TEventWindow* found = nullptr;
		for (int32 i = 0; BWindow* window = App()->WindowAt(i); i++) {
			if (auto* editor = dynamic_cast<TEventWindow*>(window))
				found = editor;
		}
		return found;
	}

};

}  // namespace

TEST_F(ManagedXvfbFlowTest, AnEventIsMadeSavedAndClosedThroughTheManagersFrame)
{
	App()->ReadyToRun();
	TEventWindow* window = OnlyEditor();
	ASSERT_NE(window, nullptr);
	TEventView* view = window->View();
	orv_test::FrameExtents extents;
	BPoint origin = FramedAt(window, &extents);
	EXPECT_GT(extents.top, 0) << "the editor got no title bar";
	ASSERT_TRUE(WaitUntil(window, [&] { return window->Frame().LeftTop() == origin; }));
	EXPECT_TRUE(BEntry("/boot/home/config/settings/Orvane/Ev_Warn").Exists());

	ClickAt(OnScreen(window, view->FieldControl(FIELD_SUMMARY)->TextView()));
	Xdotool({"key", "alt+a"});
	Xdotool({"type", "--delay", "1", "Dentist"});
	ASSERT_TRUE(WaitUntil(window, [&] {
		return std::string(view->GetField(FIELD_SUMMARY)) == "Dentist";
	})) << view->GetField(FIELD_SUMMARY);

	// The picker opens where the click was, over the editor.
	BPoint startField = OnScreen(window, view->FieldControl(FIELD_START)->TextView());
	ClickAt(startField);
	BWindow* picker = nullptr;
	ASSERT_TRUE(WaitUntil(window, [&] {
		picker = view->FieldControl(FIELD_START)->tdwin;
		return picker != nullptr;
	}));
	BPoint pickerAt = FramedAt(picker);
	EXPECT_EQ(pickerAt, startField);
	::Window owner = 0;
	XGetTransientForHint(fManager->XDisplay(), ::Window(layer::NativeWindowHandle(picker)),
		&owner);
	EXPECT_EQ(owner, ::Window(layer::NativeWindowHandle(window)));
	ClickAt(pickerAt + BPoint(5, 5));
	Xdotool({"key", "--delay", "20", "Right", "Up", "Up", "Return"});
	ASSERT_TRUE(WaitUntil(window, [&] {
		return view->StartMoment() == orv_test::LocalTime(2009, 3, 10, 11, 0);
	})) << view->GetField(FIELD_START);

	// The alarm menu opens under its field, at the place the server has for it.
	auto chooseAlarm = [&](int32 index) {
		ClickAt(OnScreen(window, window->FindView("fieldC")));
		BWindow* menu = layer::WaitForWindow("Alarm");
		ASSERT_NE(menu, nullptr);
		ASSERT_TRUE(layer::SyncWindow(menu));
		ASSERT_TRUE(menu->Lock());
		BRect item = view->AlarmMenu()->ItemAt(index)->Frame();
		BRect menuFrame = menu->Frame();
		menu->Unlock();
		BPoint menuAt = fManager->ContentOrigin(::Window(layer::NativeWindowHandle(menu)));
		EXPECT_EQ(menuAt, menuFrame.LeftTop());
		const BMessenger alive(menu);
		ClickAt(menuAt + Center(item));
		ASSERT_TRUE(layer::WaitForWindowGone(alive));
		ASSERT_TRUE(WaitUntil(window, [&] {
			return view->AlarmMenu()->FindMarkedIndex() == index;
		}));
	};
	chooseAlarm(3);
	ASSERT_TRUE(WaitUntil(window, [&] { return std::string(view->AlarmText()) == "PT15M"; }));

	// Saved through the panel: a key opens it, a click on its button saves.
	ClickAt(OnScreen(window, view->FieldControl(FIELD_SUMMARY)->TextView()));
	Xdotool({"key", "alt+s"});
	ASSERT_TRUE(WaitUntil(window, [&] {
		return window->SavePanel() != nullptr && window->SavePanel()->IsShowing();
	}));
	BWindow* panel = window->SavePanel()->Window();
	FramedAt(panel);
	ClickAt(OnScreen(panel, panel->FindView("save")));
	ASSERT_TRUE(WaitUntil(window, [&] { return window->Ref() != nullptr; }));

	const char* path = "/boot/home/events/Dentist";
	const time_t start = orv_test::LocalTime(2009, 3, 10, 11, 0);
	EXPECT_EQ(TextAttr(path, E_SUMMARY), "Dentist");
	EXPECT_EQ(TextAttr(path, E_ALARM), "PT15M");
	EXPECT_EQ(TextAttr(path, E_EXTD), "-u-m--");
	EXPECT_EQ(TimeAttr(path, E_STIME), start);
	EXPECT_EQ(TimeAttr(path, E_ETIME), start);
	EXPECT_EQ(TimeAttr(path, E_NEXTA), start - 900);

	// Changes, then the close button: the question comes; its first answer keeps the
	// window, its last saves and closes.
	ClickAt(OnScreen(window, view->FieldControl(FIELD_SUMMARY)->TextView()));
	Xdotool({"key", "End"});
	Xdotool({"type", "--delay", "1", " visit"});
	ASSERT_TRUE(WaitUntil(window, [&] {
		return std::string(view->GetField(FIELD_SUMMARY)) == "Dentist visit";
	})) << view->GetField(FIELD_SUMMARY);
	chooseAlarm(4);
	ASSERT_TRUE(window->Lock());
	const std::string otherAlarm = view->AlarmText();
	EXPECT_TRUE(view->CheckSave());
	window->Unlock();
	EXPECT_NE(otherAlarm, "PT15M");
	for (int32 answer : {0, 2}) {
		SCOPED_TRACE(answer);
		ClickCloseButton(window);
		BAlert* alert = WaitForAlert();
		ASSERT_NE(alert, nullptr);
		BPoint alertAt = FramedAt(alert);
		ASSERT_TRUE(alert->Lock());
		BRect alertFrame = alert->Frame();
		bool three = alert->ButtonAt(2) != nullptr;
		alert->Unlock();
		EXPECT_TRUE(three);
		EXPECT_EQ(alertAt, alertFrame.LeftTop());
		const BMessenger alive(alert);
		ClickAt(OnScreen(alert, alert->ButtonAt(answer)));
		ASSERT_TRUE(layer::WaitForWindowGone(alive));
		if (answer == 0) {
			EXPECT_TRUE(WaitUntil(window, [&] { return view->CheckSave(); }));
		}
	}
	ASSERT_TRUE(layer::WaitForWindowGone(window));
	EXPECT_EQ(TextAttr(path, E_SUMMARY), "Dentist visit");
	EXPECT_EQ(TextAttr(path, E_ALARM), otherAlarm);

	BList alarms;
	AllEventInAlert(&alarms, false, true);
	EXPECT_EQ(alarms.CountItems(), 1);
	EmptyEventList(&alarms);
	EXPECT_EQ(TextAttr(path, E_WARN), "wait");
}

TEST_F(ManagedXvfbFlowTest, TheNextStartOpensWhereTheUserDraggedTheWindow)
{
	App()->ReadyToRun();
	TEventWindow* window = OnlyEditor();
	ASSERT_NE(window, nullptr);
	orv_test::FrameExtents extents;
	BPoint origin = FramedAt(window, &extents);
	ASSERT_GT(extents.top, 0);
	const BPoint moved = DragTitleBar(window, 110, 70);
	ASSERT_EQ(moved, origin + BPoint(110, 70));
	ASSERT_TRUE(WaitUntil(window, [&] { return window->Frame().LeftTop() == moved; }))
		<< window->Frame().left << "," << window->Frame().top;
	ClickCloseButton(window);
	ASSERT_TRUE(layer::WaitForWindowGone(window));

	// Started again (twice: a drift by the frame's size would add up), the window opens
	// where the user left it.
	for (int start = 0; start < 2; start++) {
		SCOPED_TRACE(start);
		fApp.reset();
		App()->ReadyToRun();
		window = OnlyEditor();
		ASSERT_NE(window, nullptr);
		EXPECT_EQ(FramedAt(window), moved);
		EXPECT_TRUE(WaitUntil(window, [&] { return window->Frame().LeftTop() == moved; }));
		ClickCloseButton(window);
		ASSERT_TRUE(layer::WaitForWindowGone(window));
	}
}
