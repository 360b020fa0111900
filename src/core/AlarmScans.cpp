#include "AlarmScans.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AlarmValues.h"
#include "AnyAlert.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "Entry.h"
#include "EvCLink.h"
#include "EventFile.h"
#include "File.h"
#include "List.h"
#include "OS.h"
#include "Path.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "WatcherState.h"

namespace {

const char* const kEventType = "text/x-Orvane";

// Scans read and print dates year-first whatever the process-wide order is.
constexpr int32 kScanOrder = DATE_ORDER_YMD;

// Runs the query "((attr=*)&&(BEOS:TYPE=='text/x-Orvane'))" on the boot volume and calls
// `judge` for each event file below the user's home.
template <typename Judge>
void ForEachEvent(const char* attribute, Judge judge)
{
	// While one date value lives the date order is not reloaded from the settings for
	// every event's value.
	Datum now(real_time_clock());
	BVolume volume;
	if (BVolumeRoster().GetBootVolume(&volume) != B_OK)
		return;
	char predicate[256];
	snprintf(predicate, sizeof(predicate), "((%s=*)&&(BEOS:TYPE=='%s'))", attribute, kEventType);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	if (query.Fetch() != B_OK)
		return;
	BEntry entry;
	while (query.GetNextEntry(&entry) == B_OK) {
		if (!IsUserEvent(&entry))
			continue;
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		judge(entry, path.Path());
	}
}

// A text attribute of at least two bytes (the value and its zero), or false.
bool ReadText(const BNode& node, const char* name, std::string* text)
{
	char buffer[512];
	ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, buffer, sizeof(buffer));
	if (read < 2)
		return false;
	text->assign(buffer, strnlen(buffer, size_t(read)));
	return true;
}

// Read-write so the state can be written back; a file we may only read still rings.
bool OpenEvent(const char* path, BFile* file)
{
	if (file->SetTo(path, B_READ_WRITE) == B_OK)
		return true;
	return file->SetTo(path, B_READ_ONLY) == B_OK;
}

bool ReadTime(const BNode& node, const char* name, time_t* moment)
{
	int32 value = 0;
	if (node.ReadAttr(name, B_TIME_TYPE, 0, &value, sizeof(value)) != ssize_t(sizeof(value)))
		return false;
	*moment = time_t(value);
	return true;
}

// What one event's alarm amounts to now.
struct Judgement {
	long state = 0;
	unsigned long alarmSecs = 0;
	long alarmDays = -1;
	time_t reference = 0;
};

// Reads the event's alarm and reference moment and classifies it. `styleForStart` is the
// text style in which a lead-time alarm's start is read (the rule's next alarm always
// reads in style 1). False when the event cannot be judged.
bool Judge(const BFile& file, const char* path, int styleForStart, Judgement* result)
{
	std::string alarm;
	if (!ReadText(file, "EVENT:Alarm", &alarm)) {
		diag_printf(" %s: no alarm\n", path);
		return false;
	}
	if (alarm.find("None") != std::string::npos)
		return false;

	time_t start = 0;
	bool hasStart = ReadTime(file, "EVENT:tStart", &start);
	int style = styleForStart;
	time_t reference = start;
	if (alarm == "Rule") {
		time_t next = 0;
		if (ReadTime(file, "EVENT:NextA", &next)) {
			diag_printf("[NextA] ");
			reference = next;
			style = 1;
			hasStart = true;
		} else {
			diag_printf(" %s NOT Found :)\n", "EVENT:NextA");
		}
	}
	if (!hasStart) {
		diag_printf(" %s: no start\n", path);
		return false;
	}

	Datum moment(reference);
	std::string text = moment.Styled(style, kScanOrder);
	result->reference = reference;
	result->state = AlarmValue(text.c_str(), alarm.c_str(), &result->alarmSecs,
		&result->alarmDays, kScanOrder);
	return true;
}

}  // namespace

void EmptyEventList(BList* list)
{
	if (list == nullptr)
		return;
	for (int32 index = list->CountItems() - 1; index >= 0; index--)
		delete static_cast<EvCLink*>(list->RemoveItem(index));
}

void AllEventInAlert(BList* list, bool showBox, bool sortUp)
{
	EmptyEventList(list);
	const time_t now = real_time_clock();
	std::string today;
	int nextCount = 0;

	ForEachEvent("EVENT:Alarm", [&](BEntry&, const char* path) {
		BFile file;
		if (!OpenEvent(path, &file))
			return;
		Judgement judgement;
		if (!Judge(file, path, 0, &judgement))
			return;
		SetWatcherState(&file, judgement.state);

		if (judgement.state == 1) {
			today += "\n";
			today += BPath(path).Leaf();
		} else if (judgement.state == 2) {
			nextCount++;
		}
		if (list != nullptr && (judgement.state == 1 || judgement.state == 2)) {
			bool soon = judgement.reference >= now && judgement.reference <= now + 86400;
			if (soon || judgement.alarmDays == 0) {
				auto* record = new EvCLink(path, int(judgement.alarmDays), judgement.alarmSecs,
					long(judgement.reference), 0);
				record->naTime = judgement.reference;
				list->AddItem(record);
			}
		}
	});

	if (sortUp && list != nullptr && list->CountItems() > 1) {
		std::vector<EvCLink*> records;
		for (int32 index = 0; index < list->CountItems(); index++)
			records.push_back(static_cast<EvCLink*>(list->ItemAt(index)));
		std::stable_sort(records.begin(), records.end(),
			[](const EvCLink* a, const EvCLink* b) { return a->execSec < b->execSec; });
		list->MakeEmpty();
		for (EvCLink* record : records)
			list->AddItem(record);
	}

	if (showBox) {
		std::string text = "\t[today]" + today + "\n\n\t[next]  " + std::to_string(nextCount)
			+ " Events \n";
		AnyAlert(text.c_str(), " Ok ");
	}
}

void AlarmEvents(BList* list)
{
	ForEachEvent("EVENT:Alarm", [&](BEntry&, const char* path) {
		BFile file;
		if (!OpenEvent(path, &file))
			return;
		Judgement judgement;
		if (!Judge(file, path, 1, &judgement))
			return;
		SetWatcherState(&file, judgement.state);
		if (judgement.state == 3 && list != nullptr)
			list->AddItem(new EvCLink(path, int(judgement.alarmDays), judgement.alarmSecs, 0, 0));
	});
}

int OopsEvents()
{
	int count = 0;
	ForEachEvent("EVENT:Warn", [&](BEntry&, const char* path) {
		BNode node(path);
		std::string warn;
		if (ReadText(node, "EVENT:Warn", &warn) && warn.find("OOPS") != std::string::npos)
			count++;
	});
	return count;
}
