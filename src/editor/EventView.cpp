/*
 * Shows one event as an editable form and moves its values between the screen, the file's
 * attributes and the iCalendar import and export. The controls are built and filled when the view
 * joins its window; from then on messages drive it, and changes of time or alarm meet in
 * UpdateAlarmCalc, which brings the held moments, the alarm state and the status strip into step.
 * Beside the visible texts the view keeps the state last saved, which decides whether closing
 * needs a question and what the watcher is told at the end. Saving replaces the file as a whole,
 * so the view opens it anew afterwards.
 */
#include "EventView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Alert.h"
#include "Application.h"
#include "Box.h"
#include "Button.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "DroppedFiles.h"
#include "Entry.h"
#include "EntryRef.h"
#include "EventApp.h"
#include "EventFile.h"
#include "EventRules.h"
#include "EventRulesV.h"
#include "EventSaving.h"
#include "EventForm.h"
#include "FilePanel.h"
#include "ICalExport.h"
#include "ICalImport.h"
#include "AlarmValues.h"
#include "File.h"
#include "FindDirectory.h"
#include "GlobalDateFormat.h"
#include "HandOffs.h"
#include "LabelTable.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageRunner.h"
#include "Messenger.h"
#include "NodeInfo.h"
#include "OS.h"
#include "Path.h"
#include "PopUpMenu.h"
#include "Query.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TTextControl.h"
#include "TextView.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "WatcherState.h"
#include "Window.h"
#include "fs_attr.h"

namespace {

// The time a field shows, or `current` when the field shows current's minute: a time with
// seconds (an imported one) keeps them until another minute is given.
std::unique_ptr<Datum> TakeTime(const char* text, int32 order, const Datum& current)
{
	Datum shown = Datum::FromText(text, order);
	// The field shows minutes, so a current time of 10:15:42 is matched by a text reading 10:15,
	// which lies 42 seconds earlier, and the 42 seconds survive. A text reading 10:16 does not
	// match and is taken as it stands.
	if (shown.zeit == current.zeit - time_t(current.fSec % 60))
		return std::make_unique<Datum>(current);
	return std::make_unique<Datum>(shown);
}

// The view's own runner tells it that the shown alarm has come.
constexpr uint32 kMsgAlarmComes = 'ALdu';

const rgb_color kViewColor = {232, 232, 232, 255};
const rgb_color kDescColor = {240, 240, 235, 255};

// The alarm menu's labels: one or two label numbers per alarm value.
struct AlarmLabel {
	int first;
	int second;  // -1 for none
};
// Runs parallel to the first twelve entries of A_times and to the items of the alarm menu: one
// index picks the stored text, the label and the menu item, so all three must keep the same order.
// The pair {41, 90} joins labels 41 and 90 into one text, while {111, -1} uses label 111 alone.
const AlarmLabel kAlarmLabels[12] = {
	{111, -1}, {41, 90}, {42, 90}, {43, 90}, {44, 90}, {45, 91}, {46, 92}, {47, 92},
	{48, 92}, {49, 93}, {50, 94}, {51, -1}};

std::string AlarmItemLabel(int index)
{
	std::string label = getLabel(kAlarmLabels[index].first);
	if (kAlarmLabels[index].second >= 0)
		label += getLabel(kAlarmLabels[index].second);
	return label;
}

// Index of an alarm text among the first twelve alarm values, -1 when it is none of them.
int AlarmIndex(const char* text)
{
	// The texts are compared exactly, so an alarm that differs in case or spacing from its A_times
	// entry counts as unknown.
	for (int i = 0; i < 12; i++) {
		if (strcmp(A_times[i], text) == 0)
			return i;
	}
	return -1;
}

std::string FourChars(uint32 code)
{
	// The highest byte comes first, the order in which a code such as 'ALdu' is written, and the
	// fifth byte ends the string.
	char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
	return text;
}

}  // namespace

// Sets up the file and the moments but no controls, which need the window and come in
// AttachedToWindow. A file that cannot be written is opened for reading, so the event can still be
// shown. Even that may fail and leave a non-null fFile, which is why other methods test InitCheck
// as well as the pointer.
TEventView::TEventView(BRect frame, const char* name, entry_ref* ref)
	:
	BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	lfile(ref),
	fDateFormat(int32(GetGlobalDateFormat()))
{
	if (ref != nullptr) {
		fFile = std::make_unique<BFile>(ref, B_READ_WRITE);
		if (fFile->InitCheck() != B_OK)
			fFile = std::make_unique<BFile>(ref, B_READ_ONLY);
		ImportIsPossible = true;
		diag_printf("\n\n >>TEventView::%s \n", ref->name != nullptr ? ref->name : "");
	} else {
		diag_printf("\n >>TEventView::NEW  \n");
	}
	fNow = std::make_unique<Datum>(Datum::FromText(getNow(true, fDateFormat).c_str(),
		fDateFormat));
	// The start and the end begin as now, so that both pointers are set before the fields exist.
	fExec = std::make_unique<Datum>(*fNow);
	fEnd = std::make_unique<Datum>(*fNow);
	SetViewColor(kViewColor);
}

TEventView::~TEventView()
{
	if (fFile != nullptr && fFile->InitCheck() == B_OK) {
		// The state of what is on disk, as it stands now (its alarm may have come while
		// the window was open): unsaved edits must not move the watcher.
		SetWatcherState(fFile.get(), _SavedStateNow(), false);
		fFile.reset();
	} else {
		diag_printf(" -- NO FILE (delete view)\n");
	}
}

TTextControl* TEventView::_MakeField(int32 n, BRect frame, const char* label, int32 length,
	uint32 code, bool picker)
{
	// Registers the field under its number but does not add it to a parent: the caller places it
	// in the box or, for the description, keeps it apart.
	auto* field = new TTextControl(frame, label, length, "", kMsgFieldModified, code, picker,
		false);
	fField[n] = field;
	return field;
}

