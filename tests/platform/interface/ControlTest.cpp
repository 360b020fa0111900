/*
 * Runs the controls of the interface kit in a real window on a headless display, with scripted
 * mouse and keyboard input. A test builds its views, sets the fixture's recorder as target where
 * it wants messages, and shows the window. It then sends events and checks the recorded messages,
 * the views' state or the drawn pixels. The window and the recorder run in threads of their own,
 * so the tests wait for a message or sync the window before judging a result. They hold the
 * window's lock while reading a shown view and release it before sending input.
 */
#include <gtest/gtest.h>

#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "InterfaceTestSupport.h"
#include "InterfaceTesting.h"
#include "RadioButton.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextControl.h"
#include "Window.h"

namespace {

const uint32 kMsgOk = FourCC("BTok");
const uint32 kMsgGo = FourCC("BTgo");
const uint32 kMsgCheck = FourCC("CHck");
const uint32 kMsgRadio = FourCC("RDio");
const uint32 kMsgTextInvoked = FourCC("TXin");
const uint32 kMsgTextModified = FourCC("TXmd");

class ControlTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		// The frame includes both end coordinates, so the content is 400 by 300 pixels, with x
		// from 0 to 399 and y from 0 to 299. The positions in the tests are chosen to fit in that.
		// The window stays hidden until Show(), which lets a test finish its views first.
		fWindow = new BWindow(BRect(50, 50, 449, 349), "controls", B_TITLED_WINDOW,
			B_ASYNCHRONOUS_CONTROLS);
	}

	void TearDown() override
	{
		// Quit() needs the lock and destroys the window along with the views still attached, so
		// tests don't delete what they added. The recorder is a fixture member and is destroyed
		// after TearDown(), so the views' target outlives them.
		if (fWindow->Lock())
			fWindow->Quit();
	}

	// A failed assertion here returns from this helper only; the calling test carries on.
	void Show()
	{
		fWindow->Show();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	// Goes through screen coordinates so that views nested in a box or text control work too. The
	// centre is rounded down to a whole pixel: a button at (10, 10, 89, 33) gives 49.5 and 21.5,
	// hence (49, 21). The caller must not rely on a lock held across the call. EXPECT is used
	// because ASSERT cannot leave a function that returns a value.
	BPoint CenterOf(BView* view)
	{
		EXPECT_TRUE(fWindow->Lock());
		BRect frame = view->ConvertToScreen(view->Bounds());
		fWindow->Unlock();
		frame = fWindow->ConvertFromScreen(frame);
		return BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
	}

	BWindow* fWindow;
	RecorderHolder fRecorder;
};

}  // namespace

TEST_F(ControlTest, AClickedButtonSendsItsMessageToItsTarget)
{
	auto* button = new BButton(BRect(10, 10, 89, 33), "ok", "OK", new BMessage(kMsgOk));
	button->SetTarget(fRecorder.get());
	fWindow->AddChild(button);
	Show();
	layer::SendClick(fWindow, CenterOf(button));
	ASSERT_TRUE(fRecorder->WaitFor(kMsgOk));
	BMessage sent = fRecorder->Get(kMsgOk);
	EXPECT_EQ(sent.GetPointer("source", nullptr), button);
	EXPECT_TRUE(sent.HasInt64("when"));

	// Pressed inside and released outside: nothing is sent.
	layer::SendMouseDown(fWindow, CenterOf(button));
	layer::SendMouseMoved(fWindow, BPoint(200, 200), 1);
	layer::SendMouseUp(fWindow, BPoint(200, 200));
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	// The one message is from the first click, so the count would be 2 if the release outside had
	// sent another.
	EXPECT_EQ(fRecorder->Count(kMsgOk), 1u);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(button->Value(), B_CONTROL_OFF);
	fWindow->Unlock();
}

TEST_F(ControlTest, DisabledControlsIgnoreClicks)
{
	auto* button = new BButton(BRect(10, 10, 89, 33), "ok", "OK", new BMessage(kMsgOk));
	button->SetTarget(fRecorder.get());
	button->SetEnabled(false);
	fWindow->AddChild(button);
	Show();
	layer::SendClick(fWindow, CenterOf(button));
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	// This wait is meant to run out, so a passing test spends the full 100 ms here.
	EXPECT_FALSE(fRecorder->WaitFor(kMsgOk, 1, 100));
}

