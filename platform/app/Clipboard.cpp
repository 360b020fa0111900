/*
 * Gives each clipboard object a private working copy of contents that are shared by name within
 * the process. The outermost Lock refreshes the copy through Revert, the caller edits what Data
 * returns, and Commit writes it back, raises the count and tells the watchers. An optional backend
 * supplies contents in Revert and receives them in Commit. The store's `lock` spans a whole
 * editing session, while `dataLock` covers only short accesses to the fields.
 */
#include "Clipboard.h"

#include <algorithm>
#include <map>

#include "AppDefs.h"
#include "Application.h"
#include "ClipboardStore.h"
#include "Message.h"

namespace layer {

namespace {

std::mutex sBackendLock;
ClipboardBackend* sBackend = nullptr;

ClipboardBackend* Backend()
{
	std::lock_guard<std::mutex> guard(sBackendLock);
	// The pointer is used after the mutex is released, and nothing here owns it, so a backend must
	// outlive the calls that may still use it.
	return sBackend;
}

}  // namespace

std::shared_ptr<ClipboardStore> ClipboardStore::ForName(const std::string& name)
{
	// Function statics exist from the first call on, so the constructor of sSystemClipboard can
	// use them during static initialization. The map holds a reference, so contents outlive the
	// clipboard objects that made them.
	static std::mutex sLock;
	static std::map<std::string, std::shared_ptr<ClipboardStore>> sStores;
	std::lock_guard<std::mutex> guard(sLock);
	auto& store = sStores[name];
	if (store == nullptr)
		store = std::make_shared<ClipboardStore>();
	return store;
}

void SetClipboardBackend(ClipboardBackend* backend)
{
	std::lock_guard<std::mutex> guard(sBackendLock);
	sBackend = backend;
}

}  // namespace layer

namespace {

BClipboard sSystemClipboard("system");

}  // namespace

BClipboard* be_clipboard = &sSystemClipboard;

// fStore is looked up with fName, so fName must be declared before it in the class. The second
// parameter has no effect.
BClipboard::BClipboard(const char* name, bool)
	: fName(name != nullptr ? name : "system"),
	  fStore(layer::ClipboardStore::ForName(fName)), fData(std::make_unique<BMessage>()),
	  fCount(0), fLocks(0)
{
}

BClipboard::~BClipboard()
{
	while (fLocks > 0)
		Unlock();
}

const char* BClipboard::Name() const
{
	return fName.c_str();
}

uint32 BClipboard::LocalCount() const
{
	return fCount;
}

uint32 BClipboard::SystemCount() const
{
	std::lock_guard<std::mutex> guard(fStore->dataLock);
	return fStore->count;
}

status_t BClipboard::StartWatching(BMessenger target)
{
	if (!target.IsValid())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(fStore->dataLock);
	// Duplicates are kept: a target added twice is told twice, and each StopWatching takes out one
	// entry.
	fStore->watchers.push_back(target);
	return B_OK;
}

status_t BClipboard::StopWatching(BMessenger target)
{
	std::lock_guard<std::mutex> guard(fStore->dataLock);
	auto& watchers = fStore->watchers;
	auto found = std::find(watchers.begin(), watchers.end(), target);
	if (found == watchers.end())
		return B_BAD_VALUE;
	watchers.erase(found);
	return B_OK;
}

bool BClipboard::Lock()
{
	if (!fStore->lock.Lock())
		return false;
	fLocks++;
	// Only the outermost lock refreshes fData. A refresh at a nested Lock would throw away edits
	// not yet committed.
	if (fLocks == 1)
		Revert();
	return true;
}

void BClipboard::Unlock()
{
	if (fLocks <= 0 || !fStore->lock.IsLocked())
		return;
	fLocks--;
	fStore->lock.Unlock();
}

bool BClipboard::IsLocked() const
{
	// Both tests are needed: this thread may hold the store's lock through another object of the
	// same name, and then fLocks here is 0.
	return fLocks > 0 && fStore->lock.IsLocked();
}

status_t BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fData->MakeEmpty();
	return B_OK;
}

status_t BClipboard::Commit()
{
	return Commit(false);
}

status_t BClipboard::Commit(bool failIfChanged)
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	std::vector<BMessenger> watchers;
	{
		std::lock_guard<std::mutex> guard(fStore->dataLock);
		// fCount is the count seen at the last Revert or Commit. If it is 4 and the store has
		// moved to 5, nothing is written; if both are 4, both become 5.
		if (failIfChanged && fStore->count != fCount)
			return B_ERROR;
		fStore->data = *fData;
		fStore->count++;
		fCount = fStore->count;
		fStore->source = be_app_messenger;
		// Sending from a copy keeps dataLock free while messages go out.
		watchers = fStore->watchers;
	}
	if (layer::ClipboardBackend* backend = layer::Backend())
		backend->Publish(fName.c_str(), *fData);
	for (BMessenger& watcher : watchers) {
		BMessage changed(B_CLIPBOARD_CHANGED);
		watcher.SendMessage(&changed);
	}
	return B_OK;
}

status_t BClipboard::Revert()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	BMessage fetched;
	layer::ClipboardBackend* backend = layer::Backend();
	bool fromDesktop = backend != nullptr && backend->Fetch(fName.c_str(), &fetched);
	std::lock_guard<std::mutex> guard(fStore->dataLock);
	if (fromDesktop) {
		// Fetched contents count as a change, even when they equal the old ones, and have no
		// source messenger.
		fStore->data = fetched;
		fStore->count++;
		fStore->source = BMessenger();
	}
	*fData = fStore->data;
	fCount = fStore->count;
	return B_OK;
}

BMessenger BClipboard::DataSource() const
{
	std::lock_guard<std::mutex> guard(fStore->dataLock);
	return fStore->source;
}

BMessage* BClipboard::Data() const
{
	// Edits through this pointer stay private until Commit.
	return IsLocked() ? fData.get() : nullptr;
}
