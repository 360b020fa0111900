#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "InterfaceTestSupport.h"
#include "InterfaceTesting.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "Window.h"

namespace {

const uint32 kMsgSave = FourCC("SaVe");
const uint32 kMsgWindow = FourCC("WiNd");
const uint32 kMsgCountdown = FourCC("Evpr");
const uint32 kMsgNew = FourCC("NeW_");
const uint32 kMsgNewEvent = FourCC("Enew");

class CountingWindow : public BWindow {
public:
	CountingWindow()
		:
		BWindow(BRect(100, 100, 499, 399), "menus", B_TITLED_WINDOW, 0)
	{
	}
	void MenusBeginning() override { beginnings++; }
	void MenusEnded() override { endings++; }
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMsgWindow)
			windowMessages++;
		else
			BWindow::MessageReceived(message);
	}
	std::atomic<int32> beginnings{0};
	std::atomic<int32> endings{0};
	std::atomic<int32> windowMessages{0};
};

class MenuTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		fWindow = new CountingWindow;
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	void Show()
	{
		fWindow->Show();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	static BPoint Center(BRect frame)
	{
		return BPoint(floorf((frame.left + frame.right) / 2),
			floorf((frame.top + frame.bottom) / 2));
	}

	// Clicks an item of an open menu window.
	void ChooseIn(const char* menuTitle, BMenuItem* item)
	{
		BWindow* menuWindow = layer::WaitForWindow(menuTitle);
		ASSERT_NE(menuWindow, nullptr) << menuTitle;
		ASSERT_TRUE(layer::SyncWindow(menuWindow));
		ASSERT_TRUE(menuWindow->Lock());
		BPoint where = Center(item->Frame());
		menuWindow->Unlock();
		layer::SendMouseMoved(menuWindow, where);
		layer::SendMouseDown(menuWindow, where);
		layer::SendMouseUp(menuWindow, where);
		EXPECT_TRUE(layer::WaitForWindowGone(menuWindow));
	}

	CountingWindow* fWindow;
	RecorderHolder fRecorder;
};

}  // namespace

TEST_F(MenuTest, AnItemChosenFromTheMenuBarReachesItsTarget)
{
	auto* bar = new BMenuBar(BRect(0, 0, 32767, 15), "bar");
	auto* file = new BMenu("File");
	auto* save = new BMenuItem("Save", new BMessage(kMsgSave), 'S');
	save->SetTarget(fRecorder.get());
	file->AddItem(new BMenuItem("New", new BMessage(kMsgNew)));
	file->AddSeparatorItem();
	file->AddItem(save);
	file->AddItem(new BMenuItem("Window", new BMessage(kMsgWindow)));
	bar->AddItem(file);
	fWindow->AddChild(bar);
	Show();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fWindow->KeyMenuBar(), bar);
	EXPECT_LT(bar->Bounds().Width(), 32767);
	BPoint title = Center(bar->ItemAt(0)->Frame());
	fWindow->Unlock();

	layer::SendClick(fWindow, title);
	ChooseIn("File", save);
	ASSERT_TRUE(fRecorder->WaitFor(kMsgSave));
	EXPECT_EQ(fRecorder->Get(kMsgSave).GetInt32("index", -1), 2);
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	EXPECT_EQ(fWindow->beginnings.load(), 1);
	EXPECT_EQ(fWindow->endings.load(), 1);

	// An item without a target reports to the window of its menu bar.
	layer::SendClick(fWindow, title);
	ChooseIn("File", file->ItemAt(3));
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	EXPECT_EQ(fWindow->windowMessages.load(), 1);

	// The shortcut works after MenusBeginning; a disabled item does not answer it.
	layer::SendKey(fWindow, "s", B_COMMAND_KEY);
	ASSERT_TRUE(fRecorder->WaitFor(kMsgSave, 2));
	ASSERT_TRUE(fWindow->Lock());
	save->SetEnabled(false);
	fWindow->Unlock();
	layer::SendKey(fWindow, "s", B_COMMAND_KEY);
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	EXPECT_FALSE(fRecorder->WaitFor(kMsgSave, 3, 100));
}

