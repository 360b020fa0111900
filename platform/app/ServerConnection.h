#ifndef ORV_APP_SERVER_CONNECTION_H
#define ORV_APP_SERVER_CONNECTION_H

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

#include "Frame.h"
#include "UnixSocket.h"

class BMessage;

namespace layer {

// One accepted connection of an application's socket. The server thread reads from it;
// replies to the messages that came over it are queued from any thread and never wait for
// the peer: what the peer does not take at once the server thread writes when it can.
class ServerConnection {
public:
	using Clock = std::chrono::steady_clock;

	// Unread replies past this close the connection (room for one largest frame and more).
	static constexpr size_t kMaxPendingOutput = 2 * (Frame::kHeaderSize + Frame::kMaxLength);

	// `wake` is written one byte to when output waits, so that the server thread polls for it.
	ServerConnection(UnixSocket socket, pid_t peer, std::shared_ptr<UnixSocket> wake);

	int FD() const { return fSocket.FD(); }
	pid_t Peer() const { return fPeer; }

	// B_BAD_PORT_ID when the connection is gone or its peer left too much unread.
	status_t WriteReply(uint32 requestID, const BMessage& reply);

	// A waiting sender's request was delivered: the connection is not idle until its reply
	// is written.
	void NoteReplyOwed();

	// Server thread only. Input not yet making a whole frame.
	std::string& Buffer() { return fBuffer; }
	void NoteInput() { fLastInput = Clock::now(); }
	// Writes what the peer takes now; false when the connection has to go.
	bool Flush();
	bool HasOutput();
	// When the connection is to be dropped if nothing changes: idle for `idle`, or output
	// not taken for `stall`.
	Clock::time_point Deadline(Clock::duration idle, Clock::duration stall);
	bool Broken();

	ServerConnection(const ServerConnection&) = delete;
	ServerConnection& operator=(const ServerConnection&) = delete;

private:
	bool _FlushLocked();

	UnixSocket fSocket;
	pid_t fPeer;
	std::shared_ptr<UnixSocket> fWake;
	std::string fBuffer;
	Clock::time_point fLastInput;

	std::mutex fWriteLock;
	std::string fOutput;
	size_t fOutputStart = 0;
	Clock::time_point fLastProgress;
	int32 fOwed = 0;
	bool fBroken = false;
};

}  // namespace layer

#endif
