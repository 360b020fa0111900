/*
 * Runs queries over files with known attributes and checks the answers, the errors and the state
 * of the index. MakeEvent writes the files, while Query and QueryPaths send a predicate through
 * FetchOnBoot and collect leaf names or whole paths. One suite runs twice, with and without extra
 * indexes, and expects equal answers. Other cases change files through their host paths, which the
 * layer does not notice, and expect the next query to drop what no longer matches. The rest cover
 * malformed predicates, the call order of BQuery, index management and a folder of 3000 files.
 */
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "NodeInfo.h"
#include "LayerTesting.h"
#include "Path.h"
#include "Query.h"
#include "QueryMatch.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"
#include "TestEnv.h"

namespace {

const char kEventType[] = "text/x-Orvane";

// Filled by position in braces. Leaving out the last value gives the usual event type, while an
// explicit null there leaves the file without a type attribute.
struct EventSpec {
	const char* name;
	const char* alarm;  // null: none written
	const char* warn;
	const char* extd;
	const char* type = kEventType;
};

// Writes the terminating zero as part of the value and skips a null value, so the attribute is
// then absent and not empty. The function returns void because the fatal assertions of gtest need
// that; a failure leaves only this helper, and the caller goes on.
void WriteString(BNode& node, const char* attr, const char* value)
{
	if (value != nullptr) {
		ASSERT_GT(node.WriteAttr(attr, B_STRING_TYPE, 0, value, strlen(value) + 1), 0);
	}
}

// Called many times for the same folder, so create_directory has to succeed on one that already
// exists.
void MakeEvent(const std::string& folder, const EventSpec& spec)
{
	ASSERT_EQ(B_OK, create_directory(folder.c_str(), 0755));
	BFile file((folder + "/" + spec.name).c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, file.InitCheck());
	BNodeInfo info(&file);
	if (spec.type != nullptr) {
		ASSERT_EQ(B_OK, info.SetType(spec.type));
	}
	WriteString(file, "EVENT:Alarm", spec.alarm);
	WriteString(file, "EVENT:Warn", spec.warn);
	WriteString(file, "EVENT:Extd", spec.extd);
	// Each event starts one hour after the test clock. The tStart cases in LanguageForms depend on
	// this: their literal must not lie above it.
	int32 start = int32(orv_test::kTestNow + 3600);
	ASSERT_EQ(4, file.WriteAttr("EVENT:tStart", B_TIME_TYPE, 0, &start, 4));
}

// Sets the query to the predicate on the boot volume and fetches.
status_t FetchOnBoot(BQuery& query, const char* predicate)
{
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	EXPECT_EQ(B_OK, query.SetVolume(&volume));
	// Malformed predicates also have to pass here with B_OK, because the error tests come through
	// this function and look for B_BAD_VALUE from Fetch. The checks are EXPECT, since ASSERT
	// cannot be used in a function that returns a value.
	EXPECT_EQ(B_OK, query.SetPredicate(predicate));
	return query.Fetch();
}

// With fetchStatus the caller judges the result of the fetch; without it, a failed fetch fails the
// test. The set drops the order of the answer and merges equal leaf names from different folders,
// so use QueryPaths where place or duplicates matter.
std::set<std::string> Query(const char* predicate, status_t* fetchStatus = nullptr)
{
	BQuery query;
	status_t status = FetchOnBoot(query, predicate);
	if (fetchStatus != nullptr)
		*fetchStatus = status;
	else
		EXPECT_EQ(B_OK, status) << predicate;
	std::set<std::string> names;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		names.insert(ref.name);
	return names;
}

using Paths = std::vector<std::string>;

// Where the entries of the answer are now.
Paths QueryPaths(const char* predicate)
{
	BQuery query;
	EXPECT_EQ(B_OK, FetchOnBoot(query, predicate)) << predicate;
	// A vector, so that an entry reported twice shows up as a difference.
	Paths paths;
	BEntry entry;
	while (query.GetNextEntry(&entry) == B_OK)
		paths.push_back(entry.PlatformPath());
	return paths;
}

// The indexes the editor makes at every start.
void MakeEditorIndexes()
{
	dev_t boot = dev_for_path("/boot");
	for (const char* name : {"EVENT:Start", "EVENT:End", "EVENT:Description", "EVENT:Alarm",
			"EVENT:Extd", "EVENT:Warn"}) {
		status_t status = fs_create_index(boot, name, B_STRING_TYPE, 0);
		// An index that is already there counts as success, which lets this run repeatedly on one
		// volume.
		ASSERT_TRUE(status == B_OK || status == B_FILE_EXISTS);
	}
}

class QueryTest : public testing::TestWithParam<bool> {
protected:
	void SetUp() override
	{
		// With and without the editor's indexes: the answers must not differ.
		if (GetParam())
			MakeEditorIndexes();
		// The values differ in letter case on purpose: the alarms None and NONE, and the warnings
		// OOPS, oops and OoPs, tell an exact comparison from one with character classes. NoAlarm
		// has neither attribute, and Archived sits in another folder to show that a query covers
		// the volume.
		const std::string events = "/boot/home/events";
		MakeEvent(events, {"Dentist", "PT15M", "OOPS", "-U-M--"});
		MakeEvent(events, {"Birthday", "None", "idle", "-u-m--"});
		MakeEvent(events, {"Standup", "Rule", "wait", "-u-M--"});
		MakeEvent(events, {"Lunch", "PT1H", "oops", "-U-m--"});
		MakeEvent(events, {"Gym", "PT5M", "next", "-u-m--"});
		MakeEvent(events, {"NoAlarm", nullptr, nullptr, "-u-m--"});
		MakeEvent("/boot/home/old/2008", {"Archived", "NONE", "OoPs", "-u-m--"});
		// Same attributes, another type: only the queries without a type test see it.
		MakeEvent(events, {"Impostor", "PT5M", "OOPS", "-U-M--", "text/plain"});
		MakeEvent(events, {"Untyped", "PT5M", "OOPS", "-U-M--", nullptr});
	}
};

using Names = std::set<std::string>;

TEST_P(QueryTest, TheSystemsOwnPredicates)
{
	struct Case {
		const char* predicate;
		Names expected;
	};
	char extdPredicate[128];
	// Every event made here has "--" in its Extd value, so this pattern matches them all and the
	// type test alone keeps out Impostor and Untyped.
	snprintf(extdPredicate, sizeof(extdPredicate), "((EVENT:Extd=='*--*')&&(BEOS:TYPE=='%s'))",
		kEventType);
	// "=*" asks whether the attribute exists, which leaves out NoAlarm. "!=" needs the attribute
	// as well: the alarm test against none in any case drops Birthday (None), Archived (NONE) and
	// also NoAlarm, leaving four names. A bare word compares exactly, so None finds Birthday but
	// not Archived.
	const Case cases[] = {
		{"((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))",
			{"Dentist", "Birthday", "Standup", "Lunch", "Gym", "Archived"}},
		{"((EVENT:Warn=*)&&(BEOS:TYPE=='text/x-Orvane'))",
			{"Dentist", "Birthday", "Standup", "Lunch", "Gym", "Archived"}},
		{"((EVENT:Warn=='[oO][oO][pP][sS]')&&(BEOS:TYPE=='text/x-Orvane'))",
			{"Dentist", "Lunch", "Archived"}},
		{"((EVENT:Alarm!='[nN][oO][nN][eE]')&&(BEOS:TYPE=='text/x-Orvane'))",
			{"Dentist", "Standup", "Lunch", "Gym"}},
		{"((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Orvane'))", {"Birthday"}},
		{"((EVENT:Alarm=Rule)&&(BEOS:TYPE=='text/x-Orvane'))", {"Standup"}},
		{"EVENT:Extd=='-U*'", {"Dentist", "Lunch", "Impostor", "Untyped"}},
		{"EVENT:Extd=='*M*'", {"Dentist", "Standup", "Impostor", "Untyped"}},
		{extdPredicate,
			{"Dentist", "Birthday", "Standup", "Lunch", "Gym", "NoAlarm", "Archived"}},
	};
	for (const Case& test : cases)
		EXPECT_EQ(test.expected, Query(test.predicate)) << test.predicate;
}

TEST_P(QueryTest, LanguageForms)
{
	struct Case {
		const char* predicate;
		Names expected;
	};
	// "!" binds to the parenthesis after it and not to the whole "&&". "?" stands for exactly one
	// character: PT?M takes PT5M but not PT15M. "[^o]*" drops only Lunch, as its oops is the one
	// warning with a small o in front. An escaped asterisk is a plain character, which no alarm
	// contains. For "<'PT'", None and NONE sort before PT, while PT5M is longer than its prefix
	// and Rule begins with a later letter, so both sort after.
	const Case cases[] = {
		// Quoting styles and spacing.
		{"BEOS:TYPE == \"text/plain\"", {"Impostor"}},
		{" ( EVENT:Alarm == 'PT5M' ) && ( BEOS:TYPE == text/x-Orvane ) ", {"Gym"}},
		// Negation reaches only files that have the attribute.
		{"!(EVENT:Alarm=='PT5M')&&(BEOS:TYPE=='text/x-Orvane')",
			{"Dentist", "Birthday", "Standup", "Lunch", "Archived"}},
		{"(EVENT:Alarm==Rule)||(EVENT:Alarm==None)", {"Birthday", "Standup"}},
		// ? and classes with ranges and complements.
		{"EVENT:Alarm=='PT?M'", {"Gym", "Impostor", "Untyped"}},
		{"EVENT:Alarm=='PT[0-9]*'", {"Dentist", "Lunch", "Gym", "Impostor", "Untyped"}},
		{"(EVENT:Warn=='[^o]*')&&(BEOS:TYPE=='text/x-Orvane')",
			{"Dentist", "Birthday", "Standup", "Gym", "Archived"}},
		{"EVENT:Alarm=='\\*'", {}},
		// Case matters without a class.
		{"EVENT:Warn=='oops'", {"Lunch"}},
		// Ordering on strings.
		{"(EVENT:Alarm<'PT')&&(BEOS:TYPE=='text/x-Orvane')", {"Birthday", "Archived"}},
		// Time attributes compare as numbers.
		{"(EVENT:tStart>=1236675600)&&(name==Gym)", {"Gym"}},
		{"(EVENT:tStart<1236675600)&&(BEOS:TYPE=='text/x-Orvane')", {}},
		// The file's name, by the default index.
		{"name==Lunch", {"Lunch"}},
		{"name=='*i*'", {"Dentist", "Birthday", "Archived"}},
		{"name=='[A-C]*'", {"Birthday", "Archived"}},
	};
	for (const Case& test : cases)
		EXPECT_EQ(test.expected, Query(test.predicate)) << test.predicate;
}

// The generator gives the two runs readable name endings in place of 0 and 1; gtest requires such
// names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Indexes, QueryTest, testing::Values(false, true),
	[](const testing::TestParamInfo<bool>& info) {
		return info.param ? std::string("EditorIndexes") : std::string("DefaultIndexes");
	});

