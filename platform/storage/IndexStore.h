#ifndef _STORAGE_INDEX_STORE_H
#define _STORAGE_INDEX_STORE_H

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "SqlDatabase.h"
#include "SqlStatement.h"
#include "SupportDefs.h"
#include "WriteJournal.h"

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

// One file of a scan over an index (IndexStore::ScanFiles): its change stamp (-1 for
// none), its size and modification time as the index has them, and its indexed values of
// the attributes asked for (`present` 0 where the index has none).
struct IndexedFile {
	std::string path;
	int64 stamp = -1;
	int64 size = 0;
	int64 mtime = 0;
	std::vector<IndexedValue> values;
	std::vector<char> present;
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
// It also holds the attributes of files whose file system keeps none of its own, and values
// too large for the file's own attribute space (the file keeps a stand-in naming the value).
// A write journal beside it names the files being written; what a crash or a failed commit
// left there is read again from the files by the next query or open. A damaged database is
// set aside when opened and rebuilt from the files.
class IndexStore {
public:
	// Null when the database cannot be opened or repaired.
	static std::shared_ptr<IndexStore> Boot();
	// The same, with the reason when it cannot be had; `checkThrough` opens it anew and
	// reads every page (repairing it when damaged) even while others have it open.
	static std::shared_ptr<IndexStore> Boot(status_t* status, bool checkThrough = false);
	static bool OnBootVolume(const std::string& platformPath);
	// Found damaged in use: the next Boot() opens it again.
	bool Damaged() const { return fDamaged; }
	static const char* DatabasePath();

	~IndexStore();

	// Around a change of the file at `path` through the layer: the journal names the file
	// until the index agrees with it (`agreed`).
	status_t BeginWrite(const std::string& path, int* slot);
	void EndWrite(int slot, bool agreed);
	// The same for a group of many files: one slot names a list that takes each file
	// (WriteJournal::AddToList) before it changes.
	status_t BeginList(int* slot, std::string* entry, FileDescriptor* list);
	void EndList(int slot, const std::string& entry, bool agreed);
	// Reads again the files that writes left in the journal unfinished.
	status_t Recover();

	// After a change of one attribute of the file at `path` (also drops stored values the
	// file no longer points at).
	status_t NoteAttribute(const std::string& path, const std::string& attr, int slot = -1);
	// The changes of a group of writes, in one transaction.
	struct AttributeChange {
		std::string path;
		std::string attr;
		int slot = -1;
	};
	// A file of the group renamed over another (both files on this volume).
	struct Move {
		std::string from;
		std::string to;
	};
	status_t NoteAttributes(const std::vector<AttributeChange>& changes,
		const std::vector<Move>& moves = {});
	// After the file was made or written: its name, size, time and every indexed attribute.
	status_t NoteNode(const std::string& path);
	// The same for many files, in one transaction.
	status_t NoteNodes(const std::vector<std::string>& paths);
	// After a removal: `path` and everything below it leave the index when gone.
	status_t NoteRemoved(const std::string& path);
	status_t NoteMoved(const std::string& from, const std::string& to);

	status_t CreateIndex(const std::string& name, type_code type, uint32 flags);
	struct IndexSpec {
		std::string name;
		type_code type;
		uint32 flags;
	};
	// Several indexes in one transaction, the files the volume knows read once for all of
	// them. `results` gets each one's status (B_FILE_EXISTS for one there already); the call
	// returns the transaction's.
	status_t CreateIndexes(const std::vector<IndexSpec>& specs, std::vector<status_t>* results);
	status_t RemoveIndex(const std::string& name);
	status_t StatIndex(const std::string& name, IndexRecord* record);
	status_t ListIndexes(std::vector<IndexRecord>* records);
	bool IsIndexed(const std::string& name);

	// Candidates: every row of an indexed attribute (or "name", "size", "last_modified"),
	// optionally only text values equal to `exact` or starting with `prefix`; with `stamps`
	// also each row's file's change stamp (-1 for none).
	status_t Rows(const std::string& attr, const std::string* exact, const std::string* prefix,
		std::vector<IndexRow>* rows, std::vector<int64>* stamps = nullptr);
	// The same rows' paths alone, for an attribute of the file's own (not a stat name), for
	// comparisons that need no value read back.
	status_t RowPaths(const std::string& attr, const std::string* exact,
		std::vector<std::string>* paths, std::vector<int64>* stamps = nullptr);
	// Every file with a row of the indexed attribute `attr` (narrowed as by Rows), with its
	// stamp and its values of `wanted` (attributes of the file's own), handed to `each` in
	// pieces of up to `piece` files, each piece sorted by path. One piece is held at a time.
	// Call it inside Snapshot() for one view of all pieces; `each` runs inside that view and
	// must not change the index. A status other than B_OK from `each` ends the scan with it.
	// The last scan of a few thousand files is kept, compact, and handed out again while no
	// connection changed the database since (the watcher's rescan with nothing changed).
	status_t ScanFiles(const std::string& attr, const std::string* exact,
		const std::string* prefix, const std::vector<std::string>& wanted, size_t piece,
		const std::function<status_t(std::vector<IndexedFile>& files, size_t count)>& each);
	status_t AllPaths(std::vector<std::string>* paths);
	// The number of rows of an indexed attribute holding the text `exact`, up to `atMost`.
	status_t CountRows(const std::string& attr, const std::string& exact, int64 atMost,
		int64* count);
	// The change stamp of each path (-1 when the index vouches for none of its values).
	status_t Stamps(const std::vector<std::string>& paths, std::vector<int64>* stamps);
	// Runs `work` on one view of the index: the calls it makes see no commit made meanwhile.
	status_t Snapshot(const std::function<status_t()>& work);

