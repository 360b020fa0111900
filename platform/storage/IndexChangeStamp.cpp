#include "IndexStore.h"

#include "fs_index.h"

// SQLite's data_version moves when another connection committed, and reads nothing from
// the disk when nobody did. A process's own writes leave it alone: its settings and the
// states its scans write are no news to it.
int64 IndexStore::ChangeStamp()
{
	std::lock_guard<std::recursive_mutex> guard(fLock);
	SqlStatement& version = Statement("PRAGMA data_version");
	if (version.Step() != SQLITE_ROW)
		return -1;
	int64 stamp = version.Int64(0);
	version.Reset();
	return stamp;
}

namespace layer {

int64 IndexChangeStamp()
{
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	return store ? store->ChangeStamp() : -1;
}

}  // namespace layer
