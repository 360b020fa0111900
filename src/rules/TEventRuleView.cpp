/*
 * Lets the user compose an event's rule text from menus, check boxes and a time field. The
 * starting rule in xRuletxt presets the controls; nRuletxt is the text being built. Choosing a
 * group sends RULE_CONTROL, which removes the previous group's controls and adds those of the new
 * one. Done, or Enter in the time field, makes ListDefinition read the controls back into
 * nRuletxt, and WriteNewRule passes it to the holder. The order in which children are added
 * matters, because several methods go by child index.
 */
#include "TEventRuleView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Button.h"
#include "CheckBox.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EventFile.h"
#include "EventRules.h"
#include "Font.h"
#include "LabelTable.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "OS.h"
#include "PopUpMenu.h"
#include "StringView.h"
#include "TTextControl.h"
#include "TextView.h"
#include "Window.h"

namespace {

const rgb_color kPanelColor = {200, 200, 254, 255};
const rgb_color kTimeTextColor = {60, 60, 220, 255};

// The text of `rule` after `from` up to `to` (both searched in order), empty when `from`
// does not occur.
std::string Between(const std::string& rule, const char* from, const char* to)
{
	// The blanks around the found text are kept, because HoldsWord needs them: "YM1 3 5 D1 12
	// 06:25 #0" between "M1" and "D1" gives " 3 5 ". Without the closing token the rest of the
	// rule is returned.
	const size_t start = rule.find(from);
	if (start == std::string::npos)
		return std::string();
	const size_t begin = start + strlen(from);
	const size_t end = rule.find(to, begin);
	return rule.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool HoldsWord(const std::string& text, long number)
{
	// Asking for a blank on both sides keeps 1 from being found inside 12.
	return text.find(" " + std::to_string(number) + " ") != std::string::npos;
}

// The caller hands the new message to a control or menu item, which then owns it.
BMessage* RuleMessage(const char* field, int32 value)
{
	auto* message = new BMessage(RULE_CONTROL);
	message->AddInt32(field, value);
	return message;
}

}  // namespace

// A rule of at most two characters counts as empty, and the controls then take their presets from
// FxDatum. That date is the start time stored in the file, or the current time when there is no
// file or the attribute cannot be read. The start date is kept as a plain pointer and read again
// at each group choice, so it must outlive the panel.
TEventRuleView::TEventRuleView(BRect frame, const char* name, entry_ref* file, Datum* start,
	BString& rule)
	: BBox(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		  B_FANCY_BORDER),
	  FxStart(start), ex_dateformat(Datum::fDFormat), xRuletxt(rule.String()),
	  nRuletxt(rule.String()), pbot(frame.LeftBottom()), ptop(frame.LeftTop()),
	  EmptyRule(rule.Length() <= 2)
{
	SetFontSize(9);
	time_t stored = real_time_clock();
	if (file != nullptr) {
		lfile = *file;
		fFile.SetTo(file, B_READ_WRITE);
		time_t moment = 0;
		if (fFile.InitCheck() == B_OK && ReadTimeAttr(&fFile, E_STIME, &moment) == B_OK)
			stored = moment;
	}
	FxDatum = std::make_unique<Datum>(stored);
}

TEventRuleView::~TEventRuleView()
{
	fFile.Unset();
	EraseChildsForGroup(nullptr, true);
}

void TEventRuleView::_Colour(BView* view) const
{
	view->SetViewColor(kPanelColor);
	view->SetLowColor(kPanelColor);
	view->SetFontSize(9);
}

BRect TEventRuleView::_GroupBounds() const
{
	BRect bounds = Bounds();
	bounds.top = 0;
	return bounds;
}

void TEventRuleView::AttachedToWindow()
{
	BBox::AttachedToWindow();
	SetViewColor(kPanelColor);
	SetLowColor(kPanelColor);
	const BRect b = Bounds();
	// The two buttons and the group menu must be added first and in this order. They become
	// children 0 to 2, which EraseChildsForGroup spares on a group change and where SetDefaultRule
	// begins its search.
	canc = new BButton(BRect(10, b.bottom - 55, 90, b.bottom - 34), "canc", getLabel(54),
		new BMessage(RULE_CANCEL));
	done = new BButton(BRect(10, b.bottom - 30, 90, b.bottom - 9), "done", getLabel(28),
		new BMessage(RULE_DONE));
	for (BButton* button : {canc, done}) {
		_Colour(button);
		AddChild(button);
		button->SetTarget(this);
	}
	fRule = new BPopUpMenu(getLabel(34));
	fRule->SetRadioMode(true);
	const struct {
		int label;
		int32 group;
		const char* token;
	} groups[] = {{55, RULE_GROUP_YEARLY, "YM1"}, {56, RULE_GROUP_MONTHLY, "MD"},
		{57, RULE_GROUP_WEEKLY, "W1"}, {58, RULE_GROUP_DAILY, "D1"}};
	// Each item carries its group number and the token that opens a rule of that group. The tokens
	// differ in their first letter, so a rule can match only one of them.
	for (const auto& group : groups) {
		BMessage* message = RuleMessage("RGrp", group.group);
		message->AddString("R1St", group.token);
		fRule->AddItem(new BMenuItem(getLabel(group.label), message));
	}
	fRule->SetTargetForItems(this);
	fMenu = new BMenuField(BRect(10, 10, 120, 31), "fRule", " Menu", fRule);
	fMenu->SetDivider(0);
	_Colour(fMenu);
	AddChild(fMenu);
	// An empty rule starts as a yearly one on the start date: December 24 gives "YM1 12 D1 24
	// 06:25 #0". EmptyRule stays set, so the time field reads this text while the month, week and
	// day controls go by FxDatum.
	if (EmptyRule) {
		fRule->ItemAt(0)->SetMarked(true);
		char text[64];
		const long month = FxStart != nullptr ? long(FxStart->monat) : long(FxDatum->monat);
		const long day = FxStart != nullptr ? long(FxStart->tag) : long(FxDatum->tag);
		snprintf(text, sizeof(text), "YM1 %ld D1 %ld 06:25 #0", month, day);
		xRuletxt = text;
		nRuletxt = text;
	}
	SetDefaultRule();
}

// Marks the group whose token opens the starting rule, then passes a copy of that item's message
// to MessageReceived, as if the user had chosen it, which builds the group's controls. It needs
// the group menu to be in place. A rule that opens with none of the tokens gets no group controls.
void TEventRuleView::SetDefaultRule()
{
	for (int32 index = 2; index < CountChildren(); index++) {
		auto* field = dynamic_cast<BMenuField*>(ChildAt(index));
		if (field == nullptr || strcmp(field->Label(), " Menu") != 0 || field->Menu() == nullptr)
			continue;
		BMenu* menu = field->Menu();
		for (int32 item = 0; item < menu->CountItems(); item++) {
			BMessage* message = menu->ItemAt(item)->Message();
			const char* token = message != nullptr ? message->GetString("R1St", nullptr) : nullptr;
			if (token == nullptr || xRuletxt.compare(0, strlen(token), token) != 0)
				continue;
			menu->ItemAt(item)->SetMarked(true);
			lastMGrp = 99;
			BMessage copy(*message);
			MessageReceived(&copy);
		}
		return;
	}
}

void TEventRuleView::EraseChildsForGroup(const char* label, bool all)
{
	// Going from the end down, a removal does not shift the children still to be visited. Unless
	// everything goes, the walk stops at index 3 and keeps the two buttons and the group menu.
	for (int32 index = CountChildren() - 1; index >= (all ? 0 : 3); index--) {
		BView* child = ChildAt(index);
		bool remove = dynamic_cast<BStringView*>(child) != nullptr ||
			dynamic_cast<BCheckBox*>(child) != nullptr || dynamic_cast<BButton*>(child) != nullptr ||
			dynamic_cast<BTextControl*>(child) != nullptr;
		if (auto* field = dynamic_cast<BMenuField*>(child)) {
			remove = all || (label != nullptr && field->Label() != nullptr &&
				strcmp(field->Label(), label) == 0);
		}
		if (!remove)
			continue;
		// The members pointing at a deleted child are cleared with it, since ListDefinition and
		// WheelSupport test fTC before using it. fRule is the menu inside fMenu, so both go
		// together.
		if (child == fTC)
			fTC = nullptr;
		if (child == fMenu) {
			fMenu = nullptr;
			fRule = nullptr;
		}
		if (child == done)
			done = nullptr;
		if (child == canc)
			canc = nullptr;
		RemoveChild(child);
		std::unique_ptr<BView> gone(child);
	}
}

void TEventRuleView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case RULE_CANCEL:
			// Cancel takes the same way out as Done, with the starting text put back first.
			nRuletxt = xRuletxt;
			WriteNewRule();
			break;
		case RULE_DONE:
			ListDefinition();
			WriteNewRule();
			break;
		case RULE_CONTROL: {
			int32 group = 0;
			// Check boxes and day items send RULE_CONTROL too, but without a group number. Nothing
			// is rebuilt for them; their state is read later by ListDefinition.
			if (message->FindInt32("RGrp", &group) != B_OK)
				break;
			lastMGrp = group;
			EraseChildsForGroup(getLabel(93), false);
			if (const char* token = message->GetString("R1St", nullptr))
				nRuletxt = token;
			const BRect bounds = _GroupBounds();
			// Every group has a time field, and the daily group has nothing else. The counts
			// passed to AddAtDay are exclusive: 32 gives the days 1 to 31, 8 the seven weekdays.
			AddAtTimeMD(bounds, false, nullptr);
			if (group == RULE_GROUP_YEARLY) {
				AddAtDay(bounds, 32);
				AddMonate(bounds);
			} else if (group == RULE_GROUP_MONTHLY) {
				AddAtDay(bounds, 8);
				AddWochen(bounds);
			} else if (group == RULE_GROUP_WEEKLY) {
				AddWoTage(bounds);
			}
			break;
		}
		case B_MOUSE_WHEEL_CHANGED:
			WheelSupport(message);
			break;
		case RULE_TIME_ENTERED:
			// Enter updates the rule and tidies the time but does not hand the rule back; the
			// focus returns to the field.
			ListDefinition();
			if (fTC != nullptr)
				fTC->MakeFocus(true);
			break;
		case 'TICK':
		case '_MCH':
		case '_PBL':
		case '_UKD':
		case '_UKU':
		case RULE_TIME_MODIFIED:
			break;
		default:
			diag_printf("TEventRuleView MR  '%s'\n", LongToAsc(message->what).c_str());
			break;
	}
}

