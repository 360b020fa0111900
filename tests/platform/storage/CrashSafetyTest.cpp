// Attribute writes killed at every step, on a full disk and with a damaged index: the file
// keeps its old value or holds the new one, and the index always finds what the file holds.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"
#include "fs_info.h"
#include "TestEnv.h"

namespace {

const char kEvent[] = "/boot/home/events/Dentist";
const char kAttr[] = "EVENT:Description";
const size_t kLarge = 20000;  // more than ext4 keeps in a file's attribute block
// What ext4 keeps in one value, set on every host: tmpfs would take the large values whole
// and never reach the layer's own store for them.
const size_t kHostLimit = 4096;

// A value of `size` bytes (zero included) starting with `mark`, so a prefix query tells the
// old value ('A') from the new one ('B').
std::string Value(char mark, size_t size)
{
	std::string value(size - 1, char(mark + 32));
	value[0] = mark;
	value.push_back('\0');
	return value;
}

// What a child did: killed by the fault, or the status of its write.
struct Outcome {
	bool killed = false;
	status_t status = B_ERROR;
};

// Runs `work` in a child process with the faults `fault` armed.
Outcome InChild(const char* fault, const std::function<status_t()>& work)
{
	int pipeEnds[2];
	EXPECT_EQ(0, pipe(pipeEnds));
	pid_t child = fork();
	if (child == 0) {
		close(pipeEnds[0]);
		layer::SetFault(fault);
		status_t status = work();
		ssize_t written = write(pipeEnds[1], &status, sizeof(status));
		_exit(written == ssize_t(sizeof(status)) ? 0 : 1);
	}
	close(pipeEnds[1]);
	Outcome outcome;
	if (read(pipeEnds[0], &outcome.status, sizeof(outcome.status))
		!= ssize_t(sizeof(outcome.status)))
		outcome.status = B_ERROR;
	close(pipeEnds[0]);
	int wait = 0;
	EXPECT_EQ(child, waitpid(child, &wait, 0));
	outcome.killed = WIFSIGNALED(wait) && WTERMSIG(wait) == SIGKILL;
	return outcome;
}

status_t WriteValue(const char* path, const char* attr, const std::string& value)
{
	BNode node(path);
	if (node.InitCheck() != B_OK)
		return node.InitCheck();
	ssize_t written = node.WriteAttr(attr, B_STRING_TYPE, 0, value.data(), value.size());
	return written < 0 ? status_t(written) : B_OK;
}

// The value as the file holds it; "" when missing.
std::string ReadValue(const char* path, const char* attr)
{
	BNode node(path);
	attr_info info;
	if (node.GetAttrInfo(attr, &info) != B_OK)
		return std::string();
	std::string value(size_t(info.size), '\0');
	if (node.ReadAttr(attr, B_ANY_TYPE, 0, value.data(), value.size()) != ssize_t(info.size))
		return "(unreadable)";
	return value;
}

// The files a query on the boot volume finds; `status` gets the fetch's result.
std::set<std::string> Found(const char* predicate, status_t* status = nullptr)
{
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	status_t fetched = query.Fetch();
	if (status != nullptr)
		*status = fetched;
	std::set<std::string> found;
	entry_ref ref;
	while (fetched == B_OK && query.GetNextRef(&ref) == B_OK)
		found.insert(ref.Path());
	return found;
}

std::string DatabaseHostPath()
{
	return layer::HostPath("/boot/.index/volume.db");
}

// Rows of the layer's own store of large values for the event, read past the layer.
int StoredValues()
{
	sqlite3* db = nullptr;
	if (sqlite3_open_v2(DatabaseHostPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
		!= SQLITE_OK) {
		sqlite3_close(db);
		return -1;
	}
	sqlite3_stmt* statement = nullptr;
	int count = -1;
	if (sqlite3_prepare_v2(db, "SELECT count(*) FROM spill WHERE path = ?1", -1, &statement,
			nullptr) == SQLITE_OK) {
		sqlite3_bind_text(statement, 1, kEvent, -1, SQLITE_STATIC);
		if (sqlite3_step(statement) == SQLITE_ROW)
			count = sqlite3_column_int(statement, 0);
	}
	sqlite3_finalize(statement);
	sqlite3_close(db);
	return count;
}

class CrashSafetyTest : public testing::Test {
protected:
	void SetUp() override
	{
		unsetenv("ORVANE_ATTR_FALLBACK");
		layer::SetHostAttributeLimit(kHostLimit);
		dev_t boot = dev_for_path("/boot");
		ASSERT_EQ(B_OK, fs_create_index(boot, kAttr, B_STRING_TYPE, 0));
		ASSERT_EQ(B_OK, fs_create_index(boot, "EVENT:Alarm", B_STRING_TYPE, 0));
		ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
		BFile file(kEvent, B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(B_OK, file.InitCheck());
	}

	void TearDown() override
	{
		layer::SetFault(nullptr);
		layer::SetHostAttributeLimit(0);
	}

	// The file holds `old` or `fresh`, and a query for it finds the file.
	void ExpectOldOrNewFound(const std::string& old, const std::string& fresh)
	{
		std::string held = ReadValue(kEvent, kAttr);
		ASSERT_TRUE(held == old || held == fresh)
			<< "the file holds " << held.size() << " bytes starting '" << held.substr(0, 8) << "'";
		std::string predicate = std::string(kAttr) + "=='" + held[0] + "*'";
		EXPECT_EQ(std::set<std::string>{kEvent}, Found(predicate.c_str()))
			<< "the index misses the value the file holds";
		char other = held[0] == 'A' ? 'B' : 'A';
		predicate = std::string(kAttr) + "=='" + other + "*'";
		EXPECT_TRUE(Found(predicate.c_str()).empty());
		// Only the large value the file points at stays in the store.
		EXPECT_EQ(held.size() >= kLarge ? 1 : 0, StoredValues());
	}
};

struct CrashCase {
	const char* fault;
	size_t oldSize;
	size_t newSize;
};

void PrintTo(const CrashCase& crash, std::ostream* out)
{
	*out << crash.fault << " " << crash.oldSize << " -> " << crash.newSize << " bytes";
}

class CrashPointTest : public CrashSafetyTest, public testing::WithParamInterface<CrashCase> {};

TEST_P(CrashPointTest, KilledWriteLeavesOldOrNewValueFound)
{
	const CrashCase& crash = GetParam();
	const std::string old = Value('A', crash.oldSize);
	const std::string fresh = Value('B', crash.newSize);
	ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, old));

	Outcome outcome = InChild(crash.fault, [&] { return WriteValue(kEvent, kAttr, fresh); });
	ASSERT_TRUE(outcome.killed) << "the write never reached " << crash.fault;

	ExpectOldOrNewFound(old, fresh);
	// And the next write goes through as if nothing had happened.
	const std::string after = Value('B', crash.oldSize);
	ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, after));
	ExpectOldOrNewFound(after, after);
}

