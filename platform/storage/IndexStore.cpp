#include "IndexStore.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "AttributeStore.h"
#include "BootNamespace.h"
#include "Diagnostics.h"
#include "FileDescriptor.h"
#include "OS.h"
#include "PathNames.h"
#include "StorageDefs.h"

namespace {

const char kDatabasePath[] = "/boot/.index/volume.db";

std::mutex sStoreLock;
std::shared_ptr<IndexStore> sStore;
std::string sStoreKey;
pid_t sStorePid = 0;

bool IsStatName(const std::string& name)
{
	return name == "name" || name == "size" || name == "last_modified";
}

// The bounds of every path below `path`: [path + "/", path + "0").
void TreeBounds(const std::string& path, std::string* low, std::string* high)
{
	*low = path == "/" ? "/" : path + "/";
	*high = *low;
	high->back() = char(high->back() + 1);
}

// The smallest blob greater than every blob starting with `prefix`; false when unbounded.
bool PrefixEnd(const std::string& prefix, std::string* end)
{
	*end = prefix;
	while (!end->empty()) {
		unsigned char last = static_cast<unsigned char>(end->back());
		if (last != 0xff) {
			end->back() = char(last + 1);
			return true;
		}
		end->pop_back();
	}
	return false;
}

bool MakeFolders(const std::string& path, mode_t mode)
{
	size_t i = 1;
	while (i <= path.size()) {
		size_t slash = path.find('/', i);
		if (slash == std::string::npos)
			slash = path.size();
		std::string partial = path.substr(0, slash);
		if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
			return false;
		i = slash + 1;
	}
	return true;
}

template<typename T>
T ReadNumber(const std::string& bytes)
{
	T value;
	memcpy(&value, bytes.data(), sizeof(T));
	return value;
}

}  // namespace

class IndexStore::Transaction {
public:
	Transaction(IndexStore& store, bool write)
		: fStore(store), fGuard(store.fLock), fBegan(false)
	{
		if (fStore.fDepth++ == 0) {
			fStore.fFailed = false;
			int result = fStore.fDb.Execute(write ? "BEGIN IMMEDIATE" : "BEGIN");
			if (result != SQLITE_OK) {
				diag_printf("index: cannot begin: %s\n", sqlite3_errmsg(fStore.fDb.Handle()));
				fStore.fFailed = true;
				return;
			}
			fBegan = true;
			if (fStore.LoadIndexes() != B_OK)
				fStore.fFailed = true;
		}
	}

	~Transaction()
	{
		if (--fStore.fDepth != 0 || !fBegan)
			return;
		if (fStore.fFailed || fStore.fDb.Execute("COMMIT") != SQLITE_OK)
			fStore.fDb.Execute("ROLLBACK");
	}

	bool Ok() const { return !fStore.fFailed; }
	status_t Check(int result)
	{
		if (result == SQLITE_DONE || result == SQLITE_OK || result == SQLITE_ROW)
			return B_OK;
		diag_printf("index: %s\n", sqlite3_errmsg(fStore.fDb.Handle()));
		fStore.fFailed = true;
		return B_IO_ERROR;
	}

private:
	IndexStore& fStore;
	std::lock_guard<std::recursive_mutex> fGuard;
	bool fBegan;
};

IndexStore::IndexStore()
	: fDepth(0), fFailed(false), fPid(getpid()), fGeneration(-1)
{
}

IndexStore::~IndexStore()
{
	fStatements.clear();
	// A connection inherited from a parent process must not be closed by the child.
	if (fPid != getpid())
		fDb.Abandon();
}

const char* IndexStore::DatabasePath()
{
	return kDatabasePath;
}

bool IndexStore::OnBootVolume(const std::string& platformPath)
{
	return storage::IsWithin(platformPath, "/boot");
}

