/*
 * Names a place in the file system by its platform path, whether or not something is there yet,
 * and renames, moves or removes what it names. The SetTo calls that take a path, a ref or a folder
 * meet in SetToPlatformPath, which follows a link if asked and checks the parent and the name's
 * length. The path and status it stores are the entry's whole state; nothing is kept open, so each
 * query asks the host again. Changes go to the host first and then to the index, with Rename also
 * holding journal slots around the move.
 */
#include "Entry.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AttributeStore.h"
#include "BootNamespace.h"
#include "Directory.h"
#include "FaultHook.h"
#include "IndexStore.h"
#include "Path.h"
#include "PathNames.h"
#include "fs_info.h"

namespace {

// Uses stat, so a parent reached through a link to a folder is accepted.
bool IsFolder(const std::string& platformPath)
{
	struct stat st;
	return stat(layer::HostPath(platformPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The platform path a link leads to, or the path itself when it is no link.
status_t Traverse(const std::string& path, std::string* result)
{
	std::string host = layer::HostPath(path);
	struct stat st;
	// A missing file passes as no link, which lets an entry name something still to be made.
	if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
		*result = path;
		return B_OK;
	}
	char resolved[PATH_MAX];
	// Fails for a link whose target is gone, so such a link can be named without traversal but not
	// followed.
	if (realpath(host.c_str(), resolved) == nullptr)
		return b_status_from_errno(errno);
	// A target outside the platform's folders keeps its host name. That works as a platform path
	// too, since HostPath returns paths outside /boot and /system unchanged.
	std::string platform;
	*result = layer::PlatformPath(resolved, &platform) ? platform : std::string(resolved);
	return B_OK;
}

}  // namespace

BEntry::BEntry()
	: fStatus(B_NO_INIT)
{
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
	: BEntry()
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
	: BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse)
	: BEntry()
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& other)
	: fPath(other.fPath), fStatus(other.fStatus)
{
}

BEntry::~BEntry()
{
}

BEntry& BEntry::operator=(const BEntry& other)
{
	fPath = other.fPath;
	fStatus = other.fStatus;
	return *this;
}

bool BEntry::operator==(const BEntry& other) const
{
	// Two entries that are not set are equal, and a set one never equals an unset one. Set entries
	// compare by path text, so two hard links to one file differ.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fPath == other.fPath;
}

status_t BEntry::InitCheck() const
{
	return fStatus;
}

bool BEntry::Exists() const
{
	struct stat st;
	// lstat looks at the link itself, so a link with a missing target exists.
	return fStatus == B_OK && lstat(layer::HostPath(fPath).c_str(), &st) == 0;
}

const char* BEntry::Name() const
{
	if (fStatus != B_OK)
		return nullptr;
	size_t slash = fPath.rfind('/');
	// The pointer leads into fPath and holds until the entry changes. For /boot/home the last
	// slash is at 5, so the name starts at 6; the root has no leaf and gives "/".
	return fPath.c_str() + (fPath == "/" ? 0 : slash + 1);
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (st == nullptr)
		return B_BAD_VALUE;
	if (lstat(layer::HostPath(fPath).c_str(), st) != 0)
		return b_status_from_errno(errno);
	return B_OK;
}

// Sets the entry after checking that the parent is a folder; the leaf itself may be missing.
// `path` must not be this entry's own fPath, which Unset clears before the copy is taken. Failures
// leave the path empty and the reason in fStatus.
status_t BEntry::SetToPlatformPath(const std::string& path, bool traverse)
{
	Unset();
	std::string target = path;
	if (traverse) {
		status_t status = Traverse(path, &target);
		if (status != B_OK)
			return fStatus = status;
	}
	// Checked after following the link, since the parent and leaf that count are those of the
	// target. An empty parent means there is no folder above to check.
	std::string parent = storage::ParentOf(target);
	if (!parent.empty() && !IsFolder(parent))
		return fStatus = B_ENTRY_NOT_FOUND;
	if (storage::LeafOf(target).size() >= B_FILE_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	fPath = target;
	return fStatus = B_OK;
}

// For a path a listing has just given: the caller vouches that the parent is a folder and the name
// is short enough, which saves a stat for each entry.
void BEntry::SetToListed(const std::string& path)
{
	fPath = path;
	fStatus = B_OK;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	if (dir == nullptr || dir->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	if (path == nullptr || path[0] == '\0') {
		return SetToPlatformPath(dir->PlatformPath(), traverse);
	}
	return SetToPlatformPath(storage::CanonicalPath(dir->PathFor(path)), traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr || ref->Path()[0] == '\0') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(ref->Path(), traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	// Resolved into a local string first, so `path` may point into this entry's own fPath, as the
	// result of Name() does.
	std::string resolved;
	status_t status = storage::ResolvePath(path, &resolved);
	if (status != B_OK) {
		Unset();
		// Set after Unset, which would otherwise replace the reason with B_NO_INIT.
		return fStatus = status;
	}
	return SetToPlatformPath(resolved, traverse);
}

void BEntry::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (ref == nullptr)
		return B_BAD_VALUE;
	return get_ref_for_path(fPath.c_str(), ref);
}

status_t BEntry::GetPath(BPath* path) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr)
		return B_BAD_VALUE;
	return path->SetTo(fPath.c_str());
}

status_t BEntry::GetParent(BEntry* entry) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (entry == nullptr)
		return B_BAD_VALUE;
	std::string parent = storage::ParentOf(fPath);
	if (parent.empty())
		return B_ENTRY_NOT_FOUND;
	return entry->SetTo(parent.c_str());
}