// Builds the form in an order that later steps rely on: first the controls, then their targets,
// then the attributes, then the status strip made from those attributes, and last the moments, the
// alarm state and the saved baseline.
void TEventView::AttachedToWindow()
{
	BView::AttachedToWindow();
	BRect bounds = Bounds();
	const float R = bounds.right;
	const float B = bounds.bottom;
	BRect boxFrame = bounds;
	boxFrame.InsetBy(-1, -1);
	box = new EBox(boxFrame, "box", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS, B_PLAIN_BORDER);
	AddChild(box);

	box->AddChild(_MakeField(FIELD_START, BRect(80, 10, 248, 28), getLabel(20), 20,
		kMsgStart, true));
	box->AddChild(_MakeField(FIELD_END, BRect(261, 10, 426, 28), getLabel(21), 20, kMsgEnd,
		true));

	fAlarm = new BPopUpMenu(getLabel(27), true, true);
	for (int i = 0; i < 12; i++) {
		// Each item carries its alarm text, so the handler of kMsgAlarmItem needs no index and
		// does not depend on the item's translated label.
		auto* message = new BMessage(kMsgAlarmItem);
		message->AddString("AlarmMin", A_times[i]);
		fAlarm->AddItem(new BMenuItem(AlarmItemLabel(i).c_str(), message));
	}
	fieldC = new BMenuField(BRect(436, 8, R - 10, 30), "fieldC", "", fAlarm);
	fieldC->SetDivider(0);
	fieldC->ResizeTo(120, fieldC->Bounds().Height());
	box->AddChild(fieldC);

	box->AddChild(_MakeField(FIELD_SUMMARY, BRect(80, 40, R - 10, 58), getLabel(22), 256,
		kMsgSummary));
	// This field is not added to the box, so fDescField has to own it. The user edits fDesc
	// instead, and the field serves as the baseline that _TextsTyped compares with.
	fDescField.reset(_MakeField(FIELD_DESCRIPTION, BRect(10, 70, 510, 160), getLabel(23), 256,
		kMsgDescription));

	BRect descFrame(15, 95, R - 27, 165);
	fDesc = new BTextView(descFrame, "DESCRIPT_TEXT", BRect(1, 1, R - 45, 69),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE);
	fDesc->SetWordWrap(true);
	fDesc->SetViewColor(kDescColor);
	fDescScroll = new BScrollView("scroll_view", fDesc, B_FOLLOW_ALL_SIDES, 0, false, true,
		B_PLAIN_BORDER);
	box->AddChild(fDescScroll);
	float w = StringWidth(getLabel(23));
	someT = new BStringView(BRect(90, 74, 115 + w, 92), "Desciption", getLabel(23));
	box->AddChild(someT);

	box->AddChild(_MakeField(FIELD_LOCATION, BRect(10, 180, 250, 198), getLabel(24), 128,
		kMsgLocation));

	w = StringWidth(getLabel(26));
	BTextControl* group = _MakeField(FIELD_GROUP, BRect(33 + w, 210, 252, 230), "", 256,
		kMsgGroup);
	fGroups = new BPopUpMenu(getLabel(26), false, false);
	fieldA = new BMenuField(BRect(12, 210, 252, 230), "fieldA", "", fGroups);
	fieldA->SetDivider(0);
	box->AddChild(fieldA);
	box->AddChild(group);

	w = StringWidth(getLabel(35));
	bUrl = new BButton(BRect(267, 178, 267 + 16 + w, 178 + 23), "bUrl", getLabel(35),
		new BMessage(kMsgOpenUrl));
	w = StringWidth(getLabel(36));
	float mailLeft = bUrl->Frame().right + 15;
	bMail = new BButton(BRect(mailLeft, 178, mailLeft + 16 + w, 178 + 23), "bUrl",
		getLabel(36), new BMessage(kMsgMailing));
	box->AddChild(bUrl);
	box->AddChild(bMail);
	bUrl->Hide();
	bMail->Hide();

	w = StringWidth(getLabel(25));
	BTextControl* category = _MakeField(FIELD_CATEGORY, BRect(289 + w, 210, R - 10, 230), "",
		256, kMsgCategory);
	fCategs = new BPopUpMenu(getLabel(25), false, false);
	fieldB = new BMenuField(BRect(268, 210, R - 10, 228), "fieldB", "", fCategs);
	fieldB->SetDivider(0);
	box->AddChild(fieldB);
	box->AddChild(category);

	// Every slot of fField must be filled by now, since the loop calls each one without a null
	// test. The fields and alarm items report to this view, the two buttons to the window.
	for (TTextControl* field : fField)
		field->SetTarget(this);
	fAlarm->SetTargetForItems(this);
	bUrl->SetTarget(Window());
	bMail->SetTarget(Window());

	// Has to run before the status strip is made, because the strip's constructor takes the rule,
	// the warning text and the last alert read here.
	_ReadAttributes();

	if (lastRuleAlert != 0)
		fLastAlert = std::make_unique<Datum>(lastRuleAlert);
	fRuleInfo = new TStatusView(BRect(10, 238, R - 10, B - 7), "RuleInfo", sExRule.c_str(),
		fWarnText.c_str(), fLastAlert.get());
	box->AddChild(fRuleInfo);

	// A new event starts and ends now and gets a default summary. SetField with replace counts
	// these texts as saved, so closing an untouched new event asks nothing.
	if (fFile == nullptr) {
		std::string now = getNow(false, fDateFormat);
		SetField(FIELD_END, now.c_str(), true);
		SetField(FIELD_START, now.c_str(), true);
		SetField(FIELD_SUMMARY, getLabel(1), true);
	}
	fExec = std::make_unique<Datum>(Datum::FromText(fField[FIELD_START]->Text(),
		fDateFormat));
	fEnd = std::make_unique<Datum>(Datum::FromText(fField[FIELD_END]->Text(), fDateFormat));
	// The field texts have no seconds, so the moments parsed from them are replaced by the stored
	// ones where the file has them. Without this, opening and saving an event that starts at
	// 10:15:42 would move it to 10:15:00.
	time_t stored;
	if (fFile != nullptr && ReadTimeAttr(fFile.get(), E_STIME, &stored) == B_OK)
		fExec = TakeTime(fField[FIELD_START]->Text(), fDateFormat, Datum(stored));
	if (fFile != nullptr && ReadTimeAttr(fFile.get(), E_ETIME, &stored) == B_OK)
		fEnd = TakeTime(fField[FIELD_END]->Text(), fDateFormat, Datum(stored));
	CheckLink();
	CheckAttendees();
	// The end field is shown for rule events alone; UpdateAlarmCalc keeps the same rule when the
	// alarm changes.
	if (sAlarm == "Rule")
		fField[FIELD_END]->Show();
	else
		fField[FIELD_END]->Hide();
	ToggleStartLabel();
	fAlarmState = IsAlarmAktiv(true);
	if (fFile != nullptr) {
		// Baseline for _SavedStateNow. It is taken from the file's values here and renewed after
		// each successful save, so edits in between do not reach it.
		fSavedStart = fExec->zeit;
		fSavedAlarm = sAlarm;
	}
	_ShowState();
	SomeChanged = false;
}

