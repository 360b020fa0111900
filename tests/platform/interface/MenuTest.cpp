#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
		if (message->what == kMsgWindow) {
			for (BWindow* menu : menusToBeGone)
				menusStillThere += layer::WindowExists(menu) ? 1 : 0;
			windowMessages++;
		} else
			BWindow::MessageReceived(message);
	}
	// Menu windows that must have left before an item's message is handled; set before the
	// item is chosen.
	std::vector<BWindow*> menusToBeGone;
	std::atomic<int32> menusStillThere{0};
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

	// The last menu to leave posts the item's message and the end of the menus after it is
	// gone from the window list, so a count may still be on its way.
	void WaitForCount(const std::atomic<int32>& count, int32 expected)
	{
		for (int32 tries = 0; tries < 500 && count.load() != expected; tries++)
			ASSERT_TRUE(layer::SyncWindow(fWindow));
		EXPECT_EQ(count.load(), expected);
	}

	CountingWindow* fWindow;
	RecorderHolder fRecorder;
};

// Counts the Escapes that reach the window's focus.
class KeyView : public BView {
public:
	KeyView() : BView(BRect(0, 100, 50, 150), "keys", B_FOLLOW_NONE, B_NAVIGABLE) {}
	void KeyDown(const char* bytes, int32) override
	{
		if (bytes[0] == B_ESCAPE)
			escapes++;
	}
	std::atomic<int32> escapes{0};
};

const uint32 kMsgOne = FourCC("One_");
const uint32 kMsgTwo = FourCC("Two_");
const uint32 kMsgLast = FourCC("Last");

// A bar with "File" and "Edit" menus, an "Options" menu holding a "Format" submenu and a
// disabled "Help" menu. "File" holds "Window", a separator, a disabled "Open", a "Recent"
// submenu ("One", "Two") and "Last".
class MenuBarTest : public MenuTest {
protected:
	void SetUp() override
	{
		MenuTest::SetUp();
		fBar = new BMenuBar(BRect(0, 0, 32767, 15), "bar");
		for (const char* title : {"File", "Edit"}) {
			auto* menu = new BMenu(title);
			menu->AddItem(new BMenuItem("Window", new BMessage(kMsgWindow)));
			fBar->AddItem(menu);
		}
		BMenu* file = fBar->SubmenuAt(0);
		file->AddSeparatorItem();
		auto* open = new BMenuItem("Open", new BMessage(kMsgNew));
		open->SetEnabled(false);
		file->AddItem(open);
		fRecent = new BMenu("Recent");
		fRecent->AddItem(new BMenuItem("One", new BMessage(kMsgOne)));
		fRecent->AddItem(new BMenuItem("Two", new BMessage(kMsgTwo)));
		fRecent->SetTargetForItems(fRecorder.get());
		file->AddItem(fRecent);
		auto* last = new BMenuItem("Last", new BMessage(kMsgLast));
		last->SetTarget(fRecorder.get());
		file->AddItem(last);
		auto* options = new BMenu("Options");
		fFormat = new BMenu("Format");
		fFormat->AddItem(new BMenuItem("YMD", new BMessage(kMsgWindow)));
		options->AddItem(fFormat);
		fBar->AddItem(options);
		auto* help = new BMenu("Help");
		help->AddItem(new BMenuItem("About", new BMessage(kMsgWindow)));
		help->SetEnabled(false);
		fBar->AddItem(help);
		fWindow->AddChild(fBar);
		fKeys = new KeyView;
		fWindow->AddChild(fKeys);
		Show();
		ASSERT_TRUE(fWindow->Lock());
		fKeys->MakeFocus(true);
		fWindow->Unlock();
	}

	BPoint Title(const char* title)
	{
		EXPECT_TRUE(fWindow->Lock());
		BPoint where = title == nullptr ? BPoint(fBar->Bounds().right - 10, 7)
			: Center(fBar->FindItem(title)->Frame());
		fWindow->Unlock();
		return where;
	}

