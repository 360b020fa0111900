/*
 * Keeps a fixed-size file of slots, each recording a path being written, guarded by locks at three
 * levels. flock serialises whole-file work between processes, byte-range locks show which slots
 * have a live writer, and fLock with fMine covers the threads of one object, whose shared
 * descriptor makes byte-range locks blind to each other. Claim or ClaimList fills a slot; Clear,
 * ClearList or Leave gives it up. Left then finds filled slots without a writer, and Settle frees
 * them after repair. Busy asks whether a path is still being written.
 */
#include "WriteJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "Errors.h"
#include "FaultHook.h"

namespace {

// The file: a mark, then one 4-byte length per slot (0 for a free slot), then the slots'
// paths of kPathLimit bytes each.
const char kMark[16] = "orvane writes 1";
constexpr off_t kLengths = sizeof(kMark);
// Lengths take bytes 16 to 1039, paths start at 1040, and the file is 1040 + 256 * 1024 = 263184
// bytes long. Changing either limit moves the offsets, so existing files would be misread.
constexpr off_t kPaths = kLengths + 4 * WriteJournal::kSlots;
constexpr off_t kSize = kPaths + off_t(WriteJournal::kPathLimit) * WriteJournal::kSlots;

// Slot 3 has its length at 16 + 12 = 28; these four bytes are also the range that LockSlot locks.
off_t LengthAt(int slot)
{
	return kLengths + 4 * off_t(slot);
}

off_t PathAt(int slot)
{
	return kPaths + off_t(WriteJournal::kPathLimit) * slot;
}

// The whole length through pwrite or pread, however many calls it takes.
template<typename Call, typename Bytes>
bool Whole(Call call, int fd, Bytes* bytes, size_t length, off_t offset)
{
	while (length > 0) {
		ssize_t done = call(fd, bytes, length, offset);
		if (done < 0 && errno == EINTR)
			continue;
		if (done <= 0)
			return false;
		bytes += done;
		length -= size_t(done);
		offset += done;
	}
	return true;
}

bool WriteAll(int fd, const void* data, size_t length, off_t offset)
{
	return Whole(pwrite, fd, static_cast<const char*>(data), length, offset);
}

bool ReadAll(int fd, void* data, size_t length, off_t offset)
{
	return Whole(pread, fd, static_cast<char*>(data), length, offset);
}

}  // namespace

