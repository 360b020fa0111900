#ifndef _STORAGE_WRITE_JOURNAL_H
#define _STORAGE_WRITE_JOURNAL_H

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FileDescriptor.h"
#include "SupportDefs.h"

// The paths whose attributes are being written, in a small file of fixed slots beside the
// index, shared by every process. A writer claims a slot before the file changes and clears
// it once the index agrees with the file; a slot left filled (its writer died, or the index
// could not take the change) names a file the index must read again. The file's space is
// taken once, when it is made, so a full disk never stops a claim. A slot's writer holds a
// lock on it, which the system drops when the process dies.
class WriteJournal {
public:
	static constexpr int kSlots = 256;
	static constexpr size_t kPathLimit = 1024;

	WriteJournal() = default;
	WriteJournal(const WriteJournal&) = delete;
	WriteJournal& operator=(const WriteJournal&) = delete;

	// Opens the file, making it (or its missing part) when needed.
	status_t Open(const std::string& hostPath);
	bool IsOpen() const { return fFd.IsValid(); }

	// Only one process at a time checks and repairs the index.
	status_t LockAll();
	void UnlockAll();

	// Every open index holds a mark here while it lives (the system drops it with the
	// process): whether another one is open, and this one's mark.
	bool OthersOpen();
	void MarkOpen();

	// Claims a free slot for `path`; B_BUSY when every slot is taken.
	status_t Claim(const std::string& path, int* slot);
	// The index agrees with the file: the slot is free again.
	void Clear(int slot);
	// The index could not take the change: the slot stays filled for a later repair.
	void Leave(int slot);

	// A group of many files takes one slot naming a list beside the journal ('@' and the
	// list's name); each file goes into the list before it changes.
	static bool NamesList(const std::string& entry) { return !entry.empty() && entry[0] == '@'; }
	// Claims a slot for a new, empty list of this process; `list` gets its open descriptor.
	status_t ClaimList(int* slot, std::string* entry, FileDescriptor* list);
	// Adds `path` to the list; false when it cannot (then the file needs a slot of its own).
	static bool AddToList(const FileDescriptor& list, const std::string& path);
	// The paths a list names (none when it is gone: nothing it would name changed).
	status_t ListedPaths(const std::string& entry, std::vector<std::string>* paths);
	// The index took every file of the list: the list goes, and then its slot.
	void ClearList(int slot, const std::string& entry);
	// Removes a left list before its slot is settled.
	void RemoveList(const std::string& entry);

	// True when a live writer holds a slot for `path` (other than `except`).
	bool Busy(const std::string& path, int except);

	// Filled slots that no writer holds, with their paths (empty when damaged).
	status_t Left(std::vector<std::pair<int, std::string>>* entries);
	// Frees a left slot after its file was read again, unless it names another path by now.
	void Settle(int slot, const std::string& path);

private:
	bool LockSlot(int slot, bool wait);
	void UnlockSlot(int slot);
	bool ReadSlot(int slot, std::string* path);
	status_t Fill(int slot, const std::string& path);
	// The host path of a list named by a slot's entry; empty for anything else.
	std::string ListPath(const std::string& entry) const;

	FileDescriptor fFd;
	std::string fFolder;
	std::mutex fLock;
	std::vector<bool> fMine = std::vector<bool>(kSlots, false);
};

#endif