// Fills the fields from the file and marks their texts as saved. With no readable file the texts
// become empty and the first alarm item is marked; the moments, the rule and the warning are then
// left untouched.
void TEventView::_ReadAttributes()
{
	BFile* file = fFile != nullptr && fFile->InitCheck() == B_OK ? fFile.get() : nullptr;
	std::string text;
	int marked = 0;
	if (file != nullptr) {
		// With a file, no item is marked until its alarm text is recognised. A missing or unknown
		// text leaves the menu unmarked and sAlarm as it was.
		marked = -1;
		if (ReadTextAttr(file, E_ALARM, &text) == B_OK && AlarmIndex(text.c_str()) >= 0) {
			marked = AlarmIndex(text.c_str());
			sAlarm = A_times[marked];
		}
	}
	if (marked >= 0)
		fAlarm->ItemAt(marked)->SetMarked(true);

	struct Source {
		const char* attr;
		int32 field;
	};
	const Source sources[] = {{E_SUMMARY, FIELD_SUMMARY}, {E_DESCRIPTION, FIELD_DESCRIPTION},
		{E_LOCATION, FIELD_LOCATION}, {E_GROUP, FIELD_GROUP}, {E_CATEGORIE, FIELD_CATEGORY}};
	for (const Source& source : sources) {
		// Cleared on each round so that a missing attribute gives an empty field and not the text
		// of the attribute before it.
		text.clear();
		if (file != nullptr)
			ReadTextAttr(file, source.attr, &text);
		_SetFieldText(source.field, text.c_str());
		_TakeAsSaved(source.field);
		if (source.field == FIELD_DESCRIPTION) {
			if (file == nullptr)
				diag_printf(" -- NO FILE (desc)\n");
			fDesc->SetText(text.c_str());
			fLoadedDescription = text;
			WithUrl = text.find("http:") != std::string::npos;
		}
	}
	if (file == nullptr) {
		diag_printf(" -- NO FILE (stime) \n");
		return;
	}
	if (ReadTextAttr(file, E_EXRULE, &text) == B_OK)
		sExRule = text;
	if (ReadTextAttr(file, E_WARN, &text) == B_OK) {
		fWarnText = text;
		diag_printf(" ** FILE WARN (%s)\n", text.c_str());
	} else {
		diag_printf(" ** MISSING E_WARN\n");
	}
	time_t moment;
	// With replace false the text lands in the still empty field and nothing else happens. With
	// true, the start would also reset fExec and run _ShowState before the form is complete.
	if (ReadTimeAttr(file, E_ETIME, &moment) == B_OK)
		SetField(FIELD_END, Datum(moment).Styled(1, fDateFormat).c_str(), false);
	else
		diag_printf("GetAttrInfo ERR  E_ETIME\n");
	if (ReadTimeAttr(file, E_STIME, &moment) == B_OK)
		SetField(FIELD_START, Datum(moment).Styled(1, fDateFormat).c_str(), false);
	else
		diag_printf("GetAttrInfo ERR  E_STIME \n");
	// For a rule event this is the next alert of the rule, for another event its single alarm; the
	// status strip gets it as the last alert.
	if (ReadTimeAttr(file, E_NEXTA, &moment) == B_OK) {
		lastRuleAlert = moment;
		diag_printf(" ** LAST/NEXTA = '%s'\n", Datum(moment).Styled(6).c_str());
	} else {
		diag_printf("GetAttrInfo ERR  E_NEXTA \n");
	}
	// What was read counts as saved.
	_TakeAsSaved(FIELD_START);
	_TakeAsSaved(FIELD_END);
}

void TEventView::_SetFieldText(int32 n, const char* text)
{
	fField[n]->SetText(text != nullptr ? text : "");
}

void TEventView::_TakeAsSaved(int32 n)
{
	fField[n]->Update();
}

// Returns null for a number outside the six fields or a field not made yet. The description comes
// from the visible text view, since its hidden field may hold older text.
const char* TEventView::GetField(int32 n) const
{
	if (n < 0 || n >= 6)
		return nullptr;
	if (n == FIELD_DESCRIPTION && fDesc != nullptr)
		return fDesc->Text();
	return fField[n] != nullptr ? fField[n]->Text() : nullptr;
}

// With replace the text becomes the field's content and counts as saved, and a start also resets
// fExec and the alarm state. Without it the text goes over the selection, fills an empty field, or
// is appended after a comma: "Work" and "Home" give "Work,Home". A start or end that has text but
// no selection is left alone, as two dates cannot be joined.
void TEventView::SetField(int32 n, const char* text, bool replace)
{
	if (n < 0 || n >= FIELD_COUNT || fField[n] == nullptr || text == nullptr)
		return;
	BWindow* window = Window();
	// Before the view is attached there is no window to lock; the result is kept so that Unlock is
	// called just when Lock succeeded.
	bool locked = window != nullptr && window->Lock();
	TTextControl* field = fField[n];
	if (replace) {
		field->SetText(text);
		_TakeAsSaved(n);
		if (n == FIELD_DESCRIPTION && fDesc != nullptr)
			fDesc->SetText(text);
		if (n == FIELD_START) {
			fExec = std::make_unique<Datum>(Datum::FromText(text, fDateFormat));
			fAlarmState = IsAlarmAktiv(false);
			_ShowState();
		}
	} else {
		BTextView* view = field->TextView();
		int32 start, end;
		view->GetSelection(&start, &end);
		if (start < end) {
			view->Delete(start, end);
			view->Insert(start, text, int32(strlen(text)));
			field->SetText(view->Text());
		} else if (field->TextLength() == 0) {
			field->SetText(text);
		} else if (n != FIELD_START && n != FIELD_END) {
			std::string joined = std::string(field->Text()) + "," + text;
			field->SetText(joined.c_str());
			field->TextView()->Select(int32(joined.size()), int32(joined.size()));
		}
	}
	if (locked)
		window->Unlock();
}

// Stops at the first field with a selection. A selection in the description also refreshes the
// link and attendee buttons.
bool TEventView::TextSelected()
{
	for (int32 n = 0; n < FIELD_COUNT; n++) {
		if (fField[n] == nullptr)
			continue;
		int32 start, end;
		fField[n]->TextView()->GetSelection(&start, &end);
		if (start < end) {
			diag_printf(" TextSelected   %ld  %ld (%ld) %s\n", long(start), long(end), long(n),
				fField[n]->Text());
			return true;
		}
	}
	if (fDesc != nullptr) {
		int32 start, end;
		fDesc->GetSelection(&start, &end);
		if (start < end) {
			CheckLink();
			CheckAttendees();
			return true;
		}
	}
	return false;
}

// Lead time of the chosen alarm before the start, with 0 for a text that is not in the table;
// UpdateAlarmCalc takes 0 as no single alarm to log.
unsigned long TEventView::AlarmVInSec() const
{
	int index = AlarmIndex(sAlarm.c_str());
	if (index < 0)
		return 0;
	return static_cast<unsigned long>(AlarmOffset(A_times[index]));
}

// "None" and "Rule" are settled by their text. For the rest the answer depends on the clock as
// well as on the start, so it can change while nothing is edited; _FollowAlarm arranges for it to
// be asked again. The argument is ignored.
int32 TEventView::IsAlarmAktiv(bool)
{
	if (sAlarm == "None")
		return ALARM_NONE;
	if (sAlarm == "Rule")
		return ALARM_RULE;
	// The core's judgement, which counts calendar days across a year end, of the start as
	// the view holds it, to its second as the watcher judges it.
	return int32(AlarmValueAt(fExec->zeit, sAlarm.c_str(), nullptr, nullptr));
}

