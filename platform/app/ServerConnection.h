#ifndef ORV_APP_SERVER_CONNECTION_H
#define ORV_APP_SERVER_CONNECTION_H

#include <mutex>
#include <string>

#include "Frame.h"
#include "UnixSocket.h"

class BMessage;

namespace layer {

// One accepted connection of an application's socket. The server thread reads from it;
// replies to the messages that came over it are written from any thread.
class ServerConnection {
public:
	explicit ServerConnection(UnixSocket socket);

	int FD() const { return fSocket.FD(); }
	status_t WriteReply(uint32 requestID, const BMessage& reply, bigtime_t timeout);

	// Input not yet making a whole frame; only the server thread touches it.
	std::string& Buffer() { return fBuffer; }

	ServerConnection(const ServerConnection&) = delete;
	ServerConnection& operator=(const ServerConnection&) = delete;

private:
	UnixSocket fSocket;
	std::mutex fWriteLock;
	std::string fBuffer;
};

}  // namespace layer

#endif
