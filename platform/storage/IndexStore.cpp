/*
 * Keeps a SQLite database of the boot volume's files and their indexed attribute values, so
 * queries need not walk the files. Boot hands out the process's shared store, after checking,
 * repairing and recovering it when it is opened. Writers claim a journal slot, change the file and
 * call a Note method, which reads the file again and updates the rows in a Transaction; a slot
 * left behind makes Recover repeat that reading. Rows for indexes can be rebuilt from the files,
 * but the spill and fallback tables hold values stored nowhere else.
 */
#include "IndexStore.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AttributeStore.h"
#include "BootNamespace.h"
#include "Diagnostics.h"
#include "FaultHook.h"
#include "FileDescriptor.h"
#include "HostFolders.h"
#include "HostAttributes.h"
#include "LayerTesting.h"
#include "OS.h"
#include "PathNames.h"
#include "StorageDefs.h"
#include "WorkerPool.h"

namespace {

const char kDatabasePath[] = "/boot/.index/volume.db";

// Guards the three variables below. The key is the host path the store was opened at, so a changed
// mapping of /boot opens another store, and the process id tells a forked child that the store is
// its parent's.
std::mutex sStoreLock;
std::shared_ptr<IndexStore> sStore;
std::string sStoreKey;
pid_t sStorePid = 0;

// These three are answered from columns of the nodes table and have no rows in attrs, so code that
// reads or writes attribute rows leaves them out.
bool IsStatName(const std::string& name)
{
	return name == "name" || name == "size" || name == "last_modified";
}

// The bounds of every path below `path`: [path + "/", path + "0").
void TreeBounds(const std::string& path, std::string* low, std::string* high)
{
	*low = path == "/" ? "/" : path + "/";
	*high = *low;
	// '0' follows '/' in byte order, so for "/boot/a" the range is "/boot/a/" up to "/boot/a0".
	// "/boot/a/x" lies inside it, while "/boot/a-b" sorts before it and "/boot/ab" after it.
	high->back() = char(high->back() + 1);
}

// The smallest blob greater than every blob starting with `prefix`; false when unbounded.
bool PrefixEnd(const std::string& prefix, std::string* end)
{
	*end = prefix;
	// The last byte that can still grow is raised and the 0xff bytes after it are dropped: "ab"
	// gives "ac", and "a" followed by 0xff gives "b". A prefix made of nothing but 0xff has no
	// upper bound.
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

// Moves a damaged file (or whatever stands in its place) out of the way, with the log of
// its database beside it; "" when it cannot be moved.
std::string SetAside(const std::string& hostPath, const char* why)
{
	std::string aside;
	// The first free name is taken: ".damaged", then ".damaged-1", ".damaged-2" and so on, so
	// earlier files set aside are kept.
	for (int n = 0; n < 1000; n++) {
		aside = hostPath + ".damaged" + (n == 0 ? std::string() : "-" + std::to_string(n));
		struct stat st;
		if (lstat(aside.c_str(), &st) != 0 && errno == ENOENT)
			break;
	}
	if (rename(hostPath.c_str(), aside.c_str()) != 0) {
		fprintf(stderr, "index: %s %s and cannot be set aside: %s\n", hostPath.c_str(), why,
			strerror(errno));
		return std::string();
	}
	// The log can hold committed pages that are not in the main file yet, and SQLite finds it by
	// the database's name, so it must move along. The shared-memory file is only an index to the
	// log and is made again when needed. Their results are ignored because neither has to exist,
	// as when a journal is set aside.
	rename((hostPath + "-wal").c_str(), (aside + "-wal").c_str());
	unlink((hostPath + "-shm").c_str());
	fprintf(stderr, "index: %s %s; set aside as %s, rebuilt from the files\n", hostPath.c_str(),
		why, aside.c_str());
	return aside;
}

// The least significant byte comes first: 01 02 followed by zeros gives 0x0201. Bytes past the
// eighth are ignored and missing ones count as zero, so callers check the size where it matters.
uint64 DecodeToken(const std::string& bytes)
{
	uint64 token = 0;
	for (size_t i = 0; i < 8 && i < bytes.size(); i++)
		token |= uint64(static_cast<unsigned char>(bytes[i])) << (8 * i);
	return token;
}

template<typename T>
T ReadNumber(const std::string& bytes)
{
	// memcpy avoids an unaligned read from the string's bytes. The caller must already have
	// compared the size with sizeof(T), as ValueOf does.
	T value;
	memcpy(&value, bytes.data(), sizeof(T));
	return value;
}

// How long after its change time a file's values can be trusted to be told apart from a
// change in the same tick of the file system's clock: two ticks of the coarse clock the
// kernel stamps files with, at least 10 ms; whole seconds where the file system keeps no more.
std::atomic<int64> sMarginForTesting{-1};

// A clock tick of 4 ms gives 8 ms, raised to the minimum of 10 ms. A time with no nanoseconds at
// all is taken to come from a file system that keeps whole seconds and gets 2 seconds. The
// measured part is computed once per process, while the testing value is looked at on each call.
int64 StampMargin(uint32 nanos)
{
	if (int64 margin = sMarginForTesting.load(); margin >= 0)
		return margin;
	static const int64 margin = [] {
		struct timespec resolution = {0, 0};
		int64 tick = clock_getres(CLOCK_REALTIME_COARSE, &resolution) == 0
			? int64(resolution.tv_sec) * 1000000000 + resolution.tv_nsec : 10000000;
		return std::max<int64>(2 * tick, 10000000);
	}();
	return nanos == 0 ? 2000000000 : margin;
}

// Write transactions committed, for benchmarks.
std::atomic<uint64> sCommits{0};

// Guards the hook below. TakeIn copies the hook under this lock and calls it after letting go, so
// a hook may replace itself.
std::mutex sCreationHookLock;
std::function<void()> sCreationHook;

}  // namespace

// A scope that holds the store's lock and one database transaction. Scopes nest on the same
// thread: the outermost begins and ends the transaction, and inner ones join it. A failure in an
// inner scope marks the whole change as failed, and the outermost then rolls everything back.
// fGuard is built before the constructor's body and released after the destructor's, so the depth
// and error fields are touched under the lock.
class IndexStore::Transaction {
public:
	Transaction(IndexStore& store, bool write)
		: fStore(store), fGuard(store.fLock), fBegan(false), fDone(false), fWrite(write)
	{
		if (fStore.fDepth++ == 0) {
			fStore.fFailed = false;
			fStore.fError = B_OK;
			// BEGIN IMMEDIATE takes the write lock now, so a writer does not find out halfway
			// through that another connection holds it. The outermost scope decides the kind;
			// `write` on a nested scope does not change it.
			if (Run(write ? "BEGIN IMMEDIATE" : "BEGIN") != SQLITE_OK) {
				Fail("cannot begin");
				return;
			}
			fBegan = true;
			// Loading the names inside the transaction makes fIndexed match the view the following
			// statements see, including indexes another process has added or removed. A failure
			// here still leaves fBegan set, so the destructor rolls back.
			if (fStore.LoadIndexes() != B_OK)
				Fail("cannot read the list of indexes");
		}
	}

	~Transaction()
	{
		// A scope left without Commit still commits when nothing failed, which is how read
		// transactions and early returns without changes end. Code that changed rows and wants
		// them undone must therefore record a failure through Check before it returns.
		if (--fStore.fDepth != 0 || !fBegan || fDone)
			return;
		if (fStore.fFailed || Run("COMMIT") != SQLITE_OK)
			Run("ROLLBACK");
		else if (fWrite)
			sCommits++;
	}

	bool Ok() const { return !fStore.fFailed; }
	status_t Status() const { return fStore.fError != B_OK ? fStore.fError : B_IO_ERROR; }

	// Also the way to mark a failure. When a helper has returned B_IO_ERROR, callers pass
	// SQLITE_ERROR here; Fail then reads the real cause from the connection, so the argument
	// itself does not appear in the status.
	status_t Check(int result)
	{
		if (result == SQLITE_DONE || result == SQLITE_OK || result == SQLITE_ROW)
			return B_OK;
		Fail("failed");
		return Status();
	}

	// The outcome of the whole change, as the database took it (a nested one leaves it to
	// the outermost).
	status_t Commit()
	{
		// A nested scope can only report whether the change has failed so far. Its B_OK does not
		// mean that anything is on disk yet.
		if (fStore.fDepth != 1 || !fBegan)
			return fStore.fFailed ? Status() : B_OK;
		// Set before the attempt, so that the destructor does not try to end the transaction a
		// second time, whether the commit works or not.
		fDone = true;
		if (!fStore.fFailed && Run("COMMIT") == SQLITE_OK) {
			if (fWrite)
				sCommits++;
			return B_OK;
		}
		if (!fStore.fFailed)
			Fail("cannot commit");
		Run("ROLLBACK");
		return Status();
	}

private:
	// Kept prepared: parsing them again on every transaction costs more than running them.
	int Run(const char* sql)
	{
		// A statement that runs to its end reports SQLITE_DONE; turning it into SQLITE_OK lets
		// callers compare with one value.
		int result = fStore.Statement(sql).Run();
		return result == SQLITE_DONE ? SQLITE_OK : result;
	}

	void Fail(const char* what)
	{
		int code = sqlite3_extended_errcode(fStore.fDb.Handle());
		status_t status = fStore.fDb.LastStatus();
		// The first error is kept, since later ones often only follow from it. Damage is
		// remembered separately in fDamaged, which makes the next Boot open the store again with a
		// full check.
		if (!fStore.fFailed || fStore.fError == B_OK)
			fStore.fError = status != B_OK ? status : B_IO_ERROR;
		fStore.fFailed = true;
		if (SqlDatabase::IsDamage(code))
			fStore.fDamaged = true;
		diag_printf("index: %s: %s\n", what, sqlite3_errmsg(fStore.fDb.Handle()));
	}