time_t TEventView::StartMoment() const
{
	return fExec->zeit;
}

time_t TEventView::EndMoment() const
{
	return fEnd->zeit;
}

// Takes the typed start and end into fExec and fEnd and derives everything that hangs on them or
// on sAlarm. It sets SomeChanged even when nothing differs, so it belongs to user actions and
// imports and not to the loading of a file.
void TEventView::UpdateAlarmCalc()
{
	diag_printf("::UpdateAlarmCalc()\n");
	SomeChanged = true;
	fNow = std::make_unique<Datum>(Datum::FromText(getNow(true, fDateFormat).c_str(),
		fDateFormat));
	fExec = TakeTime(fField[FIELD_START]->Text(), fDateFormat, *fExec);
	diag_printf("::   next fExec: %s \n", fExec->Styled(2).c_str());
	if (unsigned long lead = AlarmVInSec())
		diag_printf(" SingleAlarm at: %s \n", Datum(fExec->zeit - time_t(lead)).Styled(2).c_str());
	// A start moved past the held end takes the end along: with an end of 10:00, a start of 11:30
	// puts 11:30 into the end field. This must come before the end is parsed, or fEnd would keep
	// the old text's moment.
	if (fEnd->zeit < fExec->zeit) {
		fField[FIELD_END]->SetText(fField[FIELD_START]->Text());
		_TakeAsSaved(FIELD_END);
	}
	fEnd = TakeTime(fField[FIELD_END]->Text(), fDateFormat, *fEnd);
	fAlarmState = IsAlarmAktiv(false);
	if (fRuleInfo != nullptr)
		fRuleInfo->ru_grp = 5;
	_ShowState();
	ToggleStartLabel();
	if (sAlarm == "Rule") {
		// Hide and Show calls on a view are counted, so each is made just when the state differs.
		// A second Hide would need two Shows to undo it.
		if (fField[FIELD_END]->IsHidden())
			fField[FIELD_END]->Show();
	} else if (!fField[FIELD_END]->IsHidden()) {
		fField[FIELD_END]->Hide();
	}
}

// The start has one label when an end is shown beside it, for rules, and another when it stands
// alone. The divider follows the label's width, so the text area moves with it.
void TEventView::ToggleStartLabel()
{
	const char* label = getLabel(sAlarm == "Rule" ? 20 : 168);
	fField[FIELD_START]->fLabel = label;  // the picker's title
	fField[FIELD_START]->SetLabel(label);
	fField[FIELD_START]->SetDivider(StringWidth(label) + 4);
}

void TEventView::ToggleEnd2Start()
{
	diag_printf("::ToggleEnd2Start()\n");
	// Changing the text is enough, because UpdateAlarmCalc parses the field and moves fExec.
	fField[FIELD_START]->SetText(fField[FIELD_END]->Text());
	UpdateAlarmCalc();
}

// To be called after each change of fAlarmState: it recolours the strip and also renews the timer
// that waits for the alarm.
void TEventView::_ShowState()
{
	if (fRuleInfo != nullptr)
		fRuleInfo->StateToColor(fAlarmState);
	_FollowAlarm();
}

void TEventView::_FollowAlarm()
{
	// Dropping the old runner first cancels a wait for a moment that may no longer hold. States
	// other than the two "later" ones have nothing to wait for and end without a runner.
	fAlarmComes.reset();
	if (fAlarmState != ALARM_LATER_TODAY && fAlarmState != ALARM_LATER_DAY)
		return;
	if (Window() == nullptr)
		return;
	// For an alarm at 12:00:00 and a clock at 11:59:30.25 the wait is 30.75 seconds, ending at
	// 12:00:01. The lower bound of one second keeps a moment already past from giving a zero or
	// negative interval.
	const time_t moment = AlarmMoment(fExec->zeit, sAlarm.c_str());
	// The alarm is gone from the second after its moment on; a runner that ends early
	// (within the clock's second) is followed by one more.
	const bigtime_t wait = std::max<bigtime_t>(bigtime_t(moment + 1) * 1000000
		- real_time_clock_usecs(), 1000000);
	BMessage due(kMsgAlarmComes);
	fAlarmComes = std::make_unique<BMessageRunner>(BMessenger(this), &due, wait, 1);
}

// Judges the saved start and alarm by the present clock, so the result is right even when the
// alarm came while the window was open. The destructor hands it to the watcher in place of
// fAlarmState, which follows unsaved edits.
int32 TEventView::_SavedStateNow() const
{
	if (fSavedAlarm == "Rule")
		return ALARM_RULE;
	return int32(AlarmValueAt(fSavedStart, fSavedAlarm.c_str(), nullptr, nullptr));
}

// Keeps three things in step with the description: WithUrl, the letter u in fExtd (capital when
// there is a link) and the button's visibility. It may run before the button exists and then stops
// after the first two.
void TEventView::CheckLink()
{
	const char* text = fDesc != nullptr ? fDesc->Text() : GetField(FIELD_DESCRIPTION);
	WithUrl = text != nullptr && strstr(text, "http:") != nullptr;
	for (char& c : fExtd) {
		if (WithUrl && c == 'u')
			c = 'U';
		else if (!WithUrl && c == 'U')
			c = 'u';
	}
	if (bUrl == nullptr)
		return;
	if (WithUrl && bUrl->IsHidden())
		bUrl->Show();
	else if (!WithUrl && !bUrl->IsHidden())
		bUrl->Hide();
}

// The counterpart of CheckLink for attendees, with the letter m and the mail button.
void TEventView::CheckAttendees()
{
	const char* text = fDesc != nullptr ? fDesc->Text() : GetField(FIELD_DESCRIPTION);
	WithMail = text != nullptr && strstr(text, "ATTENDEE") != nullptr;
	for (char& c : fExtd) {
		if (WithMail && c == 'm')
			c = 'M';
		else if (!WithMail && c == 'M')
			c = 'm';
	}
	if (bMail == nullptr)
		return;
	if (WithMail && bMail->IsHidden())
		bMail->Show();
	else if (!WithMail && !bMail->IsHidden())
		bMail->Hide();
}

