#ifndef _STORAGE_SQL_DATABASE_H
#define _STORAGE_SQL_DATABASE_H

#include <sqlite3.h>

#include <string>

#include "SupportDefs.h"

// One SQLite connection in WAL mode with a busy timeout, so several processes can share it.
class SqlDatabase {
public:
	SqlDatabase();
	SqlDatabase(const SqlDatabase&) = delete;
	SqlDatabase& operator=(const SqlDatabase&) = delete;
	~SqlDatabase();

	status_t Open(const std::string& hostPath);
	void Close();
	// Leaves the connection open without closing it (it belongs to a parent process).
	void Abandon();

	sqlite3* Handle() const { return fDb; }
	// Runs statements without parameters (schema, pragmas, transaction control).
	int Execute(const char* sql);

private:
	sqlite3* fDb;
};

#endif