std::shared_ptr<IndexStore> IndexStore::Boot()
{
	std::string hostPath = layer::HostPath(kDatabasePath);
	std::lock_guard<std::mutex> guard(sStoreLock);
	if (sStore && sStoreKey == hostPath && sStorePid == getpid())
		return sStore;
	if (sStore && sStorePid != getpid()) {
		// Kept alive on purpose: the parent's connection is not ours to close.
		static auto* inherited = new std::vector<std::shared_ptr<IndexStore>>();
		inherited->push_back(sStore);
	}
	sStore.reset();
	std::shared_ptr<IndexStore> store(new IndexStore());
	if (store->Open(hostPath) != B_OK)
		return nullptr;
	sStore = store;
	sStoreKey = hostPath;
	sStorePid = getpid();
	return sStore;
}

status_t IndexStore::Open(const std::string& hostPath)
{
	if (!MakeFolders(storage::ParentOf(hostPath), 0700))
		return B_IO_ERROR;
	status_t status = fDb.Open(hostPath);
	if (status != B_OK)
		return status;
	static const char* const kSchema[] = {
		"CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER)",
		"CREATE TABLE IF NOT EXISTS indexes(name TEXT PRIMARY KEY, type INTEGER NOT NULL,"
		" flags INTEGER NOT NULL, created INTEGER NOT NULL, modified INTEGER NOT NULL)",
		"CREATE TABLE IF NOT EXISTS nodes(path TEXT PRIMARY KEY, name TEXT NOT NULL,"
		" size INTEGER NOT NULL, mtime INTEGER NOT NULL, isdir INTEGER NOT NULL) WITHOUT ROWID",
		"CREATE INDEX IF NOT EXISTS nodes_by_name ON nodes(name)",
		"CREATE TABLE IF NOT EXISTS attrs(path TEXT NOT NULL, attr TEXT NOT NULL,"
		" type INTEGER NOT NULL, value, PRIMARY KEY(path, attr)) WITHOUT ROWID",
		// Covers the candidate lookups, so they never visit the table itself.
		"DROP INDEX IF EXISTS attrs_by_value",
		"CREATE INDEX IF NOT EXISTS attrs_lookup ON attrs(attr, value, type)",
		"CREATE TABLE IF NOT EXISTS fallback(path TEXT NOT NULL, attr TEXT NOT NULL,"
		" type INTEGER NOT NULL, value BLOB NOT NULL, node INTEGER NOT NULL,"
		" PRIMARY KEY(path, attr)) WITHOUT ROWID",
		"INSERT OR IGNORE INTO meta(key, value) VALUES('generation', 1)",
	};
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (fDb.Execute("BEGIN IMMEDIATE") != SQLITE_OK)
		return B_BUSY;
	for (const char* sql : kSchema) {
		if (fDb.Execute(sql) != SQLITE_OK) {
			diag_printf("index: schema: %s\n", sqlite3_errmsg(fDb.Handle()));
			fDb.Execute("ROLLBACK");
			return B_IO_ERROR;
		}
	}
	SqlStatement seed(fDb.Handle(),
		"INSERT OR IGNORE INTO indexes(name, type, flags, created, modified)"
		" VALUES(?1, ?2, 0, ?3, ?3)");
	const std::pair<const char*, type_code> defaults[] = {
		{"name", B_STRING_TYPE}, {"size", B_INT64_TYPE}, {"last_modified", B_INT64_TYPE},
		{"BEOS:TYPE", B_STRING_TYPE}};
	int64 now = real_time_clock();
	for (const auto& [name, type] : defaults) {
		seed.Bind(1, std::string(name)).Bind(2, int64(type)).Bind(3, now);
		seed.Run();
	}
	if (fDb.Execute("COMMIT") != SQLITE_OK) {
		fDb.Execute("ROLLBACK");
		return B_IO_ERROR;
	}
	return B_OK;
}

SqlStatement& IndexStore::Statement(const std::string& sql)
{
	auto found = fStatements.find(sql);
	if (found == fStatements.end())
		found = fStatements.emplace(sql, SqlStatement(fDb.Handle(), sql.c_str())).first;
	else if (!found->second.IsValid())
		found->second = SqlStatement(fDb.Handle(), sql.c_str());
	found->second.Reset();
	return found->second;
}

