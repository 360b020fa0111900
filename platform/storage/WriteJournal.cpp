#include "WriteJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Errors.h"

namespace {

// The file: a mark, then one 4-byte length per slot (0 for a free slot), then the slots'
// paths of kPathLimit bytes each.
const char kMark[16] = "orvane writes 1";
constexpr off_t kLengths = sizeof(kMark);
constexpr off_t kPaths = kLengths + 4 * WriteJournal::kSlots;
constexpr off_t kSize = kPaths + off_t(WriteJournal::kPathLimit) * WriteJournal::kSlots;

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
		std::string current;
		// A filled slot waits for its repair, a damaged one is no one's.
		if (!ReadSlot(i, &current) || !current.empty()) {
			UnlockSlot(i);
			continue;
		}
		uint32 length = uint32(path.size());
		// The path first: a slot whose length is written names a whole path.
		if (!WriteAll(fFd.Get(), path.data(), path.size(), PathAt(i))
			|| !WriteAll(fFd.Get(), &length, 4, LengthAt(i))) {
			UnlockSlot(i);
			return B_IO_ERROR;
		}
		fMine[i] = true;
		*slot = i;
		return B_OK;
	}
	return B_BUSY;
}

void WriteJournal::Clear(int slot)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (slot < 0 || slot >= kSlots || !fMine[slot])
		return;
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

bool WriteJournal::Busy(const std::string& path, int except)
{
	uint32 lengths[kSlots];
	if (!ReadAll(fFd.Get(), lengths, sizeof(lengths), kLengths))
		return true;
	std::lock_guard<std::mutex> guard(fLock);
	for (int i = 0; i < kSlots; i++) {
		if (i == except || lengths[i] != path.size())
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
	if ((readable && current == path) || (!readable && path.empty())) {
		uint32 zero = 0;
		WriteAll(fFd.Get(), &zero, 4, LengthAt(slot));
	}
	UnlockSlot(slot);
}
