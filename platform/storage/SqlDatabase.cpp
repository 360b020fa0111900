#include "SqlDatabase.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "Diagnostics.h"
#include "FaultHook.h"
#include "OS.h"

namespace {

// A full disk for tests: the host's own file system with every write refused for want of
// room (FaultHook "full"); reads and locks pass through. The shared-memory index may take
// back the room its file held when the database was opened, no more.
const char kFullVfsName[] = "orvane-full";
sqlite3_vfs* sHostVfs = nullptr;
sqlite3_vfs sFullVfs;
sqlite3_io_methods sFullMethods;

struct FullFile {
	sqlite3_file base;
	sqlite3_file* host;
	sqlite3_int64 shmRoom;
};

sqlite3_file* Host(sqlite3_file* file)
{
	return reinterpret_cast<FullFile*>(file)->host;
}

int FullClose(sqlite3_file* file)
{
	return Host(file)->pMethods->xClose(Host(file));
}
int FullRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
	return Host(file)->pMethods->xRead(Host(file), data, amount, offset);
}
int FullWrite(sqlite3_file*, const void*, int, sqlite3_int64)
{
	return SQLITE_FULL;
}
int FullTruncate(sqlite3_file* file, sqlite3_int64 size)
{
	return Host(file)->pMethods->xTruncate(Host(file), size);
}
int FullSync(sqlite3_file* file, int flags)
{
	return Host(file)->pMethods->xSync(Host(file), flags);
}
int FullFileSize(sqlite3_file* file, sqlite3_int64* size)
{
	return Host(file)->pMethods->xFileSize(Host(file), size);
}
int FullLock(sqlite3_file* file, int level)
{
	return Host(file)->pMethods->xLock(Host(file), level);
}
int FullUnlock(sqlite3_file* file, int level)
{
	return Host(file)->pMethods->xUnlock(Host(file), level);
}
int FullCheckReservedLock(sqlite3_file* file, int* result)
{
	return Host(file)->pMethods->xCheckReservedLock(Host(file), result);
}
int FullFileControl(sqlite3_file* file, int op, void* arg)
{
	return Host(file)->pMethods->xFileControl(Host(file), op, arg);
}
int FullSectorSize(sqlite3_file* file)
{
	return Host(file)->pMethods->xSectorSize(Host(file));
}
int FullDeviceCharacteristics(sqlite3_file* file)
{
	return Host(file)->pMethods->xDeviceCharacteristics(Host(file));
}
int FullShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** map)
{
	if (extend != 0
		&& sqlite3_int64(region + 1) * size > reinterpret_cast<FullFile*>(file)->shmRoom) {
		*map = nullptr;
		errno = ENOSPC;
		return SQLITE_IOERR_SHMSIZE;
	}
	return Host(file)->pMethods->xShmMap(Host(file), region, size, extend, map);
}
int FullShmLock(sqlite3_file* file, int offset, int count, int flags)
{
	return Host(file)->pMethods->xShmLock(Host(file), offset, count, flags);
}
void FullShmBarrier(sqlite3_file* file)
{
	Host(file)->pMethods->xShmBarrier(Host(file));
}
int FullShmUnmap(sqlite3_file* file, int deleteFlag)
{
	return Host(file)->pMethods->xShmUnmap(Host(file), deleteFlag);
}

int FullOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
	FullFile* full = reinterpret_cast<FullFile*>(file);
	full->host = reinterpret_cast<sqlite3_file*>(full + 1);
	full->base.pMethods = nullptr;
	full->shmRoom = 0;
	struct stat st;
	if (name != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0
		&& stat((std::string(name) + "-shm").c_str(), &st) == 0)
		full->shmRoom = st.st_size;
	int result = sHostVfs->xOpen(sHostVfs, name, full->host, flags, outFlags);
	if (full->host->pMethods != nullptr)
		full->base.pMethods = &sFullMethods;
	return result;
}

sqlite3_vfs* FullVfs()
{
	static std::once_flag once;
	std::call_once(once, [] {
		sHostVfs = sqlite3_vfs_find(nullptr);
		sFullVfs = *sHostVfs;
		sFullVfs.zName = kFullVfsName;
		sFullVfs.szOsFile = int(sizeof(FullFile)) + sHostVfs->szOsFile;
		sFullVfs.xOpen = FullOpen;
		sFullVfs.pNext = nullptr;
		// Version 2 of the methods: write-ahead logging, without memory-mapped reads.
		sFullMethods = sqlite3_io_methods{2, FullClose, FullRead, FullWrite, FullTruncate,
			FullSync, FullFileSize, FullLock, FullUnlock, FullCheckReservedLock,
			FullFileControl, FullSectorSize, FullDeviceCharacteristics, FullShmMap,
			FullShmLock, FullShmBarrier, FullShmUnmap, nullptr, nullptr};
		sqlite3_vfs_register(&sFullVfs, 0);
	});
	return &sFullVfs;
}

}  // namespace

SqlDatabase::SqlDatabase()
	: fDb(nullptr)
{
}

SqlDatabase::~SqlDatabase()
{
	Close();
}

void SqlDatabase::Close()
{
	if (fDb != nullptr)
		sqlite3_close_v2(fDb);
	fDb = nullptr;
}

