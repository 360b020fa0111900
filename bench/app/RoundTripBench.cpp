// Round trips per second: a synchronous message to another process and its reply, and the
// same to a looper of this process for comparison.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "Handler.h"
#include "LayerTesting.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "MimeType.h"
#include "Roster.h"

namespace {

const char* kEcho = "application/x-vnd.orvane-bench-echo";

// A hermetic /boot for the run, and the echo application started in it.
class EchoProcess {
public:
	// The order matters: the boot root is set before the registration and the launch, so both work
	// in the temporary folder. Any failure aborts, as no benchmark can run without the partner.
	EchoProcess()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX");
		// Replaces the six X's in place, so the pattern holds the real path afterwards.
		if (mkdtemp(pattern.data()) == nullptr)
			abort();
		fRoot = pattern;
		layer::SetBootRoot(fRoot.c_str());
		layer::RegisterApplication(kEcho, ECHO_APP_PATH);
		if (be_roster->Launch(kEcho, static_cast<BMessage*>(nullptr), &fTeam) != B_OK)
			abort();
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		// A successful launch does not yet mean the program can take messages, so a new messenger
		// is tried every 5 ms, for 20 seconds at most.
		while (!BMessenger(kEcho).IsValid()) {
			if (std::chrono::steady_clock::now() > deadline)
				abort();
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		fMessenger = BMessenger(kEcho);
	}

	~EchoProcess()
	{
		BMessage reply;
		// Passing a reply makes this send wait, so the folder is not removed before the program
		// has answered or the send has failed.
		fMessenger.SendMessage(B_QUIT_REQUESTED, &reply);
		std::error_code error;
		std::filesystem::remove_all(fRoot, error);
	}

	const BMessenger& Messenger() const { return fMessenger; }

private:
	std::string fRoot;
	team_id fTeam = -1;
	BMessenger fMessenger;
};

// Made and ended in main: the layer's own statics are gone by the time a static's
// destructor would run.
std::unique_ptr<EchoProcess> sEcho;

// Valid only between the creation and the reset in main; outside that the pointer is null.
EchoProcess& Echo()
{
	return *sEcho;
}

// With 0 bytes only the two small fields travel; otherwise a raw block of that size is added.
BMessage Payload(int64 bytes)
{
	BMessage message('ECHO');
	message.AddInt32("sequence", 1);
	message.AddString("summary", "Dentist");
	if (bytes > 0) {
		std::string data(size_t(bytes), 'x');
		message.AddData("data", B_RAW_TYPE, data.data(), ssize_t(data.size()));
	}
	return message;
}

void BM_RoundTripToAnotherProcess(benchmark::State& state)
{
	const BMessenger& messenger = Echo().Messenger();
	BMessage message = Payload(state.range(0));
	BMessage reply;
	for (auto _ : state) {
		if (messenger.SendMessage(&message, &reply) != B_OK) {
			state.SkipWithError("round trip failed");
			break;
		}
		benchmark::DoNotOptimize(reply.what);
	}
	state.counters["round_trips_per_second"]
		= benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time, because most of a round trip is spent waiting, which this thread's CPU time would
// miss. The rate counter divides by the same time.
BENCHMARK(BM_RoundTripToAnotherProcess)->Arg(0)->Arg(1024)->Arg(64 * 1024)->UseRealTime();

class LocalEcho : public BHandler {
public:
	void MessageReceived(BMessage* message) override
	{
		BMessage reply(*message);
		message->SendReply(&reply);
	}
};

void BM_RoundTripWithinTheProcess(benchmark::State& state)
{
	BLooper* looper = new BLooper("echo");
	LocalEcho echo;
	looper->AddHandler(&echo);
	looper->Run();
	// Made after AddHandler, since a messenger finds a handler through its looper.
	BMessenger messenger(&echo);
	BMessage message = Payload(0);
	BMessage reply;
	for (auto _ : state) {
		messenger.SendMessage(&message, &reply);
		benchmark::DoNotOptimize(reply.what);
	}
	state.counters["round_trips_per_second"]
		= benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	// The handler is on the stack, so it is detached before the function returns. Both calls need
	// the lock, and Quit also deletes the looper.
	looper->Lock();
	looper->RemoveHandler(&echo);
	looper->Quit();
}
BENCHMARK(BM_RoundTripWithinTheProcess)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	sEcho = std::make_unique<EchoProcess>();
	benchmark::RunSpecifiedBenchmarks();
	sEcho.reset();
	benchmark::Shutdown();
	return 0;
}
