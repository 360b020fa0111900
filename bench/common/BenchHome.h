// A home as a real one holds it, for the benchmarks that query and scan it: mail, people and
// other typed files with their attributes in a few hundred folders, all indexed. Beside it
// the floors a query or a rescan is measured against, and one clock for wall and CPU time.
#ifndef _BENCH_HOME_H
#define _BENCH_HOME_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BootNamespace.h"
#include "Directory.h"
#include "HostAttributes.h"
#include "IndexStore.h"
#include "LayerTesting.h"
#include "TypeConstants.h"
#include "fs_index.h"
#include "fs_info.h"

namespace bench {

// Wall and CPU time (all of the process's threads) of one piece of work.
struct Cost {
	double wall = 0;  // ms
	double cpu = 0;   // ms
};

inline double CpuMillis()
{
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
		+ (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

inline Cost Measure(const std::function<void()>& work)
{
	double cpu = CpuMillis();
	auto start = std::chrono::steady_clock::now();
	work();
	Cost cost;
	cost.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now()
		- start).count();
	cost.cpu = CpuMillis() - cpu;
	return cost;
}

// The median by wall time of `runs` runs (after one warm-up run).
inline Cost Median(int runs, const std::function<void()>& work)
{
	work();
	std::vector<Cost> costs;
	for (int i = 0; i < runs; i++)
		costs.push_back(Measure(work));
	std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) {
		return a.wall < b.wall;
	});
	return costs[costs.size() / 2];
}

inline void PrintSide(const char* what, const Cost& cost)
{
	printf("  %-66s %9.1f ms wall %9.1f ms CPU\n", what, cost.wall, cost.cpu);
}

// Both sides of a comparison and their ratios.
inline void Compare(const char* title, const char* side, const Cost& measured,
	const char* base, const Cost& baseline)
{
	printf("%s\n", title);
	PrintSide(side, measured);
	PrintSide(base, baseline);
	printf("  %-66s %9.2fx wall %9.2fx CPU\n", "ratio", measured.wall / baseline.wall,
		measured.cpu / baseline.cpu);
}

// Keeps the process on one CPU while it lives (all its threads share that one, the worker
// pool's too, which were started before), then gives the old set back.
class OneCore {
public:
	OneCore()
	{
		sched_getaffinity(0, sizeof(fSaved), &fSaved);
		cpu_set_t one;
		CPU_ZERO(&one);
		for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
			if (CPU_ISSET(cpu, &fSaved)) {
				CPU_SET(cpu, &one);
				break;
			}
		}
		PinAll(one);
	}
	~OneCore() { PinAll(fSaved); }
	OneCore(const OneCore&) = delete;
	OneCore& operator=(const OneCore&) = delete;

private:
	static void PinAll(const cpu_set_t& set)
	{
		std::unique_ptr<DIR, int (*)(DIR*)> tasks(opendir("/proc/self/task"), closedir);
		if (!tasks) {
			sched_setaffinity(0, sizeof(set), &set);
			return;
		}
		while (struct dirent* task = readdir(tasks.get())) {
			if (task->d_name[0] != '.')
				sched_setaffinity(pid_t(atoi(task->d_name)), sizeof(set), &set);
		}
	}

	cpu_set_t fSaved;
};

inline bool SetHostAttr(int fd, const char* name, type_code type, const void* data,
	size_t length)
{
	std::string raw = HostAttributes::Encode(type, data, length);
	return fsetxattr(fd, (std::string("user.") + name).c_str(), raw.data(), raw.size(), 0) == 0;
}

inline bool SetHostText(int fd, const char* name, const std::string& text,
	type_code type = B_STRING_TYPE)
{
	return SetHostAttr(fd, name, type, text.c_str(), text.size() + 1);
}

inline bool SetHostTime(int fd, const char* name, time_t value)
{
	int32 time = int32(value);
	return SetHostAttr(fd, name, B_TIME_TYPE, &time, sizeof(time));
}

// The indexes a real home has beside the layer's own (name, size, last_modified, BEOS:TYPE).
inline void CreateHomeIndexes()
{
	const std::pair<const char*, type_code> indexes[] = {{"MAIL:subject", B_STRING_TYPE},
		{"MAIL:from", B_STRING_TYPE}, {"MAIL:to", B_STRING_TYPE},
		{"MAIL:status", B_STRING_TYPE}, {"MAIL:when", B_TIME_TYPE},
		{"META:name", B_STRING_TYPE}, {"META:email", B_STRING_TYPE},
		{"META:company", B_STRING_TYPE}};
	for (const auto& [name, type] : indexes)
		fs_create_index(dev_for_path("/boot"), name, type, 0);
}

