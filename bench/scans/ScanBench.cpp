// The watcher's rescan (AllEventInAlert plus OopsEvents) over many events among many other
// typed and indexed files, each side against its floor in the same run: the threaded rescan
// against the floor on as many threads, the rescan on one core against the floor on one
// thread; wall and CPU time; and how many attribute writes the scans make.
//   scan_bench [events] [other files] [more rescans, for a profiler]
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AlarmScans.h"
#include "BenchHome.h"
#include "Directory.h"
#include "EvCLink.h"
#include "LayerTesting.h"
#include "List.h"
#include "Node.h"
#include "OS.h"

namespace fs = std::filesystem;

namespace {

struct Scan {
	int32 listed = 0;
	int oops = 0;
};

Scan RunScan()
{
	BList list;
	AllEventInAlert(&list, false, true);
	Scan scan;
	scan.oops = OopsEvents();
	scan.listed = list.CountItems();
	EmptyEventList(&list);
	return scan;
}

// The reads that judging one event truly needs, on one thread: the index's rows, then per
// event its change time, its alarm, its start (or a rule's next alarm) and its stored state.
size_t JudgementReads()
{
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	std::vector<IndexRow> rows;
	const std::string exact("text/x-Orvane");
	if (!store || store->Rows("BEOS:TYPE", &exact, nullptr, &rows) != B_OK)
		return 0;
	size_t read = 0;
	char raw[256];
	struct statx st;
	for (const IndexRow& row : rows) {
		std::string host = layer::HostPath(row.path);
		if (statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_CTIME, &st) != 0)
			continue;
		ssize_t alarm = getxattr(host.c_str(), "user.EVENT:Alarm", raw, sizeof(raw));
		bool rule = alarm > 4 && memmem(raw, size_t(alarm), "Rule", 4) != nullptr;
		getxattr(host.c_str(), rule ? "user.EVENT:NextA" : "user.EVENT:tStart", raw, sizeof(raw));
		if (getxattr(host.c_str(), "user.EVENT:Warn", raw, sizeof(raw)) > 0)
			read++;
	}
	return read;
}

// The process's resident memory and its peak in MB ("VmRSS", "VmHWM").
double ResidentMB(const char* field)
{
	FILE* status = fopen("/proc/self/status", "r");
	if (status == nullptr)
		return -1;
	char line[256];
	long kb = -1;
	size_t length = strlen(field);
	while (fgets(line, sizeof(line), status) != nullptr) {
		if (strncmp(line, field, length) == 0 && line[length] == ':')
			kb = atol(line + length + 1);
	}
	fclose(status);
	return kb / 1024.0;
}

// Starts a new peak of resident memory from what the process holds now.
void ResetPeak()
{
	FILE* refs = fopen("/proc/self/clear_refs", "w");
	if (refs != nullptr) {
		fputs("5", refs);
		fclose(refs);
	}
}

// As many workers as the scans start for this many events.
unsigned ScanThreads(size_t events)
{
	return unsigned(std::clamp<size_t>(events / 512, 1, bench::LayerThreads()));
}

}  // namespace

