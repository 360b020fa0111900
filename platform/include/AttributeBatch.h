#ifndef _ATTRIBUTE_BATCH_H
#define _ATTRIBUTE_BATCH_H

#include "SupportDefs.h"

namespace layer {

// While one lives, the attribute writes and removals of this thread (to one file or many)
// share one journal entry per file and one index transaction, committed when the group ends.
// A write inside returns once the file holds the value; queries find it after the commit.
// A crash at any instant leaves every file with its old or its new values, found by queries.
// Groups nest: only the outermost commits.
class AttributeBatch {
public:
	AttributeBatch();
	// A group of this thread that joins `into`, a group of another thread: at its end it
	// hands its files to `into`, which commits them with its own in one transaction. It must
	// end before `into` does (worker threads joined before the group that made them ends).
	explicit AttributeBatch(AttributeBatch& into);
	// Commits when Commit() was not called; a failure then only goes to the diagnostics.
	~AttributeBatch();

	AttributeBatch(const AttributeBatch&) = delete;
	AttributeBatch& operator=(const AttributeBatch&) = delete;

	// Ends the group: the first failure of its index commits (B_OK for an empty group). A
	// nested group reports what failed so far and leaves the commit to the outermost; a
	// joining one hands its files over and reports its own failures so far.
	status_t Commit();

private:
	bool fOpen;
	// The group of this thread, opaque to callers.
	void* fGroup;
};

}  // namespace layer

#endif