	IndexStore& fStore;
	std::lock_guard<std::recursive_mutex> fGuard;
	bool fBegan;
	bool fDone;
	bool fWrite;
};

// A generation of -1 matches no stored counter, which starts at 1, so the first LoadIndexes reads
// the names.
IndexStore::IndexStore()
	: fDevice(0), fNode(0), fDamaged(false), fDepth(0), fFailed(false), fError(B_OK),
	  fPid(getpid()), fGeneration(-1)
{
}

IndexStore::~IndexStore()
{
	// fByText holds pointers into fStatements, so it goes first. The statements go before the
	// connection because SQLite wants them finalized before it closes.
	fByText.clear();
	fStatements.clear();
	// A connection inherited from a parent process must not be closed by the child.
	if (fPid != getpid())
		fDb.Abandon();
}

// One number in nanoseconds: 5 seconds and 7 nanoseconds give 5000000007.
int64 IndexStore::StampOf(int64 seconds, uint32 nanos)
{
	return seconds * 1000000000 + int64(nanos);
}

bool IndexStore::Stampable(int64 seconds, uint32 nanos)
{
	struct timespec now;
	if (clock_gettime(CLOCK_REALTIME, &now) != 0)
		return false;
	// With a margin of 10 ms, a file changed 4 ms ago cannot be stamped and one changed 15 ms ago
	// can. A change time in the future gives a negative age and is refused as well.
	int64 age = StampOf(now.tv_sec, uint32(now.tv_nsec)) - StampOf(seconds, nanos);
	return age >= StampMargin(nanos);
}

void layer::SetIndexCreationHook(std::function<void()> hook)
{
	std::lock_guard<std::mutex> hold(sCreationHookLock);
	sCreationHook = std::move(hook);
}

void layer::SetIndexStampMargin(int64 nanoseconds)
{
	// A negative value brings back the measured margin. Zero lets a file be stamped as soon as its
	// change time is not in the future.
	sMarginForTesting = nanoseconds < 0 ? -1 : nanoseconds;
}

uint64 layer::IndexCommitCount()
{
	return sCommits.load();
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
	status_t ignored;
	return Boot(&ignored);
}

std::shared_ptr<IndexStore> IndexStore::Boot(status_t* status, bool checkThrough)
{
	// The held store is returned only if it was opened at the same host path by this process, has
	// met no damage, needs no full check and is still the file at that path. Otherwise a new one
	// is opened under sStoreLock, so two threads do not open it twice.
	std::string hostPath = layer::HostPath(kDatabasePath);
	std::lock_guard<std::mutex> guard(sStoreLock);
	*status = B_OK;
	if (sStore && sStoreKey == hostPath && sStorePid == getpid() && !sStore->fDamaged
		&& !checkThrough && sStore->StillCurrent(hostPath))
		return sStore;
	if (sStore && sStorePid != getpid()) {
		// Kept alive on purpose: the parent's connection is not ours to close.
		static auto* inherited = new std::vector<std::shared_ptr<IndexStore>>();
		inherited->push_back(sStore);
	}
	// One found damaged in use is checked through, whoever else has it open.
	bool damaged = checkThrough || (sStore && sStore->fDamaged);
	// This drops the shared reference; callers still holding the old store keep it alive until
	// they are done. When opening fails sStore stays empty, and the next call tries again.
	sStore.reset();
	std::shared_ptr<IndexStore> store(new IndexStore());
	*status = store->Open(hostPath, damaged);
	if (*status != B_OK)
		return nullptr;
	sStore = store;
	sStoreKey = hostPath;
	sStorePid = getpid();
	return sStore;
}

bool IndexStore::StillCurrent(const std::string& hostPath) const
{
	// Set aside and made anew by another process (a repair, reindex).
	struct stat st;
	// Device and inode identify the file that was opened. A file renamed away and replaced under
	// the same name has another inode, so a store still writing to the old file is noticed.
	return stat(hostPath.c_str(), &st) == 0 && st.st_dev == fDevice && st.st_ino == fNode;
}

status_t IndexStore::Open(const std::string& hostPath, bool thorough)
{
	// The journal is opened before the database because its lock decides who may check and repair.
	// A "writes" that is not a file is set aside and opened once more.
	std::string folder = storage::ParentOf(hostPath);
	if (layer::MakeFolders(folder, 0700) != B_OK)
		return b_status_from_errno(errno);
	std::string journal = storage::JoinPath(folder, "writes");
	status_t status = fJournal.Open(journal);
	if (status == B_BAD_DATA && !SetAside(journal, "is not a file").empty())
		status = fJournal.Open(journal);
	if (status != B_OK) {
		diag_printf("index: cannot open the write journal %s: %s\n", journal.c_str(),
			strerror_b(status));
		return status;
	}
	// One process at a time checks, repairs and recovers.
	status = fJournal.LockAll();
	if (status != B_OK)
		return status;
	// Read through by the first process that opens it; while others have it open (they
	// checked it, and a statement that meets damage has it checked again) the first page and
	// the schema do.
	status = OpenChecked(hostPath, thorough || !fJournal.OthersOpen());
	// The store is marked open while the lock is still held, so the next process to take it sees
	// that this one has checked the database. A failed opening leaves no mark.
	if (status == B_OK)
		fJournal.MarkOpen();
	fJournal.UnlockAll();
	return status;
}

status_t IndexStore::OpenChecked(const std::string& hostPath, bool thorough)
{
	// Holds the new name of a file that was moved away. While it is empty nothing has been set
	// aside; once filled, it stops a second setting aside, asks for Salvage and makes the messages
	// appear.
	std::string aside;
	struct stat st;
	if (lstat(hostPath.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size == 0)) {
		// An emptied file would open as a new database, unless another connection still
		// holds it: moved away, it can be made anew whoever holds it.
		aside = SetAside(hostPath, S_ISREG(st.st_mode) ? "is empty" : "is not a file");
		if (aside.empty())
			return B_BAD_DATA;
	}
	status_t status = B_OK;
	bool created = false;
	// A second round is reached only after a damaged file has been moved away, and it starts with
	// a new one. If the file was already set aside above, damage in the new database ends the loop
	// and is returned.
	for (int attempt = 0; attempt < 2; attempt++) {
		status = fDb.Open(hostPath);
		if (status == B_OK)
			status = thorough ? fDb.Check() : fDb.CheckSchema();
		if (status == B_OK)
			status = CreateSchema(&created);
		if (status != B_BAD_DATA || !aside.empty())
			break;
		fDb.Close();
		aside = SetAside(hostPath, "is damaged");
		if (aside.empty())
			return B_BAD_DATA;
	}
	if (status != B_OK)
		return status;
	// Taken after the loop, because the file at this path may have been replaced in it. These two
	// values are what StillCurrent compares.
	if (stat(hostPath.c_str(), &st) != 0)
		return b_status_from_errno(errno);
	fDevice = st.st_dev;
	fNode = st.st_ino;
	if (created || !aside.empty()) {
		// New, emptied or set aside: what the files hold is the index.
		if (!aside.empty())
			Salvage(aside);
		int64 files = 0;
		status = Rebuild("/boot", &files);
		if (status != B_OK)
			return status;
		if (!aside.empty())
			fprintf(stderr, "index: rebuilt from %lld entries\n", (long long)files);
	}
	// Writes that another process left unfinished are settled while the journal is still locked.
	// The result is not passed on: slots that could not be settled stay for a later attempt.
	Recover();
	return B_OK;
}

status_t IndexStore::CreateSchema(bool* created)
{
	static const char* const kSchema[] = {
		"CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER)",
		"CREATE TABLE IF NOT EXISTS indexes(name TEXT PRIMARY KEY, type INTEGER NOT NULL,"
		" flags INTEGER NOT NULL, created INTEGER NOT NULL, modified INTEGER NOT NULL)",
		"CREATE TABLE IF NOT EXISTS nodes(path TEXT PRIMARY KEY, name TEXT NOT NULL,"
		" size INTEGER NOT NULL, mtime INTEGER NOT NULL, isdir INTEGER NOT NULL, stamp INTEGER)"
		" WITHOUT ROWID",
		"CREATE INDEX IF NOT EXISTS nodes_by_name ON nodes(name)",
		"CREATE TABLE IF NOT EXISTS attrs(path TEXT NOT NULL, attr TEXT NOT NULL,"
		" type INTEGER NOT NULL, value, PRIMARY KEY(path, attr)) WITHOUT ROWID",
		// Covers the candidate lookups, so they never visit the table itself.
		"DROP INDEX IF EXISTS attrs_by_value",
		"CREATE INDEX IF NOT EXISTS attrs_lookup ON attrs(attr, value, type)",
		"CREATE TABLE IF NOT EXISTS fallback(path TEXT NOT NULL, attr TEXT NOT NULL,"
		" type INTEGER NOT NULL, value BLOB NOT NULL, node INTEGER NOT NULL,"
		" PRIMARY KEY(path, attr)) WITHOUT ROWID",
		// Values too large for their file, by the token of the file's stand-in.
		"CREATE TABLE IF NOT EXISTS spill(path TEXT NOT NULL, attr TEXT NOT NULL,"
		" token INTEGER NOT NULL, type INTEGER NOT NULL, value BLOB NOT NULL,"
		" node INTEGER NOT NULL, PRIMARY KEY(path, attr, token)) WITHOUT ROWID",
		"INSERT OR IGNORE INTO meta(key, value) VALUES('generation', 1)",
	};
	// The schema statements tolerate what already exists, so the method runs at each opening and
	// brings an older database up to date. Everything happens in one transaction, and an error
	// rolls all of it back.
	std::lock_guard<std::recursive_mutex> guard(fLock);
	if (fDb.Execute("BEGIN IMMEDIATE") != SQLITE_OK) {
		status_t status = fDb.LastStatus();
		return status == B_OK ? B_BUSY : status;
	}
	{
		// Asked before the tables are made, since afterwards the answer would be the same for old
		// and new databases. The inner scope finalizes the statement before the schema changes.
		SqlStatement known(fDb.Handle(),
			"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
		*created = known.Step() == SQLITE_ROW && known.Int64(0) == 0;
	}
	for (const char* sql : kSchema) {
		if (fDb.Execute(sql) != SQLITE_OK) {
			status_t status = fDb.LastStatus();
			diag_printf("index: schema: %s\n", sqlite3_errmsg(fDb.Handle()));
			fDb.Execute("ROLLBACK");
			return status == B_OK ? B_IO_ERROR : status;
		}
	}
	bool stamped = false;
	{
		SqlStatement columns(fDb.Handle(),
			"SELECT count(*) FROM pragma_table_info('nodes') WHERE name = 'stamp'");
		stamped = columns.Step() == SQLITE_ROW && columns.Int64(0) > 0;
	}
	// A database made before the change stamp gains it empty: its files are read again.
	if (!stamped && fDb.Execute("ALTER TABLE nodes ADD COLUMN stamp INTEGER") != SQLITE_OK) {
		status_t status = fDb.LastStatus();
		diag_printf("index: schema: %s\n", sqlite3_errmsg(fDb.Handle()));
		fDb.Execute("ROLLBACK");
		return status == B_OK ? B_IO_ERROR : status;
	}
	// ?3 is used twice, so a default index starts with equal creation and modification times. OR
	// IGNORE leaves the row of an index that is already listed as it is, flags and times included.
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
	// Tokens start at the clock, so a rebuilt store does not hand out an old file's tokens.
	SqlStatement tokens(fDb.Handle(),
		"INSERT OR IGNORE INTO meta(key, value) VALUES('spill', ?1)");
	// OR IGNORE again: an existing counter goes on from where it was, and only a database without
	// one starts at the clock.
	tokens.Bind(1, int64(real_time_clock_usecs()));
	tokens.Run();
	if (fDb.Execute("COMMIT") != SQLITE_OK) {
		status_t status = fDb.LastStatus();
		fDb.Execute("ROLLBACK");
		return status == B_OK ? B_IO_ERROR : status;
	}
	return B_OK;
}

void IndexStore::Salvage(const std::string& asideHostPath)
{
	// What the damaged file still gives: the list of indexes and the stored values, which
	// exist nowhere else. Each table comes whole or not at all.
	SqlStatement attach(fDb.Handle(), "ATTACH DATABASE ?1 AS old");
	// The path is bound as a value, so characters such as a quote in it cannot break the
	// statement.
	attach.Bind(1, asideHostPath);
	if (attach.Run() != SQLITE_DONE)
		return;
	// Replacing the statement finalizes it, so that it is no longer open when the old database is
	// detached.
	attach = SqlStatement();
	static const char* const kCopies[] = {
		"INSERT OR IGNORE INTO indexes SELECT name, type, flags, created, modified"
		" FROM old.indexes",
		"INSERT OR IGNORE INTO fallback SELECT path, attr, type, value, node FROM old.fallback",
		"INSERT OR IGNORE INTO spill SELECT path, attr, token, type, value, node FROM old.spill",
		"UPDATE meta SET value = max(value, (SELECT coalesce(max(token), 0) + 1 FROM spill))"
		" WHERE key = 'spill'",
		"UPDATE meta SET value = value + 1 WHERE key = 'generation'",
	};
	// A copy that fails is reported and the next one is still tried. The counter must end up past
	// the salvaged tokens: with a counter of 500 and a largest token of 800 it becomes 801, and
	// StageSpill raises it to 802 before using it.
	for (const char* sql : kCopies) {
		if (fDb.Execute(sql) != SQLITE_OK)
			diag_printf("index: salvage: %s\n", sqlite3_errmsg(fDb.Handle()));
	}
	fDb.Execute("DETACH DATABASE old");
	// The list of indexes was just changed outside a Transaction, so the cached names are dropped
	// and read again at the next one.
	fGeneration = -1;
}

// Returns a shared prepared statement, reset and ready to bind. The text must be a literal or
// otherwise live and stay unchanged, because its address is the key. The same text must not be
// asked for again while its rows are still being stepped through, since that would reset it.
SqlStatement& IndexStore::Statement(const char* sql)
{
	// The statements are the code's own texts: found again by their address, without a copy.
	auto known = fByText.find(sql);
	if (known != fByText.end() && known->second->IsValid()) {
		known->second->Reset();
		return *known->second;
	}
	SqlStatement& statement = Statement(std::string(sql));
	// The stored pointer relies on fStatements leaving its elements where they are when others are
	// added.
	fByText[sql] = &statement;
	return statement;
}

// For texts put together at run time, found by their content. A statement that could not be
// prepared earlier is prepared again in its old place, so pointers to it in fByText stay good.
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
	// The counter is raised by each creation or removal of an index, whichever process makes it.
	// An equal number therefore means the cached names still hold, and the usual transaction reads
	// one row here.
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
	// Stored after the names have been read completely. If reading broke off, the old number stays
	// and the next transaction tries again.
	fGeneration = current;
	return B_OK;
}

bool IndexStore::IsIndexed(const std::string& name)
{
	Transaction transaction(*this, false);
	return transaction.Ok() && fIndexed.count(name) > 0;
}

bool IndexStore::SameValue(const IndexedValue& a, const IndexedValue& b)
{
	// The type takes part because it is stored in the row: the number 5 kept as int32 and as int64
	// is not the same row.
	if (a.type != b.type || a.kind != b.kind)
		return false;
	if (a.kind == IndexedValue::kInteger)
		return a.integer == b.integer;
	// NaN is never the same: written again, as it was before.
	if (a.kind == IndexedValue::kFloat)
		return a.real == b.real;
	return a.text == b.text;
}

// Turns an attribute's bytes into the form the index stores: a number when the size fits the type,
// otherwise text. Strings end at their first null, so "abc" gives the same value with and without
// one. An int32 of 4 bytes becomes an integer, while one of 3 bytes falls through to the end and
// is kept as its raw bytes. Times are accepted with 4 or 8 bytes.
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
	// For an absent attribute the row is deleted, which also succeeds when there was none. The
	// type and bytes are not used then.
	if (!present) {
		return Statement("DELETE FROM attrs WHERE path = ?1 AND attr = ?2")
			.Bind(1, path).Bind(2, attr).Run() == SQLITE_DONE ? B_OK : B_IO_ERROR;
	}
	IndexedValue value = ValueOf(type, bytes);
	SqlStatement& insert = Statement(
		"INSERT OR REPLACE INTO attrs(path, attr, type, value) VALUES(?1, ?2, ?3, ?4)");
	insert.Bind(1, path).Bind(2, attr).Bind(3, int64(type));
	// Text is bound as a blob, so SQLite compares it byte by byte. Lookups must bind their text as
	// blobs as well, because in SQLite a text value never equals a blob.
	if (value.kind == IndexedValue::kInteger)
		insert.Bind(4, value.integer);
	else if (value.kind == IndexedValue::kFloat)
		insert.Bind(4, value.real);
	else
		insert.BindBlob(4, value.text.data(), value.text.size());
	return insert.Run() == SQLITE_DONE ? B_OK : B_IO_ERROR;
}