status_t IndexStore::LoadIndexes()
{
	SqlStatement& generation = Statement("SELECT value FROM meta WHERE key = 'generation'");
	if (generation.Step() != SQLITE_ROW)
		return B_IO_ERROR;
	int64 current = generation.Int64(0);
	generation.Reset();
	if (current == fGeneration)
		return B_OK;
	fIndexed.clear();
	SqlStatement& names = Statement("SELECT name FROM indexes");
	int result;
	while ((result = names.Step()) == SQLITE_ROW)
		fIndexed.insert(names.Text(0));
	names.Reset();
	if (result != SQLITE_DONE)
		return B_IO_ERROR;
	fGeneration = current;
	return B_OK;
}

bool IndexStore::IsIndexed(const std::string& name)
{
	Transaction transaction(*this, false);
	return transaction.Ok() && fIndexed.count(name) > 0;
}

IndexedValue IndexStore::ValueOf(type_code type, const std::string& bytes)
{
	IndexedValue value;
	value.type = type;
	size_t size = bytes.size();
	auto integer = [&](int64 number) {
		value.kind = IndexedValue::kInteger;
		value.integer = number;
	};
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
		case B_MIME_TYPE:
			value.text = bytes.substr(0, bytes.find('\0'));
			return value;
		case B_INT8_TYPE:
			if (size == 1) { integer(ReadNumber<int8>(bytes)); return value; }
			break;
		case B_UINT8_TYPE:
		case B_BOOL_TYPE:
			if (size == 1) { integer(ReadNumber<uint8>(bytes)); return value; }
			break;
		case B_INT16_TYPE:
			if (size == 2) { integer(ReadNumber<int16>(bytes)); return value; }
			break;
		case B_UINT16_TYPE:
			if (size == 2) { integer(ReadNumber<uint16>(bytes)); return value; }
			break;
		case B_INT32_TYPE:
			if (size == 4) { integer(ReadNumber<int32>(bytes)); return value; }
			break;
		case B_UINT32_TYPE:
			if (size == 4) { integer(ReadNumber<uint32>(bytes)); return value; }
			break;
		case B_TIME_TYPE:
			if (size == 4) { integer(ReadNumber<int32>(bytes)); return value; }
			if (size == 8) { integer(ReadNumber<int64>(bytes)); return value; }
			break;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_SIZE_T_TYPE:
		case B_SSIZE_T_TYPE:
			if (size == 8) { integer(ReadNumber<int64>(bytes)); return value; }
			break;
		case B_FLOAT_TYPE:
			if (size == 4) {
				value.kind = IndexedValue::kFloat;
				value.real = ReadNumber<float>(bytes);
				return value;
			}
			break;
		case B_DOUBLE_TYPE:
			if (size == 8) {
				value.kind = IndexedValue::kFloat;
				value.real = ReadNumber<double>(bytes);
				return value;
			}
			break;
		default:
			break;
	}
	value.text = bytes;
	return value;
}

status_t IndexStore::WriteRow(const std::string& path, const std::string& attr, bool present,
	type_code type, const std::string& bytes)
{
	if (!present) {
		return Statement("DELETE FROM attrs WHERE path = ?1 AND attr = ?2")
			.Bind(1, path).Bind(2, attr).Run() == SQLITE_DONE ? B_OK : B_IO_ERROR;
	}
	IndexedValue value = ValueOf(type, bytes);
	SqlStatement& insert = Statement(
		"INSERT OR REPLACE INTO attrs(path, attr, type, value) VALUES(?1, ?2, ?3, ?4)");
	insert.Bind(1, path).Bind(2, attr).Bind(3, int64(type));
	if (value.kind == IndexedValue::kInteger)
		insert.Bind(4, value.integer);
	else if (value.kind == IndexedValue::kFloat)
		insert.Bind(4, value.real);
	else
		insert.BindBlob(4, value.text.data(), value.text.size());
	return insert.Run() == SQLITE_DONE ? B_OK : B_IO_ERROR;
}

