/*
 * Opens the rule panel on a stored event in a headless window, works it by clicks, menu messages,
 * wheel and keys, and compares the rule string it hands back. A test calls Open first, then
 * changes or reads the controls, and usually ends with Press, which returns the rule. The window
 * runs in its own thread, so the helpers lock it to touch a view and release it before waiting for
 * it. Handed rules are collected in fHanded under a lock of their own.
 */
#include "TEventRuleView.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Button.h"
#include "CheckBox.h"
#include "Entry.h"
#include "Datum.h"
#include "EventFiles.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "TTextControl.h"
#include "TestEnv.h"
#include "TextView.h"
#include "WidgetTestSupport.h"

using orv_test::LocalTime;

namespace {

// Thursday 2009-03-05 14:37, the stored start of the event.
time_t StartMoment()
{
	return LocalTime(2009, 3, 5, 14, 37);
}

class RulePanel : public ::testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		widget_test::LoadLabels();
		// The file has to exist before its entry_ref is taken.
		orv_test::MakeEvent({"Dentist", "Rule", StartMoment(), StartMoment()});
		BEntry("/boot/home/events/Dentist").GetRef(&fRef);
		fWindow = new widget_test::RecordingWindow(BRect(50, 50, 749, 199));
	}

	void TearDown() override
	{
		// Quit needs the lock and deletes the window with its views, so no Unlock follows and the
		// panel is not deleted separately.
		if (fWindow->Lock())
			fWindow->Quit();
	}

	void Open(const char* rule)
	{
		BString text(rule);
		fPanel = new TEventRuleView(BRect(0, 0, 690, 110), "cfBox", &fRef, &fStartValue, text);
		// Set before the panel joins the window, so no rule can be handed back unrecorded. The
		// call may come in the window's thread while the test reads fHanded, hence the guard.
		fPanel->fRuleTaker = [this](const char* handed) {
			std::lock_guard<std::mutex> guard(fLock);
			fHanded.push_back(handed);
		};
		fWindow->AddChild(fPanel);
		fWindow->Show();
		// A failed ASSERT leaves only this helper; the calling test carries on.
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	// A primary click in the middle of the view, as the display delivers it.
	void Click(BView* view)
	{
		ASSERT_TRUE(fWindow->Lock());
		BRect bounds = view->Bounds();
		// Only the height is centred. Six pixels from the left edge hits the control however wide
		// it is.
		BPoint where(bounds.left + 6, bounds.top + bounds.Height() / 2);
		where = view->ConvertToScreen(where);
		where -= fWindow->Frame().LeftTop();
		// SyncWindow waits for the window's thread, which cannot handle the click while the test
		// holds the lock.
		fWindow->Unlock();
		layer::SendClick(fWindow, where);
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	// The group as the menu delivers a choice: the item marked, its message sent.
	void ChooseGroup(int32 index)
	{
		ASSERT_TRUE(fWindow->Lock());
		BMenuItem* item = fPanel->fRule->ItemAt(index);
		item->SetMarked(true);
		// Copied under the lock, because the item and its message belong to the window.
		BMessage message(*item->Message());
		fWindow->Unlock();
		BMessenger(fPanel).SendMessage(&message);
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	// Lists the check boxes in child order, which is the index the cases use: box 2 is March in
	// the yearly group and Tuesday in the weekly one. The caller must hold the window's lock.
	std::vector<BCheckBox*> Boxes()
	{
		std::vector<BCheckBox*> boxes;
		for (int32 index = 0; index < fPanel->CountChildren(); index++) {
			if (auto* box = dynamic_cast<BCheckBox*>(fPanel->ChildAt(index)))
				boxes.push_back(box);
		}
		return boxes;
	}

	std::vector<int> Ticked()
	{
		std::vector<int> ticked;
		// EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void.
		EXPECT_TRUE(fWindow->Lock());
		const auto boxes = Boxes();
		for (size_t index = 0; index < boxes.size(); index++) {
			if (boxes[index]->Value() == B_CONTROL_ON)
				ticked.push_back(int(index));
		}
		fWindow->Unlock();
		return ticked;
	}

	// Finds the first menu field other than the group's, or nullptr when the panel has none. The
	// caller must hold the window's lock.
	BMenu* DayMenu()
	{
		for (int32 index = 0; index < fPanel->CountChildren(); index++) {
			auto* field = dynamic_cast<BMenuField*>(fPanel->ChildAt(index));
			if (field != nullptr && field != fPanel->fMenu)
				return field->Menu();
		}
		return nullptr;
	}

	// Gives an empty string both when there is no day menu and when nothing in it is marked.
	std::string MarkedDay()
	{
		EXPECT_TRUE(fWindow->Lock());
		BMenu* menu = DayMenu();
		BMenuItem* item = menu != nullptr ? menu->FindMarked() : nullptr;
		std::string label = item != nullptr ? item->Label() : "";
		fWindow->Unlock();
		return label;
	}

	// Only for groups with a day menu, as the result is not checked for null. The index counts
	// from 0, so 23 marks "24".
	void MarkDay(int32 index)
	{
		ASSERT_TRUE(fWindow->Lock());
		DayMenu()->ItemAt(index)->SetMarked(true);
		fWindow->Unlock();
	}

	void SetTime(const char* text)
	{
		ASSERT_TRUE(fWindow->Lock());
		fPanel->fTC->SetText(text);
		fWindow->Unlock();
	}

	std::string Time()
	{
		EXPECT_TRUE(fWindow->Lock());
		std::string text = fPanel->fTC != nullptr ? fPanel->fTC->Text() : "";
		fWindow->Unlock();
		return text;
	}

	std::string Group()
	{
		EXPECT_TRUE(fWindow->Lock());
		BMenuItem* item = fPanel->fRule->FindMarked();
		std::string label = item != nullptr ? item->Label() : "";
		fWindow->Unlock();
		return label;
	}

	// Clicks a button of the panel and returns the rule it handed back.
	std::string Press(bool doneButton)
	{
		Click(doneButton ? fPanel->done : fPanel->canc);
		// The click returns before the rule is necessarily there; this message says that it was
		// handed back.
		EXPECT_TRUE(fWindow->WaitFor(RULE_HANDED_BACK));
		std::lock_guard<std::mutex> guard(fLock);
		// The placeholder tells a rule that never came from one that came empty.
		return fHanded.empty() ? std::string("(nothing)") : fHanded.back();
	}

	entry_ref fRef;
	// The panel is given this object's address, so it is a member and outlives the panel.
	Datum fStartValue{StartMoment()};
	widget_test::RecordingWindow* fWindow = nullptr;
	TEventRuleView* fPanel = nullptr;
	std::mutex fLock;
	std::vector<std::string> fHanded;
};

TEST_F(RulePanel, AnEventWithoutRuleOpensOnItsStartYearly)
{
	Open("");
	EXPECT_EQ(Group(), "Yearly");
	EXPECT_EQ(Ticked(), (std::vector<int>{2}));
	EXPECT_EQ(MarkedDay(), "05");
	EXPECT_EQ(Time(), "06:25");
	// Cancel ends the rule with " #0", whereas Done, in the next test, ends the same rule with two
	// spaces and a bare "#".
	EXPECT_EQ(Press(false), "YM1 3 D1 5 06:25 #0");
}

TEST_F(RulePanel, DoneWithoutChangesGivesTheAssembledRule)
{
	Open("");
	EXPECT_EQ(Press(true), "YM1 3 D1 5 06:25  #");
}

// From an event without rule: the group chosen, boxes clicked, then Done.
struct ClickCase {
	const char* what;
	int32 group;             // index in the group menu
	// A click toggles, so clicking a box that opens ticked clears it.
	std::vector<int> clicks; // check boxes clicked, by their order in the panel
	int32 day;               // day menu item to mark, -1 to leave it
	const char* time;        // nullptr: leave the field
	const char* rule;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
	*os << c.what;
}

// WithParamInterface, because RulePanel already derives from Test and TestWithParam would bring in
// a second one.
class RuleClicks : public RulePanel, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(RuleClicks, AssembleTheRuleString)
{
	const ClickCase& c = GetParam();
	Open("");
	// The group comes first, because it decides which boxes and day menu the later steps find.
	ChooseGroup(c.group);
	for (int index : c.clicks) {
		ASSERT_TRUE(fWindow->Lock());
		BCheckBox* box = Boxes().at(size_t(index));
		fWindow->Unlock();
		Click(box);
	}
	if (c.day >= 0)
		MarkDay(c.day);
	if (c.time != nullptr)
		SetTime(c.time);
	EXPECT_EQ(Press(true), c.rule) << c.what;
}

// The weekly group opens with Thursday, box 4, ticked: clicks on 4, 1 and 3 clear it and leave "MO
// WE". With nothing ticked a plain 1 stands in the list's place. Months are written from 1, so
// boxes 4 and 10 give "5 11", but weeks from 0, so boxes 0 and 4 give "0 4".
INSTANTIATE_TEST_SUITE_P(Groups, RuleClicks, ::testing::Values(
	ClickCase{"weekly on Monday and Wednesday", 2, {4, 1, 3}, -1, "10:00", "W1 MO WE 10:00  #"},
	ClickCase{"weekly with no weekday", 2, {4}, -1, nullptr, "W1 1  06:25  #"},
	ClickCase{"yearly with no month", 0, {2}, -1, nullptr, "YM1 1  D1 5 06:25  #"},
	ClickCase{"yearly in May and November on the 24th", 0, {2, 4, 10}, 23, "08:05",
		"YM1 5 11 D1 24 08:05  #"},
	ClickCase{"monthly, second week, start's weekday", 1, {}, -1, nullptr,
		"MD 1 D1 TH 06:25  #"},
	ClickCase{"monthly, first and last week on Sunday", 1, {0, 1, 4}, 0, "23:59",
		"MD 0 4 D1 SU 23:59  #"},
	ClickCase{"daily", 3, {}, -1, "07:30", "D1 07:30  #"}));

struct ReadBackCase {
	const char* rule;
	const char* group;
	std::vector<int> ticked;
	const char* day;
	const char* time;
};

void PrintTo(const ReadBackCase& c, std::ostream* os)
{
	*os << c.rule;
}

class RuleReadBack : public RulePanel, public ::testing::WithParamInterface<ReadBackCase> {};

// Nothing is touched between Open and Done, so an equal string shows that reading and assembling a
// rule are inverse for these forms, down to the two spaces before "#".
TEST_P(RuleReadBack, FillsTheBoxesAndMenusAndGivesTheRuleBack)
{
	const ReadBackCase& c = GetParam();
	Open(c.rule);
	EXPECT_EQ(Group(), c.group);
	EXPECT_EQ(Ticked(), c.ticked);
	EXPECT_EQ(MarkedDay(), c.day);
	EXPECT_EQ(Time(), c.time);
	EXPECT_EQ(Press(true), c.rule);
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleReadBack, ::testing::Values(
	ReadBackCase{"YM1 3 12 D1 24 08:05  #", "Yearly", {2, 11}, "24", "08:05"},
	ReadBackCase{"MD 0 2 D1 WE 18:30  #", "Monthly", {0, 2}, "Wednesday", "18:30"},
	ReadBackCase{"W1 TU FR 07:00  #", "Weekly", {2, 5}, "", "07:00"},
	ReadBackCase{"D1 21:15  #", "Daily", {}, "", "21:15"}));

// An empty rule opens with March ticked and 06:25; one that is present but unreadable ticks
// nothing and takes its time from the event's start.
TEST_F(RulePanel, AnUnreadableRuleLeavesTheDefaults)
{
	Open("YM1 x");
	EXPECT_EQ(Group(), "Yearly");
	EXPECT_EQ(Ticked(), std::vector<int>{});
	EXPECT_EQ(MarkedDay(), "05") << "item 5 when nothing is marked";
	EXPECT_EQ(Time(), "14:37") << "the start's time without a time in the rule";
}

struct WheelCase {
	const char* text;
	// Start of a two-character selection: 0 covers the hours, 3 the minutes, and 1 straddles the
	// colon, which leaves the time unchanged.
	int32 from;
	// Negative steps up, positive down; 0.05 is too small for a step.
	float delta;
	const char* after;
};

TEST_F(RulePanel, TheWheelStepsTheSelectedHoursOrMinutes)
{
	Open("D1 10:00  #");
	const WheelCase cases[] = {
		{"10:59", 3, -1, "10:00"},
		{"00:30", 0, 1, "23:30"},
		{"23:30", 0, -1, "00:30"},
		{"10:00", 3, 1, "10:59"},
		{"10:20", 3, 0.05f, "10:20"},
		{"10:20", 1, -1, "10:20"},
	};
	for (const WheelCase& c : cases) {
		// MessageReceived is called directly here instead of by the window's thread, so the lock
		// is held for the whole pass.
		ASSERT_TRUE(fWindow->Lock());
		fPanel->fTC->SetText(c.text);
		fPanel->fTC->TextView()->Select(c.from, c.from + 2);
		BMessage wheel(B_MOUSE_WHEEL_CHANGED);
		wheel.AddFloat("be:wheel_delta_y", c.delta);
		fPanel->MessageReceived(&wheel);
		int32 start = 0;
		int32 end = 0;
		fPanel->fTC->TextView()->GetSelection(&start, &end);
		EXPECT_EQ(std::string(fPanel->fTC->Text()), c.after) << c.text << " " << c.delta;
		// The selection must survive the new text, or the next wheel step would have no part to
		// act on.
		EXPECT_EQ(start, c.from);
		EXPECT_EQ(end, c.from + 2);
		fWindow->Unlock();
	}
}

TEST_F(RulePanel, TheWheelOverTheTimeFieldReachesThePanel)
{
	Open("D1 10:59  #");
	ASSERT_TRUE(fWindow->Lock());
	fPanel->fTC->TextView()->Select(3, 5);
	BPoint where = fPanel->fTC->TextView()->ConvertToScreen(BPoint(4, 4));
	where -= fWindow->Frame().LeftTop();
	fWindow->Unlock();
	// The wheel goes to the view under the pointer, so the pointer is moved over the field first.
	// From 10:59 one step up gives 10:00, with no carry into the hour.
	layer::SendMouseMoved(fWindow, where);
	layer::SendWheel(fWindow, -1);
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	EXPECT_EQ(Time(), "10:00");
}

// The time field's picker: hour up, Tab to the minutes, minutes down, Enter.
TEST_F(RulePanel, TheTimePickedInTheFieldGoesIntoTheRule)
{
	const char kUp[] = {char(B_UP_ARROW), 0};
	const char kTab[] = {char(B_TAB), 0};
	const char kEnter[] = {char(B_ENTER), 0};
	Open("W1 MO FR 23:59  #");
	EXPECT_EQ(Time(), "23:59");
	ASSERT_TRUE(fWindow->Lock());
	// The picker's window bears the field's label as its title, by which it is found below.
	const std::string title = fPanel->fTC->Label();
	fWindow->Unlock();
	Click(fPanel->fTC->TextView());
	BWindow* picker = layer::WaitForWindow(title.c_str());
	ASSERT_NE(picker, nullptr);
	ASSERT_TRUE(layer::SyncWindow(picker));
	// The first Up takes the hour from 23 to 00. After Tab, two Ups take the minutes from 59 over
	// 00 to 01, leaving the hour alone.
	for (const char* key : {kUp, kTab, kUp, kUp, kEnter})
		layer::SendKey(picker, key);
	ASSERT_TRUE(layer::WaitForWindowGone(picker));
	// The picked time reaches the window as a message, so the field is read only after that has
	// arrived.
	ASSERT_TRUE(fWindow->WaitFor('ERul'));
	EXPECT_STREQ(fWindow->Get('ERul').GetString("RTim", ""), "00:01") << "both cells wrap";
	EXPECT_EQ(Time(), "00:01");
	EXPECT_EQ(Press(true), "W1 MO FR 00:01  #");
}

TEST_F(RulePanel, PicturesForTheDocs)
{
	const char* folder = getenv("ORV_DOC_SHOTS");
	if (folder == nullptr)
		GTEST_SKIP() << "set ORV_DOC_SHOTS to a folder to write the pictures";
	const std::pair<const char*, const char*> shots[] = {
		{"YM1 3 12 D1 24 08:05  #", "rules-yearly.png"},
		{"MD 0 2 D1 WE 18:30  #", "rules-monthly.png"},
		{"W1 TU FR 07:00  #", "rules-weekly.png"},
		{"D1 21:15  #", "rules-daily.png"}};
	for (const auto& [rule, name] : shots) {
		// From the second picture on, the previous panel is still in the window. RemoveChild hands
		// it back to the caller, who has to delete it before Open puts a new one in its place.
		if (fPanel != nullptr) {
			ASSERT_TRUE(fWindow->Lock());
			fWindow->RemoveChild(fPanel);
			delete fPanel;
			fWindow->Unlock();
		}
		Open(rule);
		EXPECT_EQ(layer::WriteWindowPNG(fWindow, (std::string(folder) + "/" + name).c_str()),
			B_OK);
	}
}

}  // namespace
