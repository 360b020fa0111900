/*
 * Checks the roster against real helper processes: launching, single-launch hand-over, messages
 * between processes, broadcasts, cleaning up after dead applications and the limits on socket
 * peers. Helpers append lines with their process id to a shared log, and the tests poll that log
 * to learn which hooks ran in which process. The fixture registers both helpers and ends those
 * that a test recorded in fStarted, so a test that launches without Start adds the team itself.
 * Some tests bypass BMessenger and write frames straight to an application's socket.
 */
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AppServer.h"
#include "AppTestSupport.h"
#include "BootNamespace.h"
#include "File.h"
#include "Frame.h"
#include "List.h"
#include "Node.h"
#include "Message.h"
#include "Messenger.h"
#include "MimeType.h"
#include "NodeInfo.h"
#include "Roster.h"
#include "RosterRegistry.h"
#include "TestEnv.h"
#include "UnixSocket.h"

using app_test::WaitFor;

namespace {

const char* kSingle = "application/x-vnd.orvane-test-single";
const char* kMulti = "application/x-vnd.orvane-test-multi";

std::string HelperPath(const char* kind)
{
	return orv_test::BinaryDir() + "/bin/orv_test_app_" + kind;
}

// The helpers' lines, as "<pid> <what ...>".
std::vector<std::string> LogLines()
{
	// Read afresh on each call, since the helpers keep appending. A log that does not exist yet
	// gives an empty list.
	std::ifstream in(layer::HostPath("/boot/home/helper.log"));
	std::vector<std::string> lines;
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

bool Logged(team_id team, const std::string& what)
{
	// Compares the whole line, so "12 ready" does not match a line from process 112.
	std::string expected = std::to_string(team) + " " + what;
	for (const std::string& line : LogLines()) {
		if (line == expected)
			return true;
	}
	return false;
}

int CountLogged(const std::string& suffix)
{
	int count = 0;
	for (const std::string& line : LogLines()) {
		size_t blank = line.find(' ');
		// Splits at the first blank only, so the text may hold blanks itself: "412 broadcast to
		// all" is cut after 412 and compared as "broadcast to all".
		if (blank != std::string::npos && line.substr(blank + 1) == suffix)
			count++;
	}
	return count;
}

class RosterTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Registered anew for each test, which also replaces the different path that one test
		// below gives to kMulti.
		ASSERT_EQ(layer::RegisterApplication(kSingle, HelperPath("single").c_str()), B_OK);
		ASSERT_EQ(layer::RegisterApplication(kMulti, HelperPath("multi").c_str()), B_OK);
		mkdir(layer::HostPath("/boot/home").c_str(), 0700);
	}

	void TearDown() override
	{
		// Only the helpers this test started. One may still be starting: it is asked once it
		// has registered, or found gone.
		for (team_id team : fStarted) {
			// A start time of 0 means that the process no longer exists, so a helper that died
			// early does not hold this up.
			WaitFor([&] {
				return layer::RosterRegistry::FindTeam(team, nullptr)
					|| layer::RosterRegistry::ProcessStartTime(team) == 0;
			});
			BMessenger messenger(nullptr, team);
			if (messenger.IsValid())
				messenger.SendMessage(B_QUIT_REQUESTED);
		}
		// A second loop, so that all helpers have been asked before the first wait and can shut
		// down side by side. One that is still there when the wait gives up is killed.
		for (team_id team : fStarted) {
			if (!WaitFor([&] { return layer::RosterRegistry::ProcessStartTime(team) == 0; }))
				kill(team, SIGKILL);
		}
	}

	// Returns once the helper has logged "ready", so callers may rely on it being up.
	team_id Start(const char* signature, std::vector<const char*> arguments = {})
	{
		team_id team = -1;
		EXPECT_EQ(be_roster->Launch(signature, int(arguments.size()), arguments.data(), &team),
			B_OK);
		// Recorded before the wait, so TearDown ends the helper even if it never gets ready.
		if (team > 0)
			fStarted.push_back(team);
		EXPECT_TRUE(WaitFor([&] { return Logged(team, "ready"); })) << signature;
		return team;
	}