// Closes the rule panel if it is open, whatever the argument; with none open, true opens one and
// false does nothing. The change button, which sends true, therefore works as a toggle, while
// choosing another alarm sends false and just closes it.
void TEventView::ConfigTheRule(bool open)
{
	// These controls occupy the area the panel needs, so they are hidden while it is open and
	// shown again when it closes.
	BView* lower[] = {fRuleInfo, fieldB, fieldA, fField[FIELD_GROUP], fField[FIELD_LOCATION],
		fField[FIELD_CATEGORY]};
	if (cfBox != nullptr) {
		// RemoveChild hands the panel back to the caller, so it must be deleted here. Clearing the
		// pointer matters because kMsgRule is forwarded through it.
		box->RemoveChild(cfBox);
		delete cfBox;
		cfBox = nullptr;
		for (BView* view : lower) {
			if (view->IsHidden())
				view->Show();
		}
		// The buttons come back just where the description still calls for them, which is why
		// WithMail and WithUrl decide and not their state before opening.
		if (WithMail && bMail->IsHidden())
			bMail->Show();
		if (WithUrl && bUrl->IsHidden())
			bUrl->Show();
		Invalidate();
		return;
	}
	if (!open)
		return;
	for (BView* view : lower) {
		if (!view->IsHidden())
			view->Hide();
	}
	if (!bMail->IsHidden())
		bMail->Hide();
	if (!bUrl->IsHidden())
		bUrl->Hide();
	BRect frame = Bounds();
	// The panel takes the lowest 112 units less the inset: in a view whose bottom is 320 it runs
	// from 215 to 313.
	frame.top = frame.bottom - 112;
	frame.left += 2;
	frame.InsetBy(11, 7);
	BString rule(sExRule.c_str());
	auto* panel = new TEventRuleView(frame, "cfBox", lfile, fExec.get(), rule);
	// The panel returns its text through this callback, which holds a plain pointer to this view.
	// The panel is a child of the box inside the view.
	panel->fRuleTaker = [this](const char* text) { GetNewRuleText(text); };
	cfBox = panel;
	box->AddChild(cfBox);
}

// Takes a new rule from the panel; null keeps the present rule and just refreshes the display.
void TEventView::GetNewRuleText(const char* rule)
{
	diag_printf("GetNewRuleText %s\n", rule != nullptr ? rule : "");
	if (rule != nullptr) {
		sExRule = rule;
		SomeChanged = true;
	}
	fRuleInfo->SetRuleText(nullptr, sExRule.data());
	// A rule starting with D1 carries its time in characters 3 to 7, and the length test makes
	// sure all five exist. The first 11 characters of the start, the date and a space, are kept:
	// 14:30 in the rule turns a start ending in 09:00 into one ending in 14:30.
	if (sExRule.compare(0, 2, "D1") == 0 && sExRule.size() >= 8) {
		diag_printf(" jo - an Daily Event\n");
		std::string old = fField[FIELD_START]->Text();
		std::string start = old.substr(0, 11) + sExRule.substr(3, 5);
		diag_printf(" ex - %s\n", old.c_str());
		diag_printf(" nw - %s\n", start.c_str());
		fField[FIELD_START]->SetText(start.c_str());
		_TakeAsSaved(FIELD_START);
		UpdateAlarmCalc();
	}
	// Repainted in its state: the strip only redraws for another state than its own.
	int32 state = fRuleInfo->fState;
	fRuleInfo->fState = state + 1;
	fRuleInfo->StateToColor(state);
	SomeChanged = true;
	diag_printf(" ** sExRule : '%s' (M)\n", sExRule.c_str());
}

// Order 0 puts the year first, 1 the month and 2 the day; other values are ignored. The fields are
// written again from the held moments, because their old text would be misread in the new order.
void TEventView::ChangeDateFormat(int32 order)
{
	diag_printf("TEV ChangeDateFormat %ld to : %ld\n", long(fDateFormat), long(order));
	if (order < 0 || order > 2)
		return;
	fDateFormat = order;
	// Only into a settings file that exists: the watcher makes it.
	std::string path = EditorSettingsFolder() + "/" + kWatcherSettingsFile;
	BFile settings(path.c_str(), B_WRITE_ONLY);
	if (settings.InitCheck() == B_OK) {
		int32 value = order;
		settings.WriteAttr("time_format", B_INT32_TYPE, 0, &value, sizeof(value));
		diag_printf("TEV TimeFormat set to %ld \n", long(order));
	}
	// This is shared by the whole class, so it affects every Datum and not just those of this
	// view.
	Datum::fDFormat = order;
	fField[FIELD_START]->SetText(fExec->Styled(1, fDateFormat).c_str());
	_TakeAsSaved(FIELD_START);
	fField[FIELD_END]->SetText(fEnd->Styled(1, fDateFormat).c_str());
	_TakeAsSaved(FIELD_END);
}

std::string TEventView::_FileName() const
{
	if (lfile != nullptr && lfile->name != nullptr)
		return lfile->name;
	return "";
}

void TEventView::_SaveFailed(const char* why)
{
	std::string text = "Could not save '" + _FileName() + "': " + why;
	diag_printf("%s\n", text.c_str());
	auto* alert = new BAlert("", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_STOP_ALERT);
	alert->Go(nullptr);
}

// Both texts go through TakeTime, so a stored time with seconds does not look changed merely
// because the field cannot show them.
bool TEventView::_TimesTyped() const
{
	return TakeTime(fField[FIELD_START]->Text(), fDateFormat, *fExec)->zeit != fExec->zeit
		|| TakeTime(fField[FIELD_END]->Text(), fDateFormat, *fEnd)->zeit != fEnd->zeit;
}

bool TEventView::_TextsTyped() const
{
	for (int32 n : {FIELD_SUMMARY, FIELD_GROUP, FIELD_LOCATION, FIELD_CATEGORY}) {
		if (fField[n] != nullptr && fField[n]->Changed())
			return true;
	}
	// The description is edited in its own view; the hidden field keeps what was loaded or saved.
	return fDesc != nullptr && fField[FIELD_DESCRIPTION] != nullptr
		&& fField[FIELD_DESCRIPTION]->fOriginal != fDesc->Text();
}

bool TEventView::CheckSave() const
{
	// Texts count too: closing without a question would lose what was typed.
	return SomeChanged || _TimesTyped() || _TextsTyped();
}

