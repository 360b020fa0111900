#include <atomic>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AppServer.h"
#include "AppTestSupport.h"
#include "Application.h"
#include "BootNamespace.h"
#include "Frame.h"
#include "Message.h"
#include "MimeType.h"
#include "Roster.h"
#include "RosterRegistry.h"
#include "TestEnv.h"
#include "UnixSocket.h"

using app_test::RunningLooper;
using app_test::WaitFor;

namespace {

std::string SocketPath(const char* name)
{
	return layer::RosterRegistry::Folder() + "/" + name;
}

// One framed message, as a sender of another process writes it.
std::string Framed(const BMessage& message)
{
	layer::Frame frame;
	std::string bytes;
	EXPECT_EQ(frame.Encode(message, &bytes), B_OK);
	return bytes;
}

}  // namespace

TEST(TransportTest, PeerOfAnotherUserIsRefused)
{
	RunningLooper running;
	// The server expects a user that is not us: our own connection is a foreign peer to it.
	layer::AppServer strict;
	ASSERT_EQ(strict.Start(SocketPath("strict.sock"), running.looper->_PortID(), geteuid() + 1),
		B_OK);
	layer::AppServer open;
	ASSERT_EQ(open.Start(SocketPath("open.sock"), running.looper->_PortID(), geteuid()), B_OK);

	BMessage refused('NOPE');
	BMessage accepted('YES!');
	for (auto [path, message] : {std::pair{"strict.sock", &refused}, {"open.sock", &accepted}}) {
		layer::UnixSocket socket;
		ASSERT_EQ(layer::UnixSocket::Connect(SocketPath(path), &socket), B_OK);
		std::string bytes = Framed(*message);
		// The strict server may hang up before or after the bytes are taken.
		socket.WriteAll(bytes.data(), bytes.size(), 5000000);
	}
	ASSERT_TRUE(running.recorder.WaitForCount(1));
	EXPECT_TRUE(WaitFor([&] { return strict.CountRefused() == 1; }));
	// A round trip through the queue: anything the strict server let through is there now.
	BMessage reply;
	BMessenger(running.looper).SendMessage('SYNC', &reply);
	std::vector<BMessage> got = running.recorder.Messages();
	ASSERT_GE(got.size(), 1u);
	EXPECT_EQ(got[0].what, uint32('YES!'));
	for (const BMessage& message : got)
		EXPECT_NE(message.what, uint32('NOPE'));
	EXPECT_EQ(open.CountRefused(), 0);
}

TEST(TransportTest, FrameHeaderBoundsAreChecked)
{
	struct Case {
		uint32 magic;
		uint32 kind;
		uint32 length;
		status_t expected;
	};
	const Case cases[] = {
		{layer::Frame::kMagic, layer::Frame::kMessage, 0, B_OK},
		{layer::Frame::kMagic, layer::Frame::kReply, layer::Frame::kMaxLength, B_OK},
		{layer::Frame::kMagic, layer::Frame::kMessage, layer::Frame::kMaxLength + 1, B_BAD_VALUE},
		{layer::Frame::kMagic, layer::Frame::kMessage, 0xffffffffu, B_BAD_VALUE},
		{layer::Frame::kMagic, 7, 10, B_BAD_DATA},
		{0x12345678, layer::Frame::kMessage, 10, B_BAD_DATA},
	};
	for (const Case& c : cases) {
		char header[layer::Frame::kHeaderSize] = {};
		for (int i = 0; i < 4; i++) {
			header[i] = char(c.magic >> (8 * i));
			header[4 + i] = char(c.kind >> (8 * i));
			header[8 + i] = char(c.length >> (8 * i));
		}
		layer::Frame frame;
		EXPECT_EQ(frame.DecodeHeader(header), c.expected) << c.length;
	}
}

TEST(TransportTest, AsynchronousReplyFromAnotherProcessReachesTheReplyHandler)
{
	// Our own application, so that the other process can answer through our socket.
	BApplication app("application/x-vnd.orvane-test-asker");
	RunningLooper running;
	const char* multi = "application/x-vnd.orvane-test-multi";
	ASSERT_EQ(layer::RegisterApplication(multi,
		(orv_test::BinaryDir() + "/bin/orv_test_app_multi").c_str()), B_OK);
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(multi, static_cast<BMessage*>(nullptr), &team), B_OK);
	ASSERT_TRUE(WaitFor([&] { return BMessenger(multi).IsValid(); }));

	BMessage echo('ECHO');
	echo.AddString("text", "and back");
	ASSERT_EQ(BMessenger(multi).SendMessage(&echo, BMessenger(&running.recorder)), B_OK);
	ASSERT_TRUE(running.recorder.WaitForCount(1));
	EXPECT_STREQ(running.recorder.Messages()[0].GetString("text", ""), "and back");
	EXPECT_TRUE(running.recorder.Replies()[0]);

	BMessenger(nullptr, team).SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitFor([&] { return !layer::RosterRegistry::FindTeam(team, nullptr); }));
}