void TEventRuleView::AddMonate(BRect bounds)
{
	const std::string months = Between(xRuletxt, "M1", "D1");
	for (int32 month = 0; month < 12; month++) {
		const float left = 127 + float(month) * 35;
		auto* box = new BCheckBox(BRect(left, bounds.top + 11, left + 33, bounds.top + 27), "monb",
			"", RuleMessage("RMon", month));
		// Months count from 0 in the messages and from 1 in the rule, so March is RMon 2 and " 3 "
		// in the text. ListDefinition adds the 1 back.
		const bool on = EmptyRule ? FxDatum->monat == month + 1 : HoldsWord(months, month + 1);
		box->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
		_Colour(box);
		AddChild(box);
		box->SetTarget(this);
		auto* label = new BStringView(BRect(left, bounds.top + 28, left + 33, bounds.top + 40),
			"monT", getLabel(75 + month));
		_Colour(label);
		AddChild(label);
	}
}

void TEventRuleView::AddWochen(BRect bounds)
{
	const std::string weeks = Between(xRuletxt, "MD", "D1");
	float left = 137;
	for (int32 week = 0; week < 5; week++) {
		std::string text = std::string(getLabel(60 + week)) + getLabel(73);
		const float width = StringWidth(text.c_str()) + 14;
		auto* box = new BCheckBox(BRect(left, bounds.top + 11, left + width, bounds.top + 27),
			"wekb", text.c_str(), RuleMessage("RWeek", week));
		// Unlike months, the week number is the same in the message and in the rule, from 0 to 4.
		// An empty rule starts with number 1 ticked.
		const bool on = EmptyRule ? week == 1 : HoldsWord(weeks, week);
		box->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
		_Colour(box);
		AddChild(box);
		box->SetTarget(this);
		left += width + 4;
	}
}