TEST(QueryErrors, MalformedPredicatesAreBadValue)
{
	const char* cases[] = {
		"",
		"   ",
		"(",
		")",
		"((EVENT:Alarm=*)",
		"(EVENT:Alarm=*))",
		"EVENT:Alarm",
		"EVENT:Alarm==",
		"==None",
		"EVENT:Alarm=='None",
		"EVENT:Alarm==\"None",
		"a==1 &&",
		"&& a==1",
		"a==1 || || b==2",
		"a==1 b==2",
		"a=='[abc'",
		"a=='abc\\'",
		"!",
		"()",
	};
	for (const char* predicate : cases) {
		// Starts as B_OK so that a status left unset would fail the check.
		status_t status = B_OK;
		// Passing the status keeps Query from reporting the expected failure itself. Its loop must
		// also end at once on a query whose fetch failed.
		Query(predicate, &status);
		EXPECT_EQ(B_BAD_VALUE, status) << "'" << predicate << "'";
	}
	// The parentheses balance, so only their depth is at fault: nesting has to be limited, as a
	// parser that recursed once per level without a bound could run out of stack.
	std::string deep(5000, '(');
	deep += "a==1" + std::string(5000, ')');
	status_t status = B_OK;
	Query(deep.c_str(), &status);
	EXPECT_EQ(B_BAD_VALUE, status);
	// Long runs of "!" need a limit too, although no parenthesis is opened.
	std::string negations(100000, '!');
	negations += "a==1";
	Query(negations.c_str(), &status);
	EXPECT_EQ(B_BAD_VALUE, status);
}

