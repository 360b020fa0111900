/*
 * Opens alerts on a headless display, answers them by simulated click or key where an answer
 * matters, and checks results, layout, pixels, log text and screen position. A blocking Go() runs
 * on a helper thread or on the thread of an owner window, so the test's own thread stays free to
 * press the button. Alerts are found by title, and Press() waits until the window is gone, which
 * lets a title be used again. Answers cross threads in atomics and are read after a join or a
 * sync.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Alert.h"
#include "Button.h"
#include "InterfaceTestSupport.h"
#include "InterfaceTesting.h"
#include "Invoker.h"
#include "TestEnv.h"
#include "TextView.h"
#include "View.h"
#include "Window.h"

namespace {

const uint32 kMsgAnswer = FourCC("ANsw");

class AlertTest : public testing::Test {
protected:
	void SetUp() override { layer::UseHeadlessDisplay(); }

	// Clicks button `index` of the alert titled `title`.
	static void Press(const char* title, int32 index)
	{
		// A failed ASSERT here leaves this helper alone; the calling test carries on after its
		// Press() line.
		BWindow* window = layer::WaitForWindow(title);
		ASSERT_NE(window, nullptr);
		ASSERT_TRUE(layer::SyncWindow(window));
		BAlert* alert = dynamic_cast<BAlert*>(window);
		ASSERT_NE(alert, nullptr);
		ASSERT_TRUE(alert->Lock());
		BButton* button = alert->ButtonAt(index);
		// The frame goes from button to screen to window coordinates, so the click lands right
		// however deeply the button is nested in the alert's views.
		BRect frame = button->ConvertToScreen(button->Bounds());
		frame = alert->ConvertFromScreen(frame);
		alert->Unlock();
		// The window's own thread needs the lock to handle the click, so it is given back before
		// the click is sent.
		layer::SendClick(alert, BPoint(floorf((frame.left + frame.right) / 2),
			floorf((frame.top + frame.bottom) / 2)));
		EXPECT_TRUE(layer::WaitForWindowGone(alert));
	}
};

}  // namespace

TEST_F(AlertTest, ABlockingAlertReturnsTheIndexOfTheButtonPressed)
{
	// No button has the index -5, so a 1 at the end can only have come from Go().
	std::atomic<int32> result{-5};
	std::thread caller([&] {
		auto* alert = new BAlert("Quit?", " Save before quitting?", "Cancel", "Quit", "Save",
			B_WIDTH_AS_USUAL, B_INFO_ALERT);
		result = alert->Go();
	});
	Press("Quit?", 1);
	// The join makes sure the caller has stored its result before it is read.
	caller.join();
	EXPECT_EQ(result.load(), 1);
}

TEST_F(AlertTest, ButtonsStandLeftToRightWithTheLastAsDefault)
{
	auto* alert = new BAlert("Order", "Three buttons", "One", "Two", "Three", B_WIDTH_AS_USUAL,
		B_STOP_ALERT);
	// This alert is never shown; it is locked for the checks because Quit() must be called with
	// the window locked.
	ASSERT_TRUE(alert->Lock());
	EXPECT_LT(alert->ButtonAt(0)->Frame().right, alert->ButtonAt(1)->Frame().left);
	EXPECT_LT(alert->ButtonAt(1)->Frame().right, alert->ButtonAt(2)->Frame().left);
	EXPECT_EQ(alert->DefaultButton(), alert->ButtonAt(2));
	EXPECT_EQ(alert->ButtonAt(3), nullptr);
	EXPECT_STREQ(alert->TextView()->Text(), "Three buttons");
	EXPECT_TRUE(alert->IsModal());
	EXPECT_EQ(alert->Look(), B_MODAL_WINDOW_LOOK);
	alert->Quit();
}

TEST_F(AlertTest, NonBlockingAlertsReturnAtOnceAndReportByMessage)
{
	auto* plain = new BAlert("OrvaneInfo", "Just so you know", "OK");
	// Without an invoker Go() does not wait, so the test's thread can open the alert and press its
	// button itself.
	EXPECT_EQ(plain->Go(nullptr), B_OK);
	Press("OrvaneInfo", 0);

	RecorderHolder recorder;
	auto* asking = new BAlert("Ask", "Which?", "A", "B");
	asking->Go(new BInvoker(new BMessage(kMsgAnswer), recorder.get()));
	Press("Ask", 0);
	ASSERT_TRUE(recorder->WaitFor(kMsgAnswer));
	// The default of -1 keeps a reply without "which" apart from one that names button 0.
	EXPECT_EQ(recorder->Get(kMsgAnswer).GetInt32("which", -1), 0);
}

TEST_F(AlertTest, ShortcutKeysPressTheirButton)
{
	std::atomic<int32> result{-5};
	std::thread caller([&] {
		auto* alert = new BAlert("Keys", "Escape cancels", "Cancel", "OK");
		// The shortcut is set before Go(), which does not return until the alert is answered.
		alert->SetShortcut(0, B_ESCAPE);
		result = alert->Go();
	});
	BWindow* window = layer::WaitForWindow("Keys");
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(layer::SyncWindow(window));
	// The byte 0x1b is the Escape key, the same value as B_ESCAPE, so button 0 answers and Go()
	// returns 0.
	layer::SendKey(window, "\x1b");
	caller.join();
	EXPECT_EQ(result.load(), 0);
}

TEST_F(AlertTest, EachTypeShowsItsOwnIcon)
{
	struct Case {
		alert_type type;
		const char* title;
		bool (*looks)(rgb_color);
	};
	// The tests are loose colour ranges instead of exact values, and lambdas without captures
	// convert to the plain function pointer in Case.
	const Case cases[] = {
		{B_INFO_ALERT, "info", [](rgb_color c) { return c.blue > 150 && c.red < 100; }},
		{B_IDEA_ALERT, "idea", [](rgb_color c) { return c.red > 200 && c.green > 180 && c.blue < 100; }},
		{B_WARNING_ALERT, "warning", [](rgb_color c) { return c.red > 200 && c.green > 160 && c.blue < 100; }},
		{B_STOP_ALERT, "stop", [](rgb_color c) { return c.red > 180 && c.green < 80; }},
	};
	for (const Case& c : cases) {
		auto* alert = new BAlert(c.title, "Text", "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
			c.type);
		alert->Go(nullptr);
		ASSERT_TRUE(layer::SyncWindow(alert));
		bool found = false;
		// Scans a square of 32 by 32 pixels, x 14 to 45 and y 10 to 41, and stops at the first
		// pixel in the wanted range.
		for (int32 x = 14; x <= 45 && !found; x++) {
			for (int32 y = 10; y <= 41 && !found; y++)
				found = c.looks(layer::WindowPixel(alert, x, y));
		}
		EXPECT_TRUE(found) << c.title;
		if (alert->Lock())
			alert->Quit();
	}
}

namespace {

const uint32 kAskNow = 'AskN';

// Tells when it has drawn itself red.
class PaintView : public BView {
public:
	explicit PaintView(BRect frame) : BView(frame, "paint", B_FOLLOW_ALL, B_WILL_DRAW) {}

	void Draw(BRect) override
	{
		// Green is checked too because the white the view starts with, 255, 255, 255, also has
		// full red.
		if (ViewColor().red == 255 && ViewColor().green == 0)
			fDrewRed = true;
	}

	// Set on the window's thread in Draw() and polled from the test's thread, hence atomic.
	std::atomic<bool> fDrewRed{false};
};

// A window that, when told, paints its view red and asks a blocking alert on its own thread.
class AskingWindow : public BWindow {
public:
	AskingWindow()
		: BWindow(BRect(100, 100, 199, 199), "Asking", B_TITLED_WINDOW, 0)
	{
		fView = new PaintView(Bounds());
		fView->SetViewColor(255, 255, 255);
		AddChild(fView);
	}

	bool DrewRed() const { return fView->fDrewRed.load(); }

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kAskNow) {
			BWindow::MessageReceived(message);
			return;
		}
		// Invalidate() only asks for a redraw, and Go() then holds this same thread until the
		// alert is answered. The change must therefore be drawn while Go() waits, which is what
		// the test below looks for.
		fView->SetViewColor(255, 0, 0);
		fView->Invalidate();
		fAnswer = (new BAlert("Asked", "Painted?", "No", "Yes"))->Go();
	}

	std::atomic<int32> fAnswer{-5};

private:
	PaintView* fView;
};

}  // namespace

TEST_F(AlertTest, AWindowWaitingForItsAlertHasDrawnWhatItHadToDraw)
{
	auto* window = new AskingWindow;
	window->Show();
	ASSERT_TRUE(layer::SyncWindow(window));
	window->PostMessage(kAskNow);
	BWindow* alert = layer::WaitForWindow("Asked");
	ASSERT_NE(alert, nullptr);
	// The window is busy with the alert, yet drew its change before it began to wait.
	auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	// Drawing happens on another thread, so the flag is polled, for at most 20 seconds, while the
	// alert is still open.
	while (!window->DrewRed() && std::chrono::steady_clock::now() < limit)
		std::this_thread::yield();
	EXPECT_TRUE(window->DrewRed());
	Press("Asked", 1);
	// The answer is stored on the window's thread after Go() returns, so the test syncs with that
	// thread before reading it.
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(window->fAnswer.load(), 1);
	rgb_color pixel = layer::WindowPixel(window, 50, 50);
	EXPECT_EQ(pixel.red, 255);
	EXPECT_EQ(pixel.green, 0);
	if (window->Lock())
		window->Quit();
}

TEST_F(AlertTest, EveryAlertShownIsRecordedWhenAskedTo)
{
	std::string log = orv_test::BootRoot() + "/alerts.log";
	setenv("ORVANE_ALERT_LOG", log.c_str(), 1);
	(new BAlert("First", "One line", "OK"))->Go(nullptr);
	Press("First", 0);
	// The second alert blocks, where the first did not, so both ways of showing one are covered by
	// the log.
	std::thread caller([] { (new BAlert("Second", "Two\nlines", "OK"))->Go(); });
	Press("Second", 0);
	caller.join();
	unsetenv("ORVANE_ALERT_LOG");
	std::ifstream in(log);
	std::stringstream text;
	text << in.rdbuf();
	// One line per alert, title and text split by a tab. A line break inside the text is written
	// as a backslash and an n, so "Two" and "lines" stay on one line.
	EXPECT_EQ(text.str(), "First\tOne line\nSecond\tTwo\\nlines\n");
}

TEST_F(AlertTest, AnAlertOpensCentredOverTheWindowItBelongsTo)
{
	// A fixed size gives the edge cases known limits: the last column is 1023 and the last row
	// 767.
	layer::SetHeadlessScreen(1024, 768);
	const BRect screen(0, 0, 1023, 767);
	enum Edge { kCentred, kLow, kHigh };  // over the owner; at the screen's left or top; right or bottom
	struct Case {
		const char* name;
		BRect owner;  // none when invalid: the alert is shown from the test's thread
		bool blocking;
		Edge x;
		Edge y;
		bool borderless = false;  // a strip like the panel's, which the screen stands for
	};
	// The owner at the bottom right has its centre at 909.5, 733.5, too near the edges for the
	// alert, which must end at 1023 and 767 instead. The one at the top left has its centre at
	// -0.5, -0.5, so the alert must start at 0, 0.
	const Case cases[] = {
		{"in the middle", BRect(300, 200, 699, 499), false, kCentred, kCentred},
		{"in the middle, waiting", BRect(300, 200, 699, 499), true, kCentred, kCentred},
		{"smaller than the alert", BRect(400, 300, 499, 339), false, kCentred, kCentred},
		{"at the bottom right", BRect(800, 700, 1019, 767), false, kHigh, kHigh},
		{"partly off the top left", BRect(-200, -100, 199, 99), true, kLow, kLow},
		{"no window", BRect(), false, kCentred, kCentred},
		{"a borderless strip", BRect(0, 0, 399, 21), false, kCentred, kCentred, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		AlertOwnerWindow* owner = nullptr;
		if (c.owner.IsValid()) {
			owner = new AlertOwnerWindow(c.owner,
				c.borderless ? B_NO_BORDER_WINDOW_LOOK : B_TITLED_WINDOW_LOOK);
			owner->Show();
			ASSERT_TRUE(layer::SyncWindow(owner));
			// The owner is asked by message, so the alert is opened from the owner's thread and
			// not from the test's.
			BMessage show(kMsgShowAlert);
			show.AddBool("blocking", c.blocking);
			owner->PostMessage(&show);
		} else {
			(new BAlert("Placed", "Where am I?", "OK"))->Go(nullptr);
		}
		BWindow* alert = layer::WaitForWindow("Placed");
		ASSERT_NE(alert, nullptr);
		ASSERT_TRUE(alert->Lock());
		BRect frame = alert->Frame();
		alert->Unlock();
		// A borderless owner does not count as the place to centre on; the whole screen is
		// expected in its stead.
		BRect over = c.owner.IsValid() && !c.borderless ? c.owner : screen;
		EXPECT_TRUE(screen.Contains(frame)) << frame.left << "," << frame.top;
		if (c.borderless) {
			// The strip covers rows 0 to 21, and the alert must not overlap it.
			EXPECT_GT(frame.top, c.owner.bottom);
		}
		float centreX = (frame.left + frame.right) / 2;
		float centreY = (frame.top + frame.bottom) / 2;
		switch (c.x) {
			case kCentred:
				// The middle can fall between pixels, as with (300 + 699) / 2 = 499.5, so one
				// pixel of difference is allowed.
				EXPECT_NEAR(centreX, (over.left + over.right) / 2, 1);
				break;
			case kLow:
				EXPECT_EQ(frame.left, screen.left);
				break;
			case kHigh:
				EXPECT_EQ(frame.right, screen.right);
				break;
		}
		switch (c.y) {
			case kCentred:
				// On the screen an alert stands a little above the middle.
				if (owner != nullptr && !c.borderless) {
					EXPECT_NEAR(centreY, (over.top + over.bottom) / 2, 1);
				} else {
					EXPECT_LT(centreY, (over.top + over.bottom) / 2);
				}
				break;
			case kLow:
				EXPECT_EQ(frame.top, screen.top);
				break;
			case kHigh:
				EXPECT_EQ(frame.bottom, screen.bottom);
				break;
		}
		// The next pass looks for the same title, so this alert has to be gone first.
		Press("Placed", 0);
		if (owner != nullptr) {
			ASSERT_TRUE(layer::SyncWindow(owner));
			if (owner->Lock())
				owner->Quit();
		}
	}

	// Where its caller moved it, it stays.
	auto* owner = new AlertOwnerWindow(BRect(300, 200, 699, 499));
	owner->Show();
	BMessage show(kMsgShowAlert);
	show.AddBool("moved", true);
	owner->PostMessage(&show);
	BWindow* alert = layer::WaitForWindow("Placed");
	ASSERT_NE(alert, nullptr);
	ASSERT_TRUE(alert->Lock());
	// Centring over this owner would put the alert's middle near 499.5, 349.5, so a corner at 5, 6
	// shows that the caller's position was kept.
	EXPECT_EQ(alert->Frame().LeftTop(), BPoint(5, 6));
	alert->Unlock();
	Press("Placed", 0);
	if (owner->Lock())
		owner->Quit();
}
