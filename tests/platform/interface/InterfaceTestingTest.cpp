#include <atomic>

#include <gtest/gtest.h>

#include "InterfaceDefs.h"
#include "InterfaceTesting.h"
#include "Message.h"
#include "Window.h"

namespace {

// Closes at the first key or button that reaches it, as a dialog does on Enter or a click.
class ClosingWindow : public BWindow {
public:
	explicit ClosingWindow(std::atomic<int32>* closed)
		: BWindow(BRect(10, 10, 110, 60), "closing", B_TITLED_WINDOW, 0), fClosed(closed)
	{
	}
	~ClosingWindow() override { (*fClosed)++; }

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		if (message->what == B_KEY_DOWN || message->what == B_MOUSE_DOWN) {
			Quit();
			return;
		}
		BWindow::DispatchMessage(message, handler);
	}

private:
	std::atomic<int32>* fClosed;
};

struct InputCase {
	const char* name;
	void (*send)(BWindow* window);
};

class InputToAClosingWindow : public testing::TestWithParam<InputCase> {
protected:
	void SetUp() override { layer::UseHeadlessDisplay(); }
};

// Whatever follows the event that closed the window must not reach the freed window (the
// sanitizer run sees it when it does).
TEST_P(InputToAClosingWindow, WhatFollowsTheClosingEventGoesNowhere)
{
	for (int round = 0; round < 20; round++) {
		std::atomic<int32> closed{0};
		auto* window = new ClosingWindow(&closed);
		window->Show();
		ASSERT_TRUE(layer::SyncWindow(window));
		GetParam().send(window);
		ASSERT_TRUE(layer::WaitForWindowGone(window));
		EXPECT_EQ(closed.load(), 1);
	}
}

INSTANTIATE_TEST_SUITE_P(Helpers, InputToAClosingWindow, testing::Values(
	InputCase{"Key", [](BWindow* window) { layer::SendKey(window, "\n"); }},
	InputCase{"TypedText", [](BWindow* window) { layer::TypeText(window, "a longer text typed"); }},
	InputCase{"Click", [](BWindow* window) { layer::SendClick(window, BPoint(5, 5)); }}),
	[](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

}  // namespace