	std::vector<team_id> fStarted;
};

// Builds a message with many field types, using values that a careless conversion would damage:
// numbers close to the ends of their ranges, fields with two entries, text with quotes and a line
// break, an empty string and a nested message.
BMessage EveryKindOfField()
{
	BMessage message('ECHO');
	message.AddInt8("int8", -8);
	message.AddUInt8("uint8", 200);
	message.AddInt16("int16", -16000);
	message.AddUInt16("uint16", 60000);
	message.AddInt32("int32", -2000000000);
	message.AddInt32("int32", 7);
	message.AddUInt32("uint32", 4000000000u);
	message.AddInt64("int64", -9000000000000000000LL);
	message.AddUInt64("uint64", 18000000000000000000ULL);
	message.AddBool("bool", true);
	message.AddFloat("float", 3.25f);
	message.AddDouble("double", -1.0e-300);
	message.AddString("string", "Grüße, \"Welt\"\n");
	message.AddString("string", "");
	message.AddPoint("point", BPoint(1.5f, -2.5f));
	message.AddRect("rect", BRect(136, 70, 706, 346));
	message.AddColor("color", rgb_color{216, 216, 216, 255});
	entry_ref ref;
	ref.SetPath("/boot/home/events/Zahnarzt");
	message.AddRef("ref", &ref);
	BMessage inner('INNR');
	inner.AddString("deep", "value");
	message.AddMessage("message", &inner);
	// Begins and ends with a zero byte, so the length must travel with the data; treating it as a
	// C string would lose all of it.
	const char raw[] = {0, 1, 2, 3, '\xff', 0};
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), false);
	message.AddData("time", B_TIME_TYPE, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
	return message;
}

std::string Flat(const BMessage& message)
{
	// Flatten writes into a buffer of exactly FlattenedSize bytes, so the string is sized first.
	std::string bytes(size_t(message.FlattenedSize()), '\0');
	message.Flatten(bytes.data(), ssize_t(bytes.size()));
	return bytes;
}

}  // namespace

