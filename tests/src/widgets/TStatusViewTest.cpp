/*
 * Puts TStatusView strips into a window on a headless display and checks the texts, colours,
 * buttons and messages that follow from their rule, warning and state. A test adds a strip through
 * the fixture, moves it to a state with Apply, and reads the result with Look, which copies
 * everything into a Shown under the window lock so the checks can run without it. Clicks are
 * handled on the window's own thread, so tests wait for the resulting message before they look
 * again. The strip sits in a Form, which counts the requests to change the rule.
 */
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Button.h"
#include "Datum.h"
#include "String.h"
#include "StringView.h"
#include "TTextControl.h"
#include "TestEnv.h"
#include "WidgetTestSupport.h"

using widget_test::RecordingWindow;

namespace {

// Each rule is paired with the text the strip must show for its next moment: WE 08:00 gives
// Wednesday 11 March 2009. The dates are fixed, so the pairs hold only while the tests' clock is
// fixed too.
constexpr const char* kDaily = "D1 10:00  #";
constexpr const char* kDailyNext = "Next: Tue.  2009.Mar.10  10:00";
constexpr const char* kWeekly = "W1 WE 08:00  #";
constexpr const char* kWeeklyNext = "Next: Wed.  2009.Mar.11  08:00";

// The strip's parent, which gets "Change".
class Form : public BView {
public:
	Form(BRect frame) : BView(frame, "form", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(216, 216, 216);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == TS_CHANGE_RULE)
			fChangeRule++;
		else
			BView::MessageReceived(message);
	}

	// Raised on the window's thread while it holds the window lock, so take that lock to read it.
	int fChangeRule = 0;
};

// The defaults are what Look returns when it cannot lock the window; state -1 then fails a check
// against a real state such as 0 or 4.
struct Shown {
	std::string main;
	std::string topRight;
	bool changeShown = false;
	bool skipShown = false;
	int32 state = -1;
	rgb_color band = {};
};

class TStatusViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		widget_test::LoadLabels();
		fWindow = new RecordingWindow(BRect(100, 100, 699, 179));
		fForm = new Form(fWindow->Bounds());
		fWindow->AddChild(fForm);
	}

	void TearDown() override
	{
		// Quit needs the lock and deletes the window with the form and the strips still in it, so
		// none of them is freed separately.
		if (fWindow->Lock())
			fWindow->Quit();
	}

	// The form owns the strip from here on; a test that wants it gone earlier must remove it
	// first. A null last means there is no missed moment.
	TStatusView* Add(const char* rule, const char* warn, Datum* last = nullptr)
	{
		auto* strip = new TStatusView(BRect(10, 10, 589, 47), "RuleInfo", rule, warn, last);
		// EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
		// in a function that returns one.
		EXPECT_TRUE(fWindow->Lock());
		fForm->AddChild(strip);
		fWindow->Unlock();
		if (fWindow->IsHidden())
			fWindow->Show();
		EXPECT_TRUE(layer::SyncWindow(fWindow));
		return strip;
	}

	Shown Look(TStatusView* strip)
	{
		Shown shown;
		// Sync comes before the lock: the window's thread cannot work through its messages while
		// this thread holds it.
		if (!layer::SyncWindow(fWindow) || !fWindow->Lock())
			return shown;
		shown.main = strip->fStrView->Text();
		shown.topRight = strip->fTimeView->Text();
		// IsHidden is also true for a view in a hidden window, so these two flags count only once
		// Add has shown the window.
		shown.changeShown = !strip->door->IsHidden();
		shown.skipShown = !strip->clLost->IsHidden();
		shown.state = strip->fState;
		shown.band = strip->fStrView->ViewColor();
		fWindow->Unlock();
		return shown;
	}

	// A failed ASSERT leaves only this helper, not the calling test.
	void Apply(TStatusView* strip, int32 state)
	{
		ASSERT_TRUE(fWindow->Lock());
		strip->StateToColor(state);
		fWindow->Unlock();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	// A window point inside the band's main text view, right of its text.
	BPoint BandPoint(TStatusView* strip)
	{
		EXPECT_TRUE(fWindow->Lock());
		BRect frame = strip->fStrView->Frame();
		// Each step adds the origin of one parent: the strip's (10, 10) first, then the form's (0,
		// 0), which gives window coordinates.
		frame = strip->ConvertToParent(frame);
		frame = fForm->ConvertToParent(frame);
		fWindow->Unlock();
		return BPoint(frame.right - 3, frame.bottom - 2);
	}

	RecordingWindow* fWindow;
	Form* fForm;
};

}  // namespace

