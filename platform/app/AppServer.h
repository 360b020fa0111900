#ifndef ORV_APP_APP_SERVER_H
#define ORV_APP_APP_SERVER_H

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
// with a bad header or message closes its connection, and the number of connections is
// bounded.
class AppServer {
public:
	static constexpr size_t kMaxConnections = 128;

	AppServer();
	~AppServer();

	// Listens on `path`; messages without a looper go to `appPort`. Only peers with the
	// uid `allowedUid` are served.
	status_t Start(const std::string& path, int32 appPort, uid_t allowedUid);
	void Stop();

	// How many connections were refused or closed for cause (tests look at it).
	int32 CountRefused() const;

	AppServer(const AppServer&) = delete;
	AppServer& operator=(const AppServer&) = delete;

private:
	void _Run();
	void _Accept();
	// False when the connection has to go.
	bool _Read(const std::shared_ptr<ServerConnection>& connection);
	bool _Deliver(const Frame& frame, const char* body,
		const std::shared_ptr<ServerConnection>& connection);

	std::string fPath;
	UnixSocket fListener;
	int fWakeFD;
	int32 fAppPort;
	uid_t fAllowedUid;
	std::vector<std::shared_ptr<ServerConnection>> fConnections;
	mutable std::mutex fLock;
	bool fQuitting;
	int32 fRefused;
	std::thread fThread;
};

}  // namespace layer

#endif