void TEventRuleView::AddWoTage(BRect bounds)
{
	float left = 137;
	for (int32 day = 0; day < 7; day++) {
		const char* text = getLabel(65 + day);
		const float width = StringWidth(text) + 14;
		auto* box = new BCheckBox(BRect(left, bounds.top + 11, left + width, bounds.top + 27),
			"wdab", text, RuleMessage("RwDay", day));
		// The search starts at position 2, behind the group token "W1".
		const bool on = EmptyRule ? FxDatum->wday == day
			: xRuletxt.find(S_DAYS[day], 2) != std::string::npos;
		box->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
		_Colour(box);
		AddChild(box);
		box->SetTarget(this);
		left += width + 4;
	}
}

// Builds the day menu, with weekday names for a count of up to 10 and day numbers above that.
// Items count from 1 in their messages, whereas wday and S_DAYS count from 0, hence the shifts by
// one below.
void TEventRuleView::AddAtDay(BRect bounds, long count)
{
	const bool weekdays = count <= 10;
	auto* menu = new BPopUpMenu("select..");
	menu->SetRadioMode(true);
	for (long item = 1; item < count; item++) {
		// A translated weekday is taken whole, never cut inside a character.
		char number[24];
		snprintf(number, sizeof(number), "%02ld", item);
		const std::string text = weekdays ? std::string(getLabel(int(64 + item))) : number;
		menu->AddItem(new BMenuItem(text.c_str(), RuleMessage("RDay", int32(item))));
	}
	menu->SetTargetForItems(this);
	if (EmptyRule) {
		const long wanted = weekdays ? long(FxDatum->wday) + 1 : long(FxDatum->tag);
		if (BMenuItem* item = menu->ItemAt(int32(wanted - 1)))
			item->SetMarked(true);
	} else {
		const size_t dayToken = xRuletxt.find("D1");
		// A rule that opens with "D1" is a daily one; there the token names the group and no day
		// follows it.
		if (dayToken != std::string::npos && dayToken >= 1) {
			const size_t colon = xRuletxt.find(':', dayToken + 2);
			// The text is cut at the colon, which leaves the hour without a blank behind it. From
			// "YM1 3 D1 12 10:25 #0" remains " 12 10", where HoldsWord finds 12 but does not take
			// the hour for day 10.
			const std::string days = xRuletxt.substr(dayToken + 2,
				colon == std::string::npos ? std::string::npos : colon - dayToken - 2);
			for (long item = 1; item < count; item++) {
				const bool found = weekdays ? days.find(S_DAYS[item - 1], 1) != std::string::npos
					: HoldsWord(days, item);
				// The menu is in radio mode, so when the rule names several days the last one
				// found stays marked.
				if (found)
					menu->ItemAt(int32(item - 1))->SetMarked(true);
			}
		}
	}
	// Without a match the fifth item is marked, so that ListDefinition finds a choice in this
	// menu.
	if (menu->FindMarked() == nullptr && menu->CountItems() > 4)
		menu->ItemAt(4)->SetMarked(true);
	// The field must carry label 93: the group change removes the day menu by that label, and with
	// another one old menus would pile up.
	auto* field = new BMenuField(BRect(100, bounds.bottom - 55, 230, bounds.bottom - 34), "fDay",
		getLabel(93), menu);
	field->SetDivider(StringWidth(getLabel(93)) + 6);
	_Colour(field);
	AddChild(field);
}