TEST_F(ControlTest, EnterPressesTheDefaultButtonAndPreferredSizeFitsTheLabel)
{
	// The frame is only 11 pixels wide, far too small for the label, so the width check below
	// holds only if ResizeToPreferred() really enlarges the button.
	auto* button = new BButton(BRect(10, 10, 20, 20), "go", "A rather long label",
		new BMessage(kMsgGo));
	button->SetTarget(fRecorder.get());
	fWindow->AddChild(button);
	ASSERT_TRUE(fWindow->Lock());
	fWindow->SetDefaultButton(button);
	EXPECT_TRUE(button->IsDefault());
	button->ResizeToPreferred();
	EXPECT_GE(button->Bounds().Width(), button->StringWidth("A rather long label") + 10);
	fWindow->Unlock();
	Show();
	layer::SendKey(fWindow, "\n");
	ASSERT_TRUE(fRecorder->WaitFor(kMsgGo));
}

TEST_F(ControlTest, CheckBoxesToggleAndRadioButtonsExcludeEachOther)
{
	auto* check = new BCheckBox(BRect(10, 10, 150, 30), "check", "Check", new BMessage(kMsgCheck));
	check->SetTarget(fRecorder.get());
	BBox* group = new BBox(BRect(10, 40, 200, 150), "group");
	group->SetLabel("Group");
	BRadioButton* radios[3];
	for (int32 i = 0; i < 3; i++) {
		BMessage* message = new BMessage(kMsgRadio);
		message->AddInt32("i", i);
		// Positions are relative to the box: the tops are 20, 45 and 70, with 5 between one
		// button's bottom and the next one's top. The three share name, label and message code, so
		// "i" is what tells their messages apart.
		radios[i] = new BRadioButton(BRect(10, 20 + 25 * i, 150, 40 + 25 * i), "radio",
			"Choice", message);
		radios[i]->SetTarget(fRecorder.get());
		group->AddChild(radios[i]);
	}
	// Gives the click on the third button something to switch off.
	radios[0]->SetValue(B_CONTROL_ON);
	fWindow->AddChild(check);
	fWindow->AddChild(group);
	Show();
	layer::SendClick(fWindow, CenterOf(check));
	ASSERT_TRUE(fRecorder->WaitFor(kMsgCheck));
	layer::SendClick(fWindow, CenterOf(radios[2]));
	ASSERT_TRUE(fRecorder->WaitFor(kMsgRadio));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(check->Value(), B_CONTROL_ON);
	EXPECT_EQ(radios[0]->Value(), B_CONTROL_OFF);
	EXPECT_EQ(radios[2]->Value(), B_CONTROL_ON);
	fWindow->Unlock();
	// Get() returns the earliest match, so a 2 here also shows that neither SetValue() on the
	// first button nor its switching off sent a message before the click did.
	EXPECT_EQ(fRecorder->Get(kMsgRadio).GetInt32("i", -1), 2);
	EXPECT_EQ(fRecorder->Get(kMsgCheck).GetInt32("be:value", -1), B_CONTROL_ON);
	layer::SendClick(fWindow, CenterOf(check));
	ASSERT_TRUE(fRecorder->WaitFor(kMsgCheck, 2));
	EXPECT_EQ(fRecorder->Get(kMsgCheck, 1).GetInt32("be:value", -1), B_CONTROL_OFF);
}

TEST_F(ControlTest, StringViewsAlignTheirText)
{
	// Says whether text pixels are expected in the strip at the left and at the right end of the
	// view.
	struct Case {
		alignment align;
		bool inkLeft;
		bool inkRight;
	};
	const Case cases[] = {
		{B_ALIGN_LEFT, true, false},
		{B_ALIGN_RIGHT, false, true},
		{B_ALIGN_CENTER, false, false},
	};
	BStringView* views[3];
	for (int32 i = 0; i < 3; i++) {
		views[i] = new BStringView(BRect(10, 10 + 30 * i, 309, 30 + 30 * i), "sv", "Mm");
		views[i]->SetAlignment(cases[i].align);
		fWindow->AddChild(views[i]);
	}
	Show();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	for (int32 i = 0; i < 3; i++) {
		// Counts a pixel as ink when it differs from the panel colour, which works because these
		// views have the panel's background. Both ends of the column range are included; the rows
		// are those of view i, for example 40 to 60 for the second.
		auto inked = [&](int32 from, int32 to) {
			for (int32 x = from; x <= to; x++) {
				for (int32 y = 10 + 30 * i; y <= 30 + 30 * i; y++) {
					if (layer::WindowPixel(fWindow, x, y) != panel)
						return true;
				}
			}
			return false;
		};
		// The strips are the outer 31 columns of a view 300 pixels wide, and the short text fits
		// inside one of them.
		EXPECT_EQ(inked(10, 40), cases[i].inkLeft) << i;
		EXPECT_EQ(inked(279, 309), cases[i].inkRight) << i;
		// Without this the centred case would also pass if no text were drawn at all.
		EXPECT_TRUE(inked(10, 309)) << i;
	}
	ASSERT_TRUE(fWindow->Lock());
	views[0]->ResizeToPreferred();
	EXPECT_FLOAT_EQ(views[0]->Bounds().Width(), ceilf(views[0]->StringWidth("Mm")));
	fWindow->Unlock();
}