status_t BEntry::GetParent(BDirectory* dir) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (dir == nullptr)
		return B_BAD_VALUE;
	std::string parent = storage::ParentOf(fPath);
	if (parent.empty())
		return B_ENTRY_NOT_FOUND;
	return dir->SetTo(parent.c_str());
}

status_t BEntry::GetName(char* buffer) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr)
		return B_BAD_VALUE;
	const char* name = Name();
	size_t length = strlen(name);
	// `buffer` must hold B_FILE_NAME_LENGTH bytes; the limit counts the ending zero, hence >=.
	if (length >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	memcpy(buffer, name, length + 1);
	return B_OK;
}

// Moves the file or folder and makes the entry follow it; after a failure the entry keeps its old
// path. A relative `path` starts at the entry's own folder, not the working directory: "b" for
// /boot/home/a means /boot/home/b.
status_t BEntry::Rename(const char* path, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	std::string target;
	status_t status;
	if (path[0] == '/')
		status = storage::ResolvePath(path, &target);
	else
		status = storage::ResolvePath(
			storage::JoinPath(storage::ParentOf(fPath), path).c_str(), &target);
	if (status != B_OK)
		return status;
	if (target == fPath)
		return B_OK;
	if (storage::LeafOf(target).size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	if (AttributeStore::MovesInGroup(fPath, target)) {
		// The index learns of it with the group's other changes, in one commit (values of a
		// file system without attributes go the other way).
		status = AttributeStore::MoveInGroup(fPath, target, clobber);
		if (status == B_OK)
			fPath = target;
		// B_UNSUPPORTED means the group cannot carry this move, so it goes on below as one outside
		// a group. Other results are final.
		if (status != B_UNSUPPORTED)
			return status;
	}
	std::string from = layer::HostPath(fPath);
	std::string to = layer::HostPath(target);
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	// Until the index has the move, the journal names both places (as trees: a folder's
	// files move with it), so a crash in between is read in again.
	int fromSlot = -1;
	int toSlot = -1;
	// Both places are needed or neither: when a claim fails, the first slot is given back and the
	// move goes on without the journal. EndWrite must therefore accept -1 as no slot.
	if (store && (store->BeginWrite("*" + fPath, &fromSlot) != B_OK
			|| store->BeginWrite("*" + target, &toSlot) != B_OK)) {
		store->EndWrite(fromSlot, true);
		fromSlot = -1;
	}
	// Large values (of a folder's files too) are copied to the new place first, where a
	// crash before the index took the move finds them.
	std::vector<IndexStore::StoredKey> copied;
	struct stat source;
	// From lstat, so a link to a folder moves as a single file and not as a tree.
	const bool tree = lstat(from.c_str(), &source) == 0 && S_ISDIR(source.st_mode);
	// Without a journal slot no copies are made, as nothing would lead to them after a crash.
	if (store && fromSlot >= 0 && IndexStore::OnBootVolume(fPath)
		&& IndexStore::OnBootVolume(target))
		store->CopyStoredValues(fPath, target, tree, &copied);
	// Refusing to replace is left to the host, in one step with the move, so a file made at the
	// target meanwhile is not overwritten. With `clobber` it acts as a plain rename.
	int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
		clobber ? 0 : RENAME_NOREPLACE);
	// EINVAL also comes from moving a folder below itself; the plain rename then reports it again.
	if (result != 0 && errno == EINVAL && !clobber) {
		// The file system cannot refuse to replace by itself.
		struct stat st;
		if (lstat(to.c_str(), &st) == 0)
			result = -2;
		else
			result = rename(from.c_str(), to.c_str());
	}
	// -2 is a mark of this method for a taken name, apart from the host's -1 with errno. A move
	// between file systems is not turned into a copy: the host's error is returned.
	status = result == -2 ? B_FILE_EXISTS : result != 0 ? b_status_from_errno(errno) : B_OK;
	if (status != B_OK)
		store->DropStoredCopies(target, copied);
	// Whether index and files agree. A failed move changed nothing, so they do; after a done one
	// it depends on the index taking it, and if it does not, the slots are ended as not agreed so
	// that the journal keeps both places.
	bool agreed = status != B_OK;
	if (status == B_OK && store) {
		FaultHook::At("move-after");
		agreed = store->NoteMoved(fPath, target) == B_OK;
	}
	if (store) {
		store->EndWrite(fromSlot, agreed);
		store->EndWrite(toSlot, agreed);
	}
	if (status != B_OK)
		return status;
	fPath = target;
	return B_OK;
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	// Without a `path` the file keeps its name. PathFor makes the result absolute, so Rename does
	// not resolve it against the old folder.
	std::string leaf = path != nullptr ? std::string(path) : storage::LeafOf(fPath);
	return Rename(dir->PathFor(leaf.c_str()).c_str(), clobber);
}

