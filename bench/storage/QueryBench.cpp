// The watcher's question, "which files are events?", answered by the index, against the
// floor "index lookup + one statx per match" on as many threads, and by full walks that
// read every file's type, over the same home in one run.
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

#include "BenchHome.h"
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

// The predicates in main spell this type out again, so a change here must be made there too, or
// the counts stop agreeing.
const char kEventType[] = "text/x-Orvane";

double Seconds(std::chrono::steady_clock::time_point since)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Uses bare host calls instead of BNode, which is why main calls Reindex once the last file is
// made. Returns false if the file can't be opened or an attribute can't be set; a file already
// created then stays behind.
bool WriteFile(const std::string& host, const char* type, bool event)
{
	int fd = open(host.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	// The + 1 stores the terminating NUL with the type, and LayerWalk's comparison makes use of
	// it.
	std::string raw = HostAttributes::Encode(B_MIME_STRING_TYPE, type, strlen(type) + 1);
	bool ok = fsetxattr(fd, "user.BEOS:TYPE", raw.data(), raw.size(), 0) == 0;
	if (event) {
		// Five characters and the NUL make the 6 bytes.
		std::string alarm = HostAttributes::Encode(B_STRING_TYPE, "PT15M", 6);
		ok = ok && fsetxattr(fd, "user.EVENT:Alarm", alarm.data(), alarm.size(), 0) == 0;
	}
	close(fd);
	return ok;
}

// A failed Fetch gives 0, the same as no match; main notices it when it compares the counts with
// the number of events made.
size_t QueryCount(const char* predicate)
{
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	if (query.Fetch() != B_OK)
		return 0;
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
	// Folders still to be read, taken from the back, so the walk needs no recursion however deep
	// the tree is.
	std::vector<std::string> pending{folder};
	char type[256];
	while (!pending.empty()) {
		BDirectory dir(pending.back().c_str());
		// Pop only after dir is constructed: its argument points into the string that this
		// destroys.
		pending.pop_back();
		BEntry entry;
		while (dir.GetNextEntry(&entry) == B_OK) {
			if (entry.IsDirectory()) {
				pending.push_back(entry.PlatformPath());
				continue;
			}
			BNode node(&entry);
			ssize_t length = node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type));
			// A stored event type is 14 bytes, 13 characters and the NUL, so a longer type with
			// the same beginning differs at the last byte. The check for length > 0 must come
			// first, since a negative error cast to size_t would become a huge limit.
			if (length > 0 && strncmp(type, kEventType, size_t(length)) == 0)
				count++;
		}
	}
	return count;
}

}  // namespace

