#include "AttributeStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "BootNamespace.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "FaultHook.h"
#include "HostAttributes.h"
#include "IndexStore.h"
#include "LayerTesting.h"
#include "StorageDefs.h"
#include "WriteJournal.h"

bool AttributeStore::FallbackForced()
{
	const char* value = getenv("ORVANE_ATTR_FALLBACK");
	return value != nullptr && value[0] != '\0' && strcmp(value, "0") != 0;
}

status_t AttributeStore::CheckName(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	// The host's names hold 255 bytes, "user." included.
	if (strlen(name) > 250)
		return B_NAME_TOO_LONG;
	return B_OK;
}

status_t AttributeStore::Read(const std::string& path, const std::string& name,
	type_code* type, std::string* value)
{
	return Read(path, FallbackForced() ? std::string() : layer::HostPath(path), name, type,
		value);
}

status_t AttributeStore::Read(const std::string& path, const std::string& hostPath,
	const std::string& name, type_code* type, std::string* value)
{
	if (!FallbackForced()) {
		status_t status = HostAttributes::Get(hostPath, name, type, value);
		if (status != B_UNSUPPORTED && (status != B_OK || *type != kSpilledType))
			return status;
	}
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	if (!store)
		return B_UNSUPPORTED;
	return store->ReadAttribute(path, hostPath, name, type, value);
}

status_t AttributeStore::Stat(const std::string& path, const std::string& name,
	type_code* type, off_t* size)
{
	if (!FallbackForced()) {
		status_t status = HostAttributes::Stat(layer::HostPath(path), name, type, size);
		if (status != B_UNSUPPORTED && (status != B_OK || *type != kSpilledType))
			return status;
	}
	std::string value;
	status_t status = Read(path, name, type, &value);
	if (status == B_OK)
		*size = off_t(value.size());
	return status;
}

namespace {
std::atomic<uint64> sChanges{0};
std::atomic<int64> sAllowedChanges{-1};
std::atomic<status_t> sChangeFault{B_OK};

// True (with the status to report) when a test's fault stops this change.
bool ChangeFails(status_t* status)
{
	int64 allowed = sAllowedChanges.load();
	while (allowed > 0 && !sAllowedChanges.compare_exchange_weak(allowed, allowed - 1)) {
	}
	if (allowed != 0)
		return false;
	*status = sChangeFault.load();
	return true;
}
}  // namespace

// Files a group gives a journal slot of their own: a small group (the editor's save of one
// event) needs no list; later files go into the group's list, one slot for any number.
constexpr size_t kOwnSlots = 2;
// Files with slots of their own a group keeps at most before it commits what it has (when its
// list cannot grow): the journal's slots are shared by every writer of every process.
constexpr size_t kGroupFiles = 32;

// A rename made in a group, its index change waiting for the group's commit.
struct GroupMove {
	std::string from;
	std::string to;
	// The file that was at `to`, now at `from` until the commit.
	bool displaced = false;
	// Whether a failed commit can put things back (`to` was free, or held the displaced file).
	bool undoable = false;
	// Large values of the file copied to `to` in the volume's store before the rename.
	std::vector<IndexStore::StoredKey> copied;
};

// What a group has claimed and changed, not yet in the index.
struct GroupFiles {
	std::shared_ptr<IndexStore> store;
	std::map<std::string, int> slots;
	// The group's list: its slot, its entry in the journal, the files it names.
	int listSlot = -1;
	std::string listEntry;
	FileDescriptor list;
	std::set<std::string> listed;
	std::set<std::pair<std::string, std::string>> changes;
	std::vector<GroupMove> moves;
	// Files made in the group, and files it gave values in the volume's own store.
	std::set<std::string> made;
	std::set<std::string> stored;

	bool Empty() const { return slots.empty() && listSlot < 0; }
};