	// Opens a bar's menu and waits for its window.
	BWindow* OpenMenu(const char* title)
	{
		layer::SendClick(fWindow, Title(title));
		BWindow* window = layer::WaitForWindow(title);
		EXPECT_NE(window, nullptr) << title;
		if (window != nullptr) {
			EXPECT_TRUE(layer::SyncWindow(window));
		}
		return window;
	}

	BWindow* OpenFormat()
	{
		BWindow* options = OpenMenu("Options");
		if (options == nullptr)
			return nullptr;
		EXPECT_TRUE(options->Lock());
		BPoint where = Center(fBar->FindItem("Options")->Submenu()->ItemAt(0)->Frame());
		options->Unlock();
		layer::SendMouseMoved(options, where);
		BWindow* format = layer::WaitForWindow("Format");
		EXPECT_NE(format, nullptr);
		if (format != nullptr) {
			EXPECT_TRUE(layer::SyncWindow(format));
		}
		return format;
	}

	// The menus by title, as their windows are named.
	BMenu* MenuTitled(const std::string& title) const
	{
		if (title == "Recent")
			return fRecent;
		if (title == "Format")
			return fFormat;
		for (int32 i = 0; i < fBar->CountItems(); i++) {
			if (title == fBar->ItemAt(i)->Label())
				return fBar->SubmenuAt(i);
		}
		return nullptr;
	}

	// The open menu windows among all the bar's menus, in the order of kTitles.
	std::vector<std::string> OpenMenus()
	{
		std::vector<std::string> open;
		for (const char* title : kTitles) {
			if (layer::WaitForWindow(title, 0) != nullptr)
				open.push_back(title);
		}
		return open;
	}

	// Lets a key or a move travel between the window and the menus until nothing is left
	// on its way: each round passes it one step on.
	void Settle()
	{
		for (int32 round = 0; round < 4; round++) {
			layer::SyncWindow(fWindow);
			for (const char* title : kTitles) {
				if (BWindow* window = layer::WaitForWindow(title, 0))
					layer::SyncWindow(window);
			}
		}
	}

	// The label of the item selected in the open menu `title`, "" for none.
	std::string SelectedIn(const char* title)
	{
		BWindow* window = layer::WaitForWindow(title, 0);
		if (window == nullptr || !window->Lock())
			return "(closed)";
		BMenuItem* selected = MenuTitled(title)->_Selected();
		std::string label = selected != nullptr ? selected->Label() : "";
		window->Unlock();
		return label;
	}

	// The innermost open menu's window (the last of `open`), as the pointer grab would
	// deliver to it.
	BWindow* Innermost(const std::vector<std::string>& open)
	{
		if (open.empty())
			return nullptr;
		// Submenus come after the bar's menus in kTitles, so the last open one is innermost.
		return layer::WaitForWindow(open.back().c_str(), 0);
	}

	// Closes whatever is open with a click beside the menus and waits for the end.
	void CloseAndCount(int32 round)
	{
		// Watched by messenger from before the click: the menus go while it is handled.
		std::vector<BMessenger> open;
		for (const char* title : kTitles) {
			if (BWindow* window = layer::WaitForWindow(title, 0))
				open.emplace_back(window);
		}
		layer::SendClick(fWindow, BPoint(300, 250));
		for (const BMessenger& window : open)
			EXPECT_TRUE(layer::WaitForWindowGone(window));
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		WaitForCount(fWindow->endings, round);
		EXPECT_EQ(fWindow->beginnings.load(), round);
	}

	static constexpr const char* kTitles[] = {"File", "Edit", "Options", "Recent", "Format"};

	BMenuBar* fBar = nullptr;
	BMenu* fFormat = nullptr;
	BMenu* fRecent = nullptr;
	KeyView* fKeys = nullptr;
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
	WaitForCount(fWindow->endings, 1);
	EXPECT_EQ(fWindow->beginnings.load(), 1);

