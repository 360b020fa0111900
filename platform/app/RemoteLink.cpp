#include "RemoteLink.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "AppServer.h"
#include "LayerTesting.h"
#include "Message.h"
#include "RosterRegistry.h"
#include "UnixSocket.h"

namespace layer {

namespace {

struct Link {
	std::timed_mutex lock;
	UnixSocket socket;
	std::chrono::steady_clock::time_point lastUsed;
};

// The server closes connections idle for AppServer::kIdleTimeout; one unused for half of
// that is opened anew, so that no message goes out on a connection being closed.
constexpr auto kReopenAfter = AppServer::kIdleTimeout / 2;

std::mutex sLinksLock;
std::atomic<uint32> sNextRequest{1};

std::map<team_id, std::shared_ptr<Link>>& Links()
{
	static std::map<team_id, std::shared_ptr<Link>> links;
	return links;
}

std::shared_ptr<Link> LinkFor(team_id team)
{
	static std::once_flag sHook;
	std::call_once(sHook, [] { AddResetHook(&RemoteLink::Reset); });
	std::lock_guard<std::mutex> guard(sLinksLock);
	auto& link = Links()[team];
	if (link == nullptr)
		link = std::make_shared<Link>();
	return link;
}

status_t Open(team_id team, Link* link)
{
	if (!RosterRegistry::FindTeam(team, nullptr))
		return B_BAD_PORT_ID;
	UnixSocket socket;
	status_t status = UnixSocket::Connect(RosterRegistry::SocketPath(team), &socket);
	if (status != B_OK)
		return B_BAD_PORT_ID;
	// Only a server of the same user gets our messages.
	uid_t peer;
	if (socket.PeerUid(&peer) != B_OK || peer != geteuid())
		return B_PERMISSION_DENIED;
	link->socket = std::move(socket);
	return B_OK;
}

status_t ReadReply(const UnixSocket& socket, uint32 requestID, BMessage* reply,
	bigtime_t timeout)
{
	char header[Frame::kHeaderSize];
	status_t status = socket.ReadAll(header, sizeof(header), timeout);
	if (status != B_OK)
		return status;
	Frame frame;
	status = frame.DecodeHeader(header);
	if (status != B_OK)
		return status;
	if (frame.kind != Frame::kReply || frame.requestID != requestID)
		return B_BAD_REPLY;
	std::string body(frame.length, '\0');
	status = socket.ReadAll(body.data(), body.size(), timeout);
	if (status != B_OK)
		return status;
	BMessage message;
	status = message.Unflatten(body.data(), ssize_t(body.size()));
	if (status != B_OK)
		return status;
	*reply = message;
	reply->_SetIsReply(true);
	return B_OK;
}

}  // namespace

status_t RemoteLink::Send(team_id team, Frame frame, const BMessage& message, BMessage* reply,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout)
{
	if (reply != nullptr) {
		frame.flags |= Frame::kSourceWaiting;
		frame.requestID = sNextRequest++;
	}
	std::string bytes;
	status_t status = frame.Encode(message, &bytes);
	if (status != B_OK)
		return status;

	std::shared_ptr<Link> link = LinkFor(team);
	// Another thread's round trip on the same connection counts against the delivery time.
	std::unique_lock<std::timed_mutex> guard(link->lock, std::defer_lock);
	if (deliveryTimeout == B_INFINITE_TIMEOUT)
		guard.lock();
	else if (!guard.try_lock_for(std::chrono::microseconds(deliveryTimeout > 0
			? deliveryTimeout : 0)))
		return B_TIMED_OUT;
	if (link->socket.IsOpen() && std::chrono::steady_clock::now() - link->lastUsed > kReopenAfter)
		link->socket.Close();
	// A kept connection may lead to a server that has ended: then one fresh try.
	for (int attempt = 0; attempt < 2; attempt++) {
		bool fresh = !link->socket.IsOpen();
		if (fresh && (status = Open(team, link.get())) != B_OK)
			return status;
		status = link->socket.WriteAll(bytes.data(), bytes.size(), deliveryTimeout);
		if (status == B_OK)
			break;
		link->socket.Close();
		if (status != B_BUSTED_PIPE || fresh)
			return status == B_BUSTED_PIPE ? B_BAD_PORT_ID : status;
	}
	link->lastUsed = std::chrono::steady_clock::now();
	if (reply == nullptr)
		return B_OK;

	status = ReadReply(link->socket, frame.requestID, reply, replyTimeout);
	link->lastUsed = std::chrono::steady_clock::now();
	if (status != B_OK) {
		// A late or partial answer would confuse the next request.
		link->socket.Close();
		if (status == B_BUSTED_PIPE)
			return B_BAD_PORT_ID;
	}
	return status;
}

void RemoteLink::Prepare()
{
	std::lock_guard<std::mutex> guard(sLinksLock);
	Links();
}

void RemoteLink::Reset()
{
	std::map<team_id, std::shared_ptr<Link>> old;
	{
		std::lock_guard<std::mutex> guard(sLinksLock);
		old.swap(Links());
	}
}

}  // namespace layer