struct WriteGroup : GroupFiles {
	int depth = 0;
	bool listFailed = false;
	status_t status = B_OK;
	// The group of another thread this one hands its files to at its end.
	WriteGroup* into = nullptr;
	// Files handed over by groups of other threads, committed with this group's own.
	std::mutex handedLock;
	std::vector<GroupFiles> handed;
};

thread_local WriteGroup sGroup;
uint64 layer::AttributeChangeCount()
{
	return sChanges.load();
}

void layer::FailAttributeChanges(int64 allowed, status_t error)
{
	sChangeFault = error;
	sAllowedChanges = allowed < 0 ? -1 : allowed;
}

status_t AttributeStore::Write(const std::string& path, const std::string& name,
	type_code type, const void* data, size_t length)
{
	status_t status;
	if (ChangeFails(&status))
		return status;
	status = WriteValue(path, name, type, data, length);
	if (status == B_OK)
		sChanges++;
	return status;
}

status_t AttributeStore::Remove(const std::string& path, const std::string& name)
{
	status_t status;
	if (ChangeFails(&status))
		return status;
	status = RemoveValue(path, name);
	if (status == B_OK)
		sChanges++;
	return status;
}

status_t AttributeStore::WriteValue(const std::string& path, const std::string& name,
	type_code type, const void* data, size_t length)
{
	status_t status = B_OK;
	std::shared_ptr<IndexStore> store = WriterStore(&status);
	// Without a working index nothing is written: the change would be lost to every query.
	if (!store)
		return status;
	if (FallbackForced())
		return store->FallbackSet(path, name, type, data, length);
	int slot = -1;
	status = ClaimSlot(*store, path, &slot);
	if (status != B_OK)
		return status;
	FaultHook::At("attr-before");
	std::string host = layer::HostPath(path);
	status = HostAttributes::Set(host, name, type, data, length);
	if (status == B_UNSUPPORTED) {
		// The value and its index change ride in one transaction.
		ReleaseSlot(*store, slot, true);
		if (sGroup.depth > 0)
			sGroup.stored.insert(path);
		return store->FallbackSet(path, name, type, data, length);
	}
	if (status == B_DEVICE_FULL || status == B_BAD_VALUE) {
		if (sGroup.depth > 0)
			sGroup.stored.insert(path);
		// Too large for the file system's attribute space: the value goes to our own store
		// first, and only then does the file's stand-in point at it, so a crash leaves either
		// the old value or the new one.
		uint64 token = 0;
		status = store->StageSpill(path, name, type, data, length, &token);
		if (status == B_OK) {
			FaultHook::At("spill-staged");
			char bytes[8];
			for (int i = 0; i < 8; i++)
				bytes[i] = char(token >> (8 * i));
			status = HostAttributes::Set(host, name, kSpilledType, bytes, sizeof(bytes));
			if (status != B_OK)
				store->DropSpill(path, name, token);
		}
	}
	return Settle(*store, path, name, slot, status);
}

status_t AttributeStore::Settle(IndexStore& store, const std::string& path,
	const std::string& name, int slot, status_t hostStatus)
{
	if (hostStatus != B_OK) {
		// The file holds its old value, which the index knows.
		ReleaseSlot(store, slot, true);
		return hostStatus;
	}
	FaultHook::At("attr-after");
	if (sGroup.depth > 0) {
		sGroup.changes.emplace(path, name);
		return B_OK;
	}
	// Also drops a value in our store that the file no longer points at.
	status_t status = store.NoteAttribute(path, name, slot);
	if (status == B_BAD_DATA) {
		// Found damaged on the way: opened again, which repairs it, and told once more.
		if (std::shared_ptr<IndexStore> repaired = IndexStore::Boot())
			status = repaired->NoteAttribute(path, name);
	}
	// When the index could not take it, the journal keeps the file for a later repair.
	store.EndWrite(slot, status == B_OK);
	return status;
}