status_t IndexStore::UpsertNode(const std::string& path, const struct stat& st,
	const int64* stamp)
{
	SqlStatement& upsert = Statement(
		"INSERT INTO nodes(path, name, size, mtime, isdir, stamp) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
		" ON CONFLICT(path) DO UPDATE SET name = excluded.name, size = excluded.size,"
		" mtime = excluded.mtime, isdir = excluded.isdir, stamp = excluded.stamp");
	upsert.Bind(1, path).Bind(2, storage::LeafOf(path)).Bind(3, int64(st.st_size))
		.Bind(4, int64(st.st_mtime)).Bind(5, int64(S_ISDIR(st.st_mode) ? 1 : 0));
	// A null stamp says that the rows of this file are not vouched for. Readers such as Stamps
	// report it as -1.
	if (stamp != nullptr)
		upsert.Bind(6, *stamp);
	else
		upsert.BindNull(6);
	return upsert.Run() == SQLITE_DONE ? B_OK : B_IO_ERROR;
}

// Removes the rows of a path and of everything below it. With fallbackToo false the loop stops
// after nodes and attrs, and the values that exist only in the database survive; Rebuild needs
// that.
status_t IndexStore::DeleteTree(const std::string& path, bool fallbackToo)
{
	std::string low, high;
	TreeBounds(path, &low, &high);
	const char* const kDeletes[] = {
		"DELETE FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"DELETE FROM attrs WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"DELETE FROM fallback WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"DELETE FROM spill WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
	};
	for (int i = 0; i < (fallbackToo ? 4 : 2); i++) {
		if (Statement(kDeletes[i]).Bind(1, path).Bind(2, low).Bind(3, high).Run() != SQLITE_DONE)
			return B_IO_ERROR;
	}
	return B_OK;
}

status_t IndexStore::IndexFile(const std::string& path, const std::string& hostPath,
	const struct stat& st, bool known)
{
	// `st` was taken before this read: the stamp holds only while the file keeps that change
	// time, and only when no change in the same clock tick can hide behind it.
	int64 stamp = StampOf(st.st_ctim.tv_sec, uint32(st.st_ctim.tv_nsec));
	bool stamped = Stampable(st.st_ctim.tv_sec, uint32(st.st_ctim.tv_nsec));
	// The rows held now: one the file still has unchanged stays as it is, so that a commit
	// writes only what changed.
	std::map<std::string, IndexedValue> held;
	// A caller that has just deleted the file's rows passes false for `known` and saves this
	// lookup; Rebuild does so.
	if (known) {
		SqlStatement& rows = Statement("SELECT attr, type, value FROM attrs WHERE path = ?1");
		rows.Bind(1, path);
		int result;
		while ((result = rows.Step()) == SQLITE_ROW) {
			IndexedValue value;
			value.type = type_code(rows.Int64(1));
			int column = rows.ColumnType(2);
			if (column == SQLITE_INTEGER) {
				value.kind = IndexedValue::kInteger;
				value.integer = rows.Int64(2);
			} else if (column == SQLITE_FLOAT) {
				value.kind = IndexedValue::kFloat;
				value.real = rows.Double(2);
			} else {
				value.text = rows.Text(2);
			}
			held.emplace(rows.Text(0), std::move(value));
		}
		rows.Reset();
		if (result != SQLITE_DONE)
			return B_IO_ERROR;
	}
	// What is left in `held` when this runs has no valid counterpart in the file. If A and B are
	// held and the file now has A unchanged and a new C, A is taken out and not written, C is
	// inserted, and B is deleted here.
	auto dropHeld = [&]() {
		for (const auto& [name, value] : held) {
			if (WriteRow(path, name, false, 0, std::string()) != B_OK)
				return B_IO_ERROR;
		}
		return B_OK;
	};
	std::vector<std::string> names;
	// When the attributes cannot be listed, the held rows go and the node is stored without a
	// stamp, so nothing claims that the file has none.
	if (ListAttributes(path, hostPath, &names) != B_OK) {
		if (dropHeld() != B_OK)
			return B_IO_ERROR;
		return UpsertNode(path, st, nullptr);
	}
	for (const std::string& name : names) {
		if (fIndexed.count(name) == 0 || IsStatName(name))
			continue;
		type_code type;
		std::string value;
		status_t status = ReadAttribute(path, hostPath, name, &type, &value);
		auto row = held.find(name);
		const bool same = status == B_OK && row != held.end()
			&& SameValue(row->second, ValueOf(type, value));
		// A row leaves `held` only after its attribute was read. If reading failed the row stays
		// there and is deleted below, so the index does not keep an outdated value.
		if (row != held.end() && status == B_OK)
			held.erase(row);
		if (status == B_OK && !same && WriteRow(path, name, true, type, value) != B_OK)
			return B_IO_ERROR;
		// A value the index lacks for another reason than its absence is never trusted.
		if (status != B_OK)
			stamped = false;
	}
	if (dropHeld() != B_OK)
		return B_IO_ERROR;
	return UpsertNode(path, st, stamped ? &stamp : nullptr);
}

status_t IndexStore::ListAttributes(const std::string& path, const std::string& hostPath,
	std::vector<std::string>* names)
{
	// The host's list is used unless its file system keeps no user attributes or the fallback is
	// forced. Other errors are returned as they are and not hidden by a look into the database.
	if (!AttributeStore::FallbackForced()) {
		status_t status = HostAttributes::List(hostPath, names);
		if (status != B_UNSUPPORTED)
			return status;
	}
	return FallbackList(path, names);
}

status_t IndexStore::ReadAttribute(const std::string& path, const std::string& hostPath,
	const std::string& attr, type_code* type, std::string* value)
{
	if (AttributeStore::FallbackForced())
		return FallbackGet(path, attr, type, value);
	const std::string host = hostPath.empty() ? layer::HostPath(path) : hostPath;
	uint64 missing = 0;
	bool missedOnce = false;
	// A writer may replace the value between the stand-in and the store: read the stand-in
	// again until both agree.
	for (int attempt = 0; attempt < 16; attempt++) {
		status_t status = HostAttributes::Get(host, attr, type, value);
		if (status == B_UNSUPPORTED)
			return FallbackGet(path, attr, type, value);
		if (status != B_OK || *type != AttributeStore::kSpilledType)
			return status;
		if (value->empty())
			return FallbackGet(path, attr, type, value);
		if (value->size() != 8)
			return B_BAD_DATA;
		uint64 token = DecodeToken(*value);
		status = SpillGet(path, attr, token, type, value);
		if (status != B_ENTRY_NOT_FOUND)
			return status;
		// The same stand-in twice and no value: it is lost (a store rebuilt without it).
		if (missedOnce && token == missing)
			return B_ENTRY_NOT_FOUND;
		missedOnce = true;
		missing = token;
	}
	return B_BUSY;
}

