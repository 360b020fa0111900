// The Time preferences: opens the desktop's own date and time settings, the first of the
// known settings programs found on PATH.

#include <cstdio>
#include <string>
#include <vector>

#include "HandOff.h"

namespace {

struct Settings {
	const char* program;
	std::vector<std::string> arguments;
};

const Settings kSettings[] = {
	{"gnome-control-center", {"datetime"}},
	{"systemsettings", {"kcm_clock"}},
	{"kcmshell6", {"kcm_clock"}},
	{"kcmshell5", {"clock"}},
};

}  // namespace

int main()
{
	for (const Settings& settings : kSettings) {
		if (!handoff::FindOnPath(settings.program).empty())
			return handoff::HandToDesktop("Time", settings.program, settings.arguments);
	}
	printf("Time: no date and time settings program here; would have opened the date and time "
		"settings\n");
	return 0;
}
