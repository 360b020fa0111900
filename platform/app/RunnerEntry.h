#ifndef ORV_APP_RUNNER_ENTRY_H
#define ORV_APP_RUNNER_ENTRY_H

#include <memory>

#include "Message.h"
#include "Messenger.h"

namespace layer {

// One message runner as the timer thread sees it; guarded by the timer's lock.
struct RunnerEntry {
	BMessenger target;
	BMessenger replyTo;
	BMessage message;
	bigtime_t interval = 0;
	int32 count = -1;  // left to send; negative: no end
	bigtime_t next = 0;  // due, on system_time()
	bool active = false;
};

}  // namespace layer

#endif
