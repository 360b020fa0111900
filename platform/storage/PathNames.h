#ifndef _STORAGE_PATH_NAMES_H
#define _STORAGE_PATH_NAMES_H

#include <string>

#include "SupportDefs.h"

// Text operations on platform paths, shared by the storage classes.
namespace storage {

// Folds "." and "..", doubled and trailing slashes of an absolute path ("/.." is "/").
std::string NormalizePath(const std::string& absolute);
// True when NormalizePath would return `path` unchanged.
bool IsNormalPath(const std::string& path);

// An absolute, normalised, canonical platform path for `path` (a platform path, a host path
// or a path relative to the working folder). B_BAD_VALUE for null or empty input.
status_t ResolvePath(const char* path, std::string* platformPath);

// The one platform name of a host file: host paths inside the namespace become /boot paths.
std::string CanonicalPath(const std::string& normalizedPath);

std::string LeafOf(const std::string& path);
// "" for "/".
std::string ParentOf(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& relative);

// True when `path` is `folder` or lies below it.
bool IsWithin(const std::string& path, const std::string& folder);

}  // namespace storage

#endif
