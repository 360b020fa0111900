// Windows on a real X server under a reparenting window manager (openbox): where the
// manager puts them, moves by the user, the close button, focus, menus and owned windows.
// Skips without Xvfb, xdotool or openbox.
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Alert.h"
#include "DisplayServer.h"
#include "InterfaceTestSupport.h"
#include "InterfaceTesting.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "PopUpMenu.h"
#include "TestEnv.h"
#include "TextView.h"
#include "View.h"
#include "Window.h"
#include "WindowManager.h"
#include "WindowPolling.h"

using orv_test::WaitUntil;

namespace {

using Clock = std::chrono::steady_clock;
using orv_test::FindProgram;

// A window that counts the quit requests it gets and answers them as told.
class AskedWindow : public BWindow {
public:
	// The look and feel come from the case; the flags are 0, so nothing about moving, closing or
	// resizing is held back.
	AskedWindow(BRect frame, const char* title, window_look look, window_feel feel)
		:
		BWindow(frame, title, look, feel, 0)
	{
	}

	// Counts before it answers, so a refused request is seen too. While fAgree is false the window
	// outlives the manager's close request.
	bool QuitRequested() override
	{
		fAsked++;
		return fAgree;
	}

	// Counts the move and still hands it on to BWindow, so the window's own handling runs as it
	// would without the counter.
	void FrameMoved(BPoint where) override
	{
		fMoves++;
		BWindow::FrameMoved(where);
	}

	// The two counters rise in the window's own thread, so the cases read them through WaitUntil
	// or with the window locked.
	int32 fAsked = 0;
	int32 fMoves = 0;
	bool fAgree = false;
};

// Gives a case its own Xvfb server with openbox running on it, and points the layer there through
// DISPLAY. Windows put in fWindows are quit at the end, whether the case passed or stopped early.
class X11ManagedWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Holds for the whole process: the first case to get here takes the display and later ones
		// skip. It is set before the programs are looked for, so a case that skips for a missing
		// program uses it up too.
		static bool sUsed = false;
		if (sUsed)
			GTEST_SKIP() << "the process already used its display; run the case alone";
		sUsed = true;
		fXdotool = FindProgram("xdotool");
		if (FindProgram("Xvfb").empty() || fXdotool.empty())
			GTEST_SKIP() << "needs Xvfb and xdotool";
		if (!orv_test::WindowManager::Installed())
			GTEST_SKIP() << "needs the openbox window manager (scripts/deps.sh test installs it)";
		// The screen is 1024 by 768, so the places used below, up to the click at 900,700, lie on
		// it.
		ASSERT_TRUE(fServer.Start(700, "1024x768x24", true)) << "Xvfb did not start";
		ASSERT_TRUE(fManager.Start(fServer, orv_test::BootRoot())) << "openbox did not start";
		// DISPLAY has to be set before the layer is first asked about its display on the next
		// line, or it would look at whatever display the environment named.
		setenv("DISPLAY", fServer.Name().c_str(), 1);
		ASSERT_FALSE(layer::IsHeadlessDisplay());
		fServer.LeaveToLastClient();
	}

	void TearDown() override
	{
		for (BWindow* window : fWindows) {
			// A window may have gone during the case, so its pointer is looked up before it is
			// used. Quit() needs the lock and deletes the window, which is why no Unlock()
			// follows.
			if (layer::WindowExists(window) && window->Lock())
				window->Quit();
		}
	}

	// Shows the window and waits until the manager has framed it.
	::Window Framed(BWindow* window, orv_test::FrameExtents* extents = nullptr)
	{
		// Recorded before anything can fail, so TearDown finds the window even when the manager
		// never frames it.
		fWindows.push_back(window);
		window->Show();
		// The native handle is asked for only after this sync, once the window has been shown.
		EXPECT_TRUE(layer::SyncWindow(window));
		::Window xid = ::Window(layer::NativeWindowHandle(window));
		// Takes the extents for callers that passed no place for them.
		orv_test::FrameExtents ignored;
		// EXPECT and not ASSERT, because a function that returns a value cannot be left by an
		// ASSERT. The id comes back even after a failure.
		EXPECT_TRUE(fManager.WaitForFrame(xid, extents != nullptr ? extents : &ignored));
		return xid;
	}

	// Runs one xdotool command and returns when that program has ended. The window may handle the
	// input later, so callers wait for its effect.
	void Xdotool(std::vector<std::string> args)
	{
		args.insert(args.begin(), fXdotool);
		pid_t pid = orv_test::SpawnProgram(args, {fServer.Environment()}, nullptr);
		ASSERT_GT(pid, 0);
		int status = 0;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
	}

	// Cuts the fraction off, since the pointer goes to whole pixels: 135.5 becomes "135".
	static std::string Int(float value) { return std::to_string(int(value)); }

	// Moves the pointer to a screen place, and clicks there when asked.
	void MoveTo(BPoint where, bool click)
	{
		std::vector<std::string> args = {"mousemove", Int(where.x), Int(where.y)};
		// The click joins the same xdotool run as the move, so it follows at the place just
		// reached.
		if (click) {
			args.push_back("click");
			args.push_back("1");
		}
		Xdotool(args);
	}

	static BRect FrameOf(BWindow* window)
	{
		// Returned as it stands when the window cannot be locked, so a failure message can still
		// be printed.
		BRect frame;
		if (window->Lock()) {
			frame = window->Frame();
			window->Unlock();
		}
		return frame;
	}

	std::string fXdotool;
	// Declared before fManager: members are destroyed in reverse order, so the manager object goes
	// while the server object still exists.
	orv_test::DisplayServer fServer;
	orv_test::WindowManager fManager;
	// Plain pointers that may outlive their windows; TearDown checks each with WindowExists first.
	std::vector<BWindow*> fWindows;
};

}  // namespace

