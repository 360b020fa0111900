// The panel process with Tesvar's replicant installed, on the host's clock: its resident
// memory, and how often its threads wake up while nothing happens.
//   panel_bench <build folder> [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "EventFiles.h"
#include "LayerTesting.h"
#include "PanelTestSupport.h"
#include "TestEnv.h"
#include "WatcherTestSupport.h"

namespace orv_test {

namespace {
std::string sRoot;
std::string sBinary;
}

const std::string& BootRoot()
{
	return sRoot;
}

std::string BinaryDir()
{
	return sBinary;
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
	struct tm parts = {};
	parts.tm_year = year - 1900;
	parts.tm_mon = month - 1;
	parts.tm_mday = day;
	parts.tm_hour = hour;
	parts.tm_min = minute;
	parts.tm_sec = second;
	parts.tm_isdst = -1;
	return mktime_b(&parts);
}

}  // namespace orv_test

namespace {

long StatusField(const std::string& file, const char* field)
{
	std::ifstream in(file);
	std::string line;
	size_t length = strlen(field);
	while (std::getline(in, line)) {
		if (line.compare(0, length, field) == 0)
			return atol(line.c_str() + length + 1);
	}
	return -1;
}

// Context switches of every thread of the process: each is one wake-up.
long Wakeups(pid_t pid)
{
	long total = 0;
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	for (const auto& task : std::filesystem::directory_iterator(tasks)) {
		std::string status = task.path().string() + "/status";
		total += StatusField(status, "voluntary_ctxt_switches")
			+ StatusField(status, "nonvoluntary_ctxt_switches");
	}
	return total;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: %s <build folder> [seconds]\n", argv[0]);
		return 2;
	}
	int seconds = argc > 2 ? atoi(argv[2]) : 20;
	namespace fs = std::filesystem;
	std::string root = (fs::temp_directory_path() / "orvane-panel-XXXXXX").string();
	if (mkdtemp(root.data()) == nullptr)
		return 1;
	orv_test::sRoot = root;
	orv_test::sBinary = argv[1];
	layer::SetBootRoot(root.c_str());
	unsetenv("ORVANE_CLOCK");
	int result = 1;
	{
		watcher_test::InstallStandIns();
		watcher_test::InstallWatcher();
		time_t now = real_time_clock();
		for (int i = 0; i < 10; i++) {
			std::string name = "Event " + std::to_string(i);
			orv_test::MakeEvent({.name = name.c_str(), .alarm = "PT5M",
				.start = now + 6 * 3600 + i * 600});
		}
		panel_test::Panel panel;
		panel_test::Child tesvar(panel_test::Program("Tesvar"));
		if (panel.Ready() && tesvar.Wait() == 0 && BDeskbar().HasItem("Tesvar")) {
			std::string status = "/proc/" + std::to_string(panel.Pid()) + "/status";
			std::this_thread::sleep_for(std::chrono::seconds(2));
			long before = Wakeups(panel.Pid());
			std::this_thread::sleep_for(std::chrono::seconds(seconds));
			long after = Wakeups(panel.Pid());
			if (getenv("ORV_BENCH_THREADS") != nullptr) {
				std::string tasks = "/proc/" + std::to_string(panel.Pid()) + "/task";
				for (const auto& task : std::filesystem::directory_iterator(tasks)) {
					std::string file = task.path().string() + "/status";
					printf("  thread %s: %ld switches in all\n", task.path().filename().c_str(),
						StatusField(file, "voluntary_ctxt_switches")
							+ StatusField(file, "nonvoluntary_ctxt_switches"));
				}
			}
			printf("panel with the replicant: resident %.1f MB (peak %.1f MB), "
				"%.2f wake-ups a second over %d idle seconds, %ld threads\n",
				double(StatusField(status, "VmRSS")) / 1024.0,
				double(StatusField(status, "VmHWM")) / 1024.0,
				double(after - before) / seconds, seconds, StatusField(status, "Threads"));
			result = 0;
		} else
			fprintf(stderr, "the panel did not take the replicant\n%s\n", panel.Errors().c_str());
	}
	fs::remove_all(root);
	return result;
}
