#ifndef _STORAGE_ATTRIBUTE_STORE_H
#define _STORAGE_ATTRIBUTE_STORE_H

#include <memory>
#include <string>
#include <vector>

#include "SupportDefs.h"
#include "TypeConstants.h"

class IndexStore;
struct GroupFiles;

// The typed attributes of a file by its platform path: on the file as user extended
// attributes, or in the volume's own store when the file system keeps none (or when
// ORVANE_ATTR_FALLBACK=1 forces it). Writes and removals bring the index up to date.
class AttributeStore {
public:
	// The type code of a stand-in left on the file for a value too large for the file
	// system's attribute space: its 8 bytes are the token of the value in the volume's own
	// store (empty in files written before tokens, one value per name).
	static constexpr type_code kSpilledType = B_FOURCC(0, 'o', 'v', 'f');

	static bool FallbackForced();

	static status_t Read(const std::string& path, const std::string& name, type_code* type,
		std::string* value);
	// The same with the file's host path already mapped, for callers that read many.
	static status_t Read(const std::string& path, const std::string& hostPath,
		const std::string& name, type_code* type, std::string* value);
	static status_t Stat(const std::string& path, const std::string& name, type_code* type,
		off_t* size);
	static status_t Write(const std::string& path, const std::string& name, type_code type,
		const void* data, size_t length);
	static status_t Remove(const std::string& path, const std::string& name);
	static status_t List(const std::string& path, std::vector<std::string>* names);

	// A group of writes on this thread: from the first BeginGroup to its last EndGroup, the
	// writes share one journal slot per file and one index transaction, committed at the
	// outermost end (and early when the group holds many files). EndGroup gives the first
	// failure of the group's commits.
	// A group joining `into` (another thread's, from BeginGroup) hands its files to it at its
	// end instead of committing them. Gives this thread's group.
	static void* BeginGroup(void* into);
	static status_t EndGroup();
	// A file made or written while a group lives on this thread goes into the index with
	// the group (its slot claimed now); false when there is no group to take it.
	// `made`: the file was made now, so the index holds nothing of it from before.
	static bool NoteNodeInGroup(const std::string& path, bool made = false);
	// Whether a rename of the file at `from` (a platform path) goes with this thread's group:
	// a file, not a folder, with a group open.
	static bool MovesInGroup(const std::string& from, const std::string& to);
	// Renames in the group: both places are claimed in the journal first; the file takes the
	// place of another (`clobber`) by exchanging the two, the old one kept aside until the
	// group's commit: removed once the index took the move, put back when it failed.
	static status_t MoveInGroup(const std::string& from, const std::string& to, bool clobber);
private:
	// The group's files go into the index; their slots are freed once it took them.
	static status_t FlushGroup();
	// After the commit of renames in a group: the files they replaced go, or (the commit
	// failed) every file returns to where it was.
	static void SettleMoves(GroupFiles& files, bool committed);
	// The index a write goes to: within a group the group's own (it holds the group's slots),
	// checked once at its commit.
	static std::shared_ptr<IndexStore> WriterStore(status_t* status);
	// The journal slot of `path`: claimed before its file changes, shared within a group.
	static status_t ClaimSlot(IndexStore& store, const std::string& path, int* slot);
	// A slot claimed outside a group is freed at once; a group's stays until its commit.
	static void ReleaseSlot(IndexStore& store, int slot, bool agreed);
	static status_t WriteValue(const std::string& path, const std::string& name,
		type_code type, const void* data, size_t length);
	static status_t RemoveValue(const std::string& path, const std::string& name);
	// The end of a change of the file: after a failed host call nothing changed; a done one
	// goes into the index, and the journal keeps the file when the index cannot take it.
	static status_t Settle(IndexStore& store, const std::string& path, const std::string& name,
		int slot, status_t hostStatus);

public:
	// Checks an attribute name: B_BAD_VALUE when empty, B_NAME_TOO_LONG when too long.
	static status_t CheckName(const char* name);
};

#endif
