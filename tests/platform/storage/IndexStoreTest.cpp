#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AttributeBatch.h"
#include "BootNamespace.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "LayerTesting.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Query.h"
#include "QueryMatch.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"
#include "TestEnv.h"

namespace {

using Names = std::set<std::string>;

const char kWarned[] = "((EVENT:Warn=='OOPS')&&(BEOS:TYPE=='text/x-Orvane'))";

std::string Host(const std::string& path)
{
	return layer::HostPath(path);
}

void MakeEvent(const std::string& path, const char* warn)
{
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, file.InitCheck());
	ASSERT_EQ(B_OK, BNodeInfo(&file).SetType("text/x-Orvane"));
	ASSERT_GT(file.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, warn, strlen(warn) + 1), 0);
}

// A value as another program (setfattr) writes it: the type's four letters, then the bytes.
void SetHostText(const std::string& path, const char* attr, const char* text)
{
	std::string raw = "CSTR" + std::string(text, strlen(text) + 1);
	ASSERT_EQ(0, setxattr(Host(path).c_str(), (std::string("user.") + attr).c_str(), raw.data(),
		raw.size(), 0));
}

Names Query(const char* predicate)
{
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	EXPECT_EQ(B_OK, query.Fetch()) << predicate;
	Names names;
	BEntry entry;
	while (query.GetNextEntry(&entry) == B_OK)
		names.insert(entry.PlatformPath());
	return names;
}

// The index database, as another connection sees it.
class Database {
public:
	Database()
	{
		EXPECT_EQ(SQLITE_OK, sqlite3_open(Host("/boot/.index/volume.db").c_str(), &fDb));
		sqlite3_busy_timeout(fDb, 15000);
	}
	~Database() { sqlite3_close(fDb); }

	// The file's change stamp; -1 for none, -2 for no row.
	long long Stamp(const std::string& path)
	{
		sqlite3_stmt* statement = nullptr;
		sqlite3_prepare_v2(fDb, "SELECT stamp FROM nodes WHERE path = ?1", -1, &statement,
			nullptr);
		sqlite3_bind_text(statement, 1, path.c_str(), -1, SQLITE_TRANSIENT);
		long long stamp = -2;
		if (sqlite3_step(statement) == SQLITE_ROW)
			stamp = sqlite3_column_type(statement, 0) == SQLITE_NULL ? -1
				: sqlite3_column_int64(statement, 0);
		sqlite3_finalize(statement);
		return stamp;
	}

	void Run(const char* sql, const std::string& path, const char* text = nullptr)
	{
		sqlite3_stmt* statement = nullptr;
		ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(fDb, sql, -1, &statement, nullptr)) << sql;
		sqlite3_bind_text(statement, 1, path.c_str(), -1, SQLITE_TRANSIENT);
		if (text != nullptr)
			sqlite3_bind_blob(statement, 2, text, int(strlen(text)), SQLITE_TRANSIENT);
		EXPECT_EQ(SQLITE_DONE, sqlite3_step(statement)) << sqlite3_errmsg(fDb);
		sqlite3_finalize(statement);
	}

private:
	sqlite3* fDb = nullptr;
};

long long ChangeTime(const std::string& path)
{
	struct stat st;
	if (lstat(Host(path).c_str(), &st) != 0)
		return -1;
	return (long long)st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec;
}

// Waits (at most one tick of the file system's clock) until a change made now gets a later
// change time than the file has, so that a stamp trusted at once cannot hide it.
void PastTheTickOf(const std::string& path)
{
	long long changed = ChangeTime(path);
	for (;;) {
		struct timespec now;
		clock_gettime(CLOCK_REALTIME_COARSE, &now);
		if ((long long)now.tv_sec * 1000000000 + now.tv_nsec > changed)
			return;
	}
}

class IndexStampTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Trusted at once: these tests move past the tick themselves.
		layer::SetIndexStampMargin(0);
		ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Warn", B_STRING_TYPE, 0));
		ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
		MakeEvent(fDentist, "OOPS");
		MakeEvent(fLunch, "next");
		// The first query reads both files and stamps them.
		ASSERT_EQ(Names({fDentist}), Query(kWarned));
		ASSERT_EQ(ChangeTime(fDentist), Database().Stamp(fDentist));
	}

	void TearDown() override { layer::SetIndexStampMargin(-1); }

	const std::string fDentist = "/boot/home/events/Dentist";
	const std::string fLunch = "/boot/home/events/Lunch";
};

