#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <memory>

#include "Node.h"
#include "StorageDefs.h"

class BEntry;
class BFile;
struct entry_ref;

// A folder; its entries come in the host folder's order, without "." and "..".
class BDirectory : public BNode {
public:
	BDirectory();
	BDirectory(const BDirectory& other);
	BDirectory(const entry_ref* ref);
	BDirectory(const BEntry* entry);
	BDirectory(const char* path);
	BDirectory(const BDirectory* dir, const char* path);
	virtual ~BDirectory();

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetEntry(BEntry* entry) const;
	bool IsRootDirectory() const;

	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;
	status_t GetStatFor(const char* path, struct stat* st) const;

	// B_ENTRY_NOT_FOUND after the last entry.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	status_t Rewind();
	int32 CountEntries() const;

	status_t CreateDirectory(const char* path, BDirectory* dir);
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);

	BDirectory& operator=(const BDirectory& other);

	// Layer: the platform path of a name relative to this folder, or of an absolute path.
	std::string PathFor(const char* path) const;

private:
	struct Iterator;
	status_t SetToDirectory(const std::string& platformPath);
	status_t NextName(std::string* name);

	std::unique_ptr<Iterator> fIterator;
};

// Creates the folder and every missing parent; an existing folder is fine.
status_t create_directory(const char* path, mode_t mode);

#endif