void SqlDatabase::Abandon()
{
	fDb = nullptr;
}

int SqlDatabase::Execute(const char* sql)
{
	if (fDb == nullptr)
		return SQLITE_MISUSE;
	return sqlite3_exec(fDb, sql, nullptr, nullptr, nullptr);
}

bool SqlDatabase::IsDamage(int extended)
{
	int primary = extended & 0xff;
	return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
		|| extended == SQLITE_IOERR_SHORT_READ;
}

status_t SqlDatabase::StatusOf(int extended, int systemError)
{
	int primary = extended & 0xff;
	if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
		&& (systemError == ENOSPC || systemError == EDQUOT))
		return B_DEVICE_FULL;
	return StatusOf(extended);
}

status_t SqlDatabase::StatusOf(int extended)
{
	if (IsDamage(extended))
		return B_BAD_DATA;
	switch (extended & 0xff) {
		case SQLITE_OK:
		case SQLITE_ROW:
		case SQLITE_DONE:
			return B_OK;
		case SQLITE_FULL:
			return B_DEVICE_FULL;
		case SQLITE_BUSY:
		case SQLITE_LOCKED:
			return B_BUSY;
		case SQLITE_READONLY:
		case SQLITE_PERM:
		case SQLITE_AUTH:
			return B_PERMISSION_DENIED;
		case SQLITE_NOMEM:
			return B_NO_MEMORY;
		case SQLITE_CANTOPEN:
			return B_ENTRY_NOT_FOUND;
		default:
			return B_IO_ERROR;
	}
}

status_t SqlDatabase::LastStatus() const
{
	if (fDb == nullptr)
		return B_NO_INIT;
	return StatusOf(sqlite3_extended_errcode(fDb), sqlite3_system_errno(fDb));
}

status_t SqlDatabase::Open(const std::string& hostPath)
{
	Close();
	// Its one user, the index, takes its own lock around every use of the connection and
	// its statements: SQLite's lock on every call would only be paid twice.
	int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
	const char* vfs = FaultHook::DiskFull() ? FullVfs()->zName : nullptr;
	int opened = sqlite3_open_v2(hostPath.c_str(), &fDb, flags, vfs);
	if (opened != SQLITE_OK) {
		status_t status = fDb != nullptr ? LastStatus() : B_NO_MEMORY;
		diag_printf("index: cannot open %s: %s\n", hostPath.c_str(),
			fDb != nullptr ? sqlite3_errmsg(fDb) : "no memory");
		Close();
		return status == B_OK || status == B_ENTRY_NOT_FOUND ? B_IO_ERROR : status;
	}
	sqlite3_extended_result_codes(fDb, 0);
	// The log and the shared-memory index stay when the last connection closes, so that a
	// later reader needs no new room: on a full disk the watcher's scans still answer. The
	// log is cut to nothing then, its pages being in the database.
	int persist = 1;
	sqlite3_file_control(fDb, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
	// Switching to WAL needs a moment alone with the file; others may be opening it too.
	// Short waits, so that a file another connection keeps locked cannot hold us for long.
	sqlite3_busy_timeout(fDb, 50);
	for (int attempt = 0; attempt < 200; attempt++) {
		int result = Execute("PRAGMA journal_mode=WAL");
		if (result == SQLITE_OK)
			break;
		if (result != SQLITE_BUSY && result != SQLITE_LOCKED) {
			status_t status = LastStatus();
			diag_printf("index: %s: %s\n", hostPath.c_str(), sqlite3_errmsg(fDb));
			Close();
			return status == B_OK ? B_IO_ERROR : status;
		}
		if (attempt == 199) {
			diag_printf("index: %s stays locked\n", hostPath.c_str());
			Close();
			return B_BUSY;
		}
		sqlite3_sleep(10);
	}
	sqlite3_busy_timeout(fDb, 15000);
	Execute("PRAGMA synchronous=NORMAL");
	Execute("PRAGMA journal_size_limit=4194304");
	return B_OK;
}

status_t SqlDatabase::Check()
{
	// The quick form: every page and record is read, the indexes are not matched against
	// their tables.
	sqlite3_stmt* statement = nullptr;
	int result = sqlite3_prepare_v2(fDb, "PRAGMA quick_check(1)", -1, &statement, nullptr);
	if (result != SQLITE_OK) {
		sqlite3_finalize(statement);
		return LastStatus() == B_OK ? B_BAD_DATA : LastStatus();
	}
	result = sqlite3_step(statement);
	bool ok = result == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr
		&& strcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok") == 0;
	status_t status = result == SQLITE_ROW ? (ok ? B_OK : B_BAD_DATA)
		: LastStatus();
	sqlite3_finalize(statement);
	return status == B_OK && !ok ? B_BAD_DATA : status;
}

status_t SqlDatabase::CheckSchema()
{
	sqlite3_stmt* statement = nullptr;
	int result = sqlite3_prepare_v2(fDb, "SELECT count(*) FROM sqlite_master", -1, &statement,
		nullptr);
	if (result == SQLITE_OK)
		result = sqlite3_step(statement);
	status_t status = result == SQLITE_ROW ? B_OK : LastStatus();
	sqlite3_finalize(statement);
	return status == B_OK || result == SQLITE_ROW ? status : (status == B_OK ? B_BAD_DATA : status);
}
