// The panel process with Tesvar's replicant installed, on the host's clock and on an X
// server of its own (Xvfb): its resident memory, how often its threads wake up while nothing
// happens, and the processor time that costs. The baseline is the same panel without the
// replicant, measured in the same run. With --events N the home holds N more events of the
// coming weeks (none rings today), in folders of a thousand, which every scan judges.
//   panel_bench <build folder> [seconds] [--headless] [--events N]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Resident kB by kind of mapping (/proc/<pid>/smaps): the main heap, anonymous maps
// (other threads' malloc arenas, stacks, large blocks), the index's shared memory and
// files, and the libraries.
void PrintResidentKinds(pid_t pid, const char* when)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
	std::map<std::string, long> kinds;
	std::string line;
	std::string kind;
	while (std::getline(in, line)) {
		if (line.empty())
			continue;
		// A mapping's first line begins with its address range, a field's with its name.
		if (line.find('-') < line.find(' ') && line.find(':') > line.find(' ')) {
			std::istringstream fields(line);
			std::string range, perms, offset, device, inode, name;
			fields >> range >> perms >> offset >> device >> inode;
			std::getline(fields >> std::ws, name);
			if (name.empty())
				kind = "anonymous";
			else if (name[0] == '[')
				kind = name;
			else if (name.find(".so") != std::string::npos)
				kind = "libraries";
			else if (name.find("index") != std::string::npos || name.find("-shm") != std::string::npos)
				kind = "index files";
			else
				kind = "other files";
			continue;
		}
		if (line.compare(0, 4, "Rss:") == 0)
			kinds[kind] += atol(line.c_str() + 4);
	}
	printf("  resident %s:", when);
	for (const auto& [name, kB] : kinds)
		printf("  %s %.1f MB", name.c_str(), double(kB) / 1024.0);
	printf("\n");
}

struct Usage {
	long wakeups = 0;     // voluntary switches: the thread blocked and was woken again
	long preemptions = 0;  // involuntary ones, the scheduler's doing
	double cpuSeconds = 0;
	long threads = 0;
	std::map<std::string, long> perThread;  // voluntary switches by thread id
};

// Every thread of the process, summed.
Usage Measure(pid_t pid)
{
	Usage usage;
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	std::error_code error;
	for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
		std::string status = task.path().string() + "/status";
		long voluntary = std::max(0L, StatusField(status, "voluntary_ctxt_switches"));
		usage.wakeups += voluntary;
		usage.perThread[task.path().filename().string()] = voluntary;
		usage.preemptions += std::max(0L, StatusField(status, "nonvoluntary_ctxt_switches"));
		usage.threads++;
	}
	// utime and stime, the 14th and 15th fields, after the command's closing parenthesis.
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t close = stat.rfind(')');
	if (close != std::string::npos) {
		std::istringstream fields(stat.substr(close + 2));
		std::string field;
		long ticks = 0;
		for (int i = 3; i <= 15 && fields >> field; i++) {
			if (i >= 14)
				ticks += atol(field.c_str());
		}
		usage.cpuSeconds = double(ticks) / double(sysconf(_SC_CLK_TCK));
	}
	return usage;
}

// Wake-ups of each thread while measuring.
void PrintThreads(const Usage& before, const Usage& after, double seconds)
{
	for (const auto& [thread, count] : after.perThread) {
		auto earlier = before.perThread.find(thread);
		long woke = count - (earlier != before.perThread.end() ? earlier->second : 0);
		printf("    thread %s: %.2f wake-ups a second\n", thread.c_str(), double(woke) / seconds);
	}
}

