#include "ServerConnection.h"

#include "Message.h"

namespace layer {

ServerConnection::ServerConnection(UnixSocket socket)
	: fSocket(std::move(socket))
{
}

status_t ServerConnection::WriteReply(uint32 requestID, const BMessage& reply,
	bigtime_t timeout)
{
	Frame frame;
	frame.kind = Frame::kReply;
	frame.flags = Frame::kIsReply;
	frame.requestID = requestID;
	std::string bytes;
	status_t status = frame.Encode(reply, &bytes);
	if (status != B_OK)
		return status;
	std::lock_guard<std::mutex> guard(fWriteLock);
	return fSocket.WriteAll(bytes.data(), bytes.size(), timeout);
}

}  // namespace layer
