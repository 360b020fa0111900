#ifndef _STORAGE_INDEX_STORE_H
#define _STORAGE_INDEX_STORE_H

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "SqlDatabase.h"
#include "SqlStatement.h"
#include "SupportDefs.h"

// One value as the index keeps it: strings without their terminating zero, numbers as numbers.
struct IndexedValue {
	type_code type = 0;
	enum Kind { kText, kInteger, kFloat } kind = kText;
	std::string text;
	int64 integer = 0;
	double real = 0;
};

struct IndexRow {
	std::string path;
	IndexedValue value;
};

struct IndexRecord {
	std::string name;
	type_code type;
	uint32 flags;
	time_t created;
	time_t modified;
};

// The index of the boot volume: an SQLite database at /boot/.index/volume.db, shared by every
// process. Each change is taken from the file itself inside a write transaction, so the last
// transaction always records what the file holds and concurrent writers lose nothing.
// It also holds the attributes of files whose file system keeps none of its own.
class IndexStore {
public:
	// Null when the database cannot be opened.
	static std::shared_ptr<IndexStore> Boot();
	static bool OnBootVolume(const std::string& platformPath);
	static const char* DatabasePath();

	~IndexStore();

	// After a change of one attribute of the file at `path`.
	status_t NoteAttribute(const std::string& path, const std::string& attr);
	// After the file was made or written: its name, size, time and every indexed attribute.
	status_t NoteNode(const std::string& path);
	// After a removal: `path` and everything below it leave the index when gone.
	status_t NoteRemoved(const std::string& path);
	status_t NoteMoved(const std::string& from, const std::string& to);

	status_t CreateIndex(const std::string& name, type_code type, uint32 flags);
	status_t RemoveIndex(const std::string& name);
	status_t StatIndex(const std::string& name, IndexRecord* record);
	status_t ListIndexes(std::vector<IndexRecord>* records);
	bool IsIndexed(const std::string& name);

	// Candidates: every row of an indexed attribute (or "name", "size", "last_modified"),
	// optionally only text values equal to `exact` or starting with `prefix`.
	status_t Rows(const std::string& attr, const std::string* exact, const std::string* prefix,
		std::vector<IndexRow>* rows);
	status_t AllPaths(std::vector<std::string>* paths);

	// Attributes kept here instead of on the file.
	status_t FallbackGet(const std::string& path, const std::string& attr, type_code* type,
		std::string* value);
	// `alongside`, when given, runs in the same transaction before the index reads the value
	// back; its failure undoes the change.
	status_t FallbackSet(const std::string& path, const std::string& attr, type_code type,
		const void* data, size_t length,
		const std::function<status_t()>& alongside = std::function<status_t()>());
	status_t FallbackRemove(const std::string& path, const std::string& attr);
	status_t FallbackList(const std::string& path, std::vector<std::string>* names);

	status_t Rebuild(const std::string& folder, int64* files);

	// Moves whenever another connection committed a change.
	int64 ChangeStamp();

	// The index's value of raw attribute bytes.
	static IndexedValue ValueOf(type_code type, const std::string& bytes);

private:
	class Transaction;

	IndexStore();
	status_t Open(const std::string& hostPath);
	SqlStatement& Statement(const std::string& sql);
	status_t LoadIndexes();
	status_t SyncPath(const std::string& path, const std::string* attr);
	status_t DeleteTree(const std::string& path, bool fallbackToo);
	status_t WriteRow(const std::string& path, const std::string& attr, bool present,
		type_code type, const std::string& bytes);
	status_t UpsertNode(const std::string& path, off_t size, time_t mtime, bool isDir);
	status_t IndexFile(const std::string& path, const std::string& hostPath, off_t size,
		time_t mtime, bool isDir);

	SqlDatabase fDb;
	std::recursive_mutex fLock;
	int fDepth;
	bool fFailed;
	pid_t fPid;
	std::map<std::string, SqlStatement> fStatements;
	std::set<std::string> fIndexed;
	int64 fGeneration;
};

#endif
