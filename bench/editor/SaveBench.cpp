// Saving one event through the editor's view against the floor of the same attribute writes
// made with bare host calls (setxattr on the host file, no index) and with the layer's own
// writes (index updates included; one by one, and as one group with one commit, the least an
// indexed save needs), all in the same run on the same folder, which holds as many other
// events as asked (a save must not cost more in a full ~/events). The sync share is one fsync
// of the floor's file at the end of each round: what a save that syncs its file pays on top.
//   editor_save_bench [rounds] [other events]
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "Application.h"
#include "AttributeBatch.h"
#include "BootNamespace.h"
#include "Directory.h"
#include "Entry.h"
#include "EventApp.h"
#include "EventFile.h"
#include "TypeConstants.h"
#include "EventView.h"
#include "EventWindow.h"
#include "File.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "Message.h"
#include "NodeInfo.h"
#include "TextControl.h"

using Clock = std::chrono::steady_clock;

using bench::Micros;
using bench::Median;

namespace {

struct Value {
	std::string name;
	type_code type;
	std::string bytes;
};

Value Text(const char* name, const std::string& text)
{
	return {name, B_STRING_TYPE, text + std::string(1, '\0')};
}

Value Time(const char* name, int32 moment)
{
	return {name, B_TIME_TYPE, std::string(reinterpret_cast<const char*>(&moment), 4)};
}

// The values one save writes: nine texts, three times, and the two the file carries.
std::vector<Value> SaveValues(int round)
{
	return {Text(E_SUMMARY, "Dentist " + std::to_string(round)),
		Text(E_DESCRIPTION, "Bring the card"), Text(E_LOCATION, "Main Street 3"),
		Text(E_CATEGORIE, "Health"), Text(E_GROUP, "Private"), Text(E_ALARM, "PT15M"),
		Text(E_EXTD, "-u-m--"), Time(E_STIME, 1268989200 + round),
		Time(E_ETIME, 1268989200 + round), Time(E_NEXTA, 1268988300 + round),
		Text("BEOS:TYPE", "text/x-Orvane"), Text(E_WARN, "next")};
}

// A window on a new event file with the alarm chosen and the form filled.
TEventWindow* OpenEvent(TEventApp* app, const char* path, const char* alarmValue)
{
	{
		BFile event(path, B_READ_WRITE | B_CREATE_FILE);
		BNodeInfo(&event).SetType(EVENT_MIME_TYPE);
		WriteTextAttr(&event, E_WARN, "next");
	}
	entry_ref ref;
	get_ref_for_path(path, &ref);
	TEventWindow* window = app->NewWindow(&ref);
	layer::SyncWindow(window);
	window->Lock();
	TEventView* view = window->View();
	BMessage alarm(kMsgAlarmItem);
	alarm.AddString("AlarmMin", alarmValue);
	view->MessageReceived(&alarm);
	view->SetField(FIELD_LOCATION, "Main Street 3", true);
	view->SetField(FIELD_GROUP, "Private", true);
	view->SetField(FIELD_CATEGORY, "Health", true);
	window->Unlock();
	return window;
}

}  // namespace