TEST_F(RosterTest, MessageToAnotherProcessArrivesIntact)
{
	team_id team = Start(kMulti);
	BMessenger messenger(kMulti);
	ASSERT_TRUE(messenger.IsValid());
	EXPECT_FALSE(messenger.IsTargetLocal());
	EXPECT_EQ(messenger.Team(), team);

	BMessage sent = EveryKindOfField();
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&sent, &reply), B_OK);
	EXPECT_TRUE(reply.IsReply());
	// Comparing the flattened bytes checks the names, types, order and values of all fields in one
	// step.
	EXPECT_EQ(Flat(reply), Flat(sent));
	entry_ref ref;
	ASSERT_EQ(reply.FindRef("ref", &ref), B_OK);
	EXPECT_STREQ(ref.Path(), "/boot/home/events/Zahnarzt");
	EXPECT_EQ(reply.GetInt32("int32", 1, 0), 7);

	// Unknown to the application: answered as not understood.
	ASSERT_EQ(messenger.SendMessage('QUIE', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	// For a looper the other process does not have: dropped there, B_NO_REPLY here.
	BMessenger nowhere;
	nowhere._SetAddress(team, 99999, B_PREFERRED_TOKEN);
	// The send itself succeeds because the process was reached; only the reply tells that nobody
	// answered.
	ASSERT_EQ(nowhere.SendMessage('QUIE', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
}

TEST_F(RosterTest, HooksSeeArgumentsThenRefsThenReadyToRun)
{
	BFile document;
	entry_ref ref;
	ref.SetPath("/boot/home/Dentist");
	ASSERT_EQ(document.SetTo(&ref, B_READ_WRITE | B_CREATE_FILE), B_OK);
	// The preferred application is set on the document itself, so launching the document starts
	// the multi helper without a file type being given.
	BNodeInfo(&document).SetPreferredApp(kMulti);

	const char* arguments[] = {"EVENT:Summary Dentist", "second"};
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&ref, 2, arguments, &team), B_OK);
	fStarted.push_back(team);
	ASSERT_TRUE(WaitFor([&] { return Logged(team, "ready"); }));
	std::vector<std::string> own;
	for (const std::string& line : LogLines()) {
		// Compares the process id together with the blank after it. For "412 ready" that is four
		// characters, which keeps out the lines of process 4123.
		if (line.compare(0, std::to_string(team).size() + 1, std::to_string(team) + " ") == 0)
			own.push_back(line.substr(line.find(' ') + 1));
	}
	std::vector<std::string> expected
		= {"argv EVENT:Summary Dentist second", "refs /boot/home/Dentist", "ready"};
	// The whole list is compared, so a hook called twice or out of order fails as well.
	EXPECT_EQ(own, expected);

	app_info info;
	ASSERT_EQ(be_roster->GetRunningAppInfo(team, &info), B_OK);
	EXPECT_STREQ(info.signature, kMulti);
	EXPECT_EQ(std::string(info.ref.Path()), HelperPath("multi"));
}

TEST_F(RosterTest, SingleLaunchApplicationStartedTwiceKeepsOneProcess)
{
	team_id first = Start(kSingle, {"one", "1"});
	team_id second = -1;
	const char* more[] = {"two", "2"};
	EXPECT_EQ(be_roster->Launch(kSingle, 2, more, &second), B_ALREADY_RUNNING);
	// Even when the launch is refused, the team of the running process is filled in.
	EXPECT_EQ(second, first);
	ASSERT_TRUE(WaitFor([&] { return Logged(first, "argv two 2"); }));
	EXPECT_TRUE(Logged(first, "argv one 1"));
	// Again with nothing to hand over.
	EXPECT_EQ(be_roster->Launch(kSingle, static_cast<BMessage*>(nullptr)), B_ALREADY_RUNNING);
	EXPECT_TRUE(WaitFor([&] { return Logged(first, "relaunch"); }));

	// Started directly, not through the roster: the new process hands over and ends.
	team_id direct = -1;
	ASSERT_EQ(be_roster->Launch(kMulti, 0, nullptr, &direct), B_OK);  // unrelated, stays
	fStarted.push_back(direct);
	entry_ref executable;
	executable.SetPath(HelperPath("single").c_str());
	const char* third[] = {"three"};
	team_id extra = -1;
	// Launching the executable itself skips the roster's check: the copy sees the other.
	ASSERT_EQ(be_roster->Launch(&executable, 1, third, &extra), B_OK);
	// The extra process is not added to fStarted, since it is expected to pass its arguments on
	// and end by itself.
	ASSERT_TRUE(WaitFor([&] { return Logged(first, "argv three"); }));
	EXPECT_TRUE(WaitFor([&] { return !layer::RosterRegistry::FindTeam(extra, nullptr); }));
	// Looked at only after the process has left the roster. It must have given way before reaching
	// ReadyToRun.
	EXPECT_FALSE(Logged(extra, "ready"));

	BList teams;
	be_roster->GetAppList(kSingle, &teams);
	EXPECT_EQ(teams.CountItems(), 1);
	EXPECT_EQ(be_roster->TeamFor(kSingle), first);
}

TEST_F(RosterTest, SingleLaunchCopiesStartedTogetherEndAsOne)
{
	entry_ref executable;
	executable.SetPath(HelperPath("single").c_str());
	const char* left[] = {"left"};
	const char* right[] = {"right"};
	team_id a = -1;
	team_id b = -1;
	// Launched back to back without waiting for "ready", so either copy may register first.
	ASSERT_EQ(be_roster->Launch(&executable, 1, left, &a), B_OK);
	ASSERT_EQ(be_roster->Launch(&executable, 1, right, &b), B_OK);
	fStarted.push_back(a);
	fStarted.push_back(b);
	// Whichever registered first got both argument lists; the other ended.
	ASSERT_TRUE(WaitFor([&] {
		return (Logged(a, "argv left") && Logged(a, "argv right"))
			|| (Logged(b, "argv left") && Logged(b, "argv right"));
	}));
	// The first copy was launched with "left", so if it logged "right", that came from the other
	// one and it is the winner. The wait above has made sure that one of the two holds both.
	team_id winner = Logged(a, "argv right") ? a : b;
	team_id loser = winner == a ? b : a;
	EXPECT_TRUE(WaitFor([&] { return !layer::RosterRegistry::FindTeam(loser, nullptr); }));
	EXPECT_FALSE(Logged(loser, "ready"));
	EXPECT_EQ(be_roster->TeamFor(kSingle), winner);
}

TEST_F(RosterTest, LaunchFlagsComeFromTheExecutablesAttribute)
{
	// The multiple-launch helper, installed as a copy that says it is single-launch.
	std::string copy = layer::HostPath("/boot/apps/Stubborn");
	mkdir(layer::HostPath("/boot/apps").c_str(), 0700);
	{
		std::ifstream in(HelperPath("multi"), std::ios::binary);
		std::ofstream out(copy, std::ios::binary);
		out << in.rdbuf();
	}
	// Copying the contents through streams does not carry over the execute permission.
	ASSERT_EQ(chmod(copy.c_str(), 0700), 0);
	BNode node(copy.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	uint32 flags = B_SINGLE_LAUNCH;
	ASSERT_EQ(node.WriteAttr("BEOS:APP_FLAGS", 'APPF', 0, &flags, sizeof(flags)),
		ssize_t(sizeof(flags)));
	node.Unset();
	// Takes the place of the path from SetUp for the same signature, so the launches below start
	// the copy.
	ASSERT_EQ(layer::RegisterApplication(kMulti, "/boot/apps/Stubborn"), B_OK);

	team_id first = Start(kMulti, {"first"});
	team_id second = -1;
	const char* again[] = {"again"};
	EXPECT_EQ(be_roster->Launch(kMulti, 1, again, &second), B_ALREADY_RUNNING);
	EXPECT_EQ(second, first);
	EXPECT_TRUE(WaitFor([&] { return Logged(first, "argv again"); }));
	app_info info;
	ASSERT_EQ(be_roster->GetRunningAppInfo(first, &info), B_OK);
	// Masked because only the launch mode matters here; other bits may be set as well.
	EXPECT_EQ(info.flags & B_LAUNCH_MASK, uint32(B_SINGLE_LAUNCH));
	EXPECT_STREQ(info.ref.Path(), "/boot/apps/Stubborn");
}

TEST_F(RosterTest, LaunchingByFileTypeStartsThePreferredApplication)
{
	const char* type = "text/x-orvane-test-event";
	BMimeType mime(type);
	ASSERT_EQ(mime.SetPreferredApp(kMulti), B_OK);

	entry_ref ref;
	ref.SetPath("/boot/home/Meeting");
	BFile file(&ref, B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	// The file knows only its type, and the type names the application. FindApp therefore has to
	// go through both steps for the file, but only the second when given the type.
	ASSERT_EQ(BNodeInfo(&file).SetType(type), B_OK);

	entry_ref app;
	ASSERT_EQ(be_roster->FindApp(&ref, &app), B_OK);
	EXPECT_EQ(std::string(app.Path()), HelperPath("multi"));
	ASSERT_EQ(be_roster->FindApp(type, &app), B_OK);
	EXPECT_EQ(std::string(app.Path()), HelperPath("multi"));

	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&ref, static_cast<const BMessage*>(nullptr), &team), B_OK);
	fStarted.push_back(team);
	EXPECT_TRUE(WaitFor([&] { return Logged(team, "refs /boot/home/Meeting"); }));

	// By the type alone, with an initial message.
	BMessage initial('INIT');
	initial.AddString("text", "hello");
	team_id byType = -1;
	ASSERT_EQ(be_roster->Launch(type, &initial, &byType), B_OK);
	fStarted.push_back(byType);
	EXPECT_TRUE(WaitFor([&] { return Logged(byType, "initial hello"); }));

	// Two different failures: a type for which no application is preferred, and a signature for
	// which no executable is registered.
	EXPECT_EQ(be_roster->Launch("text/x-orvane-nobody", static_cast<BMessage*>(nullptr)),
		B_LAUNCH_FAILED_NO_PREFERRED_APP);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.orvane-not-registered",
		static_cast<BMessage*>(nullptr)), B_LAUNCH_FAILED_APP_NOT_FOUND);
}