TEST_F(IndexStampTest, AVouchedFileIsJudgedByItsRowsAndAnUnvouchedOneByItself)
{
	ASSERT_EQ(Names({fDentist, fLunch}), Query("BEOS:TYPE=='text/x-Orvane'"));
	ASSERT_EQ(ChangeTime(fLunch), Database().Stamp(fLunch));
	// Only the index says "OOPS": a file it vouches for is not read.
	Database().Run("UPDATE attrs SET value = ?2 WHERE path = ?1 AND attr = 'EVENT:Warn'",
		fLunch, "OOPS");
	EXPECT_EQ(Names({fDentist, fLunch}), Query(kWarned));
	EXPECT_EQ(Names({fDentist, fLunch}), Query("(EVENT:Warn=='OOPS')||(EVENT:Warn=='wait')"));
	// Without its stamp the file is read, and the index takes the file's values in again.
	Database().Run("UPDATE nodes SET stamp = NULL WHERE path = ?1", fLunch);
	EXPECT_EQ(Names({fDentist}), Query(kWarned));
	EXPECT_EQ(ChangeTime(fLunch), Database().Stamp(fLunch));
	EXPECT_EQ(Names({fDentist}), Query(kWarned));
}

TEST_F(IndexStampTest, ChangesBehindTheLayersBackAreReadAgain)
{
	struct Case {
		const char* what;
		std::function<void(const std::string& dentist)> change;
		Names expected;
	};
	const std::string dentist = fDentist;
	const Case cases[] = {
		{"a value set by setfattr",
			[](const std::string& path) { SetHostText(path, "EVENT:Warn", "next"); }, {}},
		{"the type removed",
			[](const std::string& path) {
				ASSERT_EQ(0, removexattr(Host(path).c_str(), "user.BEOS:TYPE"));
			}, {}},
		{"the file removed",
			[](const std::string& path) { ASSERT_EQ(0, unlink(Host(path).c_str())); }, {}},
		{"the file moved away",
			[](const std::string& path) {
				ASSERT_EQ(0, rename(Host(path).c_str(), Host("/boot/home/Dentist").c_str()));
			}, {}},
		{"another inode renamed into its place",
			[](const std::string& path) {
				std::string other = Host("/boot/home/other");
				FILE* file = fopen(other.c_str(), "w");
				ASSERT_NE(nullptr, file);
				fclose(file);
				ASSERT_EQ(0, rename(other.c_str(), Host(path).c_str()));
			}, {}},
		{"a calm copy laid over it with cp -a",
			[](const std::string& path) {
				MakeEvent("/boot/home/calm", "idle");
				std::string command = "cp -a '" + Host("/boot/home/calm") + "' '" + Host(path)
					+ "'";
				ASSERT_EQ(0, system(command.c_str()));
			}, {}},
		{"the same value written again",
			[](const std::string& path) { SetHostText(path, "EVENT:Warn", "OOPS"); },
			{dentist}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		unlink(Host(fDentist).c_str());
		unlink(Host("/boot/home/Dentist").c_str());
		MakeEvent(fDentist, "OOPS");
		ASSERT_EQ(Names({fDentist}), Query(kWarned));
		ASSERT_EQ(ChangeTime(fDentist), Database().Stamp(fDentist));
		PastTheTickOf(fDentist);
		c.change(fDentist);
		EXPECT_EQ(c.expected, Query(kWarned));
		// And again, from whatever the index took in meanwhile.
		EXPECT_EQ(c.expected, Query(kWarned));
	}
}

// A file read in again keeps the rows of values it still holds unchanged and no others: the
// vouched rows answer queries for the changed, removed, kept and added values alike.
TEST_F(IndexStampTest, AFileReadAgainLeavesRowsForExactlyWhatItHolds)
{
	const dev_t boot = dev_for_path("/boot");
	ASSERT_EQ(B_OK, fs_create_index(boot, "EVENT:Alarm", B_STRING_TYPE, 0));
	ASSERT_EQ(B_OK, fs_create_index(boot, "EVENT:tStart", B_TIME_TYPE, 0));
	ASSERT_EQ(B_OK, fs_create_index(boot, "EVENT:Location", B_STRING_TYPE, 0));
	BNode dentist(fDentist.c_str());
	ASSERT_EQ(5, dentist.WriteAttr("EVENT:Alarm", B_STRING_TYPE, 0, "PT5M", 5));
	const int32 start = 1268989200;
	ASSERT_EQ(4, dentist.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &start, 4));
	ASSERT_EQ(Names({fDentist}), Query("EVENT:Alarm=='PT5M'"));
	ASSERT_EQ(ChangeTime(fDentist), Database().Stamp(fDentist));

	PastTheTickOf(fDentist);
	SetHostText(fDentist, "EVENT:Warn", "next");
	ASSERT_EQ(0, removexattr(Host(fDentist).c_str(), "user.BEOS:TYPE"));
	SetHostText(fDentist, "EVENT:Location", "Main Street 3");
	// A query that has it as a candidate reads the changed file and the index takes it in,
	// vouched for once past its tick.
	ASSERT_EQ(Names(), Query("EVENT:Warn=='OOPS'"));
	PastTheTickOf(fDentist);
	ASSERT_EQ(Names({fDentist, fLunch}), Query("EVENT:Warn=*"));
	ASSERT_EQ(ChangeTime(fDentist), Database().Stamp(fDentist));

	const struct {
		const char* predicate;
		Names expected;
	} cases[] = {
		{"EVENT:Warn=='OOPS'", {}},
		{"EVENT:Warn=='next'", {fDentist, fLunch}},
		{"BEOS:TYPE=*", {fLunch}},
		{"EVENT:Alarm=='PT5M'", {fDentist}},
		{"EVENT:tStart==1268989200", {fDentist}},
		{"EVENT:Location=='Main Street 3'", {fDentist}},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, Query(c.predicate)) << c.predicate;
}