TEST(QueryErrors, UsageOrder)
{
	BQuery query;
	entry_ref ref;
	// Fetch needs both a predicate and a volume; each of the two early calls lacks at least one of
	// them.
	EXPECT_EQ(B_NO_INIT, query.Fetch());
	EXPECT_EQ(B_BAD_VALUE, query.SetPredicate(nullptr));
	ASSERT_EQ(B_OK, query.SetPredicate("name==x"));
	EXPECT_EQ(B_NO_INIT, query.Fetch());
	BVolume volume;
	ASSERT_EQ(B_OK, BVolumeRoster().GetBootVolume(&volume));
	ASSERT_EQ(B_OK, query.SetVolume(&volume));
	ASSERT_EQ(B_OK, query.Fetch());
	// After a successful fetch the query is fixed: neither a second Fetch nor a new predicate is
	// accepted until Clear.
	EXPECT_EQ(B_NOT_ALLOWED, query.Fetch());
	EXPECT_EQ(B_NOT_ALLOWED, query.SetPredicate("name==y"));
	// An empty answer is a successful fetch followed by B_ENTRY_NOT_FOUND, the same way an
	// iteration ends.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, query.GetNextRef(&ref));
	ASSERT_EQ(B_OK, query.Clear());
	ASSERT_EQ(B_OK, query.SetPredicate("name==y"));
	ASSERT_EQ(B_OK, query.SetVolume(&volume));
	EXPECT_EQ(B_OK, query.Fetch());
}