// Deletes stored values that the file no longer points at. With `attr` the look is limited to one
// attribute, without it the whole file is examined. Doing nothing is the answer in doubt, because
// a deleted value cannot be read back from anywhere else.
status_t IndexStore::DropStaleValues(const std::string& path, const std::string* attr,
	int slot)
{
	if (AttributeStore::FallbackForced())
		return B_OK;
	// Stored values of this file the file may no longer point at.
	std::vector<std::pair<std::string, uint64>> spilled;
	std::vector<std::string> legacy;
	// Both stores in one look: most files have nothing in either.
	SqlStatement& stored = attr != nullptr
		? Statement("SELECT attr, token, 0 FROM spill WHERE path = ?1 AND attr = ?2"
			" UNION ALL SELECT attr, 0, 1 FROM fallback WHERE path = ?1 AND attr = ?2")
		: Statement("SELECT attr, token, 0 FROM spill WHERE path = ?1"
			" UNION ALL SELECT attr, 0, 1 FROM fallback WHERE path = ?1");
	stored.Bind(1, path);
	if (attr != nullptr)
		stored.Bind(2, *attr);
	int result;
	while ((result = stored.Step()) == SQLITE_ROW) {
		if (stored.Int64(2) == 0)
			spilled.emplace_back(stored.Text(0), uint64(stored.Int64(1)));
		else
			legacy.push_back(stored.Text(0));
	}
	stored.Reset();
	if (result != SQLITE_DONE)
		return B_IO_ERROR;
	if (spilled.empty() && legacy.empty())
		return B_OK;
	// Another writer's value may be stored before its file points at it.
	if (fJournal.Busy(path, slot))
		return B_OK;
	const std::string host = layer::HostPath(path);
	// What the file points at: a stand-in's token, or nothing.
	auto pointsAt = [&](const std::string& name, bool* known, bool* standIn, uint64* token) {
		type_code type;
		std::string raw;
		status_t status = HostAttributes::Get(host, name, &type, &raw);
		*known = status == B_OK || status == B_ENTRY_NOT_FOUND;
		*standIn = status == B_OK && type == AttributeStore::kSpilledType;
		*token = *standIn && raw.size() == 8 ? DecodeToken(raw) : 0;
		if (*standIn && raw.empty())
			*token = 0;
	};
	for (const auto& [name, token] : spilled) {
		bool known, standIn;
		uint64 current;
		pointsAt(name, &known, &standIn, &current);
		if (!known || (standIn && current == token))
			continue;
		if (Statement("DELETE FROM spill WHERE path = ?1 AND attr = ?2 AND token = ?3")
				.Bind(1, path).Bind(2, name).Bind(3, int64(token)).Run() != SQLITE_DONE)
			return B_IO_ERROR;
	}
	for (const std::string& name : legacy) {
		bool known, standIn;
		uint64 current;
		pointsAt(name, &known, &standIn, &current);
		// Without attributes of its own (unknown), the file's values live here for good.
		if (!known || (standIn && current == 0))
			continue;
		if (Statement("DELETE FROM fallback WHERE path = ?1 AND attr = ?2")
				.Bind(1, path).Bind(2, name).Run() != SQLITE_DONE)
			return B_IO_ERROR;
	}
	return B_OK;
}

status_t IndexStore::SyncPath(const std::string& path, const std::string* attr, int slot)
{
	if (attr == nullptr)
		return SyncAttributes(path, {}, slot);
	return SyncAttributes(path, {attr}, slot);
}

// Brings the rows of one file in line with the file on disk. No attributes in the list means all
// of them are read again; otherwise just those named. It must run inside a write transaction of
// the caller, which also turns an error into a rollback.
status_t IndexStore::SyncAttributes(const std::string& path,
	const std::vector<const std::string*>& attrs, int slot)
{
	std::string host = layer::HostPath(path);
	struct stat st;
	if (lstat(host.c_str(), &st) != 0) {
		// A file that is really gone loses its rows, stored values and everything below it. For
		// another error, such as a folder that may not be searched, nothing is known about the
		// file, and the rows stay.
		if (errno == ENOENT || errno == ENOTDIR)
			return DeleteTree(path, true);
		return B_OK;
	}
	// Done before the volume is looked at, since files outside /boot can have stored values too
	// although they are not indexed.
	if (DropStaleValues(path, attrs.size() == 1 ? attrs[0] : nullptr, slot) != B_OK)
		return B_IO_ERROR;
	if (!OnBootVolume(path))
		return B_OK;
	if (attrs.empty())
		return IndexFile(path, host, st);
	// Only part of the file is read again: its other values are no longer vouched for.
	if (UpsertNode(path, st, nullptr) != B_OK)
		return B_IO_ERROR;
	for (const std::string* attr : attrs) {
		if (fIndexed.count(*attr) == 0 || IsStatName(*attr))
			continue;
		type_code type = 0;
		std::string value;
		status_t status = ReadAttribute(path, host, *attr, &type, &value);
		// A failed read passes false for `present`, so the row is removed and an old value does
		// not stay behind.
		if (WriteRow(path, *attr, status == B_OK, type, value) != B_OK)
			return B_IO_ERROR;
	}
	return B_OK;
}

// Must be called before the file is changed. If the process dies in between, the slot still names
// the path, and Recover reads that file again.
status_t IndexStore::BeginWrite(const std::string& path, int* slot)
{
	if (!fJournal.IsOpen())
		return B_NO_INIT;
	status_t status = fJournal.Claim(path, slot);
	if (status == B_BUSY) {
		// Every slot names an unfinished write: settle what can be settled first.
		Recover();
		// Tried once more, whether or not Recover could free a slot. A second B_BUSY goes back to
		// the caller.
		status = fJournal.Claim(path, slot);
	}
	return status;
}

void IndexStore::EndWrite(int slot, bool agreed)
{
	// A cleared slot is free again. One that is left keeps the path, because file and index may
	// disagree and Recover has to compare them.
	if (agreed)
		fJournal.Clear(slot);
	else
		fJournal.Leave(slot);
}

status_t IndexStore::BeginList(int* slot, std::string* entry, FileDescriptor* list)
{
	if (!fJournal.IsOpen())
		return B_NO_INIT;
	// One slot can stand for many files this way: it names a list, and Recover gets the paths from
	// that list through ListedPaths.
	return fJournal.ClaimList(slot, entry, list);
}

void IndexStore::EndList(int slot, const std::string& entry, bool agreed)
{
	if (agreed)
		fJournal.ClearList(slot, entry);
	else
		fJournal.Leave(slot);
}

// Settles the writes other runs left unfinished by reading their files again. The files decide, so
// it does not matter whether a write stopped before or after its file was changed. A journal that
// cannot be read or has nothing left counts as success.
status_t IndexStore::Recover()
{
	std::vector<std::pair<int, std::string>> left;
	if (!fJournal.IsOpen() || fJournal.Left(&left) != B_OK || left.empty())
		return B_OK;
	// Single files first, in one transaction, with the files of groups' lists; trees ("*", a
	// move or a rebuild cut short, or a damaged slot or list: the whole volume) are walked
	// again.
	std::set<std::string> trees;
	{
		Transaction transaction(*this, true);
		if (!transaction.Ok())
			return transaction.Status();
		std::vector<std::string> listed;
		for (const auto& [slot, path] : left) {
			listed.clear();
			if (WriteJournal::NamesList(path)) {
				if (fJournal.ListedPaths(path, &listed) != B_OK)
					trees.insert("/boot");
			} else {
				listed.push_back(path);
			}
			for (const std::string& file : listed) {
				if (file.empty())
					trees.insert("/boot");
				else if (file[0] == '*' && OnBootVolume(file.substr(1)))
					trees.insert(file.substr(1));
				else if (file[0] != '*' && OnBootVolume(file)
					&& SyncPath(file, nullptr, -1) != B_OK)
					return transaction.Check(SQLITE_ERROR);
			}
		}
		status_t status = transaction.Commit();
		if (status != B_OK)
			return status;
	}
	// Trees come after the transaction has been committed, because Rebuild commits its own pieces
	// and could not do so inside an outer one. The set makes sure that a tree named by several
	// slots is walked once.
	for (const std::string& tree : trees) {
		int64 files = 0;
		status_t status = Rebuild(tree, &files);
		if (status != B_OK)
			return status;
	}
	// Slots are released last, after the rows are committed. An error above returns earlier and
	// leaves them in place, so the work is repeated and not lost.
	for (const auto& [slot, path] : left) {
		if (WriteJournal::NamesList(path))
			fJournal.RemoveList(path);
		fJournal.Settle(slot, path);
	}
	diag_printf("index: %zu unfinished writes read again from their files\n", left.size());
	return B_OK;
}

