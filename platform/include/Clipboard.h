#ifndef _CLIPBOARD_H
#define _CLIPBOARD_H

#include <memory>
#include <string>

#include "Messenger.h"
#include "SupportDefs.h"

class BMessage;

namespace layer {
struct ClipboardStore;
}

// A named clipboard. Lock takes the clipboard and fetches its current contents into
// Data(); Commit publishes Data(). Data is stored under its MIME type, for example
// "text/plain" as B_MIME_TYPE bytes.
class BClipboard {
public:
	BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	const char* Name() const;

	uint32 LocalCount() const;
	uint32 SystemCount() const;
	status_t StartWatching(BMessenger target);
	status_t StopWatching(BMessenger target);

	bool Lock();
	void Unlock();
	bool IsLocked() const;

	status_t Clear();
	status_t Commit();
	status_t Commit(bool failIfChanged);
	status_t Revert();

	BMessenger DataSource() const;
	// Only valid while locked.
	BMessage* Data() const;

	BClipboard(const BClipboard&) = delete;
	BClipboard& operator=(const BClipboard&) = delete;

private:
	std::string fName;
	std::shared_ptr<layer::ClipboardStore> fStore;
	std::unique_ptr<BMessage> fData;
	uint32 fCount;
	int32 fLocks;
};

extern BClipboard* be_clipboard;

namespace layer {

// A display back end that shares a clipboard with the desktop (the CLIPBOARD selection)
// installs itself here. Fetch fills `into` with the desktop's contents and returns true
// when it has newer ones; Publish hands committed data over.
class ClipboardBackend {
public:
	virtual ~ClipboardBackend() = default;
	virtual bool Fetch(const char* clipboardName, BMessage* into) = 0;
	virtual void Publish(const char* clipboardName, const BMessage& data) = 0;
};

// The back end is not owned; nullptr keeps the clipboard within the process.
void SetClipboardBackend(ClipboardBackend* backend);

}  // namespace layer

#endif
