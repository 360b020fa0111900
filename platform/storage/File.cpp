/*
 * Gives access to a file through a POSIX descriptor and an open mode, and tells the index when the
 * file has changed. The SetTo forms reduce a usable argument to a platform path and end in Open,
 * which drops the previous file, opens the host file and records path, mode and status. Reads,
 * writes and seeks start by returning fStatus if it is not B_OK. Successful writes set fWritten,
 * and the index hears of them at Sync or when the descriptor is closed.
 */
#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "AttributeStore.h"
#include "BootNamespace.h"
#include "Directory.h"
#include "Entry.h"
#include "IndexStore.h"
#include "PathNames.h"

BFile::BFile()
	: fFd(-1), fMode(0), fWritten(false)
{
}

// The copy duplicates the descriptor, so both objects share one file offset. fWritten starts false
// because writes made through the other object are reported by that object.
BFile::BFile(const BFile& other)
	: BNode(other), fFd(-1), fMode(other.fMode), fWritten(false)
{
	if (other.fFd >= 0) {
		fFd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
		if (fFd < 0)
			fStatus = b_status_from_errno(errno);
	}
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
	: BFile()
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
	: BFile()
{
	SetTo(entry, openMode);
}

BFile::BFile(const char* path, uint32 openMode)
	: BFile()
{
	SetTo(path, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
	: BFile()
{
	SetTo(dir, path, openMode);
}

BFile::~BFile()
{
	Unset();
}

BFile& BFile::operator=(const BFile& other)
{
	if (this == &other)
		return *this;
	// Unset closes the held descriptor and reports its writes under the old path, before the base
	// class takes over the new one.
	Unset();
	BNode::operator=(other);
	fMode = other.fMode;
	if (other.fFd >= 0) {
		fFd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
		if (fFd < 0) {
			fStatus = b_status_from_errno(errno);
			fPath.clear();
		}
	}
	return *this;
}

void BFile::Unset()
{
	// The descriptor test makes a second call harmless. The index is told after the close but
	// before BNode::Unset, while fPath still names the file.
	if (fFd >= 0) {
		close(fFd);
		fFd = -1;
		if (fWritten)
			NoteWritten();
	}
	fWritten = false;
	fMode = 0;
	BNode::Unset();
}

// When NoteNodeInGroup returns true nothing more is done here; otherwise the boot store reads the
// file again at once. Without a store the note is dropped, and the file operation itself still
// counts as done.
void BFile::NoteWritten(bool made)
{
	if (AttributeStore::NoteNodeInGroup(fPath, made))
		return;
	if (std::shared_ptr<IndexStore> store = IndexStore::Boot())
		store->NoteNode(fPath);
}

status_t BFile::Open(const std::string& platformPath, uint32 openMode)
{
	Unset();
	int flags = O_CLOEXEC;
	switch (openMode & 3) {
		case B_READ_ONLY: flags |= O_RDONLY; break;
		case B_WRITE_ONLY: flags |= O_WRONLY; break;
		case B_READ_WRITE: flags |= O_RDWR; break;
		default: return fStatus = B_BAD_VALUE;
	}
	if (openMode & B_CREATE_FILE)
		flags |= O_CREAT;
	// Exclusive opening adds O_CREAT itself, so B_FAIL_IF_EXISTS creates the file even without
	// B_CREATE_FILE.
	if (openMode & B_FAIL_IF_EXISTS)
		flags |= O_CREAT | O_EXCL;
	if (openMode & B_ERASE_FILE)
		flags |= O_TRUNC;
	if (openMode & B_OPEN_AT_END)
		flags |= O_APPEND;
	// A leaf exactly as long as B_FILE_NAME_LENGTH is refused too, which leaves room for the
	// terminating null.
	if (storage::LeafOf(platformPath).size() >= B_FILE_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	std::string host = layer::HostPath(platformPath);
	// An exclusive create needs no look first: the open itself says whether it was there.
	struct stat before;
	bool existed = (flags & O_EXCL) == 0 && stat(host.c_str(), &before) == 0;
	if (existed && S_ISDIR(before.st_mode))
		return fStatus = B_IS_A_DIRECTORY;
	int fd = open(host.c_str(), flags, 0666);
	if (fd < 0)
		return fStatus = b_status_from_errno(errno);
	fFd = fd;
	fMode = openMode;
	fPath = platformPath;
	fStatus = B_OK;
	// Creating and truncating change the file without a write call, so they are noted here.
	// Erasing an existing file passes false; an exclusive create leaves existed false and so
	// passes true.
	if (!existed || (flags & O_TRUNC) != 0)
		NoteWritten(!existed);
	return B_OK;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	if (ref == nullptr || ref->Path()[0] == '\0') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(ref->Path(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(entry->PlatformPath(), openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	std::string resolved;
	status_t status = storage::ResolvePath(path, &resolved);
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	return Open(resolved, openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(dir->PathFor(path).c_str(), openMode);
}

bool BFile::IsReadable() const
{
	return fStatus == B_OK && ((fMode & 3) == B_READ_ONLY || (fMode & 3) == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
	return fStatus == B_OK && ((fMode & 3) == B_WRITE_ONLY || (fMode & 3) == B_READ_WRITE);
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr && size > 0)
		return B_BAD_VALUE;
	ssize_t result = read(fFd, buffer, size);
	// A failure comes back as a negative status in place of the byte count, so callers test the
	// sign first.
	return result < 0 ? ssize_t(b_status_from_errno(errno)) : result;
}

ssize_t BFile::ReadAt(off_t location, void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (location < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	ssize_t result = pread(fFd, buffer, size, location);
	return result < 0 ? ssize_t(b_status_from_errno(errno)) : result;
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr && size > 0)
		return B_BAD_VALUE;
	ssize_t result = write(fFd, buffer, size);
	if (result < 0)
		return b_status_from_errno(errno);
	fWritten = true;
	return result;
}

ssize_t BFile::WriteAt(off_t location, const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (location < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	ssize_t result;
	if (fMode & B_OPEN_AT_END) {
		// pwrite appends on such files anyway; keep the asked-for place explicit.
		off_t saved = lseek(fFd, 0, SEEK_CUR);
		result = write(fFd, buffer, size);
		lseek(fFd, saved, SEEK_SET);
	} else {
		result = pwrite(fFd, buffer, size, location);
	}
	if (result < 0)
		return b_status_from_errno(errno);
	fWritten = true;
	return result;
}

off_t BFile::Seek(off_t offset, uint32 seekMode)
{
	if (fStatus != B_OK)
		return fStatus;
	int whence;
	switch (seekMode) {
		case SEEK_SET: whence = SEEK_SET; break;
		case SEEK_CUR: whence = SEEK_CUR; break;
		case SEEK_END: whence = SEEK_END; break;
		default: return B_BAD_VALUE;
	}
	off_t result = lseek(fFd, offset, whence);
	return result < 0 ? off_t(b_status_from_errno(errno)) : result;
}

off_t BFile::Position() const
{
	if (fStatus != B_OK)
		return fStatus;
	off_t result = lseek(fFd, 0, SEEK_CUR);
	return result < 0 ? off_t(b_status_from_errno(errno)) : result;
}

status_t BFile::GetSize(off_t* size) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (size == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	if (fstat(fFd, &st) != 0)
		return b_status_from_errno(errno);
	*size = st.st_size;
	return B_OK;
}

status_t BFile::SetSize(off_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (size < 0)
		return B_BAD_VALUE;
	// Testing the mode first answers B_PERMISSION_DENIED for a read-only file instead of the
	// host's own error for ftruncate.
	if (!IsWritable())
		return B_PERMISSION_DENIED;
	if (ftruncate(fFd, size) != 0)
		return b_status_from_errno(errno);
	fWritten = true;
	return B_OK;
}

status_t BFile::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fsync(fFd) != 0)
		return b_status_from_errno(errno);
	// Clearing the flag after the note keeps the later close from reporting the same writes again.
	// After a failed fsync the flag stays set, so closing still reports them.
	if (fWritten) {
		NoteWritten();
		fWritten = false;
	}
	return B_OK;
}