	// An item without a target reports to the window of its menu bar.
	layer::SendClick(fWindow, title);
	ChooseIn("File", file->ItemAt(3));
	WaitForCount(fWindow->windowMessages, 1);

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
	WaitForCount(fWindow->windowMessages, 1);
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

TEST_F(MenuTest, TheKeyboardWorksAnOpenPopUpMenu)
{
	Show();
	auto* popUp = new BPopUpMenu("Choices", false, false);
	const char* labels[] = {"A", "B", "C"};
	for (int32 i = 0; i < 3; i++) {
		auto* item = new BMenuItem(labels[i], new BMessage(FourCC("Ch_A") + uint32(i)));
		item->SetTarget(fRecorder.get());
		item->SetEnabled(i != 1);
		popUp->AddItem(item);
	}
	EXPECT_EQ(popUp->Go(BPoint(300, 300), true, false, true), nullptr);
	BWindow* menuWindow = layer::WaitForWindow("Choices");
	ASSERT_NE(menuWindow, nullptr);
	BMessenger open(menuWindow);
	struct Step {
		const char* key;
		const char* selected;  // afterwards, in the still open menu
	};
	// Beside no bar, right and left have no titles to go to: the menu stays as it was.
	const Step steps[] = {{"\x1f", "A"}, {"\x1f", "C"}, {"\x1d", "C"}, {"\x1c", "C"},
		{"\x1e", "A"}, {"\x1e", "C"}};
	for (const Step& step : steps) {
		SCOPED_TRACE(std::string("key ") + std::to_string(int(step.key[0])));
		layer::SendKey(fWindow, step.key);
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		ASSERT_TRUE(layer::SyncWindow(menuWindow));
		ASSERT_TRUE(open.IsValid());
		ASSERT_TRUE(menuWindow->Lock());
		BMenuItem* selected = popUp->_Selected();
		EXPECT_STREQ(selected != nullptr ? selected->Label() : "", step.selected);
		menuWindow->Unlock();
	}
	layer::SendKey(fWindow, "\n");
	ASSERT_TRUE(fRecorder->WaitFor(FourCC("Ch_C")));
	EXPECT_TRUE(layer::WaitForWindowGone(open));
	EXPECT_EQ(fRecorder->Count(FourCC("Ch_A")), 0u);
	delete popUp;
}

TEST_F(MenuBarTest, OneClickOnATitleOpensItsMenuAndOneOnTheOpenTitleClosesIt)
{
	struct Case {
		const char* open;  // before the click
		const char* clicked;  // null: the bar's empty end
		bool throughMenu;  // the open menu holds the pointer and gets the click
		const char* expected;  // open after the click
	};
	const Case cases[] = {
		{nullptr, "File", false, "File"},
		{"File", "Edit", false, "Edit"},
		{"File", "Edit", true, "Edit"},
		{"Edit", "File", true, "File"},
		{"File", "File", false, nullptr},
		{"File", "File", true, nullptr},
		{"File", nullptr, false, nullptr},
		{"Edit", nullptr, true, nullptr},
	};
	int32 round = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.open != nullptr ? c.open : "-") + " then "
			+ (c.clicked != nullptr ? c.clicked : "end") + (c.throughMenu ? " via menu" : ""));
		BWindow* before = c.open != nullptr ? OpenMenu(c.open) : nullptr;
		// The next menu's window may take the same address: watch this one by messenger.
		BMessenger beforeWindow(before);
		BPoint title = Title(c.clicked);
		if (c.throughMenu) {
			ASSERT_NE(before, nullptr);
			ASSERT_TRUE(fWindow->Lock());
			BPoint screen = fWindow->ConvertToScreen(title);
			fWindow->Unlock();
			ASSERT_TRUE(before->Lock());
			BPoint local = screen - before->Frame().LeftTop();
			before->Unlock();
			// It passes the click on to the bar; what follows waits for the outcome.
			layer::SendMouseDown(before, local);
		} else
			layer::SendClick(fWindow, title);
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		if (before != nullptr && (c.expected == nullptr || strcmp(c.expected, c.open) != 0)) {
			EXPECT_TRUE(layer::WaitForWindowGone(beforeWindow));
		}
		if (c.expected != nullptr) {
			BWindow* after = layer::WaitForWindow(c.expected);
			ASSERT_NE(after, nullptr);
			ASSERT_TRUE(layer::SyncWindow(after));
			layer::SendKeyDown(fWindow, "\x1b");
			EXPECT_TRUE(layer::WaitForWindowGone(after));
		}
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		round++;
		// Every round began and ended the menus once, and no Escape leaked to the window.
		WaitForCount(fWindow->endings, round);
		EXPECT_EQ(fWindow->beginnings.load(), round);
		EXPECT_EQ(fKeys->escapes.load(), 0);
	}
}

