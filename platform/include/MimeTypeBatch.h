#ifndef _MIME_TYPE_BATCH_H
#define _MIME_TYPE_BATCH_H

#include "SupportDefs.h"

namespace layer {

// While one lives, this thread's changes to the type database (Install and the setters of
// BMimeType, RegisterApplication) are gathered and each changed type is stored once, in one
// rewrite of its entry, when the group ends; Delete stores at once. This thread reads its
// gathered changes back; other readers see every type as before the group or as after it.
// Listings of installed types show what is stored. Groups nest: only the outermost stores.
class MimeTypeBatch {
public:
	MimeTypeBatch();
	// Stores when Commit() was not called; a failure then only goes to the diagnostics.
	~MimeTypeBatch();

	MimeTypeBatch(const MimeTypeBatch&) = delete;
	MimeTypeBatch& operator=(const MimeTypeBatch&) = delete;

	// Ends the group: the first failure of storing its types (B_OK for an empty group). A
	// nested group ends without storing and returns B_OK.
	status_t Commit();

private:
	bool fOpen;
};

}  // namespace layer

#endif
