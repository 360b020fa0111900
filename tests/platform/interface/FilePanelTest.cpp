/*
 * Drives save panels as a user would, by clicking their buttons by view name, and checks the
 * messages that reach a recorder. Covered are the default answer, a message and target set by the
 * caller, cancelling, and the question asked before a file is replaced. The panel and the question
 * are windows of their own, so a test syncs or waits for a window before it looks at it. The tests
 * share a folder that SetUp() makes sure of.
 */
#include <gtest/gtest.h>

#include <string>

#include "Alert.h"
#include "AppDefs.h"
#include "Button.h"
#include "Messenger.h"
#include "Directory.h"
#include "EntryRef.h"
#include "File.h"
#include "FilePanel.h"
#include "FilePanelWindow.h"
#include "InterfaceTestSupport.h"
#include "InterfaceTesting.h"
#include "TextView.h"
#include "Window.h"

namespace {

const uint32 kMsgSaved = FourCC("MySv");

class FilePanelTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		// SetUp() runs before each test, so the folder may already be there.
		ASSERT_EQ(create_directory("/boot/home/events", 0755), B_OK);
	}

	// Works out the view's centre in window coordinates under the lock and releases it before the
	// click, so that the window's thread can handle the event. A failed assertion ends only this
	// helper, not the test.
	static void Click(BWindow* window, const char* viewName)
	{
		ASSERT_TRUE(window->Lock());
		BView* view = window->FindView(viewName);
		ASSERT_NE(view, nullptr) << viewName;
		BRect frame = window->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
		window->Unlock();
		layer::SendClick(window, BPoint(floorf((frame.left + frame.right) / 2),
			floorf((frame.top + frame.bottom) / 2)));
	}
};

}  // namespace

TEST_F(FilePanelTest, SaveAnswersWithTheFolderAndTheName)
{
	RecorderHolder recorder;
	BMessenger target(recorder.get());
	BFilePanel panel(B_SAVE_PANEL, &target, nullptr, 0, false, nullptr, nullptr, false, true);
	panel.SetPanelDirectory("/boot/home/events");
	panel.SetSaveText("Dentist");
	panel.Show();
	ASSERT_TRUE(panel.IsShowing());
	ASSERT_TRUE(layer::SyncWindow(panel.Window()));
	Click(panel.Window(), "save");
	ASSERT_TRUE(recorder->WaitFor(B_SAVE_REQUESTED));
	BMessage answer = recorder->Get(B_SAVE_REQUESTED);
	entry_ref directory;
	ASSERT_EQ(answer.FindRef("directory", &directory), B_OK);
	EXPECT_STREQ(directory.Path(), "/boot/home/events");
	EXPECT_STREQ(answer.GetString("name", ""), "Dentist");
	ASSERT_TRUE(layer::SyncWindow(panel.Window()));
	// The last constructor argument asks the panel to hide when done, so saving closes it.
	EXPECT_FALSE(panel.IsShowing());
}

TEST_F(FilePanelTest, TheGivenMessageAndTargetAreUsedAndCancelSaysSo)
{
	RecorderHolder recorder;
	BFilePanel panel(B_SAVE_PANEL);
	panel.SetTarget(BMessenger(recorder.get()));
	BMessage message(kMsgSaved);
	message.AddInt32("extra", 7);
	panel.SetMessage(&message);
	panel.SetHideWhenDone(false);
	panel.SetPanelDirectory("/boot/home/no such folder");
	entry_ref directory;
	panel.GetPanelDirectory(&directory);
	// The folder asked for doesn't exist, and the panel reports the home folder instead.
	EXPECT_STREQ(directory.Path(), "/boot/home");
	panel.SetSaveText("Birthday");
	panel.Show();
	ASSERT_TRUE(layer::SyncWindow(panel.Window()));
	Click(panel.Window(), "save");
	ASSERT_TRUE(recorder->WaitFor(kMsgSaved));
	EXPECT_EQ(recorder->Get(kMsgSaved).GetInt32("extra", 0), 7);
	EXPECT_STREQ(recorder->Get(kMsgSaved).GetString("name", ""), "Birthday");
	ASSERT_TRUE(layer::SyncWindow(panel.Window()));
	// With hiding switched off, saving leaves the panel open; cancelling still closes it.
	EXPECT_TRUE(panel.IsShowing());
	Click(panel.Window(), "cancel");
	// Cancelling arrives under its own code and not under that of the message set above.
	ASSERT_TRUE(recorder->WaitFor(B_CANCEL));
	ASSERT_TRUE(layer::SyncWindow(panel.Window()));
	EXPECT_FALSE(panel.IsShowing());
}

TEST_F(FilePanelTest, SavingOverAnExistingFileAsksFirst)
{
	// The temporary object is gone at the end of the statement, which closes the file and leaves
	// it empty on disk.
	ASSERT_EQ(BFile("/boot/home/events/Dentist", B_WRITE_ONLY | B_CREATE_FILE).InitCheck(),
		B_OK);
	RecorderHolder recorder;
	BMessenger target(recorder.get());
	BFilePanel panel(B_SAVE_PANEL, &target, nullptr, 0, false, nullptr, nullptr, false, true);
	panel.SetPanelDirectory("/boot/home/events");

	struct Case {
		const char* name;
		int32 button;  // of the question, -1 when none may come
		bool saved;
	};
	const Case cases[] = {
		{"Dentist", 0, false},   // Cancel keeps the other file
		{"Dentist", 1, true},    // Replace
		{"Barber", -1, true},    // a new name needs no question
	};
	// The number of answers expected so far. The recorder keeps old ones, so a case has to wait
	// for one more than before.
	size_t saves = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.name) + " button " + std::to_string(c.button));
		panel.SetSaveText(c.name);
		panel.Show();
		ASSERT_TRUE(layer::SyncWindow(panel.Window()));
		Click(panel.Window(), "save");
		if (c.button >= 0) {
			BWindow* window = layer::WaitForWindow(layer::FilePanelWindow::kReplaceTitle);
			ASSERT_NE(window, nullptr);
			auto* question = dynamic_cast<BAlert*>(window);
			ASSERT_NE(question, nullptr);
			ASSERT_TRUE(layer::SyncWindow(question));
			ASSERT_TRUE(question->Lock());
			EXPECT_NE(std::string(question->TextView()->Text()).find("\"Dentist\" already exists"),
				std::string::npos);
			BButton* button = question->ButtonAt(c.button);
			BRect frame = question->ConvertFromScreen(button->ConvertToScreen(button->Bounds()));
			question->Unlock();
			// Taken before the click, because the alert goes away once answered and its pointer
			// can't be used after that. The messenger can still be asked whether its target
			// exists.
			const BMessenger alive(question);
			layer::SendClick(question, BPoint(floorf((frame.left + frame.right) / 2),
				floorf((frame.top + frame.bottom) / 2)));
			ASSERT_TRUE(layer::WaitForWindowGone(alive));
		}
		if (c.saved) {
			// The Replace case waits for one answer and reads index 0; the new name waits for two
			// and reads index 1.
			ASSERT_TRUE(recorder->WaitFor(B_SAVE_REQUESTED, ++saves));
			EXPECT_STREQ(recorder->Get(B_SAVE_REQUESTED, saves - 1).GetString("name", ""),
				c.name);
		} else {
			ASSERT_TRUE(layer::SyncWindow(panel.Window()));
			// After Cancel no answer may have been added, and the panel stays open for another
			// name.
			EXPECT_EQ(recorder->Count(B_SAVE_REQUESTED), saves);
			EXPECT_TRUE(panel.IsShowing());
		}
	}
}
