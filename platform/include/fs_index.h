#ifndef _FS_INDEX_H
#define _FS_INDEX_H

#include <dirent.h>

#include "SupportDefs.h"

struct index_info {
	uint32 type;
	off_t size;
	time_t modification_time;
	time_t creation_time;
	uid_t uid;
	gid_t gid;
};

// Attribute indexes of a volume (only the boot volume keeps them). The default indexes are
// "name", "size", "last_modified" and "BEOS:TYPE". Creating an index that exists gives
// B_FILE_EXISTS, which callers may ignore: the index is there either way.
status_t fs_create_index(dev_t device, const char* name, uint32 type, uint32 flags);
status_t fs_remove_index(dev_t device, const char* name);
status_t fs_stat_index(dev_t device, const char* name, struct index_info* info);

// The names of the indexes; the handle is closed with fs_close_index_dir.
DIR* fs_open_index_dir(dev_t device);
struct dirent* fs_read_index_dir(DIR* dir);
int fs_close_index_dir(DIR* dir);
void fs_rewind_index_dir(DIR* dir);

namespace layer {

struct IndexDefinition {
	const char* name;
	uint32 type;
	uint32 flags;
};

// Makes several indexes together, as fs_create_index makes one: the files the volume knows
// are read once for all of them and the index takes them in one commit, so a creation cut
// short leaves none of them. `results` (one per index, or null) gets each one's status:
// B_OK, B_FILE_EXISTS, or why its name is refused. Returns the creation's own status.
status_t CreateIndexes(dev_t device, const IndexDefinition* indexes, size_t count,
	status_t* results);

// Rebuilds the index of a volume from a walk of the folder `platformFolder` (the whole volume
// when null): entries below it that are gone are dropped and every file found is indexed
// again. `files` receives the number of entries seen.
status_t RebuildIndex(dev_t device, const char* platformFolder, int64* files);

// How many files the index holds with the text `value` for the indexed attribute `index`,
// as it last saw them (not checked against the files), counting up to `atMost`: cheap, for
// sizing work before it begins. B_BAD_INDEX when the attribute has no index.
status_t IndexedCount(dev_t device, const char* index, const char* value, int64 atMost,
	int64* count);

// A number that changes whenever another process changed the boot volume's index since it was
// last read: files made, written, moved or removed and attributes written or removed through
// the layer. The process's own changes and changes behind the layer's back do not move it.
// Cheap enough to read once a second, and it never waits for other threads of the process
// working in the index (meanwhile it gives the value last read); -1 when the index cannot
// be opened.
int64 IndexChangeStamp();

}  // namespace layer

#endif
