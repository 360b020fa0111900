#ifndef _ENTRY_H
#define _ENTRY_H

#include <string>

#include "EntryRef.h"
#include "Statable.h"
#include "StorageDefs.h"
#include "SupportDefs.h"

class BDirectory;
class BPath;

// A name in a folder of the /boot namespace; the entry need not exist.
class BEntry : public BStatable {
public:
	BEntry();
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& other);
	virtual ~BEntry();

	status_t InitCheck() const;
	bool Exists() const;
	const char* Name() const;

	status_t GetStat(struct stat* st) const override;

	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* dir) const;
	// `buffer` holds B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;

	// `path` is relative to the entry's folder, or absolute. Without `clobber` an existing
	// target gives B_FILE_EXISTS.
	status_t Rename(const char* path, bool clobber = false);
	status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
	status_t Remove();

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }
	BEntry& operator=(const BEntry& other);

	// Layer: the platform path of the entry ("" when unset).
	const char* PlatformPath() const { return fPath.c_str(); }

protected:
	const char* StatPath() const override { return fPath.c_str(); }
	bool StatFollowsLinks() const override { return false; }

private:
	friend class BDirectory;

	status_t SetToPlatformPath(const std::string& path, bool traverse);
	// A name just read from its folder: the folder is known to exist.
	void SetToListed(const std::string& path);

	std::string fPath;
	status_t fStatus;
};

// Makes `ref` stand for `path` (platform or relative); the path's folder must exist.
status_t get_ref_for_path(const char* path, entry_ref* ref);
bool operator<(const entry_ref& a, const entry_ref& b);

#endif
