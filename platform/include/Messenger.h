#ifndef _MESSENGER_H
#define _MESSENGER_H

#include "AppDefs.h"
#include "OS.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

// The address of a handler: in this process (a looper and one of its handlers), or the
// application of another process, reached through its socket in the roster's folder.
class BMessenger {
public:
	BMessenger();
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
		status_t* result = nullptr);
	// The running application with this signature (and team, when given).
	BMessenger(const char* signature, team_id team = -1, status_t* result = nullptr);
	BMessenger(const BMessenger& other);
	BMessenger& operator=(const BMessenger& other);
	~BMessenger();

	bool IsTargetLocal() const;
	// Only for a local target; nullptr otherwise.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Without waiting for an answer; replies go to replyTo.
	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Waits for the answer. A target that drops the message without answering gives a
	// reply of B_NO_REPLY; a timeout gives B_TIMED_OUT.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	status_t SetTo(const char* signature, team_id team = -1);
	status_t SetTo(const BHandler* handler, const BLooper* looper = nullptr);

	bool IsValid() const;
	team_id Team() const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

	// Layer: the raw address (team, looper number, handler token) for flattening.
	void _GetAddress(team_id* team, int32* port, int32* token) const;
	void _SetAddress(team_id team, int32 port, int32 token);

private:
	team_id fTeam;
	int32 fPort;
	int32 fHandlerToken;
};

// Handler tokens with a meaning of their own.
#define B_NULL_TOKEN (-1)
#define B_PREFERRED_TOKEN (-2)

#endif