TEST_F(MenuBarTest, EscapeClosesTheInnermostMenuThenGivesTheKeysBack)
{
	struct Case {
		bool submenu;  // two menus open
		bool toMenu;  // the key goes to the innermost menu window
	};
	const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
	int32 round = 0;
	int32 escapesSeen = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.submenu ? "two levels" : "one level")
			+ (c.toMenu ? ", key to the menu" : ", key to the window"));
		BWindow* outer = c.submenu ? nullptr : OpenMenu("File");
		BWindow* inner = nullptr;
		if (c.submenu) {
			inner = OpenFormat();
			outer = layer::WaitForWindow("Options");
			ASSERT_NE(inner, nullptr);
		}
		ASSERT_NE(outer, nullptr);
		if (inner != nullptr) {
			layer::SendKeyDown(c.toMenu ? inner : fWindow, "\x1b");
			EXPECT_TRUE(layer::WaitForWindowGone(inner));
			ASSERT_TRUE(layer::SyncWindow(outer));
			EXPECT_TRUE(layer::WindowExists(outer));
		}
		layer::SendKeyDown(c.toMenu ? outer : fWindow, "\x1b");
		EXPECT_TRUE(layer::WaitForWindowGone(outer));
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		round++;
		WaitForCount(fWindow->endings, round);
		EXPECT_EQ(fKeys->escapes.load(), escapesSeen);
		// With the menus gone the window has the keys again.
		layer::SendKey(fWindow, "\x1b");
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		EXPECT_EQ(fKeys->escapes.load(), ++escapesSeen);
	}
}

TEST_F(MenuBarTest, EveryMenuWindowIsGoneWhenTheChosenItemIsHandled)
{
	struct Case {
		const char* menu;
		bool submenu;
	};
	const Case cases[] = {{"File", false}, {"Format", true}};
	int32 handled = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.menu);
		fWindow->menusToBeGone.clear();
		BWindow* menuWindow = c.submenu ? OpenFormat() : OpenMenu(c.menu);
		ASSERT_NE(menuWindow, nullptr);
		fWindow->menusToBeGone.push_back(menuWindow);
		if (c.submenu)
			fWindow->menusToBeGone.push_back(layer::WaitForWindow("Options"));
		BMenuItem* item = c.submenu ? fFormat->ItemAt(0) : fBar->SubmenuAt(0)->ItemAt(0);
		ChooseIn(c.menu, item);
		for (BWindow* window : fWindow->menusToBeGone)
			EXPECT_TRUE(layer::WaitForWindowGone(window));
		WaitForCount(fWindow->windowMessages, ++handled);
		EXPECT_EQ(fWindow->menusStillThere.load(), 0);
	}

	// A pop-up menu's message too.
	auto* popUp = new BPopUpMenu("PopUpEMenu", false, false);
	popUp->AddItem(new BMenuItem("Countdown", new BMessage(kMsgWindow)));
	popUp->SetTargetForItems(fWindow);
	EXPECT_EQ(popUp->Go(BPoint(300, 300), true, false, true), nullptr);
	BWindow* popUpWindow = layer::WaitForWindow("PopUpEMenu");
	ASSERT_NE(popUpWindow, nullptr);
	fWindow->menusToBeGone = {popUpWindow};
	ChooseIn("PopUpEMenu", popUp->ItemAt(0));
	WaitForCount(fWindow->windowMessages, ++handled);
	EXPECT_EQ(fWindow->menusStillThere.load(), 0);
	delete popUp;
}

