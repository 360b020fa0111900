/*
 * Owns the descriptor of a Unix domain stream socket and moves whole blocks of bytes through it. A
 * move hands the descriptor over through Release, so one object at a time closes it. WriteAll and
 * ReadAll loop over partial transfers, waiting in poll whenever the socket is not ready, against a
 * deadline fixed at the start. If either fails midway, some bytes may already have passed, and the
 * caller is not told how many.
 */
#include "UnixSocket.h"

#include "OS.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace layer {

namespace {

// Milliseconds left until `deadline`, for poll; -1 without a deadline.
int PollTimeout(bool infinite, std::chrono::steady_clock::time_point deadline)
{
	if (infinite)
		return -1;
	// The conversion cuts off fractions, so 300 microseconds left would become 0 and poll would
	// not wait; the 1 added below makes that a wait of one millisecond.
	auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
		deadline - std::chrono::steady_clock::now()).count();
	if (left < 0)
		return 0;
	return left > 60000 ? 60000 : int(left) + 1;
}

bool MakeAddress(const std::string& path, sockaddr_un* address)
{
	memset(address, 0, sizeof(*address));
	address->sun_family = AF_UNIX;
	// A path as long as sun_path is refused too, as the copy below includes the terminating null.
	if (path.size() >= sizeof(address->sun_path))
		return false;
	memcpy(address->sun_path, path.c_str(), path.size() + 1);
	return true;
}

}  // namespace

UnixSocket& UnixSocket::operator=(UnixSocket&& other) noexcept
{
	// Without this test a self-assignment would close the very descriptor it is about to keep.
	if (this != &other) {
		Close();
		fFD = other.Release();
	}
	return *this;
}

UnixSocket::~UnixSocket()
{
	Close();
}

int UnixSocket::Release()
{
	// The caller now has to close the descriptor; this object counts as closed and its destructor
	// does nothing.
	int fd = fFD;
	fFD = -1;
	return fd;
}

void UnixSocket::Close()
{
	if (fFD >= 0)
		close(fFD);
	fFD = -1;
}

status_t UnixSocket::Listen(const std::string& path, UnixSocket* socketOut)
{
	sockaddr_un address;
	if (!MakeAddress(path, &address))
		return B_NAME_TOO_LONG;
	// Held in a local until every step has succeeded: an early return closes it and leaves
	// *socketOut as it was.
	UnixSocket result(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
	if (!result.IsOpen())
		return b_status_from_errno(errno);
	// bind fails with EADDRINUSE when the path already exists, even if no process listens there
	// any more.
	unlink(path.c_str());
	// The folder is the user's own (0700); the peer's uid is checked on every connection.
	if (bind(result.FD(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
		return b_status_from_errno(errno);
	// bind creates the file with whatever mode the umask leaves. It is narrowed before listen, as
	// connections are refused until then.
	chmod(path.c_str(), 0600);
	if (listen(result.FD(), 64) != 0)
		return b_status_from_errno(errno);
	*socketOut = std::move(result);
	return B_OK;
}

status_t UnixSocket::Connect(const std::string& path, UnixSocket* socketOut)
{
	sockaddr_un address;
	if (!MakeAddress(path, &address))
		return B_NAME_TOO_LONG;
	UnixSocket result(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
	if (!result.IsOpen())
		return b_status_from_errno(errno);
	while (connect(result.FD(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		if (errno != EINTR)
			return b_status_from_errno(errno);
	}
	*socketOut = std::move(result);
	return B_OK;
}

UnixSocket UnixSocket::Accept() const
{
	int fd;
	do {
		// The flags apply to the new connection only and are set in the same call, so a program
		// started by another thread cannot inherit it. On failure the result is a socket that is
		// not open, with the reason in errno.
		fd = accept4(fFD, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
	} while (fd < 0 && errno == EINTR);
	return UnixSocket(fd);
}

status_t UnixSocket::Pair(UnixSocket* first, UnixSocket* second)
{
	int fds[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
		return b_status_from_errno(errno);
	*first = UnixSocket(fds[0]);
	*second = UnixSocket(fds[1]);
	return B_OK;
}

status_t UnixSocket::SetNonBlocking(bool nonBlocking)
{
	// The present flags are read first so that only O_NONBLOCK changes. WriteAll and ReadAll work
	// in either mode, since they pass MSG_DONTWAIT themselves.
	int flags = fcntl(fFD, F_GETFL);
	if (flags < 0)
		return b_status_from_errno(errno);
	flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
	if (fcntl(fFD, F_SETFL, flags) != 0)
		return b_status_from_errno(errno);
	return B_OK;
}

status_t UnixSocket::PeerUid(uid_t* uid, pid_t* pid) const
{
	ucred credentials;
	socklen_t length = sizeof(credentials);
	// The kernel recorded these credentials when the connection was set up; they do not follow
	// later changes in the peer.
	if (getsockopt(fFD, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
		return b_status_from_errno(errno);
	if (length != sizeof(credentials))
		return B_ERROR;
	*uid = credentials.uid;
	if (pid != nullptr)
		*pid = credentials.pid;
	return B_OK;
}

status_t UnixSocket::WriteAll(const void* data, size_t size, bigtime_t timeout) const
{
	bool infinite = timeout == B_INFINITE_TIMEOUT;
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::microseconds(infinite ? 0 : timeout);
	const char* bytes = static_cast<const char*>(data);
	while (size > 0) {
		// MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE, which would
		// by default end the process. If 4 of 10 bytes go out, the next pass sends the remaining
		// 6.
		ssize_t written = send(fFD, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (written > 0) {
			bytes += written;
			size -= size_t(written);
			continue;
		}
		if (written < 0 && errno == EINTR)
			continue;
		if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
			return errno == EPIPE || errno == ECONNRESET ? B_BUSTED_PIPE
				: b_status_from_errno(errno);
		pollfd entry = {fFD, POLLOUT, 0};
		int ready = poll(&entry, 1, PollTimeout(infinite, deadline));
		if (ready == 0)
			return B_TIMED_OUT;
		if (ready < 0 && errno != EINTR)
			return b_status_from_errno(errno);
	}
	return B_OK;
}

status_t UnixSocket::ReadAll(void* data, size_t size, bigtime_t timeout) const
{
	bool infinite = timeout == B_INFINITE_TIMEOUT;
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::microseconds(infinite ? 0 : timeout);
	char* bytes = static_cast<char*>(data);
	while (size > 0) {
		ssize_t got = recv(fFD, bytes, size, MSG_DONTWAIT);
		if (got > 0) {
			bytes += got;
			size -= size_t(got);
			continue;
		}
		// As size is above 0 here, a result of 0 can only mean that the peer has closed its end.
		if (got == 0)
			return B_BUSTED_PIPE;
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN && errno != EWOULDBLOCK)
			return errno == ECONNRESET ? B_BUSTED_PIPE : b_status_from_errno(errno);
		pollfd entry = {fFD, POLLIN, 0};
		int ready = poll(&entry, 1, PollTimeout(infinite, deadline));
		if (ready == 0)
			return B_TIMED_OUT;
		// An interrupted poll goes round again with the time still left, not with the full
		// timeout.
		if (ready < 0 && errno != EINTR)
			return b_status_from_errno(errno);
	}
	return B_OK;
}

}  // namespace layer
