#include "HostFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include "Errors.h"

namespace layer {

status_t MakeFolders(const std::string& path, mode_t mode)
{
	if (path.empty()) {
		errno = EINVAL;
		return B_BAD_VALUE;
	}
	for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
		std::string partial = path.substr(0, slash);
		if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
			return b_status_from_errno(errno);
		if (slash == std::string::npos)
			break;
	}
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return b_status_from_errno(errno);
	if (!S_ISDIR(info.st_mode)) {
		errno = ENOTDIR;
		return B_NOT_A_DIRECTORY;
	}
	return B_OK;
}

}  // namespace layer