// The index may be behind the files; answers never are.
class StaleIndexTest : public testing::Test {
protected:
	void SetUp() override
	{
		MakeEditorIndexes();
		MakeEvent("/boot/home/events", {"Dentist", "PT15M", "OOPS", "-U-M--"});
		MakeEvent("/boot/home/events", {"Lunch", "PT1H", "next", "-u-m--"});
	}

	// Matches oops in any letter case, so at the start it finds Dentist and not Lunch, whose
	// warning is next.
	const char* fWarned = "((EVENT:Warn=='[oO][oO][pP][sS]')&&(BEOS:TYPE=='text/x-Orvane'))";
};

TEST_F(StaleIndexTest, FileDeletedBehindTheLayersBack)
{
	// Asking first shows that the index knows the file, so the empty answer below comes from
	// noticing the deletion.
	ASSERT_EQ(Names({"Dentist"}), Query(fWarned));
	// HostPath gives the path for plain system calls; unlink on it removes the file without
	// telling the layer.
	ASSERT_EQ(0, unlink(layer::HostPath("/boot/home/events/Dentist").c_str()));
	EXPECT_EQ(Names(), Query(fWarned));
}

TEST_F(StaleIndexTest, AttributeChangedByAnotherTool)
{
	std::string host = layer::HostPath("/boot/home/events/Dentist");
	// On the host, an attribute is kept under a "user." prefix, and its value begins with the four
	// letters of the type code. Here CSTR is followed by next, and sizeof adds the terminating
	// zero: 9 bytes in all.
	const char calm[] = "CSTRnext";
	ASSERT_EQ(0, setxattr(host.c_str(), "user.EVENT:Warn", calm, sizeof(calm), 0));
	EXPECT_EQ(Names(), Query(fWarned));
	// The type removed outside: no longer an event.
	ASSERT_EQ(0, removexattr(layer::HostPath("/boot/home/events/Lunch").c_str(),
		"user.BEOS:TYPE"));
	// Both files still have an alarm, so Lunch is missing only because its type is gone.
	EXPECT_EQ(Names({"Dentist"}), Query("((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))"));
}