// An Xvfb on a display number nobody holds; ended with the object.
class XServer {
public:
	XServer()
	{
		for (int candidate = 150 + getpid() % 100; candidate < 500; candidate++) {
			std::string lock = "/tmp/.X" + std::to_string(candidate) + "-lock";
			std::string socket = "/tmp/.X11-unix/X" + std::to_string(candidate);
			if (access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0) {
				fNumber = candidate;
				break;
			}
		}
		if (fNumber == 0)
			return;
		std::string display = ":" + std::to_string(fNumber);
		std::vector<std::string> all = {"Xvfb", display, "-screen", "0", "1024x768x24",
			"-nolisten", "tcp"};
		std::vector<char*> argv;
		for (std::string& argument : all)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		if (posix_spawnp(&fPid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		std::string socket = "/tmp/.X11-unix/X" + std::to_string(fNumber);
		for (int i = 0; fPid > 0 && i < 2000 && access(socket.c_str(), F_OK) != 0; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		if (fPid > 0 && access(socket.c_str(), F_OK) == 0)
			fDisplay = display;
	}
	~XServer()
	{
		if (fPid > 0) {
			kill(fPid, SIGTERM);
			waitpid(fPid, nullptr, 0);
		}
	}
	const std::string& Display() const { return fDisplay; }

private:
	int fNumber = 0;
	pid_t fPid = -1;
	std::string fDisplay;
};

struct Result {
	bool ok = false;
	double wakeupsPerSecond = 0;
	double preemptionsPerSecond = 0;
	double cpuPercent = 0;
	long threads = 0;
	double residentMB = 0;
	double peakMB = 0;
	double settleSeconds = 0;
	// After the idle time: a rescan that another process's change brings, nothing to judge
	// differently; the resident memory before it and the peak while it ran (0: not measured).
	double rescanBeforeMB = 0;
	double rescanPeakMB = 0;
	double rescanSeconds = 0;
};

// Waits until the panel has used no processor time for three seconds (two minutes at most);
// the seconds waited.
double Settle(pid_t pid)
{
	auto start = std::chrono::steady_clock::now();
	for (double last = Measure(pid).cpuSeconds;;) {
		std::this_thread::sleep_for(std::chrono::seconds(3));
		double now = Measure(pid).cpuSeconds;
		if (now - last < 0.005 || std::chrono::steady_clock::now() - start
				> std::chrono::minutes(2))
			break;
		last = now;
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The panel idle for `seconds`, with or without the replicant; with `rescanEvent`, then
// the rescan a change of that event by another process brings.
Result MeasurePanel(int seconds, bool withReplicant, const char* rescanEvent = nullptr)
{
	Result result;
	panel_test::Panel panel;
	if (!panel.Ready()) {
		fprintf(stderr, "the panel did not start\n%s\n", panel.Errors().c_str());
		return result;
	}
	if (withReplicant) {
		panel_test::Child tesvar(panel_test::Program("Tesvar"));
		if (tesvar.Wait() != 0 || !BDeskbar().HasItem("Tesvar")) {
			fprintf(stderr, "the panel did not take the replicant\n%s\n",
				panel.Errors().c_str());
			return result;
		}
	}
	std::string status = "/proc/" + std::to_string(panel.Pid()) + "/status";
	std::this_thread::sleep_for(std::chrono::seconds(2));
	// Among many events the first scans run on for a while: idle means after them.
	result.settleSeconds = Settle(panel.Pid());
	Usage before = Measure(panel.Pid());
	auto start = std::chrono::steady_clock::now();
	std::this_thread::sleep_for(std::chrono::seconds(seconds));
	Usage after = Measure(panel.Pid());
	double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
		.count();
	if (getenv("ORV_BENCH_THREADS") != nullptr)
		PrintThreads(before, after, elapsed);
	// With ORVANE_DEBUG=1 the panel's diagnostics, to see what its threads did.
	if (getenv("ORV_BENCH_ERRORS") != nullptr)
		fputs(panel.Errors().c_str(), stdout);
	result.ok = true;
	result.wakeupsPerSecond = double(after.wakeups - before.wakeups) / elapsed;
	result.preemptionsPerSecond = double(after.preemptions - before.preemptions) / elapsed;
	result.cpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / elapsed;
	result.threads = after.threads;
	result.residentMB = double(StatusField(status, "VmRSS")) / 1024.0;
	result.peakMB = double(StatusField(status, "VmHWM")) / 1024.0;
	if (getenv("ORV_BENCH_SMAPS") != nullptr)
		PrintResidentKinds(panel.Pid(), withReplicant ? "with the replicant" : "alone");
	if (after.threads != before.threads)
		printf("  (threads came or went while measuring: %ld, then %ld)\n", before.threads,
			after.threads);
	if (withReplicant && rescanEvent != nullptr) {
		result.rescanBeforeMB = double(StatusField(status, "VmRSS")) / 1024.0;
		std::ofstream("/proc/" + std::to_string(panel.Pid()) + "/clear_refs") << "5";
		panel_test::Child tool(panel_test::Program("addattr"),
			{"EVENT:Summary", "Touched", rescanEvent});
		if (tool.Wait() == 0) {
			result.rescanSeconds = Settle(panel.Pid());
			result.rescanPeakMB = double(StatusField(status, "VmHWM")) / 1024.0;
			if (getenv("ORV_BENCH_SMAPS") != nullptr)
				PrintResidentKinds(panel.Pid(), "after the rescan");
		}
	}
	return result;
}

void Print(const char* what, const Result& result, int seconds)
{
	printf("%-28s %6.2f wake-ups/s  %5.2f preemptions/s  %6.3f %% CPU  %ld threads  "
		"resident %.1f MB (peak %.1f MB)  over %d idle seconds (settled after %.0f s)\n", what,
		result.wakeupsPerSecond, result.preemptionsPerSecond, result.cpuPercent, result.threads,
		result.residentMB, result.peakMB, seconds, result.settleSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: %s <build folder> [seconds] [--headless] [--events N]\n",
			argv[0]);
		return 2;
	}
	int seconds = argc > 2 && argv[2][0] != '-' ? atoi(argv[2]) : 60;
	bool headless = false;
	int later = 0;
	for (int i = 2; i < argc; i++) {
		headless = headless || strcmp(argv[i], "--headless") == 0;
		if (strcmp(argv[i], "--events") == 0 && i + 1 < argc)
			later = atoi(argv[++i]);
	}
	namespace fs = std::filesystem;
	std::unique_ptr<XServer> server;
	if (!headless) {
		server = std::make_unique<XServer>();
		if (server->Display().empty()) {
			fprintf(stderr, "no Xvfb could be started (use --headless to measure without)\n");
			return 1;
		}
		panel_test::ChildDisplay() = server->Display();
	}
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
		for (int i = 0; i < later; i++) {
			std::string folder = "/boot/home/events/later" + std::to_string(i / 1000);
			std::string name = "Event " + std::to_string(i);
			orv_test::MakeEvent({.name = name.c_str(), .alarm = i % 3 == 0 ? "None" : "PT15M",
				.start = now + 2 * 86400 + time_t(i) * 211 % (28 * 86400),
				.folder = folder.c_str()});
		}
		if (later > 0)
			printf("%d events in all\n", 10 + later);
		printf("the idle panel on %s, wake-ups counted as voluntary context switches of all "
			"its threads (/proc/<pid>/task/*/status), processor time from /proc/<pid>/stat\n",
			headless ? "the headless display" : server->Display().c_str());
		Result bare = MeasurePanel(seconds, false);
		Result loaded = MeasurePanel(seconds, true,
			later > 0 ? "/boot/home/events/later0/Event 0" : nullptr);
		if (bare.ok && loaded.ok) {
			Print("panel alone (baseline)", bare, seconds);
			Print("panel with the replicant", loaded, seconds);
			if (loaded.rescanPeakMB > 0) {
				printf("a rescan another process's change brought: resident %.1f MB before, "
					"peak %.1f MB while it ran (settled after %.0f s)\n", loaded.rescanBeforeMB,
					loaded.rescanPeakMB, loaded.rescanSeconds);
			}
			printf("the replicant adds %.2f wake-ups a second (goal: at most 2 in all)\n",
				loaded.wakeupsPerSecond - bare.wakeupsPerSecond);
			result = 0;
		}
	}
	fs::remove_all(root);
	return result;
}