INSTANTIATE_TEST_SUITE_P(Steps, CrashPointTest, testing::Values(
	CrashCase{"attr-before", 40, 60},
	CrashCase{"attr-after", 40, 60},
	CrashCase{"index-commit", 40, 60},
	CrashCase{"attr-before", 40, kLarge},
	CrashCase{"spill-commit", 40, kLarge},
	CrashCase{"spill-staged", 40, kLarge},
	CrashCase{"attr-after", 40, kLarge},
	CrashCase{"index-commit", 40, kLarge},
	CrashCase{"spill-commit", kLarge, kLarge + 100},
	CrashCase{"spill-staged", kLarge, kLarge + 100},
	CrashCase{"attr-after", kLarge, kLarge + 100},
	CrashCase{"index-commit", kLarge, kLarge + 100},
	CrashCase{"attr-after", kLarge, 60},
	CrashCase{"index-commit", kLarge, 60}),
	[](const testing::TestParamInfo<CrashCase>& info) {
		std::string name = info.param.fault;
		for (char& c : name)
			if (c == '-')
				c = '_';
		auto size = [](size_t bytes) { return bytes >= kLarge ? "Large" : "Small"; };
		return name + "_" + size(info.param.oldSize) + "To" + size(info.param.newSize);
	});

class NewEventCrashTest : public CrashSafetyTest,
	public testing::WithParamInterface<const char*> {};

// The write that makes a file an event (its type), killed at each step: the event is found
// exactly when the file carries the type.
TEST_P(NewEventCrashTest, TypedOrNotTheQueryAgreesWithTheFile)
{
	Outcome outcome = InChild(GetParam(), [] {
		BNode node(kEvent);
		return node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/x-Orvane", 14) == 14
			? B_OK : B_ERROR;
	});
	ASSERT_TRUE(outcome.killed);
	std::set<std::string> found = Found("BEOS:TYPE=='text/x-Orvane'");
	if (ReadValue(kEvent, "BEOS:TYPE").empty())
		EXPECT_TRUE(found.empty());
	else
		EXPECT_EQ(std::set<std::string>{kEvent}, found);
}

INSTANTIATE_TEST_SUITE_P(Steps, NewEventCrashTest,
	testing::Values("attr-before", "attr-after", "index-commit"),
	[](const testing::TestParamInfo<const char*>& info) {
		std::string name = info.param;
		for (char& c : name)
			if (c == '-')
				c = '_';
		return name;
	});

// A rename killed before the index took it: the event is found where the file is, the file
// and a whole folder alike, its value too large for the file read there.
TEST_F(CrashSafetyTest, MoveKilledBeforeTheIndexIsFoundWhereTheFileIs)
{
	ASSERT_EQ(B_OK, WriteValue(kEvent, "BEOS:TYPE", "text/x-Orvane"));
	const std::string large = Value('A', kLarge);
	ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, large));
	const struct {
		const char* fault;
		const char* from;
		const char* to;
		const char* found;
	} cases[] = {
		{"values-copied", kEvent, "/boot/home/events/Doctor", kEvent},
		{"move-after", kEvent, "/boot/home/events/Doctor", "/boot/home/events/Doctor"},
		{"values-copied", "/boot/home/events", "/boot/home/dates", "/boot/home/events/Doctor"},
		{"move-after", "/boot/home/events", "/boot/home/dates", "/boot/home/dates/Doctor"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.fault) + " " + c.to);
		Outcome outcome = InChild(c.fault, [&] {
			BEntry entry(c.from);
			return entry.Rename(c.to);
		});
		ASSERT_TRUE(outcome.killed);
		EXPECT_EQ(std::set<std::string>{c.found}, Found("BEOS:TYPE=='text/x-Orvane'"));
		EXPECT_EQ(large, ReadValue(c.found, kAttr));
		EXPECT_EQ(std::set<std::string>{c.found}, Found("EVENT:Description=='A*'"));
	}
}

// Renamed whole, over another file with a large value of its own or to a free name: the
// moved value is read at the new place and the replaced one leaves the store.
TEST_F(CrashSafetyTest, RenamedFilesKeepTheirLargeValues)
{
	const std::string large = Value('A', kLarge);
	const std::string other = Value('B', kLarge + 10);
	const char* doctor = "/boot/home/events/Doctor";
	ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, large));
	{
		BFile file(doctor, B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(B_OK, file.InitCheck());
	}
	ASSERT_EQ(B_OK, WriteValue(doctor, kAttr, other));
	ASSERT_EQ(B_OK, BEntry(doctor).Rename(kEvent, true));
	EXPECT_EQ(other, ReadValue(kEvent, kAttr));
	EXPECT_EQ(1, StoredValues());
	ASSERT_EQ(B_OK, BEntry(kEvent).Rename(doctor));
	EXPECT_EQ(other, ReadValue(doctor, kAttr));
	EXPECT_EQ(std::set<std::string>{doctor}, Found("EVENT:Description=='B*'"));
	EXPECT_EQ(0, StoredValues());
}