int main(int argc, char** argv)
{
	const int events = argc > 1 ? atoi(argv[1]) : 10000;
	const int others = argc > 2 ? atoi(argv[2]) : 200000;
	const int folders = 400;

	std::string root = (fs::temp_directory_path() / "orvane-scan-bench-XXXXXX").string();
	if (mkdtemp(root.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	layer::SetBootRoot(root.c_str());
	layer::SetTimeZone("Europe/Berlin");
	const time_t now = 1236672000;  // Tuesday 2009-03-10 09:00
	layer::SetFixedClock(now);

	auto startFill = std::chrono::steady_clock::now();
	bench::CreateHomeIndexes();
	// The editor's, made at its every start.
	for (const char* name : {"EVENT:Start", "EVENT:End", "EVENT:Description", "EVENT:Alarm",
			"EVENT:Extd", "EVENT:Warn"})
		fs_create_index(dev_for_path("/boot"), name, B_STRING_TYPE, 0);
	if (!bench::MakeOtherFiles(others, folders, now))
		return 1;
	// Events: a realistic mix of alarms, spread over a few folders below the home.
	const char* alarms[] = {"None", "PT5M", "PT15M", "PT1H", "PT1D", "Rule", "PT30M", "None"};
	for (int f = 0; f < 4; f++) {
		std::string folder = "/boot/home/events" + (f == 0 ? std::string() : "/" + std::to_string(f));
		create_directory(folder.c_str(), 0755);
	}
	std::vector<std::string> eventPaths;
	for (int i = 0; i < events; i++) {
		std::string path = "/boot/home/events" + (i % 4 == 0 ? std::string() : "/" + std::to_string(i % 4))
			+ "/event" + std::to_string(i);
		eventPaths.push_back(path);
		std::string host = layer::HostPath(path);
		int fd = open(host.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
		if (fd < 0) {
			perror(host.c_str());
			return 1;
		}
		const char* alarm = alarms[i % 8];
		// From two days ago to a month ahead.
		time_t start = now - 2 * 86400 + time_t(i) * 277 % (32 * 86400);
		bool ok = bench::SetHostText(fd, "BEOS:TYPE", "text/x-Orvane", B_MIME_STRING_TYPE)
			&& bench::SetHostText(fd, "EVENT:Summary", "An event")
			&& bench::SetHostText(fd, "EVENT:Extd", "-u-m--")
			&& bench::SetHostText(fd, "EVENT:Alarm", alarm)
			&& bench::SetHostTime(fd, "EVENT:tStart", start)
			&& bench::SetHostTime(fd, "EVENT:tEnd", start + 3600);
		if (strcmp(alarm, "Rule") == 0) {
			ok = ok && bench::SetHostText(fd, "EVENT:ExRule", "D1 1 09:00 #0")
				&& bench::SetHostTime(fd, "EVENT:NextA", start);
		}
		close(fd);
		if (!ok) {
			perror(host.c_str());
			return 1;
		}
	}
	int64 indexed = bench::Reindex();
	printf("home: %d events among %d other typed, indexed files in %d folders (%lld entries "
		"indexed), made in %.0f ms\n", events, others, folders, (long long)indexed,
		std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startFill)
			.count());

	uint64 counted = layer::AttributeChangeCount();
	auto changes = [&counted] {
		uint64 now = layer::AttributeChangeCount();
		long delta = long(now - counted);
		counted = now;
		return delta;
	};
	Scan first;
	const uint64 commitsBefore = layer::IndexCommitCount();
	const double residentFirst = ResidentMB("VmRSS");
	ResetPeak();
	bench::Cost firstCost = bench::Measure([&] { first = RunScan(); });
	const double firstPeak = ResidentMB("VmHWM");
	long firstWrites = changes();
	printf("first scan: %.1f ms wall, %.1f ms CPU, %ld attribute writes, %d listed, %d missed, "
		"%llu index commits, resident %.1f MB before, peak %.1f MB\n", firstCost.wall,
		firstCost.cpu, firstWrites, first.listed, first.oops,
		(unsigned long long)(layer::IndexCommitCount() - commitsBefore), residentFirst,
		firstPeak);
	fflush(stdout);

	// A third argument repeats the rescan that many times more, for a profiler.
	const int extra = argc > 3 ? atoi(argv[3]) : 0;
	for (int i = extra; i > 0; i--)
		RunScan();
	if (extra > 0)
		printf("%d more rescans: %ld attribute writes\n", extra, changes());

	const int runs = 5;
	const unsigned threads = ScanThreads(size_t(events));
	size_t floorFound = 0;
	const double residentBefore = ResidentMB("VmRSS");
	ResetPeak();
	bench::Cost rescan = bench::Median(runs, [] { RunScan(); });
	const double rescanPeak = ResidentMB("VmHWM");
	long steadyWrites = changes();
	bench::Cost floorThreaded = bench::Median(runs, [&] {
		floorFound = bench::LookupAndStatx("text/x-Orvane", threads);
	});
	bench::Cost rescanOne, floorOne, judgementOne;
	size_t judged = 0;
	{
		bench::OneCore pinned;
		rescanOne = bench::Median(runs, [] { RunScan(); });
		floorOne = bench::Median(runs, [&] {
			floorFound = bench::LookupAndStatx("text/x-Orvane", 1);
		});
		judgementOne = bench::Median(runs, [&] { judged = JudgementReads(); });
	}
	steadyWrites += changes();
	size_t walked = 0;
	bench::Cost walk = bench::Median(1, [&] {
		walked = bench::GetxattrWalk(root + "/home", "text/x-Orvane");
	});

	printf("\nrescan with nothing changed, medians of %d (%ld attribute writes in all)\n", runs,
		steadyWrites);
	char side[128];
	snprintf(side, sizeof(side), "floor: index lookup + one statx per match, %u thread%s",
		threads, threads == 1 ? "" : "s");
	bench::Compare("threaded:", "rescan as the watcher runs it", rescan, side, floorThreaded);
	bench::Compare("one core:", "rescan, the process held on one core", rescanOne,
		"floor: index lookup + one statx per match, one thread", floorOne);
	bench::Compare("", "rescan, the process held on one core", rescanOne,
		"reads judging needs: lookup, statx, alarm, start, state (one thread)", judgementOne);
	bench::Compare("the floor against a walk:", "getxattr walk of the whole home, one thread",
		walk, "floor: index lookup + one statx per match, one thread", floorOne);
	printf("matches: floor %zu, judged %zu, walk %zu, events %d\n", floorFound, judged, walked,
		events);
	printf("resident: %.1f MB before the rescans, peak %.1f MB while they ran (%.1f MB more)\n",
		residentBefore, rescanPeak, rescanPeak - residentBefore);

	// Some hours later alarms have come: the writes must follow the changed states only.
	auto states = [&] {
		std::vector<std::string> warn;
		for (const auto& path : eventPaths) {
			BNode node(path.c_str());
			char buffer[8] = {};
			node.ReadAttr("EVENT:Warn", B_STRING_TYPE, 0, buffer, 4);
			warn.emplace_back(buffer);
		}
		return warn;
	};
	std::vector<std::string> before = states();
	layer::AdvanceClock(6 * 3600LL * 1000000);
	bench::Cost later = bench::Measure([] { RunScan(); });
	long laterWrites = changes();
	std::vector<std::string> after = states();
	int changed = 0, toOops = 0, fromOops = 0;
	for (size_t i = 0; i < before.size(); i++) {
		if (before[i] != after[i]) {
			changed++;
			toOops += after[i] == "OOPS";
			fromOops += before[i] == "OOPS";
		}
	}
	printf("\nrescan 6 hours later: %.1f ms wall, %.1f ms CPU, %d events changed state (%d to "
		"OOPS), %ld attribute writes (expected %d: the state, plus both icons set or removed)\n",
		later.wall, later.cpu, changed, toOops, laterWrites, changed + 2 * (toOops + fromOops));

	if (getenv("SCAN_BENCH_KEEP") != nullptr) {
		printf("tree kept at %s\n", root.c_str());
		return 0;
	}
	std::error_code error;
	fs::remove_all(root, error);
	return floorFound == size_t(events) && walked == size_t(events) ? 0 : 1;
}
