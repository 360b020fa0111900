#include <cstring>

#include <gtest/gtest.h>

#include "AppDefs.h"
#include "Message.h"
#include "x11/X11Input.h"

namespace {

// An event whose every byte not set by the case is large, as a real union holds the other
// event kinds' fields where the button time would be.
XEvent NoisyEvent(int type)
{
	XEvent event;
	memset(&event, 0x7f, sizeof(event));
	event.type = type;
	return event;
}

struct WhenCase {
	const char* name;
	int type;
	Time serverTime;
	bigtime_t when;
};

class X11InputTest : public testing::TestWithParam<WhenCase> {};

TEST_P(X11InputTest, TheEventTimeComesFromTheServersMilliseconds)
{
	const WhenCase& c = GetParam();
	XEvent event = NoisyEvent(c.type);
	event.xbutton.button = 1;
	event.xbutton.state = 0;
	event.xbutton.x = 3;
	event.xbutton.y = 4;
	event.xbutton.time = c.serverTime;
	layer::X11Input input;
	std::unique_ptr<BMessage> message = input.Translate(nullptr, event, BPoint());
	ASSERT_NE(message, nullptr);
	EXPECT_EQ(message->GetInt64("when", -1), c.when);
}

INSTANTIATE_TEST_SUITE_P(Events, X11InputTest, testing::Values(
	WhenCase{"Press", ButtonPress, 1500, 1500000},
	WhenCase{"PressAtTheTopOfTheServersClock", ButtonPress, 0xffffffffUL, 4294967295000LL},
	WhenCase{"Release", ButtonRelease, 20, 20000},
	WhenCase{"Motion", MotionNotify, 7, 7000}),
	[](const testing::TestParamInfo<WhenCase>& info) { return std::string(info.param.name); });

// Window events carry no time: the bytes where a button's time would be belong to other
// fields and must not be read as one.
TEST(X11InputWindowEvents, EventsWithoutTimeTranslateWithoutReadingOne)
{
	layer::X11Input input;
	XEvent expose = NoisyEvent(Expose);
	expose.xexpose.x = 1;
	expose.xexpose.y = 2;
	expose.xexpose.width = 10;
	expose.xexpose.height = 5;
	std::unique_ptr<BMessage> message = input.Translate(nullptr, expose, BPoint());
	ASSERT_NE(message, nullptr);
	BRect rect;
	ASSERT_EQ(message->FindRect("rect", &rect), B_OK);
	EXPECT_EQ(rect, BRect(1, 2, 10, 6));

	XEvent focus = NoisyEvent(FocusIn);
	message = input.Translate(nullptr, focus, BPoint());
	ASSERT_NE(message, nullptr);
	EXPECT_EQ(message->what, uint32(B_WINDOW_ACTIVATED));
	EXPECT_TRUE(message->GetBool("active", false));
}

}  // namespace
