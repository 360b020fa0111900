/*
 * Scopes a write group of the calling thread, whose outermost end commits the changes or hands
 * them on.
 */
#include "AttributeBatch.h"

#include "AttributeStore.h"

namespace layer {

AttributeBatch::AttributeBatch()
	: fOpen(true), fGroup(AttributeStore::BeginGroup(nullptr))
{
}

AttributeBatch::AttributeBatch(AttributeBatch& into)
	: fOpen(true), fGroup(AttributeStore::BeginGroup(into.fOpen ? into.fGroup : nullptr))
{
}

AttributeBatch::~AttributeBatch()
{
	Commit();
}

status_t AttributeBatch::Commit()
{
	if (!fOpen)
		return B_OK;
	// Cleared first: a second EndGroup from the destructor would close an enclosing batch's group.
	fOpen = false;
	return AttributeStore::EndGroup();
}

}  // namespace layer
