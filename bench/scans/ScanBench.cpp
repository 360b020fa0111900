// The watcher's rescan over many events hidden among many other files: the time of a full
// rescan (AllEventInAlert plus OopsEvents) when nothing changed, and how many attribute
// writes and removals a rescan makes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AlarmScans.h"
#include "BootNamespace.h"
#include "Directory.h"
#include "EvCLink.h"
#include "File.h"
#include "LayerTesting.h"
#include "List.h"
#include "NodeInfo.h"
#include "OS.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Millis(Clock::duration d)
{
	return std::chrono::duration<double, std::milli>(d).count();
}

void WriteText(BNode& node, const char* name, const char* text)
{
	node.WriteAttr(name, B_STRING_TYPE, 0, text, strlen(text) + 1);
}

void WriteTime(BNode& node, const char* name, time_t t)
{
	int32 value = int32(t);
	node.WriteAttr(name, B_TIME_TYPE, 0, &value, 4);
}

struct Scan {
	double millis;
	int32 listed;
	int oops;
};

Scan RunScan()
{
	BList list;
	auto start = Clock::now();
	AllEventInAlert(&list, false, true);
	int oops = OopsEvents();
	Scan scan{Millis(Clock::now() - start), list.CountItems(), oops};
	EmptyEventList(&list);
	return scan;
}

}  // namespace

int main(int argc, char** argv)
{
	const int events = argc > 1 ? atoi(argv[1]) : 10000;
	const int others = argc > 2 ? atoi(argv[2]) : 200000;

	std::string root = (fs::temp_directory_path() / "orvane-scan-bench-XXXXXX").string();
	if (mkdtemp(root.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	layer::SetBootRoot(root.c_str());
	layer::SetTimeZone("Europe/Berlin");
	const time_t now = 1236672000;  // Tuesday 2009-03-10 09:00
	layer::SetFixedClock(now);

	// Other files: plain files in many folders, as a home holds them.
	auto startFill = Clock::now();
	const std::string home = layer::HostPath("/boot/home");
	for (int i = 0; i < others; i++) {
		fs::path folder = fs::path(home) / "docs" / std::to_string(i / 1000);
		if (i % 1000 == 0)
			fs::create_directories(folder);
		FILE* f = fopen((folder / ("file" + std::to_string(i))).c_str(), "w");
		if (f != nullptr)
			fclose(f);
	}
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
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
		BNodeInfo(&file).SetType("text/x-Orvane");
		const char* alarm = alarms[i % 8];
		WriteText(file, "EVENT:Summary", "An event");
		WriteText(file, "EVENT:Extd", "-u-m--");
		WriteText(file, "EVENT:Alarm", alarm);
		// From two days ago to a month ahead.
		time_t start = now - 2 * 86400 + time_t(i) * 277 % (32 * 86400);
		WriteTime(file, "EVENT:tStart", start);
		WriteTime(file, "EVENT:tEnd", start + 3600);
		if (strcmp(alarm, "Rule") == 0) {
			WriteText(file, "EVENT:ExRule", "D1 1 09:00 #0");
			WriteTime(file, "EVENT:NextA", start);
		}
	}
	printf("tree: %d events among %d other files, made in %.0f ms\n", events, others,
		Millis(Clock::now() - startFill));

	uint64 counted = layer::AttributeChangeCount();
	auto changes = [&counted] {
		uint64 now = layer::AttributeChangeCount();
		long delta = long(now - counted);
		counted = now;
		return delta;
	};
	Scan first = RunScan();
	long firstWrites = changes();
	fflush(stdout);
	printf("first scan:  %8.1f ms, %ld attribute writes, %d listed, %d missed\n", first.millis,
		firstWrites, first.listed, first.oops);
	fflush(stdout);

	// A third argument repeats the rescan that many times more, for a profiler.
	const int extra = argc > 3 ? atoi(argv[3]) : 0;
	for (int i = extra; i > 0; i--)
		RunScan();
	if (extra > 0)
		printf("%d more rescans: %ld attribute writes\n", extra, changes());

	std::vector<double> times;
	long steadyWrites = 0;
	for (int round = 0; round < 5; round++) {
		Scan scan = RunScan();
		times.push_back(scan.millis);
		steadyWrites += changes();
	}
	std::sort(times.begin(), times.end());
	printf("rescan, nothing changed: median %.1f ms (min %.1f, max %.1f), %ld attribute writes in 5 rescans\n",
		times[2], times[0], times[4], steadyWrites);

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
	Scan later = RunScan();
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
	printf("rescan 6 hours later: %.1f ms, %d events changed state (%d to OOPS), %ld attribute "
		"writes (expected %d: the state, plus both icons set or removed)\n",
		later.millis, changed, toOops, laterWrites, changed + 2 * (toOops + fromOops));

	if (getenv("SCAN_BENCH_KEEP") != nullptr) {
		printf("tree kept at %s\n", root.c_str());
		return 0;
	}
	std::error_code error;
	fs::remove_all(root, error);
	return 0;
}