TEST_F(IndexStampTest, WritesThroughTheLayerInOneTickAreAllSeen)
{
	BNode dentist(fDentist.c_str());
	const struct {
		const char* warn;
		Names expected;
	} steps[] = {{"next", {}}, {"OOPS", {fDentist}}, {"idle", {}}, {"OOPS", {fDentist}}};
	for (const auto& step : steps) {
		SCOPED_TRACE(step.warn);
		ASSERT_GT(dentist.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, step.warn,
			strlen(step.warn) + 1), 0);
		EXPECT_EQ(step.expected, Query(kWarned));
	}
	ASSERT_EQ(B_OK, dentist.RemoveAttr("EVENT:Warn"));
	EXPECT_EQ(Names(), Query(kWarned));
}

TEST_F(IndexStampTest, AnIndexMadeLaterHoldsForStampedFiles)
{
	PastTheTickOf(fLunch);
	SetHostText(fLunch, "EVENT:Extd", "-U-m--");
	ASSERT_EQ(Names({fDentist, fLunch}), Query("BEOS:TYPE=='text/x-Orvane'"));
	ASSERT_EQ(ChangeTime(fLunch), Database().Stamp(fLunch));
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Extd", B_STRING_TYPE, 0));
	EXPECT_EQ(Names({fLunch}), Query("((EVENT:Extd=='-U*')&&(BEOS:TYPE=='text/x-Orvane'))"));
	EXPECT_EQ(Names(), Query("((EVENT:Extd=='-u*')&&(BEOS:TYPE=='text/x-Orvane'))"));
}

// Large answers are checked on several threads, from the index where it vouches for a file.
TEST(IndexStamp, ManyVouchedCandidatesCheckedTogether)
{
	layer::SetIndexStampMargin(0);
	const int kFiles = 3000;
	ASSERT_EQ(B_OK, create_directory("/boot/home/many", 0755));
	const std::string folder = "/boot/home/many";
	const std::string type = "MIMS" + std::string("text/x-Orvane", 14);
	for (int i = 0; i < kFiles; i++) {
		std::string host = Host(folder + "/e" + std::to_string(i));
		FILE* file = fopen(host.c_str(), "w");
		ASSERT_NE(nullptr, file);
		fclose(file);
		ASSERT_EQ(0, setxattr(host.c_str(), "user.BEOS:TYPE", type.data(), type.size(), 0));
	}
	int64 files = 0;
	ASSERT_EQ(B_OK, layer::RebuildIndex(dev_for_path("/boot"), folder.c_str(), &files));
	const char* const kEvents = "BEOS:TYPE=='text/x-Orvane'";
	ASSERT_EQ(size_t(kFiles), Query(kEvents).size());
	const std::string last = folder + "/e" + std::to_string(kFiles - 1);
	ASSERT_EQ(ChangeTime(last), Database().Stamp(last));
	PastTheTickOf(last);
	Names expected;
	for (int i = 0; i < kFiles; i++) {
		std::string path = folder + "/e" + std::to_string(i);
		if (i % 7 == 0)
			ASSERT_EQ(0, unlink(Host(path).c_str()));
		else if (i % 11 == 0)
			SetHostText(path, "BEOS:TYPE", "text/plain");
		else
			expected.insert(path);
	}
	EXPECT_EQ(expected, Query(kEvents));
	EXPECT_EQ(expected, Query(kEvents));
	layer::SetIndexStampMargin(-1);
}

// The warning a query over every warned event hands out for `path` ("" when not matched).
std::string WarnHandedOut(const std::string& path)
{
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate("((EVENT:Warn=*)&&(BEOS:TYPE=='text/x-Orvane'))");
	std::vector<layer::QueryMatch> matches;
	if (layer::FetchMatches(&query, {"EVENT:Warn"}, &matches) != B_OK)
		return "";
	for (const layer::QueryMatch& match : matches) {
		if (match.path == path && match.values.size() == 1)
			return match.values[0].text;
	}
	return "";
}

