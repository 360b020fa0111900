/*
 * One thread serves the application's listening socket and the connections accepted from it,
 * sleeping in poll between passes. Each pass flushes output, reads input, cuts it into frames,
 * unflattens each frame into a BMessage and posts that to the looper behind the target port. Start
 * prepares the sockets before the thread exists and Stop joins the thread before taking them down,
 * so the connection list needs no lock; fLock covers just the quit flag and the counters. A socket
 * pair wakes the thread out of poll, and its writing end is also handed to the connections.
 */
#include "AppServer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HandlerRegistry.h"
#include "LooperCore.h"
#include "Message.h"
#include "MessageReplyTarget.h"
#include "Messenger.h"
#include "ServerConnection.h"

namespace layer {

namespace {

// A busy peer is read this much at a time, so that the others get their turn.
const int kReadsPerRound = 16;
// Whatever is still queued after this many keeps the listener readable, so the next poll returns
// at once.
const int kAcceptsPerRound = 64;

// Rounds up: with 0.4 ms left the result is 1, where cutting off would give 0 and spin until the
// deadline. A deadline already past gives 0, and none at all gives -1, on which poll waits without
// limit.
int PollTimeout(AppServer::Clock::time_point next)
{
	if (next == AppServer::Clock::time_point::max())
		return -1;
	auto left = std::chrono::ceil<std::chrono::milliseconds>(next - AppServer::Clock::now())
		.count();
	return int(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

}  // namespace

AppServer::AppServer()
	: fAppPort(0), fAllowedUid(0), fIdleTimeout(kIdleTimeout), fStallTimeout(kStallTimeout),
	fQuitting(false), fRefused(0), fConnectionCount(0), fPendingInput(0)
{
}

AppServer::~AppServer()
{
	// Destroying a std::thread that is still joinable ends the program.
	Stop();
}

void AppServer::SetTimeouts(Clock::duration idle, Clock::duration stall)
{
	// The server thread reads both without fLock, so they must not change while it runs.
	fIdleTimeout = idle;
	fStallTimeout = stall;
}

status_t AppServer::Start(const std::string& path, int32 appPort, uid_t allowedUid)
{
	// Joinable from a successful Start until Stop has joined, even if the loop has ended by
	// itself.
	if (fThread.joinable())
		return B_BUSY;
	status_t status = UnixSocket::Listen(path, &fListener);
	if (status != B_OK)
		return status;
	// _Accept takes connections until none is left; on a blocking listener that last call would
	// hold up the whole thread.
	fListener.SetNonBlocking(true);
	// Shared, as connections get this end too and one held by a reply target may outlive Stop.
	auto writer = std::make_shared<UnixSocket>();
	status = UnixSocket::Pair(&fWakeReader, writer.get());
	if (status != B_OK) {
		fListener.Close();
		unlink(path.c_str());
		return status;
	}
	fWakeReader.SetNonBlocking(true);
	writer->SetNonBlocking(true);
	fWakeWriter = std::move(writer);
	fPath = path;
	fAppPort = appPort;
	fAllowedUid = allowedUid;
	fQuitting = false;
	// Comes last: the thread reads the sockets, the port and the uid without a lock, and sees what
	// was written before it was created.
	fThread = std::thread([this] { _Run(); });
	return B_OK;
}

// Does no harm without a Start or when called twice. It must not be called on the server thread,
// which cannot join itself.
void AppServer::Stop()
{
	if (fThread.joinable()) {
		{
			std::lock_guard<std::mutex> guard(fLock);
			fQuitting = true;
		}
		char one = 1;
		// The flag is set before the byte goes out, so the woken thread finds it at the top of its
		// loop.
		if (send(fWakeWriter->FD(), &one, 1, MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
			// A full wake-up socket means the thread wakes anyway.
		}
		fThread.join();
	}
	if (fListener.IsOpen()) {
		fListener.Close();
		unlink(fPath.c_str());
	}
	fConnections.clear();
	fWakeReader.Close();
	fWakeWriter.reset();
	std::lock_guard<std::mutex> guard(fLock);
	fConnectionCount = 0;
	fPendingInput = 0;
}

int32 AppServer::CountRefused() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fRefused;
}

int32 AppServer::CountConnections() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fConnectionCount;
}

size_t AppServer::PendingInput() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fPendingInput;
}

void AppServer::_Refuse()
{
	std::lock_guard<std::mutex> guard(fLock);
	fRefused++;
}

void AppServer::_Run()
{
	std::vector<pollfd> entries;
	while (true) {
		{
			std::lock_guard<std::mutex> guard(fLock);
			if (fQuitting)
				return;
		}
		// Block until something arrives, output can go on, or the next connection is due
		// to time out.
		entries.clear();
		// The order is fixed: entry 0 is the wake-up socket, entry 1 the listener, and connection
		// i is entry i + 2.
		entries.push_back({fWakeReader.FD(), POLLIN, 0});
		entries.push_back({fListener.FD(), POLLIN, 0});
		Clock::time_point next = Clock::time_point::max();
		for (auto& connection : fConnections) {
			// POLLOUT is asked for only while output waits. A socket with room reports it all the
			// time, and poll would not sleep.
			short events = POLLIN;
			if (connection->HasOutput())
				events |= POLLOUT;
			entries.push_back({connection->FD(), events, 0});
			next = std::min(next, connection->Deadline(fIdleTimeout, fStallTimeout));
		}
		if (poll(entries.data(), entries.size(), PollTimeout(next)) < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		if (entries[0].revents != 0) {
			char drain[64];
			// The bytes mean nothing in themselves, but left unread they would end the next poll
			// at once.
			while (recv(fWakeReader.FD(), drain, sizeof(drain), MSG_DONTWAIT) > 0) {
			}
		}
		// Connections first, so the indexes still match fConnections.
		Clock::time_point now = Clock::now();
		std::vector<std::shared_ptr<ServerConnection>> keep;
		for (size_t i = 2; i < entries.size(); i++) {
			auto& connection = fConnections[i - 2];
			short events = entries[i].revents;
			bool alive = !connection->Broken();
			if (alive && (events & POLLOUT) != 0)
				alive = connection->Flush();
			// Hang-ups and errors go to _Read too, where recv returns what is left and then the
			// end or the error. The deadline counts only without such an event, so input arriving
			// at the last moment still saves the connection.
			if (alive && (events & (POLLIN | POLLHUP | POLLERR)) != 0)
				alive = _Read(connection);
			else if (alive && connection->Deadline(fIdleTimeout, fStallTimeout) <= now)
				alive = false;  // idle, or its replies not taken
			if (!alive && connection->Broken())
				_Refuse();
			// Dropped connections stay in fConnections until the swap, and _PendingOf still adds
			// them up. Clearing the buffer keeps their bytes from counting against other
			// connections of the same peer.
			if (alive)
				keep.push_back(connection);
			else
				connection->Buffer().clear();
		}
		// A reply target may keep a dropped connection; it must not answer on it.
		for (auto& connection : fConnections) {
			if (std::find(keep.begin(), keep.end(), connection) == keep.end())
				shutdown(connection->FD(), SHUT_RDWR);
		}
		fConnections.swap(keep);
		// Follows the swap, so that dropped connections no longer count towards the limits.
		if (entries[1].revents != 0)
			_Accept();
		size_t pending = 0;
		for (auto& connection : fConnections)
			pending += connection->Buffer().size();
		std::lock_guard<std::mutex> guard(fLock);
		fConnectionCount = int32(fConnections.size());
		fPendingInput = pending;
	}
}

void AppServer::_Accept()
{
	for (int round = 0; round < kAcceptsPerRound; round++) {
		UnixSocket socket = fListener.Accept();
		if (!socket.IsOpen())
			return;
		uid_t uid;
		pid_t peer = 0;
		bool refused = socket.PeerUid(&uid, &peer) != B_OK || uid != fAllowedUid
			|| fConnections.size() >= kMaxConnections;
		if (!refused) {
			// One process alone cannot take all the connections.
			size_t ofPeer = size_t(std::count_if(fConnections.begin(), fConnections.end(),
				[peer](const auto& connection) { return connection->Peer() == peer; }));
			// The new socket is not in the list yet: with 15 open it becomes the sixteenth, with
			// 16 it is refused.
			refused = ofPeer >= kMaxConnectionsPerPeer;
		}
		if (refused) {
			_Refuse();
			continue;
		}
		fConnections.push_back(std::make_shared<ServerConnection>(std::move(socket), peer,
			fWakeWriter));
	}
}

size_t AppServer::_PendingOf(pid_t peer) const
{
	size_t pending = 0;
	for (auto& connection : fConnections) {
		if (connection->Peer() == peer)
			pending += connection->Buffer().size();
	}
	return pending;
}

bool AppServer::_Read(const std::shared_ptr<ServerConnection>& connection)
{
	std::string& buffer = connection->Buffer();
	char chunk[65536];
	for (int round = 0; round < kReadsPerRound; round++) {
		ssize_t got = recv(connection->FD(), chunk, sizeof(chunk), MSG_DONTWAIT);
		if (got == 0)
			return false;
		if (got < 0) {
			if (errno == EINTR)
				continue;
			if (errno == EAGAIN || errno == EWOULDBLOCK)
				break;
			return false;
		}
		connection->NoteInput();
		// Tested before the append, so a chunk that would pass the limit is not stored, even if it
		// would complete a frame.
		if (_PendingOf(connection->Peer()) + size_t(got) > kMaxPendingPerPeer) {
			_Refuse();
			return false;
		}
		buffer.append(chunk, size_t(got));
		// Take whole frames out as soon as they are there, so the buffer stays bounded.
		size_t start = 0;
		// `start` is the first byte not yet used. With a frame and a half in the buffer, the first
		// is delivered, `start` moves behind it, and the half waits for more input.
		while (buffer.size() - start >= Frame::kHeaderSize) {
			Frame frame;
			// After a bad header there is no telling where the next frame begins, so the
			// connection cannot go on.
			if (frame.DecodeHeader(buffer.data() + start) != B_OK
				|| frame.kind != Frame::kMessage) {
				_Refuse();
				return false;
			}
			size_t total = Frame::kHeaderSize + frame.length;
			if (buffer.size() - start < total)
				break;
			if (!_Deliver(frame, buffer.data() + start + Frame::kHeaderSize, connection)) {
				_Refuse();
				return false;
			}
			start += total;
		}
		buffer.erase(0, start);
	}
	return true;
}

// False only when the body does not unflatten. A target that has gone is not the peer's fault and
// leaves the connection open.
bool AppServer::_Deliver(const Frame& frame, const char* body,
	const std::shared_ptr<ServerConnection>& connection)
{
	auto message = std::make_unique<BMessage>();
	if (message->Unflatten(body, ssize_t(frame.length)) != B_OK)
		return false;

	auto target = std::make_shared<_message_reply_target>();
	target->remote = true;
	// A waiting sender is answered on this connection under its request ID. That wins over a reply
	// messenger if both flags are set.
	if ((frame.flags & Frame::kSourceWaiting) != 0) {
		connection->NoteReplyOwed();
		target->connection = connection;
		target->requestID = frame.requestID;
		message->_SetSourceWaiting(true);
	} else if ((frame.flags & Frame::kReplyToMessenger) != 0 && frame.replyTeam > 0) {
		target->replyTo._SetAddress(frame.replyTeam, frame.replyPort, frame.replyToken);
		target->hasReplyTo = true;
	}
	message->_SetIsReply((frame.flags & Frame::kIsReply) != 0);
	message->_SetReplyTarget(target);
	// Gives up the local reference, so this function does not keep the target alive once the
	// message is gone.
	target.reset();

	int32 port = frame.targetPort == 0 ? fAppPort : frame.targetPort;
	int32 token = frame.targetToken;
	if (token != B_PREFERRED_TOKEN && HandlerRegistry::LooperPort(token) != port)
		return true;  // a handler that has gone: the sender gets B_NO_REPLY
	std::shared_ptr<LooperCore> core = LooperCore::Find(port);
	if (core != nullptr)
		core->Post(std::move(message), token, true);
	return true;
}

}  // namespace layer
