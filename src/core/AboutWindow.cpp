/*
 * Builds and shows an about window: a title strip on top, and below it a panel with build text,
 * credits and an OK button. Each child view is configured, attached to its parent and placed from
 * the parent's bounds.
 */
#include "AboutWindow.h"

#include <string>

#include "AppDefs.h"
#include "Button.h"
#include "ColorDefs.h"
#include "LabelTable.h"
#include "Message.h"
#include "StringView.h"
#include "TextView.h"
#include "View.h"
#include "Window.h"

namespace {

// Begins with the colon and line break that follow the thanks label.
const char kCredits[] = ":\nthe Haiku and BeOS developers";

}  // namespace

BWindow* ShowAboutWindow(int)
{
	auto* window = new BWindow(BRect(200, 200, 580, 340), "Orvane_InfoWin",
		B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE,
		B_CURRENT_WORKSPACE);
	const BRect bounds = window->Bounds();
	const rgb_color panel = {216, 216, 216, 255};

	auto* bord = new BStringView(BRect(0, 0, bounds.right, 45), "bord",
		(std::string("Tesvar") + " 0.942").c_str());
	BFont font(be_bold_font);
	font.SetSize(28);
	font.SetFace(B_BOLD_FACE | B_ITALIC_FACE);
	bord->SetFont(&font);
	bord->SetAlignment(B_ALIGN_CENTER);
	bord->SetViewColor(tint_color(panel, B_DARKEN_1_TINT));
	// Text edges blend against the low color, so it must match the background.
	bord->SetLowColor(bord->ViewColor());
	window->AddChild(bord);

	auto* view = new BView(BRect(0, 46, bounds.right, bounds.bottom), "view", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	view->SetViewColor(panel);
	window->AddChild(view);
	// In the panel's own coordinates, starting at 0, 0: 380 wide and 140 - 46 = 94 high.
	const BRect inner = view->Bounds();

	BRect txFrame(10, 5, inner.right - 10, inner.bottom - 45);
	// The text rectangle is relative to the text view itself, hence the shift to 0, 0.
	auto* tx = new BTextView(txFrame, "tx", txFrame.OffsetToCopy(0, 0), B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	tx->SetText((std::string(" ") + "\t Build: " + "Mar 20 2010" + "\n" + "\tDEAMON for Orvane")
		.c_str());
	tx->MakeEditable(false);
	tx->MakeSelectable(false);
	tx->SetViewColor(panel);
	view->AddChild(tx);

	BRect txlFrame(40, inner.bottom - 40, inner.right - 90, inner.bottom - 5);
	auto* txl = new BTextView(txlFrame, "txl", txlFrame.OffsetToCopy(0, 0), B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	txl->SetText((std::string(getLabel(kLabelThanksTo)) + kCredits).c_str());
	txl->SetViewColor(panel);
	view->AddChild(txl);

	auto* button = new BButton(BRect(inner.right - 80, inner.bottom - 30, inner.right - 20,
		inner.bottom - 9), "exit", " OK ", new BMessage(B_QUIT_REQUESTED),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	view->AddChild(button);
	// Pressing OK thus asks this window to close.
	button->SetTarget(window);
	window->SetDefaultButton(button);

	// Shown last, when all children are in place.
	window->Show();
	return window;
}