// With the file system's own tick: a change right after a read is never hidden by a stamp.
TEST(IndexStamp, AChangeInTheSameTickAsTheReadIsNeverTrusted)
{
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Warn", B_STRING_TYPE, 0));
	ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
	const std::string path = "/boot/home/events/Dentist";
	for (int round = 0; round < 20; round++) {
		SCOPED_TRACE(round);
		MakeEvent(path, "OOPS");
		ASSERT_EQ(Names({path}), Query(kWarned));
		// Each change is asked for through a query the file stays a candidate of, so only a
		// trusted stale stamp could hand out the old value. (A stamped file changed behind
		// the layer's back so that it newly matches is not a candidate until written again.)
		for (const char* warn : {"next", "OOPS", "idle"}) {
			SetHostText(path, "EVENT:Warn", warn);
			EXPECT_EQ(warn, WarnHandedOut(path));
		}
		ASSERT_EQ(0, unlink(Host(path).c_str()));
	}
}

// A database written before files carried stamps: opened, it gains the column and answers.
TEST(IndexStamp, AnIndexWithoutStampsIsTakenOver)
{
	const std::string folder = "/boot/home/events";
	std::filesystem::create_directories(Host(folder));
	const std::string path = folder + "/Dentist";
	FILE* file = fopen(Host(path).c_str(), "w");
	ASSERT_NE(nullptr, file);
	fclose(file);
	std::string type = "MIMS" + std::string("text/x-Orvane", 14);
	ASSERT_EQ(0, setxattr(Host(path).c_str(), "user.BEOS:TYPE", type.data(), type.size(), 0));
	SetHostText(path, "EVENT:Warn", "OOPS");

	std::filesystem::create_directories(Host("/boot/.index"));
	sqlite3* db = nullptr;
	ASSERT_EQ(SQLITE_OK, sqlite3_open(Host("/boot/.index/volume.db").c_str(), &db));
	const char* const kOldSchema[] = {
		"PRAGMA journal_mode = WAL",
		"CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER)",
		"CREATE TABLE indexes(name TEXT PRIMARY KEY, type INTEGER NOT NULL,"
		" flags INTEGER NOT NULL, created INTEGER NOT NULL, modified INTEGER NOT NULL)",
		"CREATE TABLE nodes(path TEXT PRIMARY KEY, name TEXT NOT NULL,"
		" size INTEGER NOT NULL, mtime INTEGER NOT NULL, isdir INTEGER NOT NULL) WITHOUT ROWID",
		"CREATE TABLE attrs(path TEXT NOT NULL, attr TEXT NOT NULL,"
		" type INTEGER NOT NULL, value, PRIMARY KEY(path, attr)) WITHOUT ROWID",
		"INSERT INTO meta VALUES('generation', 1)",
		"INSERT INTO indexes VALUES('name', 1129534546, 0, 0, 0), ('size', 1280265799, 0, 0, 0),"
		" ('last_modified', 1280265799, 0, 0, 0), ('BEOS:TYPE', 1129534546, 0, 0, 0),"
		" ('EVENT:Warn', 1129534546, 0, 0, 0)",
		"INSERT INTO nodes VALUES('/boot/home/events/Dentist', 'Dentist', 0, 0, 0)",
		"INSERT INTO attrs VALUES('/boot/home/events/Dentist', 'BEOS:TYPE', 1296649555,"
		" CAST('text/x-Orvane' AS BLOB)), ('/boot/home/events/Dentist', 'EVENT:Warn', 1129534546,"
		" CAST('OOPS' AS BLOB))",
	};
	for (const char* sql : kOldSchema)
		ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) << sql;
	sqlite3_close(db);

	layer::SetIndexStampMargin(0);
	EXPECT_EQ(Names({path}), Query(kWarned));
	EXPECT_EQ(ChangeTime(path), Database().Stamp(path));
	PastTheTickOf(path);
	SetHostText(path, "EVENT:Warn", "next");
	EXPECT_EQ(Names(), Query(kWarned));
	layer::SetIndexStampMargin(-1);
}