TEST_F(CrashSafetyTest, IndexesKilledWhileMadeAreAbsentAndMadeWholeAgain)
{
	const dev_t boot = dev_for_path("/boot");
	BNode node(kEvent);
	const char type[] = "text/x-Orvane";
	ASSERT_EQ(ssize_t(sizeof(type)), node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type,
		sizeof(type)));
	ASSERT_EQ(B_OK, WriteValue(kEvent, "EVENT:Extd", std::string("-U-m--", 7)));
	ASSERT_EQ(B_OK, WriteValue(kEvent, "EVENT:Group", std::string("Work", 5)));
	const layer::IndexDefinition indexes[] = {{"EVENT:Extd", B_STRING_TYPE, 0},
		{"EVENT:Group", B_STRING_TYPE, 0}};
	const char kLinked[] = "((EVENT:Extd=='-U*')&&(BEOS:TYPE=='text/x-Orvane'))";
	const char kWork[] = "((EVENT:Group=='Work')&&(BEOS:TYPE=='text/x-Orvane'))";

	Outcome outcome = InChild("index-create", [&] {
		return layer::CreateIndexes(boot, indexes, std::size(indexes), nullptr);
	});
	EXPECT_TRUE(outcome.killed);
	index_info info;
	for (const layer::IndexDefinition& index : indexes)
		EXPECT_EQ(B_ENTRY_NOT_FOUND, fs_stat_index(boot, index.name, &info)) << index.name;
	// Without the indexes the queries read the files, and find the event all the same.
	EXPECT_EQ(std::set<std::string>{kEvent}, Found(kLinked));
	EXPECT_EQ(std::set<std::string>{kEvent}, Found(kWork));

	status_t results[std::size(indexes)];
	ASSERT_EQ(B_OK, layer::CreateIndexes(boot, indexes, std::size(indexes), results));
	for (size_t i = 0; i < std::size(indexes); i++) {
		EXPECT_EQ(B_OK, results[i]);
		EXPECT_EQ(B_OK, fs_stat_index(boot, indexes[i].name, &info));
	}
	EXPECT_EQ(std::set<std::string>{kEvent}, Found(kLinked));
	EXPECT_EQ(std::set<std::string>{kEvent}, Found(kWork));
}

TEST_F(CrashSafetyTest, RemovalKilledBeforeTheIndexLeavesNoStaleValue)
{
	const std::string old = Value('A', kLarge);
	ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, old));
	Outcome outcome = InChild("attr-after", [] { return BNode(kEvent).RemoveAttr(kAttr); });
	ASSERT_TRUE(outcome.killed);
	EXPECT_TRUE(ReadValue(kEvent, kAttr).empty());
	EXPECT_TRUE(Found("EVENT:Description=*").empty());
	EXPECT_EQ(0, StoredValues());
}

// A large value replaced by a short one, a large one or removed leaves nothing of itself in
// the layer's store, also when written before values had tokens (a bare stand-in).
TEST_F(CrashSafetyTest, ReplacedLargeValuesLeaveTheStore)
{
	const struct {
		const char* what;
		size_t next;  // 0: removed
	} cases[] = {{"short", 60}, {"large", kLarge + 1}, {"removed", 0}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, Value('A', kLarge)));
		ASSERT_EQ(1, StoredValues());
		if (c.next == 0)
			ASSERT_EQ(B_OK, BNode(kEvent).RemoveAttr(kAttr));
		else
			ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, Value('B', c.next)));
		EXPECT_EQ(c.next >= kLarge ? 1 : 0, StoredValues());
		EXPECT_EQ(c.next == 0 ? std::string() : Value('B', c.next), ReadValue(kEvent, kAttr));
		BNode(kEvent).RemoveAttr(kAttr);
	}

	// The earlier form: an empty stand-in, its value in the store's table of fallbacks.
	sqlite3* db = nullptr;
	ASSERT_EQ(SQLITE_OK, sqlite3_open(DatabaseHostPath().c_str(), &db));
	struct stat st;
	ASSERT_EQ(0, stat(layer::HostPath(kEvent).c_str(), &st));
	std::string insert = "INSERT INTO fallback VALUES('" + std::string(kEvent) + "', '" + kAttr
		+ "', 1129534546, zeroblob(30000), " + std::to_string(st.st_ino) + ")";
	ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr));
	auto legacyRows = [&] {
		sqlite3_stmt* statement = nullptr;
		sqlite3_prepare_v2(db, "SELECT count(*) FROM fallback", -1, &statement, nullptr);
		int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
		sqlite3_finalize(statement);
		return count;
	};
	const char standIn[4] = {0, 'o', 'v', 'f'};
	ASSERT_EQ(0, setxattr(layer::HostPath(kEvent).c_str(), (std::string("user.") + kAttr).c_str(),
		standIn, sizeof(standIn), 0));
	EXPECT_EQ(size_t(30000), ReadValue(kEvent, kAttr).size());
	ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, Value('B', 60)));
	EXPECT_EQ(0, legacyRows());
	sqlite3_close(db);
}

TEST_F(CrashSafetyTest, FullDiskRefusesALargeValueTruthfullyAndKeepsTheOld)
{
	const std::string old = Value('A', 40);
	ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, old));
	for (size_t size : {kLarge, size_t(70000)}) {
		SCOPED_TRACE(size);
		Outcome outcome = InChild("full", [&] { return WriteValue(kEvent, kAttr, Value('B', size)); });
		ASSERT_FALSE(outcome.killed);
		EXPECT_EQ(B_DEVICE_FULL, outcome.status);
		EXPECT_EQ(old, ReadValue(kEvent, kAttr));
		EXPECT_EQ(std::set<std::string>{kEvent}, Found("EVENT:Description=='A*'"));
	}
	// A large value already stored stays readable when its replacement finds no room.
	const std::string large = Value('A', kLarge);
	ASSERT_EQ(B_OK, WriteValue(kEvent, kAttr, large));
	Outcome outcome = InChild("full", [] { return WriteValue(kEvent, kAttr, Value('B', kLarge + 5)); });
	EXPECT_EQ(B_DEVICE_FULL, outcome.status);
	ExpectOldOrNewFound(large, large);
}