TEST_F(TStatusViewTest, EachStateHasItsColourAndText)
{
	// In state 4 the main text comes from the rule and the colour follows the warning: in the last
	// row kDaily still gives kDailyNext, but the dated OOPS turns the band to the red of state 3.
	// Change is offered in state 4 alone.
	struct Case {
		int32 state;
		const char* rule;
		const char* warn;
		rgb_color band;
		const char* main;
		bool change;
	} cases[] = {
		{0, kDaily, "idle", {234, 234, 180, 0}, "nothing to do..", false},
		{1, kDaily, "wait", {150, 244, 110, 0}, "Event standby..", false},
		{2, kDaily, "next", {150, 244, 110, 0}, "Event standby..", false},
		{3, kDaily, "OOPS", {250, 140, 140, 100}, "..Event is gone", false},
		{4, kDaily, "wait", {200, 200, 254, 0}, kDailyNext, true},
		{4, kWeekly, "", {200, 200, 254, 0}, kWeeklyNext, true},
		{4, kDaily, "OOPS : Tue.  10.Mar.2009  08:00", {250, 140, 140, 100}, kDailyNext, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.state << " " << c.warn);
		TStatusView* strip = Add(c.rule, c.warn);
		Shown shown = Look(strip);
		// A new strip starts in state 0 whatever its rule and warning say, until StateToColor is
		// called.
		EXPECT_EQ(shown.state, 0);
		EXPECT_EQ(shown.main, "nothing to do..");
		Apply(strip, c.state);
		shown = Look(strip);
		EXPECT_EQ(shown.main, c.main);
		EXPECT_EQ(shown.topRight, c.warn);
		EXPECT_EQ(shown.changeShown, c.change);
		EXPECT_EQ(shown.band, c.band);
		rgb_color pixel = layer::WindowPixel(fWindow, int32(BandPoint(strip).x),
			int32(BandPoint(strip).y));
		// Compared channel by channel to leave out alpha, which is 100 in the red band's colour.
		EXPECT_EQ(pixel.red, c.band.red);
		EXPECT_EQ(pixel.green, c.band.green);
		EXPECT_EQ(pixel.blue, c.band.blue);
		ASSERT_TRUE(fWindow->Lock());
		// A view must be detached before it is deleted, and the next row's strip takes the same
		// place.
		strip->RemoveSelf();
		delete strip;
		fWindow->Unlock();
	}
}

TEST_F(TStatusViewTest, TheNextTextIsYearFirstWithoutTouchingTheSharedOrder)
{
	// Day first for everyone, as the editor stores it.
	widget_test::SetDateOrder(2);
	Datum keepsTheOrderLoaded(orv_test::kTestNow);
	Datum::fDFormat = 2;
	TStatusView* strip = Add(kDaily, "wait");
	Apply(strip, 4);
	// The text must read 2009.Mar.10 although order 2 is in force. The order is static, so a strip
	// that changed it and did not put it back would alter other dates too.
	EXPECT_EQ(Look(strip).main, kDailyNext);
	EXPECT_EQ(Datum::fDFormat.load(), 2);
}