TEST_F(RosterTest, BroadcastReachesEveryRunningApplication)
{
	team_id first = Start(kMulti);
	team_id second = Start(kMulti);
	team_id single = Start(kSingle);
	ASSERT_NE(first, second);
	BMessage message('BCST');
	message.AddString("text", "to all");
	ASSERT_EQ(be_roster->Broadcast(&message), B_OK);
	for (team_id team : {first, second, single})
		EXPECT_TRUE(WaitFor([&] { return Logged(team, "broadcast to all"); })) << team;
	// Counted after each of the three has its line, so a larger number means that one of them got
	// the broadcast twice.
	EXPECT_EQ(CountLogged("broadcast to all"), 3);
	BList teams;
	be_roster->GetAppList(&teams);
	EXPECT_EQ(teams.CountItems(), 3);
}

TEST_F(RosterTest, DeadRegistrationIsIgnoredAndCleaned)
{
	team_id team = Start(kMulti);
	ASSERT_TRUE(be_roster->IsRunning(kMulti));
	std::string record = layer::RosterRegistry::Folder() + "/" + std::to_string(team) + ".app";
	ASSERT_EQ(access(record.c_str(), F_OK), 0);

	// Killed, so it cannot unregister itself.
	ASSERT_EQ(kill(team, SIGKILL), 0);
	// Polled because the process takes a moment to die. The lookup that finds it dead also removes
	// its files, which the next two checks rely on.
	EXPECT_TRUE(WaitFor([&] { return !be_roster->IsRunning(kMulti); }));
	EXPECT_NE(access(record.c_str(), F_OK), 0);
	EXPECT_NE(access(layer::RosterRegistry::SocketPath(team).c_str(), F_OK), 0);
	EXPECT_FALSE(BMessenger(kMulti).IsValid());

	// A record of a process id now used by another process (our own) counts as dead too.
	layer::AppRecord stale;
	stale.team = current_team();
	// The process id is alive but the start time is off by one. A record counts as running only
	// when both match, which guards against reused ids.
	stale.startTime = layer::RosterRegistry::ProcessStartTime(current_team()) + 1;
	stale.signature = kSingle;
	stale.executable = "/boot/apps/Old";
	ASSERT_EQ(layer::RosterRegistry::Register(stale), B_OK);
	EXPECT_FALSE(be_roster->IsRunning(kSingle));
	app_info info;
	EXPECT_NE(be_roster->GetAppInfo(kSingle, &info), B_OK);
}

