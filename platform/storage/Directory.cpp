/*
 * Gives a folder, named by its platform path, listing, lookup and creation of what lies in it. The
 * SetTo calls lead through path resolution to SetToDirectory, which asks the host about the folder
 * and keeps the path and status that later calls check. Names given to the class go through
 * PathFor, and layer::HostPath turns the result into the host's name just before a system call. A
 * listing keeps its stream open between calls, and GetNextEntry and GetNextRef advance the same
 * position in it. New folders are noted in the index after the host has made them.
 */
#include "Directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "BootNamespace.h"
#include "Entry.h"
#include "File.h"
#include "IndexStore.h"
#include "PathNames.h"

struct BDirectory::Iterator {
	std::unique_ptr<DIR, int (*)(DIR*)> dir{nullptr, closedir};
};

BDirectory::BDirectory()
{
}

// The copy takes over no iterator: it begins a listing of its own, whatever position `other` had
// reached.
BDirectory::BDirectory(const BDirectory& other)
	: BNode(other)
{
}

BDirectory::BDirectory(const entry_ref* ref)
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
	SetTo(entry);
}

BDirectory::BDirectory(const char* path)
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

BDirectory::~BDirectory()
{
}

BDirectory& BDirectory::operator=(const BDirectory& other)
{
	// A running listing belongs to the old path, so it is dropped; assigning an object to itself
	// must not lose its position.
	if (this != &other) {
		BNode::operator=(other);
		fIterator.reset();
	}
	return *this;
}

status_t BDirectory::SetToDirectory(const std::string& platformPath)
{
	Unset();
	struct stat st;
	// stat follows links, so a link to a folder opens too, while fPath keeps the path of the link.
	if (stat(layer::HostPath(platformPath).c_str(), &st) != 0)
		return fStatus = b_status_from_errno(errno);
	if (!S_ISDIR(st.st_mode))
		return fStatus = B_NOT_A_DIRECTORY;
	fPath = platformPath;
	return fStatus = B_OK;
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	if (ref == nullptr || ref->Path()[0] == '\0') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(ref->Path());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(entry->PlatformPath());
}

status_t BDirectory::SetTo(const char* path)
{
	std::string resolved;
	status_t status = storage::ResolvePath(path, &resolved);
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	return SetToDirectory(resolved);
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	// PathFor builds a new string before anything is unset, so `dir` may be this very object.
	return SetTo(dir->PathFor(path).c_str());
}

void BDirectory::Unset()
{
	fIterator.reset();
	BNode::Unset();
}

// An absolute path ignores this folder, and an empty or null one means the folder itself. In
// /boot/home, "docs/a" gives /boot/home/docs/a, while "/boot/var" stays /boot/var.
std::string BDirectory::PathFor(const char* path) const
{
	if (path == nullptr || path[0] == '\0')
		return fPath;
	if (path[0] == '/')
		return storage::NormalizePath(path);
	return storage::NormalizePath(storage::JoinPath(fPath, path));
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return entry->SetTo(fPath.c_str());
}

bool BDirectory::IsRootDirectory() const
{
	return fStatus == B_OK && (fPath == "/" || fPath == "/boot");
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (path == nullptr || entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	status_t status = entry->SetTo(this, path, traverse);
	if (status != B_OK)
		return status;
	// An entry can be set to a name that does not exist yet, as long as its parent is a folder, so
	// success of SetTo is no proof that something was found.
	if (!entry->Exists()) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return B_OK;
}

namespace {

// What is neither folder nor link counts as a file, so sockets and devices do too. The caller
// passes the result of lstat; with stat the link case could not occur.
bool Matches(const struct stat& st, int32 nodeFlags)
{
	if (S_ISDIR(st.st_mode))
		return (nodeFlags & B_DIRECTORY_NODE) != 0;
	if (S_ISLNK(st.st_mode))
		return (nodeFlags & B_SYMLINK_NODE) != 0;
	return (nodeFlags & B_FILE_NODE) != 0;
}

}  // namespace

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (fStatus != B_OK || path == nullptr)
		return false;
	std::string target = storage::CanonicalPath(PathFor(path));
	// Tested on the finished path, so an absolute path that leads out of this folder gives false
	// even when it exists.
	if (!storage::IsWithin(target, fPath))
		return false;
	struct stat st;
	return lstat(layer::HostPath(target).c_str(), &st) == 0 && Matches(st, nodeFlags);
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (entry == nullptr || entry->InitCheck() != B_OK)
		return false;
	return Contains(entry->PlatformPath(), nodeFlags);
}

