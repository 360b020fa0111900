/*
 * Opens the watcher's own window on a headless display and checks its geometry, its popup menu,
 * what it stores and what it reports to the looper that opened it. The fixture supplies an
 * application and an Opener; Open and Close frame each test. The window runs in its own thread, so
 * a test locks it to look inside and must unlock it before Close, or the quit message could never
 * be handled. Settings outlast a window, which is how one test checks that the next window finds
 * the position of the last.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Application.h"
#include "EventLView.h"
#include "EventXWindow.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "Looper.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "Messenger.h"
#include "Prefs.h"
#include "WatcherTestSupport.h"

namespace {

// Records what the window sends its opener.
class Opener : public BLooper {
public:
	Opener() : BLooper("opener") {}
	void MessageReceived(BMessage* message) override
	{
		fReceived.push_back(message->what);
		// Passed on so that messages unknown to the class still get the default treatment,
		// including the answer to a sender that waits for one.
		BLooper::MessageReceived(message);
	}
	// Filled in the looper's thread; lock the looper before reading it from a test.
	std::vector<uint32> fReceived;
};

class EventXWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		// The application object has to exist before the looper and the windows are created.
		fApp = std::make_unique<BApplication>("application/x-vnd.Orvane-TestHost");
		fOpener = new Opener;
		fOpener->Run();
	}

	void TearDown() override
	{
		// Quit must be called with the looper locked and also deletes it, so neither Unlock nor
		// delete may follow. fApp is destroyed later, with the fixture.
		if (fOpener->Lock())
			fOpener->Quit();
	}

	EventXWindow* Open()
	{
		// The rectangle measures 400 - 55 = 345 by 130 - 50 = 80. The size is what the tests find
		// again, while the corner (55, 50) gives way to the one from the settings.
		auto* window = new EventXWindow(BRect(55, 50, 400, 130), new BMessenger(fOpener),
			nullptr);
		layer::SyncWindow(window);
		return window;
	}

	void Close(EventXWindow* window)
	{
		window->PostMessage(B_QUIT_REQUESTED);
		// The window deletes itself when it quits, so the pointer is good for nothing but this
		// comparison, and callers must not use it after Close.
		ASSERT_TRUE(layer::WaitForWindowGone(window));
	}

	std::unique_ptr<BApplication> fApp;
	Opener* fOpener;
};

}  // namespace

TEST_F(EventXWindowTest, WithoutSettingsTheWindowOpensAt100And345By80)
{
	EventXWindow* window = Open();
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Event-DaemonWin");
	EXPECT_EQ(window->Frame().LeftTop(), BPoint(100, 100));
	// The default settings rectangle is just 415 - 100 = 315 wide and 329 - 100 = 229 high, so the
	// window takes its position from there but not its size.
	EXPECT_EQ(window->Bounds().Width(), 345);
	EXPECT_EQ(window->Bounds().Height(), 80);
	EXPECT_NE(window->FindView("bview"), nullptr);
	EXPECT_NE(window->FindView("inWin"), nullptr);
	EXPECT_NE(window->FindView("quit"), nullptr);
	// Opened as a tool of a running watcher it has nothing to warn of.
	EXPECT_EQ(window->FindView("notWatching"), nullptr);
	window->Unlock();
	Close(window);
}

TEST_F(EventXWindowTest, TheNextWindowOpensWhereTheLastOneWasMoved)
{
	EventXWindow* window = Open();
	ASSERT_TRUE(window->Lock());
	window->MoveTo(300, 200);
	window->Unlock();
	Close(window);
	// Loaded after Close has seen the window go, because the position is written by then.
	Prefs prefs;
	EXPECT_EQ(prefs.fPrefsRect.LeftTop(), BPoint(300, 200));
	EventXWindow* next = Open();
	ASSERT_TRUE(next->Lock());
	EXPECT_EQ(next->Frame().LeftTop(), BPoint(300, 200));
	EXPECT_EQ(next->Bounds().Width(), 345);
	next->Unlock();
	Close(next);
}

TEST_F(EventXWindowTest, ResizingIsHeldTo345To600By80To215)
{
	EventXWindow* window = Open();
	ASSERT_TRUE(window->Lock());
	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	EXPECT_EQ(minWidth, 345);
	EXPECT_EQ(maxWidth, 600);
	EXPECT_EQ(minHeight, 80);
	EXPECT_EQ(maxHeight, 215);
	// ResizeTo is held to the limits as well: 1000 by 1000 ends at the upper ones, 10 by 10 at the
	// lower ones.
	window->ResizeTo(1000, 1000);
	EXPECT_EQ(window->Bounds().Width(), 600);
	EXPECT_EQ(window->Bounds().Height(), 215);
	window->ResizeTo(10, 10);
	EXPECT_EQ(window->Bounds().Width(), 345);
	EXPECT_EQ(window->Bounds().Height(), 80);
	window->Unlock();
	Close(window);
}

TEST_F(EventXWindowTest, QuitAndRemovePassTheMessageOnAndTheCloseTellsTheOpener)
{
	EventXWindow* window = Open();
	window->PostMessage(kMsgRemove);
	ASSERT_TRUE(layer::WaitForWindowGone(window));
	// A round trip behind the window's messages: the opener has handled them when it returns.
	BMessage sync('sync'), reply;
	BMessenger(fOpener).SendMessage(&sync, &reply);
	ASSERT_TRUE(fOpener->Lock());
	std::vector<uint32> received = fOpener->fReceived;
	fOpener->Unlock();
	// At least two, not exactly two, because the opener also records the 'sync' message. The order
	// matters: the request is passed on first, then the notice of the close.
	ASSERT_GE(received.size(), 2u);
	EXPECT_EQ(received[0], kMsgRemove);
	EXPECT_EQ(received[1], uint32('Ervq'));
}

TEST_F(EventXWindowTest, TheMenuSquareHasTheWholePopupAndDeliversToTheWindow)
{
	EventXWindow* window = Open();
	ASSERT_TRUE(window->Lock());
	auto* square = dynamic_cast<EventLView*>(window->FindView("inWin"));
	ASSERT_NE(square, nullptr);
	EXPECT_EQ(square->Frame(), BRect(10, 4, 30, 24));
	ASSERT_NE(square->PopUp(), nullptr);
	EXPECT_EQ(square->PopUp()->CountItems(), 16);
	BMenuItem* remove = square->PopUp()->FindItem(kMsgRemove);
	ASSERT_NE(remove, nullptr);
	BLooper* looper = nullptr;
	remove->Target(&looper);
	// The item must aim at the window itself, since that is where the menu's choices are handled
	// when there is no replicant.
	EXPECT_EQ(looper, window);
	window->Unlock();
	Close(window);
}

TEST_F(EventXWindowTest, UseNoiseInTheOwnWindowIsStoredAndMarked)
{
	EventXWindow* window = Open();
	ASSERT_TRUE(window->Lock());
	EXPECT_TRUE(dynamic_cast<EventLView*>(window->FindView("inWin"))->PopUp()
		->FindItem(kMsgNoise)->IsMarked());
	window->Unlock();
	window->PostMessage(kMsgNoise);
	// The posted message is handled in the window's thread; without this wait the settings could
	// be read before the change is stored.
	layer::SyncWindow(window);
	Prefs prefs;
	EXPECT_FALSE(prefs.fUseSound);
	ASSERT_TRUE(window->Lock());
	auto* square = dynamic_cast<EventLView*>(window->FindView("inWin"));
	EXPECT_FALSE(square->PopUp()->FindItem(kMsgNoise)->IsMarked());
	window->Unlock();
	Close(window);
}
