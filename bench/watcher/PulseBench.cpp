// The cost of the replicant's pulses with 100 alarms of the coming day in its list (none of
// them due), among more events of the coming weeks: every pulse as the window thread runs
// it, the rescans every 150 pulses included, beside the quiet pulses alone (the alarm walk,
// the clock check and the index's change stamp); and the stamp's read alone.
//   pulse_bench [alarms] [pulses] [events of the coming weeks]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DeskbarEventView.h"
#include "Directory.h"
#include "File.h"
#include "fs_index.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "List.h"
#include "Message.h"
#include "NodeInfo.h"
#include "OS.h"
#include "Window.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void WriteText(BNode& node, const char* name, const char* text)
{
	node.WriteAttr(name, B_STRING_TYPE, 0, text, strlen(text) + 1);
}

void WriteTime(BNode& node, const char* name, time_t t)
{
	int32 value = int32(t);
	node.WriteAttr(name, B_TIME_TYPE, 0, &value, 4);
}

}  // namespace

int main(int argc, char** argv)
{
	int alarms = argc > 1 ? atoi(argv[1]) : 100;
	int pulses = argc > 2 ? atoi(argv[2]) : 20000;
	int later = argc > 3 ? atoi(argv[3]) : 0;
	std::string root = (fs::temp_directory_path() / "orvane-pulse-XXXXXX").string();
	if (mkdtemp(root.data()) == nullptr)
		return 1;
	layer::SetTimeZone("Europe/Berlin");
	// Tuesday 2009-03-10 00:30: every alarm lies later today.
	const time_t now = 1236641400;
	layer::SetFixedClock(now);
	layer::SetBootRoot(root.c_str());
	layer::UseHeadlessDisplay();
	create_directory("/boot/home/events", 0755);
	for (int i = 0; i < alarms; i++) {
		std::string path = "/boot/home/events/Event " + std::to_string(i);
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
		BNodeInfo(&file).SetType("text/x-Orvane");
		WriteText(file, "EVENT:Summary", path.c_str());
		WriteText(file, "EVENT:Alarm", "PT5M");
		// Spread over the day from 12:00 on, a minute apart.
		WriteTime(file, "EVENT:tStart", now + 11 * 3600 + 30 * 60 + i * 60);
	}

	// Events of the coming weeks: every rescan judges them, none rings today.
	for (int i = 0; i < later; i++) {
		if (i % 1000 == 0)
			create_directory(("/boot/home/events/later" + std::to_string(i / 1000)).c_str(), 0755);
		std::string path = "/boot/home/events/later" + std::to_string(i / 1000) + "/Event "
			+ std::to_string(i);
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
		BNodeInfo(&file).SetType("text/x-Orvane");
		WriteText(file, "EVENT:Summary", path.c_str());
		WriteText(file, "EVENT:Alarm", i % 3 == 0 ? "None" : "PT15M");
		WriteTime(file, "EVENT:tStart", now + 2 * 86400 + time_t(i) * 211 % (28 * 86400));
	}

	int result = 0;
	{
		DeskbarEventView maker(BRect(0, 0, 15, 14));
		BMessage archive;
		maker.Archive(&archive);
		auto* window = new BWindow(BRect(0, 0, 30, 20), "host", B_NO_BORDER_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		window->SetPulseRate(0);
		auto* view = static_cast<DeskbarEventView*>(DeskbarEventView::Instantiate(&archive));
		window->AddChild(view);
		window->Show();
		window->Lock();
		int32 listed = view->fAlerts->CountItems();
		// Every pulse as the window thread runs it; the rescans among them apart.
		std::vector<double> costs, quiet, rescans;
		costs.reserve(size_t(pulses));
		for (int i = 0; i < pulses; i++) {
			layer::AdvanceClock(1000000);
			uint32 before = view->fRescans;
			auto start = Clock::now();
			view->Pulse();
			double cost = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
			costs.push_back(cost);
			(view->fRescans != before ? rescans : quiet).push_back(cost);
		}
		auto report = [](const char* what, std::vector<double>& values) {
			if (values.empty())
				return 0.0;
			std::sort(values.begin(), values.end());
			double sum = 0;
			for (double value : values)
				sum += value;
			printf("%-26s %6zu: mean %9.2f us, median %9.2f us, p99 %9.2f us, max %9.2f us\n",
				what, values.size(), sum / double(values.size()), values[values.size() / 2],
				values[values.size() * 99 / 100], values.back());
			return sum / double(values.size());
		};
		printf("%d alarms listed, %d events in all\n", int(listed), alarms + later);
		double allMean = report("all pulses", costs);
		double pulseMean = report("quiet pulses", quiet);
		report("pulses that rescan", rescans);
		printf("ratio of the mean pulse, rescans included, to the quiet pulse: %.1fx\n",
			allMean / pulseMean);

		auto stampStart = Clock::now();
		int64 last = 0;
		for (int i = 0; i < pulses; i++)
			last += layer::IndexChangeStamp();
		double stampMean = std::chrono::duration<double, std::micro>(Clock::now() - stampStart)
			.count() / double(pulses);
		auto scanStart = Clock::now();
		view->fScanTicks = 150;
		view->Pulse();
		double scan = std::chrono::duration<double, std::micro>(Clock::now() - scanStart).count();
		printf("change stamp read: mean %.2f us = %.3f of a pulse, %.5f of a rescan (%.0f us)%s\n",
			stampMean, stampMean / pulseMean, stampMean / scan, scan, last < 0 ? " [no index]" : "");
		if (listed != alarms) {
			fprintf(stderr, "expected %d alarms in the list, found %d\n", alarms, int(listed));
			result = 1;
		}
		window->Quit();
	}
	fs::remove_all(root);
	return result;
}
