/*
 * Clicks on the text part of a text control and checks that the control itself gets the click, in
 * its own coordinates, and decides whether the text takes it. OwnField counts clicks and hands
 * them to the base class when told to. Both tests put such a field at (10, 20) in the fixture's
 * window, send a click at a window point, wait for the window and read the results under its lock.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "InterfaceTesting.h"
#include "TextControl.h"
#include "Window.h"

namespace {

// A control of a program's own that decides per click whether the text takes it.
class OwnField : public BTextControl {
public:
	OwnField(BRect frame, bool passOn)
		: BTextControl(frame, "own", "Start", "2009/03/10 09:00", nullptr), fPassOn(passOn)
	{
	}

	void MouseDown(BPoint where) override
	{
		fClicks++;
		fWhere = where;
		if (fPassOn)
			BTextControl::MouseDown(where);
	}

	bool fPassOn;
	int fClicks = 0;
	BPoint fWhere;
};

class TextControlClickTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		fWindow = new BWindow(BRect(50, 50, 449, 149), "fields", B_TITLED_WINDOW, 0);
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	BWindow* fWindow;
};

}  // namespace

TEST_F(TextControlClickTest, AClickOnTheTextReachesTheControlInItsOwnCoordinates)
{
	struct Case {
		bool passOn;
		bool textFocused;
	} cases[] = {{true, true}, {false, false}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.passOn);
		auto* field = new OwnField(BRect(10, 20, 300, 40), c.passOn);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->AddChild(field);
		// Both cases share the fixture's window, so the second pass finds it already shown.
		if (fWindow->IsHidden())
			fWindow->Show();
		// The text's frame is in the control's coordinates, which is what MouseDown is expected to
		// report.
		BRect text = field->TextView()->Frame();
		fWindow->Unlock();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		// Window point of the text's middle: the control sits at (10, 20).
		BPoint inControl(floorf((text.left + text.right) / 2), floorf((text.top + text.bottom) / 2));
		layer::SendClick(fWindow, inControl + BPoint(10, 20));
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		ASSERT_TRUE(fWindow->Lock());
		EXPECT_EQ(field->fClicks, 1);
		EXPECT_EQ(field->fWhere, inControl);
		EXPECT_EQ(field->TextView()->IsFocus(), c.textFocused);
		EXPECT_STREQ(field->Text(), "2009/03/10 09:00");
		// Taken out and deleted before the next case puts its own field at the same place.
		field->RemoveSelf();
		delete field;
		fWindow->Unlock();
	}
}

TEST_F(TextControlClickTest, APassedOnClickPlacesTheCaretWhereItFell)
{
	auto* field = new OwnField(BRect(10, 20, 300, 40), true);
	fWindow->AddChild(field);
	fWindow->Show();
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	BRect text = field->TextView()->Frame();
	fWindow->Unlock();
	// Far right of the text: the caret goes to the end, nothing is selected.
	layer::SendClick(fWindow, BPoint(10 + text.right - 4, 20 + floorf((text.top + text.bottom) / 2)));
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	ASSERT_TRUE(fWindow->Lock());
	// Starting at -1 makes a call that stores nothing fail; the 16 characters give 16 for both
	// ends.
	int32 from = -1;
	int32 to = -1;
	field->TextView()->GetSelection(&from, &to);
	EXPECT_EQ(from, field->TextLength());
	EXPECT_EQ(to, field->TextLength());
	fWindow->Unlock();
}
