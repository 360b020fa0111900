/*
 * Stores MIME types as files, one folder per supertype and one file per subtype, and changes them
 * under a lock file shared between processes. A change reads the entry, edits it and writes a
 * temporary file that is renamed into place, so readers take no lock and still see a whole entry.
 * Between BeginGroup and EndGroup, Install and Update only queue in a thread-local group; the
 * outermost EndGroup applies the queue under one lock. Read and IsInstalled include the thread's
 * own queue, while the two listings show only what is stored.
 */
#include "MimeDatabase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BootNamespace.h"
#include "HostFolders.h"
#include "UniqueFd.h"

namespace {

const char kFolder[] = "/boot/home/config/settings/mime_db";
// The @ keeps these names out of the listings, where IsOwnName skips them.
const char kSupertypeFile[] = "@supertype";
const char kLockFile[] = "@lock";

// Holds the database's lock file for the lifetime of the object.
class DatabaseLock {
public:
	// The lock is not recursive: a second DatabaseLock in the same thread opens its own descriptor
	// and waits for the first forever. Create one per operation and check Status, as construction
	// can fail.
	DatabaseLock()
	{
		std::string folder = MimeDatabase::Folder();
		fStatus = layer::MakeFolders(folder, 0755);
		if (fStatus != B_OK)
			return;
		std::string path = folder + "/" + kLockFile;
		fFd.Reset(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
		if (!fFd.IsValid()) {
			fStatus = b_status_from_errno(errno);
			return;
		}
		while (flock(fFd.Get(), LOCK_EX) != 0) {
			if (errno != EINTR) {
				fStatus = b_status_from_errno(errno);
				return;
			}
		}
	}
	// Closing the descriptor releases the lock.
	status_t Status() const { return fStatus; }

private:
	layer::UniqueFd fFd;
	status_t fStatus = B_OK;
};

// A temporary file beside the entry, removed unless it was renamed into place.
class TemporaryFile {
public:
	explicit TemporaryFile(const std::string& folder)
	{
		std::string pattern = folder + "/@tmp-XXXXXX";
		// mkostemp writes the chosen name into the buffer, so it needs a writable, zero-terminated
		// copy.
		fPath.assign(pattern.begin(), pattern.end());
		fPath.push_back('\0');
		fFd.Reset(mkostemp(fPath.data(), O_CLOEXEC));
		if (!fFd.IsValid())
			fPath.clear();
	}
	~TemporaryFile()
	{
		fFd.Reset();
		if (!fPath.empty())
			unlink(fPath.data());
	}

	int Fd() const { return fFd.Get(); }
	bool IsValid() const { return fFd.IsValid(); }

	// The data is synced before the rename, so that after a crash the entry's name does not point
	// at unwritten contents. mkostemp creates the file as 0600; fchmod opens it to other readers.
	status_t CommitTo(const std::string& target)
	{
		if (fchmod(fFd.Get(), 0644) != 0 || fsync(fFd.Get()) != 0)
			return b_status_from_errno(errno);
		if (close(fFd.Release()) != 0)
			return b_status_from_errno(errno);
		if (rename(fPath.data(), target.c_str()) != 0)
			return b_status_from_errno(errno);
		// An empty path tells the destructor that there is nothing left to unlink.
		fPath.clear();
		return B_OK;
	}

private:
	std::vector<char> fPath;
	layer::UniqueFd fFd;
};

status_t WriteAll(int fd, const std::string& data)
{
	size_t done = 0;
	while (done < data.size()) {
		ssize_t written = write(fd, data.data() + done, data.size() - done);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return b_status_from_errno(errno);
		}
		done += size_t(written);
	}
	return B_OK;
}

status_t ReadFile(const std::string& path, std::string* data)
{
	layer::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
	// ENOTDIR also means no such type: a file sits where the supertype's folder would be.
	if (!fd.IsValid())
		return errno == ENOENT || errno == ENOTDIR ? B_ENTRY_NOT_FOUND : b_status_from_errno(errno);
	struct stat info;
	if (fstat(fd.Get(), &info) != 0)
		return b_status_from_errno(errno);
	if (!S_ISREG(info.st_mode))
		return B_BAD_DATA;
	data->clear();
	char buffer[16384];
	while (true) {
		ssize_t got = read(fd.Get(), buffer, sizeof(buffer));
		if (got < 0) {
			if (errno == EINTR)
				continue;
			return b_status_from_errno(errno);
		}
		if (got == 0)
			break;
		if (data->size() + size_t(got) > MimeEntry::kMaxFileSize)
			return B_BAD_DATA;
		data->append(buffer, size_t(got));
	}
	return B_OK;
}

bool IsSupertype(const std::string& type)
{
	return type.find('/') == std::string::npos;
}

std::string SupertypeOf(const std::string& type)
{
	// With no slash, find returns npos and substr keeps everything: text/plain and text both give
	// text.
	return type.substr(0, type.find('/'));
}

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

DirHandle OpenDir(const std::string& path)
{
	return DirHandle(opendir(path.c_str()), closedir);
}

// Covers . and .., the lock file, @supertype and leftover temporary files.
bool IsOwnName(const char* name)
{
	return name[0] == '.' || strchr(name, '@') != nullptr;
}

using Change = std::function<status_t(MimeEntry&)>;

// The changes of one type gathered by an open group, in the order they were made.
struct PendingType {
	// The type is the lookup key; givenType is the spelling put into the entry when none is
	// stored.
	std::string type;
	std::string givenType;
	std::vector<Change> changes;
};

struct PendingGroup {
	int depth = 0;
	std::vector<PendingType> types;

