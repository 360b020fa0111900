/*
 * Puts the C index calls and a few layer functions on top of IndexStore. Calls check their
 * pointers, get the store for the device (through BootStore, except in RebuildIndex) and pass the
 * work on, so indexes exist on the boot volume alone. Listing indexes takes a copy of the names
 * when the directory is opened; reading and rewinding then move a cursor over that copy without
 * touching the store.
 */
#include "fs_index.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "IndexStore.h"
#include "PathNames.h"
#include "fs_info.h"

namespace {

// What a DIR handle from fs_open_index_dir really points to, so it must go back to these functions
// and not to readdir or closedir. `entry` is reused by each read: a returned dirent is valid until
// the next read or the close.
struct IndexDir {
	std::vector<std::string> names;
	size_t cursor = 0;
	struct dirent entry;
};

status_t BootStore(dev_t device, std::shared_ptr<IndexStore>* store)
{
	// A negative device is a bad argument, while a real device other than the boot volume is
	// merely unsupported. When no store can be opened, the status from Boot explains why.
	if (status_t(device) < 0)
		return B_BAD_VALUE;
	if (device != dev_for_path("/boot"))
		return B_UNSUPPORTED;
	status_t status = B_OK;
	*store = IndexStore::Boot(&status);
	return *store ? B_OK : status;
}

}  // namespace

status_t fs_create_index(dev_t device, const char* name, uint32 type, uint32 flags)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<IndexStore> store;
	status_t status = BootStore(device, &store);
	return status == B_OK ? store->CreateIndex(name, type, flags) : status;
}

status_t fs_remove_index(dev_t device, const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<IndexStore> store;
	status_t status = BootStore(device, &store);
	return status == B_OK ? store->RemoveIndex(name) : status;
}

status_t fs_stat_index(dev_t device, const char* name, struct index_info* info)
{
	if (name == nullptr || info == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<IndexStore> store;
	status_t status = BootStore(device, &store);
	if (status != B_OK)
		return status;
	IndexRecord record;
	status = store->StatIndex(name, &record);
	if (status != B_OK)
		return status;
	info->type = record.type;
	info->size = 0;
	info->modification_time = record.modified;
	info->creation_time = record.created;
	info->uid = getuid();
	info->gid = getgid();
	return B_OK;
}

DIR* fs_open_index_dir(dev_t device)
{
	std::shared_ptr<IndexStore> store;
	if (BootStore(device, &store) != B_OK)
		return nullptr;
	std::vector<IndexRecord> records;
	if (store->ListIndexes(&records) != B_OK)
		return nullptr;
	// The handle's type is fixed by the interface; it is ours inside.
	IndexDir* dir = new IndexDir();
	for (const IndexRecord& record : records)
		dir->names.push_back(record.name);
	return reinterpret_cast<DIR*>(dir);
}

struct dirent* fs_read_index_dir(DIR* handle)
{
	if (handle == nullptr)
		return nullptr;
	IndexDir* dir = reinterpret_cast<IndexDir*>(handle);
	while (dir->cursor < dir->names.size()) {
		const std::string& name = dir->names[dir->cursor++];
		// A name that does not fit d_name with its null is passed over, and the listing goes on
		// with the next one.
		if (name.size() >= sizeof(dir->entry.d_name))
			continue;
		memset(&dir->entry, 0, sizeof(dir->entry));
		memcpy(dir->entry.d_name, name.c_str(), name.size() + 1);
		// The cursor has already moved on, so the first name gets inode 1 and none gets 0.
		dir->entry.d_ino = ino_t(dir->cursor);
		return &dir->entry;
	}
	return nullptr;
}

void fs_rewind_index_dir(DIR* handle)
{
	if (handle != nullptr)
		reinterpret_cast<IndexDir*>(handle)->cursor = 0;
}

int fs_close_index_dir(DIR* handle)
{
	if (handle == nullptr)
		return B_BAD_VALUE;
	delete reinterpret_cast<IndexDir*>(handle);
	return B_OK;
}

namespace layer {

status_t CreateIndexes(dev_t device, const IndexDefinition* indexes, size_t count,
	status_t* results)
{
	if (indexes == nullptr && count > 0)
		return B_BAD_VALUE;
	std::vector<IndexStore::IndexSpec> specs;
	for (size_t i = 0; i < count; i++) {
		// A null name becomes an empty one, which CreateIndexes refuses with B_BAD_VALUE for that
		// entry, leaving the others to be made.
		specs.push_back({indexes[i].name != nullptr ? indexes[i].name : "", indexes[i].type,
			indexes[i].flags});
	}
	std::vector<status_t> made;
	std::shared_ptr<IndexStore> store;
	status_t status = BootStore(device, &store);
	if (status == B_OK)
		status = store->CreateIndexes(specs, &made);
	// When the whole call failed `made` may be empty, so the common status is copied to each
	// result instead of reading it.
	for (size_t i = 0; results != nullptr && i < count; i++)
		results[i] = status != B_OK ? status : made[i];
	return status;
}

status_t IndexedCount(dev_t device, const char* index, const char* value, int64 atMost,
	int64* count)
{
	if (index == nullptr || value == nullptr || count == nullptr)
		return B_BAD_VALUE;
	*count = 0;
	std::shared_ptr<IndexStore> store;
	status_t status = BootStore(device, &store);
	return status == B_OK ? store->CountRows(index, value, atMost, count) : status;
}

status_t RebuildIndex(dev_t device, const char* platformFolder, int64* files)
{
	int64 ignored = 0;
	// Callers that do not want the count may pass null; the store writes through the pointer
	// regardless.
	if (files == nullptr)
		files = &ignored;
	if (status_t(device) < 0)
		return B_BAD_VALUE;
	if (device != dev_for_path("/boot"))
		return B_UNSUPPORTED;
	// Whatever state the file is in: read through, and set aside and made anew when damaged.
	status_t status = B_OK;
	std::shared_ptr<IndexStore> store = IndexStore::Boot(&status, true);
	if (!store)
		return status;
	std::string folder = "/boot";
	if (platformFolder != nullptr) {
		status = storage::ResolvePath(platformFolder, &folder);
		if (status != B_OK)
			return status;
	}
	return store->Rebuild(folder, files);
}

}  // namespace layer