// The values handed out with each match are the file's, wherever they come from.
TEST_F(IndexStampTest, MatchesCarryTheFilesValuesFromTheIndexOrTheFile)
{
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:tStart", B_TIME_TYPE, 0));
	BNode dentist(fDentist.c_str());
	int32 start = int32(orv_test::kTestNow + 3600);
	ASSERT_EQ(4, dentist.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &start, 4));
	int64 wide = int64(orv_test::kTestNow) + 7200;
	ASSERT_EQ(8, dentist.WriteAttr("EVENT:NextA", B_TIME_TYPE, 0, &wide, 8));
	ASSERT_GT(dentist.WriteAttr("EVENT:Extd", B_STRING_TYPE, 0, "-U-M--", 7), 0);
	const std::vector<std::string> attributes = {"EVENT:Warn", "EVENT:tStart", "EVENT:NextA",
		"EVENT:Extd", "EVENT:Location", "name"};
	auto fetch = [&](std::vector<layer::QueryMatch>* matches) {
		BVolume volume;
		BVolumeRoster().GetBootVolume(&volume);
		BQuery query;
		query.SetVolume(&volume);
		query.SetPredicate("BEOS:TYPE=='text/x-Orvane'");
		ASSERT_EQ(B_OK, layer::FetchMatches(&query, attributes, matches));
		ASSERT_EQ(2u, matches->size());
		ASSERT_EQ(fDentist, (*matches)[0].path);
		ASSERT_EQ(attributes.size(), (*matches)[0].values.size());
	};
	std::vector<layer::QueryMatch> fromFiles, fromIndex;
	fetch(&fromFiles);
	ASSERT_EQ(ChangeTime(fDentist), Database().Stamp(fDentist));
	fetch(&fromIndex);
	for (const auto* matches : {&fromFiles, &fromIndex}) {
		const std::vector<layer::QueryValue>& values = (*matches)[0].values;
		EXPECT_EQ(B_OK, values[0].status);
		EXPECT_EQ(B_STRING_TYPE, values[0].type);
		EXPECT_EQ("OOPS", values[0].text);
		EXPECT_EQ(layer::QueryValue::kInteger, values[1].kind);
		EXPECT_EQ(B_TIME_TYPE, values[1].type);
		EXPECT_EQ(start, values[1].integer);
		EXPECT_EQ(wide, values[2].integer);
		EXPECT_EQ("-U-M--", values[3].text);
		EXPECT_EQ(B_ENTRY_NOT_FOUND, values[4].status);
		EXPECT_EQ("Dentist", values[5].text);
	}
	// Lunch has no start: missing in the index and in the file alike.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fromIndex[1].values[1].status);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fromFiles[1].values[1].status);
}

}  // namespace

namespace {

// Matches handed out one at a time: every event once, with its own values, wherever the
// other files lie between the events in the index and however many pieces there are; one
// changed behind the layer's back comes with the file's value.
TEST(MatchPieces, EveryEventOnceWithItsOwnValues)
{
	struct Case {
		const char* what;
		int events;
		int othersAfterEach;  // files sorting between two events, each with indexed values
	};
	const Case cases[] = {
		{"side by side, more than one piece", 2100, 0},
		{"among many other files", 12, 12},
	};
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Warn", B_STRING_TYPE, 0));
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:tStart", B_TIME_TYPE, 0));
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "MAIL:subject", B_STRING_TYPE, 0));
	layer::SetIndexStampMargin(0);
	int round = 0;
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		const std::string folder = "/boot/home/pieces" + std::to_string(round++);
		ASSERT_EQ(B_OK, create_directory(folder.c_str(), 0755));
		std::map<std::string, std::string> expected;
		{
			layer::AttributeBatch batch;
			for (int i = 0; i < test.events; i++) {
				char name[32];
				snprintf(name, sizeof(name), "/e%05d", i);
				std::string path = folder + name;
				std::string warn = "w" + std::to_string(i);
				MakeEvent(path, warn.c_str());
				BNode event(path.c_str());
				int32 start = int32(i);
				ASSERT_EQ(4, event.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &start, 4));
				expected[path] = warn;
				for (int other = 0; other < test.othersAfterEach; other++) {
					std::string mail = path + "-mail" + std::to_string(other);
					BFile file(mail.c_str(), B_READ_WRITE | B_CREATE_FILE);
					ASSERT_EQ(B_OK, BNodeInfo(&file).SetType("text/x-email"));
					ASSERT_GT(file.WriteAttr("MAIL:subject", B_STRING_TYPE, 0, "Hi", 3), 0);
					ASSERT_GT(file.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, "OOPS", 5), 0);
				}
			}
			ASSERT_EQ(B_OK, batch.Commit());
		}
		auto fetch = [&](std::map<std::string, std::string>* warns) {
			BVolume volume;
			BVolumeRoster().GetBootVolume(&volume);
			BQuery query;
			query.SetVolume(&volume);
			query.SetPredicate("((EVENT:Warn=*)&&(BEOS:TYPE=='text/x-Orvane'))");
			warns->clear();
			ASSERT_EQ(B_OK, layer::FetchMatches(&query, {"EVENT:Warn", "EVENT:tStart"},
				[&](const layer::QueryMatch& match) {
					if (match.path.rfind(folder + "/", 0) != 0)
						return;
					ASSERT_EQ(2u, match.values.size());
					EXPECT_TRUE(warns->emplace(match.path, match.values[0].text).second)
						<< match.path << " handed out twice";
					int number = atoi(match.path.c_str() + folder.size() + 2);
					EXPECT_EQ(number, match.values[1].integer) << match.path;
				}));
			EXPECT_EQ(B_NOT_ALLOWED, query.Fetch());
		};
		std::map<std::string, std::string> warns;
		// The first reads the files and stamps them, the second trusts the stamps.
		fetch(&warns);
		EXPECT_EQ(expected, warns);
		const std::string changed = expected.rbegin()->first;
		PastTheTickOf(changed);
		SetHostText(changed, "EVENT:Warn", "changed");
		expected[changed] = "changed";
		fetch(&warns);
		EXPECT_EQ(expected, warns);
	}
	layer::SetIndexStampMargin(-1);
}

}  // namespace