TEST_F(MenuBarTest, PassingOverAnotherTitleWhileAMenuIsOpenSwitchesToItsMenu)
{
	struct Case {
		const char* open;  // by a click before the move; "Format" opens Options, then Format
		const char* over;  // null: the bar's empty end
		bool throughMenu;  // the innermost menu holds the pointer and gets the move
		std::vector<std::string> expected;  // open after the move
		// Before the move the keyboard went on to the next title, while the pointer stood
		// still on the title clicked.
		bool keyedOn = false;
	};
	const Case cases[] = {
		{nullptr, "File", false, {}},
		{"File", "Edit", false, {"Edit"}},
		{"File", "Edit", true, {"Edit"}},
		{"Edit", "Options", true, {"Options"}},
		{"Options", "File", true, {"File"}},
		{"Format", "File", true, {"File"}},
		{"Format", "Edit", false, {"Edit"}},
		{"File", "File", true, {"File"}},
		{"Format", "Options", true, {"Options", "Format"}},
		{"File", "Help", true, {"File"}},
		{"File", nullptr, true, {"File"}},
		// The pointer reported again where it stands moves nothing.
		{"File", "File", true, {"Edit"}, true},
		{"File", "File", false, {"Edit"}, true},
		{"File", "Options", true, {"Options"}, true},
	};
	int32 round = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.open != nullptr ? c.open : "-") + " then over "
			+ (c.over != nullptr ? c.over : "end") + (c.throughMenu ? " via menu" : ""));
		if (c.open != nullptr && strcmp(c.open, "Format") == 0) {
			ASSERT_NE(OpenFormat(), nullptr);
		} else if (c.open != nullptr) {
			ASSERT_NE(OpenMenu(c.open), nullptr);
		}
		if (c.keyedOn) {
			layer::SendKey(fWindow, "\x1d");
			Settle();
			ASSERT_EQ(OpenMenus(), std::vector<std::string>{"Edit"});
		}
		BPoint title = Title(c.over);
		if (c.throughMenu) {
			BWindow* innermost = Innermost(OpenMenus());
			ASSERT_NE(innermost, nullptr);
			ASSERT_TRUE(fWindow->Lock());
			BPoint screen = fWindow->ConvertToScreen(title);
			fWindow->Unlock();
			ASSERT_TRUE(innermost->Lock());
			BPoint local = screen - innermost->Frame().LeftTop();
			innermost->Unlock();
			layer::SendMouseMoved(innermost, local);
		} else
			layer::SendMouseMoved(fWindow, title);
		Settle();
		EXPECT_EQ(OpenMenus(), c.expected);
		if (c.open == nullptr)
			continue;
		// However often the menus switched, they began and ended once.
		CloseAndCount(++round);
	}
}