TEST_F(RosterTest, HostileFramesCloseTheirConnectionOnly)
{
	team_id team = Start(kMulti);
	std::string path = layer::RosterRegistry::SocketPath(team);

	struct Case {
		const char* what;
		std::string bytes;
	};
	layer::Frame oversized;
	// One more than the longest frame allowed. Only the header is sent, so the refusal must come
	// from the stated length, before any contents arrive.
	oversized.length = layer::Frame::kMaxLength + 1;
	std::string big(layer::Frame::kHeaderSize, '\0');
	oversized.EncodeHeader(big.data());
	layer::Frame junk;
	// The header is well formed and exactly 16 bytes follow, so the frame itself is accepted and
	// the failure lies in its contents, which are no message.
	junk.length = 16;
	std::string garbage(layer::Frame::kHeaderSize, '\0');
	junk.EncodeHeader(garbage.data());
	garbage += std::string(16, '\x7f');
	std::string badMagic = "this is no frame of ours, not at all, not one bit";
	const Case cases[] = {
		{"oversized", big},
		{"not a message", garbage},
		{"bad magic", badMagic},
	};
	for (const Case& c : cases) {
		layer::UnixSocket socket;
		ASSERT_EQ(layer::UnixSocket::Connect(path, &socket), B_OK) << c.what;
		// Timeouts on the socket are in microseconds: five seconds for writing here and twenty for
		// the read below.
		ASSERT_EQ(socket.WriteAll(c.bytes.data(), c.bytes.size(), 5000000), B_OK) << c.what;
		char byte;
		// The server hangs up without reading on.
		EXPECT_EQ(socket.ReadAll(&byte, 1, 20000000), B_BUSTED_PIPE) << c.what;
	}
	// The application itself is unharmed.
	BMessage ping('ECHO');
	ping.AddString("after", "hostile frames");
	BMessage reply;
	ASSERT_EQ(BMessenger(nullptr, team).SendMessage(&ping, &reply), B_OK);
	EXPECT_STREQ(reply.GetString("after", ""), "hostile frames");
}

