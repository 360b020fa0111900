#include <dirent.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "WorkerPool.h"

using layer::WorkerPool;

extern char** environ;

namespace {

// The threads of this process, as the kernel lists them.
size_t CountThreads()
{
	size_t count = 0;
	if (DIR* folder = opendir("/proc/self/task")) {
		while (dirent* entry = readdir(folder)) {
			if (entry->d_name[0] != '.')
				count++;
		}
		closedir(folder);
	}
	return count;
}

// Runs every index below count once, through Share, recording which threads took part.
std::vector<int> VisitAll(size_t count, unsigned helpers, std::set<std::thread::id>* threads)
{
	std::vector<int> visits(count, 0);
	std::atomic<size_t> next{0};
	std::mutex lock;
	WorkerPool::Default().Share(helpers, [&] {
		for (size_t index; (index = next.fetch_add(1)) < count;) {
			visits[index]++;
			std::lock_guard<std::mutex> hold(lock);
			threads->insert(std::this_thread::get_id());
		}
	});
	return visits;
}

}  // namespace

TEST(WorkerPoolTest, SharedWorkVisitsEveryIndexOnce)
{
	struct Case {
		size_t count;
		unsigned helpers;
	};
	const unsigned capacity = WorkerPool::Default().Capacity();
	for (const Case& c : std::vector<Case>{{0, 0}, {1, 0}, {1, 4}, {5000, 0}, {5000, 1},
			{20000, capacity - 1}, {20000, capacity + 8}}) {
		SCOPED_TRACE(testing::Message() << c.count << " indexes, " << c.helpers << " helpers");
		std::set<std::thread::id> threads;
		std::vector<int> visits = VisitAll(c.count, c.helpers, &threads);
		for (size_t i = 0; i < visits.size(); i++)
			ASSERT_EQ(visits[i], 1) << "index " << i;
		EXPECT_LE(threads.size(), size_t(std::min(c.helpers, capacity)) + 1);
		if (c.helpers == 0 && c.count > 0) {
			EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
		}
	}
}

#if defined(__SANITIZE_ADDRESS__)
#define ORV_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// The C library's arenas, as malloc_info lists them.
size_t CountArenas()
{
	char* text = nullptr;
	size_t length = 0;
	FILE* out = open_memstream(&text, &length);
	if (out == nullptr)
		return 0;
	malloc_info(0, out);
	fclose(out);
	size_t count = 0;
	for (const char* at = text; (at = strstr(at, "<heap nr=")) != nullptr; at++)
		count++;
	free(text);
	return count;
}

}  // namespace

// What a large scan on the workers leaves alive would otherwise lie in an arena of each
// worker, pages that a long-lived process (the panel) keeps resident after trimming.
TEST(WorkerPoolTest, WorkersShareTheArenasOfTheCLibrary)
{
#ifdef ORV_TEST_ADDRESS_SANITIZER
	GTEST_SKIP() << "the sanitizer's allocator has no arenas";
#else
	const unsigned helpers = WorkerPool::Default().Capacity() - 1;
	if (helpers < 4)
		GTEST_SKIP() << "at most four threads: they never needed more arenas";
	std::atomic<unsigned> began{0};
	std::mutex lock;
	std::vector<void*> kept;
	WorkerPool::Default().Share(helpers, [&] {
		// Every call allocates while the others run, as a scan's threads do.
		began++;
		const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (began < helpers + 1 && std::chrono::steady_clock::now() < giveUp)
			std::this_thread::yield();
		std::vector<void*> mine;
		for (int i = 0; i < 256; i++)
			mine.push_back(malloc(200));
		std::lock_guard<std::mutex> hold(lock);
		kept.insert(kept.end(), mine.begin(), mine.end());
	});
	EXPECT_GE(began.load(), 5u);
	EXPECT_LE(CountArenas(), 4u);
	for (void* piece : kept)
		free(piece);
#endif
}

TEST(WorkerPoolTest, ThreadsAreMadeOnceAndKept)
{
	const unsigned helpers = WorkerPool::Default().Capacity() - 1;
	std::set<std::thread::id> first;
	VisitAll(50000, helpers, &first);
	const size_t threads = CountThreads();
	std::set<std::thread::id> seen;
	for (int round = 0; round < 30; round++) {
		VisitAll(50000, helpers, &seen);
		EXPECT_EQ(CountThreads(), threads) << "round " << round;
	}
	// The pool's threads, however many earlier work made, and the caller.
	EXPECT_LE(seen.size(), size_t(WorkerPool::Default().Capacity()) + 1);
}

