/*
 * Checks on an Xvfb server, with no window manager started, what the layer's windows tell the
 * server and what they take from it. The fixture opens an X connection of its own beside the
 * layer's. A case shows a window through the layer, finds it again by its title over that second
 * connection, and reads its properties as another client would. The two connections are not in
 * step, so changes are polled for until a deadline. Keys and moves go the other way, from outside
 * into the window.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Clipboard.h"
#include "DisplayServer.h"
#include "InputDefs.h"
#include "InterfaceTesting.h"
#include "Message.h"
#include "TextView.h"
#include "Window.h"
#include "WindowManager.h"

// After everything else: the X headers define macros such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

using orv_test::WindowProperty;

namespace {

using Clock = std::chrono::steady_clock;

using orv_test::FindProgram;

// The client window of ours whose name is `title`.
::Window FindByName(::Display* display, ::Window parent, const char* title)
{
	::Window root;
	::Window up;
	::Window* children = nullptr;
	unsigned int count = 0;
	if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
		return 0;
	::Window found = 0;
	// Goes depth first and stops at the first match: a child's own name is tried before its
	// descendants. 0 means that nothing below `parent` has the title.
	for (unsigned int i = 0; i < count && found == 0; i++) {
		char* name = nullptr;
		if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
			if (strcmp(name, title) == 0)
				found = children[i];
			XFree(name);
		}
		if (found == 0)
			found = FindByName(display, children[i], title);
	}
	// The list belongs to the caller after XQueryTree, also when a match ended the loop early.
	if (children != nullptr)
		XFree(children);
	return found;
}

// Holds the server, the test's own connection to it and the windows to close. Titles must differ
// within a case, since Shown() finds a window by its title.
class X11WindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The layer keeps one display connection per process, and each case has its own
		// server, so a case runs in a process of its own (as ctest runs them).
		static bool sUsed = false;
		if (sUsed)
			GTEST_SKIP() << "the process already used its display; run the case alone";
		sUsed = true;
		if (FindProgram("Xvfb").empty())
			GTEST_SKIP() << "no Xvfb installed";
		// The server ends with its last client, the layer's own connection, at exit: ended
		// before, it would leave that connection broken and never freed.
		ASSERT_TRUE(fServer.Start(200, "800x600x24", true)) << "Xvfb did not start";
		fDisplayName = fServer.Name();
		setenv("DISPLAY", fDisplayName.c_str(), 1);
		// Tries for about two seconds, 200 times 10 ms, as the server may not take connections at
		// once.
		for (int tries = 0; tries < 200 && fDisplay == nullptr; tries++) {
			fDisplay = XOpenDisplay(fDisplayName.c_str());
			if (fDisplay == nullptr)
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		ASSERT_NE(fDisplay, nullptr);
		ASSERT_FALSE(layer::IsHeadlessDisplay());
		fServer.LeaveToLastClient();
	}

	void TearDown() override
	{
		// The windows go first, while the server is still there; then the test's own connection is
		// closed.
		for (BWindow* window : fWindows) {
			if (layer::WindowExists(window) && window->Lock())
				window->Quit();
		}
		if (fDisplay != nullptr)
			XCloseDisplay(fDisplay);
	}

	::Window Shown(BWindow* window)
	{
		fWindows.push_back(window);
		window->Show();
		EXPECT_TRUE(layer::SyncWindow(window));
		::Window found = 0;
		auto deadline = Clock::now() + std::chrono::seconds(10);
		// Gives 0 when the window has not turned up after ten seconds, so callers check the result
		// before they use it.
		while (found == 0 && Clock::now() < deadline) {
			found = FindByName(fDisplay, DefaultRootWindow(fDisplay), window->Title());
			if (found == 0)
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return found;
	}

	// False makes the server create a name it does not know yet, so a comparison never runs
	// against None.
	Atom GetAtom(const char* name) { return XInternAtom(fDisplay, name, False); }

	std::string fDisplayName;
	orv_test::DisplayServer fServer;
	::Display* fDisplay = nullptr;
	std::vector<BWindow*> fWindows;
};

}  // namespace

TEST_F(X11WindowTest, WindowsCarryTheirHintsToTheWindowManager)
{
	::Window modal = Shown(new BWindow(BRect(50, 50, 249, 149), "Modal ÄÖ", B_MODAL_WINDOW,
		B_NOT_RESIZABLE));
	ASSERT_NE(modal, 0u);
	std::vector<long> type = WindowProperty(fDisplay, modal, "_NET_WM_WINDOW_TYPE");
	ASSERT_EQ(type.size(), 1u);
	EXPECT_EQ(Atom(type[0]), GetAtom("_NET_WM_WINDOW_TYPE_DIALOG"));
	std::vector<long> state = WindowProperty(fDisplay, modal, "_NET_WM_STATE");
	EXPECT_NE(std::find(state.begin(), state.end(), long(GetAtom("_NET_WM_STATE_MODAL"))),
		state.end());
	XSizeHints hints = {};
	long supplied = 0;
	ASSERT_NE(XGetWMNormalHints(fDisplay, modal, &hints, &supplied), 0);
	// 50 to 249 is 200 pixels. A window that cannot be resized says so by giving the same smallest
	// and largest size.
	EXPECT_EQ(hints.min_width, 200);
	EXPECT_EQ(hints.max_width, 200);
	EXPECT_EQ(hints.min_height, 100);
	EXPECT_EQ(hints.max_height, 100);

	auto* borderless = new BWindow(BRect(80, 180, 380, 340), "Orvane_NextWin",
		B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	ASSERT_TRUE(borderless->Lock());
	// Bit 0 of the mask is the first workspace, which the desktop property below numbers 0. It is
	// set before the window is shown.
	borderless->SetWorkspaces(1u << 0);
	borderless->Unlock();
	::Window plain = Shown(borderless);
	ASSERT_NE(plain, 0u);
	std::vector<long> motif = WindowProperty(fDisplay, plain, "_MOTIF_WM_HINTS");
	ASSERT_EQ(motif.size(), 5u);
	// The third value holds the decorations; 0 asks the manager for none.
	EXPECT_EQ(motif[2], 0);
	std::vector<long> desktop = WindowProperty(fDisplay, plain, "_NET_WM_DESKTOP");
	ASSERT_EQ(desktop.size(), 1u);
	EXPECT_EQ(desktop[0], 0);

	::Window floating = Shown(new BWindow(BRect(10, 10, 110, 60), "TD_DATUM",
		B_FLOATING_WINDOW, B_NOT_RESIZABLE | B_AVOID_FRONT));
	ASSERT_NE(floating, 0u);
	type = WindowProperty(fDisplay, floating, "_NET_WM_WINDOW_TYPE");
	ASSERT_EQ(type.size(), 1u);
	EXPECT_EQ(Atom(type[0]), GetAtom("_NET_WM_WINDOW_TYPE_UTILITY"));
}

TEST_F(X11WindowTest, ASubsetWindowBelongsToItsOwnerAndStaysAboveIt)
{
	auto* editor = new BWindow(BRect(50, 50, 449, 249), "Editor", B_TITLED_WINDOW, 0);
	::Window owner = Shown(editor);
	ASSERT_NE(owner, 0u);
	auto* picker = new BWindow(BRect(60, 60, 330, 130), "Picker", B_FLOATING_WINDOW_LOOK,
		B_MODAL_SUBSET_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AVOID_FRONT);
	ASSERT_TRUE(editor->Lock());
	// Joined before the picker is shown, so the owner is already known when its X window is looked
	// at below.
	EXPECT_EQ(picker->AddToSubset(editor), B_OK);
	// A window cannot belong to itself.
	EXPECT_EQ(picker->AddToSubset(picker), B_BAD_VALUE);
	editor->Unlock();
	::Window owned = Shown(picker);
	ASSERT_NE(owned, 0u);
	::Window transientFor = 0;
	ASSERT_NE(XGetTransientForHint(fDisplay, owned, &transientFor), 0);
	EXPECT_EQ(transientFor, owner);
	std::vector<long> state = WindowProperty(fDisplay, owned, "_NET_WM_STATE");
	EXPECT_NE(std::find(state.begin(), state.end(), long(GetAtom("_NET_WM_STATE_MODAL"))),
		state.end());
	// B_AVOID_FRONT must not put the picker below other windows, as it has to stay above its
	// owner.
	EXPECT_EQ(std::find(state.begin(), state.end(), long(GetAtom("_NET_WM_STATE_BELOW"))),
		state.end());

	ASSERT_TRUE(picker->Lock());
	EXPECT_EQ(picker->RemoveFromSubset(editor), B_OK);
	picker->Unlock();
	// The display thread sends the change on its own connection: wait until the server has it.
	bool released = false;
	auto deadline = Clock::now() + std::chrono::seconds(10);
	while (!released && Clock::now() < deadline) {
		ASSERT_TRUE(layer::SyncWindow(picker, 100000));
		XSync(fDisplay, False);
		// The call gives 0 once the property is gone, which is how the end of the ownership shows
		// on the server.
		released = XGetTransientForHint(fDisplay, owned, &transientFor) == 0;
	}
	EXPECT_TRUE(released);
}

TEST_F(X11WindowTest, TypedKeysAndTheClipboardGoThroughTheDisplay)
{
	std::string xdotool = FindProgram("xdotool");
	if (xdotool.empty())
		GTEST_SKIP() << "no xdotool installed to type through the display";
	auto* window = new BWindow(BRect(100, 100, 399, 199), "Typing", B_TITLED_WINDOW, 0);
	auto* text = new BTextView(window->Bounds(), "text", window->Bounds().InsetByCopy(2, 2),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(text);
	ASSERT_TRUE(window->Lock());
	text->MakeFocus(true);
	window->Unlock();
	::Window xid = Shown(window);
	ASSERT_NE(xid, 0u);
	// The click at 200,150 lands in the text view, which fills the window but for a margin of 2,
	// and the typing follows in the same run.
	pid_t typist = orv_test::SpawnProgram({xdotool, "mousemove", "200", "150", "click", "1",
		"type", "--delay", "1", "Hi there"}, {fServer.Environment()}, nullptr);
	ASSERT_GT(typist, 0);
	int status = 0;
	ASSERT_EQ(waitpid(typist, &status, 0), typist);
	std::string typed;
	auto deadline = Clock::now() + std::chrono::seconds(10);
	while (typed != "Hi there" && Clock::now() < deadline) {
		// Takes the place of a sleep: each round lets the window handle what has come in, then
		// copies the text under the lock.
		layer::SyncWindow(window, 100000);
		ASSERT_TRUE(window->Lock());
		typed = text->Text();
		window->Unlock();
	}
	EXPECT_EQ(typed, "Hi there");

	// Copying makes the process the owner of the desktop's CLIPBOARD selection.
	ASSERT_TRUE(window->Lock());
	text->SelectAll();
	text->Copy(be_clipboard);
	window->Unlock();
	::Window owner = None;
	deadline = Clock::now() + std::chrono::seconds(5);
	// The copy may reach the server after Copy() has returned, so the owner is asked for until
	// there is one.
	while (owner == None && Clock::now() < deadline) {
		owner = XGetSelectionOwner(fDisplay, GetAtom("CLIPBOARD"));
		if (owner == None)
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_NE(owner, None);
}

TEST_F(X11WindowTest, AMoveByAnotherClientReachesTheWindowWhileItsThreadsAskTheServer)
{
	auto* window = new BWindow(BRect(100, 100, 299, 199), "Moved", B_TITLED_WINDOW, 0);
	::Window xid = Shown(window);
	ASSERT_NE(xid, 0u);
	// Another client moves the window while this process keeps asking the server for the
	// workspaces from a thread of its own: the move's event may come in with an answer.
	XMoveWindow(fDisplay, xid, 321, 123);
	// Xlib keeps requests in a buffer; without the flush the move might never leave this process
	// while the loop runs.
	XFlush(fDisplay);
	float left = 0;
	auto deadline = Clock::now() + std::chrono::seconds(10);
	// There is no sleep, as the steady questions to the server are the point. The window starts at
	// 100, so only the outside move can make `left` 321.
	while (left != 321 && Clock::now() < deadline) {
		EXPECT_GE(count_workspaces(), 1);
		ASSERT_TRUE(window->Lock());
		left = window->Frame().left;
		window->Unlock();
	}
	EXPECT_EQ(left, 321);
}