status_t BDirectory::GetStatFor(const char* path, struct stat* st) const
{
	if (path == nullptr || st == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (lstat(layer::HostPath(PathFor(path)).c_str(), st) != 0)
		return b_status_from_errno(errno);
	return B_OK;
}

// Gives the next name of the listing, opening the stream at the first call. The end is reported as
// B_ENTRY_NOT_FOUND, and stays so until Rewind or a new SetTo.
status_t BDirectory::NextName(std::string* name)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!fIterator) {
		fIterator = std::make_unique<Iterator>();
		fIterator->dir.reset(opendir(layer::HostPath(fPath).c_str()));
		if (!fIterator->dir) {
			status_t status = b_status_from_errno(errno);
			// An iterator without a stream must not stay behind: the next call would hand a null
			// stream to readdir instead of trying to open the folder again.
			fIterator.reset();
			return status;
		}
	}
	while (struct dirent* entry = readdir(fIterator->dir.get())) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		*name = entry->d_name;
		return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	std::string name;
	status_t status = NextName(&name);
	if (status != B_OK) {
		entry->Unset();
		return status;
	}
	std::string path = storage::JoinPath(fPath, name);
	// A name just listed has a folder as its parent, so the quick way skips the checks of SetTo.
	// Links to follow and names too long for the platform still need them; an error for one of
	// these does not end the listing, as the position has already moved on.
	if (traverse || name.size() >= B_FILE_NAME_LENGTH)
		return entry->SetTo(path.c_str(), traverse);
	entry->SetToListed(path);
	return B_OK;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string name;
	status_t status = NextName(&name);
	if (status != B_OK)
		return status;
	return get_ref_for_path(storage::JoinPath(fPath, name).c_str(), ref);
}

status_t BDirectory::Rewind()
{
	if (fStatus != B_OK)
		return fStatus;
	// Without an open stream there is nothing to do, since the next call starts at the beginning
	// anyway.
	if (fIterator && fIterator->dir)
		rewinddir(fIterator->dir.get());
	return B_OK;
}

int32 BDirectory::CountEntries() const
{
	if (fStatus != B_OK)
		return fStatus;
	// Counts on a stream of its own, so a listing in progress keeps its position. Errors come back
	// in place of the count.
	std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(layer::HostPath(fPath).c_str()), closedir);
	if (!dir)
		return b_status_from_errno(errno);
	int32 count = 0;
	while (struct dirent* entry = readdir(dir.get())) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			count++;
	}
	return count;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string target = storage::CanonicalPath(PathFor(path));
	if (storage::LeafOf(target).size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	// Unlike create_directory, this makes one folder and fails when the name is taken. The user's
	// umask narrows the 0777.
	if (mkdir(layer::HostPath(target).c_str(), 0777) != 0)
		return b_status_from_errno(errno);
	// Noted after mkdir, so the index never hears of a folder that was not made here; without an
	// index the folder is made all the same.
	if (std::shared_ptr<IndexStore> store = IndexStore::Boot())
		store->NoteNode(target);
	if (dir != nullptr)
		return dir->SetTo(target.c_str());
	return B_OK;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string target = storage::CanonicalPath(PathFor(path));
	// With failIfExists false, an existing file is opened and emptied. A caller that passes no
	// `file` gets one made through the local object, which is gone on return.
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE
		| (failIfExists ? uint32(B_FAIL_IF_EXISTS) : 0u);
	BFile local;
	BFile* opened = file != nullptr ? file : &local;
	return opened->SetTo(target.c_str(), mode);
}

status_t create_directory(const char* path, mode_t mode)
{
	std::string resolved;
	status_t status = storage::ResolvePath(path, &resolved);
	if (status != B_OK)
		return status;
	// Only the host folders of the target are made: platform folders above it may map
	// somewhere else entirely (the settings folder is not inside /boot/home/config there).
	std::string host = layer::HostPath(resolved);
	struct stat existing;
	// The usual case of a folder already there ends here, without a walk or a look at the index.
	if (stat(host.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
		return B_OK;
	std::shared_ptr<IndexStore> store;
	// Starting at 1 skips the leading slash, which would give an empty name. For /a/b the first
	// round tries /a and sets i to 3; the second finds no slash, tries /a/b and sets i to 5, past
	// the size of 4, which ends the loop.
	size_t i = 1;
	while (i <= host.size()) {
		size_t slash = host.find('/', i);
		if (slash == std::string::npos)
			slash = host.size();
		std::string partial = host.substr(0, slash);
		i = slash + 1;
		struct stat st;
		if (stat(partial.c_str(), &st) == 0) {
			if (!S_ISDIR(st.st_mode))
				return B_NOT_A_DIRECTORY;
			continue;
		}
		// EEXIST is let pass because another process may have made the folder since the stat.
		// Folders made before a failure stay.
		if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
			return b_status_from_errno(errno);
		// A host folder above the platform's roots has no platform name and so no place in the
		// index: with BOOT_ROOT=/tmp/r, /tmp is skipped and /tmp/r/home is noted as /boot/home.
		std::string platform;
		if (!layer::PlatformPath(partial, &platform))
			continue;
		if (!store)
			store = IndexStore::Boot();
		if (store)
			store->NoteNode(platform);
	}
	return B_OK;
}
