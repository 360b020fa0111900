// The text editor of the system (StyledEdit): files open in the desktop's own editor through
// xdg-open; started without files, it opens a new empty text file.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BootNamespace.h"
#include "HandOff.h"
#include "HostFolders.h"

namespace {

const char kWho[] = "StyledEdit";
const char kNewFolder[] = "/boot/var/tmp/StyledEdit";

// A fresh empty file for a new document, so the desktop's editor has something to open.
std::string NewDocument()
{
	std::string folder = layer::HostPath(kNewFolder);
	if (layer::MakeFolders(folder, 0700) != B_OK)
		return "";
	std::string pattern = folder + "/Untitled-XXXXXX.txt";
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	int fd = mkstemps(name.data(), 4);
	if (fd < 0)
		return "";
	close(fd);
	return name.data();
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		std::string document = NewDocument();
		if (document.empty()) {
			fprintf(stderr, "%s: cannot make a new document: %s\n", kWho, strerror(errno));
			return 1;
		}
		return handoff::HandToDesktop(kWho, "xdg-open", {document});
	}
	int result = 0;
	for (int i = 1; i < argc; i++) {
		std::string host = layer::HostPath(handoff::PlatformPathOf(argv[i]));
		struct stat info;
		if (stat(host.c_str(), &info) != 0) {
			fprintf(stderr, "%s: %s: %s\n", kWho, argv[i], strerror(errno));
			result = 1;
			continue;
		}
		result |= handoff::HandToDesktop(kWho, "xdg-open", {host});
	}
	return result;
}
