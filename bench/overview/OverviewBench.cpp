// Opening the calendar overview over many events with alarms, and one month step, against
// the floor of reading the attributes the overview reads by bare host calls in the same run.
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "BootNamespace.h"
#include "Directory.h"
#include "File.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "Messenger.h"
#include "NodeInfo.h"
#include "OS.h"
#include "TEventOver.h"
#include "TMonatView.h"
#include "WatcherState.h"
#include "Window.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::Millis;
using bench::Median;

namespace {

void WriteText(BNode& node, const char* name, const char* text)
{
	// The length includes the closing zero byte, so "Rule" is stored as 5 bytes.
	node.WriteAttr(name, B_STRING_TYPE, 0, text, strlen(text) + 1);
}

void WriteTime(BNode& node, const char* name, time_t t)
{
	// The value is narrowed first because the attribute is written as exactly 4 bytes, whatever
	// the width of time_t.
	int32 value = int32(t);
	node.WriteAttr(name, B_TIME_TYPE, 0, &value, 4);
}

// What the overview reads of every entry, by bare host calls.
double BareFloor(const std::string& folder)
{
	// These are the host's names for the attributes: the "user." prefix belongs to the host's
	// namespace and is absent where the layer writes them.
	const char* names[] = {"user.EVENT:Alarm", "user.EVENT:tEnd", "user.EVENT:tStart",
		"user.EVENT:NextA", "user.EVENT:ExRule", "user.EVENT:Location"};
	char buffer[1024];
	long bytes = 0;
	const auto start = Clock::now();
	for (const auto& entry : fs::directory_iterator(folder)) {
		const std::string path = entry.path().string();
		for (const char* name : names) {
			const ssize_t got = getxattr(path.c_str(), name, buffer, sizeof(buffer));
			// An attribute that is missing gives -1 and adds nothing, but its call still costs
			// time, as with the location that two of three events lack.
			bytes += got > 0 ? got : 0;
		}
	}
	const double millis = Millis(Clock::now() - start);
	// A sum of zero shows that no attribute was found, which would make the floor meaningless. The
	// time is returned all the same.
	if (bytes == 0)
		fprintf(stderr, "the floor read nothing\n");
	return millis;
}

}  // namespace