namespace {

// A request as a waiting sender frames it, carrying `size` bytes of text.
std::string WaitingRequest(uint32 requestID, size_t size)
{
	BMessage echo('ECHO');
	echo.AddString("payload", std::string(size, 'x').c_str());
	layer::Frame frame;
	// Marks the request as one whose sender waits for an answer; the request id is what ties the
	// reply to it.
	frame.flags = layer::Frame::kSourceWaiting;
	frame.requestID = requestID;
	std::string bytes;
	EXPECT_EQ(frame.Encode(echo, &bytes), B_OK);
	return bytes;
}

// Reads and drops what comes until the other end hangs up; false when it does not within
// `limit` bytes.
bool DrainsToHangUp(const layer::UnixSocket& socket, size_t limit)
{
	std::string chunk(65536, '\0');
	size_t total = 0;
	while (total <= limit) {
		// Waits up to 20 seconds for a single byte, so the loop does not spin. The recv below then
		// takes whatever else is ready without waiting.
		status_t status = socket.ReadAll(chunk.data(), 1, 20000000);
		if (status == B_BUSTED_PIPE)
			return true;
		if (status != B_OK)
			return false;
		ssize_t got = recv(socket.FD(), chunk.data(), chunk.size(), MSG_DONTWAIT);
		// Adds the byte already read to what recv took: a full chunk counts as 65537. A negative
		// result means that nothing more was ready and adds only the one byte.
		total += 1 + size_t(got > 0 ? got : 0);
		if (got == 0)
			return true;
	}
	return false;
}

bool HungUp(const layer::UnixSocket& socket)
{
	char byte;
	// A result of 0 means the other end has closed. An open but quiet connection gives -1 because
	// of MSG_DONTWAIT, so this never blocks.
	return recv(socket.FD(), &byte, 1, MSG_DONTWAIT) == 0;
}

}  // namespace

TEST_F(RosterTest, APeerThatNeverReadsItsRepliesIsDroppedWhileOthersAreServed)
{
	team_id team = Start(kMulti);
	layer::UnixSocket hostile;
	ASSERT_EQ(layer::UnixSocket::Connect(layer::RosterRegistry::SocketPath(team), &hostile),
		B_OK);
	// Far more unread replies than the application keeps for one connection.
	const size_t kPayload = 512 * 1024;
	// Each request asks for 512 KiB to be echoed, 32 MiB over all 64. The last check lets at most
	// about 24 MiB come back before the connection must be closed, which fails if the application
	// stored and sent nearly everything.
	for (uint32 request = 1; request <= 64; request++) {
		std::string bytes = WaitingRequest(request, kPayload);
		// Once dropped, the rest cannot be written.
		if (hostile.WriteAll(bytes.data(), bytes.size(), 20000000) != B_OK)
			break;
	}
	// Others get their answers in time, from the same looper.
	BMessage ping('ECHO');
	ping.AddString("after", "a peer that never reads");
	BMessage reply;
	// Both delivery and reply are limited to 20 seconds, so an application stuck on the unread
	// replies fails the test instead of hanging it.
	ASSERT_EQ(BMessenger(nullptr, team).SendMessage(&ping, &reply, 20000000, 20000000), B_OK);
	EXPECT_STREQ(reply.GetString("after", ""), "a peer that never reads");
	// The hostile connection was closed with its replies mostly unsent.
	EXPECT_TRUE(DrainsToHangUp(hostile, 64 * kPayload * 3 / 4));
}

