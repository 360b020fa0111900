/*
 * Runs two processes that write the same attributes on a shared set of files at once, then checks
 * that the index agrees with the files. Which process writes a file last is not predictable, so
 * the expected state is read back from the files after both writers have ended. That state is
 * compared first with the rows of the index database, read directly through SQLite, and then with
 * the answers of prefix queries.
 */
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Directory.h"
#include "File.h"
#include "Node.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"
#include "fs_info.h"
#include "TestEnv.h"

namespace {

const int kFiles = 16;
const int kRounds = 25;

std::string FilePath(int i)
{
	return "/boot/home/events/e" + std::to_string(i);
}

// Writes "<tag><round>" into every file, round after round; returns false on any failure.
bool Writer(char tag, int seed)
{
	// The seed fixes the sequence of files, so each process goes its own repeatable way: seed 3
	// starts with e11, seed 7 with e5.
	unsigned state = unsigned(seed);
	for (int round = 0; round < kRounds; round++) {
		for (int n = 0; n < kFiles; n++) {
			state = state * 1103515245u + 12345u;
			// The generator picks the file and `n` only counts, so one round may write a file
			// twice and pass over another.
			int i = int((state >> 8) % kFiles);
			BNode node(FilePath(i).c_str());
			if (node.InitCheck() != B_OK)
				return false;
			std::string value = tag + std::to_string(round);
			if (node.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, value.c_str(), value.size() + 1)
				!= ssize_t(value.size() + 1))
				return false;
			// Tells round and file apart: round 3 on e5 gives 3005.
			int32 when = int32(round * 1000 + i);
			if (node.WriteAttr("EVENT:NextA", B_TIME_TYPE, 0, &when, 4) != 4)
				return false;
		}
	}
	return true;
}

// The parameter picks the store: true sets the fallback variable, which the forked child inherits,
// and false clears it.
class ConcurrentWriteTest : public testing::TestWithParam<bool> {
protected:
	void SetUp() override
	{
		if (GetParam())
			setenv("ORVANE_ATTR_FALLBACK", "1", 1);
		else
			unsetenv("ORVANE_ATTR_FALLBACK");
		dev_t boot = dev_for_path("/boot");
		ASSERT_EQ(B_OK, fs_create_index(boot, "EVENT:Warn", B_STRING_TYPE, 0));
		ASSERT_EQ(B_OK, fs_create_index(boot, "EVENT:NextA", B_TIME_TYPE, 0));
		ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
		for (int i = 0; i < kFiles; i++) {
			BFile file(FilePath(i).c_str(), B_READ_WRITE | B_CREATE_FILE);
			ASSERT_EQ(B_OK, file.InitCheck());
		}
	}

	void TearDown() override { unsetenv("ORVANE_ATTR_FALLBACK"); }
};

TEST_P(ConcurrentWriteTest, TwoProcessesLoseNoIndexUpdate)
{
	pid_t child = fork();
	ASSERT_GE(child, 0);
	// _exit keeps the child from going on into the checks and the test runner's own exit work; its
	// result travels only as exit status.
	if (child == 0)
		_exit(Writer('B', 7) ? 0 : 1);
	bool parentOk = Writer('A', 3);
	int status = 0;
	// Wait before checking parentOk, so that a failed parent does not leave the child running and
	// writing.
	ASSERT_EQ(child, waitpid(child, &status, 0));
	ASSERT_TRUE(parentOk);
	ASSERT_TRUE(WIFEXITED(status));
	ASSERT_EQ(0, WEXITSTATUS(status));

	// What each file holds now.
	std::map<std::string, std::string> actual;
	std::map<std::string, int32> actualTimes;
	for (int i = 0; i < kFiles; i++) {
		BNode node(FilePath(i).c_str());
		char value[32] = {};
		ASSERT_GT(node.ReadAttr("EVENT:Warn", B_STRING_TYPE, 0, value, sizeof(value)), 0);
		// Stops at the terminating zero, while the index side below takes the blob's full length,
		// so the two match only if the index keeps the text without that zero.
		actual[FilePath(i)] = value;
		int32 when = 0;
		ASSERT_EQ(4, node.ReadAttr("EVENT:NextA", B_TIME_TYPE, 0, &when, 4));
		actualTimes[FilePath(i)] = when;
	}

	// The index is sound and holds exactly those values.
	std::string database = layer::HostPath("/boot/.index/volume.db");
	sqlite3* db = nullptr;
	ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
	// Closes the database when an ASSERT returns early.
	std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
	sqlite3_stmt* check = nullptr;
	ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr));
	ASSERT_EQ(SQLITE_ROW, sqlite3_step(check));
	EXPECT_STREQ("ok", reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
	sqlite3_finalize(check);

	std::map<std::string, std::string> indexed;
	std::map<std::string, int32> indexedTimes;
	sqlite3_stmt* rows = nullptr;
	ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
		"SELECT path, attr, value FROM attrs WHERE attr IN ('EVENT:Warn', 'EVENT:NextA')", -1,
		&rows, nullptr));
	// An error ends the loop just as the last row does; rows lost that way show up as a difference
	// in the map comparisons.
	while (sqlite3_step(rows) == SQLITE_ROW) {
		std::string path = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
		std::string attr = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
		if (attr == "EVENT:Warn")
			indexed[path] = std::string(static_cast<const char*>(sqlite3_column_blob(rows, 2)),
				size_t(sqlite3_column_bytes(rows, 2)));
		else
			indexedTimes[path] = int32(sqlite3_column_int64(rows, 2));
	}
	sqlite3_finalize(rows);
	EXPECT_EQ(actual, indexed);
	EXPECT_EQ(actualTimes, indexedTimes);

	// And the queries answer from it without missing any file.
	for (const char* prefix : {"A", "B"}) {
		BVolume volume;
		BVolumeRoster().GetBootVolume(&volume);
		BQuery query;
		query.SetVolume(&volume);
		query.SetPredicate((std::string("EVENT:Warn=='") + prefix + "*'").c_str());
		ASSERT_EQ(B_OK, query.Fetch());
		std::set<std::string> found;
		entry_ref ref;
		while (query.GetNextRef(&ref) == B_OK)
			found.insert(ref.Path());
		std::set<std::string> expected;
		// With "A" this expects the files whose final value starts with A, whichever process wrote
		// them earlier.
		for (const auto& [path, value] : actual) {
			if (value[0] == prefix[0])
				expected.insert(path);
		}
		EXPECT_EQ(expected, found) << prefix;
	}
}

INSTANTIATE_TEST_SUITE_P(Stores, ConcurrentWriteTest, testing::Values(false, true),
	[](const testing::TestParamInfo<bool>& info) {
		return info.param ? std::string("OwnStore") : std::string("ExtendedAttributes");
	});

}  // namespace
