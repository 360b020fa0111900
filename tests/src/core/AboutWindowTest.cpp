/*
 * Opens the about window on a headless display and checks its layout, texts and colours, then that
 * a click on its button or the Enter key closes it. Each test waits for the window to settle
 * before it reads it or sends input. The last test writes a picture, and only when the environment
 * names a folder for it.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "AboutWindow.h"
#include "Button.h"
#include "ColorDefs.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "StringView.h"
#include "TextView.h"
#include "Window.h"
#include "ZTLabel.h"

namespace {

class AboutWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		ZTLabel::getZTLabel("Tesvar")->FillMirrorList(eLabel, true);
	}
};

}  // namespace

TEST_F(AboutWindowTest, TheViewsStandWhereTheyBelong)
{
	BWindow* window = ShowAboutWindow(1);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(layer::SyncWindow(window));
	// The window runs in its own thread, so its views are read only under its lock.
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Orvane_InfoWin");
	EXPECT_EQ(window->Frame(), BRect(200, 200, 580, 340));
	EXPECT_EQ(window->Look(), B_BORDERED_WINDOW_LOOK);
	EXPECT_NE(window->Flags() & B_NOT_RESIZABLE, 0u);
	EXPECT_NE(window->Flags() & B_NOT_ZOOMABLE, 0u);

	// The cast gives null both for a missing view and for one of another class, so the assertion
	// below covers both.
	auto* bord = dynamic_cast<BStringView*>(window->FindView("bord"));
	ASSERT_NE(bord, nullptr);
	EXPECT_EQ(bord->Frame(), BRect(0, 0, 380, 45));
	EXPECT_STREQ(bord->Text(), "Tesvar 0.942");
	EXPECT_EQ(bord->Alignment(), B_ALIGN_CENTER);
	BFont font;
	bord->GetFont(&font);
	EXPECT_EQ(font.Size(), 28);
	EXPECT_EQ(font.Face(), B_BOLD_FACE | B_ITALIC_FACE);
	EXPECT_EQ(bord->ViewColor(), tint_color(rgb_color{216, 216, 216, 255}, B_DARKEN_1_TINT));

	BView* view = window->FindView("view");
	ASSERT_NE(view, nullptr);
	// Frames are in the parent's coordinates. This view starts at 46, one past the title strip's
	// bottom edge of 45, so the two don't overlap.
	EXPECT_EQ(view->Frame(), BRect(0, 46, 380, 140));
	EXPECT_EQ(view->ViewColor(), (rgb_color{216, 216, 216, 255}));

	auto* tx = dynamic_cast<BTextView*>(window->FindView("tx"));
	ASSERT_NE(tx, nullptr);
	EXPECT_EQ(tx->Parent(), view);
	EXPECT_EQ(tx->Frame(), BRect(10, 5, 370, 49));
	EXPECT_STREQ(tx->Text(), " \t Build: Mar 20 2010\n\tDEAMON for Orvane");
	EXPECT_FALSE(tx->IsEditable());
	EXPECT_FALSE(tx->IsSelectable());

	auto* txl = dynamic_cast<BTextView*>(window->FindView("txl"));
	ASSERT_NE(txl, nullptr);
	EXPECT_EQ(txl->Parent(), view);
	EXPECT_EQ(txl->Frame(), BRect(40, 54, 290, 89));
	// Searching backwards from position 0 can match only at the very start, which makes this a
	// prefix test.
	EXPECT_EQ(std::string(txl->Text()).rfind("Thanks to", 0), 0u);

	auto* exit = dynamic_cast<BButton*>(window->FindView("exit"));
	ASSERT_NE(exit, nullptr);
	EXPECT_EQ(exit->Parent(), view);
	EXPECT_EQ(exit->Frame(), BRect(300, 64, 360, 85));
	EXPECT_STREQ(exit->Label(), " OK ");
	EXPECT_EQ(window->DefaultButton(), exit);
	// The window's thread needs the lock to handle the click sent next.
	window->Unlock();

	// The button spans 300 to 360 across and 64 to 85 down inside a view that starts at 46, so
	// window point (330, 120) hits its middle.
	layer::SendClick(window, BPoint(330, 46 + 74));
	EXPECT_TRUE(layer::WaitForWindowGone(window));
}

TEST_F(AboutWindowTest, TheDefaultButtonClosesItByTheKeyboard)
{
	BWindow* window = ShowAboutWindow(0);
	ASSERT_TRUE(layer::SyncWindow(window));
	// Enter goes to the window's default button, so no view needs the focus first.
	layer::SendKey(window, "\n");
	EXPECT_TRUE(layer::WaitForWindowGone(window));
}

TEST_F(AboutWindowTest, PictureForTheDocs)
{
	const char* folder = getenv("ORV_DOC_SHOTS");
	if (folder == nullptr)
		GTEST_SKIP() << "set ORV_DOC_SHOTS to a folder to write the picture";
	BWindow* window = ShowAboutWindow(1);
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(layer::WriteWindowPNG(window, (std::string(folder) + "/about.png").c_str()), B_OK);
	// Quit must be called with the lock held and destroys the window, so no Unlock follows.
	window->Lock();
	window->Quit();
}
