// A save killed at every step of the storage layer: the event keeps all its old values or
// holds all the new ones, never a mix, and the index finds what the file holds.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Directory.h"
#include "Entry.h"
#include "EventFile.h"
#include "EventFiles.h"
#include "EventSaving.h"
#include "LayerTesting.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Query.h"
#include "TestEnv.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"

using orv_test::LocalTime;

namespace {

const char kEvent[] = "/boot/home/events/Dentist";

// What a child did: killed at the fault, or the status of its save.
struct Outcome {
	bool killed = false;
	status_t status = B_ERROR;
};

Outcome SaveInChild(const char* fault, const EventSaveData& data)
{
	int ends[2];
	EXPECT_EQ(0, pipe(ends));
	pid_t child = fork();
	if (child == 0) {
		close(ends[0]);
		layer::SetFault(fault);
		status_t status = SaveEventReplacing(kEvent, data);
		ssize_t written = write(ends[1], &status, sizeof(status));
		_exit(written == ssize_t(sizeof(status)) ? 0 : 1);
	}
	close(ends[1]);
	Outcome outcome;
	if (read(ends[0], &outcome.status, sizeof(outcome.status)) != ssize_t(sizeof(outcome.status)))
		outcome.status = B_ERROR;
	close(ends[0]);
	int wait = 0;
	EXPECT_EQ(child, waitpid(child, &wait, 0));
	outcome.killed = WIFSIGNALED(wait) && WTERMSIG(wait) == SIGKILL;
	return outcome;
}

std::set<std::string> Found(const char* predicate)
{
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	std::set<std::string> found;
	entry_ref ref;
	if (query.Fetch() == B_OK) {
		while (query.GetNextRef(&ref) == B_OK)
			found.insert(ref.Path());
	}
	return found;
}

std::string Text(const char* name)
{
	BNode node(kEvent);
	std::string text;
	return ReadTextAttr(&node, name, &text) == B_OK ? text : "(missing)";
}

time_t Time(const char* name)
{
	BNode node(kEvent);
	time_t moment;
	return ReadTimeAttr(&node, name, &moment) == B_OK ? moment : time_t(-1);
}

class EventSavingTest : public testing::TestWithParam<const char*> {
protected:
	void SetUp() override
	{
		dev_t boot = dev_for_path("/boot");
		ASSERT_EQ(B_OK, fs_create_index(boot, E_ALARM, B_STRING_TYPE, 0));
		orv_test::MakeEvent({.name = "Dentist", .alarm = "PT5M", .start = kOldStart,
			.nextAlarm = kOldStart - 300, .warn = "next"});
		BNode node(kEvent);
		ASSERT_EQ(node.WriteAttr("keep:note", B_STRING_TYPE, 0, "mine", 5), 5);
	}

	void TearDown() override { layer::SetFault(nullptr); }

	static EventSaveData NewValues()
	{
		EventSaveData data;
		data.summary = "Dentist again";
		data.alarm = "PT15M";
		data.start = data.end = kNewStart;
		data.alarmState = 2;
		// Made at an export before this first save: saved with the rest.
		data.uid = "20100320T100000Z-1@orvane";
		return data;
	}

	// All old or all new in the file, the type and the other attributes kept, and the
	// index agreeing with the file.
	static void ExpectOldOrNew()
	{
		const bool fresh = Text(E_ALARM) == "PT15M";
		EXPECT_EQ(Text(E_UID), fresh ? "20100320T100000Z-1@orvane" : "(missing)");
		if (fresh) {
			EXPECT_EQ(Text(E_SUMMARY), "Dentist again");
			EXPECT_EQ(Time(E_STIME), kNewStart);
			EXPECT_EQ(Time(E_NEXTA), kNewStart - 900);
		} else {
			EXPECT_EQ(Text(E_ALARM), "PT5M");
			EXPECT_EQ(Text(E_SUMMARY), "Dentist");
			EXPECT_EQ(Time(E_STIME), kOldStart);
			EXPECT_EQ(Time(E_NEXTA), kOldStart - 300);
		}
		EXPECT_EQ(Text(E_WARN), "next");
		EXPECT_EQ(Text("keep:note"), "mine");
		BNode node(kEvent);
		char type[B_MIME_TYPE_LENGTH] = "";
		BNodeInfo(&node).GetType(type);
		EXPECT_STREQ(type, "text/x-Orvane");
		EXPECT_EQ(Found("EVENT:Alarm=='PT15M'").count(kEvent), fresh ? 1u : 0u)
			<< "the index does not follow the file";
		EXPECT_EQ(Found("EVENT:Alarm=='PT5M'").count(kEvent), fresh ? 0u : 1u)
			<< "the index does not follow the file";
	}

	static inline const time_t kOldStart = LocalTime(2010, 1, 1, 8, 0);
	static inline const time_t kNewStart = LocalTime(2010, 3, 20, 10, 0);
};

}  // namespace

TEST_P(EventSavingTest, AKilledSaveLeavesTheOldEventOrTheNewOneWhole)
{
	Outcome outcome = SaveInChild(GetParam(), NewValues());
	ASSERT_TRUE(outcome.killed) << "the save never reached " << GetParam() << " (status "
		<< outcome.status << ")";
	ExpectOldOrNew();
	// What the watcher judges: this one event, never a temporary the save left beside it.
	size_t events = 0;
	for (const std::string& path : Found("((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))"))
		events += IsUserEventPath(path.c_str()) ? 1 : 0;
	EXPECT_EQ(events, 1u);
	// The next save goes through as if nothing had happened.
	EventSaveData data = NewValues();
	ASSERT_EQ(SaveEventReplacing(kEvent, data), B_OK);
	ExpectOldOrNew();
	EXPECT_EQ(Text(E_ALARM), "PT15M");
}

// The index cannot take the save (a full disk): the save says so, the old event is whole
// in its place and found, and nothing is left beside it.
TEST_F(EventSavingTest, ASaveTheIndexCannotTakeLeavesTheOldEvent)
{
	Outcome outcome = SaveInChild("full", NewValues());
	ASSERT_FALSE(outcome.killed);
	EXPECT_EQ(outcome.status, B_DEVICE_FULL) << strerror_b(outcome.status);
	EXPECT_EQ(Text(E_ALARM), "PT5M");
	ExpectOldOrNew();
	BDirectory folder("/boot/home/events");
	EXPECT_EQ(folder.CountEntries(), 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, EventSavingTest,
	testing::Values("attr-before", "attr-after", "index-commit", "move-after",
		"group-committed", "old-removed"),
	[](const testing::TestParamInfo<const char*>& info) {
		std::string name = info.param;
		for (char& c : name) {
			if (c == '-')
				c = '_';
		}
		return name;
	});
