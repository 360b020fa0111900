/*
 * Checks TTextControl as a field with a remembered baseline text, a length limit, a label column
 * and an optional blue label. Add builds the field with its two message codes, puts it in the
 * window and waits until it is drawn. Tests then either call the field directly under the window
 * lock or send clicks and keys, which the window's thread handles, and so must sync or wait for a
 * message before reading the text.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "TTextControl.h"
#include "TextView.h"
#include "WidgetTestSupport.h"

using widget_test::RecordingWindow;

namespace {

class TTextControlTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		widget_test::LoadLabels();
		fWindow = new RecordingWindow(BRect(100, 100, 499, 199));
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	// The window owns the field. Its corner is at (10, 10), which is why tests add 10 to the text
	// view's coordinates to get window points.
	TTextControl* Add(const char* label, int32 length, const char* text, bool popper = false)
	{
		auto* field = new TTextControl(BRect(10, 10, 300, 30), label, length, text, 'TMod',
			'TInv', popper);
		fWindow->AddChild(field);
		if (fWindow->IsHidden())
			fWindow->Show();
		EXPECT_TRUE(layer::SyncWindow(fWindow));
		return field;
	}

	RecordingWindow* fWindow;
};

}  // namespace

TEST_F(TTextControlTest, TheBaselineFollowsUpdateAndRevert)
{
	// Changed compares the text with the baseline and does not record that a set took place:
	// SetSame goes to "Meeting room" and back and counts as unchanged. Update makes the current
	// text the baseline; Revert brings the baseline back.
	enum Step { None, SetOther, SetSame, UpdateAfterOther, RevertAfterOther, SetAccent };
	struct Case {
		Step step;
		const char* text;  // the field's text afterwards
		bool changed;
	} cases[] = {
		{None, "Meeting", false},
		{SetOther, "Meeting room", true},
		{SetSame, "Meeting", false},
		{UpdateAfterOther, "Meeting room", false},
		{RevertAfterOther, "Meeting", false},
		// Bytes count: an accented letter is a change.
		{SetAccent, "Méeting", true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(int(c.step));
		TTextControl* field = Add("Summary", 64, "Meeting");
		ASSERT_TRUE(fWindow->Lock());
		switch (c.step) {
			case None:
				break;
			case SetOther:
				field->SetText("Meeting room");
				break;
			case SetSame:
				field->SetText("Meeting room");
				field->SetText("Meeting");
				break;
			case UpdateAfterOther:
				field->SetText("Meeting room");
				field->Update();
				break;
			case RevertAfterOther:
				field->SetText("Meeting room");
				field->Revert();
				break;
			case SetAccent:
				field->SetText("Méeting");
				break;
		}
		EXPECT_STREQ(field->Text(), c.text);
		EXPECT_EQ(field->Changed(), c.changed);
		// Detached before the delete, as a view must be, which also clears the place for the next
		// row's field.
		field->RemoveSelf();
		delete field;
		fWindow->Unlock();
	}
}

TEST_F(TTextControlTest, TypingChangesTheTextAndSendsTheModificationCode)
{
	TTextControl* field = Add("Summary", 64, "Call");
	ASSERT_TRUE(fWindow->Lock());
	BRect text = field->TextView()->Frame();
	fWindow->Unlock();
	// A click near the right edge puts the caret behind "Call", so the typed text is appended.
	layer::SendClick(fWindow, BPoint(10 + text.right - 2, 10 + floorf(text.top + text.Height() / 2)));
	layer::TypeText(fWindow, " Anna");
	ASSERT_TRUE(fWindow->WaitFor('TMod'));
	// Enter sends the second code and adds nothing to the text, as the check below shows.
	layer::SendKey(fWindow, "\n");
	ASSERT_TRUE(fWindow->WaitFor('TInv'));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_STREQ(field->Text(), "Call Anna");
	EXPECT_TRUE(field->Changed());
	// Typing and Enter leave the baseline alone, so this goes back to "Call".
	field->Revert();
	EXPECT_STREQ(field->Text(), "Call");
	fWindow->Unlock();
}

TEST_F(TTextControlTest, TheTextTakesOneByteLessThanTheLength)
{
	TTextControl* field = Add("Group", 6, "");
	ASSERT_TRUE(fWindow->Lock());
	// The field needs the focus before the keys are sent, or they would not reach it.
	field->MakeFocus(true);
	fWindow->Unlock();
	layer::TypeText(fWindow, "abcdefghij");
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	// Length 6 keeps five of the ten typed letters.
	EXPECT_STREQ(field->Text(), "abcde");
	fWindow->Unlock();
}

TEST_F(TTextControlTest, TheLabelColumnFitsTheLabelAndTheTextIsOnPaper)
{
	TTextControl* field = Add("Start", 64, "2009/03/10 09:00");
	ASSERT_TRUE(fWindow->Lock());
	// Adding 0.5 before floorf rounds to the nearest whole pixel: a label 27.3 wide gives 31.8, so
	// a divider of 31.
	EXPECT_FLOAT_EQ(field->Divider(), floorf(field->StringWidth("Start") + 4 + 0.5f));
	EXPECT_EQ(field->TextView()->ViewColor(), make_color(240, 240, 235));
	BRect text = field->TextView()->Frame();
	fWindow->Unlock();
	// One pixel in from each edge keeps the border out. Letters cover part of the paper, so the
	// check asks only for some pixels of it.
	EXPECT_GT(widget_test::CountPixels(fWindow, BRect(10 + text.left + 1, 10 + text.top + 1,
		10 + text.right - 1, 10 + text.bottom - 1), make_color(240, 240, 235)), 0);
}

TEST_F(TTextControlTest, APickerFieldDrawsItsLabelInBlue)
{
	struct Case {
		bool popper;
		bool blue;
	} cases[] = {{true, true}, {false, false}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.popper);
		TTextControl* field = Add("Start", 64, "2009/03/10 09:00", c.popper);
		ASSERT_TRUE(fWindow->Lock());
		const float divider = field->Divider();
		fWindow->Unlock();
		int32 bluish = 0;
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		for (int32 x = 10; x < 10 + int32(divider); x++) {
			for (int32 y = 10; y <= 30; y++) {
				rgb_color pixel = layer::WindowPixel(fWindow, x, y);
				// A range catches the softened edges of blue letters too. Black and grey cannot
				// match, since their channels are equal and one value cannot be above 150 and
				// below 140.
				bluish += pixel.blue > 150 && pixel.red < 140 && pixel.green < 140 ? 1 : 0;
			}
		}
		EXPECT_EQ(bluish > 0, c.blue);
		ASSERT_TRUE(fWindow->Lock());
		field->RemoveSelf();
		delete field;
		fWindow->Unlock();
	}
}
