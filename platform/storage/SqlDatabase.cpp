#include "SqlDatabase.h"

#include "Diagnostics.h"
#include "OS.h"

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

status_t SqlDatabase::Open(const std::string& hostPath)
{
	Close();
	int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
	if (sqlite3_open_v2(hostPath.c_str(), &fDb, flags, nullptr) != SQLITE_OK) {
		diag_printf("index: cannot open %s: %s\n", hostPath.c_str(),
			fDb != nullptr ? sqlite3_errmsg(fDb) : "no memory");
		Close();
		return B_IO_ERROR;
	}
	sqlite3_busy_timeout(fDb, 15000);
	sqlite3_extended_result_codes(fDb, 0);
	// Switching to WAL needs a moment alone with the file; others may be opening it too.
	for (int attempt = 0; attempt < 200; attempt++) {
		int result = Execute("PRAGMA journal_mode=WAL");
		if (result == SQLITE_OK)
			break;
		if (result != SQLITE_BUSY && result != SQLITE_LOCKED) {
			diag_printf("index: %s: %s\n", hostPath.c_str(), sqlite3_errmsg(fDb));
			Close();
			return B_IO_ERROR;
		}
		sqlite3_sleep(10);
	}
	Execute("PRAGMA synchronous=NORMAL");
	return B_OK;
}