int main(int argc, char** argv)
{
	int rounds = argc > 1 ? atoi(argv[1]) : 300;
	int others = argc > 2 ? atoi(argv[2]) : 2000;
	std::string root = (std::filesystem::temp_directory_path() / "orv-save-bench-XXXXXX").string();
	if (mkdtemp(root.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	layer::SetBootRoot(root.c_str());
	layer::UseHeadlessDisplay();
	create_directory("/boot/home/events", 0755);
	{
		layer::AttributeBatch batch;
		for (int i = 0; i < others; i++) {
			std::string path = "/boot/home/events/Other " + std::to_string(i);
			BFile other(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
			BNodeInfo(&other).SetType(EVENT_MIME_TYPE);
			WriteTextAttr(&other, E_SUMMARY, path.c_str() + 18);
			WriteTextAttr(&other, E_ALARM, "None");
		}
	}

	// The floor by bare host calls, on a file of its own in the same folder.
	const char* barePath = "/boot/home/events/Bare";
	BFile(barePath, B_READ_WRITE | B_CREATE_FILE);
	std::string bareHost = layer::HostPath(barePath);
	// The layer's writes, with the index following each, and in one group.
	const char* layerPath = "/boot/home/events/Layer";
	BFile(layerPath, B_READ_WRITE | B_CREATE_FILE);
	const char* groupPath = "/boot/home/events/Group";
	BFile(groupPath, B_READ_WRITE | B_CREATE_FILE);

	auto* app = new TEventApp;
	TEventWindow* window = OpenEvent(app, "/boot/home/events/Dentist", "PT15M");
	TEventView* view = window->View();
	// A yearly rule, whose next occurrence takes the longest search.
	TEventWindow* ruleWindow = OpenEvent(app, "/boot/home/events/Birthday", "Rule");
	TEventView* ruleView = ruleWindow->View();
	ruleWindow->Lock();
	ruleView->GetNewRuleText("YM1 2 D1 15 10:00  #");
	ruleWindow->Unlock();

	std::vector<double> bare, syncs, layered, grouped, saves, ruleSaves;
	uint64 saveCommits = 0;
	int failures = 0;
	for (int round = 0; round < rounds; round++) {
		std::vector<Value> values = SaveValues(round);
		auto start = Clock::now();
		for (const Value& value : values) {
			std::string raw = "    " + value.bytes;  // the type code before the bytes
			for (int i = 0; i < 4; i++)
				raw[size_t(i)] = char(value.type >> (24 - 8 * i));
			if (setxattr(bareHost.c_str(), ("user." + value.name).c_str(), raw.data(),
					raw.size(), 0) != 0)
				failures++;
		}
		bare.push_back(Micros(Clock::now() - start));

		start = Clock::now();
		{
			layer::AttributeBatch batch;
			BNode node(groupPath);
			for (const Value& value : values) {
				if (node.WriteAttr(value.name.c_str(), value.type, 0, value.bytes.data(),
						value.bytes.size()) < 0)
					failures++;
			}
			if (batch.Commit() != B_OK)
				failures++;
		}
		grouped.push_back(Micros(Clock::now() - start));

		start = Clock::now();
		BNode node(layerPath);
		for (const Value& value : values) {
			if (node.WriteAttr(value.name.c_str(), value.type, 0, value.bytes.data(),
					value.bytes.size()) < 0)
				failures++;
		}
		layered.push_back(Micros(Clock::now() - start));

		window->Lock();
		std::string summary = "Dentist " + std::to_string(round);
		view->SetField(FIELD_SUMMARY, summary.c_str(), true);
		const uint64 commitsBefore = layer::IndexCommitCount();
		start = Clock::now();
		if (!view->Save())
			failures++;
		saves.push_back(Micros(Clock::now() - start));
		saveCommits += layer::IndexCommitCount() - commitsBefore;
		window->Unlock();

		ruleWindow->Lock();
		ruleView->SetField(FIELD_SUMMARY, summary.c_str(), true);
		start = Clock::now();
		if (!ruleView->Save())
			failures++;
		ruleSaves.push_back(Micros(Clock::now() - start));
		ruleWindow->Unlock();

		// Last in the round: a sync makes the file system finish its journal, which the
		// sides after it would otherwise wait for.
		int fd = open(bareHost.c_str(), O_RDONLY | O_CLOEXEC);
		start = Clock::now();
		if (fd < 0 || fsync(fd) != 0)
			failures++;
		syncs.push_back(Micros(Clock::now() - start));
		if (fd >= 0)
			close(fd);
	}
	double floor = Median(bare);
	printf("one event in a folder of %d others, %d rounds, medians:\n", others, rounds);
	printf("  bare host writes (%zu setxattr)  %8.1f us\n", SaveValues(0).size(), floor);
	printf("  sync share (one fsync a round)   %8.1f us\n", Median(syncs));
	printf("  layer writes with the index      %8.1f us  (%.2fx the floor)\n", Median(layered),
		Median(layered) / floor);
	printf("  the same in one group            %8.1f us  (%.2fx the floor)\n", Median(grouped),
		Median(grouped) / floor);
	printf("  the editor's save                %8.1f us  (%.2fx the floor, %.2fx the group)\n",
		Median(saves), Median(saves) / floor, Median(saves) / Median(grouped));
	printf("  the same and the sync share      %8.1f us  (%.2fx the floor)\n",
		Median(saves) + Median(syncs), (Median(saves) + Median(syncs)) / floor);
	printf("  index commits per save           %8.1f\n", double(saveCommits) / rounds);
	printf("  the same, a yearly rule event    %8.1f us  (%.2fx the floor)\n", Median(ruleSaves),
		Median(ruleSaves) / floor);
	if (failures > 0)
		printf("  %d writes or saves failed\n", failures);

	for (BWindow* each : {static_cast<BWindow*>(window), static_cast<BWindow*>(ruleWindow)}) {
		each->Lock();
		each->Quit();
	}
	delete app;
	std::filesystem::remove_all(root);
	return failures > 0 ? 1 : 0;
}