TEST_F(CrashSafetyTest, EventTypedWhileTheIndexCannotGrowIsFoundOnceThereIsRoom)
{
	Outcome outcome = InChild("full", [] {
		BNode node(kEvent);
		ssize_t written = node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/x-Orvane", 14);
		return written < 0 ? status_t(written) : B_OK;
	});
	ASSERT_FALSE(outcome.killed);
	// Reported, not passed off as done.
	EXPECT_EQ(B_DEVICE_FULL, outcome.status);
	// Room again (this process has no fault): the first query reads the file in.
	EXPECT_EQ(std::set<std::string>{kEvent}, Found("BEOS:TYPE=='text/x-Orvane'"));
}

// A group of writes to two files, two attributes each.
const char* const kGroupFiles[] = {"/boot/home/events/Dentist", "/boot/home/events/Haircut"};
const char* const kGroupAttrs[] = {"EVENT:Description", "EVENT:Alarm"};

class WriteGroupTest : public CrashSafetyTest {
protected:
	void SetUp() override
	{
		CrashSafetyTest::SetUp();
		BFile file(kGroupFiles[1], B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(B_OK, file.InitCheck());
		ASSERT_EQ(B_OK, WriteAll(Value('A', 40)));
	}

	// Every attribute of every file in one group.
	static status_t WriteAll(const std::string& value)
	{
		layer::AttributeBatch batch;
		for (const char* file : kGroupFiles) {
			for (const char* attr : kGroupAttrs) {
				if (status_t status = WriteValue(file, attr, value); status != B_OK)
					return status;
			}
		}
		return batch.Commit();
	}

	// Each value is the old or the new one, and a query for the value held finds its file
	// and no other.
	void ExpectEachOldOrNewFound(const std::string& old, const std::string& fresh)
	{
		for (const char* attr : kGroupAttrs) {
			std::set<std::string> withA, withB;
			for (const char* file : kGroupFiles) {
				std::string held = ReadValue(file, attr);
				ASSERT_TRUE(held == old || held == fresh)
					<< file << " " << attr << " holds " << held.size() << " bytes";
				(held[0] == 'A' ? withA : withB).insert(file);
			}
			EXPECT_EQ(withA, Found((std::string(attr) + "=='A*'").c_str())) << attr;
			EXPECT_EQ(withB, Found((std::string(attr) + "=='B*'").c_str())) << attr;
		}
		// Only the large values the first file points at stay in the store.
		int large = 0;
		for (const char* attr : kGroupAttrs)
			large += ReadValue(kGroupFiles[0], attr).size() >= kLarge ? 1 : 0;
		EXPECT_EQ(large, StoredValues());
	}
};

struct GroupCrashCase {
	const char* fault;
	size_t newSize;
};

void PrintTo(const GroupCrashCase& crash, std::ostream* out)
{
	*out << crash.fault << " -> " << crash.newSize << " bytes";
}

std::string GroupCaseName(const testing::TestParamInfo<GroupCrashCase>& info)
{
	std::string name = info.param.fault;
	for (char& c : name)
		if (c == '-')
			c = '_';
	return name + (info.param.newSize >= kLarge ? "_Large" : "_Small");
}

class GroupCrashTest : public WriteGroupTest,
	public testing::WithParamInterface<GroupCrashCase> {};

// Killed before any file changed, between the files' changes, inside the group's commit and
// right after it: every value is old or new and found, and the next group goes through.
TEST_P(GroupCrashTest, KilledGroupLeavesOldOrNewValuesFound)
{
	const GroupCrashCase& crash = GetParam();
	const std::string old = Value('A', 40);
	const std::string fresh = Value('B', crash.newSize);
	Outcome outcome = InChild(crash.fault, [&] { return WriteAll(fresh); });
	ASSERT_TRUE(outcome.killed) << "the group never reached " << crash.fault;

	ExpectEachOldOrNewFound(old, fresh);
	ASSERT_EQ(B_OK, WriteAll(Value('A', 50)));
	ExpectEachOldOrNewFound(Value('A', 50), Value('A', 50));
	EXPECT_EQ(0, StoredValues());
}

INSTANTIATE_TEST_SUITE_P(Steps, GroupCrashTest, testing::Values(
	GroupCrashCase{"attr-before", 60},
	GroupCrashCase{"attr-after", 60},
	GroupCrashCase{"index-commit", 60},
	GroupCrashCase{"group-committed", 60},
	GroupCrashCase{"spill-staged", kLarge},
	GroupCrashCase{"index-commit", kLarge},
	GroupCrashCase{"group-committed", kLarge}),
	GroupCaseName);

// A group whose index cannot take it says so to its owner; the files keep the new values,
// which the next query finds once there is room.
TEST_F(WriteGroupTest, FailedCommitIsReportedAndRepairedLater)
{
	const std::string fresh = Value('B', 60);
	Outcome outcome = InChild("full", [&] { return WriteAll(fresh); });
	ASSERT_FALSE(outcome.killed);
	EXPECT_EQ(B_DEVICE_FULL, outcome.status) << strerror_b(outcome.status);
	ExpectEachOldOrNewFound(fresh, fresh);
}

// A new file written beside the event and renamed over it in the same group, as the editor
// saves: one commit for both, and at any instant the event is old or new and found so.
class ReplaceInGroupTest : public CrashSafetyTest {
protected:
	static constexpr const char* kSide = "/boot/home/events/Dentist.new";

	void SetUp() override
	{
		CrashSafetyTest::SetUp();
		ASSERT_EQ(B_OK, WriteEvent(kEvent, Value('A', 40), "PT5M"));
	}

	static status_t WriteEvent(const char* path, const std::string& value, const char* alarm)
	{
		status_t status = WriteValue(path, kAttr, value);
		if (status == B_OK)
			status = WriteValue(path, "EVENT:Alarm", std::string(alarm) + '\0');
		return status;
	}

