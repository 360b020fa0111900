/*
 * Creates a folder along with any missing parents, succeeding also when it already exists.
 */
#include "HostFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "Errors.h"

namespace layer {

status_t MakeFolders(const std::string& path, mode_t mode)
{
	if (path.empty()) {
		errno = EINVAL;
		return B_BAD_VALUE;
	}
	// Most calls find the folder there: one look, and above it only what is missing.
	struct stat info;
	if (stat(path.c_str(), &info) != 0) {
		if (errno != ENOENT)
			return b_status_from_errno(errno);
		if (mkdir(path.c_str(), mode) != 0) {
			if (errno == ENOENT) {
				size_t slash = path.find_last_of('/');
				if (slash == std::string::npos)
					return b_status_from_errno(errno);
				// Skips repeated slashes, so "a//b" recurses on "a".
				while (slash > 0 && path[slash - 1] == '/')
					slash--;
				if (slash == 0)
					return b_status_from_errno(errno);
				status_t status = MakeFolders(path.substr(0, slash), mode);
				if (status != B_OK)
					return status;
				// EEXIST is fine here as above: another process may have made the folder
				// meanwhile, or "a/b/" was just made as "a/b". The stat below still checks that it
				// is a folder.
				if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
					return b_status_from_errno(errno);
			} else if (errno != EEXIST) {
				return b_status_from_errno(errno);
			}
		}
		if (stat(path.c_str(), &info) != 0)
			return b_status_from_errno(errno);
	}
	if (!S_ISDIR(info.st_mode)) {
		errno = ENOTDIR;
		return B_NOT_A_DIRECTORY;
	}
	return B_OK;
}

}  // namespace layer