// Builds a throwaway home, rebuilds its index, times each way of finding the events and prints the
// comparisons. The exit status is 0 only if every way found exactly the events made.
int main(int argc, char** argv)
{
	int events = argc > 1 ? atoi(argv[1]) : 10000;
	int others = argc > 2 ? atoi(argv[2]) : 200000;
	const int folders = 400;
	std::string root = std::filesystem::temp_directory_path().string() + "/orvane-bench-XXXXXX";
	// mkdtemp replaces the six X's in place, so root holds the real folder name from here on.
	if (mkdtemp(root.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	// Has to precede the first use of a /boot path, so that the bench works inside the temporary
	// folder.
	layer::SetBootRoot(root.c_str());
	printf("home: %d events among %d other typed, indexed files in %d folders under %s\n",
		events, others, folders, root.c_str());

	auto start = std::chrono::steady_clock::now();
	fs_create_index(dev_for_path("/boot"), "EVENT:Alarm", B_STRING_TYPE, 0);
	bench::CreateHomeIndexes();
	if (!bench::MakeOtherFiles(others, folders, 1236672000))
		return 1;
	// Events are spread over folders of their own and the mail folders.
	create_directory("/boot/home/events", 0755);
	for (int i = 0; i < events; i++) {
		// Even numbers go to the events folder, odd ones to mail folders: 3 gives mail/15/event3,
		// and 81 gives 405 % 400, mail/5/event81. Odd numbers reach only 40 of the 400 folders, 5,
		// 15 and so on to 395. Opening a file creates no parent, so those folders must already
		// exist.
		std::string path = i % 2 == 0 ? "/boot/home/events/event" + std::to_string(i)
			: "/boot/home/mail/" + std::to_string((i * 5) % folders) + "/event" + std::to_string(i);
		if (!WriteFile(layer::HostPath(path), kEventType, true)) {
			perror(path.c_str());
			return 1;
		}
	}
	// Covers the indexes, the other files and the events; start is then reset so that the rebuild
	// is timed by itself.
	double createTime = Seconds(start);
	start = std::chrono::steady_clock::now();
	int64 indexed = bench::Reindex();
	printf("made in %.2f s; index rebuilt from a walk of %lld entries in %.2f s\n", createTime,
		(long long)indexed, Seconds(start));

	// A third argument repeats both queries that many times more, for a profiler.
	for (int i = argc > 3 ? atoi(argv[3]) : 0; i > 0; i--) {
		QueryCount("BEOS:TYPE=='text/x-Orvane'");
		QueryCount("((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))");
	}

	const char* const byType = "BEOS:TYPE=='text/x-Orvane'";
	const char* const byWatcher = "((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))";
	// The query checks fewer than 2048 candidates on the calling thread alone.
	const unsigned threads = events < 2048 ? 1 : bench::LayerThreads();
	const int runs = 5;
	// The lambdas below overwrite these on each call, so the final check sees the count of the
	// last run.
	size_t typeFound = 0, watcherFound = 0, typeOne = 0, watcherOneFound = 0, floorFound = 0;
	size_t floorOneFound = 0, walked = 0, hostWalked = 0;
	bench::Cost query = bench::Median(runs, [&] { typeFound = QueryCount(byType); });
	bench::Cost watcher = bench::Median(runs, [&] { watcherFound = QueryCount(byWatcher); });
	bench::Cost floor = bench::Median(runs, [&] {
		floorFound = bench::LookupAndStatx(kEventType, threads);
	});
	// Set only around the two one-thread query measurements. The floor takes its thread count as
	// an argument and doesn't need it.
	setenv("ORVANE_QUERY_THREADS", "1", 1);
	bench::Cost queryOne = bench::Median(runs, [&] { typeOne = QueryCount(byType); });
	bench::Cost watcherOne = bench::Median(runs, [&] { watcherOneFound = QueryCount(byWatcher); });
	unsetenv("ORVANE_QUERY_THREADS");
	bench::Cost floorOne = bench::Median(runs, [&] {
		floorOneFound = bench::LookupAndStatx(kEventType, 1);
	});
	bench::Cost walk = bench::Median(1, [&] { walked = LayerWalk("/boot/home"); });
	bench::Cost hostWalk = bench::Median(1, [&] {
		// Bare host calls know nothing of /boot, so this walk gets the host's path of the same
		// home.
		hostWalked = bench::GetxattrWalk(root + "/home", kEventType);
	});

	printf("\nmedians of %d, %zu matches\n", runs, typeOne);
	char side[128];
	snprintf(side, sizeof(side), "floor: index lookup + one statx per match, %u thread%s",
		threads, threads == 1 ? "" : "s");
	const char* floorOneSide = "floor: index lookup + one statx per match, one thread";
	bench::Compare("one thread against one thread:", "query BEOS:TYPE=='text/x-Orvane'",
		queryOne, floorOneSide, floorOne);
	bench::Compare("", "query ((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane')) (the watcher's)",
		watcherOne, floorOneSide, floorOne);
	bench::Compare("threaded against threaded:", "query BEOS:TYPE=='text/x-Orvane'", query,
		side, floor);
	bench::Compare("", "query ((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane')) (the watcher's)",
		watcher, side, floor);
	bench::Compare("walks against the one-thread floor:",
		"walk with bare host calls (readdir, getxattr), one thread", hostWalk, floorOneSide,
		floorOne);
	bench::Compare("", "walk through the layer (BDirectory, BNode::ReadAttr), one thread", walk,
		floorOneSide, floorOne);
	bench::Compare("walks against the one-thread query:",
		"walk with bare host calls (readdir, getxattr), one thread", hostWalk,
		"query BEOS:TYPE=='text/x-Orvane', one thread", queryOne);

	std::error_code error;
	// With an error_code a failed removal doesn't throw, and the exit status still depends on the
	// counts alone.
	std::filesystem::remove_all(root, error);
	size_t made = size_t(events);
	// The watcher's narrower predicate must reach the same number, because WriteFile gave every
	// event an alarm.
	bool right = typeFound == made && watcherFound == made && typeOne == made
		&& watcherOneFound == made && floorFound == made && floorOneFound == made && walked == made
		&& hostWalked == made;
	if (!right)
		fprintf(stderr, "the counts disagree\n");
	return right ? 0 : 1;
}
