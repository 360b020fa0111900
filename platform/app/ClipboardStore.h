#ifndef ORV_APP_CLIPBOARD_STORE_H
#define ORV_APP_CLIPBOARD_STORE_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Locker.h"
#include "Message.h"
#include "Messenger.h"

namespace layer {

// The shared contents of one named clipboard of the process.
struct ClipboardStore {
	static std::shared_ptr<ClipboardStore> ForName(const std::string& name);

	BLocker lock;  // taken by BClipboard::Lock
	std::mutex dataLock;
	BMessage data;
	uint32 count = 0;  // commits so far
	BMessenger source;
	std::vector<BMessenger> watchers;
};

}  // namespace layer

#endif
