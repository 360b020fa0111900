// The web browser of the system: each argument, a link or an HTML file, goes to the
// desktop's own browser through xdg-open as one argument.

#include <cstdio>
#include <string>

#include "BootNamespace.h"
#include "HandOff.h"

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: WebBridge <link or file>...\n");
		return 2;
	}
	int result = 0;
	for (int i = 1; i < argc; i++) {
		std::string argument = argv[i];
		// xdg-open would read it as one of its options.
		if (argument.empty() || argument[0] == '-') {
			fprintf(stderr, "WebBridge: not a link: %s\n", argument.c_str());
			result = 2;
			continue;
		}
		// Files come as /boot paths; the desktop needs the host path.
		if (argument[0] == '/')
			argument = layer::HostPath(handoff::PlatformPathOf(argument));
		result |= handoff::HandToDesktop("WebBridge", "xdg-open", {argument});
	}
	return result;
}
