#include "AlarmScans.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AlarmValues.h"
#include "AttributeBatch.h"
#include "AnyAlert.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "Errors.h"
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
#include "WorkerPool.h"

namespace {

// Scans read and print dates year-first whatever the process-wide order is.
constexpr int32 kScanOrder = DATE_ORDER_YMD;

// Files per worker below which one thread does all the work.
constexpr size_t kFilesPerWorker = 512;
constexpr unsigned kMaxWorkers = 12;

// The event files below the user's home that the query
// "((attr=value)&&(BEOS:TYPE=='text/x-Orvane'))" finds on the boot volume, in query order.
// A query that cannot run is reported, never taken for a volume without events.
status_t FindEvents(std::vector<std::string>* paths, const char* attribute,
	const char* value = "*")
{
	paths->clear();
	BVolume volume;
	status_t status = BVolumeRoster().GetBootVolume(&volume);
	if (status != B_OK)
		return status;
	char predicate[256];
	snprintf(predicate, sizeof(predicate), "((%s=%s)&&(BEOS:TYPE=='%s'))", attribute, value,
		EVENT_MIME_TYPE);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	status = query.Fetch();
	if (status != B_OK) {
		diag_printf("scan: the query for %s cannot run: %s\n", attribute, strerror_b(status));
		return status;
	}
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK) {
		if (IsUserEventPath(ref.Path()))
			paths->emplace_back(ref.Path());
	}
	return B_OK;
}

// Calls work(index) for every index below count, spread over a few of the process's
// workers when there are many files: each file costs several attribute reads, and they
// wait on the disk.
// The call returns when all are done; results go to per-index slots, so order is kept.
template <typename Work>
void ForEachIndex(size_t count, Work work)
{
	unsigned workers = unsigned(std::min<size_t>(count / kFilesPerWorker,
		std::min(kMaxWorkers, layer::WorkerPool::Default().Capacity())));
	// Each thread's state writes share its index commits.
	if (workers <= 1) {
		layer::AttributeBatch batch;
		for (size_t index = 0; index < count; index++)
			work(index);
		return;
	}
	std::atomic<size_t> next{0};
	layer::WorkerPool::Default().Share(workers - 1, [&] {
		size_t index = next.fetch_add(1);
		if (index >= count)
			return;
		layer::AttributeBatch batch;
		for (; index < count; index = next.fetch_add(1))
			work(index);
	});
}

// What one event's alarm amounts to now.
struct Judgement {
	bool judged = false;
	long state = 0;
	unsigned long alarmSecs = 0;
	long alarmDays = -1;
	time_t reference = 0;
};

// Reads the event's alarm and reference moment and classifies it. `styleForStart` is the
// text style in which a lead-time alarm's start is read (the rule's next alarm always
// reads in style 1). False when the event cannot be judged.
bool Judge(const BNode& node, const char* path, int styleForStart, Judgement* result)
{
	std::string alarm;
	if (ReadTextAttr(&node, E_ALARM, &alarm) != B_OK || alarm.empty()) {
		diag_printf(" %s: no alarm\n", path);
		return false;
	}
	if (alarm.find("None") != std::string::npos)
		return false;

	time_t reference = 0;
	bool hasReference = ReadTimeAttr(&node, E_STIME, &reference) == B_OK;
	int style = styleForStart;
	if (alarm == "Rule") {
		time_t next = 0;
		if (ReadTimeAttr(&node, E_NEXTA, &next) == B_OK) {
			diag_printf("[NextA] ");
			reference = next;
			style = 1;
			hasReference = true;
		} else {
			diag_printf(" %s NOT Found :)\n", E_NEXTA);
		}
	}
	if (!hasReference) {
		diag_printf(" %s: no start\n", path);
		return false;
	}

	std::string text = Datum(reference).Styled(style, kScanOrder);
	result->reference = reference;
	result->state = AlarmValue(text.c_str(), alarm.c_str(), &result->alarmSecs,
		&result->alarmDays, kScanOrder);
	result->judged = true;
	return true;
}

const char* const kStateTexts[4] = {"idle", "wait", "next", "OOPS"};

// True when SetWatcherState would change nothing for a state other than OOPS: the stored
// text already reads the state and neither icon is there. One listing of the names
// replaces the two removals of icons that are not there.
bool StateStands(BNode& node, long state)
{
	if (state < 0 || state > 2)
		return false;
	bool warn = false;
	char name[B_ATTR_NAME_LENGTH];
	while (node.GetNextAttrName(name) == B_OK) {
		if (strcmp(name, "BEOS:L:STD_ICON") == 0 || strcmp(name, "BEOS:M:STD_ICON") == 0)
			return false;
		warn = warn || strcmp(name, E_WARN) == 0;
	}
	if (!warn)
		return false;
	// The very read and test SetWatcherState makes before it rewrites the text.
	char current[5] = {};
	return node.ReadAttr(E_WARN, B_STRING_TYPE, 0, current, 4) == 4
		&& strncmp(current, kStateTexts[state], 4) == 0;
}

