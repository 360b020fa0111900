#ifndef ORV_APP_UNIX_SOCKET_H
#define ORV_APP_UNIX_SOCKET_H

#include <string>
#include <sys/types.h>

#include "SupportDefs.h"

namespace layer {

// An owned stream socket of the Unix domain (close-on-exec).
class UnixSocket {
public:
	UnixSocket() = default;
	explicit UnixSocket(int fd) : fFD(fd) {}
	UnixSocket(UnixSocket&& other) noexcept : fFD(other.Release()) {}
	UnixSocket& operator=(UnixSocket&& other) noexcept;
	~UnixSocket();

	UnixSocket(const UnixSocket&) = delete;
	UnixSocket& operator=(const UnixSocket&) = delete;

	int FD() const { return fFD; }
	bool IsOpen() const { return fFD >= 0; }
	int Release();
	void Close();

	// A listening socket bound to `path` (an old file there is replaced), mode 0600.
	static status_t Listen(const std::string& path, UnixSocket* socket);
	static status_t Connect(const std::string& path, UnixSocket* socket);
	UnixSocket Accept() const;
	static status_t Pair(UnixSocket* first, UnixSocket* second);

	status_t SetNonBlocking(bool nonBlocking);
	// The uid (and process id) of the process at the other end.
	status_t PeerUid(uid_t* uid, pid_t* pid = nullptr) const;

	// Writes all bytes (or fails); gives up after `timeout` microseconds of real time.
	status_t WriteAll(const void* data, size_t size, bigtime_t timeout) const;
	// Reads exactly `size` bytes; B_BUSTED_PIPE when the other end closes first.
	status_t ReadAll(void* data, size_t size, bigtime_t timeout) const;

private:
	int fFD = -1;
};

}  // namespace layer

#endif
