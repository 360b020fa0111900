// The cost of the replicant's pulses with 100 alarms of the coming day in its list (none of
// them due), among more events of the coming weeks: every stretch of the window thread
// from the replicant's construction on (its first scan, or the start of its read aside and
// the taking of its result), the pulses that rescan every 150 pulses and the taking of a
// rescan read on a worker included, beside the quiet pulses alone (the alarm walk, the clock
// check and the index's change stamp); a rescan read on the window thread as the baseline
// for the read aside; and the stamp's read alone. With --first-inline the first scan runs
// on the window thread whatever the number of events, as before it could read aside.
//   pulse_bench [alarms] [pulses] [events of the coming weeks] [--first-inline]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AttributeBatch.h"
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
#include "WorkerPool.h"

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

// The threads of this process, as the kernel lists them.
size_t CountThreads()
{
	std::error_code error;
	size_t count = 0;
	for (auto it = fs::directory_iterator("/proc/self/task", error);
			!error && it != fs::directory_iterator(); it.increment(error))
		count++;
	return count;
}

}  // namespace

int main(int argc, char** argv)
{
	int alarms = argc > 1 ? atoi(argv[1]) : 100;
	int pulses = argc > 2 ? atoi(argv[2]) : 20000;
	int later = argc > 3 ? atoi(argv[3]) : 0;
	bool firstInline = false;
	for (int i = 1; i < argc; i++)
		firstInline = firstInline || strcmp(argv[i], "--first-inline") == 0;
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
	auto made = Clock::now();
	std::unique_ptr<layer::AttributeBatch> group;
	for (int i = 0; i < later; i++) {
		// Their files reach the index in groups, as an import writes them.
		if (i % 1000 == 0)
			group = std::make_unique<layer::AttributeBatch>();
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
	group.reset();
	printf("%d events made in %.1f s\n", alarms + later,
		std::chrono::duration<double>(Clock::now() - made).count());

	int result = 0;
	{
		DeskbarEventView maker(BRect(0, 0, 15, 14));
		BMessage archive;
		maker.Archive(&archive);
		auto* window = new BWindow(BRect(0, 0, 30, 20), "host", B_NO_BORDER_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		window->SetPulseRate(0);
		// A rescan read aside runs on the process's workers, as in the panel; while it runs
		// the bench pulses on, then times the window thread taking its result.
		std::mutex lock;
		std::condition_variable changed;
		int readsAsked = 0;
		int readsDone = 0;
		std::vector<double> reads;
		if (firstInline)
			DeskbarEventView::sFirstAsideFrom = size_t(-1);
		// Reads may also begin on the window thread, when it takes a result and another
		// rescan was asked for meanwhile.
		DeskbarEventView::sRunAside = [&](std::function<void()> task) {
			{
				std::lock_guard<std::mutex> hold(lock);
				readsAsked++;
			}
			layer::WorkerPool::Default().Post([&, task = std::move(task)] {
				auto start = Clock::now();
				task();
				double cost = std::chrono::duration<double, std::micro>(Clock::now() - start)
					.count();
				std::lock_guard<std::mutex> hold(lock);
				reads.push_back(cost);
				readsDone++;
				changed.notify_all();
			});
		};
		auto outstanding = [&] {
			std::lock_guard<std::mutex> hold(lock);
			return readsAsked;
		};
		auto micros = [](Clock::time_point start) {
			return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
		};
		// The replicant as the panel makes it: the constructor (and its first scan when that
		// runs on the window thread), the attaching, and the taking of a first read aside.
		std::vector<double> costs, quiet, rescans, asides, takes;
		auto constructing = Clock::now();
		auto* view = static_cast<DeskbarEventView*>(DeskbarEventView::Instantiate(&archive));
		const double constructed = micros(constructing);
		costs.push_back(constructed);
		auto attaching = Clock::now();
		window->AddChild(view);
		window->Show();
		const double attached = micros(attaching);
		costs.push_back(attached);
		// While a read runs the panel pulses on, a pulse every 100 ms of real time here.
		std::vector<double> during;
		auto pulseWhileReading = [&] {
			for (;;) {
				{
					std::unique_lock<std::mutex> hold(lock);
					if (changed.wait_for(hold, std::chrono::milliseconds(100),
							[&] { return readsDone == readsAsked; }))
						return;
				}
				window->Lock();
				layer::AdvanceClock(1000000);
				auto start = Clock::now();
				view->Pulse();
				during.push_back(micros(start));
				costs.push_back(during.back());
				window->Unlock();
			}
		};
		double firstRead = 0, firstTake = 0;
		if (outstanding() > 0) {
			pulseWhileReading();
			{
				std::lock_guard<std::mutex> hold(lock);
				firstRead = reads.back();
				reads.clear();
			}
			auto taking = Clock::now();
			layer::SyncWindow(window, 60000000);
			firstTake = micros(taking);
			costs.push_back(firstTake);
		}
		window->Lock();
		int32 listed = view->fAlerts->CountItems();
		printf("construction (first scan %s): %.2f ms; attaching to the window: %.2f ms\n",
			outstanding() > 0 ? "read aside" : "on the window thread", constructed / 1000,
			attached / 1000);
		if (outstanding() > 0)
			printf("first scan read aside (worker): %.2f ms; taking its result: %.2f ms\n",
				firstRead / 1000, firstTake / 1000);
		// Every pulse as the window thread runs it; the rescans among them apart.
		const size_t threadsBefore = CountThreads();
		costs.reserve(size_t(pulses) + costs.size());
		int taken = outstanding();
		for (int i = 0; i < pulses; i++) {
			layer::AdvanceClock(1000000);
			uint32 before = view->fRescans;
			int asked = outstanding();
			auto start = Clock::now();
			view->Pulse();
			double cost = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
			costs.push_back(cost);
			if (outstanding() != taken) {
				taken = outstanding();
				(outstanding() != asked ? asides : quiet).push_back(cost);
				window->Unlock();
				pulseWhileReading();
				// The result's message, as the window thread handles it (and draws).
				auto taking = Clock::now();
				layer::SyncWindow(window, 60000000);
				double took = std::chrono::duration<double, std::micro>(Clock::now() - taking)
					.count();
				takes.push_back(took);
				costs.push_back(took);
				window->Lock();
			} else {
				(view->fRescans != before ? rescans : quiet).push_back(cost);
			}
		}
		auto report = [](const char* what, std::vector<double> values) {
			if (values.empty())
				return 0.0;
			std::sort(values.begin(), values.end());
			double sum = 0;
			for (double value : values)
				sum += value;
			printf("%-34s %6zu: mean %9.2f us, median %9.2f us, p99 %9.2f us, max %9.2f us\n",
				what, values.size(), sum / double(values.size()), values[values.size() / 2],
				values[values.size() * 99 / 100], values.back());
			return values[values.size() / 2];
		};
		printf("%d alarms listed, %d events in all, %u worker threads at most\n", int(listed),
			alarms + later, layer::WorkerPool::Default().Capacity());
		double allMean = 0;
		for (double cost : costs)
			allMean += cost / double(costs.size());
		report("all stretches of the window thread", costs);
		printf("longest stretch of the window thread from construction on: %.2f ms\n",
			*std::max_element(costs.begin(), costs.end()) / 1000);
		report("quiet pulses", quiet);
		double pulseMean = 0;
		for (double cost : quiet)
			pulseMean += cost / double(quiet.size());
		report("pulses that rescan", rescans);
		report("pulses that start a read aside", asides);
		report("pulses while a read runs aside", during);
		report("taking a result read aside", takes);
		double readMedian = report("rescans read aside (worker)", reads);
		printf("ratio of the mean stretch, rescans included, to the quiet pulse: %.1fx\n",
			allMean / pulseMean);
		printf("threads of the process: %zu before the pulses, %zu after %zu rescans\n",
			threadsBefore, CountThreads(), rescans.size() + takes.size());

		// The baseline: the same rescan read on the window thread, three times.
		view->fAsideFrom = size_t(-1);
		std::vector<double> inline_;
		for (int i = 0; i < 3; i++) {
			layer::AdvanceClock(1000000);
			view->fScanTicks = 150;
			uint32 before = view->fRescans;
			auto start = Clock::now();
			view->Pulse();
			inline_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start)
				.count());
			if (view->fRescans == before)
				fprintf(stderr, "the baseline pulse did not rescan\n");
		}
		double inlineMedian = report("rescan on the window thread (base)", inline_);
		if (readMedian > 0)
			printf("longest stretch of the window thread against a rescan on it: %.4f; "
				"read aside against it: %.2f\n",
				*std::max_element(costs.begin(), costs.end()) / inlineMedian,
				readMedian / inlineMedian);

		auto stampStart = Clock::now();
		int64 last = 0;
		for (int i = 0; i < pulses; i++)
			last += layer::IndexChangeStamp();
		double stampMean = std::chrono::duration<double, std::micro>(Clock::now() - stampStart)
			.count() / double(pulses);
		printf("change stamp read: mean %.2f us = %.3f of a pulse, %.5f of a rescan (%.0f us)%s\n",
			stampMean, stampMean / pulseMean, stampMean / inlineMedian, inlineMedian,
			last < 0 ? " [no index]" : "");
		if (listed != alarms) {
			fprintf(stderr, "expected %d alarms in the list, found %d\n", alarms, int(listed));
			result = 1;
		}
		window->Quit();
	}
	fs::remove_all(root);
	return result;
}