status_t WriteJournal::Open(const std::string& hostPath)
{
	size_t slash = hostPath.rfind('/');
	fFolder = slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash);
	// O_NOFOLLOW makes a symbolic link fail with ELOOP, which is reported as bad data, as a folder
	// is.
	fFd.Reset(open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
	if (!fFd.IsValid())
		return errno == ELOOP || errno == EISDIR ? B_BAD_DATA : b_status_from_errno(errno);
	struct stat st;
	if (fstat(fFd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
		fFd.Reset();
		return B_BAD_DATA;
	}
	if (st.st_size >= kSize)
		return B_OK;
	// Made (or finished) by one process at a time; real zeros, so the space is taken now.
	status_t status = LockAll();
	if (status != B_OK)
		return status;
	// Another process may have finished the file while this one waited for the lock, so the size
	// is read again.
	if (fstat(fFd.Get(), &st) == 0 && st.st_size < kSize) {
		std::vector<char> zeros(size_t(kSize - st.st_size), '\0');
		bool fresh = st.st_size < kLengths;
		if (!WriteAll(fFd.Get(), zeros.data(), zeros.size(), st.st_size)
			|| (fresh && !WriteAll(fFd.Get(), kMark, sizeof(kMark), 0))) {
			status = errno == ENOSPC ? B_DEVICE_FULL : B_IO_ERROR;
			// A part-made file is finished by the next open.
		}
	}
	UnlockAll();
	if (status != B_OK)
		fFd.Reset();
	return status;
}

// On local Linux file systems flock and the byte-range locks below do not affect each other, so
// holding this does not block slot claims.
status_t WriteJournal::LockAll()
{
	while (flock(fFd.Get(), LOCK_EX) != 0) {
		if (errno != EINTR)
			return b_status_from_errno(errno);
	}
	return B_OK;
}

void WriteJournal::UnlockAll()
{
	flock(fFd.Get(), LOCK_UN);
}

bool WriteJournal::OthersOpen()
{
	struct flock probe = {};
	// Marks are read locks on byte 0, so they can coexist, while a write-lock probe conflicts with
	// them. The probe ignores a mark set through this same descriptor, so only others are
	// reported.
	probe.l_type = F_WRLCK;
	probe.l_whence = SEEK_SET;
	probe.l_start = 0;
	probe.l_len = 1;
	return fcntl(fFd.Get(), F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void WriteJournal::MarkOpen()
{
	struct flock mark = {};
	mark.l_type = F_RDLCK;
	mark.l_whence = SEEK_SET;
	mark.l_start = 0;
	mark.l_len = 1;
	fcntl(fFd.Get(), F_OFD_SETLK, &mark);
}

// Open file description locks belong to the open file, not to the thread: locking a slot this
// object already holds succeeds again. Callers must therefore check fMine under fLock first. With
// wait false, a slot held elsewhere fails at once.
bool WriteJournal::LockSlot(int slot, bool wait)
{
	struct flock lock = {};
	lock.l_type = F_WRLCK;
	lock.l_whence = SEEK_SET;
	lock.l_start = LengthAt(slot);
	lock.l_len = 4;
	while (fcntl(fFd.Get(), wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
		if (errno != EINTR)
			return false;
	}
	return true;
}

void WriteJournal::UnlockSlot(int slot)
{
	struct flock lock = {};
	lock.l_type = F_UNLCK;
	lock.l_whence = SEEK_SET;
	lock.l_start = LengthAt(slot);
	lock.l_len = 4;
	fcntl(fFd.Get(), F_OFD_SETLK, &lock);
}

// True with an empty path means a free slot. False means a read error or a length above
// kPathLimit.
bool WriteJournal::ReadSlot(int slot, std::string* path)
{
	uint32 length = 0;
	if (!ReadAll(fFd.Get(), &length, 4, LengthAt(slot)))
		return false;
	path->clear();
	if (length == 0)
		return true;
	if (length > kPathLimit)
		return false;
	path->resize(length);
	return ReadAll(fFd.Get(), path->data(), length, PathAt(slot));
}

status_t WriteJournal::Claim(const std::string& path, int* slot)
{
	if (path.empty() || path.size() > kPathLimit)
		return B_NAME_TOO_LONG;
	std::lock_guard<std::mutex> guard(fLock);
	for (int i = 0; i < kSlots; i++) {
		if (fMine[i] || !LockSlot(i, false))
			continue;
		status_t status = Fill(i, path);
		if (status == B_BUSY)
			continue;
		if (status != B_OK)
			return status;
		*slot = i;
		return B_OK;
	}
	return B_BUSY;
}

// With the slot's lock held: B_BUSY (lock given back) when the slot is taken.
status_t WriteJournal::Fill(int slot, const std::string& path)
{
	std::string current;
	// A filled slot waits for its repair, a damaged one is no one's.
	if (!ReadSlot(slot, &current) || !current.empty()) {
		UnlockSlot(slot);
		return B_BUSY;
	}
	uint32 length = uint32(path.size());
	// The path first: a slot whose length is written names a whole path.
	if (!WriteAll(fFd.Get(), path.data(), path.size(), PathAt(slot))
		|| !WriteAll(fFd.Get(), &length, 4, LengthAt(slot))) {
		UnlockSlot(slot);
		return B_IO_ERROR;
	}
	fMine[slot] = true;
	return B_OK;
}

// Only a plain file name with the writes- prefix is accepted, so a damaged entry cannot lead
// RemoveList to a file in another folder. The entry @writes-12-ab-0 gives writes-12-ab-0 inside
// fFolder.
std::string WriteJournal::ListPath(const std::string& entry) const
{
	if (!NamesList(entry) || entry.compare(1, 7, "writes-") != 0
		|| entry.find('/') != std::string::npos)
		return std::string();
	return fFolder + "/" + entry.substr(1);
}

status_t WriteJournal::ClaimList(int* slot, std::string* entry, FileDescriptor* list)
{
	// Unique among the living and the dead: a reused process id meets a new random part.
	static const uint64 kProcessMark = [] {
		std::random_device device;
		return (uint64(device()) << 32) ^ device();
	}();
	static std::atomic<uint64> sLists{0};
	char name[96];
	snprintf(name, sizeof(name), "@writes-%ld-%016llx-%llu", long(getpid()),
		(unsigned long long)kProcessMark, (unsigned long long)sLists++);
	*entry = name;
	// The slot names the list before it exists: a slot whose list is missing changed nothing.
	status_t status = Claim(*entry, slot);
	if (status != B_OK)
		return status;
	list->Reset(open(ListPath(*entry).c_str(),
		O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
	if (!list->IsValid()) {
		status = b_status_from_errno(errno);
		Clear(*slot);
		*slot = -1;
		return status;
	}
	return B_OK;
}

bool WriteJournal::AddToList(const FileDescriptor& list, const std::string& path)
{
	// The list grows on the disk, the journal's slots do not: a full disk stops only the list.
	if (!list.IsValid() || FaultHook::DiskFull())
		return false;
	// A path cannot contain a zero byte, so one can end the record: /a and /b are stored as /a, 0,
	// /b, 0.
	std::string record = path;
	record.push_back('\0');
	for (;;) {
		ssize_t written = write(list.Get(), record.data(), record.size());
		if (written < 0 && errno == EINTR)
			continue;
		// A part of a record (no zero after it) names nothing that changed.
		return written == ssize_t(record.size());
	}
}

status_t WriteJournal::ListedPaths(const std::string& entry, std::vector<std::string>* paths)
{
	paths->clear();
	std::string listPath = ListPath(entry);
	if (listPath.empty())
		return B_BAD_DATA;
	FileDescriptor list(open(listPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
	if (!list.IsValid())
		return errno == ENOENT ? B_OK : b_status_from_errno(errno);
	std::string bytes;
	char buffer[16384];
	for (;;) {
		ssize_t done = read(list.Get(), buffer, sizeof(buffer));
		if (done < 0 && errno == EINTR)
			continue;
		if (done < 0)
			return b_status_from_errno(errno);
		if (done == 0)
			break;
		bytes.append(buffer, size_t(done));
	}
	size_t start = 0;
	// Only text before a zero counts: /a, 0, /b, 0, /c yields /a and /b, and the cut-off /c is
	// dropped. Empty records are skipped.
	for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
		if (end > start)
			paths->push_back(bytes.substr(start, end - start));
	}
	return B_OK;
}

void WriteJournal::RemoveList(const std::string& entry)
{
	std::string listPath = ListPath(entry);
	if (!listPath.empty())
		unlink(listPath.c_str());
}

void WriteJournal::ClearList(int slot, const std::string& entry)
{
	// The list first: a slot whose list is gone is settled without reading anything again.
	RemoveList(entry);
	FaultHook::At("list-removed");
	Clear(slot);
}

void WriteJournal::Clear(int slot)
{
	std::lock_guard<std::mutex> guard(fLock);
	// A slot of -1 or one already given up is ignored, so a second Clear does no harm.
	if (slot < 0 || slot >= kSlots || !fMine[slot])
		return;
	// The length is zeroed while the lock is still held; after unlocking, another process could
	// claim the slot and this write would erase its claim.
	uint32 zero = 0;
	WriteAll(fFd.Get(), &zero, 4, LengthAt(slot));
	UnlockSlot(slot);
	fMine[slot] = false;
}

void WriteJournal::Leave(int slot)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (slot < 0 || slot >= kSlots || !fMine[slot])
		return;
	// The length stays, so the slot is filled but unlocked, which is what Left looks for.
	UnlockSlot(slot);
	fMine[slot] = false;
}

status_t WriteJournal::Left(std::vector<std::pair<int, std::string>>* entries)
{
	entries->clear();
	uint32 lengths[kSlots];
	if (!ReadAll(fFd.Get(), lengths, sizeof(lengths), kLengths))
		return B_IO_ERROR;
	std::lock_guard<std::mutex> guard(fLock);
	for (int i = 0; i < kSlots; i++) {
		// Own slots have to be skipped through fMine, because a probe through the same descriptor
		// does not see its own locks.
		if (lengths[i] == 0 || fMine[i])
			continue;
		struct flock probe = {};
		probe.l_type = F_WRLCK;
		probe.l_whence = SEEK_SET;
		probe.l_start = LengthAt(i);
		probe.l_len = 4;
		if (fcntl(fFd.Get(), F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK)
			continue;
		std::string path;
		if (ReadSlot(i, &path) && !path.empty())
			entries->emplace_back(i, path);
		else if (lengths[i] > kPathLimit)
			entries->emplace_back(i, std::string());
	}
	return B_OK;
}

// Errs towards true: a failed read, a failed probe or an unreadable slot counts as busy. Filled
// slots without a lock are leftovers and do not count.
bool WriteJournal::Busy(const std::string& path, int except)
{
	uint32 lengths[kSlots];
	if (!ReadAll(fFd.Get(), lengths, sizeof(lengths), kLengths))
		return true;
	std::vector<std::string> lists;
	{
		std::lock_guard<std::mutex> guard(fLock);
		for (int i = 0; i < kSlots; i++) {
			if (i == except || lengths[i] == 0)
				continue;
			if (!fMine[i]) {
				struct flock probe = {};
				probe.l_type = F_WRLCK;
				probe.l_whence = SEEK_SET;
				probe.l_start = LengthAt(i);
				probe.l_len = 4;
				if (fcntl(fFd.Get(), F_OFD_GETLK, &probe) != 0)
					return true;
				if (probe.l_type == F_UNLCK)
					continue;
			}
			std::string current;
			if (!ReadSlot(i, &current) || current == path)
				return true;
			if (NamesList(current))
				lists.push_back(current);
		}
	}
	// Lists are read after fLock is released, so slow file reads do not hold up Claim and Clear.
	for (const std::string& list : lists) {
		std::vector<std::string> listed;
		if (ListedPaths(list, &listed) != B_OK)
			return true;
		for (const std::string& entry : listed) {
			if (entry == path)
				return true;
		}
	}
	return false;
}

void WriteJournal::Settle(int slot, const std::string& path)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (slot < 0 || slot >= kSlots || fMine[slot] || !LockSlot(slot, false))
		return;
	std::string current;
	bool readable = ReadSlot(slot, &current);
	// The slot may have been settled and claimed again since Left reported it, so its content is
	// compared under the lock. An empty path settles only a slot that is still unreadable.
	if ((readable && current == path) || (!readable && path.empty())) {
		uint32 zero = 0;
		WriteAll(fFd.Get(), &zero, 4, LengthAt(slot));
	}
	UnlockSlot(slot);
}