TEST_F(X11ManagedWindowTest, TheContentStaysWhereTheWindowPutItUnderTheFrame)
{
	struct Case {
		const char* title;
		window_look look;
		window_feel feel;
		BRect frame;
	};
	// A BRect includes its last pixel: 150 to 449 is a Width() of 299 and covers 300 pixels.
	const Case cases[] = {
		{"Titled", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, BRect(150, 120, 449, 319)},
		{"Document", B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, BRect(40, 400, 339, 519)},
		{"Floating", B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL,
			BRect(600, 60, 869, 129)},
		{"Borderless", B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, BRect(700, 500, 899, 599)},
		// The watcher's next-events window: no frame, where its stored place says.
		{"Orvane_NextWin", B_MODAL_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
			BRect(80, 30, 380, 125)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		auto* window = new BWindow(c.frame, c.title, c.look, c.feel, 0);
		orv_test::FrameExtents extents;
		::Window xid = Framed(window, &extents);
		// With no title bar the frame's corner and the content's could be the same point, and the
		// origin checks below would not tell them apart.
		if (c.look == B_TITLED_WINDOW_LOOK) {
			EXPECT_GT(extents.top, 0) << "the manager gave the window no title bar";
		}
		// First the server's view of the place, then the window's own, which may follow a little
		// later and so is waited for.
		EXPECT_EQ(fManager.ContentOrigin(xid), c.frame.LeftTop());
		EXPECT_TRUE(WaitUntil(window, [&] { return window->Frame() == c.frame; }))
			<< FrameOf(window).left << "," << FrameOf(window).top;

		// A move by the program puts the content there, not the frame.
		BPoint to(c.frame.left + 31, c.frame.top + 17);
		// The titled window, for example, goes from 150,120 to 181,137. MoveTo() is called with
		// the window locked, as its thread is running.
		ASSERT_TRUE(window->Lock());
		window->MoveTo(to);
		window->Unlock();
		auto deadline = Clock::now() + std::chrono::seconds(10);
		// The loop ends quietly at the deadline; the check after it reports a window that never
		// arrived.
		while (fManager.ContentOrigin(xid) != to && Clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		EXPECT_EQ(fManager.ContentOrigin(xid), to);
		EXPECT_TRUE(WaitUntil(window, [&] { return window->Frame().LeftTop() == to; }));
	}
}

TEST_F(X11ManagedWindowTest, AMoveByTheManagerReachesTheWindowAndItsViews)
{
	auto* window = new AskedWindow(BRect(200, 150, 499, 349), "Moved", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL);
	orv_test::FrameExtents extents;
	::Window xid = Framed(window, &extents);
	// Without a frame, moving the frame's corner and moving the content would be the same thing,
	// and the case would show nothing.
	ASSERT_GT(extents.top, 0);
	// The user puts the frame's corner at 300,250: the content is inside the frame.
	fManager.MoveFrameTo(xid, BPoint(300, 250));
	// With a border of 1 and a title bar of 20, a frame at 300,250 has its content at 301,270.
	const BPoint moved(300 + float(extents.left), 250 + float(extents.top));
	auto deadline = Clock::now() + std::chrono::seconds(10);
	while (fManager.ContentOrigin(xid) != moved && Clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	ASSERT_EQ(fManager.ContentOrigin(xid), moved);
	// The server already has the new place; this waits until the window has taken it over as well.
	EXPECT_TRUE(WaitUntil(window, [&] { return window->Frame().LeftTop() == moved; }))
		<< FrameOf(window).left << "," << FrameOf(window).top;
	// One lock covers the counter, the conversion and the width, so all three describe the same
	// state of the window.
	ASSERT_TRUE(window->Lock());
	EXPECT_GT(window->fMoves, 0);
	EXPECT_EQ(window->ConvertToScreen(BPoint(0, 0)), moved);
	// A move must not change the size: 499 - 200 is 299, as at the start.
	EXPECT_EQ(window->Frame().Width(), 299);
	window->Unlock();
}

TEST_F(X11ManagedWindowTest, TheManagersCloseAsksTheWindowToQuit)
{
	auto* window = new AskedWindow(BRect(100, 100, 399, 299), "Closing", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL);
	::Window xid = Framed(window);
	fManager.Close(xid);
	// Waits for the request itself. Looking for the window straight away would find it there even
	// if no request had come.
	ASSERT_TRUE(WaitUntil(window, [&] { return window->fAsked == 1; }));
	// Refused: the window stays; agreed: it goes.
	EXPECT_TRUE(layer::WindowExists(window));
	ASSERT_TRUE(window->Lock());
	// Changed under the lock because the window's thread reads it in QuitRequested().
	window->fAgree = true;
	window->Unlock();
	fManager.Close(xid);
	// After this the pointer is stale but stays in fWindows, where TearDown passes over it.
	EXPECT_TRUE(layer::WaitForWindowGone(window));
}

TEST_F(X11ManagedWindowTest, TheTitleBarsButtonAndDragReachTheWindow)
{
	auto* window = new AskedWindow(BRect(200, 150, 499, 349), "Decorated", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL);
	orv_test::FrameExtents extents;
	::Window xid = Framed(window, &extents);
	ASSERT_GT(extents.top, 0);
	// The content starts at 200,150 and the drag is by 60,40, which gives 260,190.
	const BPoint moved(260, 190);
	// The drag starts halfway up the title bar, above the content's top at 150. The manager's
	// helper steers the pointer through the fixture's own xdotool runner.
	EXPECT_TRUE(fManager.Drag([this](std::vector<std::string> args) { Xdotool(args); }, xid,
		BPoint(300, 150 - float(extents.top) / 2), BPoint(60, 40)));
	ASSERT_EQ(fManager.ContentOrigin(xid), moved);
	EXPECT_TRUE(WaitUntil(window, [&] { return window->Frame().LeftTop() == moved; }));

	// The close button is the title bar's last, a square inside the bar at its right end.
	BPoint button(moved.x + 299 + float(extents.right) - float(extents.top) / 2,
		moved.y - float(extents.top) / 2);
	// With a right border of 1 and a bar of 20, this is 260 + 299 + 1 - 10 = 550 across and 190 -
	// 10 = 180 down. The window refuses to quit, so it is still there for TearDown.
	Xdotool({"mousemove", Int(button.x), Int(button.y), "click", "1"});
	EXPECT_TRUE(WaitUntil(window, [&] { return window->fAsked == 1; }));
}

TEST_F(X11ManagedWindowTest, AClickGivesTheWindowTheFocusAndItsKeys)
{
	auto* first = new BWindow(BRect(50, 80, 349, 199), "First", B_TITLED_WINDOW, 0);
	auto* text = new BTextView(first->Bounds(), "text", first->Bounds().InsetByCopy(2, 2),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	first->AddChild(text);
	ASSERT_TRUE(first->Lock());
	// The text view is made the focus before the window is shown, so keys reach it as soon as the
	// window is active.
	text->MakeFocus(true);
	first->Unlock();
	Framed(first);
	auto* second = new BWindow(BRect(500, 80, 799, 199), "Second", B_TITLED_WINDOW, 0);
	Framed(second);
	// The second window has to hold the focus first, or the click below would have nothing to
	// change.
	ASSERT_TRUE(WaitUntil(second, [&] { return second->IsActive(); }));

	// 150,120 lies in the first window only; the second starts at 500.
	Xdotool({"mousemove", "150", "120", "click", "1"});
	// The keys are typed only after this, since until then they could still go to the second
	// window.
	ASSERT_TRUE(WaitUntil(first, [&] { return first->IsActive(); }));
	EXPECT_TRUE(WaitUntil(second, [&] { return !second->IsActive(); }));
	Xdotool({"type", "--delay", "1", "abc"});
	EXPECT_TRUE(WaitUntil(first, [&] { return std::string(text->Text()) == "abc"; }))
		<< text->Text();
}

TEST_F(X11ManagedWindowTest, APopUpMenuOpensAtTheScreenPlaceAsked)
{
	auto* window = new BWindow(BRect(300, 200, 599, 399), "Owner", B_TITLED_WINDOW, 0);
	Framed(window);
	auto* menu = new BPopUpMenu("Choices", false, false);
	menu->AddItem(new BMenuItem("One", new BMessage('one_')));
	menu->AddItem(new BMenuItem("Two", new BMessage('two_')));
	// The menu deletes itself once it has closed, so the case never deletes it.
	menu->SetAsyncAutoDestruct(true);
	BPoint where(420, 260);
	ASSERT_TRUE(window->Lock());
	// The last argument makes the call return at once. Otherwise this thread would sit in Go()
	// with the window locked and could never click the item.
	menu->Go(where, false, false, true);
	window->Unlock();
	// The menu's window is found by the name given to the menu.
	BWindow* shown = layer::WaitForWindow("Choices");
	ASSERT_NE(shown, nullptr);
	ASSERT_TRUE(layer::SyncWindow(shown));
	::Window xid = ::Window(layer::NativeWindowHandle(shown));
	ASSERT_NE(xid, 0u);
	EXPECT_EQ(fManager.ContentOrigin(xid), where);
	EXPECT_EQ(FrameOf(shown).LeftTop(), where);
	// The menu is the display's own: no frame around it.
	EXPECT_TRUE(fManager.Property(xid, "_NET_FRAME_EXTENTS").empty());
	// Taken while the window is alive: after the click the pointer may be stale, but a messenger
	// can still be asked.
	const BMessenger alive(shown);
	ASSERT_TRUE(shown->Lock());
	// The item's frame is relative to the menu, whose corner is at `where`, so adding the two
	// gives the place on the screen.
	BRect two = menu->ItemAt(1)->Frame();
	shown->Unlock();
	Xdotool({"mousemove", Int(where.x + (two.left + two.right) / 2),
		Int(where.y + (two.top + two.bottom) / 2), "click", "1"});
	EXPECT_TRUE(layer::WaitForWindowGone(alive));
}

namespace {

// Fills its window and counts the clicks that reach it, which shows which of two windows the
// server gave a click to.
class ClickCounter : public BView {
public:
	explicit ClickCounter(BRect frame)
		:
		BView(frame, "counter", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
	}

	void MouseDown(BPoint) override { fClicks++; }

	int32 fClicks = 0;
};

}  // namespace

TEST_F(X11ManagedWindowTest, ThePanelIsADockAndLeavesThePointerToOtherWindows)
{
	// The panel's window: borderless, over every window and workspace, never focused.
	auto* panel = new BWindow(BRect(900, 0, 1000, 21), "Deskbar", B_NO_BORDER_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL, B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE
			| B_NOT_RESIZABLE | B_NOT_MINIMIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK,
		B_ALL_WORKSPACES);
	auto* inPanel = new ClickCounter(panel->Bounds());
	panel->AddChild(inPanel);
	// Recorded and shown by hand instead of through Framed(), so nothing here waits for a frame.
	fWindows.push_back(panel);
	panel->Show();
	ASSERT_TRUE(layer::SyncWindow(panel));
	::Window panelId = ::Window(layer::NativeWindowHandle(panel));
	::Display* x = fManager.XDisplay();
	XWindowAttributes attributes = {};
	ASSERT_NE(XGetWindowAttributes(x, panelId, &attributes), 0);
	// An override-redirect window would bypass the manager; the panel must be one the manager
	// handles, known to it by its type.
	EXPECT_FALSE(attributes.override_redirect);
	std::vector<long> type = fManager.Property(panelId, "_NET_WM_WINDOW_TYPE");
	// The property's values come as longs, so the single entry is turned back into an Atom to
	// compare it.
	ASSERT_EQ(type.size(), 1u);
	EXPECT_EQ(Atom(type[0]), XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False));

	auto* other = new BWindow(BRect(100, 100, 399, 299), "Other", B_TITLED_WINDOW, 0);
	auto* inOther = new ClickCounter(other->Bounds());
	other->AddChild(inOther);
	Framed(other);
	auto deadline = Clock::now() + std::chrono::seconds(10);
	// The panel was shown without waiting for the manager, so its final place is awaited before
	// the clicks depend on it.
	while (fManager.ContentOrigin(panelId) != BPoint(900, 0) && Clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	EXPECT_EQ(fManager.ContentOrigin(panelId), BPoint(900, 0));
	// 200,200 is inside the other window and far from the panel, which covers only 900 to 1000 by
	// 0 to 21.
	Xdotool({"mousemove", "200", "200", "click", "1"});
	EXPECT_TRUE(WaitUntil(other, [&] { return inOther->fClicks == 1; }));
	Xdotool({"mousemove", "950", "10", "click", "1"});
	EXPECT_TRUE(WaitUntil(panel, [&] { return inPanel->fClicks == 1; }));
	// The count is still 1: the click on the panel did not reach the other window as well.
	EXPECT_TRUE(WaitUntil(other, [&] { return inOther->fClicks == 1; }));
}

TEST_F(X11ManagedWindowTest, AModalAlertStaysAboveTheWindowsOfItsApplication)
{
	auto* window = new BWindow(BRect(100, 100, 499, 399), "Editor", B_TITLED_WINDOW, 0);
	::Window editor = Framed(window);
	// Ends at 249 down, so the click at 450,350 below hits the editor and not the alert.
	auto* modal = new BWindow(BRect(150, 150, 459, 249), "", B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE);
	::Window alert = Framed(modal);
	::Display* x = fManager.XDisplay();
	::Window transientFor = 0;
	EXPECT_NE(XGetTransientForHint(x, alert, &transientFor), 0);
	// Being transient for the root window stands for the whole application's group, not for one
	// owner.
	EXPECT_EQ(transientFor, DefaultRootWindow(x));
	// A click on the editor raises it, but not above the question it waits for.
	Xdotool({"mousemove", "450", "350", "click", "1"});
	// The manager lists its windows from the bottom up, so a later place means higher. A window
	// not in the list counts as a failure, not as being below.
	auto above = [&] {
		std::vector<long> stacking = fManager.Property(DefaultRootWindow(x),
			"_NET_CLIENT_LIST_STACKING");
		auto editorAt = std::find(stacking.begin(), stacking.end(), long(editor));
		auto alertAt = std::find(stacking.begin(), stacking.end(), long(alert));
		return editorAt != stacking.end() && alertAt != stacking.end() && alertAt > editorAt;
	};
	// The order is read just once, so the manager has to be synced with first.
	ASSERT_TRUE(fManager.Sync());
	EXPECT_TRUE(above());
}

namespace {

const uint32 kMsgCopy = 'Copy';

// A window with a bar of "File" (with a "Recent" submenu) and "Edit" menus that counts the
// "Copy" chosen from "Edit".
class BarWindow : public BWindow {
public:
	BarWindow()
		:
		BWindow(BRect(200, 150, 599, 449), "Bar", B_TITLED_WINDOW, 0)
	{
		fBar = new BMenuBar(BRect(0, 0, 32767, 15), "bar");
		// The order matters to the cases: "Recent" is the second item of "File", reached with two
		// Downs, and "Edit" is the bar's submenu 1.
		auto* file = new BMenu("File");
		file->AddItem(new BMenuItem("Save", new BMessage('Save')));
		auto* recent = new BMenu("Recent");
		recent->AddItem(new BMenuItem("One", new BMessage('One_')));
		file->AddItem(recent);
		fBar->AddItem(file);
		auto* edit = new BMenu("Edit");
		// No target is set, so the chosen item's message comes to the window that holds the bar.
		edit->AddItem(new BMenuItem("Copy", new BMessage(kMsgCopy)));
		fBar->AddItem(edit);
		AddChild(fBar);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMsgCopy)
			fCopies++;
		else
			BWindow::MessageReceived(message);
	}

	// The middle of a title of the bar, in the window.
	BPoint Title(const char* title)
	{
		// The bar starts at 0,0 of the window, so an item's frame in the bar is also its place in
		// the window; callers add the content's origin. The title must be one in the bar.
		BRect frame;
		if (Lock()) {
			frame = fBar->FindItem(title)->Frame();
			Unlock();
		}
		return BPoint(floorf((frame.left + frame.right) / 2),
			floorf((frame.top + frame.bottom) / 2));
	}

	BMenuBar* fBar;
	// Counted in the window's thread and read from the test's, hence atomic.
	std::atomic<int32> fCopies{0};
};

}  // namespace

TEST_F(X11ManagedWindowTest, PassingOverAnotherTitleSwitchesMenusWhileTheMenuHoldsThePointer)
{
	auto* window = new BarWindow;
	BPoint origin = fManager.ContentOrigin(Framed(window));
	BPoint fileTitle = origin + window->Title("File");
	BPoint editTitle = origin + window->Title("Edit");
	// Waits until `title` alone is open and holds the pointer; the menu open before is
	// watched by messenger, since the next one may take its address.
	BMessenger open;
	auto openAlone = [&](const char* title) {
		BWindow* menu = layer::WaitForWindow(title);
		EXPECT_NE(menu, nullptr) << title;
		// A messenger that was never set, or whose menu has closed, is not valid, so the first
		// menu of each round has nothing to wait for.
		if (open.IsValid()) {
			EXPECT_TRUE(layer::WaitForWindowGone(open)) << "before " << title;
		}
		if (menu != nullptr) {
			EXPECT_TRUE(layer::SyncWindow(menu));
		}
		// Replaced only after the old menu is gone, so the next call watches this one.
		open = BMessenger(menu);
		return menu;
	};

	// Click "File", pass over "Edit" and back: each title's menu in turn, and the last one
	// still holds the pointer, so a click far from every window closes it.
	MoveTo(fileTitle, true);
	ASSERT_NE(openAlone("File"), nullptr);
	// No click here: the open menu holds the pointer, and passing over the title is enough to
	// switch.
	MoveTo(editTitle, false);
	ASSERT_NE(openAlone("Edit"), nullptr);
	MoveTo(fileTitle, false);
	ASSERT_NE(openAlone("File"), nullptr);
	MoveTo(BPoint(900, 700), true);
	EXPECT_TRUE(layer::WaitForWindowGone(open));

	// Switched to by the pointer, the menu's item is chosen with a click.
	MoveTo(fileTitle, true);
	ASSERT_NE(openAlone("File"), nullptr);
	MoveTo(editTitle, false);
	BWindow* edit = openAlone("Edit");
	ASSERT_NE(edit, nullptr);
	ASSERT_TRUE(edit->Lock());
	BPoint editAt = edit->Frame().LeftTop();
	// Read with the menu's window locked; the frame is relative to that window's corner, taken
	// just before.
	BRect copy = window->fBar->SubmenuAt(1)->ItemAt(0)->Frame();
	edit->Unlock();
	BPoint copyAt = editAt + BPoint(floorf((copy.left + copy.right) / 2),
		floorf((copy.top + copy.bottom) / 2));
	MoveTo(copyAt, true);
	EXPECT_TRUE(layer::WaitForWindowGone(open));
	EXPECT_TRUE(WaitUntil(window, [&] { return window->fCopies == 1; }));

	// The same with the button held from the press on "File" to the release on "Copy".
	MoveTo(fileTitle, false);
	// Press and release are separate xdotool runs; the server keeps the button down between them
	// while the pointer moves.
	Xdotool({"mousedown", "1"});
	ASSERT_NE(openAlone("File"), nullptr);
	MoveTo(editTitle, false);
	ASSERT_NE(openAlone("Edit"), nullptr);
	// `copyAt` still fits, as the window has not moved and "Edit" opens in the same place. The
	// pointer must be there before the release, which makes the choice.
	MoveTo(copyAt, false);
	Xdotool({"mouseup", "1"});
	EXPECT_TRUE(layer::WaitForWindowGone(open));
	EXPECT_TRUE(WaitUntil(window, [&] { return window->fCopies == 2; }));
}

TEST_F(X11ManagedWindowTest, TheKeysWorkTheOpenMenuWhileItsWindowKeepsTheFocus)
{
	auto* window = new BarWindow;
	BPoint origin = fManager.ContentOrigin(Framed(window));
	MoveTo(origin + window->Title("File"), true);
	BWindow* file = layer::WaitForWindow("File");
	ASSERT_NE(file, nullptr);
	ASSERT_TRUE(layer::SyncWindow(file));
	BMessenger fileMenu(file);
	// Left closes the submenu that right opened, and the menu it hung from holds the pointer
	// again: a click far from every window closes it.
	Xdotool({"key", "Down", "Down", "Right"});
	BWindow* recent = layer::WaitForWindow("Recent");
	ASSERT_NE(recent, nullptr);
	ASSERT_TRUE(layer::SyncWindow(recent));
	BMessenger recentMenu(recent);
	Xdotool({"key", "Left"});
	EXPECT_TRUE(layer::WaitForWindowGone(recentMenu));
	// Lets the "File" menu deal with its submenu's closing before the click that it has to catch.
	ASSERT_TRUE(layer::SyncWindow(file));
	EXPECT_TRUE(fileMenu.IsValid());
	MoveTo(BPoint(900, 700), true);
	EXPECT_TRUE(layer::WaitForWindowGone(fileMenu));

	// The next title's menu opens at its first item, which Enter chooses.
	MoveTo(origin + window->Title("File"), true);
	file = layer::WaitForWindow("File");
	ASSERT_NE(file, nullptr);
	ASSERT_TRUE(layer::SyncWindow(file));
	fileMenu = BMessenger(file);
	// Down selects "Save", which has no submenu, so Right moves on to the next title.
	Xdotool({"key", "Down", "Right"});
	BWindow* edit = layer::WaitForWindow("Edit");
	ASSERT_NE(edit, nullptr);
	EXPECT_TRUE(layer::WaitForWindowGone(fileMenu));
	ASSERT_TRUE(layer::SyncWindow(edit));
	BMessenger editMenu(edit);
	// No Down is sent first: "Copy" is chosen only if the menu opened with its first item
	// selected.
	Xdotool({"key", "Return"});
	EXPECT_TRUE(layer::WaitForWindowGone(editMenu));
	EXPECT_TRUE(WaitUntil(window, [&] { return window->fCopies == 1; }));
}

TEST_F(X11ManagedWindowTest, AnAlertOpensCentredOverTheWindowThatShowsIt)
{
	auto* owner = new AlertOwnerWindow(BRect(80, 120, 479, 419));
	::Window ownerId = Framed(owner);
	// Posted, so the owner opens the alert from its own thread and this one is free to wait for
	// it.
	owner->PostMessage(kMsgShowAlert);
	BWindow* alert = layer::WaitForWindow("Placed");
	ASSERT_NE(alert, nullptr);
	// The case did not make this window, so it is added by hand for TearDown to close.
	fWindows.push_back(alert);
	ASSERT_TRUE(layer::SyncWindow(alert));
	::Window alertId = ::Window(layer::NativeWindowHandle(alert));
	orv_test::FrameExtents extents;
	ASSERT_TRUE(fManager.WaitForFrame(alertId, &extents));
	BRect alertFrame = FrameOf(alert);
	BPoint ownerAt = fManager.ContentOrigin(ownerId);
	BPoint alertAt = fManager.ContentOrigin(alertId);
	// The owner's middle is 80 + 199.5 = 279.5 across and 120 + 149.5 = 269.5 down. Windows sit on
	// whole pixels, so up to one pixel of difference is allowed.
	EXPECT_NEAR(alertAt.x + alertFrame.Width() / 2, ownerAt.x + 399 / 2.0f, 1);
	EXPECT_NEAR(alertAt.y + alertFrame.Height() / 2, ownerAt.y + 299 / 2.0f, 1);
}