// Judges every event and writes its state back.
std::vector<Judgement> JudgeAll(const std::vector<std::string>& paths, int styleForStart)
{
	std::vector<Judgement> judgements(paths.size());
	ForEachIndex(paths.size(), [&](size_t index) {
		const char* path = paths[index].c_str();
		BNode node(path);
		if (node.InitCheck() != B_OK)
			return;
		if (Judge(node, path, styleForStart, &judgements[index])
			&& !StateStands(node, judgements[index].state))
			SetWatcherState(&node, judgements[index].state);
	});
	return judgements;
}

}  // namespace

void EmptyEventList(BList* list)
{
	if (list == nullptr)
		return;
	for (int32 index = list->CountItems() - 1; index >= 0; index--)
		delete static_cast<EvCLink*>(list->RemoveItem(index));
}

status_t AllEventInAlert(BList* list, bool showBox, bool sortUp, size_t* events)
{
	// While one date value lives the date order is not reloaded from the settings for
	// every event's value.
	const Datum nowValue(real_time_clock());
	const time_t now = nowValue.zeit;

	std::vector<std::string> paths;
	status_t status = FindEvents(&paths, E_ALARM);
	// The alarms known so far keep ringing until a scan can run again; asked for a summary,
	// the user learns why there is none.
	if (status != B_OK) {
		if (showBox)
			AnyAlert(strerror_b(status), " Ok ");
		return status;
	}
	if (events != nullptr)
		*events = paths.size();
	EmptyEventList(list);
	std::vector<Judgement> judgements = JudgeAll(paths, 0);

	std::string today;
	int nextCount = 0;
	std::vector<EvCLink*> records;
	for (size_t index = 0; index < paths.size(); index++) {
		const Judgement& judgement = judgements[index];
		if (!judgement.judged)
			continue;
		if (judgement.state == 1) {
			today += "\n";
			today += BPath(paths[index].c_str()).Leaf();
		} else if (judgement.state == 2) {
			nextCount++;
		}
		if (list == nullptr || (judgement.state != 1 && judgement.state != 2))
			continue;
		bool soon = judgement.reference >= now && judgement.reference <= now + 86400;
		if (soon || judgement.alarmDays == 0) {
			auto* record = new EvCLink(paths[index].c_str(), int(judgement.alarmDays),
				judgement.alarmSecs, long(judgement.reference), 0);
			record->naTime = judgement.reference;
			// The countdown's tiles show it; read for listed events only.
			BNode node(paths[index].c_str());
			if (ReadTextAttr(&node, E_LOCATION, &record->loc_str) != B_OK)
				record->loc_str.clear();
			records.push_back(record);
		}
	}
	if (sortUp) {
		std::stable_sort(records.begin(), records.end(),
			[](const EvCLink* a, const EvCLink* b) { return a->execSec < b->execSec; });
	}
	for (EvCLink* record : records)
		list->AddItem(record);

	if (showBox) {
		std::string text = "\t[today]" + today + "\n\n\t[next]  " + std::to_string(nextCount)
			+ " Events \n";
		AnyAlert(text.c_str(), " Ok ");
	}
	return B_OK;
}

status_t AlarmEvents(BList* list)
{
	// As in AllEventInAlert: no reload of the date order per event.
	const Datum nowValue(real_time_clock());
	std::vector<std::string> paths;
	status_t status = FindEvents(&paths, E_ALARM);
	if (status != B_OK)
		return status;
	std::vector<Judgement> judgements = JudgeAll(paths, 1);
	if (list == nullptr)
		return B_OK;
	for (size_t index = 0; index < paths.size(); index++) {
		const Judgement& judgement = judgements[index];
		if (judgement.judged && judgement.state == 3) {
			list->AddItem(new EvCLink(paths[index].c_str(), int(judgement.alarmDays),
				judgement.alarmSecs, 0, 0));
		}
	}
	return B_OK;
}

int OopsEvents()
{
	// The query itself tests for the substring, on the values it reads anyway.
	std::vector<std::string> paths;
	status_t status = FindEvents(&paths, E_WARN, "*OOPS*");
	return status == B_OK ? int(paths.size()) : int(status);
}