// `count` other files below /boot/home in `folders` folders: mail (four in ten), people
// (one in ten) and documents, pictures and sounds, each typed, with its attributes. The
// index is not told: call Reindex() once the whole home is there.
inline bool MakeOtherFiles(int count, int folders, time_t now)
{
	const char* const kinds[] = {"mail", "people", "docs", "pictures", "music"};
	const char* const plainTypes[] = {"text/plain", "image/png", "application/pdf",
		"audio/x-wav", "text/x-source-code"};
	std::vector<std::string> made(static_cast<size_t>(folders));
	for (int f = 0; f < folders; f++) {
		const char* kind = kinds[f % 5];
		std::string folder = std::string("/boot/home/") + kind;
		create_directory(folder.c_str(), 0755);
		folder += "/" + std::to_string(f);
		create_directory(folder.c_str(), 0755);
		made[size_t(f)] = layer::HostPath(folder);
	}
	for (int i = 0; i < count; i++) {
		int f = i % folders;
		const char* kind = kinds[f % 5];
		std::string path = made[size_t(f)] + "/" + kind + std::to_string(i);
		int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
		if (fd < 0) {
			perror(path.c_str());
			return false;
		}
		bool ok = true;
		std::string n = std::to_string(i);
		if (f % 5 == 0 || (f % 5 == 2 && i % 2 == 0)) {
			ok = SetHostText(fd, "BEOS:TYPE", "text/x-email", B_MIME_STRING_TYPE)
				&& SetHostText(fd, "MAIL:subject", "Re: the meeting, " + n)
				&& SetHostText(fd, "MAIL:from", "Someone " + n + " <someone" + n + "@example.org>")
				&& SetHostText(fd, "MAIL:to", "me@example.org")
				&& SetHostText(fd, "MAIL:status", i % 7 == 0 ? "New" : "Read")
				&& SetHostTime(fd, "MAIL:when", now - i * 97L);
			ok = ok && write(fd, "Subject: x\r\n\r\nHello\r\n", 21) == 21;
		} else if (f % 5 == 1) {
			ok = SetHostText(fd, "BEOS:TYPE", "application/x-person", B_MIME_STRING_TYPE)
				&& SetHostText(fd, "META:name", "Person " + n)
				&& SetHostText(fd, "META:email", "person" + n + "@example.org")
				&& SetHostText(fd, "META:company", "Company " + std::to_string(i % 50));
		} else {
			ok = SetHostText(fd, "BEOS:TYPE", plainTypes[i % 5], B_MIME_STRING_TYPE);
			if (i % 3 == 0) {
				int32 caret = i % 100;
				ok = ok && SetHostAttr(fd, "be:caret_position", B_INT32_TYPE, &caret,
					sizeof(caret));
			}
		}
		close(fd);
		if (!ok) {
			perror(path.c_str());
			return false;
		}
	}
	return true;
}

inline int64 Reindex()
{
	int64 indexed = 0;
	status_t status = layer::RebuildIndex(dev_for_path("/boot"), nullptr, &indexed);
	if (status != B_OK)
		fprintf(stderr, "the index cannot be rebuilt: %s\n", strerror_b(status));
	return indexed;
}

// The least a query for the files of one type can cost: the index's rows, then one statx
// per match (to see the file is still there), spread over `threads` threads.
inline size_t LookupAndStatx(const char* type, unsigned threads)
{
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	std::vector<IndexRow> rows;
	const std::string exact(type);
	if (!store || store->Rows("BEOS:TYPE", &exact, nullptr, &rows) != B_OK)
		return 0;
	std::atomic<size_t> found{0};
	std::atomic<size_t> next{0};
	auto work = [&] {
		size_t mine = 0;
		struct statx st;
		constexpr size_t kSlice = 64;
		for (size_t begin; (begin = next.fetch_add(kSlice)) < rows.size();) {
			for (size_t i = begin; i < std::min(rows.size(), begin + kSlice); i++) {
				std::string host = layer::HostPath(rows[i].path);
				if (statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW,
						STATX_TYPE | STATX_CTIME, &st) == 0)
					mine++;
			}
		}
		found += mine;
	};
	std::vector<std::thread> helpers;
	for (unsigned i = 1; i < threads; i++)
		helpers.emplace_back(work);
	work();
	for (std::thread& helper : helpers)
		helper.join();
	return found;
}

// What a program without an index does, on one thread: every folder, every file's type.
inline size_t GetxattrWalk(const std::string& hostFolder, const char* type)
{
	size_t count = 0;
	std::vector<std::string> pending{hostFolder};
	char raw[256];
	std::string wanted = HostAttributes::Encode(B_MIME_STRING_TYPE, type, strlen(type) + 1);
	while (!pending.empty()) {
		std::string path = pending.back();
		pending.pop_back();
		std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
		if (!dir)
			continue;
		while (struct dirent* entry = readdir(dir.get())) {
			if (entry->d_name[0] == '.')
				continue;
			std::string child = path + "/" + entry->d_name;
			if (entry->d_type == DT_DIR) {
				pending.push_back(child);
				continue;
			}
			ssize_t length = getxattr(child.c_str(), "user.BEOS:TYPE", raw, sizeof(raw));
			if (length == ssize_t(wanted.size()) && memcmp(raw, wanted.data(), wanted.size()) == 0)
				count++;
		}
	}
	return count;
}

// Threads the layer's query and the scans use at most on this machine.
inline unsigned LayerThreads()
{
	return std::min(12u, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace bench

#endif