status_t BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	std::string host = layer::HostPath(fPath);
	struct stat st;
	if (lstat(host.c_str(), &st) != 0)
		return b_status_from_errno(errno);
	// Chosen by lstat, so a link to a folder is unlinked and its target stays. rmdir refuses a
	// folder that still holds something.
	int result = S_ISDIR(st.st_mode) ? rmdir(host.c_str()) : unlink(host.c_str());
	if (result != 0)
		return b_status_from_errno(errno);
	// The entry keeps its path after the removal, so it can still be asked for its name, and
	// Exists gives false.
	if (std::shared_ptr<IndexStore> store = IndexStore::Boot())
		store->NoteRemoved(fPath);
	return B_OK;
}

// Makes a ref for a path whose leaf may be missing, but whose parent must be a folder. `ref` is
// written after the checks, so a failure leaves it as it was.
status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string resolved;
	status_t status = storage::ResolvePath(path, &resolved);
	if (status != B_OK)
		return status;
	std::string parent = storage::ParentOf(resolved);
	// Stays 0 for a path with no parent; otherwise it is the inode of the parent folder.
	ino_t folder = 0;
	if (!parent.empty()) {
		struct stat st;
		if (stat(layer::HostPath(parent).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
			return B_ENTRY_NOT_FOUND;
		folder = st.st_ino;
	}
	ref->SetPath(resolved.c_str());
	ref->device = dev_for_path(resolved.c_str());
	ref->directory = folder;
	return B_OK;
}

bool operator<(const entry_ref& a, const entry_ref& b)
{
	// Orders by the bytes of the path alone; device and directory play no part, so refs with the
	// same path share one place in a sorted container.
	return strcmp(a.Path(), b.Path()) < 0;
}