void TEventRuleView::AddAtTime(BRect) {}

void TEventRuleView::AddDuration(BRect) {}

void TEventRuleView::AddAtTimeMD(BRect bounds, bool fromStart, const char*)
{
	char startTime[16];
	snprintf(startTime, sizeof(startTime), "%02d:%02d", FxStart != nullptr ? FxStart->std : 0,
		FxStart != nullptr ? FxStart->min : 0);
	std::string text = startTime;
	if (!fromStart) {
		const size_t colon = xRuletxt.find(':');
		// Two characters before the first colon and two behind it make up the time, "06:25" for
		// instance. If there is no colon far enough in, the start time stays, or 00:00 without a
		// start date.
		if (colon != std::string::npos && colon >= 3)
			text = xRuletxt.substr(colon - 2, 5);
		else
			diag_printf("  * ERROR = '%s'  \n", xRuletxt.c_str());
	}
	fTC = new TTextControl(BRect(240, bounds.bottom - 55, 400, bounds.bottom - 34), getLabel(96),
		10, text.c_str(), RULE_TIME_MODIFIED, RULE_TIME_ENTERED, true, true);
	fTC->SetViewColor(kPanelColor);
	fTC->SetLowColor(kPanelColor);
	AddChild(fTC);
	fTC->SetTarget(this);
	BTextView* textView = fTC->TextView();
	if (textView != nullptr) {
		BFont font(be_bold_font);
		font.SetSize(11);
		textView->SetFontAndColor(&font, B_FONT_ALL, &kTimeTextColor);
	}
}

