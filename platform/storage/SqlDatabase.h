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

	// B_BAD_DATA when the file is not a sound database.
	status_t Open(const std::string& hostPath);
	// B_OK when every page reads as a sound database, B_BAD_DATA when not.
	status_t Check();
	// Only the first page and the schema.
	status_t CheckSchema();
	void Close();
	// Leaves the connection open without closing it (it belongs to a parent process).
	void Abandon();

	sqlite3* Handle() const { return fDb; }
	// Runs statements without parameters (schema, pragmas, transaction control).
	int Execute(const char* sql);
	// The status of the last call's result on this connection.
	status_t LastStatus() const;

	// Damage to the file itself (not a sound database, or shorter than it says).
	static bool IsDamage(int extendedResult);
	static status_t StatusOf(int extendedResult);
	// The same, with the host's error for an I/O failure (no room is a full disk).
	static status_t StatusOf(int extendedResult, int systemError);

private:
	sqlite3* fDb;
};

#endif
