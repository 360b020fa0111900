#include "AttributeStore.h"

#include <cstdlib>
#include <cstring>

#include "BootNamespace.h"
#include "HostAttributes.h"
#include "IndexStore.h"
#include "StorageDefs.h"

bool AttributeStore::FallbackForced()
{
	const char* value = getenv("ORVANE_ATTR_FALLBACK");
	return value != nullptr && value[0] != '\0' && strcmp(value, "0") != 0;
}

status_t AttributeStore::CheckName(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	if (strlen(name) >= B_ATTR_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	return B_OK;
}

status_t AttributeStore::Read(const std::string& path, const std::string& name,
	type_code* type, std::string* value)
{
	if (!FallbackForced()) {
		status_t status = HostAttributes::Get(layer::HostPath(path), name, type, value);
		if (status != B_UNSUPPORTED)
			return status;
	}
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	if (!store)
		return B_UNSUPPORTED;
	return store->FallbackGet(path, name, type, value);
}

status_t AttributeStore::Stat(const std::string& path, const std::string& name,
	type_code* type, off_t* size)
{
	if (!FallbackForced()) {
		status_t status = HostAttributes::Stat(layer::HostPath(path), name, type, size);
		if (status != B_UNSUPPORTED)
			return status;
	}
	std::string value;
	status_t status = Read(path, name, type, &value);
	if (status == B_OK)
		*size = off_t(value.size());
	return status;
}

status_t AttributeStore::Write(const std::string& path, const std::string& name,
	type_code type, const void* data, size_t length)
{
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	status_t status = B_UNSUPPORTED;
	if (!FallbackForced())
		status = HostAttributes::Set(layer::HostPath(path), name, type, data, length);
	if (status == B_UNSUPPORTED) {
		if (!store)
			return B_UNSUPPORTED;
		// The index change rides in the same transaction as the value.
		return store->FallbackSet(path, name, type, data, length);
	}
	if (status == B_OK && store && IndexStore::OnBootVolume(path))
		store->NoteAttribute(path, name);
	return status;
}

status_t AttributeStore::Remove(const std::string& path, const std::string& name)
{
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	status_t status = B_UNSUPPORTED;
	if (!FallbackForced())
		status = HostAttributes::Remove(layer::HostPath(path), name);
	if (status == B_UNSUPPORTED) {
		if (!store)
			return B_UNSUPPORTED;
		return store->FallbackRemove(path, name);
	}
	if (status == B_OK && store && IndexStore::OnBootVolume(path))
		store->NoteAttribute(path, name);
	return status;
}

status_t AttributeStore::List(const std::string& path, std::vector<std::string>* names)
{
	status_t status = B_UNSUPPORTED;
	if (!FallbackForced())
		status = HostAttributes::List(layer::HostPath(path), names);
	if (status != B_UNSUPPORTED)
		return status;
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	if (!store)
		return B_UNSUPPORTED;
	return store->FallbackList(path, names);
}
