/*
 * Opens a group of type changes on construction and closes it once, through Commit or else the
 * destructor, which can merely print a failure.
 */
#include "MimeTypeBatch.h"

#include "Diagnostics.h"
#include "Errors.h"
#include "MimeDatabase.h"

namespace layer {

MimeTypeBatch::MimeTypeBatch()
	:
	fOpen(true)
{
	MimeDatabase::BeginGroup();
}

MimeTypeBatch::~MimeTypeBatch()
{
	if (!fOpen)
		return;
	status_t status = Commit();
	if (status != B_OK)
		diag_printf("type database: a group of changes was not stored: %s\n", strerror_b(status));
}

status_t MimeTypeBatch::Commit()
{
	if (!fOpen)
		return B_OK;
	// Cleared before the call, so even a failed EndGroup is not repeated by the destructor.
	fOpen = false;
	return MimeDatabase::EndGroup();
}

}  // namespace layer
