/*
 * Shows the events of a folder as a month, week or day chart with its controls. GetAllEvents reads
 * file attributes into records, EventsImMonat fills their day rasters for the shown date, one of
 * two sorts orders them, and EventsInStyle has the charts show them and then fits the scroll bar.
 * Messages from the controls start this chain. The charts hold a bare pointer to the date and the
 * tiles point into the records, so a new date must be handed over and the tiles removed before the
 * records go.
 */
#include "TEventOver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Button.h"
#include "ColorDefs.h"
#include "Datum.h"
#include "DayRaster.h"
#include "Diagnostics.h"
#include "Directory.h"
#include "EBox.h"
#include "Entry.h"
#include "EvCLink.h"
#include "EventFile.h"
#include "EventRules.h"
#include "File.h"
#include "GlobalDateFormat.h"
#include "LabelTable.h"
#include "Message.h"
#include "OS.h"
#include "Path.h"
#include "RadioButton.h"
#include "ScrollBar.h"
#include "StringView.h"
#include "TDWindow.h"
#include "TMTitleView.h"
#include "TMonatView.h"
#include "WatcherState.h"
#include "Window.h"
#include "fs_attr.h"

namespace {

constexpr const char* kEventsFolder = "/boot/home/events/";
constexpr size_t kAlarmBytes = 255;
constexpr size_t kTextBytes = 511;
constexpr int kScanDays = 38;
enum { kNoRuleGroup = 4 };

// The longest start of `text` of at most maxBytes bytes that ends on a whole UTF-8
// character.
std::string CutAtCharacter(std::string text, size_t maxBytes)
{
	if (text.size() <= maxBytes)
		return text;
	size_t end = maxBytes;
	// text[end] is the first byte to go; if it is a continuation byte, the cut would split a
	// character. "abcé" has 5 bytes, so with maxBytes 4 the end moves from 4 to 3 and "abc" is
	// left.
	while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
		end--;
	text.resize(end);
	return text;
}

// A text attribute read by at most maxBytes bytes (up to its first zero byte), so that a
// huge value in a foreign file neither overruns nor stalls the collection.
bool ReadCappedText(const BNode& node, const char* name, size_t maxBytes, std::string* text)
{
	// Four bytes more than allowed are read, so that CutAtCharacter can tell a value is too long
	// and look at the byte behind the cut.
	std::string buffer(maxBytes + 4, '\0');
	const ssize_t got = node.ReadAttr(name, B_ANY_TYPE, 0, buffer.data(), buffer.size());
	if (got < 0)
		return false;
	buffer.resize(size_t(got));
	const size_t zero = buffer.find('\0');
	if (zero != std::string::npos)
		buffer.resize(zero);
	*text = CutAtCharacter(std::move(buffer), maxBytes);
	return true;
}

// What the day test reads of a rule, worked out once for all candidate days: the weekdays
// whose code occurs in it (without regard to case), the week ordinals of a monthly rule, the
// days and months of a yearly one.
struct ScanRule {
	int32 group = 0;
	uint32 weekdays = 0;  // bit w: S_DAYS[w] occurs
	uint32 ordinals = 0;  // bit k: the digit k occurs before " D1 ", not first
	uint32 days = 0;      // bit d: " d " in the day list
	uint32 months = 0;    // bit m: " m " in the month list
};

std::string_view Cut(std::string_view text, size_t from, size_t to)
{
	if (from == std::string_view::npos || from >= text.size() || to <= from)
		return std::string_view();
	return text.substr(from, std::min(to, text.size()) - from);
}

// Bit n for every number n (1..maximum) that stands with a blank on each side, written as
// " n " would match it: decimal without leading zeros.
uint32 NumberWords(std::string_view list, int maximum)
{
	uint32 bits = 0;
	size_t index = 0;
	while (index < list.size()) {
		if (list[index] != ' ') {
			index++;
			continue;
		}
		size_t end = index + 1;
		int value = 0;
		// Reading stops once value exceeds maximum, so a long row of digits cannot overflow it;
		// such a number then fails the tests below.
		while (end < list.size() && list[end] >= '0' && list[end] <= '9' && value <= maximum) {
			value = value * 10 + (list[end] - '0');
			end++;
		}
		const bool word = end > index + 1 && end < list.size() && list[end] == ' ' &&
			list[index + 1] != '0';
		if (word && value >= 1 && value <= maximum)
			bits |= 1u << value;
		// The closing blank is looked at again, as it may open the next number: " 5 12 " sets bits
		// 5 and 12.
		index = end > index + 1 ? end : index + 1;
	}
	return bits;
}

// The weekday codes are ASCII: no locale can make another byte match one of them.
char AsciiUpper(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

ScanRule PrepareRule(const EvCLink& event)
{
	ScanRule cut;
	cut.group = event.ru_grp;
	const std::string_view rule = event.ru_str;
	for (size_t index = 0; index + 1 < rule.size(); index++) {
		const char pair[2] = {AsciiUpper(rule[index]), AsciiUpper(rule[index + 1])};
		for (uint32 day = 0; day < 7; day++) {
			if (pair[0] == S_DAYS[day][0] && pair[1] == S_DAYS[day][1])
				cut.weekdays |= 1u << day;
		}
	}
	// Without " D1 " the whole rule is searched. In "MD2 3 D1 " the part before it is "MD2 3",
	// which sets bits 2 and 3.
	const std::string_view weeks = rule.substr(0, std::min(rule.find(" D1 "), rule.size()));
	for (size_t index = 1; index < weeks.size(); index++) {
		if (weeks[index] >= '0' && weeks[index] <= '9')
			cut.ordinals |= 1u << (weeks[index] - '0');
	}
	const size_t dayStart = rule.find(" D1");
	const size_t colon = rule.find(':');
	std::string_view days;
	// For "YM1 3 D1 15 08:00" the cut runs from 8 to 12 and gives " 15 ", dropping the two
	// characters before the colon; the blanks stay because NumberWords needs them. Asking for
	// colon >= 2 keeps the subtraction from wrapping round.
	if (dayStart != std::string_view::npos && colon != std::string_view::npos && colon >= 2)
		days = Cut(rule, dayStart + 3, colon - 2);
	// In the same example this is " 3 "; with no "D1 " the rest of the rule is taken.
	const std::string_view months = Cut(rule, 3, rule.find("D1 ", 3));
	cut.days = NumberWords(days, 31);
	cut.months = NumberWords(months, 12);
	return cut;
}

bool HasBit(uint32 bits, int index)
{
	// Shifting by a negative count or by 32 and more is undefined, so such an index counts as not
	// set.
	return index >= 0 && index < 32 && (bits & (1u << index)) != 0;
}

// Gives 1 for a day of the rule, 0 for another, and -1 when a yearly rule lists the day but not
// its month, which makes RuleCache::Marked stop its scan.
int32 RuleDay(const ScanRule& cut, const Datum& date)
{
	switch (cut.group) {
		case RULE_MONTHLY:
			return HasBit(cut.weekdays, date.wday) && HasBit(cut.ordinals, date.isInWeek) ? 1 : 0;
		case RULE_WEEKLY:
			return HasBit(cut.weekdays, date.wday) ? 1 : 0;
		case RULE_YEARLY:
			if (!HasBit(cut.days, date.tag))
				return 0;
			return HasBit(cut.months, date.monat) ? 1 : -1;
		default:
			return 0;
	}
}

// Day d of the shown month (days past its end continue into the next), at the shown
// date's time of day.
Datum CandidateDay(const Datum& shown, int day)
{
	struct tm parts = shown.tmZgr;
	parts.tm_mday = day;
	// -1 leaves it to the conversion whether summer time applies, since the day may lie across a
	// clock change from the shown date.
	parts.tm_isdst = -1;
	return Datum(mktime_b(&parts));
}

int DaysOfMonth(const Datum& date)
{
	return TagePerMonat(date.monat - 1, date.jahr);
}

}  // namespace

// The prepared rules by their text: every month step reads every rule again.
// The prepared rules by their text, each with its days of the last month marked: every step
// reads every rule again, and many events share one.
struct TEventOver::RuleCache {
	// Year, month and group tell which scan the marks belong to; the -1 values keep a new entry
	// from matching, so its first use fills it.
	struct Entry {
		ScanRule cut;
		int32 year = -1;
		int32 month = -1;
		int32 group = -1;
		char marks[kScanDays] = {};  // days 1..38: '1' or '0'
		int count = 0;  // the days before a yearly rule's stop
		bool visible = false;
	};

