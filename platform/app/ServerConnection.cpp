/*
 * Queues encoded replies for one connection and sends them without blocking. WriteReply appends to
 * the pending output, flushes what the socket accepts and wakes the server thread if bytes remain
 * or the connection broke. The pending output, the count of owed replies and the broken flag share
 * fWriteLock, and Deadline derives from them how long the connection may live.
 */
#include "ServerConnection.h"

#include <cerrno>
#include <sys/socket.h>

#include "Message.h"

namespace layer {

ServerConnection::ServerConnection(UnixSocket socket, pid_t peer,
	std::shared_ptr<UnixSocket> wake)
	: fSocket(std::move(socket)), fPeer(peer), fWake(std::move(wake)),
	fLastInput(Clock::now()), fLastProgress(fLastInput)
{
}

status_t ServerConnection::WriteReply(uint32 requestID, const BMessage& reply)
{
	Frame frame;
	frame.kind = Frame::kReply;
	frame.flags = Frame::kIsReply;
	frame.requestID = requestID;
	std::string bytes;
	status_t status = frame.Encode(reply, &bytes);

	bool wake = false;
	{
		std::lock_guard<std::mutex> guard(fWriteLock);
		// Settled even when encoding failed, or Deadline would wait for this reply without end.
		if (fOwed > 0)
			fOwed--;
		if (status != B_OK)
			return status;
		if (fBroken)
			return B_BAD_PORT_ID;
		bool wasEmpty = fOutputStart == fOutput.size();
		// The stall time starts when output begins to wait, not at the last write before a quiet
		// spell.
		if (wasEmpty)
			fLastProgress = Clock::now();
		if (fOutput.size() - fOutputStart + bytes.size() > kMaxPendingOutput) {
			// A peer that does not read its replies must not hold them here.
			fBroken = true;
			shutdown(fSocket.FD(), SHUT_RDWR);
			wake = true;
		} else {
			fOutput += bytes;
			// Output left from before has already caused a wake, so only the change from empty
			// needs one.
			if (!_FlushLocked())
				wake = true;
			else if (fOutputStart < fOutput.size())
				wake = wasEmpty;
		}
		status = fBroken ? B_BAD_PORT_ID : B_OK;
	}
	if (wake && fWake != nullptr) {
		char one = 1;
		if (send(fWake->FD(), &one, 1, MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
			// Full means the server is awake already; gone means it stopped.
		}
	}
	return status;
}

void ServerConnection::NoteReplyOwed()
{
	std::lock_guard<std::mutex> guard(fWriteLock);
	fOwed++;
}

bool ServerConnection::Flush()
{
	std::lock_guard<std::mutex> guard(fWriteLock);
	return _FlushLocked();
}

bool ServerConnection::HasOutput()
{
	std::lock_guard<std::mutex> guard(fWriteLock);
	return fOutputStart < fOutput.size();
}

ServerConnection::Clock::time_point ServerConnection::Deadline(Clock::duration idle,
	Clock::duration stall)
{
	std::lock_guard<std::mutex> guard(fWriteLock);
	if (fOutputStart < fOutput.size())
		return fLastProgress + stall;
	// An owed reply suspends the idle limit, however long the application takes.
	if (fOwed > 0)
		return Clock::time_point::max();
	return fLastInput + idle;
}

bool ServerConnection::Broken()
{
	std::lock_guard<std::mutex> guard(fWriteLock);
	return fBroken;
}

bool ServerConnection::_FlushLocked()
{
	while (!fBroken && fOutputStart < fOutput.size()) {
		ssize_t written = send(fSocket.FD(), fOutput.data() + fOutputStart,
			fOutput.size() - fOutputStart, MSG_DONTWAIT | MSG_NOSIGNAL);
		if (written > 0) {
			fOutputStart += size_t(written);
			fLastProgress = Clock::now();
			continue;
		}
		if (written < 0 && errno == EINTR)
			continue;
		// A full socket is no failure: the rest stays queued from fOutputStart on.
		if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
			return true;
		fBroken = true;
	}
	if (fOutputStart == fOutput.size()) {
		fOutput.clear();
		fOutputStart = 0;
	}
	return !fBroken;
}

}  // namespace layer