status_t AttributeStore::RemoveValue(const std::string& path, const std::string& name)
{
	status_t status = B_OK;
	std::shared_ptr<IndexStore> store = WriterStore(&status);
	if (!store)
		return status;
	if (FallbackForced())
		return store->FallbackRemove(path, name);
	int slot = -1;
	status = ClaimSlot(*store, path, &slot);
	if (status != B_OK)
		return status;
	FaultHook::At("attr-before");
	// One host call: a missing attribute (the common case for icons) changes nothing more.
	status = HostAttributes::Remove(layer::HostPath(path), name);
	if (status == B_UNSUPPORTED) {
		ReleaseSlot(*store, slot, true);
		return store->FallbackRemove(path, name);
	}
	return Settle(*store, path, name, slot, status);
}

status_t AttributeStore::List(const std::string& path, std::vector<std::string>* names)
{
	status_t status = B_UNSUPPORTED;
	if (!FallbackForced())
		status = HostAttributes::List(layer::HostPath(path), names);
	if (status != B_UNSUPPORTED)
		return status;
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	if (!store)
		return B_UNSUPPORTED;
	return store->FallbackList(path, names);
}

std::shared_ptr<IndexStore> AttributeStore::WriterStore(status_t* status)
{
	*status = B_OK;
	if (sGroup.depth > 0 && sGroup.store && !sGroup.store->Damaged())
		return sGroup.store;
	std::shared_ptr<IndexStore> store = IndexStore::Boot(status);
	if (sGroup.depth > 0 && !sGroup.store)
		sGroup.store = store;
	return store;
}

status_t AttributeStore::ClaimSlot(IndexStore& writer, const std::string& path, int* slot)
{
	if (sGroup.depth == 0 || !sGroup.store)
		return writer.BeginWrite(path, slot);
	// The group's slots all belong to the index that began it.
	IndexStore& store = *sGroup.store;
	auto known = sGroup.slots.find(path);
	if (known != sGroup.slots.end()) {
		*slot = known->second;
		return B_OK;
	}
	if (sGroup.listed.count(path) > 0) {
		*slot = sGroup.listSlot;
		return B_OK;
	}
	if (sGroup.slots.size() >= kOwnSlots && !sGroup.listFailed) {
		if (sGroup.listSlot < 0
			&& store.BeginList(&sGroup.listSlot, &sGroup.listEntry, &sGroup.list) != B_OK) {
			sGroup.listSlot = -1;
			sGroup.listFailed = true;
		}
		if (sGroup.listSlot >= 0 && WriteJournal::AddToList(sGroup.list, path)) {
			sGroup.listed.insert(path);
			*slot = sGroup.listSlot;
			return B_OK;
		}
		// No room for the list: the rest of the group takes slots of its own.
		sGroup.listFailed = true;
	}
	if (sGroup.slots.size() >= kGroupFiles)
		FlushGroup();
	status_t status = store.BeginWrite(path, slot);
	if (status == B_BUSY && (!sGroup.slots.empty() || sGroup.listSlot >= 0)) {
		// Others need the journal too: what the group has goes in first.
		FlushGroup();
		status = store.BeginWrite(path, slot);
	}
	if (status != B_OK)
		return status;
	sGroup.slots.emplace(path, *slot);
	return B_OK;
}

void AttributeStore::ReleaseSlot(IndexStore& store, int slot, bool agreed)
{
	if (sGroup.depth == 0)
		store.EndWrite(slot, agreed);
}

bool AttributeStore::NoteNodeInGroup(const std::string& path, bool made)
{
	if (sGroup.depth == 0 || FallbackForced() || !IndexStore::OnBootVolume(path))
		return false;
	status_t status;
	std::shared_ptr<IndexStore> store = WriterStore(&status);
	int slot = -1;
	if (!store || ClaimSlot(*store, path, &slot) != B_OK)
		return false;
	// No attribute: the whole file is read again at the commit.
	sGroup.changes.emplace(path, std::string());
	if (made)
		sGroup.made.insert(path);
	return true;
}