TEST_F(ControlTest, TextControlsReportChangesAndCommits)
{
	auto* field = new BTextControl(BRect(10, 10, 300, 30), "name", "Name", "abc",
		new BMessage(kMsgTextInvoked));
	field->SetModificationMessage(new BMessage(kMsgTextModified));
	field->SetTarget(fRecorder.get());
	fWindow->AddChild(field);
	Show();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(field->Text(), "abc");
	// The text given to the constructor must not be reported as a change.
	EXPECT_EQ(fRecorder->Count(kMsgTextModified), 0u);
	EXPECT_GT(field->Divider(), 0);
	fWindow->Unlock();
	layer::SendClick(fWindow, CenterOf(field->TextView()));
	layer::TypeText(fWindow, "dé");
	// One message per typed character: "é" takes two bytes but is a single change.
	ASSERT_TRUE(fRecorder->WaitFor(kMsgTextModified, 2));
	layer::SendKey(fWindow, "\n");
	ASSERT_TRUE(fRecorder->WaitFor(kMsgTextInvoked));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(field->Text(), "abcdé");
	// The length is in bytes: three for "abc", one for "d" and two for "é".
	EXPECT_EQ(field->TextView()->TextLength(), 6);
	fWindow->Unlock();
}

TEST_F(ControlTest, ATextControlLeftForAnotherCommitsAndLosesItsFocusMark)
{
	// The two passes use different message codes because the recorder keeps everything it
	// received. With one shared code, the message of the first pass would satisfy the wait in the
	// second.
	struct Case {
		const char* how;
		bool byTab;
		uint32 what;
	} cases[] = {{"a click on the other field", false, FourCC("TXa1")},
		{"Tab", true, FourCC("TXa2")}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.how);
		auto* first = new BTextControl(BRect(10, 10, 300, 30), "first", "First", "abc",
			new BMessage(c.what));
		auto* second = new BTextControl(BRect(10, 40, 300, 60), "second", "Second", "",
			nullptr);
		first->SetTarget(fRecorder.get());
		ASSERT_TRUE(fWindow->Lock());
		fWindow->AddChild(first);
		fWindow->AddChild(second);
		fWindow->Unlock();
		// Only the first pass shows the window; the second adds its fields to a window already on
		// screen.
		if (fWindow->IsHidden())
			Show();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		// A point of the frame around the first field's text, where the focus mark goes.
		ASSERT_TRUE(fWindow->Lock());
		// The negative inset grows the frame by one pixel on each side, so its top row lies just
		// above the text view. The field is a direct child of the window, so its parent's
		// coordinates are the window's.
		BRect mark = first->ConvertToParent(first->TextView()->Frame().InsetByCopy(-1, -1));
		fWindow->Unlock();
		const BPoint onMark(mark.left + 20, mark.top);
		// Syncs before reading so that pending drawing is done, then packs the colour into one
		// number that can be compared: red 1, green 2, blue 3 becomes 0x010203.
		auto markPixel = [&] {
			EXPECT_TRUE(layer::SyncWindow(fWindow));
			rgb_color pixel = layer::WindowPixel(fWindow, int32(onMark.x), int32(onMark.y));
			return (uint32(pixel.red) << 16) | (uint32(pixel.green) << 8) | pixel.blue;
		};
		const uint32 unfocused = markPixel();
		layer::SendClick(fWindow, CenterOf(first->TextView()));
		layer::TypeText(fWindow, "d");
		// If the focus never changed this pixel, the comparison after leaving the field would pass
		// without proving anything.
		ASSERT_NE(markPixel(), unfocused) << "no focus mark to lose";
		if (c.byTab)
			layer::SendKey(fWindow, "\t");
		else
			layer::SendClick(fWindow, CenterOf(second->TextView()));
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		EXPECT_TRUE(fRecorder->WaitFor(c.what, 1, 2000));
		EXPECT_EQ(markPixel(), unfocused);
		ASSERT_TRUE(fWindow->Lock());
		EXPECT_TRUE(second->TextView()->IsFocus());
		EXPECT_FALSE(first->TextView()->IsFocus());
		// The fields are detached before they are deleted, or the window would still hold them.
		// The next pass puts its own fields in the same place.
		first->RemoveSelf();
		second->RemoveSelf();
		delete first;
		delete second;
		fWindow->Unlock();
	}
}

