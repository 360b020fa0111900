#ifndef _STORAGE_SQL_STATEMENT_H
#define _STORAGE_SQL_STATEMENT_H

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "SupportDefs.h"

// One prepared statement; values are only ever bound, never spliced into the text.
class SqlStatement {
public:
	SqlStatement();
	SqlStatement(sqlite3* db, const char* sql);
	SqlStatement(const SqlStatement&) = delete;
	SqlStatement& operator=(const SqlStatement&) = delete;
	SqlStatement(SqlStatement&& other) noexcept;
	SqlStatement& operator=(SqlStatement&& other) noexcept;
	~SqlStatement();

	bool IsValid() const { return fStatement != nullptr; }

	// Binding starts at 1; a new binding after a step resets the statement.
	SqlStatement& Bind(int index, const std::string& text);
	SqlStatement& BindBlob(int index, const void* data, size_t length);
	SqlStatement& Bind(int index, int64 value);
	SqlStatement& Bind(int index, double value);
	SqlStatement& BindNull(int index);

	// SQLITE_ROW, SQLITE_DONE or an error code.
	int Step();
	// Runs to the end; SQLITE_DONE on success.
	int Run();
	void Reset();

	int64 Int64(int column) const;
	double Double(int column) const;
	std::string Text(int column) const;
	// The column's bytes, valid until the next step or reset.
	std::string_view View(int column) const;
	int ColumnType(int column) const;

private:
	sqlite3_stmt* fStatement;
	bool fStepped;
};

#endif
