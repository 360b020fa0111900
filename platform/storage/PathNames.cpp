/*
 * Folds, resolves, splits and compares slash-separated paths as text. ResolvePath runs the whole
 * chain: it makes the input absolute, folds it with NormalizePath, then lets CanonicalPath pick
 * the name. No state is shared, and the containment test expects paths that are already
 * normalised.
 */
#include "PathNames.h"

#include <unistd.h>

#include <vector>

#include "BootNamespace.h"

namespace storage {

bool IsNormalPath(const std::string& path)
{
	if (path.empty() || path[0] != '/')
		return false;
	if (path.size() == 1)
		return true;
	if (path.back() == '/')
		return false;
	for (size_t i = 0; i < path.size(); i++) {
		if (path[i] != '/')
			continue;
		// A component that is empty, "." or "..".
		size_t next = i + 1;
		if (next >= path.size() || path[next] == '/')
			return false;
		// Only a whole component of one or two dots is refused: "/.x" and "/..." stay normal.
		if (path[next] == '.') {
			size_t after = next + 1;
			if (after == path.size() || path[after] == '/')
				return false;
			if (path[after] == '.' && (after + 1 == path.size() || path[after + 1] == '/'))
				return false;
		}
	}
	return true;
}

std::string NormalizePath(const std::string& absolute)
{
	if (IsNormalPath(absolute))
		return absolute;
	std::vector<std::string> parts;
	size_t i = 0;
	while (i < absolute.size()) {
		size_t slash = absolute.find('/', i);
		if (slash == std::string::npos)
			slash = absolute.size();
		std::string part = absolute.substr(i, slash - i);
		i = slash + 1;
		if (part.empty() || part == ".")
			continue;
		// "/a/b/../c/" collects a and b, drops b, adds c and gives "/a/c". With nothing left to
		// drop, ".." is ignored. A symbolic link before ".." is not followed.
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
			continue;
		}
		parts.push_back(std::move(part));
	}
	if (parts.empty())
		return "/";
	std::string result;
	for (const std::string& part : parts) {
		result += '/';
		result += part;
	}
	return result;
}

std::string CanonicalPath(const std::string& normalizedPath)
{
	std::string host = layer::HostPath(normalizedPath);
	std::string platform;
	if (layer::PlatformPath(host, &platform))
		return platform;
	return normalizedPath;
}

status_t ResolvePath(const char* path, std::string* platformPath)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	std::string absolute;
	if (path[0] == '/') {
		absolute = path;
	} else {
		std::string cwd(4096, '\0');
		if (getcwd(cwd.data(), cwd.size()) == nullptr)
			return B_ENTRY_NOT_FOUND;
		// Cuts the zero padding after the folder name, which would otherwise end up inside the
		// path. A working folder of "/" gives "//x" below, which NormalizePath folds.
		cwd.resize(cwd.find('\0'));
		absolute = cwd + "/" + path;
	}
	*platformPath = CanonicalPath(NormalizePath(absolute));
	return B_OK;
}

std::string LeafOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(const std::string& path)
{
	if (path == "/" || path.empty())
		return "";
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return "";
	return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& relative)
{
	if (relative.empty())
		return folder;
	if (folder.empty() || folder.back() == '/')
		return folder + relative;
	return folder + "/" + relative;
}

bool IsWithin(const std::string& path, const std::string& folder)
{
	if (folder == "/")
		return !path.empty() && path[0] == '/';
	// The character after the prefix must be a slash, so "/a/bc" is not within "/a/b". The root
	// ends in that slash itself and is handled above.
	return path.compare(0, folder.size(), folder) == 0
		&& (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace storage
