/*
 * Identifies a file by device, directory and leaf name, plus an optional platform path. Each
 * object owns its name as a malloc'd string, so copies duplicate it and the destructor frees it.
 */
#include "EntryRef.h"

#include <cstdlib>
#include <cstring>

entry_ref::entry_ref()
	: device(-1), directory(-1), name(nullptr)
{
}

entry_ref::entry_ref(dev_t device, ino_t directory, const char* leaf)
	: device(device), directory(directory), name(nullptr)
{
	set_name(leaf);
}

entry_ref::entry_ref(const entry_ref& other)
	: device(other.device), directory(other.directory),
	  name(other.name != nullptr ? strdup(other.name) : nullptr), fPath(other.fPath)
{
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this == &other)
		return *this;
	char* copy = other.name != nullptr ? strdup(other.name) : nullptr;
	free(name);
	name = copy;
	device = other.device;
	directory = other.directory;
	fPath = other.fPath;
	return *this;
}

entry_ref::~entry_ref()
{
	free(name);
}

// The copy is made first, so running out of memory leaves the ref unchanged. A stored path gets
// its last part swapped: "/a/b" with leaf "c" becomes "/a/c".
status_t entry_ref::set_name(const char* leaf)
{
	char* copy = nullptr;
	if (leaf != nullptr) {
		copy = strdup(leaf);
		if (copy == nullptr)
			return B_NO_MEMORY;
	}
	free(name);
	name = copy;
	if (!fPath.empty()) {
		size_t slash = fPath.rfind('/');
		fPath = fPath.substr(0, slash == std::string::npos ? 0 : slash + 1) + (leaf ? leaf : "");
	}
	return B_OK;
}

// Derives name from the text after the last slash: "/a/b" gives "b" and "/a/" an empty name.
// device and directory stay as they were.
void entry_ref::SetPath(const char* platformPath)
{
	fPath = platformPath != nullptr ? platformPath : "";
	size_t slash = fPath.rfind('/');
	const char* leaf = fPath.c_str() + (slash == std::string::npos ? 0 : slash + 1);
	char* copy = strdup(leaf);
	free(name);
	name = copy;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	return fPath == other.fPath;
}
