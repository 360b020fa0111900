// The editor on a real X server: the event of the end-to-end test made once more with real
// clicks and keys sent through the server by xdotool. Skips without Xvfb or xdotool.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EditorTestSupport.h"
#include "FilePanel.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "TestEnv.h"
#include "DisplayServer.h"

using namespace editor_test;
using Clock = std::chrono::steady_clock;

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
		fServer = std::make_unique<orv_test::DisplayServer>();
		// The server ends with its last client, the layer's own connection, at exit: ended
		// before, it would leave that connection broken and never freed.
		ASSERT_TRUE(fServer->Start(600, "1024x768x24", true));
		setenv("DISPLAY", fServer->Name().c_str(), 1);
		ASSERT_FALSE(layer::IsHeadlessDisplay());
		fServer->LeaveToLastClient();
	}

	void TearDown() override
	{
		EditorTest::TearDown();
		fServer.reset();
	}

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
		Xdotool({"mousemove", std::to_string(int(where.x)), std::to_string(int(where.y)),
			"click", "1"});
	}

	// Waits, on real time and bounded, until the condition holds under the window's lock.
	template <typename Condition>
	bool WaitUntil(BWindow* window, Condition condition)
	{
		auto deadline = Clock::now() + std::chrono::seconds(10);
		while (Clock::now() < deadline) {
			layer::SyncWindow(window, 100000);
			if (!window->Lock())
				return false;
			bool done = condition();
			window->Unlock();
			if (done)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return false;
	}

	std::string fXdotool;
	std::unique_ptr<orv_test::DisplayServer> fServer;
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