status_t IndexStore::UpsertNode(const std::string& path, off_t size, time_t mtime, bool isDir)
{
	return Statement(
		"INSERT INTO nodes(path, name, size, mtime, isdir) VALUES(?1, ?2, ?3, ?4, ?5)"
		" ON CONFLICT(path) DO UPDATE SET name = excluded.name, size = excluded.size,"
		" mtime = excluded.mtime, isdir = excluded.isdir")
		.Bind(1, path).Bind(2, storage::LeafOf(path)).Bind(3, int64(size))
		.Bind(4, int64(mtime)).Bind(5, int64(isDir ? 1 : 0))
		.Run() == SQLITE_DONE ? B_OK : B_IO_ERROR;
}

status_t IndexStore::DeleteTree(const std::string& path, bool fallbackToo)
{
	std::string low, high;
	TreeBounds(path, &low, &high);
	const char* const kDeletes[] = {
		"DELETE FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"DELETE FROM attrs WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"DELETE FROM fallback WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
	};
	for (int i = 0; i < (fallbackToo ? 3 : 2); i++) {
		if (Statement(kDeletes[i]).Bind(1, path).Bind(2, low).Bind(3, high).Run() != SQLITE_DONE)
			return B_IO_ERROR;
	}
	return B_OK;
}

status_t IndexStore::IndexFile(const std::string& path, const std::string& hostPath,
	off_t size, time_t mtime, bool isDir)
{
	(void)hostPath;
	if (UpsertNode(path, size, mtime, isDir) != B_OK)
		return B_IO_ERROR;
	if (Statement("DELETE FROM attrs WHERE path = ?1").Bind(1, path).Run() != SQLITE_DONE)
		return B_IO_ERROR;
	std::vector<std::string> names;
	if (AttributeStore::List(path, &names) != B_OK)
		return B_OK;
	for (const std::string& name : names) {
		if (fIndexed.count(name) == 0 || IsStatName(name))
			continue;
		type_code type;
		std::string value;
		if (AttributeStore::Read(path, name, &type, &value) == B_OK
			&& WriteRow(path, name, true, type, value) != B_OK)
			return B_IO_ERROR;
	}
	return B_OK;
}

status_t IndexStore::SyncPath(const std::string& path, const std::string* attr)
{
	std::string host = layer::HostPath(path);
	struct stat st;
	if (lstat(host.c_str(), &st) != 0) {
		if (errno == ENOENT || errno == ENOTDIR)
			return DeleteTree(path, true);
		return B_OK;
	}
	if (attr == nullptr)
		return IndexFile(path, host, st.st_size, st.st_mtime, S_ISDIR(st.st_mode));
	if (UpsertNode(path, st.st_size, st.st_mtime, S_ISDIR(st.st_mode)) != B_OK)
		return B_IO_ERROR;
	if (fIndexed.count(*attr) == 0 || IsStatName(*attr))
		return B_OK;
	type_code type = 0;
	std::string value;
	status_t status = AttributeStore::Read(path, *attr, &type, &value);
	return WriteRow(path, *attr, status == B_OK, type, value);
}

status_t IndexStore::NoteAttribute(const std::string& path, const std::string& attr)
{
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return B_BUSY;
	return transaction.Check(SyncPath(path, &attr) == B_OK ? SQLITE_OK : SQLITE_ERROR);
}

status_t IndexStore::NoteNode(const std::string& path)
{
	if (!OnBootVolume(path))
		return B_OK;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return B_BUSY;
	return transaction.Check(SyncPath(path, nullptr) == B_OK ? SQLITE_OK : SQLITE_ERROR);
}

status_t IndexStore::NoteRemoved(const std::string& path)
{
	return NoteNode(path);
}