TEST(WorkerPoolTest, ShareReturnsOnlyWhenEveryBegunCallHasReturned)
{
	if (WorkerPool::Default().Capacity() < 2)
		GTEST_SKIP() << "one hardware thread: no worker to share with";
	// The helper's call holds on until the caller's call has returned: Share must wait for it.
	std::atomic<bool> callerDone{false};
	std::atomic<int> begun{0};
	std::atomic<int> ended{0};
	std::mutex lock;
	std::condition_variable changed;
	const std::thread::id caller = std::this_thread::get_id();
	WorkerPool::Default().Share(1, [&] {
		if (std::this_thread::get_id() == caller) {
			begun++;
			// Gives the helper its chance to begin; it need not.
			std::unique_lock<std::mutex> hold(lock);
			changed.wait_for(hold, std::chrono::seconds(5), [&] { return begun == 2; });
			callerDone = true;
		} else {
			{
				std::lock_guard<std::mutex> hold(lock);
				begun++;
				changed.notify_all();
			}
			while (!callerDone)
				std::this_thread::yield();
		}
		ended++;
	});
	EXPECT_EQ(begun.load(), ended.load());
}

TEST(WorkerPoolTest, WorkersShareWorkOfTheirOwnWithoutDeadlock)
{
	// Every worker busy with a posted task that shares work itself: each caller does its
	// share, whoever else is free.
	const unsigned tasks = WorkerPool::Default().Capacity() + 2;
	std::mutex lock;
	std::condition_variable changed;
	unsigned finished = 0;
	std::vector<std::vector<int>> results(tasks);
	for (unsigned t = 0; t < tasks; t++) {
		WorkerPool::Default().Post([&, t] {
			std::set<std::thread::id> threads;
			results[t] = VisitAll(3000, WorkerPool::Default().Capacity(), &threads);
			std::lock_guard<std::mutex> hold(lock);
			finished++;
			changed.notify_all();
		});
	}
	std::unique_lock<std::mutex> hold(lock);
	changed.wait(hold, [&] { return finished == tasks; });
	for (const std::vector<int>& visits : results)
		EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), 3000);
}

TEST(WorkerPoolTest, PostRunsTheTaskOnAWorker)
{
	std::mutex lock;
	std::condition_variable changed;
	bool ran = false;
	std::thread::id where;
	WorkerPool::Default().Post([&] {
		std::lock_guard<std::mutex> hold(lock);
		where = std::this_thread::get_id();
		ran = true;
		changed.notify_all();
	});
	std::unique_lock<std::mutex> hold(lock);
	changed.wait(hold, [&] { return ran; });
	EXPECT_NE(where, std::this_thread::get_id());
}

namespace {

std::atomic<bool> sExiting{false};

void NoteExiting()
{
	sExiting = true;
}

}  // namespace

// A task under way when the process exits (a rescan read aside while the panel quits) ends
// before the process's static objects go; one that has not begun never begins.
TEST(WorkerPoolTest, TheExitWaitsForPostedTasksUnderWay)
{
	if (std::thread::hardware_concurrency() < 2)
		GTEST_SKIP() << "one hardware thread: posted tasks run on the caller";
	// The child is a fresh process of its own: a forked one would inherit a pool whose
	// threads it does not have.
	if (const char* fd = getenv("ORV_POOL_EXIT_CHILD")) {
		const int out = atoi(fd);
		std::atomic<bool> begun{false};
		// The pool goes first: the handler registered after it runs before its own.
		WorkerPool::Default().Post([&] {
			begun = true;
			while (!sExiting)
				std::this_thread::yield();
			// Far longer than the rest of an exit that does not wait.
			for (int i = 0; i < 100000; i++)
				std::this_thread::yield();
			ssize_t written = write(out, "done", 4);
			(void)written;
		});
		while (!begun)
			std::this_thread::yield();
		std::atexit(&NoteExiting);
		exit(0);
	}
	int ends[2];
	ASSERT_EQ(0, pipe(ends));
	const std::string fd = std::to_string(ends[1]);
	setenv("ORV_POOL_EXIT_CHILD", fd.c_str(), 1);
	std::string self = "/proc/self/exe";
	std::string filter = "--gtest_filter=WorkerPoolTest.TheExitWaitsForPostedTasksUnderWay";
	char* argv[] = {self.data(), filter.data(), nullptr};
	pid_t child = -1;
	const int spawned = posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ);
	unsetenv("ORV_POOL_EXIT_CHILD");
	close(ends[1]);
	ASSERT_EQ(0, spawned);
	char got[8] = {};
	ssize_t length = read(ends[0], got, sizeof(got));
	close(ends[0]);
	int status = 0;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(std::string(got, length > 0 ? size_t(length) : 0), "done");
}