	// Attributes kept here instead of on the file.
	status_t FallbackGet(const std::string& path, const std::string& attr, type_code* type,
		std::string* value);
	// The value and the index change in one transaction.
	status_t FallbackSet(const std::string& path, const std::string& attr, type_code type,
		const void* data, size_t length);
	status_t FallbackRemove(const std::string& path, const std::string& attr);
	status_t FallbackList(const std::string& path, std::vector<std::string>* names);

	// A large value in the store: its file's path below the place it is carried from ("" for
	// that file itself), its name and its token.
	struct StoredKey {
		std::string below;
		std::string attr;
		uint64 token;
	};
	// Before a rename: the large values stored for `from` (and with `tree` for the files
	// below it) are copied to the place at `to`, in a commit of their own when there are
	// any, so that the file finds them on either side of the rename until the index moves it;
	// `copied` gets them. B_UNSUPPORTED for a file's values of a file system without
	// attributes, which cannot share a place with those of the file at `to`.
	status_t CopyStoredValues(const std::string& from, const std::string& to, bool tree,
		std::vector<StoredKey>* copied);
	// After a rename that did not happen.
	void DropStoredCopies(const std::string& to, const std::vector<StoredKey>& copies);

	// A value too large for the file: stored under a new token, committed before the file's
	// stand-in names it; the old value stays until the index sees the file point elsewhere.
	status_t StageSpill(const std::string& path, const std::string& attr, type_code type,
		const void* data, size_t length, uint64* token);
	status_t DropSpill(const std::string& path, const std::string& attr, uint64 token);
	// B_ENTRY_NOT_FOUND when no value has that token (it was replaced meanwhile).
	status_t SpillGet(const std::string& path, const std::string& attr, uint64 token,
		type_code* type, std::string* value);

	// An attribute as the file holds it, stored values resolved.
	status_t ReadAttribute(const std::string& path, const std::string& hostPath,
		const std::string& attr, type_code* type, std::string* value);

	status_t Rebuild(const std::string& folder, int64* files);

	// Moves whenever another connection committed a change; while another thread uses the
	// connection, the value last read.
	int64 ChangeStamp();

	// A file's change stamp: its change time (ctime) in nanoseconds.
	static int64 StampOf(int64 seconds, uint32 nanos);
	// Whether values read from now on from a file of this change time may carry its stamp.
	static bool Stampable(int64 seconds, uint32 nanos);

	// The index's value of raw attribute bytes.
	static IndexedValue ValueOf(type_code type, const std::string& bytes);
	static bool SameValue(const IndexedValue& a, const IndexedValue& b);

private:
	class Transaction;

	IndexStore();
	status_t Open(const std::string& hostPath, bool thorough);
	status_t OpenChecked(const std::string& hostPath, bool thorough);
	status_t CreateSchema(bool* created);
	void Salvage(const std::string& asideHostPath);
	bool StillCurrent(const std::string& hostPath) const;
	status_t ListAttributes(const std::string& path, const std::string& hostPath,
		std::vector<std::string>* names);
	// One stored value by path, name and the key `sql` names as its third parameter.
	status_t StoredValue(const char* sql, const std::string& path, const std::string& attr,
		int64 key, type_code* type, std::string* value);
	status_t DropStaleValues(const std::string& path, const std::string* attr, int slot);
	SqlStatement& Statement(const std::string& sql);
	// Only for the code's own literal texts: kept by their address.
	SqlStatement& Statement(const char* sql);
	status_t LoadIndexes();
	status_t SyncPath(const std::string& path, const std::string* attr, int slot);
	// Some attributes of one file, with one look at the file; none: the whole file.
	status_t SyncAttributes(const std::string& path, const std::vector<const std::string*>& attrs,
		int slot);
	status_t DeleteTree(const std::string& path, bool fallbackToo);
	// The rows of `from` and below take the place of those of `to`.
	status_t MoveRows(const std::string& from, const std::string& to);
	// The known files' values of new indexes.
	status_t TakeIn(const std::vector<std::string>& names);
	status_t WriteRow(const std::string& path, const std::string& attr, bool present,
		type_code type, const std::string& bytes);
	// `stamp` null: the file's values are not vouched for.
	status_t UpsertNode(const std::string& path, const struct stat& st, const int64* stamp);
	// `known`: the index may hold rows of the file already (not so in a rebuild's walk).
	status_t IndexFile(const std::string& path, const std::string& hostPath,
		const struct stat& st, bool known = true);
	// Whether the index holds anything of `path` itself.
	status_t HasRows(const std::string& path, bool* any);

	SqlDatabase fDb;
	WriteJournal fJournal;
	dev_t fDevice;
	ino_t fNode;
	// A statement found the database damaged: the next Boot() opens it again (and repairs).
	std::atomic<bool> fDamaged;
	std::atomic<int64> fLastChangeStamp{-1};
	std::recursive_mutex fLock;
	int fDepth;
	bool fFailed;
	status_t fError;
	pid_t fPid;
	std::map<std::string, SqlStatement> fStatements;
	std::unordered_map<const char*, SqlStatement*> fByText;
	std::set<std::string> fIndexed;
	int64 fGeneration;

	// The files of the last ScanFiles, encoded, with what they were read for and the state
	// of the database then: this connection's change count and the view's data_version.
	struct ScanCache {
		bool valid = false;
		std::string key;
		int64 dataVersion = -1;
		int64 changes = -1;
		int64 generation = -1;
		std::string data;
		std::vector<uint32> pieces;
		// Files the last scan found; -1 before any.
		int64 lastFiles = -1;
	};
	ScanCache fScanCache;
};

#endif