namespace {

// While a query hands out its matches (holding its view of the index), another thread asking
// whether the index changed is answered at once, with the value last read, and the change a
// process made meanwhile shows once the query is done.
TEST(IndexChangeStamp, AnsweredWhileAQueryHandsOutItsMatches)
{
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Warn", B_STRING_TYPE, 0));
	ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
	MakeEvent("/boot/home/events/Dentist", "idle");
	const int64 before = layer::IndexChangeStamp();
	ASSERT_GE(before, 0);

	std::promise<void> handing;
	std::promise<void> release;
	std::shared_future<void> released = release.get_future().share();
	std::thread reader([&] {
		BVolume volume;
		BVolumeRoster().GetBootVolume(&volume);
		BQuery query;
		query.SetVolume(&volume);
		query.SetPredicate("BEOS:TYPE=='text/x-Orvane'");
		layer::FetchMatches(&query, {"EVENT:Warn"}, [&](const layer::QueryMatch&) {
			handing.set_value();
			released.wait();
		});
	});
	handing.get_future().wait();
	// Another process's commit, as its own connection makes it.
	Database().Run("INSERT OR REPLACE INTO meta(key, value) VALUES(?1, 1)", "probe");
	std::future<int64> asked = std::async(std::launch::async, [] {
		return layer::IndexChangeStamp();
	});
	const bool answered = asked.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
	release.set_value();
	reader.join();
	ASSERT_TRUE(answered) << "the change stamp waited for the query";
	EXPECT_EQ(before, asked.get());
	EXPECT_NE(before, layer::IndexChangeStamp());
}

}  // namespace

namespace {

std::map<std::string, std::string> WarnsHandedOut()
{
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate("BEOS:TYPE=='text/x-Orvane'");
	std::map<std::string, std::string> warns;
	EXPECT_EQ(B_OK, layer::FetchMatches(&query, {"EVENT:Warn"},
		[&](const layer::QueryMatch& match) { warns[match.path] = match.values[0].text; }));
	return warns;
}

// The same scan asked again (the watcher's rescan) hands out what the index holds now: a
// change by this process, which moves no change stamp, and one by another connection alone.
TEST(MatchPieces, AScanAskedAgainSeesEveryChangeSince)
{
	struct Case {
		const char* what;
		std::function<void(std::map<std::string, std::string>* expected)> change;
	};
	const std::string dentist = "/boot/home/events/Dentist";
	const Case cases[] = {
		{"an event made by this process",
			[](std::map<std::string, std::string>* expected) {
				MakeEvent("/boot/home/events/Lunch", "next");
				(*expected)["/boot/home/events/Lunch"] = "next";
			}},
		{"a value changed in the index by another connection",
			[&](std::map<std::string, std::string>* expected) {
				Database().Run("UPDATE attrs SET value = ?2 WHERE path = ?1 AND attr = 'EVENT:Warn'",
					dentist, "wait");
				(*expected)[dentist] = "wait";
			}},
		{"an event removed by this process",
			[&](std::map<std::string, std::string>* expected) {
				ASSERT_EQ(B_OK, BEntry(dentist.c_str()).Remove());
				expected->erase(dentist);
			}},
	};
	ASSERT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Warn", B_STRING_TYPE, 0));
	ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
	layer::SetIndexStampMargin(0);
	MakeEvent(dentist, "idle");
	std::map<std::string, std::string> expected = {{dentist, "idle"}};
	// Read from the file and stamped, then from the index.
	EXPECT_EQ(expected, WarnsHandedOut());
	EXPECT_EQ(expected, WarnsHandedOut());
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		PastTheTickOf(dentist);
		test.change(&expected);
		// The first may read changed files and stamp them; each after it hands out the same.
		EXPECT_EQ(expected, WarnsHandedOut());
		EXPECT_EQ(expected, WarnsHandedOut());
	}
	layer::SetIndexStampMargin(-1);
}

}  // namespace