status_t IndexStore::NoteAttribute(const std::string& path, const std::string& attr, int slot)
{
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	// The value is not passed in; SyncPath reads it back from the file. Calls arriving late or
	// twice therefore still store what the file holds now.
	if (SyncPath(path, &attr, slot) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	FaultHook::At("index-commit");
	return transaction.Commit();
}

// Takes in the changes of a whole group in one transaction, so the index shows either all of them
// or none.
status_t IndexStore::NoteAttributes(const std::vector<AttributeChange>& changes,
	const std::vector<Move>& moves)
{
	if (changes.empty() && moves.empty())
		return B_OK;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	// Set aside and made anew by another process since the group began: told again there.
	if (!StillCurrent(layer::HostPath(kDatabasePath)))
		return B_BAD_DATA;
	// The rows of a file renamed in the group go with it first; its changes name its new place,
	// which is read whole below.
	for (const Move& move : moves) {
		if (move.from == move.to)
			continue;
		// Most of the work in MoveRows is wasted when the old place has no rows, so that is asked
		// first. If the question itself fails the group fails.
		bool any = true;
		if (HasRows(move.from, &any) != B_OK || (any && MoveRows(move.from, move.to) != B_OK))
			return transaction.Check(SQLITE_ERROR);
	}
	// Each file once, with every attribute the group changed in it.
	std::vector<const std::string*> attrs;
	// Changes to the same path must lie next to each other, and one without an attribute must come
	// first in its run. For X and Y of one file followed by an empty attribute of another, the
	// first round covers two changes and asks for X and Y, and the second reads the other file
	// whole. The run uses the slot of its first change.
	for (size_t i = 0; i < changes.size();) {
		size_t end = i;
		attrs.clear();
		for (; end < changes.size() && changes[end].path == changes[i].path; end++)
			attrs.push_back(&changes[end].attr);
		// A change without an attribute (a file made or written) reads the whole file.
		if (attrs.front()->empty())
			attrs.clear();
		if (SyncAttributes(changes[i].path, attrs, changes[i].slot) != B_OK)
			return transaction.Check(SQLITE_ERROR);
		i = end;
	}
	FaultHook::At("index-commit");
	return transaction.Commit();
}

status_t IndexStore::NoteNode(const std::string& path)
{
	if (!OnBootVolume(path))
		return B_OK;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	// The file's present state decides what happens: an existing one is read again, a missing one
	// loses its rows. The same call therefore serves for files made, changed and removed.
	if (SyncPath(path, nullptr, -1) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	return transaction.Commit();
}

status_t IndexStore::NoteNodes(const std::vector<std::string>& paths)
{
	// One transaction for the whole list costs a single commit. An error for one path undoes the
	// others too.
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	for (const std::string& path : paths) {
		if (OnBootVolume(path) && SyncPath(path, nullptr, -1) != B_OK)
			return transaction.Check(SQLITE_ERROR);
	}
	return transaction.Commit();
}

status_t IndexStore::NoteRemoved(const std::string& path)
{
	// Looking at the disk again matters here: if something new already stands at the path, it is
	// indexed and not deleted.
	return NoteNode(path);
}

status_t IndexStore::HasRows(const std::string& path, bool* any)
{
	// Looks at this exact path and not below it, and stops at the first row found in one of the
	// four tables. The result is read before the statement is reset.
	SqlStatement& rows = Statement("SELECT 1 FROM nodes WHERE path = ?1"
		" UNION ALL SELECT 1 FROM attrs WHERE path = ?1"
		" UNION ALL SELECT 1 FROM spill WHERE path = ?1"
		" UNION ALL SELECT 1 FROM fallback WHERE path = ?1 LIMIT 1");
	int result = rows.Bind(1, path).Step();
	rows.Reset();
	*any = result == SQLITE_ROW;
	return result == SQLITE_ROW || result == SQLITE_DONE ? B_OK : B_IO_ERROR;
}

// Gives the rows of a file or tree their new path after a rename. The rows at the target have to
// go first, because path is part of the primary keys and the updates would collide with them.
status_t IndexStore::MoveRows(const std::string& from, const std::string& to)
{
	// Large values at `to` stay: the copies made ahead of the rename are the moved file's,
	// and the replaced file's go once the file read at `to` no longer points at them.
	std::string low, high;
	TreeBounds(to, &low, &high);
	if (DeleteTree(to, false) != B_OK
		|| Statement("DELETE FROM fallback WHERE path = ?1 OR (path >= ?2 AND path < ?3)")
			.Bind(1, to).Bind(2, low).Bind(3, high).Run() != SQLITE_DONE)
		return B_IO_ERROR;
	TreeBounds(from, &low, &high);
	// A value copied ahead already has its row at `to`: the original goes with the rest.
	const char* const kMoves[] = {
		"UPDATE nodes SET path = ?4 || substr(path, ?5) WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"UPDATE attrs SET path = ?4 || substr(path, ?5) WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"UPDATE fallback SET path = ?4 || substr(path, ?5) WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
		"UPDATE OR IGNORE spill SET path = ?4 || substr(path, ?5)"
			" WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
	};
	// substr counts from 1, so ?5 is the length of `from` plus one. Moving "/boot/a" (7
	// characters) to "/boot/b" cuts "/boot/a/x" from position 8 to "/x" and gives "/boot/b/x"; for
	// "/boot/a" itself nothing is left over, and the result is "/boot/b".
	for (const char* sql : kMoves) {
		if (Statement(sql).Bind(1, from).Bind(2, low).Bind(3, high).Bind(4, to)
				.Bind(5, int64(from.size() + 1)).Run() != SQLITE_DONE)
			return B_IO_ERROR;
	}
	// Clears what OR IGNORE left behind: the rows whose copy was already present at the target.
	return Statement("DELETE FROM spill WHERE path = ?1 OR (path >= ?2 AND path < ?3)")
		.Bind(1, from).Bind(2, low).Bind(3, high).Run() == SQLITE_DONE ? B_OK : B_IO_ERROR;
}

status_t IndexStore::NoteMoved(const std::string& from, const std::string& to)
{
	if (from == to)
		return NoteNode(to);
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	// Coming from outside, the file had no index rows to move, so reading the target is enough. In
	// the opposite direction the rows of the tree are deleted, stored values included. Within the
	// volume the rows move and the target is then read again.
	if (!OnBootVolume(from)) {
		if (SyncPath(to, nullptr, -1) != B_OK)
			return transaction.Check(SQLITE_ERROR);
		return transaction.Commit();
	}
	if (!OnBootVolume(to)) {
		if (DeleteTree(from, true) != B_OK)
			return transaction.Check(SQLITE_ERROR);
		return transaction.Commit();
	}
	if (MoveRows(from, to) != B_OK || SyncPath(to, nullptr, -1) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	return transaction.Commit();
}

status_t IndexStore::CreateIndex(const std::string& name, type_code type, uint32 flags)
{
	std::vector<status_t> results;
	// A database failure comes back as the common status, with the results of no use then; a bad
	// or existing name is found in the single result.
	status_t status = CreateIndexes({{name, type, flags}}, &results);
	return status != B_OK ? status : results.front();
}

// Makes several indexes in one transaction and reads the existing files once for all of them.
// Problems with one name go into its result and do not stop the others, while a database error
// undoes the whole call.
status_t IndexStore::CreateIndexes(const std::vector<IndexSpec>& specs,
	std::vector<status_t>* results)
{
	results->assign(specs.size(), B_OK);
	for (size_t i = 0; i < specs.size(); i++) {
		if (specs[i].name.empty())
			(*results)[i] = B_BAD_VALUE;
		else if (specs[i].name.size() >= B_ATTR_NAME_LENGTH)
			(*results)[i] = B_NAME_TOO_LONG;
	}
	if (std::none_of(results->begin(), results->end(), [](status_t s) { return s == B_OK; }))
		return B_OK;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	int64 now = real_time_clock();
	std::vector<std::string> fresh;
	bool made = false;
	for (size_t i = 0; i < specs.size(); i++) {
		if ((*results)[i] != B_OK)
			continue;
		const IndexSpec& spec = specs[i];
		if (Statement("INSERT OR IGNORE INTO indexes(name, type, flags, created, modified)"
				" VALUES(?1, ?2, ?3, ?4, ?4)")
				.Bind(1, spec.name).Bind(2, int64(spec.type)).Bind(3, int64(spec.flags))
				.Bind(4, now).Run()
			!= SQLITE_DONE)
			return transaction.Check(SQLITE_ERROR);
		// OR IGNORE reports no changed row when the name is taken. A name that occurs twice in
		// `specs` is made by the first entry, and the second one gets B_FILE_EXISTS.
		if (sqlite3_changes(fDb.Handle()) == 0) {
			(*results)[i] = B_FILE_EXISTS;
			continue;
		}
		made = true;
		if (!IsStatName(spec.name))
			fresh.push_back(spec.name);
	}
	if (!made)
		return transaction.Commit();
	// Raising the counter makes other connections read the names again. They are also loaded here
	// at once, so that fIndexed already includes the new indexes for the rest of this transaction.
	if (Statement("UPDATE meta SET value = value + 1 WHERE key = 'generation'").Run()
			!= SQLITE_DONE
		|| LoadIndexes() != B_OK)
		return transaction.Check(SQLITE_ERROR);
	if (!fresh.empty() && TakeIn(fresh) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	// Killed here, the new indexes and their rows are gone together.
	FaultHook::At("index-create");
	return transaction.Commit();
}

namespace {

// What one file holds of the attributes of new indexes, read from the host.
struct TakenFile {
	std::string path;
	// One per new index: B_ENTRY_NOT_FOUND when the file lacks it.
	std::vector<status_t> status;
	// Type and value run parallel to `status` and mean something only where the status is B_OK.
	std::vector<type_code> type;
	std::vector<std::string> value;
	// Kept in the layer's own store (or a stand-in names a stored value): read through the
	// store, on the thread that holds the transaction.
	bool throughStore = false;
};

// Reads `file`'s values of `names` with host calls alone: one for a single index, else one
// listing and one read per attribute the file has.
void ReadHostValues(const std::vector<std::string>& names, TakenFile* file)
{
	// Touches nothing but the given record and makes no use of the database, which is what allows
	// TakeIn to run it on several threads.
	const size_t count = names.size();
	file->status.assign(count, B_ENTRY_NOT_FOUND);
	file->type.assign(count, 0);
	file->value.assign(count, std::string());
	const std::string host = layer::HostPath(file->path);
	std::vector<bool> present(count, true);
	if (count > 1) {
		std::vector<std::string> listed;
		status_t status = HostAttributes::List(host, &listed);
		if (status == B_UNSUPPORTED) {
			file->throughStore = true;
			return;
		}
		if (status != B_OK) {
			file->status.assign(count, status);
			return;
		}
		for (size_t i = 0; i < count; i++)
			present[i] = std::find(listed.begin(), listed.end(), names[i]) != listed.end();
	}
	for (size_t i = 0; i < count; i++) {
		if (!present[i])
			continue;
		file->status[i] = HostAttributes::Get(host, names[i], &file->type[i], &file->value[i]);
		if (file->status[i] == B_UNSUPPORTED
			|| (file->status[i] == B_OK && file->type[i] == AttributeStore::kSpilledType)) {
			// One such attribute sends the whole file through the store. The values read so far
			// are thrown away there and read again.
			file->throughStore = true;
			return;
		}
	}
}

}  // namespace

status_t IndexStore::TakeIn(const std::vector<std::string>& names)
{
	// Files the volume knows join the new indexes: each read once for all of them, in slices
	// so that a volume of many files never holds all its values at once.
	constexpr int64 kSlice = 4096;
	const bool fallback = AttributeStore::FallbackForced();
	std::string after;
	// Pages continue after the last path seen, which needs no offset and stays cheap far into the
	// table. With 10000 files the pages hold 4096, 4096 and 1808, and a fourth, empty one ends the
	// loop.
	for (;;) {
		std::vector<TakenFile> files;
		SqlStatement& page = Statement("SELECT path FROM nodes WHERE isdir = 0 AND path > ?1"
			" ORDER BY path LIMIT ?2");
		page.Bind(1, after).Bind(2, kSlice);
		int result;
		while ((result = page.Step()) == SQLITE_ROW) {
			files.emplace_back();
			files.back().path = page.Text(0);
		}
		page.Reset();
		if (result != SQLITE_DONE)
			return B_IO_ERROR;
		if (files.empty())
			return B_OK;
		after = files.back().path;
		std::function<void()> hook;
		{
			std::lock_guard<std::mutex> hold(sCreationHookLock);
			hook = sCreationHook;
		}
		if (hook)
			hook();

		// Reading waits on the disk: many files are read on a few of the process's workers.
		std::atomic<size_t> next{0};
		auto readSome = [&] {
			constexpr size_t kFiles = 64;
			// Each fetch_add hands out a block of 64 files, so no two threads work on the same
			// record and a slow file holds up just its own block.
			for (size_t begin; (begin = next.fetch_add(kFiles)) < files.size();) {
				size_t end = std::min(files.size(), begin + kFiles);
				for (size_t i = begin; i < end; i++) {
					if (fallback)
						files[i].throughStore = true;
					else
						ReadHostValues(names, &files[i]);
				}
			}
		};
		// A thread is added per 512 files up to the pool's capacity: a full page of 4096 asks for
		// 8, while fewer than 1024 are read on this thread alone. With the fallback forced the
		// loop merely sets a flag, and more threads would gain nothing.
		unsigned threads = fallback ? 1
			: unsigned(std::min<size_t>(files.size() / 512,
				layer::WorkerPool::Default().Capacity()));
		if (threads > 1)
			layer::WorkerPool::Default().Share(threads - 1, readSome);
		else
			readSome();

		// Rows are written on the thread that owns the transaction. ReadAttribute may open a
		// nested scope, which needs the store's lock; a worker would wait for that lock while this
		// thread waits for the worker.
		for (TakenFile& file : files) {
			if (file.throughStore) {
				file.status.assign(names.size(), B_ENTRY_NOT_FOUND);
				file.type.assign(names.size(), 0);
				file.value.assign(names.size(), std::string());
				for (size_t i = 0; i < names.size(); i++) {
					file.status[i] = ReadAttribute(file.path, std::string(), names[i],
						&file.type[i], &file.value[i]);
				}
			}
			// A missing attribute is a reliable answer and keeps the stamp. Another failure clears
			// it, so that readers do not take the missing row for the truth.
			bool vouched = true;
			for (size_t i = 0; i < names.size(); i++) {
				if (file.status[i] == B_OK
					&& WriteRow(file.path, names[i], true, file.type[i], file.value[i]) != B_OK)
					return B_IO_ERROR;
				if (file.status[i] != B_OK && file.status[i] != B_ENTRY_NOT_FOUND)
					vouched = false;
			}
			// The file's stamp vouches for its new rows too, or for their absence; not for a
			// failure.
			if (!vouched
				&& Statement("UPDATE nodes SET stamp = NULL WHERE path = ?1")
					.Bind(1, file.path).Run() != SQLITE_DONE)
				return B_IO_ERROR;
		}
	}
}

status_t IndexStore::CountRows(const std::string& attr, const std::string& exact,
	int64 atMost, int64* count)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	if (fIndexed.count(attr) == 0 || IsStatName(attr))
		return B_BAD_INDEX;
	// The limit sits in the inner query, so counting stops early: with atMost 100 and 5000
	// matching rows the answer is 100. A negative atMost becomes 0, because SQLite would take a
	// negative limit as none. The value is compared as a blob and so finds text rows, not numbers.
	SqlStatement& rows = Statement("SELECT count(*) FROM (SELECT 1 FROM attrs"
		" WHERE attr = ?1 AND value = ?2 LIMIT ?3)");
	rows.Bind(1, attr).BindBlob(2, exact.data(), exact.size()).Bind(3, std::max<int64>(atMost, 0));
	int result = rows.Step();
	*count = result == SQLITE_ROW ? rows.Int64(0) : 0;
	rows.Reset();
	return transaction.Check(result);
}

status_t IndexStore::RemoveIndex(const std::string& name)
{
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	if (Statement("DELETE FROM indexes WHERE name = ?1").Bind(1, name).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	// No listed row was deleted, so the name is unknown. The transaction then ends without having
	// changed anything.
	if (sqlite3_changes(fDb.Handle()) == 0)
		return B_ENTRY_NOT_FOUND;
	if (Statement("DELETE FROM attrs WHERE attr = ?1").Bind(1, name).Run() != SQLITE_DONE
		|| Statement("UPDATE meta SET value = value + 1 WHERE key = 'generation'").Run()
			!= SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	// The rows and the counter are changed together with the list, so no connection sees a listed
	// index whose rows are gone.
	if (LoadIndexes() != B_OK)
		return transaction.Check(SQLITE_ERROR);
	return transaction.Commit();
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
		return transaction.Status();
	// Ordered by name, so the order does not depend on when the indexes were made.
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

status_t IndexStore::RowPaths(const std::string& attr, const std::string* exact,
	std::vector<std::string>* paths, std::vector<int64>* stamps)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	if (fIndexed.count(attr) == 0 || IsStatName(attr))
		return B_BAD_INDEX;
	paths->clear();
	if (stamps != nullptr)
		stamps->clear();
	// The left join keeps a row whose file is missing from nodes; its stamp is then null and comes
	// out as -1, like that of a file not vouched for. `stamps` stays parallel to `paths`.
	std::string sql = stamps != nullptr
		? "SELECT a.path, n.stamp FROM attrs a LEFT JOIN nodes n ON n.path = a.path"
			" WHERE a.attr = ?1"
		: "SELECT a.path FROM attrs a WHERE a.attr = ?1";
	if (exact != nullptr)
		sql += " AND a.value = ?2";
	SqlStatement& query = Statement(sql);
	query.Bind(1, attr);
	if (exact != nullptr)
		query.BindBlob(2, exact->data(), exact->size());
	int result;
	while ((result = query.Step()) == SQLITE_ROW) {
		paths->push_back(query.Text(0));
		if (stamps != nullptr)
			stamps->push_back(query.ColumnType(1) == SQLITE_INTEGER ? query.Int64(1) : -1);
	}
	query.Reset();
	return transaction.Check(result);
}

// Returns the rows of an index as candidates, with `stamps` parallel to `rows` when asked for. If
// both `exact` and `prefix` are given, `exact` wins. For size and last_modified neither narrows
// anything and the rows of all nodes come back, so callers must still compare the values
// themselves.
status_t IndexStore::Rows(const std::string& attr, const std::string* exact,
	const std::string* prefix, std::vector<IndexRow>* rows, std::vector<int64>* stamps)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	if (fIndexed.count(attr) == 0)
		return B_BAD_INDEX;
	rows->clear();
	if (stamps != nullptr)
		stamps->clear();
	std::string end;
	// For the prefix "ab" the range runs from "ab" up to but not including "ac". Without an upper
	// bound, names are limited from below alone, and attribute rows are not limited at all.
	bool bounded = prefix != nullptr && PrefixEnd(*prefix, &end);
	SqlStatement* query;
	bool stat = IsStatName(attr);
	if (stat) {
		const char* column = attr == "name" ? "name" : attr == "size" ? "size" : "mtime";
		std::string sql = std::string("SELECT path, ") + column + ", stamp FROM nodes";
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
	} else {
		// The files' stamps come with their rows: the left join keeps the lookup's order.
		std::string sql = stamps != nullptr
			? "SELECT a.path, a.type, a.value, n.stamp FROM attrs a"
				" LEFT JOIN nodes n ON n.path = a.path WHERE a.attr = ?1"
			: "SELECT a.path, a.type, a.value FROM attrs a WHERE a.attr = ?1";
		if (exact != nullptr)
			sql += " AND a.value = ?2";
		else if (prefix != nullptr && bounded)
			sql += " AND a.value >= ?2 AND a.value < ?3";
		query = &Statement(sql);
		query->Bind(1, attr);
		if (exact != nullptr) {
			query->BindBlob(2, exact->data(), exact->size());
		} else if (prefix != nullptr && bounded) {
			query->BindBlob(2, prefix->data(), prefix->size())
				.BindBlob(3, end.data(), end.size());
		}
	}
	// The two queries return different columns: nodes rows have no type in between, so value and
	// stamp each lie one place further to the left.
	const int column = stat ? 1 : 2;
	const int stampColumn = stat ? 2 : 3;
	int result;
	while ((result = query->Step()) == SQLITE_ROW) {
		IndexRow row;
		row.path = query->Text(0);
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
		if (stamps != nullptr) {
			stamps->push_back(query->ColumnType(stampColumn) == SQLITE_INTEGER
				? query->Int64(stampColumn) : -1);
		}
		rows->push_back(std::move(row));
	}
	query->Reset();
	return transaction.Check(result);
}

namespace {

// A row's value as the index keeps it, into `value` (its text's room is reused).
void TakeValue(const SqlStatement& row, int typeColumn, int valueColumn, IndexedValue* value)
{
	// The target may hold the value of an earlier file, so every field is set again and no old
	// number or text remains. The text is copied because a view of a column ends with the next
	// step.
	value->type = type_code(row.Int64(typeColumn));
	value->integer = 0;
	value->real = 0;
	value->text.clear();
	switch (row.ColumnType(valueColumn)) {
		case SQLITE_INTEGER:
			value->kind = IndexedValue::kInteger;
			value->integer = row.Int64(valueColumn);
			break;
		case SQLITE_FLOAT:
			value->kind = IndexedValue::kFloat;
			value->real = row.Double(valueColumn);
			break;
		default:
			value->kind = IndexedValue::kText;
			value->text.assign(row.View(valueColumn));
			break;
	}
}

// Which of `wanted` an attribute's name is, or -1.
int WantedIndex(const std::vector<std::string>& wanted, std::string_view attr)
{
	for (size_t i = 0; i < wanted.size(); i++) {
		if (wanted[i] == attr)
			return int(i);
	}
	return -1;
}

// A scan kept for asking back holds at most this many files and bytes.
constexpr int64 kCachedFiles = 16384;
// 4 << 20 is 4194304 bytes, or 4 MiB.
constexpr size_t kCachedBytes = 4 << 20;

template<typename T>
void Put(std::string* data, const T& value)
{
	// Written in the machine's own byte order, which is fine because the data stays in this
	// process's memory and is not stored on disk.
	data->append(reinterpret_cast<const char*>(&value), sizeof(T));
}

void PutText(std::string* data, std::string_view text)
{
	// The length in front keeps neighbouring texts apart: "a" and "bc" give other bytes than "ab"
	// and "c". "ab" takes 6 bytes, 4 of them for the length.
	Put(data, uint32(text.size()));
	data->append(text);
}

template<typename T>
T Take(const std::string& data, size_t* at)
{
	// There is no check against the end of the data. It may be used only on what Put wrote, with
	// the same types in the same order.
	T value;
	memcpy(&value, data.data() + *at, sizeof(T));
	*at += sizeof(T);
	return value;
}

void TakeText(const std::string& data, size_t* at, std::string* text)
{
	uint32 length = Take<uint32>(data, at);
	text->assign(data, *at, length);
	*at += length;
}

// Decode reads these fields in exactly this order and with these widths, so both must be changed
// together. The number of values is not written; it is part of the scan's key, and the reader
// passes it in.
void Encode(const IndexedFile& file, std::string* data)
{
	PutText(data, file.path);
	Put(data, file.stamp);
	Put(data, file.size);
	Put(data, file.mtime);
	for (size_t i = 0; i < file.values.size(); i++) {
		Put(data, uint8(file.present[i]));
		if (!file.present[i])
			continue;
		const IndexedValue& value = file.values[i];
		Put(data, uint32(value.type));
		Put(data, uint8(value.kind));
		if (value.kind == IndexedValue::kInteger)
			Put(data, value.integer);
		else if (value.kind == IndexedValue::kFloat)
			Put(data, value.real);
		else
			PutText(data, value.text);
	}
}

void Decode(const std::string& data, size_t* at, size_t wanted, IndexedFile* file)
{
	TakeText(data, at, &file->path);
	file->stamp = Take<int64>(data, at);
	file->size = Take<int64>(data, at);
	file->mtime = Take<int64>(data, at);
	// The record is reused from one file to the next, so `present` is cleared for all values. A
	// value that is not present keeps old content, and callers must test `present` before using
	// it.
	file->values.resize(wanted);
	file->present.assign(wanted, 0);
	for (size_t i = 0; i < wanted; i++) {
		file->present[i] = char(Take<uint8>(data, at));
		if (!file->present[i])
			continue;
		IndexedValue& value = file->values[i];
		value.type = type_code(Take<uint32>(data, at));
		value.kind = IndexedValue::Kind(Take<uint8>(data, at));
		value.integer = 0;
		value.real = 0;
		value.text.clear();
		if (value.kind == IndexedValue::kInteger)
			value.integer = Take<int64>(data, at);
		else if (value.kind == IndexedValue::kFloat)
			value.real = Take<double>(data, at);
		else
			TakeText(data, at, &value.text);
	}
}

// What a scan was asked, as one text.
std::string ScanKey(const std::string& attr, const std::string* exact,
	const std::string* prefix, const std::vector<std::string>& wanted, size_t piece)
{
	std::string key;
	PutText(&key, attr);
	// The number tells a full scan (0), an exact value (1) and a prefix (2) apart; without it the
	// same text given as value and as prefix would have one key.
	Put(&key, uint8(exact != nullptr ? 1 : prefix != nullptr ? 2 : 0));
	if (exact != nullptr || prefix != nullptr)
		PutText(&key, exact != nullptr ? *exact : *prefix);
	Put(&key, uint64(piece));
	for (const std::string& name : wanted)
		PutText(&key, name);
	return key;
}

}  // namespace

// Hands the files of an index to `each` in pieces of at most `piece`, together with the wanted
// attributes. Just the first `count` elements of the vector are valid, because it keeps its size
// for reuse. A status other than B_OK from `each` ends the scan and is returned. The transaction
// and the store's lock are held throughout.
status_t IndexStore::ScanFiles(const std::string& attr, const std::string* exact,
	const std::string* prefix, const std::vector<std::string>& wanted, size_t piece,
	const std::function<status_t(std::vector<IndexedFile>& files, size_t count)>& each)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	if (fIndexed.count(attr) == 0 || IsStatName(attr))
		return B_BAD_INDEX;
	// A size of 0 would never equal the running count, and the whole result would pile up in one
	// piece.
	piece = std::max<size_t>(piece, 1);
	// Nobody changed the database since the same scan: its files, as they were read. The
	// view's data_version is the one it began with, whatever others commit meanwhile.
	SqlStatement& version = Statement("PRAGMA data_version");
	const int64 dataVersion = version.Step() == SQLITE_ROW ? version.Int64(0) : -1;
	version.Reset();
	// data_version moves when other connections commit but not for this one's own writes, which
	// this total counts instead. Both are needed to know that nothing has changed.
	const int64 changes = sqlite3_total_changes64(fDb.Handle());
	const std::string key = ScanKey(attr, exact, prefix, wanted, piece);
	ScanCache& cache = fScanCache;
	if (cache.valid && dataVersion >= 0 && cache.key == key && cache.dataVersion == dataVersion
		&& cache.changes == changes && cache.generation == fGeneration) {
		// Held aside while handed out: a scan that `each` started would not find it.
		ScanCache aside = std::move(cache);
		cache = ScanCache();
		std::vector<IndexedFile> kept;
		size_t at = 0;
		status_t status = B_OK;
		for (uint32 count : aside.pieces) {
			// The vector only grows, so its strings are used again for later pieces. Pieces have
			// the same borders as in the first scan because `piece` is part of the key.
			if (kept.size() < count)
				kept.resize(count);
			for (uint32 i = 0; i < count; i++)
				Decode(aside.data, &at, wanted.size(), &kept[i]);
			if ((status = each(kept, count)) != B_OK)
				break;
		}
		// The data is put back unless a scan started by `each` has left its own in the cache.
		if (!cache.valid && cache.key.empty())
			cache = std::move(aside);
		return status;
	}
	// Kept only after a scan (of any kind) that found few files: building one of many would
	// only hold memory for a while.
	const int64 lastFiles = cache.lastFiles;
	// After a scan that found 20000 files nothing is collected, since that is above 16384. Each
	// successful scan records its own count, so one with few files lets the next be kept.
	const bool keep = dataVersion >= 0 && lastFiles >= 0 && lastFiles <= kCachedFiles;
	cache = ScanCache();
	cache.key = key;
	cache.lastFiles = lastFiles;
	bool keeping = keep;
	int64 found = 0;
	std::string end;
	bool bounded = prefix != nullptr && PrefixEnd(*prefix, &end);
	std::string sql = "SELECT a.path, n.stamp, n.size, n.mtime FROM attrs a"
		" LEFT JOIN nodes n ON n.path = a.path WHERE a.attr = ?1";
	if (exact != nullptr)
		sql += " AND a.value = ?2";
	else if (prefix != nullptr && bounded)
		sql += " AND a.value >= ?2 AND a.value < ?3";
	SqlStatement& files = Statement(sql);
	files.Bind(1, attr);
	if (exact != nullptr) {
		files.BindBlob(2, exact->data(), exact->size());
	} else if (prefix != nullptr && bounded) {
		files.BindBlob(2, prefix->data(), prefix->size()).BindBlob(3, end.data(), end.size());
	}
	// The values of a piece's files: one walk along the table's path order where they lie
	// close together, else a look-up per file.
	SqlStatement& range = Statement(
		"SELECT path, attr, type, value FROM attrs WHERE path >= ?1 AND path <= ?2");
	SqlStatement& single = Statement("SELECT attr, type, value FROM attrs WHERE path = ?1");
	std::vector<IndexedFile> held;
	auto fill = [&](size_t count) -> int {
		// Sorting lets the walk below move through two ordered sequences at once. As a result the
		// files within a piece are handed out in path order.
		std::sort(held.begin(), held.begin() + ptrdiff_t(count),
			[](const IndexedFile& a, const IndexedFile& b) { return a.path < b.path; });
		size_t next = 0;
		int result = SQLITE_DONE;
		// Rows of other files lying between these: beyond a few per file a look-up is cheaper.
		size_t skipped = 0;
		// For 10 files up to 104 foreign rows are tolerated before the walk is given up.
		const size_t skipLimit = 4 * count + 64;
		range.Reset();
		range.Bind(1, held[0].path).Bind(2, held[count - 1].path);
		while (next < count && (result = range.Step()) == SQLITE_ROW) {
			std::string_view path = range.View(0);
			// Files that sort before the current row have no more rows to come, so they are
			// finished. A file without attribute rows is passed here as well.
			while (next < count && held[next].path < path)
				next++;
			if (next == count)
				break;
			if (held[next].path != path) {
				if (++skipped > skipLimit)
					break;
				continue;
			}
			int index = WantedIndex(wanted, range.View(1));
			if (index >= 0) {
				TakeValue(range, 2, 3, &held[next].values[size_t(index)]);
				held[next].present[size_t(index)] = 1;
			}
		}
		range.Reset();
		// SQLITE_ROW is no error here; it says that the loop was left early, either because the
		// files ran out or because too many rows were skipped.
		if (result != SQLITE_ROW && result != SQLITE_DONE)
			return result;
		result = SQLITE_DONE;
		// The walk stopped before the file `next`: it and the rest are looked up one by one.
		if (skipped > skipLimit) {
			for (size_t i = next; i < count; i++) {
				single.Reset();
				single.Bind(1, held[i].path);
				while ((result = single.Step()) == SQLITE_ROW) {
					int index = WantedIndex(wanted, single.View(0));
					if (index >= 0) {
						TakeValue(single, 1, 2, &held[i].values[size_t(index)]);
						held[i].present[size_t(index)] = 1;
					}
				}
				single.Reset();
				if (result != SQLITE_DONE)
					return result;
			}
		}
		return result;
	};
	size_t count = 0;
	int result;
	status_t handed = B_OK;
	auto handOut = [&]() -> int {
		int filled = fill(count);
		if (filled != SQLITE_DONE)
			return filled;
		found += int64(count);
		// Encoded before `each` is called, because `each` gets the files by a changeable reference
		// and may move their contents out.
		if (keeping) {
			for (size_t i = 0; i < count; i++)
				Encode(held[i], &cache.data);
			cache.pieces.push_back(uint32(count));
			// As soon as one limit is passed, what was collected is freed and the rest of the scan
			// collects nothing.
			keeping = cache.data.size() <= kCachedBytes && found <= kCachedFiles;
			if (!keeping) {
				cache.data = std::string();
				cache.pieces = std::vector<uint32>();
			}
		}
		handed = each(held, count);
		count = 0;
		// SQLITE_ABORT serves merely to leave the loop. The real reason is in `handed`, which
		// takes precedence over the database result when the status is formed.
		return handed == B_OK ? SQLITE_DONE : SQLITE_ABORT;
	};
	while ((result = files.Step()) == SQLITE_ROW) {
		if (count == held.size())
			held.emplace_back();
		IndexedFile& file = held[count++];
		file.path.assign(files.View(0));
		// A file without a stamp, or without a row in nodes at all, gets -1.
		file.stamp = files.ColumnType(1) == SQLITE_INTEGER ? files.Int64(1) : -1;
		file.size = files.Int64(2);
		file.mtime = files.Int64(3);
		file.values.resize(wanted.size());
		file.present.assign(wanted.size(), 0);
		if (count == piece && (result = handOut()) != SQLITE_DONE)
			break;
	}
	files.Reset();
	// The last piece is usually smaller than `piece` and is handed out after the loop, unless an
	// error ended it.
	if (result == SQLITE_DONE && count > 0)
		result = handOut();
	status_t status = handed != B_OK ? handed : transaction.Check(result);
	if (status == B_OK) {
		cache.lastFiles = found;
		// Kept only when nothing was changed on the way.
		cache.valid = keeping && sqlite3_total_changes64(fDb.Handle()) == changes;
		if (cache.valid) {
			cache.dataVersion = dataVersion;
			cache.changes = changes;
			cache.generation = fGeneration;
		}
	}
	if (!cache.valid) {
		cache.data = std::string();
		cache.pieces = std::vector<uint32>();
	}
	return status;
}

status_t IndexStore::AllPaths(std::vector<std::string>* paths)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	// Includes folders as well as files, in whatever order the database gives them.
	paths->clear();
	SqlStatement& all = Statement("SELECT path FROM nodes");
	int result;
	while ((result = all.Step()) == SQLITE_ROW)
		paths->push_back(all.Text(0));
	all.Reset();
	return transaction.Check(result);
}

status_t IndexStore::Stamps(const std::vector<std::string>& paths, std::vector<int64>* stamps)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	// The result has one entry per path in the same order. Unknown files and files without a stamp
	// both keep the -1 set here.
	stamps->assign(paths.size(), -1);
	SqlStatement& lookup = Statement("SELECT stamp FROM nodes WHERE path = ?1");
	for (size_t i = 0; i < paths.size(); i++) {
		lookup.Reset();
		lookup.Bind(1, paths[i]);
		int result = lookup.Step();
		if (result == SQLITE_ROW && lookup.ColumnType(0) == SQLITE_INTEGER)
			(*stamps)[i] = lookup.Int64(0);
		else if (result != SQLITE_ROW && result != SQLITE_DONE)
			return transaction.Check(result);
	}
	lookup.Reset();
	return B_OK;
}

// Runs `work` inside one read transaction. Store calls made by it on this thread join that
// transaction and see the same state, whatever other processes commit in the meantime. Other
// threads that need the store wait until it is done.
status_t IndexStore::Snapshot(const std::function<status_t()>& work)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	status_t status = work();
	if (status != B_OK)
		return status;
	return transaction.Commit();
}