TEST_F(StaleIndexTest, FileMovedOutsideIsNotReportedAtItsOldPlace)
{
	ASSERT_EQ(B_OK, create_directory("/boot/home/archive", 0755));
	ASSERT_EQ(0, rename(layer::HostPath("/boot/home/events/Dentist").c_str(),
		layer::HostPath("/boot/home/archive/Dentist").c_str()));
	// The file still exists and still matches, but its new folder has not been read in, and the
	// old path must not be reported.
	EXPECT_EQ(Paths(), QueryPaths(fWarned));
	// A rebuild finds it where it is now.
	int64 files = 0;
	ASSERT_EQ(B_OK, layer::RebuildIndex(dev_for_path("/boot"), nullptr, &files));
	// Folders are counted as well: the two events and the folders events and archive already make
	// four. A lower bound leaves room for other entries on the volume.
	EXPECT_GE(files, 4);
	EXPECT_EQ(Paths({"/boot/home/archive/Dentist"}), QueryPaths(fWarned));
}

// A desktop file manager renames a file behind the layer's back: the query that finds it
// gone reads in the files of its folder changed since, so the next one finds it there.
TEST_F(StaleIndexTest, FileRenamedBehindTheLayersBackIsFoundUnderItsNewName)
{
	// The second round renames the file back, so both ways of reading a query go through the same
	// repair on the same file.
	for (bool streamed : {false, true}) {
		SCOPED_TRACE(streamed ? "matches streamed" : "fetched");
		const std::string from = streamed ? "Dentist (moved)" : "Dentist";
		const std::string to = streamed ? "Dentist" : "Dentist (moved)";
		auto found = [&] {
			if (!streamed)
				return Query(fWarned);
			BQuery query;
			BVolume volume;
			BVolumeRoster().GetBootVolume(&volume);
			query.SetVolume(&volume);
			query.SetPredicate(fWarned);
			Names names;
			// FetchMatches is given a query with volume and predicate set but not fetched, and
			// calls the lambda for each match; the leaf of the match's path makes the result
			// comparable with that of Query.
			EXPECT_EQ(B_OK, layer::FetchMatches(&query, {"EVENT:Alarm"},
				[&](const layer::QueryMatch& match) {
					names.insert(BPath(match.path.c_str()).Leaf());
				}));
			return names;
		};
		ASSERT_EQ(Names({from}), found());
		ASSERT_EQ(0, rename(layer::HostPath("/boot/home/events/" + from).c_str(),
			layer::HostPath("/boot/home/events/" + to).c_str()));
		// The first query after the rename finds the old name gone and gives nothing, but brings
		// the index up to date. The second sees the new name, and the third shows that it stays.
		EXPECT_EQ(Names(), found());
		EXPECT_EQ(Names({to}), found());
		EXPECT_EQ(Names({to}), found());
	}
}

// Many files removed behind the layer's back leave the index with the query that finds
// them gone, in one commit, and the next query has nothing more to do.
TEST_F(StaleIndexTest, ManyFilesDeletedBehindTheLayersBackLeaveInOneCommit)
{
	// Stamps trusted at once: a query reads in no file merely because its stamp came of age.
	layer::SetIndexStampMargin(0);
	// The temporary string lives until the end of the whole call, so the pointer held in the spec
	// stays valid while MakeEvent runs.
	for (int i = 0; i < 50; i++)
		MakeEvent("/boot/home/events", {("Old " + std::to_string(i)).c_str(), "PT5M", "OOPS", "-u-m--"});
	// The 50 new files and Dentist. Lunch does not match.
	ASSERT_EQ(Query(fWarned).size(), 51u);
	for (int i = 0; i < 50; i++) {
		ASSERT_EQ(0, unlink(layer::HostPath("/boot/home/events/Old " + std::to_string(i)).c_str()));
	}
	// The counter keeps running, so only the difference across a query says anything.
	uint64 before = layer::IndexCommitCount();
	EXPECT_EQ(Names({"Dentist"}), Query(fWarned));
	EXPECT_EQ(layer::IndexCommitCount() - before, 1u);
	before = layer::IndexCommitCount();
	EXPECT_EQ(Names({"Dentist"}), Query(fWarned));
	EXPECT_EQ(layer::IndexCommitCount() - before, 0u);
	layer::SetIndexStampMargin(-1);
}