bool AttributeStore::MovesInGroup(const std::string& from, const std::string& to)
{
	if (sGroup.depth == 0 || FallbackForced() || !IndexStore::OnBootVolume(from)
		|| !IndexStore::OnBootVolume(to))
		return false;
	struct stat st;
	return lstat(layer::HostPath(from).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

int RenameHost(const std::string& from, const std::string& to, unsigned flags)
{
	return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

}  // namespace

status_t AttributeStore::MoveInGroup(const std::string& from, const std::string& to,
	bool clobber)
{
	status_t status = B_OK;
	std::shared_ptr<IndexStore> store = WriterStore(&status);
	if (!store)
		return status;
	int fromSlot = -1;
	int toSlot = -1;
	status = ClaimSlot(*store, from, &fromSlot);
	if (status == B_OK)
		status = ClaimSlot(*store, to, &toSlot);
	if (status != B_OK)
		return status;
	GroupMove move;
	move.from = from;
	move.to = to;
	// Large values are copied to the new place (in the volume's store), so that a crash
	// between the rename and the commit finds them there; a file made in the group that
	// stored none has nothing to copy.
	if (sGroup.made.count(from) == 0 || sGroup.stored.count(from) > 0) {
		status = store->CopyStoredValues(from, to, false, &move.copied);
		if (status != B_OK)
			return status;
	}
	const std::string fromHost = layer::HostPath(from);
	const std::string toHost = layer::HostPath(to);
	int result = -1;
	if (clobber) {
		result = RenameHost(fromHost, toHost, RENAME_EXCHANGE);
		move.displaced = move.undoable = result == 0;
		if (result != 0 && errno == ENOENT) {
			// Nothing to replace: the place stays free for the undo.
			result = RenameHost(fromHost, toHost, RENAME_NOREPLACE);
			move.undoable = result == 0;
			if (result != 0 && errno == EEXIST) {
				result = RenameHost(fromHost, toHost, RENAME_EXCHANGE);
				move.displaced = move.undoable = result == 0;
			}
		}
		if (result != 0 && errno == EINVAL)
			result = rename(fromHost.c_str(), toHost.c_str());  // no exchange on this file system
	} else {
		result = RenameHost(fromHost, toHost, RENAME_NOREPLACE);
		move.undoable = result == 0;
		if (result != 0 && errno == EINVAL) {
			// The file system cannot refuse to replace by itself.
			struct stat st;
			if (lstat(toHost.c_str(), &st) == 0)
				return B_FILE_EXISTS;
			result = rename(fromHost.c_str(), toHost.c_str());
		}
	}
	if (result != 0) {
		status = errno == EEXIST ? B_FILE_EXISTS : b_status_from_errno(errno);
		store->DropStoredCopies(to, move.copied);
		return status;
	}
	FaultHook::At("move-after");
	sGroup.moves.push_back(std::move(move));
	// The file is read whole at its new place when the group commits.
	sGroup.changes.emplace(to, std::string());
	return B_OK;
}

void AttributeStore::SettleMoves(GroupFiles& files, bool committed)
{
	if (files.moves.empty())
		return;
	if (committed) {
		// The index has the new file in the old one's place: the old file goes.
		for (const GroupMove& move : files.moves) {
			if (move.displaced)
				unlink(layer::HostPath(move.from).c_str());
		}
		FaultHook::At("old-removed");
		return;
	}
	// Back as before the group, last rename first; the journal still names both places.
	for (auto move = files.moves.rbegin(); move != files.moves.rend(); ++move) {
		if (!move->undoable)
			continue;
		const std::string fromHost = layer::HostPath(move->from);
		const std::string toHost = layer::HostPath(move->to);
		if (move->displaced)
			RenameHost(toHost, fromHost, RENAME_EXCHANGE);
		else
			RenameHost(toHost, fromHost, RENAME_NOREPLACE);
		// The copies at `to` stay until the file there is read again, which drops them.
	}
}

void* AttributeStore::BeginGroup(void* into)
{
	WriteGroup* joined = static_cast<WriteGroup*>(into);
	if (sGroup.depth++ == 0 && joined != &sGroup)
		sGroup.into = joined;
	return &sGroup;
}

status_t AttributeStore::EndGroup()
{
	if (sGroup.depth == 0)
		return B_OK;
	if (sGroup.depth > 1) {
		sGroup.depth--;
		return sGroup.status;
	}
	if (sGroup.into != nullptr && !sGroup.Empty()) {
		// Still claimed in the journal, so a crash before the other group's commit loses
		// nothing.
		if (!sGroup.store)
			sGroup.store = IndexStore::Boot();
		std::lock_guard<std::mutex> guard(sGroup.into->handedLock);
		sGroup.into->handed.push_back(std::move(static_cast<GroupFiles&>(sGroup)));
	} else {
		FlushGroup();
	}
	status_t status = sGroup.status;
	static_cast<GroupFiles&>(sGroup) = GroupFiles();
	sGroup.depth = 0;
	sGroup.listFailed = false;
	sGroup.status = B_OK;
	sGroup.into = nullptr;
	return status;
}

status_t AttributeStore::FlushGroup()
{
	std::vector<GroupFiles> handed;
	{
		std::lock_guard<std::mutex> guard(sGroup.handedLock);
		handed.swap(sGroup.handed);
	}
	if (sGroup.Empty() && handed.empty())
		return B_OK;
	std::vector<IndexStore::AttributeChange> changes;
	std::vector<IndexStore::Move> moves;
	auto take = [&changes, &moves](const GroupFiles& files) {
		for (const auto& [changed, attr] : files.changes) {
			// A file renamed after its change is read at its new place.
			std::string path = changed;
			for (const GroupMove& move : files.moves) {
				if (path == move.from)
					path = move.to;
			}
			auto own = files.slots.find(path);
			changes.push_back({path, attr,
				own != files.slots.end() ? own->second : files.listSlot});
		}
		for (const GroupMove& move : files.moves)
			moves.push_back({move.from, move.to});
	};
	take(sGroup);
	for (const GroupFiles& files : handed)
		take(files);
	// Each file once, its changes together, whichever thread made them.
	std::stable_sort(changes.begin(), changes.end(),
		[](const IndexStore::AttributeChange& a, const IndexStore::AttributeChange& b) {
			return a.path != b.path ? a.path < b.path : a.attr < b.attr;
		});
	std::shared_ptr<IndexStore> store = sGroup.store ? sGroup.store : IndexStore::Boot();
	if (!store && !handed.empty())
		store = handed.front().store;
	status_t status = store ? store->NoteAttributes(changes, moves) : B_NO_INIT;
	if (status == B_BAD_DATA) {
		// Found damaged on the way: opened again, which repairs it, and told once more.
		if (std::shared_ptr<IndexStore> repaired = IndexStore::Boot()) {
			for (IndexStore::AttributeChange& change : changes)
				change.slot = -1;
			status = repaired->NoteAttributes(changes, moves);
		}
	}
	if (status == B_OK)
		FaultHook::At("group-committed");
	SettleMoves(sGroup, status == B_OK);
	for (GroupFiles& files : handed)
		SettleMoves(files, status == B_OK);
	// When the index could not take them, the journal keeps the files for a later repair.
	auto end = [status](GroupFiles& files, const std::shared_ptr<IndexStore>& owner) {
		if (!owner)
			return;
		for (const auto& [path, slot] : files.slots)
			owner->EndWrite(slot, status == B_OK);
		if (files.listSlot >= 0)
			owner->EndList(files.listSlot, files.listEntry, status == B_OK);
	};
	end(sGroup, store);
	for (GroupFiles& files : handed)
		end(files, files.store);
	static_cast<GroupFiles&>(sGroup) = GroupFiles();
	sGroup.store = store;
	if (status != B_OK) {
		diag_printf("index: a group of attribute writes was not taken: %s\n",
			strerror_b(status));
		if (sGroup.status == B_OK)
			sGroup.status = status;
	}
	return status;
}