	// The save's steps; `clobber` false renames to a free name.
	static status_t Replace(const std::string& value, const char* target = kEvent)
	{
		layer::AttributeBatch batch;
		BFile side(kSide, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		if (side.InitCheck() != B_OK)
			return side.InitCheck();
		status_t status = WriteEvent(kSide, value, "PT15M");
		BEntry entry(kSide);
		if (status == B_OK)
			status = entry.Rename(target, true);
		status_t committed = batch.Commit();
		return status != B_OK ? status : committed;
	}

	// The event holds all old or all new values ('A' and PT5M, or 'B' and PT15M), found by
	// them and not by the others.
	static void ExpectEventOldOrNew(const std::string& old, const std::string& fresh)
	{
		const std::string held = ReadValue(kEvent, kAttr);
		ASSERT_TRUE(held == old || held == fresh) << held.size() << " bytes";
		const bool isNew = held[0] == 'B';
		EXPECT_EQ(ReadValue(kEvent, "EVENT:Alarm"), std::string(isNew ? "PT15M" : "PT5M") + '\0');
		EXPECT_EQ(Found(isNew ? "EVENT:Alarm=='PT15M'" : "EVENT:Alarm=='PT5M'").count(kEvent), 1u);
		EXPECT_EQ(Found(isNew ? "EVENT:Alarm=='PT5M'" : "EVENT:Alarm=='PT15M'").count(kEvent), 0u);
	}
};

TEST_F(ReplaceInGroupTest, OneCommitPutsTheNewFileInTheOldOnesPlace)
{
	for (size_t size : {size_t(60), kLarge}) {
		SCOPED_TRACE(size);
		const std::string fresh = Value('B', size);
		const uint64 commits = layer::IndexCommitCount();
		ASSERT_EQ(B_OK, Replace(fresh));
		// A large value is stored first and goes ahead to the new place before the rename,
		// each in a commit of its own.
		EXPECT_EQ(layer::IndexCommitCount() - commits, size >= kLarge ? 3u : 1u);
		EXPECT_EQ(ReadValue(kEvent, kAttr), fresh);
		EXPECT_EQ(Found("EVENT:Alarm=*"), std::set<std::string>{kEvent});
		EXPECT_EQ(Found("EVENT:Description=='B*'"), std::set<std::string>{kEvent});
		EXPECT_FALSE(BEntry(kSide).Exists());
		// A large value moved with its file; the replaced one's left the store.
		EXPECT_EQ(StoredValues(), size >= kLarge ? 1 : 0);
		ASSERT_EQ(B_OK, WriteEvent(kEvent, Value('A', 40), "PT5M"));
	}
	// To a free name, and a folder (which goes its own way) in a group too.
	ASSERT_EQ(B_OK, Replace(Value('B', 60), "/boot/home/events/Doctor"));
	EXPECT_EQ(Found("EVENT:Alarm=='PT15M'"), std::set<std::string>{"/boot/home/events/Doctor"});
	{
		layer::AttributeBatch batch;
		BEntry folder("/boot/home/events");
		ASSERT_EQ(B_OK, folder.Rename("/boot/home/dates"));
		EXPECT_EQ(B_OK, batch.Commit());
	}
	EXPECT_EQ(Found("EVENT:Alarm=*"),
		(std::set<std::string>{"/boot/home/dates/Dentist", "/boot/home/dates/Doctor"}));
}

// The index cannot take the commit (a full disk): the old event is back in its place, the new
// file at its own name, and the failure is reported.
TEST_F(ReplaceInGroupTest, FailedCommitPutsTheOldFileBack)
{
	const std::string old = Value('A', 40);
	const std::string fresh = Value('B', 60);
	for (const char* target : {kEvent, "/boot/home/events/Doctor"}) {
		SCOPED_TRACE(target);
		Outcome outcome = InChild("full", [&] { return Replace(fresh, target); });
		ASSERT_FALSE(outcome.killed);
		EXPECT_EQ(B_DEVICE_FULL, outcome.status) << strerror_b(outcome.status);
		ExpectEventOldOrNew(old, old);
		EXPECT_EQ(ReadValue(kSide, kAttr), fresh);
		EXPECT_FALSE(BEntry("/boot/home/events/Doctor").Exists());
		EXPECT_EQ(Found("EVENT:Alarm=='PT5M'"), std::set<std::string>{kEvent});
		ASSERT_EQ(B_OK, BEntry(kSide).Remove());
	}
}

class ReplaceCrashTest : public ReplaceInGroupTest,
	public testing::WithParamInterface<GroupCrashCase> {};

TEST_P(ReplaceCrashTest, KilledReplaceLeavesTheEventOldOrNewAndFound)
{
	const GroupCrashCase& crash = GetParam();
	const std::string old = Value('A', 40);
	const std::string fresh = Value('B', crash.newSize);
	Outcome outcome = InChild(crash.fault, [&] { return Replace(fresh); });
	ASSERT_TRUE(outcome.killed) << "the replace never reached " << crash.fault;
	ExpectEventOldOrNew(old, fresh);
	// What is left beside it holds the other values, and the next replace goes through.
	BEntry(kSide).Remove();
	const std::string after = Value('B', 70);
	ASSERT_EQ(B_OK, Replace(after));
	ExpectEventOldOrNew(after, after);
	EXPECT_EQ(Found("EVENT:Alarm=*"), std::set<std::string>{kEvent});
	EXPECT_EQ(0, StoredValues());
}

INSTANTIATE_TEST_SUITE_P(Steps, ReplaceCrashTest, testing::Values(
	GroupCrashCase{"attr-after", 60},
	GroupCrashCase{"move-after", 60},
	GroupCrashCase{"index-commit", 60},
	GroupCrashCase{"group-committed", 60},
	GroupCrashCase{"old-removed", 60},
	GroupCrashCase{"spill-staged", kLarge},
	GroupCrashCase{"values-copied", kLarge},
	GroupCrashCase{"move-after", kLarge},
	GroupCrashCase{"index-commit", kLarge},
	GroupCrashCase{"group-committed", kLarge}),
	GroupCaseName);

// Nested groups commit once, with the outermost; an empty group or a second Commit is no
// failure; a group of more files than it keeps in the journal loses none of them.
TEST_F(WriteGroupTest, NestedEmptyAndLargeGroups)
{
	{
		layer::AttributeBatch empty;
		EXPECT_EQ(B_OK, empty.Commit());
		EXPECT_EQ(B_OK, empty.Commit());
	}
	{
		layer::AttributeBatch outer;
		{
			layer::AttributeBatch inner;
			ASSERT_EQ(B_OK, WriteValue(kGroupFiles[0], kAttr, Value('B', 60)));
			EXPECT_EQ(B_OK, inner.Commit());
		}
		EXPECT_EQ(Value('B', 60), ReadValue(kGroupFiles[0], kAttr));
		ASSERT_EQ(B_OK, WriteValue(kGroupFiles[1], kAttr, Value('B', 60)));
		EXPECT_EQ(B_OK, outer.Commit());
	}
	EXPECT_EQ((std::set<std::string>{kGroupFiles[0], kGroupFiles[1]}),
		Found("EVENT:Description=='B*'"));

	std::set<std::string> made;
	{
		layer::AttributeBatch batch;
		for (int i = 0; i < 300; i++) {
			std::string path = "/boot/home/events/Many " + std::to_string(i);
			BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
			ASSERT_EQ(B_OK, file.InitCheck());
			ASSERT_EQ(B_OK, WriteValue(path.c_str(), "EVENT:Alarm", "PT5M"));
			made.insert(path);
		}
		EXPECT_EQ(B_OK, batch.Commit());
	}
	EXPECT_EQ(made, Found("EVENT:Alarm=='PT5M'"));
}

constexpr int kFiles = 100;

// A group of many files: one journal entry and one commit however many files it holds.
class ManyFileGroupTest : public CrashSafetyTest {
protected:
	void SetUp() override
	{
		CrashSafetyTest::SetUp();
		for (int i = 0; i < kFiles; i++) {
			BFile file(PathOf(i).c_str(), B_READ_WRITE | B_CREATE_FILE);
			ASSERT_EQ(B_OK, file.InitCheck());
		}
		ASSERT_EQ(B_OK, WriteFiles(kFiles, Value('A', 40)));
	}