// Writes what the form shows and returns true once the file is replaced. On failure it tells the
// user, apart from the case without a file, which is just logged, and leaves the saved baseline
// alone, so the changes still count as unsaved.
bool TEventView::Save()
{
	if (fFile == nullptr || lfile == nullptr) {
		diag_printf(" -- NO FILE (save)\n");
		return false;
	}
	std::string description = fDesc != nullptr ? fDesc->Text()
		: fField[FIELD_DESCRIPTION]->Text();
	CheckLink();
	CheckAttendees();
	// A start or end typed but not confirmed yet (by Enter or by leaving the field) is
	// what the form shows, so it is what is saved.
	if (_TimesTyped())
		UpdateAlarmCalc();

	EventSaveData data;
	data.summary = fField[FIELD_SUMMARY]->Text();
	data.description = description;
	data.location = fField[FIELD_LOCATION]->Text();
	data.categorie = fField[FIELD_CATEGORY]->Text();
	data.group = fField[FIELD_GROUP]->Text();
	data.alarm = sAlarm;
	data.exRule = sExRule;
	data.start = fExec->zeit;
	data.end = fEnd->zeit;
	data.alarmState = fAlarmState;
	// An empty uid makes SaveEventReplacing copy the identifier from the old file, so it is passed
	// just when the view holds one the file lacks.
	if (fUidUnsaved)
		data.uid = fUid;
	time_t alarm = 0;
	bool writeNext = NextAlarmOf(data, &alarm);
	// Passing the alert on spares a second search, so the moment checked here, the one written and
	// the one kept in lastRuleAlert are the same.
	if (fAlarmState == ALARM_RULE)
		data.ruleAlert = alarm;
	if (fAlarmState == ALARM_RULE)
		diag_printf(" save next valid Alert..\n");
	else if (writeNext)
		diag_printf(" SingleAlarm at: %s \n", Datum(alarm).Styled(2).c_str());

	// SaveEventReplacing makes this check too, but answers with a bare B_BAD_VALUE; testing first
	// allows a message that names the limits.
	if (!FitsTimeAttributes(data)) {
		_SaveFailed("the start, the end and the alarm must lie between the years 1902 and 2037.");
		return false;
	}
	std::string path = lfile->Path();
	status_t status = SaveEventReplacing(path.c_str(), data);
	if (status != B_OK) {
		_SaveFailed(strerror_b(status));
		return false;
	}
	// The file is a new one now: open that.
	fFile = std::make_unique<BFile>(path.c_str(), B_READ_WRITE);
	fUidUnsaved = false;
	// The hidden description field takes the saved text before all fields are marked, so that
	// _TextsTyped finds no difference right after a save.
	fField[FIELD_DESCRIPTION]->SetText(description.c_str());
	for (int32 n = 0; n < FIELD_COUNT; n++)
		_TakeAsSaved(n);
	if (writeNext)
		lastRuleAlert = alarm;
	fSavedStart = data.start;
	fSavedAlarm = data.alarm;
	SomeChanged = false;
	be_app_messenger.SendMessage(kMsgSaved);
	diag_printf("ESaV send..\n");
	return true;
}

// Binds the view to a file and saves the form into it at once. The file must exist already, as
// opening it for reading and writing does not create it. A null ref leaves the view without a file
// and returns false.
bool TEventView::NewFile(entry_ref* ref)
{
	diag_printf("TEventView::NewFile \n");
	fFile.reset();
	lfile = ref;
	if (ref == nullptr)
		return false;
	fFile = std::make_unique<BFile>(ref, B_READ_WRITE);
	if (fFile->InitCheck() != B_OK) {
		_SaveFailed(strerror_b(fFile->InitCheck()));
		return false;
	}
	return Save();
}

// Unlike NewFile this neither saves nor reports a failed open; that shows when fFile is next
// checked.
void TEventView::UseFile(entry_ref* ref)
{
	lfile = ref;
	fFile.reset();
	if (ref != nullptr)
		fFile = std::make_unique<BFile>(ref, B_READ_WRITE);
}

// Splits a comma list and adds each name once, in strcmp order, which puts capitals before small
// letters. "Work, Home" gives the items Home and Work. Empty parts, as between two commas or after
// the last one, are skipped.
void TEventView::_FillList(BPopUpMenu* menu, const char* names, uint32 code, const char* key)
{
	std::string all = names;
	size_t pos = 0;
	while (pos <= all.size()) {
		size_t comma = all.find(',', pos);
		std::string name = all.substr(pos, comma == std::string::npos ? std::string::npos
			: comma - pos);
		// Going one past the size ends the loop after the last name, even when the text is empty.
		pos = comma == std::string::npos ? all.size() + 1 : comma + 1;
		while (pos < all.size() && all[pos] == ' ')
			pos++;
		if (name.empty())
			continue;
		int32 index = 0;
		bool known = false;
		// Stops at the first item that is equal or greater. If there is none, index equals the
		// item count and the name is added at the end.
		for (; index < menu->CountItems(); index++) {
			int order = strcmp(menu->ItemAt(index)->Label(), name.c_str());
			if (order == 0)
				known = true;
			if (order >= 0)
				break;
		}
		if (known)
			continue;
		auto* message = new BMessage(code);
		message->AddString(key, name.c_str());
		menu->AddItem(new BMenuItem(name.c_str(), message), index);
	}
}

// Collects the names used by the events on the boot volume. The work is skipped once both menus
// have at least two items; a menu with one item, perhaps just the placeholder, has both rebuilt.
void TEventView::BuildGroupMenu()
{
	if (fGroups->CountItems() >= 2 && fCategs->CountItems() >= 2)
		return;
	// RemoveItem gives the item back to the caller, hence the delete. Both menus are emptied
	// because the query below refills both.
	while (fGroups->CountItems() > 0)
		delete fGroups->RemoveItem(int32(0));
	while (fCategs->CountItems() > 0)
		delete fCategs->RemoveItem(int32(0));

	char predicate[256];
	snprintf(predicate, sizeof(predicate), "((EVENT:Extd=='*--*')&&(BEOS:TYPE=='%s'))",
		EVENT_MIME_TYPE);
	diag_printf("\n GROUP+CATEGORIE>> q-predicate:\n '%s'\n", predicate);
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	if (query.Fetch() == B_OK) {
		BEntry entry;
		while (query.GetNextEntry(&entry) == B_OK) {
			if (!IsUserEvent(&entry))
				continue;
			BNode node(&entry);
			if (node.InitCheck() != B_OK)
				continue;
			std::string text;
			if (ReadTextAttr(&node, E_GROUP, &text) == B_OK && text.size() > 1)
				_FillList(fGroups, text.c_str(), kMsgGroupItem, "group");
			if (ReadTextAttr(&node, E_CATEGORIE, &text) == B_OK && text.size() > 1)
				_FillList(fCategs, text.c_str(), kMsgCategoryItem, "categorie");
		}
	}
	// A disabled placeholder keeps the menu from being empty; having one item, it does not stop
	// the next call from searching again.
	if (fGroups->CountItems() == 0) {
		auto* none = new BMenuItem("none", new BMessage(kMsgGroupItem));
		none->SetEnabled(false);
		fGroups->AddItem(none);
	}
	if (fCategs->CountItems() == 0) {
		auto* none = new BMenuItem("none", new BMessage(kMsgCategoryItem));
		none->SetEnabled(false);
		fCategs->AddItem(none);
	}
	// The target is set after filling, since it applies to the items present at the time of the
	// call.
	fGroups->SetTargetForItems(Window());
	fCategs->SetTargetForItems(Window());
	diag_printf("\ndone..\n");
}

