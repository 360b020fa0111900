// Writes the pictures of the documentation: the panel with Tesvar's replicant
// (panel.png) and the replicant's popup menu (popup.png), made by the programs themselves
// in a hermetic /boot root on the fixed test clock.
//   orv-doc-shots <build folder> <output folder>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "EventFiles.h"
#include "LayerTesting.h"
#include "PanelTestSupport.h"
#include "TestEnv.h"
#include "WatcherTestSupport.h"

namespace orv_test {

namespace {
std::string sRoot;
std::string sBinary;
}

// Both accessors hand out what main has stored, so main has to fill sRoot and sBinary before it
// calls a helper that needs the boot root or the build folder. Until then they return empty
// strings.
const std::string& BootRoot()
{
	return sRoot;
}

std::string BinaryDir()
{
	return sBinary;
}

}  // namespace orv_test

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: %s <build folder> <output folder>\n", argv[0]);
		return 2;
	}
	namespace fs = std::filesystem;
	std::string pattern = (fs::temp_directory_path() / "orvane-shots-XXXXXX").string();
	// mkdtemp creates the folder and writes the final name over the X's in place, so from here on
	// pattern holds the real path. That is why it needs the writable buffer of data().
	if (mkdtemp(pattern.data()) == nullptr)
		return 1;
	orv_test::sRoot = pattern;
	orv_test::sBinary = argv[1];
	// Made absolute because the popup's path travels to the panel in a message, and a relative one
	// would be resolved against the working directory of whoever opens it.
	std::string out = fs::absolute(argv[2]).string();
	layer::SetTimeZone(orv_test::kTestZone);
	layer::SetFixedClock(orv_test::kTestNow);
	layer::SetBootRoot(pattern.c_str());

	// The result stays 1 until the last picture is written. The inner block makes the panel and
	// Tesvar objects go out of scope before remove_all deletes the boot root they work in.
	int result = 1;
	{
		watcher_test::InstallStandIns();
		watcher_test::InstallWatcher();
		using orv_test::LocalTime;
		orv_test::MakeEvent({.name = "Dentist", .alarm = "PT15M",
			.start = LocalTime(2009, 3, 10, 11, 30)});
		orv_test::MakeEvent({.name = "Team meeting", .alarm = "PT30M",
			.start = LocalTime(2009, 3, 10, 14, 0)});
		orv_test::MakeEvent({.name = "Birthday Anna", .alarm = "PT1H",
			.start = LocalTime(2009, 3, 11, 8, 0)});
		panel_test::Panel panel;
		panel_test::Child tesvar(panel_test::Program("Tesvar"));
		if (panel.Ready() && tesvar.Wait() == 0
			&& panel_test::WritePanelPNG(out + "/panel.png") == B_OK) {
			BMessage press(deskbar::kItemPress), reply;
			press.AddString("name", "Tesvar");
			// 2 is the secondary mouse button, the one that brings up the popup menu.
			press.AddInt32("buttons", 2);
			BMessage shot(deskbar::kWriteImage);
			shot.AddString("path", (out + "/popup.png").c_str());
			shot.AddBool("menu", true);
			if (panel_test::AskPanel(&press, &reply) == B_OK
				&& panel_test::WaitFor([&] {
					// The popup may not be up right after the press, so the request is repeated
					// until the panel accepts it. Each try sends a fresh copy of the message and
					// takes a fresh reply.
					BMessage answer;
					BMessage again(shot);
					return panel_test::AskPanel(&again, &answer) == B_OK;
				}, 20))
				result = 0;
		}
		if (result != 0)
			fprintf(stderr, "%s\n", panel.Errors().c_str());
	}
	fs::remove_all(pattern);
	return result;
}