	// Scans the days only when the year, month or group differs from the stored one. The reference
	// points into the map and holds until GetAllEvents clears it. The candidates must be the days
	// of the shown month from the 1st on, and no more than kScanDays, the size of marks.
	const Entry& Marked(const EvCLink& event, const Datum& shown,
		const std::vector<Datum>& candidates)
	{
		auto found = rules.find(event.ru_str);
		if (found == rules.end())
			found = rules.emplace(event.ru_str, Entry{PrepareRule(event)}).first;
		Entry& entry = found->second;
		if (entry.year == shown.jahr && entry.month == shown.monat && entry.group == event.ru_grp)
			return entry;
		entry.cut.group = event.ru_grp;
		entry.year = shown.jahr;
		entry.month = shown.monat;
		entry.group = event.ru_grp;
		entry.count = 0;
		entry.visible = false;
		for (const Datum& day : candidates) {
			const int32 valid = RuleDay(entry.cut, day);
			// If 15 is the first listed day and this month is not listed, the scan ends with count
			// at 14, and older marks behind it are not copied.
			if (valid < 0)
				break;
			entry.marks[entry.count++] = valid == 1 ? '1' : '0';
			entry.visible = entry.visible || valid == 1;
		}
		return entry;
	}

	std::unordered_map<std::string, Entry> rules;
};

TEventOver::TEventOver(BRect frame, const char* name, entry_ref*)
	: BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	  fRuleCache(std::make_unique<RuleCache>())
{
	fDateFormat = int32(GetGlobalDateFormat());
	showDatum = std::make_unique<Datum>(real_time_clock());
	fSaveTimeT = showDatum->zeit;
	// fDFormat is shared by all Datum objects, so its value is kept here for the destructor to put
	// back.
	ex_dateformat = Datum::fDFormat;
	vStyle = int32(PageViewValue(0, false));
	allList.reserve(20);
	GetAllEvents(allList);
}

TEventOver::~TEventOver()
{
	PageViewValue(vStyle, true);
	Datum::fDFormat = ex_dateformat;
	// The tiles point into the records: they go first.
	if (chartA != nullptr)
		chartA->ClearAllChilds();
}

void TEventOver::GetAllEvents(EventList& list)
{
	list.clear();
	// The cache is emptied with the list, so rules that no file holds any more do not pile up.
	fRuleCache->rules.clear();
	BDirectory folder(kEventsFolder);
	BEntry entry;
	// Every entry of the folder shares its device and folder node: one look-up serves all.
	entry_ref folderRef;
	bool haveFolderRef = false;
	while (folder.GetNextEntry(&entry) == B_OK) {
		// Only attributes are read: a node, no open file (a fifo would block the open).
		BNode file(&entry);
		if (file.InitCheck() != B_OK || file.IsDirectory())
			continue;
		std::string alarm;
		if (!ReadCappedText(file, E_ALARM, kAlarmBytes, &alarm))
			continue;
		if (alarm.find("None") != std::string::npos)
			continue;
		if (alarm.size() < 3) {
			diag_printf(" -(%s) ErrorAlarm !", alarm.c_str());
			continue;
		}
		if (!haveFolderRef)
			haveFolderRef = entry.GetRef(&folderRef) == B_OK;
		auto record = std::make_unique<EvCLink>(nullptr, -1, 0, 2, 0);
		record->ent = std::make_unique<BEntry>(entry);
		record->entr = std::make_unique<entry_ref>(folderRef);
		record->entr->SetPath(entry.PlatformPath());
		record->ru_grp = kNoRuleGroup;
		const std::string shortAlarm = CutAtCharacter(alarm, sizeof(record->altext) - 1);
		memcpy(record->altext, shortAlarm.c_str(), shortAlarm.size() + 1);
		ReadTimeAttr(&file, E_ETIME, &record->eTime);
		ReadTimeAttr(&file, E_STIME, &record->sTime);
		ReadTimeAttr(&file, E_NEXTA, &record->naTime);
		const Datum next(record->naTime);
		// Hour and minute as one number, 14:05 as 1405, by which SortSecValue orders.
		record->execSec = uint32(next.std * 100 + next.min);
		std::string rule;
		if (ReadCappedText(file, E_EXRULE, kTextBytes, &rule)) {
			// Any other beginning, even an empty rule, counts as yearly; the tests below replace
			// this for the three known prefixes.
			record->ru_grp = RULE_YEARLY;
			if (rule.compare(0, 2, "MD") == 0)
				record->ru_grp = RULE_MONTHLY;
			if (rule.compare(0, 2, "W1") == 0)
				record->ru_grp = RULE_WEEKLY;
			if (rule.compare(0, 2, "D1") == 0)
				record->ru_grp = RULE_DAILY;
			record->ru_str = std::move(rule);
		}
		ReadCappedText(file, E_LOCATION, kTextBytes, &record->loc_str);
		list.push_back(std::move(record));
	}
	diag_printf("\n * %ld Items new : ", long(list.size()));
}

// Tests one date without the cache, cutting up the rule anew at each call. Null arguments and
// rules under 8 bytes give 0; the -1 of RuleDay is passed on.
int32 TEventOver::IsValidRuleDay(const EvCLink* event, const Datum* date)
{
	if (event == nullptr || date == nullptr)
		return 0;
	if (event->ru_str.size() < 8) {
		diag_printf("RULE to short..\n");
		return 0;
	}
	return RuleDay(PrepareRule(*event), *date);
}

// Fills each record's raster in a fixed order: reset, the marks of a cached rule, then PokeDays,
// which keeps, extends or replaces those marks, and last the attention value. Daily rules skip the
// cache, since PokeDays works out their span. The old tiles are removed first, even when the list
// is empty.
void TEventOver::EventsImMonat(EventList& list, Datum* shown)
{
	if (chartA != nullptr)
		chartA->ClearAllChilds();
	if (list.empty()) {
		diag_printf(" ** Empty\n");
		return;
	}
	if (shown == nullptr)
		return;
	// The same 38 candidate days serve every rule of the list.
	std::vector<Datum> candidates;
	candidates.reserve(kScanDays);
	// 38 days are the longest month plus seven: after a 30-day month, day 38 is the 8th of the
	// next.
	for (int day = 1; day <= kScanDays; day++)
		candidates.push_back(CandidateDay(*shown, day));
	for (auto it = list.rbegin(); it != list.rend(); ++it) {
		EvCLink* event = it->get();
		if (event == nullptr)
			continue;
		char* raster = event->m_raster;
		RasterReset(raster);
		event->ev_visib = 0;
		if (strcmp(event->altext, "Rule") == 0 && event->ru_grp != RULE_DAILY) {
			if (event->ru_str.size() < 8) {
				diag_printf("RULE to short..\n");
			} else {
				const RuleCache::Entry& rule = fRuleCache->Marked(*event, *shown, candidates);
				// Day 1 goes to position 8, so 38 marks end exactly at 45, the last position.
				RasterCopy(raster, 8, rule.marks, rule.count);
				if (rule.visible)
					event->ev_visib = 1;
			}
		}
		event->PokeDays(shown);
		raster[kRasterEnd] = '\0';
		event->SetAttentionValue();
	}
}

// Puts the highest attention value first; equal ones keep their order. No entry may be null, as
// the comparison reads both.
void TEventOver::SortAttValue(EventList& list)
{
	std::stable_sort(list.begin(), list.end(),
		[](const auto& a, const auto& b) { return a->att_value > b->att_value; });
}

void TEventOver::SortSecValue(EventList& list)
{
	std::stable_sort(list.begin(), list.end(),
		[](const auto& a, const auto& b) { return a->execSec < b->execSec; });
}

// Moves the shown date by one unit of the current style, or to the present, then rebuilds the
// rasters, the order and the charts' date. Only the sign of step counts; with 0 the week style
// still goes back to Sunday. EventsInStyle has to follow to show the result.
void TEventOver::ModifyShowDatum(int step, bool today)
{
	time_t moment;
	if (today) {
		moment = real_time_clock();
		moment -= Datum(moment).tmZgr.tm_sec;
	} else {
		struct tm parts = showDatum->tmZgr;
		parts.tm_isdst = -1;
		if (vStyle == OVER_STYLE_WEEK) {
			// tm_wday counts from Sunday as 0: Wednesday the 15th becomes the 12th, and a step of
			// 1 then leads to the 19th.
			parts.tm_mday -= parts.tm_wday;
			if (step > 0)
				parts.tm_mday += 7;
			else if (step < 0)
				parts.tm_mday -= 7;
		} else if (vStyle == OVER_STYLE_DAY) {
			parts.tm_mday += step > 0 ? 1 : (step < 0 ? -1 : 0);
		} else {
			parts.tm_mon += step > 0 ? 1 : (step < 0 ? -1 : 0);
		}
		moment = mktime_b(&parts);
	}
	// This frees the Datum the charts point to, so _ChartsTakeDate has to run before they draw
	// again.
	showDatum = std::make_unique<Datum>(moment);
	fSaveTimeT = showDatum->zeit;
	EventsImMonat(allList, showDatum.get());
	_SortByStyle();
	_ChartsTakeDate();
}

void TEventOver::_SortByStyle()
{
	if (vStyle == OVER_STYLE_MONTH)
		SortAttValue(allList);
	else
		SortSecValue(allList);
}

void TEventOver::_ChartsTakeDate()
{
	// One column more than there are days: 8 for a week, 31 for a month of 30 days.
	const int columns = vStyle == OVER_STYLE_WEEK ? 8 : DaysOfMonth(*showDatum) + 1;
	if (chartA != nullptr) {
		chartA->vDatum = showDatum.get();
		chartA->xDays = columns;
	}
	if (chartT != nullptr) {
		chartT->vDatum = showDatum.get();
		chartT->xDays = columns;
	}
}

void TEventOver::ListEventsDetail(const EventList& list)
{
	diag_printf(" ** ListEventsDetail:");
	for (size_t index = list.size(); index-- > 0;) {
		const EvCLink* event = list[index].get();
		if (event == nullptr) {
			diag_printf("%3ld| - Bad EvCLink\n", long(index));
			continue;
		}
		diag_printf("%3ld|%ld|", long(index), long(event->ev_type));
		diag_printf("S:'%s'", Datum(event->sTime).Styled(2).c_str());
		diag_printf(" E:'%s'", Datum(event->eTime).Styled(2).c_str());
		diag_printf(" NA:'%s'\n", Datum(event->naTime).Styled(2).c_str());
	}
}

// Does nothing until AttachedToWindow has built both charts. The scroll bar is fitted last because
// it measures the tiles the chart holds by then.
void TEventOver::EventsInStyle()
{
	if (chartA == nullptr || chartT == nullptr)
		return;
	chartA->vStyle = vStyle;
	chartT->vStyle = vStyle;
	chartT->Invalidate();
	std::string caption;
	if (vStyle == OVER_STYLE_WEEK) {
		chartA->ViewEvl_Week(&allList, showDatum.get());
		caption = showDatum->Styled(16);
	} else if (vStyle == OVER_STYLE_DAY) {
		chartA->ViewEvl_Day(&allList, showDatum.get());
		caption = showDatum->Styled(17);
	} else {
		chartA->ViewEvl_Month(&allList, showDatum.get());
		caption = showDatum->Styled(15);
	}
	if (teInfo != nullptr)
		teInfo->SetText(caption.c_str());
	FixupScrollbar();
}

// Stacks the chart's tiles from the top with a gap of 2 and sets the bar to the height they need.
// Outside the day style, three tiles of height 17 land at 0, 19 and 38; the last ends at 55, but
// the estimate of 3 * 19 + 19 = 76 is larger and counts.
void TEventOver::FixupScrollbar()
{
	if (chartA == nullptr || sb == nullptr)
		return;
	const float visible = chartA->Bounds().Height();
	const int32 children = chartA->CountChildren();
	float content = vStyle == OVER_STYLE_DAY ? float(children + 1) * 28.5f
		: float(children) * 19.0f + 19.0f;
	float y = 0;
	for (int32 index = 0; index < children; index++) {
		BView* child = chartA->ChildAt(index);
		child->MoveTo(child->Frame().left, float(int(y)));
		const float bottom = float(int(y)) + child->Bounds().Height();
		content = std::max(content, bottom);
		y = float(int(y)) + child->Bounds().Height() + 2;
	}
	// Its own state: a window not yet shown hides every view.
	if (content < visible) {
		// BView counts nested Hide calls, so a second Hide would need a second Show; the test
		// keeps it at one.
		if (!sb->IsHidden(sb))
			sb->Hide();
	} else if (sb->IsHidden(sb)) {
		sb->Show();
	}
	sb->SetProportion(content > 0 ? visible / content : 1);
	sb->SetRange(0, std::max(0.0f, content - visible));
	sb->SetSteps(visible * 0.125f, visible * 0.5f);
}

void TEventOver::Wheel4Scrollbars(BMessage* message)
{
	if (sb == nullptr || message == nullptr)
		return;
	const float delta = message->GetFloat("be:wheel_delta_y", 0);
	if (delta == 0)
		return;
	float low = 0;
	float high = 0;
	sb->GetRange(&low, &high);
	// At either end of the range only movement away from that end gets through.
	if (sb->Value() <= low && delta <= 0)
		return;
	if (sb->Value() >= high && delta >= 0)
		return;
	sb->SetValue(sb->Value() + delta * 80);
	sb->Invalidate();
}

void TEventOver::AttachedToWindow()
{
	SetViewColor(232, 232, 232);
	const BRect b = Bounds();
	BRect boxFrame = b;
	boxFrame.InsetBy(-1, -1);
	box = new EBox(boxFrame, "box", B_FOLLOW_ALL_SIDES, B_WILL_DRAW, B_PLAIN_BORDER);
	box->page = 2;
	AddChild(box);

	selD = new BButton(BRect(10, 95, 90, 115), "ose", getLabel(119), new BMessage(OVER_SELECT));
	vMonat = new BRadioButton(BRect(10, 116, 90, 136), "omo", getLabel(95),
		new BMessage(OVER_MONTH));
	vWoche = new BRadioButton(BRect(10, 137, 90, 157), "owe", getLabel(73),
		new BMessage(OVER_WEEK));
	vTag = new BRadioButton(BRect(10, 158, 90, 178), "oda", getLabel(93), new BMessage(OVER_DAY));
	vDec = new BButton(BRect(10, 179, 45, 199), "dec", " - ", new BMessage(OVER_DEC));
	vAdd = new BButton(BRect(55, 179, 90, 199), "add", " + ", new BMessage(OVER_ADD));
	teInfo = new BStringView(BRect(10, b.bottom - 86, 90, b.bottom - 65), "teInfo", "tUeber",
		B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
	teInfo->SetAlignment(B_ALIGN_CENTER);
	vToDy = new BButton(BRect(10, b.bottom - 56, 90, b.bottom - 35), "today", getLabel(98),
		new BMessage(OVER_TODAY), B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
	BView* controls[] = {selD, vMonat, vWoche, vTag, vDec, vAdd, teInfo, vToDy};
	for (BView* control : controls)
		box->AddChild(control);
	// A control sends to its window by default, so each is pointed at this view, where
	// MessageReceived handles it.
	for (BControl* control : {static_cast<BControl*>(selD), static_cast<BControl*>(vMonat),
			 static_cast<BControl*>(vWoche), static_cast<BControl*>(vTag),
			 static_cast<BControl*>(vDec), static_cast<BControl*>(vAdd),
			 static_cast<BControl*>(vToDy)})
		control->SetTarget(this);
	BRadioButton* styleButton = vStyle == OVER_STYLE_MONTH ? vMonat
		: vStyle == OVER_STYLE_WEEK ? vWoche : vTag;
	styleButton->SetValue(B_CONTROL_ON);

	chartT = new TMTitleView(BRect(100, 10, b.right - 22, 25), "chartA", showDatum.get());
	chartA = new TMonatView(BRect(100, 25, b.right - 22, b.bottom - 31), "chartA",
		showDatum.get());
	box->AddChild(chartT);
	box->AddChild(chartA);
	sb = new BScrollBar(BRect(b.right - 20, 25, b.right - 6, b.bottom - 31), "scroll_Bar", chartA,
		0, 0, B_VERTICAL);
	sb->SetViewColor(250, 100, 100);
	sb->SetProportion(1);
	sb->SetSteps(19, 38);
	box->AddChild(sb);

	// Handled at once instead of being posted, so the charts are filled before this method
	// returns. It comes last because EventsInStyle needs both charts and FixupScrollbar needs sb.
	BMessage init(OVER_INIT);
	MessageReceived(&init);
}

void TEventOver::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case OVER_INIT:
			vStyle = int32(PageViewValue(0, false));
			ModifyShowDatum(0, true);
			EventsInStyle();
			break;
		case OVER_MONTH:
		case OVER_WEEK:
		case OVER_DAY: {
			const int32 style = message->what == OVER_MONTH ? OVER_STYLE_MONTH
				: message->what == OVER_WEEK ? OVER_STYLE_WEEK : OVER_STYLE_DAY;
			if (vStyle == style)
				break;
			// The style is set first, since ModifyShowDatum steps, sorts and counts columns by it.
			vStyle = style;
			ModifyShowDatum(0, false);
			EventsInStyle();
			break;
		}
		case OVER_ADD:
			ModifyShowDatum(1, false);
			EventsInStyle();
			break;
		case OVER_DEC:
			ModifyShowDatum(-1, false);
			EventsInStyle();
			break;
		case OVER_TODAY:
			if (vStyle != OVER_STYLE_DAY) {
				vStyle = OVER_STYLE_DAY;
				if (vTag != nullptr)
					vTag->SetValue(B_CONTROL_ON);
			}
			ModifyShowDatum(0, true);
			EventsInStyle();
			break;
		case OVER_SELECT: {
			BPoint where(0, 0);
			if (selD != nullptr)
				where = selD->ConvertToScreen(selD->Bounds().LeftTop());
			auto* picker = new TDWindow(where, "Select", nullptr, false, false,
				showDatum->Styled(1).c_str());
			picker->SetAlternateTarget(this);
			picker->Show();
			break;
		}
		// A picked date also reads the folder again, while the other steps reuse allList. The
		// tiles go before GetAllEvents, which frees the records they point into.
		case TD_NEW_DATE: {
			int32 moment = 0;
			if (message->FindInt32("_newTime", &moment) != B_OK) {
				diag_printf(" no value..\n");
				break;
			}
			showDatum = std::make_unique<Datum>(time_t(moment));
			fSaveTimeT = showDatum->zeit;
			_ChartsTakeDate();
			if (chartA != nullptr)
				chartA->ClearAllChilds();
			GetAllEvents(allList);
			EventsImMonat(allList, showDatum.get());
			_SortByStyle();
			EventsInStyle();
			break;
		}
		case B_MOUSE_WHEEL_CHANGED:
			Wheel4Scrollbars(message);
			break;
		// These messages need nothing here; they are listed so that the default branch does not
		// log them.
		case 'TICK':
		case '_MSI':
		case '_PBL':
		case '_UKD':
		case '_UKU':
		case '_MCH':
			break;
		default:
			diag_printf("TEventOver %s\n", LongToAsc(message->what).c_str());
			break;
	}
}

void TEventOver::Draw(BRect)
{
	if (chartA != nullptr) {
		chartA->SetHighColor(10, 10, 10);
		chartA->SetLowColor(chartA->ViewColor());
	}
	// A new label redraws the button, and with it this view: only a changed one is set, or
	// the window would never stop drawing.
	const std::string label = showDatum->Styled(15);
	if (selD != nullptr && (selD->Label() == nullptr || label != selD->Label()))
		selD->SetLabel(label.c_str());
}
