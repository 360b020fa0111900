/*
 * Checks look and feel by window type, size and position, workspaces, quitting, shortcuts, key
 * state and redrawing. HookWindow keeps what its hooks were told, so a test can compare that with
 * what it asked for. The fixture merely selects the headless display; each test makes its own
 * windows and ends them, with Quit or by a quit request that the window accepts. Posted messages
 * and keys are followed by a wait before the result is read.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "InterfaceTestSupport.h"
#include "InterfaceTesting.h"
#include "Screen.h"
#include "View.h"
#include "Window.h"

namespace {

class HookWindow : public BWindow {
public:
	HookWindow(BRect frame, window_type type, uint32 flags)
		:
		BWindow(frame, "hooks", type, flags)
	{
	}
	// Answering false keeps the window open. asked and shortcuts are atomic because tests read
	// them without the lock; allowQuit, size and moved are used under it.
	bool QuitRequested() override
	{
		asked++;
		return allowQuit;
	}
	void FrameResized(float width, float height) override { size = BPoint(width, height); }
	void FrameMoved(BPoint where) override { moved = where; }
	void MessageReceived(BMessage* message) override
	{
		if (message->what == FourCC("ShCt"))
			shortcuts++;
		BWindow::MessageReceived(message);
	}
	std::atomic<int32> asked{0};
	bool allowQuit = false;
	BPoint size;
	BPoint moved;
	std::atomic<int32> shortcuts{0};
};

class WindowTest : public testing::Test {
protected:
	void SetUp() override { layer::UseHeadlessDisplay(); }
};

}  // namespace

TEST_F(WindowTest, TypesGiveLooksAndFeels)
{
	struct Case {
		window_type type;
		window_look look;
		window_feel feel;
		bool modal;
		bool floating;
	};
	const Case cases[] = {
		{B_TITLED_WINDOW, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, false, false},
		{B_DOCUMENT_WINDOW, B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, false, false},
		{B_MODAL_WINDOW, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, true, false},
		{B_FLOATING_WINDOW, B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL, false, true},
		{B_BORDERED_WINDOW, B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, false, false},
	};
	for (const Case& c : cases) {
		auto* window = new BWindow(BRect(0, 0, 99, 99), "typed", c.type, 0);
		EXPECT_EQ(window->Look(), c.look);
		EXPECT_EQ(window->Feel(), c.feel);
		EXPECT_EQ(window->Type(), c.type);
		EXPECT_EQ(window->IsModal(), c.modal);
		EXPECT_EQ(window->IsFloating(), c.floating);
		// These windows were never shown, and Quit is called without Lock; tests that quit a shown
		// window lock it first.
		window->Quit();
	}
	auto* borderless = new BWindow(BRect(80, 180, 380, 340), "Orvane_NextWin",
		B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	EXPECT_EQ(borderless->Flags(), uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));
	EXPECT_STREQ(borderless->Title(), "Orvane_NextWin");
	borderless->Quit();
}

TEST_F(WindowTest, GeometryAndSizeLimits)
{
	auto* window = new HookWindow(BRect(100, 100, 444, 179), B_DOCUMENT_WINDOW, 0);
	window->Show();
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->Frame(), BRect(100, 100, 444, 179));
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 344, 79));
	// Width 345 to 600 and height 80 to 215: asking for 1000 x 10 gives 600 x 80, and then -500
	// and +50 give 100, raised to 345, and 130.
	window->SetSizeLimits(345, 600, 80, 215);
	window->ResizeTo(1000, 10);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 600, 80));
	// The test still holds the lock here, so the hook has to run within ResizeTo, not later from
	// the window's queue.
	EXPECT_EQ(window->size, BPoint(600, 80));
	window->ResizeBy(-500, 50);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 345, 130));
	window->MoveTo(300, 200);
	EXPECT_EQ(window->Frame().LeftTop(), BPoint(300, 200));
	EXPECT_EQ(window->moved, BPoint(300, 200));
	window->MoveBy(5, -5);
	EXPECT_EQ(window->Frame().LeftTop(), BPoint(305, 195));
	EXPECT_EQ(window->ConvertToScreen(BPoint(1, 2)), BPoint(306, 197));
	EXPECT_EQ(window->ChildAt(0), nullptr);
	window->SetTitle("Event-DaemonWin");
	EXPECT_STREQ(window->Title(), "Event-DaemonWin");
	window->Hide();
	EXPECT_TRUE(window->IsHidden());
	window->Show();
	EXPECT_FALSE(window->IsHidden());
	window->Quit();
}

TEST_F(WindowTest, WorkspacesAndTheScreen)
{
	layer::SetHeadlessWorkspaces(9, 2);
	layer::SetHeadlessScreen(1280, 1024);
	EXPECT_EQ(count_workspaces(), 9);
	EXPECT_EQ(current_workspace(), 2);
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1279, 1023));
	auto* window = new BWindow(BRect(0, 0, 99, 99), "ws", B_TITLED_WINDOW, 0);
	// Workspaces are a bit mask with bit n for index n, so current workspace 2 gives 4.
	// B_CURRENT_WORKSPACE is expected to turn into that bit when set, not to be returned as it is.
	EXPECT_EQ(window->Workspaces(), 1u << 2);
	window->SetWorkspaces(1u << 6);
	EXPECT_EQ(window->Workspaces(), 1u << 6);
	window->SetWorkspaces(B_CURRENT_WORKSPACE);
	EXPECT_EQ(window->Workspaces(), 1u << 2);
	window->Quit();
}

TEST_F(WindowTest, QuitRequestsAskTheWindow)
{
	auto* window = new HookWindow(BRect(0, 0, 99, 99), B_TITLED_WINDOW, 0);
	window->Show();
	window->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(window->asked.load(), 1);
	EXPECT_TRUE(layer::WindowExists(window));
	ASSERT_TRUE(window->Lock());
	window->allowQuit = true;
	window->Unlock();
	window->PostMessage(B_QUIT_REQUESTED);
	// Once accepted, the request destroys the window, so no Quit follows and the pointer is not
	// used for further calls on it.
	EXPECT_TRUE(layer::WaitForWindowGone(window));
}

TEST_F(WindowTest, ShortcutsAndTheKeyboardState)
{
	auto* window = new HookWindow(BRect(0, 0, 99, 99), B_TITLED_WINDOW, 0);
	window->AddShortcut('K', B_SHIFT_KEY, new BMessage(FourCC("ShCt")));
	// Added as 'K' and found as 'k', so case does not count. Command is implied, which is why
	// Command with Shift matches and Command alone does not.
	ASSERT_TRUE(window->HasShortcut('k', B_SHIFT_KEY));
	window->Show();
	layer::SendKey(window, "k", B_COMMAND_KEY);
	layer::SendKey(window, "K", B_COMMAND_KEY | B_SHIFT_KEY);
	// The shortcut's message is posted behind the first wait.
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(window->shortcuts.load(), 1);
	// The down event comes without an up, so Control is still held when the state is read.
	layer::SendKeyDown(window, "a", B_CONTROL_KEY);
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(modifiers() & B_CONTROL_KEY, uint32(B_CONTROL_KEY));
	key_info info;
	ASSERT_EQ(get_key_info(&info), B_OK);
	EXPECT_EQ(info.modifiers & B_CONTROL_KEY, uint32(B_CONTROL_KEY));
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

TEST_F(WindowTest, UpdatesDrawTheWholeWindowOnceShown)
{
	auto* window = new BWindow(BRect(0, 0, 569, 275), "frames", B_TITLED_WINDOW, 0);
	auto* view = new BView(window->Bounds(), "v", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetViewColor(12, 34, 56);
	window->AddChild(view);
	EXPECT_EQ(layer::WindowFrameCount(window), 0);
	window->Show();
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_GE(layer::WindowFrameCount(window), 1);
	// The bottom right pixel is the last one the view reaches when it fills the window. The same
	// check after the resize shows that the view followed the growth of 30 x 24 and was redrawn.
	EXPECT_EQ(layer::WindowPixel(window, 569, 275), make_color(12, 34, 56));
	ASSERT_TRUE(window->Lock());
	window->ResizeTo(599, 299);
	window->Unlock();
	EXPECT_EQ(layer::WindowPixel(window, 599, 299), make_color(12, 34, 56));
	ASSERT_TRUE(window->Lock());
	window->Quit();
}