// Reads the children in the order they were added and joins the parts into nRuletxt. With months 3
// and 5 ticked, day 12 and a styled time of 06:25, the result is "YM1" + " 3 5" + " D1" + " 12" +
// " 06:25" + " #".
void TEventRuleView::ListDefinition()
{
	std::string first;
	std::string dayPart;
	std::string time;
	std::string count = " #";
	for (int32 index = 1; index < CountChildren(); index++) {
		BView* child = ChildAt(index);
		if (auto* field = dynamic_cast<BMenuField*>(child)) {
			BMenu* menu = field->Menu();
			if (menu == nullptr)
				continue;
			BMenuItem* marked = menu->FindMarked();
			if (marked == nullptr) {
				diag_printf(" *NOTHING MARKED*\n");
				break;
			}
			const BMessage* message = marked->Message();
			if (message == nullptr)
				continue;
			const char* text = nullptr;
			if (fTC == nullptr && (text = message->GetString("RTim", nullptr)) != nullptr)
				time = std::string(" ") + text;
			// The group menu comes before the other controls and sets the text to its bare token,
			// so repeated calls start afresh instead of adding to the last result.
			if ((text = message->GetString("R1St", nullptr)) != nullptr)
				nRuletxt = text;
			int32 value = 0;
			if (message->FindInt32("RDur", &value) == B_OK)
				count += std::to_string(value);
			if (message->FindInt32("RDay", &value) == B_OK) {
				dayPart += " ";
				// In a monthly rule the day is written as a weekday name, item 1 being S_DAYS[0];
				// otherwise the number itself is written.
				if (lastMGrp == RULE_GROUP_MONTHLY)
					dayPart += value >= 1 && value <= 7 ? S_DAYS[value - 1] : "";
				else
					dayPart += std::to_string(value);
			}
		} else if (auto* box = dynamic_cast<BCheckBox*>(child)) {
			if (box->Value() != B_CONTROL_ON || box->Message() == nullptr)
				continue;
			const BMessage* message = box->Message();
			int32 value = 0;
			if (message->FindInt32("RMon", &value) == B_OK)
				first += " " + std::to_string(value + 1);
			if (message->FindInt32("RWeek", &value) == B_OK)
				first += " " + std::to_string(value);
			if (message->FindInt32("RwDay", &value) == B_OK && value >= 0 && value < 7)
				first += std::string(" ") + S_DAYS[value];
		} else if (child == fTC && fTC != nullptr) {
			const std::string text = fTC->Text();
			// Hour and minute are taken from fixed places, characters 0 to 1 and 3 to 4. mktime_b
			// carries values that are too large, so "25:70" becomes 02:10 of the next day, and the
			// styled result replaces what was typed.
			struct tm parts = FxDatum->tmZgr;
			parts.tm_hour = text.size() >= 2 ? atoi(text.substr(0, 2).c_str()) : 0;
			parts.tm_min = text.size() >= 5 ? atoi(text.substr(3, 2).c_str()) : 0;
			parts.tm_sec = 0;
			parts.tm_isdst = -1;
			const std::string styled = Datum(mktime_b(&parts)).Styled(12);
			fTC->SetText(styled.c_str());
			time = " " + styled;
		}
	}
	// With no box ticked a 1 is put in: January in a yearly rule, the week numbered 1 in a monthly
	// one. A daily rule has no boxes and stays without it.
	if (first.size() <= 1 && lastMGrp != RULE_GROUP_DAILY) {
		first = " 1 ";
		diag_printf(" DAY ADDED ");
	}
	nRuletxt += first;
	// "D1" separates the ticked numbers from the day, so it is written only when both are there.
	// Weekly rules have no day menu, and daily ones already open with that token.
	if (!first.empty() && !dayPart.empty())
		nRuletxt += " D1";
	nRuletxt += dayPart + time + count;
	diag_printf(" ExRule : '%s'\n", xRuletxt.c_str());
	diag_printf(" nwRule : '%s'\n", nRuletxt.c_str());
	CalcNextAlert();
}

