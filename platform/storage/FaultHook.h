#ifndef _STORAGE_FAULT_HOOK_H
#define _STORAGE_FAULT_HOOK_H

#include <string>

// Faults a test asks for, by ORVANE_FAULT (children inherit it) or layer::SetFault: a list
// of names separated by commas. A point's name makes the process kill itself (SIGKILL) when
// it gets there: "attr-before" (before the file's attribute changes), "attr-after" (between
// the attribute and the index), "index-commit" (inside the index's transaction),
// "spill-commit" (inside the transaction that stores a large value), "spill-staged" (after
// that commit, before the file points at the value), "values-copied" (a file's large values
// copied to the place it is renamed to, before the rename), "move-after" (between a rename
// and the index), "old-removed" (a group's rename committed and the file it replaced
// removed, its journal slots not yet cleared), "index-create" (inside the transaction that
// makes new indexes, after their rows). "full" is a disk without room: the
// index cannot grow and a value too large for the file's own attribute space has nowhere
// to go. Inert unless set.
class FaultHook {
public:
	static void At(const char* point);
	static bool DiskFull();
	static void Set(const char* spec);

private:
	static bool Armed(const char* name);
};

#endif