	PendingType* Find(const std::string& type)
	{
		for (PendingType& pending : types) {
			if (pending.type == type)
				return &pending;
		}
		return nullptr;
	}

	bool HasSubtypeOf(const std::string& supertype)
	{
		for (const PendingType& pending : types) {
			if (!IsSupertype(pending.type) && SupertypeOf(pending.type) == supertype)
				return true;
		}
		return false;
	}
};

// Each thread has its own group, so another thread neither sees nor flushes these changes.
thread_local PendingGroup tGroup;

status_t Apply(const std::vector<Change>& changes, MimeEntry& entry)
{
	for (const Change& change : changes) {
		status_t status = change(entry);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

}  // namespace

std::string MimeDatabase::Folder()
{
	return layer::HostPath(kFolder);
}

std::string MimeDatabase::EntryPath(const std::string& type)
{
	if (IsSupertype(type))
		return Folder() + "/" + type + "/" + kSupertypeFile;
	return Folder() + "/" + type;
}

status_t MimeDatabase::Read(const std::string& type, MimeEntry* entry)
{
	if (tGroup.depth > 0) {
		// Queued changes are replayed on the stored entry at each such Read and once more at
		// EndGroup, so a change function must be repeatable and free of side effects.
		if (PendingType* pending = tGroup.Find(type)) {
			status_t status = ReadForChange(type, pending->givenType, entry);
			return status == B_OK ? Apply(pending->changes, *entry) : status;
		}
	}
	return ReadStored(type, entry);
}

status_t MimeDatabase::ReadStored(const std::string& type, MimeEntry* entry)
{
	std::string text;
	status_t status = ReadFile(EntryPath(type), &text);
	// A supertype can exist as a bare folder, made when a subtype was written; it then gets a
	// default entry.
	if (status == B_ENTRY_NOT_FOUND && IsSupertype(type) && IsInstalled(type)) {
		*entry = MimeEntry();
		entry->type = type;
		return B_OK;
	}
	if (status != B_OK)
		return status;
	if (!entry->Unflatten(text))
		return B_BAD_DATA;
	return B_OK;
}

bool MimeDatabase::IsInstalled(const std::string& type)
{
	if (tGroup.depth > 0 && (tGroup.Find(type) != nullptr
			|| (IsSupertype(type) && tGroup.HasSubtypeOf(type))))
		return true;
	struct stat info;
	if (IsSupertype(type)) {
		std::string folder = Folder() + "/" + type;
		return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
	}
	std::string path = EntryPath(type);
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The caller must hold the DatabaseLock. The temporary file goes into the entry's own folder,
// because rename works only within one file system.
status_t MimeDatabase::Write(const std::string& type, const MimeEntry& entry)
{
	std::string folder = Folder() + "/" + SupertypeOf(type);
	status_t status = layer::MakeFolders(folder, 0755);
	if (status != B_OK)
		return status;
	TemporaryFile temporary(folder);
	if (!temporary.IsValid())
		return b_status_from_errno(errno);
	status = WriteAll(temporary.Fd(), entry.Flatten());
	if (status != B_OK)
		return status;
	return temporary.CommitTo(EntryPath(type));
}

status_t MimeDatabase::Install(const std::string& type, const std::string& givenType)
{
	if (tGroup.depth > 0) {
		if (IsInstalled(type))
			return B_FILE_EXISTS;
		// An empty change list is enough: EndGroup writes an entry with givenType, or keeps the
		// one another process stored meanwhile.
		tGroup.types.push_back(PendingType{type, givenType, {}});
		return B_OK;
	}
	DatabaseLock lock;
	if (lock.Status() != B_OK)
		return lock.Status();
	// Checked under the lock, so of two processes installing one type only one succeeds.
	if (IsInstalled(type))
		return B_FILE_EXISTS;
	if (!IsSupertype(type) && !IsInstalled(SupertypeOf(type))) {
		status_t status = layer::MakeFolders(Folder() + "/" + SupertypeOf(type), 0755);
		if (status != B_OK)
			return status;
	}
	MimeEntry entry;
	entry.type = givenType;
	return Write(type, entry);
}

status_t MimeDatabase::ReadForChange(const std::string& type, const std::string& givenType,
	MimeEntry* entry)
{
	status_t status = ReadStored(type, entry);
	// A damaged entry is replaced rather than left unusable.
	if (status == B_ENTRY_NOT_FOUND || status == B_BAD_DATA) {
		*entry = MimeEntry();
		entry->type = givenType;
	} else if (status != B_OK) {
		return status;
	}
	if (entry->type.empty())
		entry->type = givenType;
	return B_OK;
}

status_t MimeDatabase::Update(const std::string& type, const std::string& givenType,
	const std::function<status_t(MimeEntry&)>& change)
{
	if (tGroup.depth > 0) {
		PendingType* pending = tGroup.Find(type);
		if (pending == nullptr) {
			tGroup.types.push_back(PendingType{type, givenType, {}});
			pending = &tGroup.types.back();
		}
		// B_OK here means queued; a failure of the change itself is reported by EndGroup.
		pending->changes.push_back(change);
		return B_OK;
	}
	DatabaseLock lock;
	if (lock.Status() != B_OK)
		return lock.Status();
	MimeEntry entry;
	status_t status = ReadForChange(type, givenType, &entry);
	if (status != B_OK)
		return status;
	// This runs with the lock held, so change must not call Install, Update or Remove, which would
	// wait for the same lock. If it fails, the stored entry stays untouched.
	status = change(entry);
	if (status != B_OK)
		return status;
	return Write(type, entry);
}

void MimeDatabase::BeginGroup()
{
	tGroup.depth++;
}

status_t MimeDatabase::EndGroup()
{
	// Depth 2 drops to 1 and returns; depth 1 drops to 0 and goes on to write. An unmatched call
	// changes nothing.
	if (tGroup.depth == 0 || --tGroup.depth > 0)
		return B_OK;
	// The queue is emptied before the lock is tried, so a failed lock discards the changes rather
	// than leaving them for the next group.
	std::vector<PendingType> types = std::move(tGroup.types);
	tGroup.types.clear();
	if (types.empty())
		return B_OK;
	DatabaseLock lock;
	if (lock.Status() != B_OK)
		return lock.Status();
	// Each type's changes are made on its entry as it is stored now, so that what other
	// processes changed meanwhile stays.
	status_t first = B_OK;
	for (const PendingType& pending : types) {
		MimeEntry entry;
		status_t status = ReadForChange(pending.type, pending.givenType, &entry);
		if (status == B_OK)
			status = Apply(pending.changes, entry);
		if (status == B_OK)
			status = Write(pending.type, entry);
		// One failing type does not stop the others; the first error is returned.
		if (status != B_OK && first == B_OK)
			first = status;
	}
	return first;
}

// Acts at once even inside a group: queued changes for the type are dropped and the stored entry
// is deleted. A supertype that still has subtypes loses only its @supertype file; its folder
// stays, so it still counts as installed.
status_t MimeDatabase::Remove(const std::string& type)
{
	bool wasPending = false;
	if (tGroup.depth > 0) {
		auto& types = tGroup.types;
		auto gone = std::remove_if(types.begin(), types.end(),
			[&](const PendingType& pending) { return pending.type == type; });
		wasPending = gone != types.end();
		types.erase(gone, types.end());
	}
	DatabaseLock lock;
	if (lock.Status() != B_OK)
		return lock.Status();
	if (!IsInstalled(type))
		return wasPending ? B_OK : B_ENTRY_NOT_FOUND;
	std::string path = EntryPath(type);
	// ENOENT is accepted, since a supertype may have no file of its own.
	if (unlink(path.c_str()) != 0 && errno != ENOENT)
		return b_status_from_errno(errno);
	if (IsSupertype(type)) {
		// The folder goes with its supertype once no subtype is left in it.
		std::string folder = Folder() + "/" + type;
		std::vector<std::string> left;
		ListSubtypes(type, &left);
		if (left.empty()) {
			if (DirHandle dir = OpenDir(folder)) {
				std::vector<std::string> own;
				while (dirent* item = readdir(dir.get())) {
					if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
						own.push_back(folder + "/" + item->d_name);
				}
				dir.reset();
				for (const std::string& file : own)
					unlink(file.c_str());
			}
			// rmdir fails on a folder that still holds something, which then simply stays.
			rmdir(folder.c_str());
		}
	}
	return B_OK;
}

status_t MimeDatabase::ListSupertypes(std::vector<std::string>* supertypes)
{
	supertypes->clear();
	std::string folder = Folder();
	DirHandle dir = OpenDir(folder);
	// No folder yet means nothing was installed, which is an empty list and not an error.
	if (!dir)
		return errno == ENOENT ? B_OK : b_status_from_errno(errno);
	while (dirent* item = readdir(dir.get())) {
		if (IsOwnName(item->d_name))
			continue;
		std::string path = folder + "/" + item->d_name;
		struct stat info;
		if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
			supertypes->push_back(item->d_name);
	}
	return B_OK;
}

status_t MimeDatabase::ListSubtypes(const std::string& supertype, std::vector<std::string>* types)
{
	types->clear();
	std::string folder = Folder() + "/" + supertype;
	DirHandle dir = OpenDir(folder);
	if (!dir)
		return errno == ENOENT ? B_OK : b_status_from_errno(errno);
	// The order is that of the directory, so a caller that needs sorted types must sort them.
	while (dirent* item = readdir(dir.get())) {
		if (IsOwnName(item->d_name))
			continue;
		std::string path = folder + "/" + item->d_name;
		struct stat info;
		if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
			types->push_back(supertype + "/" + item->d_name);
	}
	return B_OK;
}
