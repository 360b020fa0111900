#include "AttributeBatch.h"

#include "AttributeStore.h"

namespace layer {

AttributeBatch::AttributeBatch()
	: fOpen(true)
{
	AttributeStore::BeginGroup();
}

AttributeBatch::~AttributeBatch()
{
	Commit();
}

status_t AttributeBatch::Commit()
{
	if (!fOpen)
		return B_OK;
	fOpen = false;
	return AttributeStore::EndGroup();
}

}  // namespace layer