TEST_F(StaleIndexTest, FileMovedAndRenamedThroughTheLayer)
{
	BEntry entry("/boot/home/events/Dentist");
	ASSERT_EQ(B_OK, create_directory("/boot/home/archive/2009", 0755));
	BDirectory archive("/boot/home/archive/2009");
	// Moves and renames in one step; the index must take over the new folder and the new leaf
	// together.
	ASSERT_EQ(B_OK, entry.MoveTo(&archive, "Dentist again"));
	EXPECT_EQ(Paths({"/boot/home/archive/2009/Dentist again"}), QueryPaths(fWarned));

	// A whole folder moved: everything below it moves in the index.
	BEntry folder("/boot/home/archive");
	ASSERT_EQ(B_OK, folder.Rename("/boot/home/attic"));
	EXPECT_EQ(Names({"Dentist again"}), Query(fWarned));
	// This predicate tests the name alone, so the path shows that entries two levels below the
	// renamed folder were moved as well.
	EXPECT_EQ(Paths({"/boot/home/attic/2009/Dentist again"}), QueryPaths("name=='Dentist again'"));
}

TEST_F(StaleIndexTest, ChangesThroughTheLayerAreSeenAtOnce)
{
	BNode lunch("/boot/home/events/Lunch");
	// The 5 bytes are OOPS and its zero. No rebuild or waiting lies between the write and the
	// query.
	ASSERT_EQ(5, lunch.WriteAttr("EVENT:Warn", B_STRING_TYPE, 0, "OOPS", 5));
	EXPECT_EQ(Names({"Dentist", "Lunch"}), Query(fWarned));
	ASSERT_EQ(B_OK, lunch.RemoveAttr("EVENT:Warn"));
	BEntry dentist("/boot/home/events/Dentist");
	ASSERT_EQ(B_OK, dentist.Remove());
	EXPECT_EQ(Names(), Query(fWarned));
	// Asks by name too, so that the removed file is gone from the name index and not just from the
	// attribute test.
	EXPECT_EQ(Names(), Query("name==Dentist"));
}