// The computed moment goes only to the diagnostic output; the rule stays as it is.
void TEventRuleView::CalcNextAlert()
{
	const time_t next = GetNextRuleAlert(nRuletxt.c_str());
	diag_printf(" next for '%s': %s\n", nRuletxt.c_str(), Datum(next).Styled(2).c_str());
}

void TEventRuleView::WriteNewRule()
{
	// The holder gets the text before the window is told, so the rule is already in place when
	// RULE_HANDED_BACK is handled.
	if (fRuleTaker)
		fRuleTaker(nRuletxt.c_str());
	diag_printf(" uebergebe Rule: '%s'\n", nRuletxt.c_str());
	if (Window() != nullptr)
		Window()->PostMessage(RULE_HANDED_BACK);
}

// Steps the hour or the minute of the time field, whichever is selected. The selection must span
// exactly two characters, starting at 0 for the hour or at 3, behind the colon, for the minute.
void TEventRuleView::WheelSupport(BMessage* wheel)
{
	if (fTC == nullptr || fTC->TextView() == nullptr) {
		diag_printf("NO fTC ! -out\n");
		return;
	}
	BTextView* text = fTC->TextView();
	int32 from = 0;
	int32 to = 0;
	text->GetSelection(&from, &to);
	if (to - from != 2)
		return;
	long maximum;
	if (from == 0)
		maximum = 23;
	else if (from == 3)
		maximum = 59;
	else {
		diag_printf("Wheel Wrong Ptr\n");
		return;
	}
	const std::string current = fTC->Text();
	if (current.size() < size_t(to))
		return;
	long value = atol(current.substr(size_t(from), 2).c_str());
	const float delta = wheel != nullptr ? wheel->GetFloat("be:wheel_delta_y", 0) : 0;
	// A positive delta counts down and a negative one up; anything within 0.1 of zero leaves the
	// value alone.
	if (delta > 0.1f)
		value--;
	else if (delta < -0.1f)
		value++;
	// The value wraps within its own part and carries nothing over: 23 goes up to 00, and minute
	// 00 goes down to 59 with the hour unchanged.
	if (value < 0)
		value = maximum;
	if (value > maximum)
		value = 0;
	char digits[8];
	snprintf(digits, sizeof(digits), "%02ld", value);
	std::string changed = current;
	// Two digits replace two, so the text keeps its length and the old offsets still fit.
	// Selecting them again lets the next wheel step pass the selection test above.
	changed.replace(size_t(from), 2, digits);
	fTC->SetText(changed.c_str());
	fTC->TextView()->Select(from, to);
}
