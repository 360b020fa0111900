// The editor's start to its first complete frame, headless: the application object (settings
// folder, type, indexes, query files) and one blank window drawn once, on a fresh root where
// the program is installed, on one where the volume's index exists already (as once the panel
// or Tesvar ran) and on a root that has seen a start before; against a bare window with one
// view drawn once in the same run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "Application.h"
#include "BootNamespace.h"
#include "MimeType.h"
#include "fs_index.h"
#include "EventApp.h"
#include "EventWindow.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "View.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "Window.h"

using Clock = std::chrono::steady_clock;

using bench::Millis;
using bench::Median;

namespace {

std::string NewRoot(bool withIndex)
{
	std::string root = (std::filesystem::temp_directory_path() / "orv-start-bench-XXXXXX")
		.string();
	if (mkdtemp(root.data()) == nullptr)
		return "";
	layer::SetBootRoot(root.c_str());
	layer::RunResetHooks();
	// Installed as the install step leaves it: the program registered under its signature.
	// Made by host calls, so that the index is still to be made by the start.
	const std::filesystem::path program = layer::HostPath("/boot/apps/Orvane/Orvane");
	std::filesystem::create_directories(program.parent_path());
	std::ofstream(program) << "#!/bin/sh\n";
	std::filesystem::permissions(program, std::filesystem::perms::owner_all);
	layer::RegisterApplication("application/x-Event", "/boot/apps/Orvane/Orvane");
	if (withIndex) {
		// Asking for any index opens the volume's index, made anew on a fresh root.
		BVolume boot;
		BVolumeRoster().GetBootVolume(&boot);
		index_info info;
		fs_stat_index(boot.Device(), "name", &info);
	}
	return root;
}

void WaitForFrame(BWindow* window)
{
	while (layer::WindowFrameCount(window) < 1)
		layer::SyncWindow(window);
}

double EditorStart()
{
	auto start = Clock::now();
	auto* app = new TEventApp;
	TEventWindow* window = app->NewWindow(nullptr);
	WaitForFrame(window);
	double millis = Millis(Clock::now() - start);
	window->Lock();
	window->Quit();
	for (int32 i = app->CountWindows() - 1; i >= 0; i--) {
		BWindow* other = app->WindowAt(i);
		if (other != nullptr && other->Lock())
			other->Quit();
	}
	delete app;
	return millis;
}

double BareWindow()
{
	auto* app = new BApplication("application/x-vnd.Orvane-StartBench");
	auto start = Clock::now();
	auto* window = new BWindow(BRect(136, 70, 706, 346), "Bare", B_TITLED_WINDOW, 0);
	auto* view = new BView(window->Bounds(), "view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetViewColor(232, 232, 232);
	window->AddChild(view);
	window->Show();
	WaitForFrame(window);
	double millis = Millis(Clock::now() - start);
	window->Lock();
	window->Quit();
	delete app;
	return millis;
}

}  // namespace

int main(int argc, char** argv)
{
	int rounds = argc > 1 ? atoi(argv[1]) : 15;
	layer::UseHeadlessDisplay();
	std::vector<double> fresh, indexed, again, bare;
	std::vector<std::string> roots;
	for (int round = 0; round < rounds; round++) {
		roots.push_back(NewRoot(true));
		indexed.push_back(EditorStart());
		roots.push_back(NewRoot(false));
		bare.push_back(BareWindow());
		fresh.push_back(EditorStart());
		// The second start still takes the program's place into the type; later ones are alike.
		EditorStart();
		again.push_back(EditorStart());
	}
	double floor = Median(bare);
	printf("%d rounds, medians, headless:\n", rounds);
	printf("  bare window, first frame        %7.2f ms\n", floor);
	printf("  Orvane, first start, 1st frame  %7.2f ms  (%.1fx the bare window)\n",
		Median(fresh), Median(fresh) / floor);
	printf("  ... where the index was made    %7.2f ms  (%.1fx the bare window)\n",
		Median(indexed), Median(indexed) / floor);
	printf("  Orvane, later start, 1st frame  %7.2f ms  (%.1fx the bare window)\n",
		Median(again), Median(again) / floor);
	for (const std::string& root : roots)
		std::filesystem::remove_all(root);
	return 0;
}
