// The mail client the system hands attendee mail to: each argument, a "mailto:" link or an
// address, goes to the desktop's mail program through xdg-email as one argument.

#include <cstdio>
#include <string>

#include "HandOff.h"

int main(int argc, char** argv)
{
	if (argc < 2)
		return handoff::HandToDesktop("MailBridge", "xdg-email", {});
	int result = 0;
	for (int i = 1; i < argc; i++) {
		std::string argument = argv[i];
		// xdg-email would read it as one of its options.
		if (argument.empty() || argument[0] == '-') {
			fprintf(stderr, "MailBridge: not an address: %s\n", argument.c_str());
			result = 2;
			continue;
		}
		result |= handoff::HandToDesktop("MailBridge", "xdg-email", {argument});
	}
	return result;
}