	static std::string PathOf(int i) { return "/boot/home/events/Many " + std::to_string(i); }

	// The first `files` files in one group; with `armAfter`, `fault` is armed once that many
	// files were written.
	static status_t WriteFiles(int files, const std::string& value, int armAfter = -1,
		const char* fault = nullptr)
	{
		layer::AttributeBatch batch;
		for (int i = 0; i < files; i++) {
			if (i == armAfter)
				layer::SetFault(fault);
			if (status_t status = WriteValue(PathOf(i).c_str(), kAttr, value); status != B_OK)
				return status;
		}
		return batch.Commit();
	}

	// Every file holds `old` or `fresh`, the queries for each find exactly the files that
	// hold it, and no list of a group is left beside the journal.
	void ExpectEachOldOrNewFound(int files, const std::string& old, const std::string& fresh)
	{
		std::set<std::string> withA, withB;
		for (int i = 0; i < files; i++) {
			std::string held = ReadValue(PathOf(i).c_str(), kAttr);
			ASSERT_TRUE(held == old || held == fresh) << PathOf(i) << " holds " << held.size()
				<< " bytes";
			(held[0] == 'A' ? withA : withB).insert(PathOf(i));
		}
		EXPECT_EQ(withA, Found("EVENT:Description=='A*'"));
		EXPECT_EQ(withB, Found("EVENT:Description=='B*'"));
		for (const auto& entry :
			std::filesystem::directory_iterator(layer::HostPath("/boot/.index"))) {
			EXPECT_NE(0u, entry.path().filename().string().rfind("writes-", 0))
				<< entry.path() << " is left";
		}
	}
};

struct ManyCrashCase {
	const char* fault;
	int files;
	size_t newSize;
	int armAfter;  // files written before the fault is armed
};

void PrintTo(const ManyCrashCase& crash, std::ostream* out)
{
	*out << crash.fault << " after " << crash.armAfter << " of " << crash.files << " files, "
		<< crash.newSize << " bytes";
}

class ManyFileCrashTest : public ManyFileGroupTest,
	public testing::WithParamInterface<ManyCrashCase> {};

// Killed while the files change (their paths in the group's list), inside the one commit,
// after it and after its list went: every file old or new and found, nothing left over, and
// the next group goes through.
TEST_P(ManyFileCrashTest, KilledGroupLeavesEveryFileOldOrNewAndFound)
{
	const ManyCrashCase& crash = GetParam();
	const std::string old = Value('A', 40);
	const std::string fresh = Value('B', crash.newSize);
	Outcome outcome = InChild("", [&] {
		return WriteFiles(crash.files, fresh, crash.armAfter, crash.fault);
	});
	ASSERT_TRUE(outcome.killed) << "the group never reached " << crash.fault;

	ExpectEachOldOrNewFound(kFiles, old, fresh);
	ASSERT_EQ(B_OK, WriteFiles(kFiles, Value('A', 50)));
	ExpectEachOldOrNewFound(kFiles, Value('A', 50), Value('A', 50));
}

INSTANTIATE_TEST_SUITE_P(Steps, ManyFileCrashTest, testing::Values(
	ManyCrashCase{"attr-before", kFiles, 60, 50},
	ManyCrashCase{"attr-after", kFiles, 60, 50},
	ManyCrashCase{"attr-after", kFiles, 60, kFiles - 1},
	ManyCrashCase{"index-commit", kFiles, 60, 0},
	ManyCrashCase{"group-committed", kFiles, 60, 0},
	ManyCrashCase{"list-removed", kFiles, 60, 0},
	ManyCrashCase{"spill-staged", 6, kLarge, 4},
	ManyCrashCase{"index-commit", 6, kLarge, 0},
	ManyCrashCase{"group-committed", 6, kLarge, 0}),
	[](const testing::TestParamInfo<ManyCrashCase>& info) {
		std::string name = info.param.fault;
		for (char& c : name)
			if (c == '-')
				c = '_';
		return name + "_After" + std::to_string(info.param.armAfter) + "Of"
			+ std::to_string(info.param.files) + (info.param.newSize >= kLarge ? "_Large" : "");
	});

// However many files a group holds, the index commits it once.
TEST_F(ManyFileGroupTest, CommitsOnceWhateverItsSize)
{
	for (int files : {1, 3, kFiles}) {
		const uint64 before = layer::IndexCommitCount();
		ASSERT_EQ(B_OK, WriteFiles(files, Value('B', 60 + files)));
		EXPECT_EQ(1u, layer::IndexCommitCount() - before) << files << " files";
		EXPECT_EQ(files, int(Found(("EVENT:Description=='B" + std::string(size_t(58 + files),
			'b') + "'").c_str()).size())) << files << " files";
	}
}

// Files made inside a group join its commit: one commit for all, each found by name and
// by its values afterwards; killed before that commit, every file there is found all the same.
TEST_F(ManyFileGroupTest, FilesMadeInAGroupAreFoundAfterItsOneCommit)
{
	auto makeFiles = [](const char* fault) {
		layer::AttributeBatch batch;
		for (int i = 0; i < 40; i++) {
			std::string path = "/boot/home/events/New " + std::to_string(i);
			BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
			if (file.InitCheck() != B_OK)
				return file.InitCheck();
			if (i == 20)
				layer::SetFault(fault);
			if (status_t status = WriteValue(path.c_str(), kAttr, Value('N', 60)); status != B_OK)
				return status;
		}
		return batch.Commit();
	};
	auto expectFound = [](int made) {
		std::set<std::string> named, valued;
		for (int i = 0; i < made; i++) {
			std::string path = "/boot/home/events/New " + std::to_string(i);
			named.insert(path);
			if (ReadValue(path.c_str(), kAttr) == Value('N', 60))
				valued.insert(path);
		}
		EXPECT_EQ(named, Found("name=='New *'"));
		EXPECT_EQ(valued, Found("EVENT:Description=='N*'"));
	};

	Outcome outcome = InChild("", [&] { return makeFiles("attr-after"); });
	ASSERT_TRUE(outcome.killed);
	expectFound(21);

	const uint64 before = layer::IndexCommitCount();
	ASSERT_EQ(B_OK, makeFiles(""));
	EXPECT_EQ(1u, layer::IndexCommitCount() - before);
	expectFound(40);
}

// Four threads, each in a group joining one made before them, write a quarter of the files
// each; `fault` is armed by the first thread after its tenth file.
status_t WriteFilesOnThreads(const std::string& value, const char* fault)
{
	layer::AttributeBatch batch;
	std::vector<std::thread> threads;
	std::atomic<status_t> first{B_OK};
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			layer::AttributeBatch joined(batch);
			for (int i = t; i < kFiles; i += 4) {
				if (t == 0 && i == 40)
					layer::SetFault(fault);
				status_t status = WriteValue(("/boot/home/events/Many " + std::to_string(i))
					.c_str(), kAttr, value);
				if (status != B_OK)
					first = status;
			}
			if (status_t status = joined.Commit(); status != B_OK)
				first = status;
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	status_t status = batch.Commit();
	return first != B_OK ? first.load() : status;
}

// The groups of other threads joining one group go into the index with it, in one commit;
// killed in a thread's write or in that commit, every file is old or new and found.
TEST_F(ManyFileGroupTest, GroupsOfOtherThreadsJoinItsOneCommit)
{
	for (const char* fault : {"attr-after", "index-commit", "group-committed"}) {
		Outcome outcome = InChild("", [&] { return WriteFilesOnThreads(Value('B', 60), fault); });
		ASSERT_TRUE(outcome.killed) << fault;
		ExpectEachOldOrNewFound(kFiles, Value('A', 40), Value('B', 60));
		ASSERT_EQ(B_OK, WriteFiles(kFiles, Value('A', 40)));
	}
	const uint64 before = layer::IndexCommitCount();
	ASSERT_EQ(B_OK, WriteFilesOnThreads(Value('B', 60), ""));
	EXPECT_EQ(1u, layer::IndexCommitCount() - before);
	ExpectEachOldOrNewFound(kFiles, Value('B', 60), Value('B', 60));
}

// A full disk stops the group's list and the index: the files still each get a journal
// slot before they change, Commit() says the disk is full, and once there is room the
// query finds every new value.
TEST_F(ManyFileGroupTest, FullDiskIsReportedAndNothingIsLost)
{
	const std::string fresh = Value('B', 60);
	Outcome outcome = InChild("", [&] { return WriteFiles(kFiles, fresh, 0, "full"); });
	ASSERT_FALSE(outcome.killed);
	EXPECT_EQ(B_DEVICE_FULL, outcome.status) << strerror_b(outcome.status);
	ExpectEachOldOrNewFound(kFiles, fresh, fresh);
}

// Writes every change of the database's log into the database file, so that damage to
// the file is damage to the index.
void Checkpoint()
{
	sqlite3* db = nullptr;
	ASSERT_EQ(SQLITE_OK, sqlite3_open(DatabaseHostPath().c_str(), &db));
	EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
		nullptr));
	sqlite3_close(db);
}