// Turns the selected part of a date or time up or down with the wheel. The selection must cover
// exactly one part, because its start and length tell which part it is.
void TEventView::WheelSupport(BMessage* message)
{
	float delta = message->GetFloat("be:wheel_delta_y", 0);
	for (int32 n : {FIELD_START, FIELD_END}) {
		BTextView* view = fField[n]->TextView();
		int32 s, e;
		view->GetSelection(&s, &e);
		if (s >= e)
			continue;
		diag_printf("Wheel start:%ld len:%ld \n", long(s), long(e - s));
		if (e - s != 2 && e - s != 4)
			return;
		// Component at s for each date order: {min, max, length}.
		struct Part {
			int32 min, max, length;
		};
		const Part year = {1970, 2037, 4}, month = {1, 12, 2}, day = {1, 31, 2},
			hour = {0, 23, 2}, minute = {0, 59, 2}, none = {0, 0, 0};
		Part part = none;
		// In order 0 the year starts at 0, the month at 5 and the day at 8. In the other two
		// orders the parts start at 0, 3 and 6, with the year last. The hour at 11 and the minute
		// at 14 are common to all, since each date is ten characters long.
		switch (s) {
			case 0: part = fDateFormat == 0 ? year : fDateFormat == 1 ? month : day; break;
			case 3: part = fDateFormat == 1 ? day : fDateFormat == 2 ? month : none; break;
			case 5: part = fDateFormat == 0 ? month : none; break;
			case 6: part = fDateFormat != 0 ? year : none; break;
			case 8: part = fDateFormat == 0 ? day : none; break;
			case 11: part = hour; break;
			case 14: part = minute; break;
		}
		if (part.length == 0) {
			diag_printf("Wheel Wrong Ptr\n");
			return;
		}
		if (e - s != part.length)
			continue;
		std::string text = view->Text();
		long value = strtol(text.substr(size_t(s), size_t(e - s)).c_str(), nullptr, 10);
		// A positive delta counts down and a negative one up. The value then wraps at its limits:
		// minute 59 goes to 0, and year 1970 goes down to 2037.
		if (delta > 0.1f)
			value--;
		else if (delta < -0.1f)
			value++;
		if (value < part.min)
			value = part.max;
		else if (value > part.max)
			value = part.min;
		char digits[8];
		// Padding to two digits keeps the length, 9 becoming "09", so the positions of the later
		// parts and the selection stay valid.
		snprintf(digits, sizeof(digits), "%02ld", value);
		text.replace(size_t(s), size_t(e - s), digits);
		fField[n]->SetText(text.c_str());
		_TakeAsSaved(n);
		UpdateAlarmCalc();
		// The selection is put back so that the next wheel step turns the same part.
		fField[n]->TextView()->Select(s, e);
	}
}

// Adds dropped files to the description: attendees at the end, below a marker line that is written
// once, and links above that marker. Files of other kinds are passed over.
void TEventView::CheckDragged(BMessage* message)
{
	if (message == nullptr) {
		diag_printf(" MESSAGE == NULL \n");
		return;
	}
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		DroppedValue dropped = ReadDroppedFile(ref);
		std::string text = fDesc->Text();
		if (dropped.kind == DropKind::kAttendee) {
			// The search starts at 1 because the marker is written after a newline. A hit is thus
			// at least 1, and marker - 1 below, the place of that newline, cannot underflow.
			if (text.find("ATTENDEE;\n", 1) == std::string::npos)
				text += "\nATTENDEE;\n";
			text += dropped.value + "\n";
		} else if (dropped.kind == DropKind::kLink) {
			// Links stay above the attendees.
			size_t marker = text.find("ATTENDEE;\n", 1);
			if (marker != std::string::npos)
				text.insert(marker - 1, dropped.value + "\n");
			else
				text += dropped.value + "\n";
		} else {
			continue;
		}
		fDesc->SetText(text.c_str());
		SetField(FIELD_DESCRIPTION, text.c_str(), true);
	}
	CheckLink();
	CheckAttendees();
}

void TEventView::_RelabelAlarmItems()
{
	for (int i = 0; i < 12 && i < fAlarm->CountItems(); i++)
		fAlarm->ItemAt(i)->SetLabel(AlarmItemLabel(i).c_str());
}

// Puts the present language's labels into the controls that already exist and resizes what depends
// on their width. Texts the user typed are not touched.
void TEventView::LanguageChanged()
{
	struct Relabel {
		int32 field;
		int label;
	};
	for (Relabel r : {Relabel{FIELD_SUMMARY, 22}, Relabel{FIELD_LOCATION, 24},
			Relabel{FIELD_START, 20}, Relabel{FIELD_END, 21}}) {
		fField[r.field]->fLabel = getLabel(r.label);
		fField[r.field]->SetLabel(getLabel(r.label));
		fField[r.field]->SetDivider(StringWidth(getLabel(r.label)) + 4);
	}
	// The loop gave the start its rule label; this sets the one that fits the chosen alarm.
	ToggleStartLabel();
	fGroups->Superitem() != nullptr ? fGroups->Superitem()->SetLabel(getLabel(26)) : void();
	fCategs->Superitem() != nullptr ? fCategs->Superitem()->SetLabel(getLabel(25)) : void();
	someT->SetText(getLabel(23));
	_RelabelAlarmItems();
	if (BButton* change = fRuleInfo->door) {
		change->SetLabel(getLabel(29));
		change->ResizeTo(16 + StringWidth(getLabel(29)), change->Bounds().Height());
	}
	// The strip redraws just for a state other than its own, so a neighbouring state is set first
	// to get the new words painted.
	fRuleInfo->StateToColor(fAlarmState - 1);
	fRuleInfo->StateToColor(fAlarmState);
	bUrl->SetLabel(getLabel(35));
	bUrl->ResizeTo(16 + StringWidth(getLabel(35)), bUrl->Bounds().Height());
	bMail->SetLabel(getLabel(36));
	// Has to follow the resizing of the link button, whose right edge gives the position.
	bMail->MoveTo(bUrl->Frame().right + 15, bMail->Frame().top);
	bMail->ResizeTo(16 + StringWidth(getLabel(36)), bMail->Bounds().Height());
	Invalidate();
}

// Copies the form into a plain structure that import and export work on without touching controls.
// The identifier comes from the file when the view holds none.
void TEventView::_ToForm(EventForm* form) const
{
	for (int32 n = 0; n < FIELD_COUNT; n++)
		form->fField[n] = fField[n]->Text();
	form->fDesc = fDesc != nullptr ? fDesc->Text() : fField[FIELD_DESCRIPTION]->Text();
	form->sAlarm = sAlarm;
	form->fAlarmMarked = AlarmIndex(sAlarm.c_str());
	form->sExRule = sExRule;
	form->fAlarmState = fAlarmState;
	form->fExec = fExec->zeit;
	form->fEnd = fEnd->zeit;
	form->WithUrl = WithUrl;
	form->WithMail = WithMail;
	form->fExtd = fExtd;
	form->fDateFormat = fDateFormat;
	form->fUid = fUid;
	if (form->fUid.empty() && fFile != nullptr && fFile->InitCheck() == B_OK)
		ReadTextAttr(fFile.get(), E_UID, &form->fUid);
}

