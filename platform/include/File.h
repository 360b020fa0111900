#ifndef _FILE_H
#define _FILE_H

#include <cstdio>

#include "Node.h"
#include "StorageDefs.h"

// A file's data, opened with B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE or-ed with
// B_CREATE_FILE, B_ERASE_FILE, B_FAIL_IF_EXISTS and B_OPEN_AT_END.
class BFile : public BNode {
public:
	BFile();
	BFile(const BFile& other);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const char* path, uint32 openMode);
	BFile(const BDirectory* dir, const char* path, uint32 openMode);
	virtual ~BFile();

	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
	void Unset();

	bool IsReadable() const;
	bool IsWritable() const;

	ssize_t Read(void* buffer, size_t size);
	ssize_t ReadAt(off_t location, void* buffer, size_t size);
	ssize_t Write(const void* buffer, size_t size);
	ssize_t WriteAt(off_t location, const void* buffer, size_t size);
	// `seekMode` is SEEK_SET, SEEK_CUR or SEEK_END; the new position or a negative status.
	off_t Seek(off_t offset, uint32 seekMode);
	off_t Position() const;
	status_t GetSize(off_t* size) const;
	status_t SetSize(off_t size);
	// Flushes the data to the disk and brings the index up to date.
	status_t Sync();

	BFile& operator=(const BFile& other);

private:
	status_t Open(const std::string& platformPath, uint32 openMode);
	// `made`: the file did not exist before.
	void NoteWritten(bool made = false);

	int fFd;
	uint32 fMode;
	bool fWritten;
};

#endif