TEST_F(MenuBarTest, TheKeyboardWorksTheOpenMenus)
{
	const char* down = "\x1f";
	const char* up = "\x1e";
	const char* right = "\x1d";
	const char* left = "\x1c";
	const char* enter = "\n";
	const char* space = " ";
	struct Case {
		const char* open;
		std::vector<const char*> keys;
		std::vector<std::string> expected;  // open afterwards
		const char* selected;  // in the innermost open menu
		uint32 chosen;  // the message the keys chose, 0 for none
	};
	const Case cases[] = {
		// Up and down skip the separator and the disabled item, and wrap around.
		{"File", {down}, {"File"}, "Window", 0},
		{"File", {down, down}, {"File"}, "Recent", 0},
		{"File", {down, down, down, down}, {"File"}, "Window", 0},
		{"File", {up}, {"File"}, "Last", 0},
		{"File", {up, up, up}, {"File"}, "Window", 0},
		// Right and Enter open a submenu at its first item, left closes it again.
		{"File", {down, down, right}, {"File", "Recent"}, "One", 0},
		{"File", {down, down, enter}, {"File", "Recent"}, "One", 0},
		{"File", {down, down, right, left}, {"File"}, "Recent", 0},
		{"File", {down, down, right, up}, {"File", "Recent"}, "Two", 0},
		// Down in a menu closes the submenu its last item opened.
		{"File", {down, down, right, left, down}, {"File"}, "Last", 0},
		// Enter and the space bar choose.
		{"File", {up, enter}, {}, nullptr, kMsgLast},
		{"File", {down, down, right, down, space}, {}, nullptr, kMsgTwo},
		{"File", {enter}, {"File"}, "", 0},
		// Right past an item without a submenu, and left in the bar's menu, go to the titles
		// beside, skipping the disabled one and wrapping around.
		{"File", {right}, {"Edit"}, "Window", 0},
		{"File", {down, right}, {"Edit"}, "Window", 0},
		{"File", {down, down, right, right}, {"Edit"}, "Window", 0},
		{"Edit", {left}, {"File"}, "Window", 0},
		{"File", {left}, {"Options"}, "Format", 0},
		{"Options", {right}, {"File"}, "Window", 0},
		{"Options", {right, right, right}, {"Options"}, "Format", 0},
		{"Options", {down, enter, enter}, {}, nullptr, kMsgWindow},
		// Escape closes the innermost menu.
		{"File", {down, down, right, "\x1b"}, {"File"}, "Recent", 0},
	};
	int32 round = 0;
	int32 windowMessages = 0;
	for (bool toMenu : {false, true}) {
		for (const Case& c : cases) {
			std::string trace = std::string(c.open) + ":";
			const std::pair<const char*, const char*> names[] = {{down, "down"}, {up, "up"},
				{right, "right"}, {left, "left"}, {enter, "enter"}, {space, "space"}};
			for (const char* key : c.keys) {
				const char* name = "escape";
				for (const auto& [bytes, spelt] : names) {
					if (key == bytes)
						name = spelt;
				}
				trace += std::string(" ") + name;
			}
			SCOPED_TRACE(trace + (toMenu ? ", keys to the menu" : ", keys to the window"));
			ASSERT_NE(OpenMenu(c.open), nullptr);
			for (const char* key : c.keys) {
				// The window keeps the focus on the display; a menu may be given keys too.
				BWindow* target = toMenu ? Innermost(OpenMenus()) : fWindow;
				ASSERT_NE(target, nullptr);
				layer::SendKey(target, key);
				Settle();
			}
			EXPECT_EQ(OpenMenus(), c.expected);
			if (!c.expected.empty()) {
				EXPECT_EQ(SelectedIn(c.expected.back().c_str()), c.selected);
			}
			for (uint32 what : {kMsgOne, kMsgTwo, kMsgLast}) {
				if (what == c.chosen) {
					EXPECT_TRUE(fRecorder->WaitFor(what, toMenu ? 2 : 1));
				}
			}
			if (c.chosen == kMsgWindow)
				WaitForCount(fWindow->windowMessages, ++windowMessages);
			if (!c.expected.empty()) {
				CloseAndCount(++round);
			} else {
				WaitForCount(fWindow->endings, ++round);
			}
			// No key the menus took reached the window's focus.
			EXPECT_EQ(fKeys->escapes.load(), 0);
		}
	}
	EXPECT_EQ(fRecorder->Count(kMsgOne), 0u);
	EXPECT_EQ(fRecorder->Count(kMsgTwo), 2u);
	EXPECT_EQ(fRecorder->Count(kMsgLast), 2u);
	EXPECT_EQ(fWindow->windowMessages.load(), windowMessages);
}
