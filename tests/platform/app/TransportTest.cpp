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