// Puts an imported form back into the controls. SetField marks most texts as saved, so it is
// UpdateAlarmCalc near the end, by setting SomeChanged, that makes closing ask about the import.
void TEventView::_FromForm(const EventForm& form)
{
	for (int32 n : {FIELD_SUMMARY, FIELD_GROUP, FIELD_LOCATION, FIELD_CATEGORY, FIELD_END,
			 FIELD_START})
		SetField(n, form.fField[n].c_str(), true);
	fField[FIELD_DESCRIPTION]->SetText(form.fDesc.c_str());
	if (fDesc != nullptr)
		fDesc->SetText(form.fDesc.c_str());
	sAlarm = form.sAlarm;
	sExRule = form.sExRule;
	const int marked = AlarmIndex(sAlarm.c_str());
	if (marked >= 0 && fAlarm->ItemAt(marked) != nullptr)
		fAlarm->ItemAt(marked)->SetMarked(true);
	if (fRuleInfo != nullptr && sAlarm == "Rule")
		fRuleInfo->SetRuleText(nullptr, sExRule.data());
	// Set before UpdateAlarmCalc, which compares it with the start and keeps its seconds while the
	// field still shows the same minute.
	fEnd = std::make_unique<Datum>(form.fEnd);
	// An identifier that is new to the view is flagged, so that the next save writes it in place
	// of copying the old one.
	if (!form.fUid.empty() && form.fUid != fUid) {
		fUid = form.fUid;
		fUidUnsaved = true;
	}
	UpdateAlarmCalc();
	CheckLink();
	CheckAttendees();
}

void TEventView::_Import(bool calendar)
{
	EventForm form;
	_ToForm(&form);
	ICalImport import(&form);
	import.fAsk = [](const char* question) {
		// Go waits for the answer and returns the button's index, so 0 means Yes.
		auto* alert = new BAlert("OrvaneAsk", question, "Yes", "No");
		return alert->Go() == 0;
	};
	if (calendar) {
		import.SeparatFromCalendar(lfile);
	} else if (lfile != nullptr) {
		import.lfile = *lfile;
		import.ImportFromPlain();
	}
	_FromForm(form);
}

std::string TEventView::ExportText()
{
	EventForm form;
	_ToForm(&form);
	const time_t now = real_time_clock();
	BFile* file = fFile != nullptr && fFile->InitCheck() == B_OK ? fFile.get() : nullptr;
	// Noted before KeepExportUid, which may fill in the identifier; afterwards a new one could not
	// be told from one already there.
	const bool made = form.fUid.empty();
	KeepExportUid(file, &form, now);
	if (fUid != form.fUid) {
		fUid = form.fUid;
		// Without a file to keep it in, the next save keeps it.
		fUidUnsaved = made && file == nullptr;
	}
	// The leading colons reach the free function, which the method of the same name would
	// otherwise hide.
	return ::PrintToFile(form, now);
}

// The text is made when the panel opens and travels in the panel's message, so later edits do not
// alter that export. The choice returns to this view as kExportMessage, where ExportStarten takes
// over.
void TEventView::PrintToFile()
{
	BMessage message(kExportMessage);
	message.AddString("savetext", ExportText().c_str());
	BMessenger self(this);
	fExportPanel = std::make_unique<BFilePanel>(B_SAVE_PANEL, &self, nullptr, 0, false,
		&message, nullptr, false, true);
	fExportPanel->SetSaveText("export.ics");
	BEntry home("/boot/home");
	if (home.Exists())
		fExportPanel->SetPanelDirectory("/boot/home");
	fExportPanel->Show();
}

void TEventView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgSave:
			Save();
			break;
		case kMsgRevert:
			message->PrintToStream();
			for (TTextControl* field : fField)
				field->Revert();
			break;
		case kMsgSelectAll: {
			message->PrintToStream();
			for (int32 n = 0; n < FIELD_COUNT; n++) {
				// Just the field being typed in is selected; the loop finds it by its focus.
				if (fField[n]->TextView()->IsFocus())
					fField[n]->TextView()->SelectAll();
			}
			break;
		}
		case kMsgAlarmItem: {
			const char* alarm = message->GetString("AlarmMin", nullptr);
			if (alarm == nullptr)
				break;
			diag_printf("AlertTime: %s\n", alarm);
			// Choosing the alarm already set changes nothing, so it neither marks the event as
			// changed nor closes the rule panel.
			if (sAlarm != alarm) {
				sAlarm = alarm;
				SomeChanged = true;
				ConfigTheRule(false);
				UpdateAlarmCalc();
			}
			break;
		}
		case kMsgStart:
		case kMsgEnd:
		case kMsgPickerDone:
			UpdateAlarmCalc();
			break;
		case kMsgNewEvent:
		case kMsgFieldModified:
			break;
		case kMsgRuleChange:
			ConfigTheRule(true);
			break;
		case kMsgRule:
			if (cfBox != nullptr)
				cfBox->MessageReceived(message);
			break;
		case B_SIMPLE_DATA:
			CheckDragged(message);
			break;
		case kMsgMailing: {
			// The received message is copied so that the subject and the description can be added
			// before the application gets it.
			BMessage mail(*message);
			mail.AddString("fMailing", fDesc->Text());
			mail.AddString("fSubject", fField[FIELD_SUMMARY]->Text());
			be_app_messenger.SendMessage(&mail);
			break;
		}
		case kMsgOpenUrl:
			OpenThisUrl(fDesc->Text(), false);
			break;
		case kExportMessage:
			ExportStarten(message);
			break;
		case kMsgExport:
			PrintToFile();
			break;
		case kMsgImport:
		case kMsgImportCalendar:
			_Import(message->what == kMsgImportCalendar);
			break;
		case kMsgEnd2Start:
			diag_printf("View| toggle End2Start received\n");
			ToggleEnd2Start();
			break;
		case 'EQ_1': case 'EQ_2': case 'EQ_3': case 'EQ_4': case 'EQ_5': case 'EQ_6':
			// The codes differ in their last character alone, so the subtraction gives the query
			// number 1 to 6; the date orders below come out as 0 to 2 in the same way.
			OpenQuery(int(message->what - 'EQ_0'), nullptr);
			break;
		case 'TF_0': case 'TF_1': case 'TF_2':
			ChangeDateFormat(int32(message->what - 'TF_0'));
			break;
		case B_MOUSE_WHEEL_CHANGED:
			WheelSupport(message);
			break;
		case B_UNMAPPED_KEY_UP:
			CheckLink();
			CheckAttendees();
			break;
		case kMsgAlarmComes:
			// The clock has moved on although nothing was edited, so the state is judged anew.
			// _ShowState starts another wait if the alarm still lies ahead.
			fAlarmState = IsAlarmAktiv(false);
			_ShowState();
			break;
		// Listed so that these frequent messages do not reach the default branch and fill the log.
		case B_MODIFIERS_CHANGED:
		case 'TICK':
		case B_PULSE:
		case B_UNMAPPED_KEY_DOWN:
			break;
		default:
			diag_printf("TEventView %s\n", FourChars(message->what).c_str());
			break;
	}
}