namespace {

// Answers every message with `size` bytes of text.
class BigReplier : public BHandler {
public:
	explicit BigReplier(size_t size) : BHandler("big replier"), fSize(size) {}

	void MessageReceived(BMessage* message) override
	{
		BMessage reply('BIG!');
		reply.AddString("payload", std::string(fSize, 'y').c_str());
		message->SendReply(&reply);
		fAnswered++;
	}

	std::atomic<int32> fAnswered{0};

private:
	size_t fSize;
};

bool HangsUpWithin20s(const layer::UnixSocket& socket)
{
	// Drains what was sent before the hang-up.
	std::string chunk(65536, '\0');
	while (true) {
		status_t status = socket.ReadAll(chunk.data(), 1, 20000000);
		if (status != B_OK)
			return status == B_BUSTED_PIPE;
		while (recv(socket.FD(), chunk.data(), chunk.size(), MSG_DONTWAIT) > 0) {
		}
	}
}

}  // namespace

TEST(TransportTest, IdleAndStalledConnectionsAreClosedButOneAwaitingItsReplyIsKept)
{
	BLooper* looper = new BLooper("replier");
	BigReplier replier(4 * 1024 * 1024);
	looper->AddHandler(&replier);
	looper->SetPreferredHandler(&replier);
	looper->Run();

	layer::AppServer server;
	server.SetTimeouts(std::chrono::milliseconds(100), std::chrono::milliseconds(100));
	ASSERT_EQ(server.Start(SocketPath("timeouts.sock"), looper->_PortID(), geteuid()), B_OK);

	// Never says anything.
	layer::UnixSocket idle;
	ASSERT_EQ(layer::UnixSocket::Connect(SocketPath("timeouts.sock"), &idle), B_OK);
	// Asks for a reply far larger than a socket takes, then does not read it.
	layer::UnixSocket stalled;
	ASSERT_EQ(layer::UnixSocket::Connect(SocketPath("timeouts.sock"), &stalled), B_OK);
	layer::Frame frame;
	frame.flags = layer::Frame::kSourceWaiting;
	frame.requestID = 1;
	std::string request;
	ASSERT_EQ(frame.Encode(BMessage('GIVE'), &request), B_OK);
	ASSERT_EQ(stalled.WriteAll(request.data(), request.size(), 20000000), B_OK);

	EXPECT_TRUE(HangsUpWithin20s(idle));
	EXPECT_TRUE(WaitFor([&] { return replier.fAnswered == 1; }));
	EXPECT_TRUE(WaitFor([&] { return server.CountConnections() == 0; }));

	// A sender that waits for a slow answer is not idle: its connection stays.
	replier.fAnswered = 0;
	looper->Lock();  // the looper cannot answer while we hold it
	layer::UnixSocket waiting;
	ASSERT_EQ(layer::UnixSocket::Connect(SocketPath("timeouts.sock"), &waiting), B_OK);
	frame.requestID = 2;
	ASSERT_EQ(frame.Encode(BMessage('GIVE'), &request), B_OK);
	ASSERT_EQ(waiting.WriteAll(request.data(), request.size(), 20000000), B_OK);
	layer::UnixSocket probe;  // times out beside it, so the wait is long enough
	ASSERT_EQ(layer::UnixSocket::Connect(SocketPath("timeouts.sock"), &probe), B_OK);
	EXPECT_TRUE(HangsUpWithin20s(probe));
	looper->Unlock();
	char header[layer::Frame::kHeaderSize];
	ASSERT_EQ(waiting.ReadAll(header, sizeof(header), 20000000), B_OK);
	layer::Frame answer;
	ASSERT_EQ(answer.DecodeHeader(header), B_OK);
	EXPECT_EQ(answer.requestID, 2u);

	server.Stop();
	if (looper->Lock()) {
		looper->RemoveHandler(&replier);
		looper->Quit();
	}
}

TEST(TransportTest, UnfinishedFramesOfOnePeerAreBounded)
{
	RunningLooper running;
	layer::AppServer server;
	ASSERT_EQ(server.Start(SocketPath("pending.sock"), running.looper->_PortID(), geteuid()),
		B_OK);
	// Each connection announces the largest frame and sends all of it but its last byte.
	layer::Frame frame;
	frame.length = layer::Frame::kMaxLength;
	std::string bytes(layer::Frame::kHeaderSize + layer::Frame::kMaxLength - 1, 'z');
	frame.EncodeHeader(bytes.data());
	std::vector<layer::UnixSocket> senders(4);
	for (layer::UnixSocket& sender : senders) {
		ASSERT_EQ(layer::UnixSocket::Connect(SocketPath("pending.sock"), &sender), B_OK);
		// Those past the bound are closed while they write.
		sender.WriteAll(bytes.data(), bytes.size(), 20000000);
	}
	EXPECT_TRUE(WaitFor([&] { return server.CountRefused() >= 2; }));
	EXPECT_TRUE(WaitFor([&] { return server.CountConnections() == 2; }));
	EXPECT_LE(server.PendingInput(), layer::AppServer::kMaxPendingPerPeer);
}