int main(int argc, char** argv)
{
	const int events = argc > 1 ? atoi(argv[1]) : 10000;
	const int rounds = argc > 2 ? atoi(argv[2]) : 5;

	std::string root = (fs::temp_directory_path() / "orvane-overview-bench-XXXXXX").string();
	if (mkdtemp(root.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	// Root, zone and clock are set before any entry is made, so paths and dates mean the same in
	// every run.
	layer::SetBootRoot(root.c_str());
	layer::SetTimeZone("Europe/Berlin");
	const time_t now = 1236672000;  // Tuesday 2009-03-10 09:00
	layer::SetFixedClock(now);
	layer::UseHeadlessDisplay();

	// A realistic mix: single events, weekly, monthly, yearly and multi-day ones.
	create_directory("/boot/home/events", 0755);
	// Indexed by i % 6: places 0 and 5 are single events, 1 to 3 repeat weekly, monthly and
	// yearly, and 4 is the multi-day kind.
	const char* rules[] = {nullptr, "W1 TU 19:00  #", "MD 0 2 D1 MO 10:00  #",
		"YM1 3 D1 15 08:00  #", "D1 09:00  #", nullptr};
	for (int i = 0; i < events; i++) {
		const std::string path = "/boot/home/events/event" + std::to_string(i);
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
		BNodeInfo(&file).SetType("text/x-Orvane");
		const char* rule = rules[i % 6];
		// The remainder is taken before the addition, so starts run from 20 days before the fixed
		// time to just under 40 days after it. The step of 997 seconds spreads them; after about
		// 5,200 events the range is passed through again.
		const time_t start = now - 20 * 86400 + time_t(i) * 997 % (60 * 86400);
		WriteText(file, "EVENT:Summary", "An event");
		// Kind 4 carries a rule text but a plain alarm, so "Rule" stands only at kinds 1 to 3.
		WriteText(file, "EVENT:Alarm", rule != nullptr && i % 6 != 4 ? "Rule" : "PT15M");
		WriteTime(file, "EVENT:tStart", start);
		WriteTime(file, "EVENT:tEnd", start + (i % 6 == 4 ? 3 * 86400 : 3600));
		// 900 seconds before the start is the moment that PT15M describes.
		WriteTime(file, "EVENT:NextA", start - 900);
		if (rule != nullptr)
			WriteText(file, "EVENT:ExRule", rule);
		if (i % 3 == 0)
			WriteText(file, "EVENT:Location", "Room 4.12, main building");
	}
	// The bare calls know nothing of /boot, so they need the folder's real path on the host.
	const std::string folder = layer::HostPath("/boot/home/events");
	PageViewValue(OVER_STYLE_MONTH, true);

	std::vector<double> floors;
	std::vector<double> opens;
	std::vector<double> steps;
	std::vector<double> weekSteps;
	std::vector<double> daySteps;
	std::vector<double> marks;
	std::vector<double> tiles;
	std::vector<double> collects;
	// One window serves all rounds, so opening the overview is timed without the cost of creating
	// a window.
	BWindow* window = new BWindow(BRect(40, 40, 759, 579), "Orvane", B_TITLED_WINDOW, 0);
	window->Show();
	for (int round = 0; round < rounds; round++) {
		floors.push_back(BareFloor(folder));
		// The overview keeps its style when it goes: every round opens in month style.
		PageViewValue(OVER_STYLE_MONTH, true);

		auto start = Clock::now();
		// The window's thread is already running, so the view is built and attached under the
		// lock. The unlock comes before the sync, or the window could not draw.
		window->Lock();
		auto* over = new TEventOver(window->Bounds(), "EventOver", nullptr);
		window->AddChild(over);
		window->Unlock();
		layer::SyncWindow(window, 60000000);
		opens.push_back(Millis(Clock::now() - start));

		start = Clock::now();
		// The message is only queued here; the step is done when the sync returns, so the clock is
		// read after it.
		BMessenger(over).SendMessage(OVER_ADD);
		layer::SyncWindow(window, 60000000);
		steps.push_back(Millis(Clock::now() - start));

		// The change of style is finished before the clock starts. The same OVER_ADD then moves by
		// a week, and further down by a day, according to the style in force.
		BMessenger(over).SendMessage(OVER_WEEK);
		layer::SyncWindow(window, 60000000);
		start = Clock::now();
		BMessenger(over).SendMessage(OVER_ADD);
		layer::SyncWindow(window, 60000000);
		weekSteps.push_back(Millis(Clock::now() - start));

		BMessenger(over).SendMessage(OVER_DAY);
		layer::SyncWindow(window, 60000000);
		start = Clock::now();
		BMessenger(over).SendMessage(OVER_ADD);
		layer::SyncWindow(window, 60000000);
		daySteps.push_back(Millis(Clock::now() - start));
		// Back to month style, so the direct calls below measure the parts of a month step.
		BMessenger(over).SendMessage(OVER_MONTH);
		layer::SyncWindow(window, 60000000);

		// Where a step's time goes.
		window->Lock();
		// The lock is held through all three direct calls, which keeps the window's thread from
		// working on the view at the same time. They do not include the drawing.
		auto phase = Clock::now();
		over->EventsImMonat(over->allList, over->showDatum.get());
		marks.push_back(Millis(Clock::now() - phase));
		phase = Clock::now();
		over->EventsInStyle();
		tiles.push_back(Millis(Clock::now() - phase));
		phase = Clock::now();
		over->GetAllEvents(over->allList);
		collects.push_back(Millis(Clock::now() - phase));
		// Removing the view hands it back to the caller, who then deletes it; the next round
		// starts with an empty window.
		window->RemoveChild(over);
		delete over;
		window->Unlock();
	}
	// Quit needs the lock, and the window is gone before the tree of files is removed.
	window->Lock();
	window->Quit();

	const double floor = Median(floors);
	printf("%d events, median of %d rounds\n", events, rounds);
	printf("  bare host reads (6 getxattr each) %8.1f ms\n", floor);
	printf("  opening the overview             %8.1f ms  (%.2fx the floor)\n", Median(opens),
		Median(opens) / floor);
	printf("  one month step                   %8.1f ms\n", Median(steps));
	// The marking and tile times come from separate calls after the step, so they need not add up
	// to the step's time.
	printf("    of which marking the days      %8.1f ms\n", Median(marks));
	printf("    and the tiles of the style     %8.1f ms\n", Median(tiles));
	printf("  one week step                    %8.1f ms\n", Median(weekSteps));
	printf("  one day step                     %8.1f ms\n", Median(daySteps));
	printf("  collecting the events alone      %8.1f ms\n", Median(collects));
	fs::remove_all(root);
	return 0;
}