void Truncate(const std::string& path, bool half)
{
	namespace fs = std::filesystem;
	fs::resize_file(path, half ? fs::file_size(path) / 2 : 0);
}

struct DamageCase {
	const char* name;
	std::function<void(const std::string&)> damage;
	bool keptAside;
};

void PrintTo(const DamageCase& damage, std::ostream* out)
{
	*out << damage.name;
}

class DamagedIndexTest : public CrashSafetyTest, public testing::WithParamInterface<DamageCase> {
protected:
	void SetUp() override
	{
		CrashSafetyTest::SetUp();
		for (int i = 0; i < 20; i++) {
			std::string path = "/boot/home/events/e" + std::to_string(i);
			BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
			ASSERT_EQ(B_OK, file.InitCheck());
			ASSERT_EQ(B_OK, WriteValue(path.c_str(), "EVENT:Alarm", "PT15M"));
			ASSERT_EQ(14, file.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/x-Orvane", 14));
			fEvents.insert(path);
		}
		Checkpoint();
		GetParam().damage(DatabaseHostPath());
	}

	std::set<std::string> fEvents;
};

const char kEventQuery[] = "((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))";

std::vector<DamageCase> DamageCases()
{
	return {
		{"HalfTruncated", [](const std::string& path) { Truncate(path, true); }, true},
		{"Empty", [](const std::string& path) { Truncate(path, false); }, true},
		{"Garbage", [](const std::string& path) {
			std::ofstream out(path, std::ios::binary | std::ios::trunc);
			for (int i = 0; i < 4096; i++)
				out.put(char((i * 131 + 7) & 0xff));
		}, true},
		{"PagesOverwritten", [](const std::string& path) {
			// The header stays; the pages of the tables are noise.
			std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
			out.seekp(4096);
			for (int i = 0; i < 4 * 4096; i++)
				out.put(char((i * 17 + 3) & 0xff));
		}, true},
		{"FolderInItsPlace", [](const std::string& path) {
			std::filesystem::remove(path);
			std::filesystem::create_directory(path);
		}, true},
	};
}

// Another process (the watcher, a tool) opening the damaged index repairs it and finds
// every event; so does this process, which had it open.
TEST_P(DamagedIndexTest, SetAsideAndRebuiltFromTheFiles)
{
	Outcome outcome = InChild("", [&] {
		return Found(kEventQuery) == fEvents ? B_OK : B_MISMATCHED_VALUES;
	});
	EXPECT_EQ(B_OK, outcome.status);
	EXPECT_EQ(fEvents, Found(kEventQuery));
	// Writes are indexed again.
	ASSERT_EQ(B_OK, WriteValue("/boot/home/events/e3", "EVENT:Alarm", "None"));
	EXPECT_EQ(std::set<std::string>{"/boot/home/events/e3"}, Found("EVENT:Alarm=='None'"));
	// The damaged file is kept beside it, for whoever wants to look.
	struct stat st;
	EXPECT_EQ(GetParam().keptAside, lstat((DatabaseHostPath() + ".damaged").c_str(), &st) == 0);
}

// The process that had it open when the damage happened writes and asks first.
TEST_P(DamagedIndexTest, TheProcessThatHadItOpenKeepsWritingAndFinding)
{
	status_t written = WriteValue("/boot/home/events/e3", "EVENT:Alarm", "None");
	if (written == B_OK)
		EXPECT_EQ(std::set<std::string>{"/boot/home/events/e3"}, Found("EVENT:Alarm=='None'"));
	else
		EXPECT_EQ(std::string("PT15M"), ReadValue("/boot/home/events/e3", "EVENT:Alarm"));
	status_t fetched = B_ERROR;
	std::set<std::string> found = Found(kEventQuery, &fetched);
	EXPECT_EQ(B_OK, fetched);
	EXPECT_EQ(fEvents, found);
}

TEST_P(DamagedIndexTest, ReindexRebuildsWhateverStateTheFileIsIn)
{
	std::string reindex = orv_test::BinaryDir() + "/bin/reindex";
	ASSERT_EQ(0, access(reindex.c_str(), X_OK)) << reindex;
	std::string command = "'" + reindex + "' >/dev/null 2>&1";
	EXPECT_EQ(0, system(command.c_str()));
	EXPECT_EQ(fEvents, Found(kEventQuery));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedIndexTest, testing::ValuesIn(DamageCases()),
	[](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A user who may not write the index's folder: a write is either indexed or refused with
// the file left as it was, never done and lost to the queries.
TEST_F(CrashSafetyTest, ReadOnlyIndexFolderNeverLosesAWrite)
{
	const std::string folder = layer::HostPath("/boot/.index");
	Outcome outcome = InChild("", []() -> status_t {
		std::string root = orv_test::BootRoot();
		if (getuid() == 0) {
			// Root writes anywhere: become a user the folder's mode applies to.
			for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
				if (lchown(entry.path().c_str(), 65534, 65534) != 0)
					return B_ERROR;
			if (lchown(root.c_str(), 65534, 65534) != 0 || setgid(65534) != 0
				|| setuid(65534) != 0)
				return B_ERROR;
		}
		std::string index = layer::HostPath("/boot/.index");
		for (const char* leftover : {"/volume.db-wal", "/volume.db-shm"})
			unlink((index + leftover).c_str());
		if (chmod(index.c_str(), 0500) != 0)
			return B_ERROR;
		status_t written = WriteValue(kEvent, "BEOS:TYPE", "text/x-Orvane");
		std::set<std::string> found = Found("BEOS:TYPE=='text/x-Orvane'");
		bool typed = !ReadValue(kEvent, "BEOS:TYPE").empty();
		if (written == B_OK)
			return typed && found == std::set<std::string>{kEvent} ? B_OK : B_MISMATCHED_VALUES;
		return typed ? B_MISMATCHED_VALUES : B_OK;
	});
	chmod(folder.c_str(), 0700);
	EXPECT_EQ(B_OK, outcome.status) << strerror_b(outcome.status);
}

// With no place for the index at all, writes and queries say so instead of passing.
TEST_F(CrashSafetyTest, UnusableIndexFailsWritesAndQueries)
{
	ASSERT_EQ(B_OK, WriteValue(kEvent, "EVENT:Alarm", "PT15M"));
	Outcome outcome = InChild("", []() -> status_t {
		std::string folder = layer::HostPath("/boot/.index");
		std::filesystem::remove_all(folder);
		std::ofstream(folder).put('x');
		status_t write = WriteValue(kEvent, "EVENT:Alarm", "PT5M");
		if (write == B_OK)
			return B_ERROR;
		status_t query = B_OK;
		Found("EVENT:Alarm=*", &query);
		// The file was left as it was.
		if (query == B_OK || ReadValue(kEvent, "EVENT:Alarm") != "PT15M")
			return B_ERROR;
		return B_OK;
	});
	EXPECT_EQ(B_OK, outcome.status);
}

}  // namespace
