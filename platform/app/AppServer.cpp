#include "AppServer.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HandlerRegistry.h"
#include "LooperCore.h"
#include "Message.h"
#include "MessageReplyTarget.h"
#include "Messenger.h"
#include "ServerConnection.h"

namespace layer {

AppServer::AppServer()
	: fWakeFD(-1), fAppPort(0), fAllowedUid(0), fQuitting(false), fRefused(0)
{
}

AppServer::~AppServer()
{
	Stop();
}

status_t AppServer::Start(const std::string& path, int32 appPort, uid_t allowedUid)
{
	if (fThread.joinable())
		return B_BUSY;
	status_t status = UnixSocket::Listen(path, &fListener);
	if (status != B_OK)
		return status;
	fListener.SetNonBlocking(true);
	fWakeFD = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWakeFD < 0) {
		fListener.Close();
		unlink(path.c_str());
		return b_status_from_errno(errno);
	}
	fPath = path;
	fAppPort = appPort;
	fAllowedUid = allowedUid;
	fQuitting = false;
	fThread = std::thread([this] { _Run(); });
	return B_OK;
}

void AppServer::Stop()
{
	if (fThread.joinable()) {
		{
			std::lock_guard<std::mutex> guard(fLock);
			fQuitting = true;
		}
		uint64_t one = 1;
		if (write(fWakeFD, &one, sizeof(one)) < 0) {
			// The thread also sees fQuitting at its next wake-up.
		}
		fThread.join();
	}
	if (fListener.IsOpen()) {
		fListener.Close();
		unlink(fPath.c_str());
	}
	fConnections.clear();
	if (fWakeFD >= 0)
		close(fWakeFD);
	fWakeFD = -1;
}

int32 AppServer::CountRefused() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fRefused;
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
		entries.clear();
		entries.push_back({fWakeFD, POLLIN, 0});
		entries.push_back({fListener.FD(), POLLIN, 0});
		for (auto& connection : fConnections)
			entries.push_back({connection->FD(), POLLIN, 0});
		if (poll(entries.data(), entries.size(), -1) < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		if (entries[0].revents != 0)
			continue;
		// Connections first, so the indexes still match fConnections.
		std::vector<std::shared_ptr<ServerConnection>> keep;
		for (size_t i = 2; i < entries.size(); i++) {
			auto& connection = fConnections[i - 2];
			if (entries[i].revents == 0 || _Read(connection))
				keep.push_back(connection);
		}
		fConnections.swap(keep);
		if (entries[1].revents != 0)
			_Accept();
	}
}

void AppServer::_Accept()
{
	while (true) {
		UnixSocket socket = fListener.Accept();
		if (!socket.IsOpen())
			return;
		uid_t peer;
		if (socket.PeerUid(&peer) != B_OK || peer != fAllowedUid
			|| fConnections.size() >= kMaxConnections) {
			std::lock_guard<std::mutex> guard(fLock);
			fRefused++;
			continue;
		}
		fConnections.push_back(std::make_shared<ServerConnection>(std::move(socket)));
	}
}

bool AppServer::_Read(const std::shared_ptr<ServerConnection>& connection)
{
	std::string& buffer = connection->Buffer();
	char chunk[65536];
	while (true) {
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
		buffer.append(chunk, size_t(got));
		// Take whole frames out as soon as they are there, so the buffer stays bounded.
		while (buffer.size() >= Frame::kHeaderSize) {
			Frame frame;
			if (frame.DecodeHeader(buffer.data()) != B_OK || frame.kind != Frame::kMessage) {
				std::lock_guard<std::mutex> guard(fLock);
				fRefused++;
				return false;
			}
			size_t total = Frame::kHeaderSize + frame.length;
			if (buffer.size() < total)
				break;
			if (!_Deliver(frame, buffer.data() + Frame::kHeaderSize, connection)) {
				std::lock_guard<std::mutex> guard(fLock);
				fRefused++;
				return false;
			}
			buffer.erase(0, total);
		}
	}
	return true;
}

bool AppServer::_Deliver(const Frame& frame, const char* body,
	const std::shared_ptr<ServerConnection>& connection)
{
	auto message = std::make_unique<BMessage>();
	if (message->Unflatten(body, ssize_t(frame.length)) != B_OK)
		return false;

	auto target = std::make_shared<_message_reply_target>();
	target->remote = true;
	if ((frame.flags & Frame::kSourceWaiting) != 0) {
		target->connection = connection;
		target->requestID = frame.requestID;
		message->_SetSourceWaiting(true);
	} else if ((frame.flags & Frame::kReplyToMessenger) != 0 && frame.replyTeam > 0) {
		target->replyTo._SetAddress(frame.replyTeam, frame.replyPort, frame.replyToken);
		target->hasReplyTo = true;
	}
	message->_SetIsReply((frame.flags & Frame::kIsReply) != 0);
	message->_SetReplyTarget(target);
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