TEST_F(TStatusViewTest, TheSameStateTwiceChangesNothingAndANewRuleWaitsForTheNextState)
{
	TStatusView* strip = Add(kDaily, "wait");
	Apply(strip, 4);
	ASSERT_TRUE(fWindow->Lock());
	// A marker: if StateToColor wrote the main text again, this would be gone.
	strip->fStrView->SetText("drawn over");
	strip->StateToColor(4);
	EXPECT_STREQ(strip->fStrView->Text(), "drawn over");
	BString weekly(kWeekly);
	// The group changes at once, from 3 to 2, while the visible text stays until a call brings a
	// different state.
	strip->SetRuleText(&weekly, nullptr);
	EXPECT_EQ(strip->ru_grp, 2);
	strip->StateToColor(4);
	EXPECT_STREQ(strip->fStrView->Text(), "drawn over");
	// The event view's refresh: a different state first, then the old one.
	strip->fState++;
	// fState is now 5, so 4 counts as a change and the text is built from the weekly rule.
	strip->StateToColor(4);
	EXPECT_STREQ(strip->fStrView->Text(), kWeeklyNext);
	fWindow->Unlock();
}

TEST_F(TStatusViewTest, TheRuleGroupComesFromTheStartOfTheRuleOnly)
{
	// The start of the rule decides: YM gives 0, MD 1, W 2, D 3, and anything else 5. The second
	// row also contains D1 but stays 0, and "xx W1 MO" gives 5 because W1 is not at the start.
	struct Case {
		const char* rule;
		int32 group;
		bool letter;
	} cases[] = {
		{"D1 10:00  #", 3, true},
		{"YM1 3 4 D1 15 10:00  #", 0, true},
		{"MD 0 2 D1 MO 10:00  #", 1, true},
		{"W1 MO WE 10:00  #", 2, true},
		{"xx W1 MO 10:00", 5, false},
		{"", 5, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.rule);
		TStatusView* strip = Add(c.rule, "idle");
		ASSERT_TRUE(fWindow->Lock());
		EXPECT_EQ(strip->ru_grp, c.group);
		// The spot for the group's letter, from (13, 22) to (22, 42) in the window; with group 5
		// it must stay without dark pixels.
		BRect corner = fForm->ConvertToParent(strip->ConvertToParent(BRect(3, 12, 12, 32)));
		fWindow->Unlock();
		const int32 ink = widget_test::CountDarkPixels(fWindow, corner);
		EXPECT_EQ(ink > 0, c.letter) << ink;
		ASSERT_TRUE(fWindow->Lock());
		strip->RemoveSelf();
		delete strip;
		fWindow->Unlock();
	}
	// SetRuleText: the text wins over the string, and no match means no group.
	TStatusView* strip = Add("D1 10:00  #", "idle");
	ASSERT_TRUE(fWindow->Lock());
	BString monthly("MD 0 2 D1 MO 10:00  #");
	char weekly[] = "W1 MO 10:00  #";
	strip->SetRuleText(&monthly, weekly);
	EXPECT_EQ(strip->fRText, weekly);
	EXPECT_EQ(strip->ru_grp, 2);
	char none[] = "10:00";
	strip->SetRuleText(nullptr, none);
	// A rule without a match resets the group instead of keeping the 2 from the call before.
	EXPECT_EQ(strip->ru_grp, 5);
	fWindow->Unlock();
}

