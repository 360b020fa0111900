/*
 * Shows the alarm state as a coloured strip and passes its buttons' requests on. StateToColor is
 * the centre: it picks band colour and text, recolours the children and shows or hides the
 * "Change" button. The children exist only from AttachedToWindow on, so code that can run earlier
 * tests their pointers. SetRuleText changes the stored rule and its group letter, and the next
 * applied state above 2 works out the occurrence from it.
 */
#include "TStatusView.h"

#include <cstring>

#include "Application.h"
#include "Button.h"
#include "Datum.h"
#include "EventRules.h"
#include "LabelTable.h"
#include "Message.h"
#include "String.h"
#include "StringView.h"
#include "Window.h"

namespace {

constexpr uint32 kRuleEdited = 'ERul';
constexpr uint32 kTick = 'TICK';
const char* const kGroupLetters[4] = {"y", "m", "w", "d"};

bool StartsWith(const std::string& text, const char* prefix)
{
	// compare stops at the end of a shorter text, so "M" does not match "MD".
	return text.compare(0, strlen(prefix), prefix) == 0;
}

}  // namespace

int32 RuleGroupOf(const char* rule, int32 none)
{
	const std::string text = rule != nullptr ? rule : "";
	int32 group = none;
	const char* const tokens[4] = {"YM1", "MD", "W1", "D1"};
	for (int32 i = 0; i < 4; i++) {
		if (StartsWith(text, tokens[i]))
			group = i;
	}
	return group;
}