namespace {

// Indexes made together take in the files the volume knows, each file read once for all.
struct TogetherCase {
	const char* what;
	int files;
	// The attributes live in the layer's own store, as on a file system without them.
	bool ownStore;
};

void PrintTo(const TogetherCase& test, std::ostream* out)
{
	*out << test.what;
}

class IndexesMadeTogetherTest : public testing::TestWithParam<TogetherCase> {
protected:
	void TearDown() override
	{
		layer::SetIndexStampMargin(-1);
		unsetenv("ORVANE_ATTR_FALLBACK");
	}
};

long long RowCount(const char* attr)
{
	sqlite3* db = nullptr;
	EXPECT_EQ(SQLITE_OK, sqlite3_open(Host("/boot/.index/volume.db").c_str(), &db));
	sqlite3_stmt* statement = nullptr;
	sqlite3_prepare_v2(db, "SELECT count(*) FROM attrs WHERE attr = ?1", -1, &statement, nullptr);
	sqlite3_bind_text(statement, 1, attr, -1, SQLITE_STATIC);
	long long count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0)
		: -1;
	sqlite3_finalize(statement);
	sqlite3_close(db);
	return count;
}

TEST_P(IndexesMadeTogetherTest, KnownFilesJoinEveryNewIndexInOneCommit)
{
	const TogetherCase& test = GetParam();
	layer::SetIndexStampMargin(0);
	if (test.ownStore)
		setenv("ORVANE_ATTR_FALLBACK", "1", 1);
	const dev_t boot = dev_for_path("/boot");
	const std::string folder = "/boot/home/many";
	ASSERT_EQ(B_OK, create_directory(folder.c_str(), 0755));
	const std::string type = "MIMS" + std::string("text/x-Orvane", 14);
	// A third with an alarm and a start, a third with an alarm alone, a third with neither.
	Names withAlarm, fiveMinutes, started;
	std::vector<std::string> paths;
	for (int i = 0; i < test.files; i++) {
		std::string path = folder + "/e" + std::to_string(i);
		paths.push_back(path);
		const char* alarm = i % 3 == 0 ? "PT5M" : i % 3 == 1 ? "None" : nullptr;
		int32 start = int32(orv_test::kTestNow + i * 60);
		if (test.ownStore) {
			BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
			ASSERT_EQ(B_OK, BNodeInfo(&file).SetType("text/x-Orvane"));
			if (alarm != nullptr) {
				ASSERT_GT(file.WriteAttr("EVENT:Alarm", B_STRING_TYPE, 0, alarm,
					strlen(alarm) + 1), 0);
			}
			if (i % 3 == 0) {
				ASSERT_EQ(4, file.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &start, 4));
			}
		} else {
			std::string host = Host(path);
			FILE* file = fopen(host.c_str(), "w");
			ASSERT_NE(nullptr, file);
			fclose(file);
			ASSERT_EQ(0, setxattr(host.c_str(), "user.BEOS:TYPE", type.data(), type.size(), 0));
			if (alarm != nullptr)
				SetHostText(path, "EVENT:Alarm", alarm);
			if (i % 3 == 0) {
				std::string raw = "TIME" + std::string(reinterpret_cast<char*>(&start), 4);
				ASSERT_EQ(0, setxattr(host.c_str(), "user.EVENT:tStart", raw.data(),
					raw.size(), 0));
			}
		}
		if (alarm != nullptr)
			withAlarm.insert(path);
		if (i % 3 == 0) {
			fiveMinutes.insert(path);
			started.insert(path);
		}
	}
	if (!test.ownStore) {
		int64 files = 0;
		ASSERT_EQ(B_OK, layer::RebuildIndex(boot, folder.c_str(), &files));
	}
	// Known to the index, gone since.
	ASSERT_EQ(0, unlink(Host(paths.back()).c_str()));
	withAlarm.erase(paths.back());
	fiveMinutes.erase(paths.back());
	started.erase(paths.back());
	const std::string stamped = paths.front();

	const layer::IndexDefinition indexes[] = {{"EVENT:Alarm", B_STRING_TYPE, 0},
		{"EVENT:tStart", B_TIME_TYPE, 0}, {"BEOS:TYPE", B_STRING_TYPE, 0},
		{"", B_STRING_TYPE, 0}, {"EVENT:Alarm", B_STRING_TYPE, 0}};
	status_t results[std::size(indexes)];
	const uint64 commits = layer::IndexCommitCount();
	ASSERT_EQ(B_OK, layer::CreateIndexes(boot, indexes, std::size(indexes), results));
	EXPECT_EQ(commits + 1, layer::IndexCommitCount());
	EXPECT_EQ(B_OK, results[0]);
	EXPECT_EQ(B_OK, results[1]);
	EXPECT_EQ(B_FILE_EXISTS, results[2]);
	EXPECT_EQ(B_BAD_VALUE, results[3]);
	EXPECT_EQ(B_FILE_EXISTS, results[4]);
	index_info info;
	ASSERT_EQ(B_OK, fs_stat_index(boot, "EVENT:tStart", &info));
	EXPECT_EQ(uint32(B_TIME_TYPE), info.type);

	// The rows are the files' values, taken in by the creation itself.
	EXPECT_EQ((long long)withAlarm.size(), RowCount("EVENT:Alarm"));
	EXPECT_EQ((long long)started.size(), RowCount("EVENT:tStart"));
	if (!test.ownStore) {
		EXPECT_EQ(ChangeTime(stamped), Database().Stamp(stamped));
	}
	EXPECT_EQ(fiveMinutes, Query("((EVENT:Alarm=='PT5M')&&(BEOS:TYPE=='text/x-Orvane'))"));
	std::string late = "((EVENT:tStart>=" + std::to_string(orv_test::kTestNow + 60)
		+ ")&&(BEOS:TYPE=='text/x-Orvane'))";
	Names startedLater = started;
	startedLater.erase(stamped);
	EXPECT_EQ(startedLater, Query(late.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Files, IndexesMadeTogetherTest, testing::Values(
	TogetherCase{"a few files", 7, false},
	TogetherCase{"more files than one slice, read on several threads", 4500, false},
	TogetherCase{"the layer's own store", 7, true}));

}  // namespace