TEST_F(MenuTest, SubmenusOpenAndRadioModeKeepsOneMark)
{
	auto* bar = new BMenuBar(BRect(0, 0, 32767, 15), "bar");
	auto* options = new BMenu("Options");
	auto* format = new BMenu("Format");
	format->SetRadioMode(true);
	BMenuItem* choices[3];
	const char* labels[] = {"YMD", "MDY", "DMY"};
	for (int32 i = 0; i < 3; i++) {
		choices[i] = new BMenuItem(labels[i], new BMessage(FourCC("TF_0") + uint32(i)));
		choices[i]->SetTarget(fRecorder.get());
		format->AddItem(choices[i]);
	}
	choices[0]->SetMarked(true);
	options->AddItem(format);
	bar->AddItem(options);
	fWindow->AddChild(bar);
	Show();
	ASSERT_TRUE(fWindow->Lock());
	BPoint title = Center(bar->ItemAt(0)->Frame());
	fWindow->Unlock();
	layer::SendClick(fWindow, title);
	BWindow* optionsWindow = layer::WaitForWindow("Options");
	ASSERT_NE(optionsWindow, nullptr);
	ASSERT_TRUE(layer::SyncWindow(optionsWindow));
	layer::SendMouseMoved(optionsWindow, Center(options->ItemAt(0)->Frame()));
	ChooseIn("Format", choices[1]);
	ASSERT_TRUE(fRecorder->WaitFor(FourCC("TF_1")));
	EXPECT_TRUE(layer::WaitForWindowGone(optionsWindow));
	EXPECT_FALSE(choices[0]->IsMarked());
	EXPECT_TRUE(choices[1]->IsMarked());
	EXPECT_EQ(format->FindMarked(), choices[1]);
	EXPECT_EQ(options->FindItem(FourCC("TF_2")), choices[2]);
	EXPECT_EQ(options->FindItem("DMY"), choices[2]);
}

TEST_F(MenuTest, AMenuFieldShowsTheMarkedItemAndDeliversToTheWindow)
{
	auto* popUp = new BPopUpMenu("Alarm");
	for (const char* label : {"None", "5 Minutes", "1 Hour"})
		popUp->AddItem(new BMenuItem(label, new BMessage(kMsgWindow)));
	auto* field = new BMenuField(BRect(10, 40, 200, 62), "alarm", nullptr, popUp);
	fWindow->AddChild(field);
	Show();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(field->_ButtonText(), "Alarm");
	BPoint button = Center(field->_ButtonFrame().OffsetByCopy(field->Frame().LeftTop()));
	fWindow->Unlock();
	layer::SendClick(fWindow, button);
	ChooseIn("Alarm", popUp->ItemAt(2));
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	EXPECT_EQ(fWindow->windowMessages.load(), 1);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(field->_ButtonText(), "1 Hour");
	EXPECT_EQ(popUp->FindMarkedIndex(), 2);
	fWindow->Unlock();
}

TEST_F(MenuTest, PopUpMenusGoWithoutBlockingOrWaitForTheChoice)
{
	Show();
	auto* popUp = new BPopUpMenu("PopUpEMenu", false, false);
	auto* item = new BMenuItem("Countdown", new BMessage(kMsgCountdown));
	item->SetTarget(fRecorder.get());
	popUp->AddItem(new BMenuItem("New Event", new BMessage(kMsgNewEvent)));
	popUp->AddItem(item);
	EXPECT_EQ(popUp->Go(BPoint(300, 300), true, false, true), nullptr);
	ChooseIn("PopUpEMenu", item);
	ASSERT_TRUE(fRecorder->WaitFor(kMsgCountdown));

	// Synchronous: the caller gets the chosen item back, and nothing is sent.
	std::atomic<BMenuItem*> chosen{nullptr};
	std::atomic<bool> returned{false};
	std::thread caller([&] {
		chosen = popUp->Go(BPoint(300, 300), false, false, false);
		returned = true;
	});
	ChooseIn("PopUpEMenu", item);
	caller.join();
	EXPECT_TRUE(returned.load());
	EXPECT_EQ(chosen.load(), item);
	EXPECT_FALSE(fRecorder->WaitFor(kMsgCountdown, 2, 100));
	delete popUp;
}