TStatusView::TStatusView(BRect frame, const char* name, const char* ruleText,
	const char* warnText, Datum* lastAlarm, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fText(ruleText != nullptr ? ruleText : ""),
	fRText(fText),
	fWText(warnText != nullptr ? warnText : ""),
	nextAlert(std::make_unique<Datum>(time_t(real_time_clock()))),
	lastAlert(lastAlarm),
	fBand(make_color(160, 158, 250))
{
	if (lastAlert != nullptr && fWText == "OOPS")
		fWText += " " + lastAlert->Styled(6);
	// 5 stands for no group, and Draw then leaves the letter out.
	ru_grp = RuleGroupOf(fRText.c_str(), 5);
	SetViewColor(fBand);
}

TStatusView::~TStatusView() = default;

void TStatusView::AttachedToWindow()
{
	BView::AttachedToWindow();
	const BRect b = Bounds();
	const float doorWidth = StringWidth(getLabel(kLabelChange)) + 16;
	// Centres the button's 23 pixels: a strip with Height() 33 gives (33 - 1 - 23) / 2 = 4.5,
	// rounded down to 4.
	const float doorTop = floorf((b.Height() - 1 - 23) / 2);
	door = new BButton(BRect(b.left + 23, doorTop, b.left + 23 + doorWidth, doorTop + 23), "door",
		getLabel(kLabelChange), new BMessage(TS_CHANGE_RULE));
	AddChild(door);
	// "Change" goes to the parent, or to the window if there is none, while "Skip" below comes
	// back to this view.
	door->SetTarget(Parent() != nullptr ? static_cast<BHandler*>(Parent()) : Window());

	fStrView = new BStringView(BRect(door->Frame().right + 12, b.top + 3, b.right - 180,
		b.bottom - 4), "fSV", fText.c_str());
	BFont bold(be_bold_font);
	bold.SetSize(13);
	fStrView->SetFont(&bold);
	fStrView->SetAlignment(B_ALIGN_LEFT);
	fStrView->SetViewColor(fBand);
	fStrView->SetLowColor(fBand);
	AddChild(fStrView);

	// The rule text is only a start; StateToColor puts the warning text here with each state it
	// applies.
	fTimeView = new BStringView(BRect(b.right - 180, b.top + 2, b.right - 10, b.top + 13), "fTs",
		fRText.c_str());
	fTimeView->SetAlignment(B_ALIGN_RIGHT);
	fTimeView->SetFontSize(9);
	AddChild(fTimeView);

	clLost = new BButton(BRect(b.right - 160, b.top + 11, b.right - 30, b.top + 11 + 23 / 1.2f),
		"clLo", getLabel(kLabelSkip), new BMessage(TS_SKIP));
	AddChild(clLost);
	clLost->SetTarget(this);
	// Only a warning longer than 20 characters offers "Skip"; a bare "OOPS" does not.
	if (fWText.size() <= 20)
		clLost->Hide();

	// Must follow the creation of the children, which it colours and fills. fState starts at 5, so
	// 0 counts as a change. A different state set before attaching is replaced by 0 here, so the
	// real one has to be set afterwards.
	StateToColor(0);
}

void TStatusView::SetRuleText(BString* rule, char* text)
{
	if (rule != nullptr)
		fRText = rule->String();
	if (text != nullptr)
		fRText = text;
	ru_grp = RuleGroupOf(fRText.c_str(), 5);
}

void TStatusView::StateToColor(int32 state)
{
	if (state == fState)
		return;
	fState = state;
	std::string mainText;
	bool textSet = false;
	if (state > 2) {
		// The old Datum is freed by the assignment. State 3 works this out too, but its label then
		// replaces the text, so the occurrence is shown in state 4 and above.
		nextAlert = std::make_unique<Datum>(time_t(GetNextRuleAlert(fRText.c_str())));
		// Always year first here, whatever order the other windows read and print in.
		mainText = nextAlert->Styled(5, 0);
		textSet = true;
	}
	if (fTimeView != nullptr)
		fTimeView->SetText(fWText.c_str());
	switch (state) {
		case 0:
			fBand = make_color(234, 234, 180, 0);
			mainText = getLabel(kLabelNothingToDo);
			textSet = true;
			break;
		case 1:
		case 2:
			fBand = make_color(150, 244, 110, 0);
			mainText = getLabel(kLabelEventStandby);
			textSet = true;
			break;
		case 3:
			fBand = make_color(250, 140, 140, 100);
			mainText = getLabel(kLabelEventGone);
			break;
		case 4:
			// A short warning such as "wait", with 4 characters, keeps the band blue; one with 6
			// or more, such as "OOPS" followed by the missed moment, turns it red.
			fBand = fWText.size() < 6 ? make_color(200, 200, 254, 0)
				: make_color(250, 140, 140, 100);
			break;
		default:
			// A negative state keeps both the band colour and the main text.
			textSet = state > 4;
			break;
	}
	if (fStrView != nullptr && textSet)
		fStrView->SetText(mainText.c_str());
	for (BView* view : {static_cast<BView*>(fStrView), static_cast<BView*>(fTimeView),
			static_cast<BView*>(clLost), static_cast<BView*>(door)}) {
		if (view == nullptr)
			continue;
		view->SetViewColor(fBand);
		view->SetLowColor(fBand);
		view->Invalidate();
	}
	if (door != nullptr) {
		// Hide and Show calls are counted, so each is made only when the button is not yet in the
		// wanted condition.
		if (fState == 4 && door->IsHidden())
			door->Show();
		else if (fState != 4 && !door->IsHidden())
			door->Hide();
	}
	// The strip is the band: the letter stands on it.
	SetViewColor(fBand);
	Invalidate();
}

void TStatusView::Draw(BRect)
{
	if (door != nullptr) {
		if (fState == 4 && door->IsHidden())
			door->Show();
		else if (fState != 4 && !door->IsHidden())
			door->Hide();
	}
	const BRect b = Bounds();
	// The square outline takes the parent's colour first, so that the corners outside the rounded
	// frame blend into the surroundings.
	SetHighColor(Parent() != nullptr ? Parent()->ViewColor() : ViewColor());
	StrokeRect(b);
	SetHighColor(10, 10, 10);
	SetPenSize(1);
	StrokeRoundRect(b, 5, 3);
	// The test also keeps the index inside the four letters.
	if (ru_grp >= 0 && ru_grp <= 3) {
		SetLowColor(fBand);
		DrawString(kGroupLetters[ru_grp], BPoint(b.left + 3, b.bottom - 5));
	}
}

void TStatusView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case TS_CHANGE_RULE:
		case kRuleEdited:
			if (be_app != nullptr)
				be_app->PostMessage(message);
			break;
		case TS_SKIP:
			if (Window() != nullptr)
				Window()->PostMessage(TS_SAVE);
			fWText = "wait";
			// Moves a strip in state 4 to 5, as StateToColor(4) would otherwise return early and
			// not show the new warning text.
			fState++;
			StateToColor(4);
			if (clLost != nullptr && !clLost->IsHidden())
				clLost->Hide();
			Invalidate();
			break;
		case kTick:
		default:
			break;
	}
}