namespace {

// A window thread asks for the change stamp once a second: it must not wait while another
// thread of the process makes indexes (or reads a scan) for seconds.
TEST(IndexChangeStampTest, NeverWaitsForTheProcessesOwnIndexWork)
{
	ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
	MakeEvent("/boot/home/events/Dentist", "OOPS");
	const int64 before = layer::IndexChangeStamp();
	ASSERT_GE(before, 0);
	std::promise<void> inside, resume;
	std::shared_future<void> resumed = resume.get_future().share();
	bool first = true;
	layer::SetIndexCreationHook([&] {
		if (!first)
			return;
		first = false;
		inside.set_value();
		resumed.wait();
	});
	std::thread creating([] {
		EXPECT_EQ(B_OK, fs_create_index(dev_for_path("/boot"), "EVENT:Extd", B_STRING_TYPE, 0));
	});
	inside.get_future().wait();
	std::future<int64> asked = std::async(std::launch::async, [] {
		return layer::IndexChangeStamp();
	});
	// Generous: only a stamp that waits for the creation takes longer than this.
	bool answered = asked.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
	resume.set_value();
	creating.join();
	layer::SetIndexCreationHook({});
	ASSERT_TRUE(answered) << "the change stamp waited for the index being made";
	EXPECT_EQ(before, asked.get());
	EXPECT_EQ(before, layer::IndexChangeStamp());
}

}  // namespace

namespace {

TEST(IndexedCountTest, CountsTheIndexedTextValueUpToALimit)
{
	ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
	for (int i = 0; i < 5; i++)
		MakeEvent("/boot/home/events/e" + std::to_string(i), "idle");
	BFile other("/boot/home/notes", B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, BNodeInfo(&other).SetType("text/plain"));
	const dev_t boot = dev_for_path("/boot");
	const struct {
		const char* index;
		const char* value;
		int64 atMost;
		status_t status;
		int64 count;
	} cases[] = {
		{"BEOS:TYPE", "text/x-Orvane", 100, B_OK, 5},
		{"BEOS:TYPE", "text/x-Orvane", 3, B_OK, 3},
		{"BEOS:TYPE", "text/plain", 100, B_OK, 1},
		{"BEOS:TYPE", "text/x-Orvan", 100, B_OK, 0},
		{"EVENT:Warn", "idle", 100, B_BAD_INDEX, 0},
		{"name", "notes", 100, B_BAD_INDEX, 0},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(std::string(test.index) + " " + test.value);
		int64 count = -1;
		EXPECT_EQ(test.status, layer::IndexedCount(boot, test.index, test.value, test.atMost,
			&count));
		EXPECT_EQ(test.count, count);
	}
	int64 count = 0;
	EXPECT_EQ(B_BAD_VALUE, layer::IndexedCount(boot, nullptr, "x", 1, &count));
}

}  // namespace