status_t IndexStore::FallbackGet(const std::string& path, const std::string& attr,
	type_code* type, std::string* value)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	// The inode is part of the condition, so a new file under an old name does not inherit the
	// values of the one before it.
	return StoredValue("SELECT type, value FROM fallback WHERE path = ?1 AND attr = ?2"
		" AND node = ?3", path, attr, int64(st.st_ino), type, value);
}

// `sql` must select type and value and take path, attribute and key as ?1 to ?3, and it must be a
// literal because Statement finds it by address. The key is the inode for fallback rows and the
// token for spilled ones. The transaction may be nested, as when ReadAttribute is used during an
// update.
status_t IndexStore::StoredValue(const char* sql, const std::string& path,
	const std::string& attr, int64 key, type_code* type, std::string* value)
{
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	SqlStatement& get = Statement(sql);
	get.Bind(1, path).Bind(2, attr).Bind(3, key);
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
	type_code type, const void* data, size_t length)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	// Values of an earlier file of the same name are not this file's.
	if (Statement("DELETE FROM fallback WHERE path = ?1 AND node != ?2")
			.Bind(1, path).Bind(2, int64(st.st_ino)).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	if (Statement("INSERT OR REPLACE INTO fallback(path, attr, type, value, node)"
			" VALUES(?1, ?2, ?3, ?4, ?5)")
			.Bind(1, path).Bind(2, attr).Bind(3, int64(type)).BindBlob(4, data, length)
			.Bind(5, int64(st.st_ino)).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	// The index row is changed in the same transaction as the stored value, so no reader sees one
	// without the other.
	if (OnBootVolume(path) && SyncPath(path, &attr, -1) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	FaultHook::At("index-commit");
	return transaction.Commit();
}

status_t IndexStore::FallbackRemove(const std::string& path, const std::string& attr)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	if (Statement("DELETE FROM fallback WHERE path = ?1 AND attr = ?2 AND node = ?3")
			.Bind(1, path).Bind(2, attr).Bind(3, int64(st.st_ino)).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	// Nothing deleted means the attribute was not there for this very file, and the index is left
	// alone.
	if (sqlite3_changes(fDb.Handle()) == 0)
		return B_ENTRY_NOT_FOUND;
	if (OnBootVolume(path) && SyncPath(path, &attr, -1) != B_OK)
		return transaction.Check(SQLITE_ERROR);
	return transaction.Commit();
}

status_t IndexStore::StageSpill(const std::string& path, const std::string& attr,
	type_code type, const void* data, size_t length, uint64* token)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	// Values of an earlier file of the same name are not this file's.
	if (Statement("DELETE FROM spill WHERE path = ?1 AND node != ?2")
			.Bind(1, path).Bind(2, int64(st.st_ino)).Run() != SQLITE_DONE
		|| Statement("UPDATE meta SET value = value + 1 WHERE key = 'spill'").Run()
			!= SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	SqlStatement& next = Statement("SELECT value FROM meta WHERE key = 'spill'");
	int result = next.Step();
	// The counter row is created with the schema. If it is missing the database is not usable as
	// it is, so the result is treated as corrupt.
	if (result != SQLITE_ROW)
		return transaction.Check(result == SQLITE_DONE ? SQLITE_CORRUPT : result);
	*token = uint64(next.Int64(0));
	next.Reset();
	if (Statement("INSERT OR REPLACE INTO spill(path, attr, token, type, value, node)"
			" VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
			.Bind(1, path).Bind(2, attr).Bind(3, int64(*token)).Bind(4, int64(type))
			.BindBlob(5, data, length).Bind(6, int64(st.st_ino)).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	// The counter was raised in this same transaction under the write lock, so two processes
	// cannot receive the same token.
	FaultHook::At("spill-commit");
	return transaction.Commit();
}

status_t IndexStore::CopyStoredValues(const std::string& from, const std::string& to,
	bool tree, std::vector<StoredKey>* copied)
{
	copied->clear();
	std::vector<StoredKey> keys;
	{
		Transaction reading(*this, false);
		if (!reading.Ok())
			return reading.Status();
		std::string low, high;
		TreeBounds(from, &low, &high);
		SqlStatement& found = tree
			? Statement("SELECT path, attr, token, 0 FROM spill"
				" WHERE path = ?1 OR (path >= ?2 AND path < ?3)"
				" UNION ALL SELECT path, attr, 0, 1 FROM fallback"
				" WHERE path = ?1 OR (path >= ?2 AND path < ?3)")
			: Statement("SELECT path, attr, token, 0 FROM spill WHERE path = ?1"
				" UNION ALL SELECT path, attr, 0, 1 FROM fallback WHERE path = ?1");
		found.Bind(1, from);
		if (tree)
			found.Bind(2, low).Bind(3, high);
		int result;
		bool legacy = false;
		while ((result = found.Step()) == SQLITE_ROW) {
			if (found.Int64(3) != 0)
				legacy = true;
			else
				keys.push_back({found.Text(0).substr(from.size()), found.Text(1),
					uint64(found.Int64(2))});
		}
		found.Reset();
		if (result != SQLITE_DONE)
			return reading.Check(result);
		// A file's own values of that kind share its path with those of the file it replaces.
		if (legacy && !tree)
			return B_UNSUPPORTED;
	}
	if (keys.empty())
		return B_OK;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	for (const StoredKey& key : keys) {
		// The inode is copied unchanged, since a rename leaves the file with the same one. OR
		// REPLACE lets a repeated attempt pass over copies that are already there.
		if (Statement("INSERT OR REPLACE INTO spill(path, attr, token, type, value, node)"
				" SELECT ?4, attr, token, type, value, node FROM spill"
				" WHERE path = ?1 AND attr = ?2 AND token = ?3")
				.Bind(1, from + key.below).Bind(2, key.attr).Bind(3, int64(key.token))
				.Bind(4, to + key.below).Run() != SQLITE_DONE)
			return transaction.Check(SQLITE_ERROR);
	}
	status_t status = transaction.Commit();
	if (status == B_OK) {
		*copied = std::move(keys);
		FaultHook::At("values-copied");
	}
	return status;
}

void IndexStore::DropStoredCopies(const std::string& to, const std::vector<StoredKey>& copies)
{
	if (copies.empty())
		return;
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return;
	// Path, attribute and token together name a copy exactly, so other values stored at the same
	// place are not touched. Nothing is reported back; after an error the transaction is rolled
	// back and the copies remain.
	for (const StoredKey& key : copies) {
		if (Statement("DELETE FROM spill WHERE path = ?1 AND attr = ?2 AND token = ?3")
				.Bind(1, to + key.below).Bind(2, key.attr).Bind(3, int64(key.token)).Run()
			!= SQLITE_DONE) {
			transaction.Check(SQLITE_ERROR);
			return;
		}
	}
	transaction.Commit();
}

status_t IndexStore::DropSpill(const std::string& path, const std::string& attr, uint64 token)
{
	Transaction transaction(*this, true);
	if (!transaction.Ok())
		return transaction.Status();
	// A row that is already gone is no error, so the call can be repeated.
	if (Statement("DELETE FROM spill WHERE path = ?1 AND attr = ?2 AND token = ?3")
			.Bind(1, path).Bind(2, attr).Bind(3, int64(token)).Run() != SQLITE_DONE)
		return transaction.Check(SQLITE_ERROR);
	return transaction.Commit();
}

status_t IndexStore::SpillGet(const std::string& path, const std::string& attr, uint64 token,
	type_code* type, std::string* value)
{
	return StoredValue("SELECT type, value FROM spill WHERE path = ?1 AND attr = ?2"
		" AND token = ?3", path, attr, int64(token), type, value);
}

status_t IndexStore::FallbackList(const std::string& path, std::vector<std::string>* names)
{
	struct stat st;
	if (stat(layer::HostPath(path).c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	Transaction transaction(*this, false);
	if (!transaction.Ok())
		return transaction.Status();
	names->clear();
	SqlStatement& list = Statement(
		"SELECT attr FROM fallback WHERE path = ?1 AND node = ?2 ORDER BY attr");
	// The names are limited to the file's present inode, the same rule as in FallbackGet, so that
	// each name listed can also be read.
	list.Bind(1, path).Bind(2, int64(st.st_ino));
	int result;
	while ((result = list.Step()) == SQLITE_ROW)
		names->push_back(list.Text(0));
	list.Reset();
	return transaction.Check(result);
}

// Throws away the rows of a folder and fills them again from the files below it. Stored values are
// kept, since they cannot be read from the files. The old rows go in a transaction of their own
// and the new ones come in batches, so in the meantime queries see an incomplete index; the
// journal slot covers that time.
status_t IndexStore::Rebuild(const std::string& folder, int64* files)
{
	*files = 0;
	if (!OnBootVolume(folder))
		return B_BAD_VALUE;
	std::vector<std::string> roots;
	const char* boot = getenv("BOOT_ROOT");
	// Without BOOT_ROOT the parts of /boot may be mapped to different places on the host, so the
	// whole volume is walked from several starting points. With it, or for a smaller folder, one
	// start is enough.
	if (folder == "/boot" && (boot == nullptr || boot[0] == '\0')) {
		for (const char* mapped : {"/boot", "/boot/home", "/boot/home/config/settings",
				"/boot/var", "/boot/system", "/boot/apps"})
			roots.push_back(layer::HostPath(mapped));
	} else {
		roots.push_back(layer::HostPath(folder));
	}
	std::string own = storage::ParentOf(layer::HostPath(kDatabasePath));
	// A rebuild cut short is done again by the next open or query ("*" marks a tree).
	int slot = -1;
	if (fJournal.IsOpen() && fJournal.Claim("*" + folder, &slot) != B_OK)
		slot = -1;
	struct SlotGuard {
		WriteJournal& journal;
		int slot;
		bool done = false;
		// Runs on every way out. Just a complete walk sets `done`; after an early return or an
		// error the slot is left, and Recover rebuilds the tree again.
		~SlotGuard()
		{
			if (slot >= 0 && done)
				journal.Clear(slot);
			else if (slot >= 0)
				journal.Leave(slot);
		}
	} guard{fJournal, slot};
	{
		Transaction transaction(*this, true);
		if (!transaction.Ok())
			return transaction.Status();
		// False keeps the fallback and spill rows, which IndexFile reads while the files are
		// walked.
		if (DeleteTree(folder, false) != B_OK)
			return transaction.Check(SQLITE_ERROR);
		status_t status = transaction.Commit();
		if (status != B_OK)
			return status;
	}

	struct Found {
		std::string path;
		std::string host;
		struct stat st;
	};
	std::vector<Found> batch;
	status_t status = B_OK;
	// Commits a batch and empties it. Batches limit the memory used and let other writers in
	// between. After an error `status` stops the walk, and since the batch is empty the last call
	// below changes nothing.
	auto flush = [&]() {
		if (batch.empty())
			return;
		Transaction transaction(*this, true);
		if (!transaction.Ok()) {
			status = transaction.Status();
		} else {
			for (const Found& found : batch) {
				if (IndexFile(found.path, found.host, found.st, false) != B_OK) {
					status = transaction.Check(SQLITE_ERROR);
					break;
				}
			}
			if (status == B_OK)
				status = transaction.Commit();
		}
		batch.clear();
	};

	for (const std::string& root : roots) {
		// Folders wait in a list and not on the call stack, so deep trees do no harm.
		std::vector<std::string> pending{root};
		while (!pending.empty() && status == B_OK) {
			std::string host = pending.back();
			pending.pop_back();
			struct stat st;
			// lstat does not follow links: a link to a folder gets its own row but is not entered,
			// which also rules out endless loops. An entry that vanished since its folder was read
			// is skipped.
			if (lstat(host.c_str(), &st) != 0)
				continue;
			std::string path;
			// A host path without a place on the platform, or one outside the folder asked for, is
			// neither indexed nor entered.
			if (!layer::PlatformPath(host, &path) || !storage::IsWithin(path, folder))
				continue;
			batch.push_back({path, host, st});
			(*files)++;
			// The stat was taken when the entry was found, before its attributes are read in the
			// flush. A change in between gives the file a newer change time than its stamp, which
			// shows that the rows are out of date.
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
				// A child that is itself a starting point is left to its own walk, so it is not
				// counted and indexed twice. The index's own folder is left out altogether.
				for (const std::string& other : roots)
					otherRoot = otherRoot || (other == child);
				if (child == own || otherRoot)
					continue;
				pending.push_back(child);
			}
		}
	}
	flush();
	// Set after the last flush, because that one can still fail.
	guard.done = status == B_OK;
	return status;
}