TEST_F(TStatusViewTest, AMissedAlarmShowsItsMomentAndSkipSavesAndWaits)
{
	Datum missed(orv_test::LocalTime(2009, 3, 10, 8, 0));
	TStatusView* strip = Add(kDaily, "OOPS", &missed);
	Apply(strip, 4);
	Shown shown = Look(strip);
	// The strip was given plain "OOPS" and added the missed moment itself.
	EXPECT_EQ(shown.topRight, "OOPS : Tue.  10.Mar.2009  08:00");
	EXPECT_TRUE(shown.skipShown);
	EXPECT_EQ(shown.band, make_color(250, 140, 140, 100));

	ASSERT_TRUE(fWindow->Lock());
	BRect skip = fForm->ConvertToParent(strip->ConvertToParent(strip->clLost->Frame()));
	fWindow->Unlock();
	layer::SendClick(fWindow, BPoint(floorf((skip.left + skip.right) / 2),
		floorf((skip.top + skip.bottom) / 2)));
	ASSERT_TRUE(fWindow->WaitFor(TS_SAVE));
	shown = Look(strip);
	// Skip drops the missed moment: the warning becomes "wait" and the band turns from red to
	// blue, though the state is 4 before and after.
	EXPECT_FALSE(shown.skipShown);
	EXPECT_EQ(shown.topRight, "wait");
	EXPECT_EQ(shown.state, 4);
	EXPECT_EQ(shown.band, make_color(200, 200, 254, 0));
	EXPECT_EQ(shown.main, kDailyNext);
}

TEST_F(TStatusViewTest, OOPSWithoutAMissedMomentStaysShortAndHidesSkip)
{
	TStatusView* strip = Add(kDaily, "OOPS");
	Apply(strip, 3);
	Shown shown = Look(strip);
	EXPECT_EQ(shown.topRight, "OOPS");
	EXPECT_FALSE(shown.skipShown);
	Apply(strip, 4);
	// Plain OOPS does not redden state 4; that takes a missed moment or a dated warning.
	EXPECT_EQ(Look(strip).band, make_color(200, 200, 254, 0));
}

TEST_F(TStatusViewTest, ChangeAsksTheParentForTheRuleEditor)
{
	TStatusView* strip = Add(kDaily, "wait");
	Apply(strip, 4);
	ASSERT_TRUE(fWindow->Lock());
	BRect door = fForm->ConvertToParent(strip->ConvertToParent(strip->door->Frame()));
	EXPECT_EQ(strip->door->Frame().left, 23);
	EXPECT_STREQ(strip->door->Label(), "Change");
	fWindow->Unlock();
	layer::SendClick(fWindow, BPoint(floorf((door.left + door.right) / 2),
		floorf((door.top + door.bottom) / 2)));
	// The request reaches the form on the window's thread, so this polls and gives up the lock
	// between tries to let it through.
	ASSERT_TRUE(widget_test::WaitUntil([&] {
		if (!fWindow->Lock())
			return false;
		bool got = fForm->fChangeRule == 1;
		fWindow->Unlock();
		return got;
	}));
}

TEST_F(TStatusViewTest, PicturesForTheDocs)
{
	const char* folder = getenv("ORV_DOC_SHOTS");
	if (folder == nullptr)
		GTEST_SKIP() << "set ORV_DOC_SHOTS to a folder to write the pictures";
	Datum missed(orv_test::LocalTime(2009, 3, 9, 18, 30));
	struct Strip {
		int32 state;
		const char* rule;
		const char* warn;
		Datum* last;
	} strips[] = {
		{0, "", "idle", nullptr},
		{1, "", "wait", nullptr},
		{3, "", "OOPS", nullptr},
		{4, kWeekly, "wait", nullptr},
		{4, kDaily, "OOPS", &missed},
	};
	ASSERT_TRUE(fWindow->Lock());
	// The form follows all sides and grows with the window. Five strips at a step of 44 end at y
	// 223, inside the height of 230; another strip needs a new height and loop count.
	fWindow->ResizeTo(599, 10 + 44 * 5);
	for (int i = 0; i < 5; i++) {
		auto* strip = new TStatusView(BRect(10, 10 + 44 * i, 589, 47 + 44 * i), "RuleInfo",
			strips[i].rule, strips[i].warn, strips[i].last);
		fForm->AddChild(strip);
		strip->StateToColor(strips[i].state);
	}
	fWindow->Unlock();
	fWindow->Show();
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	EXPECT_EQ(layer::WriteWindowPNG(fWindow, (std::string(folder) + "/status-strip.png").c_str()),
		B_OK);
}
