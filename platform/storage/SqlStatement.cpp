/*
 * Holds a prepared SQLite statement from compile to finalize. The object owns its handle, and a
 * move hands it over and leaves the source empty. A failed compile leaves a null handle, which the
 * binds skip and Step answers with SQLITE_MISUSE. Step sets fStepped, and the next bind sees it
 * and resets first, so one object can serve many rounds.
 */
#include "SqlStatement.h"

SqlStatement::SqlStatement()
	: fStatement(nullptr), fStepped(false)
{
}

SqlStatement::SqlStatement(sqlite3* db, const char* sql)
	: fStatement(nullptr), fStepped(false)
{
	if (sqlite3_prepare_v2(db, sql, -1, &fStatement, nullptr) != SQLITE_OK) {
		sqlite3_finalize(fStatement);
		fStatement = nullptr;
	}
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
	: fStatement(other.fStatement), fStepped(other.fStepped)
{
	other.fStatement = nullptr;
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
	if (this != &other) {
		sqlite3_finalize(fStatement);
		fStatement = other.fStatement;
		fStepped = other.fStepped;
		other.fStatement = nullptr;
	}
	return *this;
}

SqlStatement::~SqlStatement()
{
	sqlite3_finalize(fStatement);
}

void SqlStatement::Reset()
{
	if (fStatement != nullptr) {
		sqlite3_reset(fStatement);
		// sqlite3_reset alone keeps bound values; without this, a parameter left unbound in the
		// next round would carry the old value instead of NULL.
		sqlite3_clear_bindings(fStatement);
	}
	fStepped = false;
}

SqlStatement& SqlStatement::Bind(int index, const std::string& text)
{
	if (fStepped)
		Reset();
	if (fStatement != nullptr)
		sqlite3_bind_text(fStatement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
	return *this;
}

SqlStatement& SqlStatement::BindBlob(int index, const void* data, size_t length)
{
	if (fStepped)
		Reset();
	// A null pointer would bind SQL NULL, so length 0 passes "" and binds an empty blob. SQLite
	// copies the bytes, so the caller's buffer may go after the call.
	if (fStatement != nullptr)
		sqlite3_bind_blob(fStatement, index, length > 0 ? data : "", int(length),
			SQLITE_TRANSIENT);
	return *this;
}

SqlStatement& SqlStatement::Bind(int index, int64 value)
{
	if (fStepped)
		Reset();
	if (fStatement != nullptr)
		sqlite3_bind_int64(fStatement, index, value);
	return *this;
}

SqlStatement& SqlStatement::Bind(int index, double value)
{
	if (fStepped)
		Reset();
	if (fStatement != nullptr)
		sqlite3_bind_double(fStatement, index, value);
	return *this;
}

SqlStatement& SqlStatement::BindNull(int index)
{
	if (fStepped)
		Reset();
	if (fStatement != nullptr)
		sqlite3_bind_null(fStatement, index);
	return *this;
}

int SqlStatement::Step()
{
	if (fStatement == nullptr)
		return SQLITE_MISUSE;
	fStepped = true;
	return sqlite3_step(fStatement);
}

int SqlStatement::Run()
{
	int result;
	do {
		result = Step();
	} while (result == SQLITE_ROW);
	// This keeps the bindings, and fStepped stays true: a second Run repeats the same values,
	// while the next bind clears them all first.
	if (fStatement != nullptr)
		sqlite3_reset(fStatement);
	return result;
}

int64 SqlStatement::Int64(int column) const
{
	return sqlite3_column_int64(fStatement, column);
}

double SqlStatement::Double(int column) const
{
	return sqlite3_column_double(fStatement, column);
}

std::string SqlStatement::Text(int column) const
{
	// Asked for before the length, so that the byte count belongs to this form of the value. NULL
	// and empty both give an empty string.
	const void* data = sqlite3_column_blob(fStatement, column);
	int length = sqlite3_column_bytes(fStatement, column);
	if (data == nullptr || length <= 0)
		return std::string();
	return std::string(static_cast<const char*>(data), size_t(length));
}

std::string_view SqlStatement::View(int column) const
{
	const void* data = sqlite3_column_blob(fStatement, column);
	int length = sqlite3_column_bytes(fStatement, column);
	if (data == nullptr || length <= 0)
		return std::string_view();
	return std::string_view(static_cast<const char*>(data), size_t(length));
}

int SqlStatement::ColumnType(int column) const
{
	return sqlite3_column_type(fStatement, column);
}
