/*
 * Drives a text view in a shown window with synthetic keys, mouse events and posted commands, and
 * checks text, selection, wrapping, limits and scrolling. Input is handled in the window's own
 * thread, so a test sends it without the lock and then reads through Text or Selection, which wait
 * for the window before they lock it. Once the window is shown, direct calls on the view are made
 * between Lock and Unlock.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Clipboard.h"
#include "InterfaceTestSupport.h"
#include "InterfaceTesting.h"
#include "Message.h"
#include "ScrollView.h"
#include "TextView.h"
#include "Window.h"

namespace {

class TextViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		fWindow = new BWindow(BRect(50, 50, 449, 299), "text", B_TITLED_WINDOW, 0);
		fText = new BTextView(BRect(10, 10, 209, 109), "text", BRect(2, 2, 197, 97),
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fWindow->AddChild(fText);
		fWindow->Show();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
		ASSERT_TRUE(fWindow->Lock());
		// Keys go to the focused view, so without this the typed text would not reach it.
		fText->MakeFocus(true);
		fWindow->Unlock();
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	std::string Text()
	{
		// EXPECT is used because a failing ASSERT returns void and cannot stand in a method with a
		// result. The text is copied under the lock, so the caller holds no pointer into the view.
		EXPECT_TRUE(layer::SyncWindow(fWindow));
		EXPECT_TRUE(fWindow->Lock());
		std::string text = fText->Text();
		fWindow->Unlock();
		return text;
	}

	void Selection(int32* start, int32* end)
	{
		EXPECT_TRUE(layer::SyncWindow(fWindow));
		EXPECT_TRUE(fWindow->Lock());
		fText->GetSelection(start, end);
		fWindow->Unlock();
	}

	BWindow* fWindow;
	BTextView* fText;
};

}  // namespace

TEST_F(TextViewTest, TypingEditsAtTheCaretInUtf8)
{
	layer::TypeText(fWindow, "Grüße");
	EXPECT_EQ(Text(), "Grüße");
	layer::SendKey(fWindow, "\x08");
	EXPECT_EQ(Text(), "Grüß");
	// Each left arrow passes one whole character, though ß and ü take two bytes each, so X lands
	// after "Gr". The delete key then removes ü as a unit.
	layer::SendKey(fWindow, "\x1c");
	layer::SendKey(fWindow, "\x1c");
	layer::TypeText(fWindow, "X");
	EXPECT_EQ(Text(), "GrXüß");
	layer::SendKey(fWindow, "\x7f");
	EXPECT_EQ(Text(), "GrXß");
	layer::SendKey(fWindow, "\x01");
	layer::TypeText(fWindow, "<");
	layer::SendKey(fWindow, "\x04");
	layer::TypeText(fWindow, ">");
	EXPECT_EQ(Text(), "<GrXß>");
}

TEST_F(TextViewTest, SelectsByKeysAndMouseAndCutsCopiesPastes)
{
	ASSERT_TRUE(fWindow->Lock());
	fText->SetText("alpha beta gamma");
	fWindow->Unlock();
	// Shift-right from the start selects "alpha".
	for (int i = 0; i < 5; i++)
		layer::SendKey(fWindow, "\x1d", B_SHIFT_KEY);
	int32 start;
	int32 end;
	Selection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 5);
	fWindow->PostMessage(B_CUT);
	EXPECT_EQ(Text(), " beta gamma");
	ASSERT_TRUE(be_clipboard->Lock());
	// FindData yields a pointer into the clipboard's message, so the bytes are copied into a
	// string, by their size, before Unlock.
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), "alpha");
	be_clipboard->Unlock();
	layer::SendKey(fWindow, "\x04");
	fWindow->PostMessage(B_PASTE);
	EXPECT_EQ(Text(), " beta gammaalpha");

	// A double click selects a word; copy leaves the text alone.
	ASSERT_TRUE(fWindow->Lock());
	// Offset 3 is the t of " beta"; the added (2, 4) moves the point from the character's corner
	// into it. The word spans offsets 1 to 5.
	BPoint inBeta = fText->PointAt(3) + BPoint(2, 4);
	BPoint where = fText->ConvertToParent(inBeta);
	fWindow->Unlock();
	layer::SendMouseDown(fWindow, where, 1, 2);
	layer::SendMouseUp(fWindow, where);
	Selection(&start, &end);
	EXPECT_EQ(start, 1);
	EXPECT_EQ(end, 5);
	fWindow->PostMessage(B_COPY);
	layer::SendKey(fWindow, "\x04");
	fWindow->PostMessage(B_PASTE);
	EXPECT_EQ(Text(), " beta gammaalphabeta");

	// Dragging selects from the press to the release.
	ASSERT_TRUE(fWindow->Lock());
	BPoint from = fText->ConvertToParent(fText->PointAt(0) + BPoint(0, 4));
	BPoint to = fText->ConvertToParent(fText->PointAt(5) + BPoint(0, 4));
	fWindow->Unlock();
	layer::SendMouseDown(fWindow, from);
	layer::SendMouseMoved(fWindow, to, 1);
	layer::SendMouseUp(fWindow, to);
	Selection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 5);
}

TEST_F(TextViewTest, WrapsWordsLimitsBytesAndHonoursReadOnly)
{
	ASSERT_TRUE(fWindow->Lock());
	fText->SetText("one two three four five six seven eight nine ten eleven twelve");
	int32 wrapped = fText->CountLines();
	fText->SetWordWrap(false);
	int32 unwrapped = fText->CountLines();
	fText->SetWordWrap(true);
	EXPECT_GT(wrapped, 1);
	EXPECT_EQ(unwrapped, 1);
	// Every wrapped line fits the text rectangle.
	for (int32 i = 0; i < fText->CountLines(); i++)
		EXPECT_LE(fText->LineWidth(i), fText->TextRect().Width()) << i;
	fText->SetText("");
	fText->SetMaxBytes(4);
	fWindow->Unlock();
	layer::TypeText(fWindow, "abcdef");
	EXPECT_EQ(Text(), "abcd");
	ASSERT_TRUE(fWindow->Lock());
	// The higher limit leaves read-only as the one reason for refusing "zz".
	fText->SetMaxBytes(100);
	fText->MakeEditable(false);
	fWindow->Unlock();
	layer::TypeText(fWindow, "zz");
	EXPECT_EQ(Text(), "abcd");
	ASSERT_TRUE(fWindow->Lock());
	// Read-only stops typing but not the program's own edits: "abcd" becomes "ab--cd", then loses
	// its first byte.
	fText->Insert(2, "--", 2);
	fText->Delete(0, 1);
	fWindow->Unlock();
	EXPECT_EQ(Text(), "b--cd");
}

TEST_F(TextViewTest, ScrollsToTheCaretAndMovesItsScrollBar)
{
	ASSERT_TRUE(fWindow->Lock());
	// The view has to leave the window first, since the scroll view becomes its new parent.
	fText->RemoveSelf();
	auto* scroll = new BScrollView("scroll", fText, B_FOLLOW_NONE, 0, false, true);
	fWindow->AddChild(scroll);
	std::string many;
	for (int i = 0; i < 40; i++)
		many += "line\n";
	fText->SetText(many.c_str());
	fText->MakeFocus(true);
	// An empty selection at the end, offset 200, puts the caret below the visible part, so
	// scrolling to it must move the view.
	fText->Select(fText->TextLength(), fText->TextLength());
	fText->ScrollToSelection();
	float top = fText->Bounds().top;
	float value = scroll->ScrollBar(B_VERTICAL)->Value();
	float min;
	float max;
	scroll->ScrollBar(B_VERTICAL)->GetRange(&min, &max);
	fWindow->Unlock();
	EXPECT_GT(top, 0);
	EXPECT_EQ(value, top);
	EXPECT_GT(max, 0);
}