status_t IndexStore::NoteMoved(const std::string& from, const std::string& to)
{
	if (from == to)
		return NoteNode(to);
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return B_BUSY;
	if (!OnBootVolume(from))
		return transaction.Check(SyncPath(to, nullptr) == B_OK ? SQLITE_OK : SQLITE_ERROR);
	if (!OnBootVolume(to))
		return transaction.Check(DeleteTree(from, true) == B_OK ? SQLITE_OK : SQLITE_ERROR);
	if (DeleteTree(to, true) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	std::string low, high;
	TreeBounds(from, &low, &high);
	const char* const kMoves[] = {
		"UPDATE nodes SET path = ?4 || substr(path, ?5) WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"UPDATE attrs SET path = ?4 || substr(path, ?5) WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"UPDATE fallback SET path = ?4 || substr(path, ?5) WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
	};
	for (const char* sql : kMoves) {
		if (Statement(sql).Bind(1, from).Bind(2, low).Bind(3, high).Bind(4, to)
				.Bind(5, int64(from.size() + 1)).Run() != SQLITE_DONE)
			return transaction.Check(SQLITE_ERROR);
	}
	return transaction.Check(SyncPath(to, nullptr) == B_OK ? SQLITE_OK : SQLITE_ERROR);
}

status_t IndexStore::CreateIndex(const std::string& name, type_code type, uint32 flags)
{
	if (name.empty() || name.size() >= B_ATTR_NAME_LENGTH)
		return name.empty() ? B_BAD_VALUE : B_NAME_TOO_LONG;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return B_BUSY;
	int64 now = real_time_clock();
	if (Statement("INSERT OR IGNORE INTO indexes(name, type, flags, created, modified)"
			" VALUES(?1, ?2, ?3, ?4, ?4)")
			.Bind(1, name).Bind(2, int64(type)).Bind(3, int64(flags)).Bind(4, now).Run()
		!= SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	if (sqlite3_changes(fDb.Handle()) == 0)
		return B_FILE_EXISTS;
	if (Statement("UPDATE meta SET value = value + 1 WHERE key = 'generation'").Run()
			!= SQLITE_DONE
		|| LoadIndexes() != B_OK)
		return transaction.Check(SQLITE_ERROR);
	if (IsStatName(name))
		return B_OK;
	// Files the volume knows already join the new index.
	std::vector<std::string> paths;
	SqlStatement& all = Statement("SELECT path FROM nodes WHERE isdir = 0");
	while (all.Step() == SQLITE_ROW)
		paths.push_back(all.Text(0));
	all.Reset();
	for (const std::string& path : paths) {
		type_code valueType;
		std::string value;
		if (AttributeStore::Read(path, name, &valueType, &value) == B_OK
			&& WriteRow(path, name, true, valueType, value) != B_OK)
			return transaction.Check(SQLITE_ERROR);
	}
	return B_OK;
}

status_t IndexStore::RemoveIndex(const std::string& name)
{
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return B_BUSY;
	if (Statement("DELETE FROM indexes WHERE name = ?1").Bind(1, name).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	if (sqlite3_changes(fDb.Handle()) == 0)
		return B_ENTRY_NOT_FOUND;
	if (Statement("DELETE FROM attrs WHERE attr = ?1").Bind(1, name).Run() != SQLITE_DONE
		|| Statement("UPDATE meta SET value = value + 1 WHERE key = 'generation'").Run()
			!= SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	return transaction.Check(LoadIndexes() == B_OK ? SQLITE_OK : SQLITE_ERROR);
}

status_t IndexStore::StatIndex(const std::string& name, IndexRecord* record)
{
	std::vector<IndexRecord> records;
	status_t status = ListIndexes(&records);
	if (status != B_OK)
		return status;
	for (const IndexRecord& candidate : records) {
		if (candidate.name == name) {
			*record = candidate;
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}

status_t IndexStore::ListIndexes(std::vector<IndexRecord>* records)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return B_BUSY;
	records->clear();
	SqlStatement& list = Statement(
		"SELECT name, type, flags, created, modified FROM indexes ORDER BY name");
	int result;
	while ((result = list.Step()) == SQLITE_ROW) {
		records->push_back({list.Text(0), type_code(list.Int64(1)), uint32(list.Int64(2)),
			time_t(list.Int64(3)), time_t(list.Int64(4))});
	}
	list.Reset();
	return transaction.Check(result);
}

status_t IndexStore::Rows(const std::string& attr, const std::string* exact,
	const std::string* prefix, std::vector<IndexRow>* rows)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return B_BUSY;
	if (fIndexed.count(attr) == 0)
		return B_BAD_INDEX;
	rows->clear();
	std::string end;
	bool bounded = prefix != nullptr && PrefixEnd(*prefix, &end);
	SqlStatement* query;
	bool stat = IsStatName(attr);
	if (stat) {
		const char* column = attr == "name" ? "name" : attr == "size" ? "size" : "mtime";
		std::string sql = std::string("SELECT path, ") + column + " FROM nodes";
		if (attr == "name" && exact != nullptr)
			sql += " WHERE name = ?1";
		else if (attr == "name" && prefix != nullptr)
			sql += bounded ? " WHERE name >= ?1 AND name < ?2" : " WHERE name >= ?1";
		query = &Statement(sql);
		if (attr == "name" && exact != nullptr)
			query->Bind(1, *exact);
		else if (attr == "name" && prefix != nullptr) {
			query->Bind(1, *prefix);
			if (bounded)
				query->Bind(2, end);
		}
	} else if (exact != nullptr) {
		query = &Statement("SELECT path, type, value FROM attrs WHERE attr = ?1 AND value = ?2");
		query->Bind(1, attr).BindBlob(2, exact->data(), exact->size());
	} else if (prefix != nullptr && bounded) {
		query = &Statement("SELECT path, type, value FROM attrs"
			" WHERE attr = ?1 AND value >= ?2 AND value < ?3");
		query->Bind(1, attr).BindBlob(2, prefix->data(), prefix->size())
			.BindBlob(3, end.data(), end.size());
	} else {
		query = &Statement("SELECT path, type, value FROM attrs WHERE attr = ?1");
		query->Bind(1, attr);
	}
	int result;
	while ((result = query->Step()) == SQLITE_ROW) {
		IndexRow row;
		row.path = query->Text(0);
		int column = stat ? 1 : 2;
		if (stat) {
			row.value.type = attr == "name" ? B_STRING_TYPE : B_INT64_TYPE;
		} else {
			row.value.type = type_code(query->Int64(1));
		}
		switch (query->ColumnType(column)) {
			case SQLITE_INTEGER:
				row.value.kind = IndexedValue::kInteger;
				row.value.integer = query->Int64(column);
				break;
			case SQLITE_FLOAT:
				row.value.kind = IndexedValue::kFloat;
				row.value.real = query->Double(column);
				break;
			default:
				row.value.text = query->Text(column);
				break;
		}
		rows->push_back(std::move(row));
	}
	query->Reset();
	return transaction.Check(result);
}

status_t IndexStore::AllPaths(std::vector<std::string>* paths)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return B_BUSY;
	paths->clear();
	SqlStatement& all = Statement("SELECT path FROM nodes");
	int result;
	while ((result = all.Step()) == SQLITE_ROW)
		paths->push_back(all.Text(0));
	all.Reset();
	return transaction.Check(result);
}

status_t IndexStore::FallbackGet(const std::string& path, const std::string& attr,
	type_code* type, std::string* value)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return B_BUSY;
	SqlStatement& get = Statement(
		"SELECT type, value FROM fallback WHERE path = ?1 AND attr = ?2 AND node = ?3");
	get.Bind(1, path).Bind(2, attr).Bind(3, int64(st.st_ino));
	int result = get.Step();
	if (result == SQLITE_ROW) {
		*type = type_code(get.Int64(0));
		*value = get.Text(1);
	}
	get.Reset();
	if (result == SQLITE_ROW)
		return B_OK;
	return result == SQLITE_DONE ? B_ENTRY_NOT_FOUND : transaction.Check(result);
}

status_t IndexStore::FallbackSet(const std::string& path, const std::string& attr,
	type_code type, const void* data, size_t length, const std::function<status_t()>& alongside)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return B_BUSY;
	// Values of an earlier file of the same name are not this file's.
	if (Statement("DELETE FROM fallback WHERE path = ?1 AND node != ?2")
			.Bind(1, path).Bind(2, int64(st.st_ino)).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	if (Statement("INSERT OR REPLACE INTO fallback(path, attr, type, value, node)"
			" VALUES(?1, ?2, ?3, ?4, ?5)")
			.Bind(1, path).Bind(2, attr).Bind(3, int64(type)).BindBlob(4, data, length)
			.Bind(5, int64(st.st_ino)).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	if (alongside) {
		status_t status = alongside();
		if (status != B_OK) {
			transaction.Check(SQLITE_ERROR);
			return status;
		}
	}
	if (OnBootVolume(path) && SyncPath(path, &attr) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	return B_OK;
}

status_t IndexStore::FallbackRemove(const std::string& path, const std::string& attr)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return B_BUSY;
	if (Statement("DELETE FROM fallback WHERE path = ?1 AND attr = ?2 AND node = ?3")
			.Bind(1, path).Bind(2, attr).Bind(3, int64(st.st_ino)).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	if (sqlite3_changes(fDb.Handle()) == 0)
		return B_ENTRY_NOT_FOUND;
	if (OnBootVolume(path) && SyncPath(path, &attr) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	return B_OK;
}

status_t IndexStore::FallbackList(const std::string& path, std::vector<std::string>* names)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return B_BUSY;
	names->clear();
	SqlStatement& list = Statement(
		"SELECT attr FROM fallback WHERE path = ?1 AND node = ?2 ORDER BY attr");
	list.Bind(1, path).Bind(2, int64(st.st_ino));
	int result;
	while ((result = list.Step()) == SQLITE_ROW)
		names->push_back(list.Text(0));
	list.Reset();
	return transaction.Check(result);
}

status_t IndexStore::Rebuild(const std::string& folder, int64* files)
{
	*files = 0;
	if (!OnBootVolume(folder))
		return B_BAD_VALUE;
	std::vector<std::string> roots;
	const char* boot = getenv("BOOT_ROOT");
	if (folder == "/boot" && (boot == nullptr || boot[0] == '\0')) {
		for (const char* mapped : {"/boot", "/boot/home", "/boot/home/config/settings",
				"/boot/var", "/boot/system", "/boot/apps"})
			roots.push_back(layer::HostPath(mapped));
	} else {
		roots.push_back(layer::HostPath(folder));
	}
	std::string own = storage::ParentOf(layer::HostPath(kDatabasePath));
	{
		Transaction transaction(*this, true);
		if (!transaction.Ok())
			return B_BUSY;
		if (DeleteTree(folder, false) != B_OK)
			return transaction.Check(SQLITE_ERROR);
	}

	struct Found {
		std::string path;
		std::string host;
		off_t size;
		time_t mtime;
		bool isDir;
	};
	std::vector<Found> batch;
	status_t status = B_OK;
	auto flush = [&]() {
		if (batch.empty())
			return;
		Transaction transaction(*this, true);
		if (!transaction.Ok()) {
			status = B_BUSY;
		} else {
			for (const Found& found : batch) {
				if (IndexFile(found.path, found.host, found.size, found.mtime, found.isDir)
					!= B_OK) {
					status = transaction.Check(SQLITE_ERROR);
					break;
				}
			}
		}
		batch.clear();
	};

	for (const std::string& root : roots) {
		std::vector<std::string> pending{root};
		while (!pending.empty() && status == B_OK) {
			std::string host = pending.back();
			pending.pop_back();
			struct stat st;
			if (lstat(host.c_str(), &st) != 0)
				continue;
			std::string path;
			if (!layer::PlatformPath(host, &path) || !storage::IsWithin(path, folder))
				continue;
			batch.push_back({path, host, st.st_size, st.st_mtime, S_ISDIR(st.st_mode)});
			(*files)++;
			if (batch.size() >= 2000)
				flush();
			if (!S_ISDIR(st.st_mode))
				continue;
			std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(host.c_str()), closedir);
			if (!dir)
				continue;
			while (struct dirent* entry = readdir(dir.get())) {
				if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
					continue;
				std::string child = storage::JoinPath(host, entry->d_name);
				bool otherRoot = false;
				for (const std::string& other : roots)
					otherRoot = otherRoot || (other == child);
				if (child == own || otherRoot)
					continue;
				pending.push_back(child);
			}
		}
	}
	flush();
	return status;
}
