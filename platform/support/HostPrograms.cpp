/*
 * Looks a program up in PATH and returns the first absolute path that is an executable regular
 * file, or an empty string.
 */
#include "HostPrograms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace layer {

std::string FindHostProgram(const std::string& name)
{
	const char* value = getenv("PATH");
	// A name with a slash is a path already, so it is not searched for.
	if (value == nullptr || name.empty() || name.find('/') != std::string::npos)
		return "";
	const std::string folders = value;
	size_t start = 0;
	while (start <= folders.size()) {
		size_t colon = folders.find(':', start);
		if (colon == std::string::npos)
			colon = folders.size();
		std::string folder = folders.substr(start, colon - start);
		start = colon + 1;
		// A relative entry would depend on where the program happens to be started.
		if (folder.empty() || folder[0] != '/')
			continue;
		std::string candidate = folder + "/" + name;
		struct stat info;
		// Folders usually have the execute bit too, so access alone would let them through.
		if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)
			&& access(candidate.c_str(), X_OK) == 0)
			return candidate;
	}
	return "";
}

}  // namespace layer