TEST(QueryIndexes, CreateListStatAndRemove)
{
	dev_t boot = dev_for_path("/boot");
	// Needs a volume without this index; one left over from another test would give B_FILE_EXISTS
	// here.
	ASSERT_EQ(B_OK, fs_create_index(boot, "EVENT:Alarm", B_STRING_TYPE, 0));
	EXPECT_EQ(B_FILE_EXISTS, fs_create_index(boot, "EVENT:Alarm", B_STRING_TYPE, 0));
	// The type index exists by default, without any call to make it.
	EXPECT_EQ(B_FILE_EXISTS, fs_create_index(boot, "BEOS:TYPE", B_STRING_TYPE, 0));
	index_info info;
	ASSERT_EQ(B_OK, fs_stat_index(boot, "EVENT:Alarm", &info));
	EXPECT_EQ(uint32(B_STRING_TYPE), info.type);
	EXPECT_EQ(orv_test::kTestNow, info.creation_time);

	std::set<std::string> names;
	DIR* dir = fs_open_index_dir(boot);
	ASSERT_NE(nullptr, dir);
	while (struct dirent* entry = fs_read_index_dir(dir))
		names.insert(entry->d_name);
	EXPECT_EQ(0, fs_close_index_dir(dir));
	// The listing must hold the four default indexes and the new one and nothing else, so entries
	// for "." and ".." would fail here.
	EXPECT_EQ(std::set<std::string>({"BEOS:TYPE", "EVENT:Alarm", "last_modified", "name", "size"}),
		names);

	EXPECT_EQ(B_OK, fs_remove_index(boot, "EVENT:Alarm"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fs_remove_index(boot, "EVENT:Alarm"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fs_stat_index(boot, "EVENT:Alarm", &info));
	EXPECT_EQ(B_BAD_VALUE, fs_create_index(boot, "", B_STRING_TYPE, 0));
}

TEST(QueryIndexes, IndexMadeLaterCoversFilesWrittenBefore)
{
	// Written before the index exists and without a type, so the Extd value alone can lead to the
	// file.
	MakeEvent("/boot/home/events", {"Dentist", "PT15M", "OOPS", "-U-M--", nullptr});
	dev_t boot = dev_for_path("/boot");
	ASSERT_EQ(B_OK, fs_create_index(boot, "EVENT:Extd", B_STRING_TYPE, 0));
	EXPECT_EQ(Names({"Dentist"}), Query("EVENT:Extd=='-U*'"));
}

}  // namespace

namespace {

// Large answers are checked on several threads; stale candidates must drop out all the same.
TEST(QueryLarge, ManyCandidatesCheckedTogether)
{
	const int kFiles = 3000;
	ASSERT_EQ(B_OK, create_directory("/boot/home/many", 0755));
	std::string folder = layer::HostPath("/boot/home/many");
	// The four letters of the MIME string type code come first, then the value; sizeof takes in
	// the terminating zero.
	const char type[] = "MIMStext/x-Orvane";
	// Files and attributes are made straight on the host, so the index learns of them only from
	// the rebuild below.
	for (int i = 0; i < kFiles; i++) {
		std::string path = folder + "/e" + std::to_string(i);
		FILE* file = fopen(path.c_str(), "w");
		ASSERT_NE(nullptr, file);
		fclose(file);
		ASSERT_EQ(0, setxattr(path.c_str(), "user.BEOS:TYPE", type, sizeof(type), 0));
	}
	int64 files = 0;
	ASSERT_EQ(B_OK, layer::RebuildIndex(dev_for_path("/boot"), "/boot/home/many", &files));
	// The extra one is the folder itself.
	EXPECT_EQ(kFiles + 1, files);
	std::set<std::string> expected;
	const char other[] = "MIMStext/plain";
	// These changes come after the rebuild, so the index still lists all 3000 files with the old
	// type. The test for 7 goes first: 77 is a multiple of both and is deleted, not retyped. That
	// makes 429 files deleted and 234 retyped, leaving 2337 expected.
	for (int i = 0; i < kFiles; i++) {
		std::string path = folder + "/e" + std::to_string(i);
		if (i % 7 == 0)
			ASSERT_EQ(0, unlink(path.c_str()));
		else if (i % 11 == 0)
			ASSERT_EQ(0, setxattr(path.c_str(), "user.BEOS:TYPE", other, sizeof(other), 0));
		else
			expected.insert("e" + std::to_string(i));
	}
	BQuery query;
	ASSERT_EQ(B_OK, FetchOnBoot(query, "BEOS:TYPE=='text/x-Orvane'"));
	// The count is taken before any entry is read and must already leave out the stale candidates.
	EXPECT_EQ(int32(expected.size()), query.CountEntries());
	std::set<std::string> found;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		found.insert(ref.name);
	EXPECT_EQ(expected, found);
	// The loop above ran to the end, so the next read succeeds only if Rewind really starts over.
	// Which entry comes first is not fixed, so the check asks only whether it is an expected one.
	ASSERT_EQ(B_OK, query.Rewind());
	ASSERT_EQ(B_OK, query.GetNextRef(&ref));
	EXPECT_EQ(1u, expected.count(ref.name));
}

}  // namespace
