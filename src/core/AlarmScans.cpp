#include "AlarmScans.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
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
#include "Node.h"
#include "OS.h"
#include "Path.h"
#include "Query.h"
#include "QueryMatch.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "WarningIcon.h"
#include "WatcherState.h"
#include "WorkerPool.h"
#include "fs_index.h"

namespace {

// Files per worker below which one thread does all the work.
constexpr size_t kFilesPerWorker = 512;
constexpr unsigned kMaxWorkers = 12;

// What the scans judge an event by, in the order FindEvents hands them out.
enum ScanValue { kAlarm, kStart, kNextAlarm, kWarn, kLargeIcon, kMiniIcon, kScanValues };
const char* const kScanAttributes[kScanValues] = {E_ALARM, E_STIME, E_NEXTA, E_WARN,
	"BEOS:L:STD_ICON", "BEOS:M:STD_ICON"};

// The event files below the user's home that the query
// "((attr=value)&&(BEOS:TYPE=='text/x-Orvane'))" finds on the boot volume (without `attribute`:
// "BEOS:TYPE=='text/x-Orvane'"), each handed to `each` with the values of `attributes` as it
// is found. A query that cannot run is reported, never taken for a volume without events.
status_t FindEvents(const char* attribute, const char* value,
	const std::vector<std::string>& attributes,
	const std::function<void(const layer::QueryMatch&)>& each)
{
	BVolume volume;
	status_t status = BVolumeRoster().GetBootVolume(&volume);
	if (status != B_OK)
		return status;
	char predicate[256];
	if (attribute != nullptr) {
		snprintf(predicate, sizeof(predicate), "((%s=%s)&&(BEOS:TYPE=='%s'))", attribute,
			value, EVENT_MIME_TYPE);
	} else {
		snprintf(predicate, sizeof(predicate), "BEOS:TYPE=='%s'", EVENT_MIME_TYPE);
	}
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	status = layer::FetchMatches(&query, attributes, [&](const layer::QueryMatch& match) {
		if (IsUserEventPath(match.path.c_str()))
			each(match);
	});
	if (status != B_OK) {
		diag_printf("scan: the query for %s cannot run: %s\n",
			attribute != nullptr ? attribute : "events", strerror_b(status));
	}
	return status;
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
	// The state writes of every thread reach the index in one commit.
	layer::AttributeBatch batch;
	if (workers <= 1) {
		for (size_t index = 0; index < count; index++)
			work(index);
		return;
	}
	std::atomic<size_t> next{0};
	layer::WorkerPool::Default().Share(workers - 1, [&] {
		size_t index = next.fetch_add(1);
		if (index >= count)
			return;
		layer::AttributeBatch joined(batch);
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
	// The instant the alarm rings at.
	time_t alarmAt = 0;
};

// ReadTextAttr's value of a 'CSTR' attribute, from what the query handed out.
status_t TextOf(const layer::QueryValue& value, std::string* text)
{
	if (value.status != B_OK)
		return value.status;
	if (value.type != B_STRING_TYPE)
		return B_BAD_TYPE;
	*text = value.text;
	return B_OK;
}

// ReadTimeAttr's value of a 'TIME' attribute.
status_t TimeOf(const layer::QueryValue& value, time_t* moment)
{
	if (value.status != B_OK)
		return value.status;
	if (value.type != B_TIME_TYPE)
		return B_BAD_TYPE;
	if (value.kind != layer::QueryValue::kInteger)
		return B_BAD_DATA;
	*moment = time_t(value.integer);
	return B_OK;
}

// Classifies the event by its alarm and reference moment, to the second: a start with
// seconds (an imported one) rings at that second, not at the minute before it.
// False when the event cannot be judged.
bool Judge(const layer::QueryMatch& event, Judgement* result)
{
	const char* path = event.path.c_str();
	std::string alarm;
	if (TextOf(event.values[kAlarm], &alarm) != B_OK || alarm.empty()) {
		diag_printf(" %s: no alarm\n", path);
		return false;
	}
	if (alarm.find("None") != std::string::npos)
		return false;

	time_t reference = 0;
	bool hasReference = TimeOf(event.values[kStart], &reference) == B_OK;
	if (alarm == "Rule") {
		time_t next = 0;
		if (TimeOf(event.values[kNextAlarm], &next) == B_OK) {
			diag_printf("[NextA] ");
			reference = next;
			hasReference = true;
		} else {
			diag_printf(" %s NOT Found :)\n", E_NEXTA);
		}
	}
	if (!hasReference) {
		diag_printf(" %s: no start\n", path);
		return false;
	}

	result->reference = reference;
	result->alarmAt = AlarmMoment(reference, alarm.c_str());
	result->state = AlarmValueAt(reference, alarm.c_str(), &result->alarmSecs,
		&result->alarmDays);
	result->judged = true;
	return true;
}

const char* const kStateTexts[4] = {"idle", "wait", "next", "OOPS"};

// True when SetWatcherState would change nothing: the stored text reads the state (the
// four bytes it compares) and the icons are there, with the warning's pixels, exactly when
// the state is OOPS.
bool StateStands(const layer::QueryMatch& event, long state)
{
	if (state < 0 || state > 3)
		return false;
	const layer::QueryValue& warn = event.values[kWarn];
	if (warn.status != B_OK || warn.type != B_STRING_TYPE || warn.text.size() < 4
		|| warn.text.compare(0, 4, kStateTexts[state]) != 0)
		return false;
	const layer::QueryValue& large = event.values[kLargeIcon];
	const layer::QueryValue& mini = event.values[kMiniIcon];
	if (state != 3)
		return large.status == B_ENTRY_NOT_FOUND && mini.status == B_ENTRY_NOT_FOUND;
	auto shows = [](const layer::QueryValue& icon, type_code type, const uint8* bits,
		size_t size) {
		return icon.status == B_OK && icon.type == type && icon.text.size() == size
			&& memcmp(icon.text.data(), bits, size) == 0;
	};
	return shows(large, B_LARGE_ICON_TYPE, WarningIconLarge(), kWarningIconLargeSize)
		&& shows(mini, B_MINI_ICON_TYPE, WarningIconMini(), kWarningIconMiniSize);
}

// Indexes for all an event is judged by, so that the index can vouch for it: the editor's
// two the queries name (made as the editor makes them, for a home where it never ran) and
// the watcher's own. Made once per process; an index that exists already is no error.
void MakeScanIndexes()
{
	static std::once_flag made;
	std::call_once(made, [] {
		BVolume boot;
		if (BVolumeRoster().GetBootVolume(&boot) != B_OK)
			return;
		// Made together: the files are read once for all of them.
		const layer::IndexDefinition indexes[] = {{E_ALARM, B_STRING_TYPE, 0},
			{E_WARN, B_STRING_TYPE, 0}, {E_STIME, B_TIME_TYPE, 0}, {E_NEXTA, B_TIME_TYPE, 0},
			{"BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, 0}, {"BEOS:M:STD_ICON", B_MINI_ICON_TYPE, 0}};
		layer::CreateIndexes(boot.Device(), indexes, std::size(indexes), nullptr);
	});
}

// The count of missed alarms that the last scan on this thread saw on the way, for the
// OopsEvents that follows it: good while no process changed the index since and the scan
// wrote nothing.
struct OopsTally {
	bool valid = false;
	int64 changeStamp = -1;
	node_ref home;
	int count = 0;
};
thread_local OopsTally sOopsTally;

node_ref HomeRef()
{
	node_ref ref;
	BNode home("/boot/home");
	if (home.InitCheck() != B_OK || home.GetNodeRef(&ref) != B_OK)
		return node_ref();
	return ref;
}

// Whether an event's stored state is the missed one, as OopsEvents' query asks.
bool ShowsOops(const layer::QueryValue& warn)
{
	return warn.status == B_OK && warn.kind == layer::QueryValue::kText
		&& warn.text.find("OOPS") != std::string::npos;
}

// Finds the events, judges each with an alarm as it comes (`visit` gets those judged, in
// query order) and then writes the states that changed; `found` counts the events with an
// alarm. A file is opened only to write.
status_t JudgeAll(
	const std::function<void(const std::string& path, const Judgement& judgement)>& visit,
	size_t* found)
{
	MakeScanIndexes();
	sOopsTally.valid = false;
	// Taken before the query: a change while it runs makes OopsEvents ask again.
	const int64 changeStamp = layer::IndexChangeStamp();
	std::vector<std::pair<std::string, long>> writes;
	size_t withAlarm = 0;
	int oops = 0;
	status_t status = FindEvents(nullptr, nullptr,
		std::vector<std::string>(std::begin(kScanAttributes), std::end(kScanAttributes)),
		[&](const layer::QueryMatch& event) {
			if (ShowsOops(event.values[kWarn]))
				oops++;
			// Events without an alarm are not watched.
			if (event.values[kAlarm].status == B_ENTRY_NOT_FOUND)
				return;
			withAlarm++;
			Judgement judgement;
			if (!Judge(event, &judgement))
				return;
			if (!StateStands(event, judgement.state))
				writes.emplace_back(event.path, judgement.state);
			visit(event.path, judgement);
		});
	if (status != B_OK)
		return status;
	if (found != nullptr)
		*found = withAlarm;
	ForEachIndex(writes.size(), [&](size_t index) {
		BNode node(writes[index].first.c_str());
		if (node.InitCheck() == B_OK)
			SetWatcherState(&node, writes[index].second);
	});
	if (writes.empty() && changeStamp >= 0) {
		sOopsTally.valid = true;
		sOopsTally.changeStamp = changeStamp;
		sOopsTally.home = HomeRef();
		sOopsTally.count = oops;
	}
	return B_OK;
}

}  // namespace

void EmptyEventList(BList* list)
{
	if (list == nullptr)
		return;
	for (int32 index = list->CountItems() - 1; index >= 0; index--)
		delete static_cast<EvCLink*>(list->RemoveItem(index));
}

status_t AllEventInAlert(BList* list, bool showBox, bool sortUp, size_t* found,
	time_t dueSince)
{
	// While one date value lives the date order is not reloaded from the settings for
	// every event's value.
	const Datum nowValue(real_time_clock());
	const time_t now = nowValue.zeit;

	std::string today;
	int nextCount = 0;
	// Listed events with their paths.
	std::vector<std::pair<std::string, std::unique_ptr<EvCLink>>> records;
	auto visit = [&](const std::string& path, const Judgement& judgement) {
		if (judgement.state == 1) {
			today += "\n";
			today += BPath(path.c_str()).Leaf();
		} else if (judgement.state == 2) {
			nextCount++;
		}
		const bool ringsLate = judgement.state == ALARM_DUE && dueSince >= 0
			&& judgement.alarmAt >= dueSince && judgement.alarmAt <= now;
		if (list == nullptr || (judgement.state != 1 && judgement.state != 2 && !ringsLate))
			return;
		bool soon = judgement.reference >= now && judgement.reference <= now + 86400;
		if (soon || judgement.alarmDays == 0 || ringsLate) {
			// A passed alarm's second of the day is not judged: take its instant's.
			unsigned long secs = ringsLate
				? static_cast<unsigned long>(Datum(judgement.alarmAt).fSec)
				: judgement.alarmSecs;
			auto record = std::make_unique<EvCLink>(path.c_str(), int(judgement.alarmDays),
				secs, long(judgement.reference), 0);
			record->naTime = judgement.reference;
			record->fAlarmAt = judgement.alarmAt;
			records.emplace_back(path, std::move(record));
		}
	};
	status_t status = JudgeAll(visit, found);
	// The alarms known so far keep ringing until a scan can run again; asked for a summary,
	// the user learns why there is none.
	if (status != B_OK) {
		if (showBox)
			AnyAlert(strerror_b(status), " Ok ");
		return status;
	}
	EmptyEventList(list);
	// The countdown's tiles show it; read for listed events only.
	for (auto& [path, record] : records) {
		BNode node(path.c_str());
		if (ReadTextAttr(&node, E_LOCATION, &record->loc_str) != B_OK)
			record->loc_str.clear();
	}
	if (sortUp) {
		std::stable_sort(records.begin(), records.end(),
			[](const auto& a, const auto& b) { return a.second->execSec < b.second->execSec; });
	}
	if (list != nullptr) {
		for (auto& listed : records)
			list->AddItem(listed.second.release());
	}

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
	std::vector<std::unique_ptr<EvCLink>> missed;
	status_t status = JudgeAll([&](const std::string& path, const Judgement& judgement) {
		if (list != nullptr && judgement.state == 3) {
			missed.push_back(std::make_unique<EvCLink>(path.c_str(), int(judgement.alarmDays),
				judgement.alarmSecs, 0, 0));
		}
	}, nullptr);
	if (status != B_OK)
		return status;
	for (std::unique_ptr<EvCLink>& record : missed)
		list->AddItem(record.release());
	return B_OK;
}

int OopsEvents()
{
	// Right after a scan on this thread that changed nothing, it counted them on the way.
	OopsTally tally = sOopsTally;
	sOopsTally.valid = false;
	if (tally.valid && layer::IndexChangeStamp() == tally.changeStamp && HomeRef() == tally.home)
		return tally.count;
	// The query itself tests for the substring, on the values it reads anyway.
	int count = 0;
	status_t status = FindEvents(E_WARN, "*OOPS*", {},
		[&count](const layer::QueryMatch&) { count++; });
	return status == B_OK ? count : int(status);
}