TEST_F(ControlTest, ScrollBarsScrollTheirTarget)
{
	BView* content = new BView(BRect(0, 0, 99, 99), "content", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	auto* scroll = new BScrollView("scroll", content, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false,
		true, B_PLAIN_BORDER);
	fWindow->AddChild(scroll);
	BScrollBar* bar = scroll->ScrollBar(B_VERTICAL);
	ASSERT_NE(bar, nullptr);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(content->ScrollBar(B_VERTICAL), bar);
	// The range has to come before the values, since SetValue() limits to it: 1000 ends up as 300
	// below.
	bar->SetRange(0, 300);
	bar->SetSteps(10, 50);
	bar->SetProportion(0.25f);
	bar->SetValue(40);
	EXPECT_EQ(content->Bounds().top, 40);
	bar->SetValue(1000);
	EXPECT_EQ(bar->Value(), 300);
	// The link works both ways: scrolling the view itself must move the bar.
	content->ScrollTo(0, 20);
	EXPECT_EQ(bar->Value(), 20);
	fWindow->Unlock();
	Show();
	layer::SendMouseMoved(fWindow, BPoint(50, 50));
	layer::SendWheel(fWindow, 1);
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	// The bar stood at 20 and one wheel notch added 30, which is three small steps of 10.
	EXPECT_EQ(bar->Value(), 50);
	fWindow->Unlock();
}

TEST_F(ControlTest, ColoursChosenBeforeAttachingAreKept)
{
	auto* band = new BStringView(BRect(10, 10, 200, 30), "fSV", "Next");
	band->SetViewColor(160, 158, 250);
	band->SetLowColor(160, 158, 250);
	auto* plain = new BStringView(BRect(10, 40, 200, 60), "plain", "Plain");
	auto* field = new BTextControl(BRect(10, 70, 300, 90), "start", "Start", "", nullptr);
	field->SetHighColor(60, 60, 220);
	fWindow->AddChild(band);
	fWindow->AddChild(plain);
	fWindow->AddChild(field);
	Show();
	// This point is just inside the right edge, clear of the short text at the left, so it shows
	// the background.
	EXPECT_EQ(layer::WindowPixel(fWindow, 199, 12), make_color(160, 158, 250));
	EXPECT_EQ(layer::WindowPixel(fWindow, 199, 42), ui_color(B_PANEL_BACKGROUND_COLOR));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(field->HighColor(), make_color(60, 60, 220));
	EXPECT_EQ(plain->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
	fWindow->Unlock();
	// The label is drawn in the field's own colour.
	bool blue = false;
	for (int32 x = 10; x < 60 && !blue; x++) {
		for (int32 y = 70; y <= 90 && !blue; y++) {
			rgb_color pixel = layer::WindowPixel(fWindow, x, y);
			// The limits leave room for letter edges blended with the background. A grey pixel
			// can't pass, because its red and blue are equal.
			blue = pixel.blue > 150 && pixel.red < 120;
		}
	}
	EXPECT_TRUE(blue);
}

TEST_F(ControlTest, BoxesDrawTheirBorderStyleAndLabel)
{
	struct Case {
		border_style border;
		bool edge;
	};
	const Case cases[] = {{B_PLAIN_BORDER, true}, {B_FANCY_BORDER, true}, {B_NO_BORDER, false}};
	BBox* boxes[3];
	for (int32 i = 0; i < 3; i++) {
		// The boxes start at x = 10, 130 and 250, and the last ends at 350, inside the window.
		boxes[i] = new BBox(BRect(10 + 120 * i, 10, 110 + 120 * i, 110), "box",
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW, cases[i].border);
		fWindow->AddChild(boxes[i]);
	}
	boxes[0]->SetLabel("Label");
	Show();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	for (int32 i = 0; i < 3; i++) {
		// The left edge, half way down.
		rgb_color edge = layer::WindowPixel(fWindow, 10 + 120 * i, 60);
		EXPECT_EQ(edge != panel, cases[i].edge) << i;
	}
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(boxes[0]->Label(), "Label");
	// The label takes room at the top, so the content of the labelled box begins lower than that
	// of the unlabelled one.
	EXPECT_GT(boxes[0]->InnerFrame().top, boxes[1]->InnerFrame().top);
	fWindow->Unlock();
	bool inked = false;
	for (int32 x = 20; x < 60 && !inked; x++) {
		// Looks for dark ink, not just a difference from the panel, because the border differs
		// from the panel as well.
		for (int32 y = 10; y < 24 && !inked; y++)
			inked = layer::WindowPixel(fWindow, x, y).Brightness() < 80;
	}
	EXPECT_TRUE(inked);
}