TEST_F(RosterTest, OnePeerCannotTakeEveryConnection)
{
	team_id team = Start(kMulti);
	std::string path = layer::RosterRegistry::SocketPath(team);
	// Four more than the application accepts in total, all opened by this one process, which
	// counts as a single peer.
	std::vector<layer::UnixSocket> idle(layer::AppServer::kMaxConnections + 4);
	for (layer::UnixSocket& socket : idle)
		ASSERT_EQ(layer::UnixSocket::Connect(path, &socket), B_OK);
	// All but the few one peer may keep are closed.
	size_t allowed = layer::AppServer::kMaxConnectionsPerPeer;
	EXPECT_TRUE(WaitFor([&] {
		size_t closed = 0;
		for (const layer::UnixSocket& socket : idle)
			closed += HungUp(socket) ? 1 : 0;
		// At most the share of one peer may stay open. The closing happens in the other process,
		// so it is polled for.
		return closed >= idle.size() - allowed;
	}));

	// Another process still gets its answer while those stay open.
	std::string request = WaitingRequest(7, 16);
	// The child has a process id of its own and so counts as another peer. Its request is built
	// before the fork, leaving it only the socket work.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		layer::UnixSocket socket;
		char header[layer::Frame::kHeaderSize];
		layer::Frame frame;
		bool answered = layer::UnixSocket::Connect(path, &socket) == B_OK
			&& socket.WriteAll(request.data(), request.size(), 20000000) == B_OK
			&& socket.ReadAll(header, sizeof(header), 20000000) == B_OK
			&& frame.DecodeHeader(header) == B_OK && frame.kind == layer::Frame::kReply
			&& frame.requestID == 7;
		// Ends the child at once with the result as its exit status, without running the exit
		// handlers and the remaining tests inherited from the parent.
		_exit(answered ? 0 : 1);
	}
	int status = -1;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	// A child that crashed has not exited normally and fails here, just like one that got no
	// proper answer.
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Adds a signal number as parameter to the roster fixture, so the test below runs once for each
// signal with the same set-up and clean-up.
class RosterSignalTest : public RosterTest, public testing::WithParamInterface<int> {};

TEST_P(RosterSignalTest, AnApplicationEndedBySignalRemovesItsRosterFiles)
{
	team_id team = Start(kMulti);
	// Both paths are worked out and checked while the helper is alive, so their absence later
	// shows a removal and not a wrong path.
	std::string record = layer::RosterRegistry::Folder() + "/" + std::to_string(team) + ".app";
	std::string socket = layer::RosterRegistry::SocketPath(team);
	ASSERT_EQ(access(record.c_str(), F_OK), 0);
	ASSERT_EQ(access(socket.c_str(), F_OK), 0);

	// Unlike SIGKILL, these signals can be handled, so the application has the chance to remove
	// its own files before it ends.
	ASSERT_EQ(kill(team, GetParam()), 0);
	// Looked at directly: the roster's own lookups would clean up after a dead process.
	ASSERT_TRUE(WaitFor([&] { return layer::RosterRegistry::ProcessStartTime(team) == 0; }));
	EXPECT_NE(access(record.c_str(), F_OK), 0);
	EXPECT_NE(access(socket.c_str(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, RosterSignalTest, testing::Values(SIGTERM, SIGINT),
	[](const testing::TestParamInfo<int>& info) {
		// Gives the two runs readable names ending in "Term" and "Interrupt" instead of bare
		// indexes.
		return std::string(info.param == SIGTERM ? "Term" : "Interrupt");
	});
