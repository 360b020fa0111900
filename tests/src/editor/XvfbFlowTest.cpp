// The editor on a real X server: the event of the end-to-end test made once more with real
// clicks and keys sent through the server by xdotool. Skips without Xvfb or xdotool.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "EditorTestSupport.h"
#include "FilePanel.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "TestEnv.h"

extern char** environ;

using namespace editor_test;
using Clock = std::chrono::steady_clock;

namespace {

std::string FindProgram(const char* name)
{
	for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
		std::string candidate = std::string(dir) + "/" + name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
	}
	return "";
}

pid_t Spawn(std::vector<std::string> args)
{
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t pid = -1;
	if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
		pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	return pid;
}

BPoint ScreenCenter(BView* view)
{
	BRect frame = view->ConvertToScreen(view->Bounds());
	return BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
}

class XvfbFlowTest : public EditorTest {
protected:
	void SetUp() override
	{
		fXvfb = FindProgram("Xvfb");
		fXdotool = FindProgram("xdotool");
		if (fXvfb.empty() || fXdotool.empty())
			GTEST_SKIP() << "needs Xvfb and xdotool";
		int number = 0;
		for (int candidate = 600 + getpid() % 150; candidate < 1000; candidate++) {
			std::string lock = "/tmp/.X" + std::to_string(candidate) + "-lock";
			std::string socket = "/tmp/.X11-unix/X" + std::to_string(candidate);
			if (access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0) {
				number = candidate;
				break;
			}
		}
		ASSERT_NE(number, 0);
		std::string display = ":" + std::to_string(number);
		fServer = Spawn({fXvfb, display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
		ASSERT_GT(fServer, 0);
		std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
		auto deadline = Clock::now() + std::chrono::seconds(20);
		while (access(socket.c_str(), F_OK) != 0 && Clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		ASSERT_EQ(access(socket.c_str(), F_OK), 0);
		setenv("DISPLAY", display.c_str(), 1);
		ASSERT_FALSE(layer::IsHeadlessDisplay());
	}

	void TearDown() override
	{
		EditorTest::TearDown();
		if (fServer > 0) {
			kill(fServer, SIGTERM);
			waitpid(fServer, nullptr, 0);
		}
	}

	// One xdotool run, waited for.
	void Xdotool(std::vector<std::string> args)
	{
		args.insert(args.begin(), fXdotool);
		pid_t pid = Spawn(args);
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

	std::string fXvfb;
	std::string fXdotool;
	pid_t fServer = -1;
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
