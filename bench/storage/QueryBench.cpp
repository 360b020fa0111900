// The watcher's question, "which files are events?", answered by the index and by a full
// walk that reads every file's type attribute, over the same tree in one run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BootNamespace.h"
#include "Directory.h"
#include "Entry.h"
#include "HostAttributes.h"
#include "LayerTesting.h"
#include "Node.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"
#include "fs_info.h"

namespace {

const char kEventType[] = "text/x-Orvane";
const char* const kOtherTypes[] = {"text/plain", "image/png", "application/pdf",
	"text/x-source-code", "audio/x-wav"};

double Seconds(std::chrono::steady_clock::time_point since)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool WriteFile(const std::string& host, const char* type, bool event)
{
	int fd = open(host.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	std::string raw = HostAttributes::Encode(B_MIME_STRING_TYPE, type, strlen(type) + 1);
	bool ok = fsetxattr(fd, "user.BEOS:TYPE", raw.data(), raw.size(), 0) == 0;
	if (event) {
		std::string alarm = HostAttributes::Encode(B_STRING_TYPE, "PT15M", 6);
		ok = ok && fsetxattr(fd, "user.EVENT:Alarm", alarm.data(), alarm.size(), 0) == 0;
	}
	close(fd);
	return ok;
}

double sFetchTime = 0;

size_t QueryCount(const char* predicate)
{
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	auto start = std::chrono::steady_clock::now();
	if (query.Fetch() != B_OK)
		return 0;
	sFetchTime = Seconds(start);
	size_t count = 0;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		count++;
	return count;
}

// What a program without queries would do: every folder, every file, its type.
size_t LayerWalk(const char* folder)
{
	size_t count = 0;
	std::vector<std::string> pending{folder};
	char type[256];
	while (!pending.empty()) {
		BDirectory dir(pending.back().c_str());
		pending.pop_back();
		BEntry entry;
		while (dir.GetNextEntry(&entry) == B_OK) {
			if (entry.IsDirectory()) {
				pending.push_back(entry.PlatformPath());
				continue;
			}
			BNode node(&entry);
			ssize_t length = node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type));
			if (length > 0 && strncmp(type, kEventType, size_t(length)) == 0)
				count++;
		}
	}
	return count;
}

// The same walk with bare host calls: the least any walk can cost.
size_t HostWalk(const std::string& folder)
{
	size_t count = 0;
	std::vector<std::string> pending{folder};
	char raw[256];
	std::string wanted = HostAttributes::Encode(B_MIME_STRING_TYPE, kEventType,
		strlen(kEventType) + 1);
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

double sBestFetchTime = 0;

double Best(int runs, const std::function<size_t()>& work, size_t* result)
{
	double best = 1e9;
	for (int i = 0; i < runs; i++) {
		auto start = std::chrono::steady_clock::now();
		*result = work();
		double time = Seconds(start);
		if (time < best) {
			best = time;
			sBestFetchTime = sFetchTime;
		}
	}
	return best;
}

}  // namespace

int main(int argc, char** argv)
{
	int events = argc > 1 ? atoi(argv[1]) : 10000;
	int others = argc > 2 ? atoi(argv[2]) : 200000;
	const int folders = 400;
	std::string root = std::filesystem::temp_directory_path().string() + "/orvane-bench-XXXXXX";
	if (mkdtemp(root.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	layer::SetBootRoot(root.c_str());
	printf("tree: %d events among %d other files in %d folders under %s\n", events, others,
		folders, root.c_str());

	auto start = std::chrono::steady_clock::now();
	fs_create_index(dev_for_path("/boot"), "EVENT:Alarm", B_STRING_TYPE, 0);
	for (int f = 0; f < folders; f++) {
		char folder[64];
		snprintf(folder, sizeof(folder), "/boot/home/files/f%03d", f);
		create_directory(folder, 0755);
	}
	// Events are spread over the same folders as the other files.
	int total = events + others;
	int made = 0;
	for (int i = 0; i < total; i++) {
		bool event = others == 0 || (long(i) * events) / total != (long(i + 1) * events) / total;
		char path[128];
		snprintf(path, sizeof(path), "%s/home/files/f%03d/%s%07d", root.c_str(), i % folders,
			event ? "event" : "file", i);
		const char* type = event ? kEventType : kOtherTypes[i % 5];
		if (!WriteFile(path, type, event)) {
			perror(path);
			return 1;
		}
		made += event ? 1 : 0;
	}
	double createTime = Seconds(start);
	start = std::chrono::steady_clock::now();
	int64 indexed = 0;
	status_t status = layer::RebuildIndex(dev_for_path("/boot"), nullptr, &indexed);
	double indexTime = Seconds(start);
	printf("made %d files (%d events) in %.2f s; index rebuilt from a walk of %lld entries in "
		"%.2f s (%s)\n", total, made, createTime, (long long)indexed, indexTime,
		strerror_b(status));

	// A third argument repeats the query that many times more, for a profiler.
	for (int i = argc > 3 ? atoi(argv[3]) : 0; i > 0; i--)
		QueryCount("BEOS:TYPE=='text/x-Orvane'");

	size_t byType = 0;
	size_t byWatcher = 0;
	size_t walked = 0;
	size_t hostWalked = 0;
	double queryTime = Best(5, [] { return QueryCount("BEOS:TYPE=='text/x-Orvane'"); }, &byType);
	double fetchTime = sBestFetchTime;
	size_t bySingle = 0;
	setenv("ORVANE_QUERY_THREADS", "1", 1);
	double singleTime = Best(5, [] { return QueryCount("BEOS:TYPE=='text/x-Orvane'"); },
		&bySingle);
	unsetenv("ORVANE_QUERY_THREADS");
	double watcherTime = Best(5, [] {
		return QueryCount("((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))");
	}, &byWatcher);
	double walkTime = Best(2, [] { return LayerWalk("/boot/home"); }, &walked);
	double hostWalkTime = Best(2, [&] { return HostWalk(root + "/home"); }, &hostWalked);

	printf("\n%-58s %10s %8s\n", "", "time", "matches");
	printf("%-58s %8.1f ms %8zu\n", "query BEOS:TYPE=='text/x-Orvane' (index)", queryTime * 1e3,
		byType);
	printf("%-58s %8.1f ms\n", "  of which Fetch (index rows, and checks on a few threads)",
		fetchTime * 1e3);
	printf("%-58s %8.1f ms %8zu\n", "the same query checked on one thread", singleTime * 1e3,
		bySingle);
	printf("%-58s %8.1f ms %8zu\n", "query ((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))",
		watcherTime * 1e3, byWatcher);
	printf("%-58s %8.1f ms %8zu\n", "walk through the layer (BDirectory, BNode::ReadAttr)",
		walkTime * 1e3, walked);
	printf("%-58s %8.1f ms %8zu\n", "walk with bare host calls (readdir, getxattr)",
		hostWalkTime * 1e3, hostWalked);
	printf("\nratio layer walk / indexed query: %.1fx (one thread: %.1fx)\n", walkTime / queryTime,
		walkTime / singleTime);
	printf("ratio host walk / indexed query:  %.1fx (one thread: %.1fx)\n",
		hostWalkTime / queryTime, hostWalkTime / singleTime);
	printf("goal: at least 50x and under 50 ms for %d matches\n", events);

	std::error_code error;
	std::filesystem::remove_all(root, error);
	bool right = byType == size_t(made) && bySingle == size_t(made) && byWatcher == size_t(made) && walked == size_t(made)
		&& hostWalked == size_t(made);
	if (!right)
		fprintf(stderr, "the counts disagree\n");
	return right ? 0 : 1;
}
