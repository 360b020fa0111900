#ifndef ORV_APP_REMOTE_LINK_H
#define ORV_APP_REMOTE_LINK_H

#include "Frame.h"
#include "OS.h"
#include "SupportDefs.h"

class BMessage;

namespace layer {

// The sending side between processes: one connection to each target application, shared
// by the process's threads one message at a time, so messages arrive in the order sent.
class RemoteLink {
public:
	// `frame` carries the routing; with `reply` the call waits for the answer on the same
	// connection (B_TIMED_OUT after replyTimeout).
	static status_t Send(team_id team, Frame frame, const BMessage& message, BMessage* reply,
		bigtime_t deliveryTimeout, bigtime_t replyTimeout);

	// Forgets every connection (the test harness calls this between tests).
	static void Reset();

	// Makes the connection table now: an object that holds a messenger to another process
	// may then send from its destructor at exit, since the table outlives it.
	static void Prepare();
};

}  // namespace layer

#endif
