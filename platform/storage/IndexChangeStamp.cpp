#include "IndexStore.h"

#include "fs_index.h"

// SQLite's data_version moves when another connection committed, and reads nothing from
// the disk when nobody did. A process's own writes leave it alone: its settings and the
// states its scans write are no news to it.
// While another thread holds the connection (a scan reading all events takes a while), the
// last value read is the answer: a change committed meanwhile shows at the next call after.
int64 IndexStore::ChangeStamp()
{
	std::unique_lock<std::recursive_mutex> guard(fLock, std::try_to_lock);
	if (!guard.owns_lock())
		return fLastChangeStamp.load();
	SqlStatement& version = Statement("PRAGMA data_version");
	if (version.Step() != SQLITE_ROW)
		return -1;
	int64 stamp = version.Int64(0);
	version.Reset();
	fLastChangeStamp = stamp;
	return stamp;
}

namespace layer {

int64 IndexChangeStamp()
{
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	return store ? store->ChangeStamp() : -1;
}

}  // namespace layer
