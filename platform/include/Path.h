#ifndef _PATH_H
#define _PATH_H

#include <string>

#include "EntryRef.h"
#include "StorageDefs.h"
#include "SupportDefs.h"

class BDirectory;
class BEntry;

// An absolute platform path, kept normalised ("." and ".." folded, no doubled or trailing
// slash). Relative paths are taken from the working folder.
class BPath {
public:
	BPath();
	BPath(const BPath& other);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);
	BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	virtual ~BPath();

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
	void Unset();

	// `path` must be relative.
	status_t Append(const char* path, bool normalize = false);

	// Null when the path is not initialised.
	const char* Path() const;
	const char* Leaf() const;
	status_t GetParent(BPath* path) const;
	bool IsAbsolute() const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }
	bool operator!=(const char* path) const { return !(*this == path); }
	BPath& operator=(const BPath& other);
	BPath& operator=(const char* path);

private:
	std::string fPath;
	status_t fStatus;
};

#endif
