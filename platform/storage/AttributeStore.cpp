#include "AttributeStore.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "BootNamespace.h"
#include "HostAttributes.h"
#include "IndexStore.h"
#include "LayerTesting.h"
#include "StorageDefs.h"

namespace {

// The type code of a stand-in left on the file for a value too large for the file system's
// attribute space; the value itself is in the volume's own store.
const type_code kSpilledType = B_FOURCC(0, 'o', 'v', 'f');

}  // namespace

bool AttributeStore::FallbackForced()
{
	const char* value = getenv("ORVANE_ATTR_FALLBACK");
	return value != nullptr && value[0] != '\0' && strcmp(value, "0") != 0;
}

status_t AttributeStore::CheckName(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	// The host's names hold 255 bytes, "user." included.
	if (strlen(name) > 250)
		return B_NAME_TOO_LONG;
	return B_OK;
}

status_t AttributeStore::Read(const std::string& path, const std::string& name,
	type_code* type, std::string* value)
{
	return Read(path, FallbackForced() ? std::string() : layer::HostPath(path), name, type,
		value);
}

status_t AttributeStore::Read(const std::string& path, const std::string& hostPath,
	const std::string& name, type_code* type, std::string* value)
{
	if (!FallbackForced()) {
		status_t status = HostAttributes::Get(hostPath, name, type, value);
		if (status != B_UNSUPPORTED && (status != B_OK || *type != kSpilledType))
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
		if (status != B_UNSUPPORTED && (status != B_OK || *type != kSpilledType))
			return status;
	}
	std::string value;
	status_t status = Read(path, name, type, &value);
	if (status == B_OK)
		*size = off_t(value.size());
	return status;
}

namespace {
std::atomic<uint64> sChanges{0};
std::atomic<int64> sAllowedChanges{-1};
std::atomic<status_t> sChangeFault{B_OK};

// True (with the status to report) when a test's fault stops this change.
bool ChangeFails(status_t* status)
{
	int64 allowed = sAllowedChanges.load();
	while (allowed > 0 && !sAllowedChanges.compare_exchange_weak(allowed, allowed - 1)) {
	}
	if (allowed != 0)
		return false;
	*status = sChangeFault.load();
	return true;
}
}  // namespace

uint64 layer::AttributeChangeCount()
{
	return sChanges.load();
}

void layer::FailAttributeChanges(int64 allowed, status_t error)
{
	sChangeFault = error;
	sAllowedChanges = allowed < 0 ? -1 : allowed;
}

status_t AttributeStore::Write(const std::string& path, const std::string& name,
	type_code type, const void* data, size_t length)
{
	status_t status;
	if (ChangeFails(&status))
		return status;
	status = WriteValue(path, name, type, data, length);
	if (status == B_OK)
		sChanges++;
	return status;
}

status_t AttributeStore::Remove(const std::string& path, const std::string& name)
{
	status_t status;
	if (ChangeFails(&status))
		return status;
	status = RemoveValue(path, name);
	if (status == B_OK)
		sChanges++;
	return status;
}

status_t AttributeStore::WriteValue(const std::string& path, const std::string& name,
	type_code type, const void* data, size_t length)
{
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	status_t status = B_UNSUPPORTED;
	std::string host = layer::HostPath(path);
	if (!FallbackForced())
		status = HostAttributes::Set(host, name, type, data, length);
	if ((status == B_DEVICE_FULL || status == B_BAD_VALUE) && store) {
		// Too large for the file system's attribute space: the value moves to our own store
		// and a stand-in on the file says so, both in one transaction.
		return store->FallbackSet(path, name, type, data, length, [&]() {
			return HostAttributes::Set(host, name, kSpilledType, nullptr, 0);
		});
	}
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

status_t AttributeStore::RemoveValue(const std::string& path, const std::string& name)
{
	if (!FallbackForced()) {
		// One host call: a missing attribute (the common case for icons) costs nothing more.
		status_t status = HostAttributes::Remove(layer::HostPath(path), name);
		if (status != B_UNSUPPORTED) {
			if (status != B_OK)
				return status;
			std::shared_ptr<IndexStore> store = IndexStore::Boot();
			if (!store)
				return B_OK;
			// The file may have held a stand-in: its value in our store goes too, and that
			// call brings the index up to date; otherwise the index is told alone.
			if (store->FallbackRemove(path, name) != B_OK && IndexStore::OnBootVolume(path))
				store->NoteAttribute(path, name);
			return B_OK;
		}
	}
	std::shared_ptr<IndexStore> store = IndexStore::Boot();
	if (!store)
		return B_UNSUPPORTED;
	return store->FallbackRemove(path, name);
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
