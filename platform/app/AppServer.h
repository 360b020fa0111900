#ifndef ORV_APP_APP_SERVER_H
#define ORV_APP_APP_SERVER_H

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "Frame.h"
#include "UnixSocket.h"

namespace layer {

class ServerConnection;

// The receiving side of an application: its socket and a thread that reads frames from
// every connection and posts the messages to their loopers. Everything that arrives is
// hostile: peers of another user are dropped at once, a frame over Frame::kMaxLength or
// with a bad header or message closes its connection, the number of connections is bounded
// overall and for each peer process, so is the unfinished input a peer may leave, idle
// connections are closed, and a peer that leaves its replies unread is dropped.
class AppServer {
public:
	using Clock = std::chrono::steady_clock;

	static constexpr size_t kMaxConnections = 128;
	static constexpr size_t kMaxConnectionsPerPeer = 16;
	// Unfinished frames of all connections of one peer process together.
	static constexpr size_t kMaxPendingPerPeer = 2 * (Frame::kHeaderSize + Frame::kMaxLength);
	// Senders reopen a connection they have not used for half of this (RemoteLink).
	static constexpr Clock::duration kIdleTimeout = std::chrono::seconds(120);
	static constexpr Clock::duration kStallTimeout = std::chrono::seconds(10);

	AppServer();
	~AppServer();

	// Listens on `path`; messages without a looper go to `appPort`. Only peers with the
	// uid `allowedUid` are served.
	status_t Start(const std::string& path, int32 appPort, uid_t allowedUid);
	void Stop();

	// Tests shorten the timeouts (before Start).
	void SetTimeouts(Clock::duration idle, Clock::duration stall);

	// How many connections were refused or closed for cause (tests look at it).
	int32 CountRefused() const;
	int32 CountConnections() const;
	// Bytes of unfinished frames held now.
	size_t PendingInput() const;

	AppServer(const AppServer&) = delete;
	AppServer& operator=(const AppServer&) = delete;

private:
	void _Run();
	void _Accept();
	// False when the connection has to go.
	bool _Read(const std::shared_ptr<ServerConnection>& connection);
	bool _Deliver(const Frame& frame, const char* body,
		const std::shared_ptr<ServerConnection>& connection);
	size_t _PendingOf(pid_t peer) const;
	void _Refuse();

	std::string fPath;
	UnixSocket fListener;
	UnixSocket fWakeReader;
	std::shared_ptr<UnixSocket> fWakeWriter;
	int32 fAppPort;
	uid_t fAllowedUid;
	Clock::duration fIdleTimeout;
	Clock::duration fStallTimeout;
	// Only the server thread changes the list; the counters are read by others.
	std::vector<std::shared_ptr<ServerConnection>> fConnections;
	mutable std::mutex fLock;
	bool fQuitting;
	int32 fRefused;
	int32 fConnectionCount;
	size_t fPendingInput;
	std::thread fThread;
};

}  // namespace layer

#endif
