// What a user sees: from starting the Orvane program to its window's first frame on the
// screen of a real X server (an Xvfb of its own), against a bare program of the layer with
// one window and one view started the same way in the same run.
//   editor_process_bench <build folder> [rounds]
// The bare program shows one line of text, so both load the fonts.
// The frame counts as there when the window is mapped and its first pixel is no longer the
// server's black.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchTiming.h"
#include "Application.h"
#include "DisplayServer.h"
#include "StringView.h"
#include "View.h"
#include "Window.h"

// After the layer's headers: the X headers define macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using Clock = std::chrono::steady_clock;

using bench::Median;

namespace {

::Window FindByName(::Display* display, ::Window under, const char* name)
{
	char* title = nullptr;
	if (XFetchName(display, under, &title) != 0 && title != nullptr) {
		bool same = strcmp(title, name) == 0;
		XFree(title);
		if (same)
			return under;
	}
	::Window root, parent;
	::Window* children = nullptr;
	unsigned int count = 0;
	::Window found = 0;
	if (XQueryTree(display, under, &root, &parent, &children, &count) != 0) {
		for (unsigned int i = 0; i < count && found == 0; i++)
			found = FindByName(display, children[i], name);
		if (children != nullptr)
			XFree(children);
	}
	return found;
}

// Milliseconds from the start of the program to its window's first drawn pixel; -1 when
// nothing came within ten seconds.
double TimeToFrame(::Display* display, const std::string& displayName,
	std::vector<std::string> command, const char* title)
{
	auto start = Clock::now();
	pid_t pid = orv_test::SpawnProgram(command, {"DISPLAY=" + displayName}, nullptr);
	if (pid <= 0)
		return -1;
	double millis = -1;
	auto deadline = start + std::chrono::seconds(10);
	while (Clock::now() < deadline) {
		::Window window = FindByName(display, DefaultRootWindow(display), title);
		XWindowAttributes attributes;
		if (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0
			&& attributes.map_state == IsViewable) {
			XImage* image = XGetImage(display, window, 2, attributes.height - 3, 1, 1,
				AllPlanes, ZPixmap);
			unsigned long pixel = image != nullptr ? XGetPixel(image, 0, 0) : 0;
			if (image != nullptr)
				XDestroyImage(image);
			if (pixel != 0) {
				millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
				break;
			}
		}
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	kill(pid, SIGTERM);
	waitpid(pid, nullptr, 0);
	return millis;
}

// The baseline program: one window with one view and one line of text (so the fonts are
// loaded as in any program that shows text), until it is ended.
int BareWindow()
{
	BApplication app("application/x-vnd.Orvane-BareWindow");
	auto* window = new BWindow(BRect(136, 70, 706, 346), "Bare", B_TITLED_WINDOW, 0);
	auto* view = new BView(window->Bounds(), "view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetViewColor(232, 232, 232);
	view->AddChild(new BStringView(BRect(10, 10, 200, 30), "text", "Summary"));
	window->AddChild(view);
	window->Show();
	app.Run();
	return 0;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc > 1 && strcmp(argv[1], "--bare-window") == 0)
		return BareWindow();
	if (argc < 2) {
		fprintf(stderr, "usage: editor_process_bench <build folder> [rounds]\n");
		return 2;
	}
	std::string build = argv[1];
	int rounds = argc > 2 ? atoi(argv[2]) : 10;
	std::string self = std::filesystem::canonical("/proc/self/exe").string();

	orv_test::DisplayServer server;
	bool started = server.Start(500);
	const std::string& name = server.Name();
	::Display* display = nullptr;
	for (int i = 0; started && i < 2000 && display == nullptr; i++) {
		display = XOpenDisplay(name.c_str());
		if (display == nullptr)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	if (display == nullptr) {
		fprintf(stderr, "no Xvfb could be started\n");
		return 1;
	}
	unsetenv("ORVANE_CLOCK");

	std::vector<double> bare, first, later;
	std::vector<std::string> roots;
	for (int round = 0; round < rounds; round++) {
		std::string root = (std::filesystem::temp_directory_path() / "orv-process-bench-XXXXXX")
			.string();
		if (mkdtemp(root.data()) == nullptr)
			return 1;
		roots.push_back(root);
		setenv("BOOT_ROOT", root.c_str(), 1);
		bare.push_back(TimeToFrame(display, name, {self, "--bare-window"}, "Bare"));
		first.push_back(TimeToFrame(display, name, {build + "/bin/Orvane"}, "New Event"));
		later.push_back(TimeToFrame(display, name, {build + "/bin/Orvane"}, "New Event"));
	}
	double floor = Median(bare);
	printf("%d rounds on Xvfb, medians, start of the process to its first frame:\n", rounds);
	printf("  bare layer program, one window   %7.1f ms\n", floor);
	printf("  Orvane, first start              %7.1f ms  (%.2fx the bare program)\n",
		Median(first), Median(first) / floor);
	printf("  Orvane, later start              %7.1f ms  (%.2fx the bare program)\n",
		Median(later), Median(later) / floor);
	XCloseDisplay(display);
	for (const std::string& root : roots)
		std::filesystem::remove_all(root);
	return 0;
}
