/*
 * Brings up the one BApplication of a process, runs its loop in the calling thread and turns
 * system messages into hook calls. _InitData checks the signature, hands over to a running copy
 * where the launch flags ask for it, queues the startup messages, then starts the socket server
 * and registers with the roster. The destructor goes the other way: windows, server, registration,
 * and last be_app. be_app also marks which instance owns the process-wide state.
 */
#include "Application.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "AppServer.h"
#include "BootNamespace.h"
#include "Diagnostics.h"
#include "LaunchData.h"
#include "LooperCore.h"
#include "Message.h"
#include "MessageRunner.h"
#include "Mime.h"
#include "Node.h"
#include "Roster.h"
#include "RosterRegistry.h"

// Set once the signature has passed, even if the constructor then ends in B_ALREADY_RUNNING. While
// it is set, a further BApplication gets B_NOT_ALLOWED.
BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

// Wants "application/" in any case and a subtype without a further slash. "application/x-vnd.Demo"
// passes; "application/" fails with its length of 12, and "application/a/b" fails on the second
// slash.
bool ValidSignature(const char* signature)
{
	if (signature == nullptr || strncasecmp(signature, "application/", 12) != 0)
		return false;
	size_t length = strlen(signature);
	if (length <= 12 || length >= B_MIME_TYPE_LENGTH)
		return false;
	for (const char* c = signature; *c != '\0'; c++) {
		if (*c <= ' ' || *c == '\n' || strchr("()<>@,;:\\\"[]?=", *c) != nullptr)
			return false;
	}
	return strchr(signature + 12, '/') == nullptr;
}

uint32 LaunchFlags(const std::string& executable)
{
	// Tests the address, not the value: it is null for a weak symbol that nothing defines. Flags
	// linked into the program thus win over the attribute of the executable.
	if (&layer::kApplicationFlags != nullptr)
		return layer::kApplicationFlags;
	BNode node(layer::HostPath(executable).c_str());
	uint32 flags;
	// An attribute of any other size than a uint32 is passed over, and the default applies.
	if (node.InitCheck() == B_OK
		&& node.ReadAttr("BEOS:APP_FLAGS", B_FOURCC('A', 'P', 'P', 'F'), 0, &flags,
			sizeof(flags)) == ssize_t(sizeof(flags)))
		return flags;
	return B_MULTIPLE_LAUNCH;
}

// Hands what this process was started with to the copy that already runs.
void HandOver(team_id team, const std::vector<std::string>& arguments,
	const std::vector<BMessage>& launchMessages)
{
	BMessenger running(nullptr, team);
	// The first argument is the program itself, so one alone carries nothing.
	if (arguments.size() > 1) {
		BMessage argv = layer::LaunchData::ArgvMessage(arguments);
		running.SendMessage(&argv);
	}
	for (const BMessage& message : launchMessages) {
		BMessage copy(message);
		running.SendMessage(&copy);
	}
	// Started again with nothing to hand over: the running copy hears of it all the same.
	if (arguments.size() <= 1 && launchMessages.empty())
		running.SendMessage(B_SILENT_RELAUNCH);
}

}  // namespace

BApplication::BApplication(const char* signature)
	: BLooper(signature)
{
	_InitData(signature, nullptr);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature)
{
	_InitData(signature, error);
}

// With `error` every outcome is reported through it. Without it, a bad signature or a second
// instance is printed and left for InitCheck, while finding a running copy ends the process.
void BApplication::_InitData(const char* signature, status_t* error)
{
	fInitStatus = B_OK;
	fAppFlags = B_MULTIPLE_LAUNCH;
	fReadyToRunCalled = false;
	fPulseRate = 0;
	fSignature = signature != nullptr ? signature : "";

	if (be_app != nullptr)
		fInitStatus = B_NOT_ALLOWED;
	else if (!ValidSignature(signature))
		fInitStatus = B_BAD_VALUE;
	if (fInitStatus != B_OK) {
		if (error != nullptr)
			*error = fInitStatus;
		else
			fprintf(stderr, "BApplication: %s: %s\n", fSignature.c_str(),
				strerror_b(fInitStatus));
		return;
	}
	be_app = this;
	be_app_messenger = BMessenger(this);

	std::string executable = layer::LaunchData::ExecutablePath();
	fAppFlags = LaunchFlags(executable);
	std::vector<std::string> arguments = layer::LaunchData::ProcessArguments();
	std::vector<BMessage> launchMessages = layer::LaunchData::TakeFromEnvironment();

	team_id self = current_team();
	// Its scope spans the lookup below and Register further down. Were they separate steps, two
	// copies started together could both find none running.
	layer::RosterRegistry::Guard guard;
	if ((fAppFlags & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH) {
		layer::AppRecord running;
		// A record under this process's own ID is not another copy.
		if (layer::RosterRegistry::FindSignature(fSignature.c_str(), &running)
			&& running.team != self) {
			HandOver(running.team, arguments, launchMessages);
			fInitStatus = B_ALREADY_RUNNING;
			if (error != nullptr) {
				*error = fInitStatus;
				return;
			}
			// The running copy has it all now; this one is not wanted.
			exit(0);
		}
	}

	// What the program was started with comes before ReadyToRun, arguments first.
	if (arguments.size() > 1) {
		BMessage argv = layer::LaunchData::ArgvMessage(arguments);
		PostMessage(&argv);
	}
	for (BMessage& message : launchMessages)
		PostMessage(&message);
	PostMessage(B_READY_TO_RUN);

	// Started after the startup messages are queued, so nothing arriving over the socket gets
	// ahead of B_READY_TO_RUN.
	fServer = std::make_unique<layer::AppServer>();
	status_t status = fServer->Start(layer::RosterRegistry::SocketPath(self), _PortID(),
		geteuid());
	// Failing here or in Register is only logged: the application runs on, and `error` still gets
	// B_OK.
	if (status != B_OK)
		diag_printf("BApplication: no socket for %s: %s\n", fSignature.c_str(),
			strerror_b(status));
	// Registered after the server is up, so whoever finds the record can already connect to the
	// socket, provided Start succeeded.
	layer::AppRecord record;
	record.team = self;
	record.startTime = layer::RosterRegistry::ProcessStartTime(self);
	record.flags = fAppFlags;
	record.signature = fSignature;
	record.executable = executable;
	status = layer::RosterRegistry::Register(record);
	if (status != B_OK)
		diag_printf("BApplication: not registered: %s\n", strerror_b(status));
	layer::RosterRegistry::UnregisterOnSignals(self);
	if (error != nullptr)
		*error = B_OK;
}

BApplication::~BApplication()
{
	fPulseRunner.reset();
	// An instance that was turned down never became be_app, and must not close the windows or
	// remove the registration of the real one.
	if (be_app == this) {
		_QuitAllWindows(true);
		if (fServer != nullptr)
			fServer->Stop();
		layer::RosterRegistry::Unregister(current_team());
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
	fServer.reset();
}

status_t BApplication::InitCheck() const
{
	return fInitStatus;
}

// Starts no thread: it returns after the loop has ended, or at once with the init status if the
// constructor failed.
thread_id BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	_RunLoopHere();
	return find_thread(nullptr);
}

void BApplication::Quit()
{
	// Only the loop's own thread, and only once Run was called, can quit directly.
	if (find_thread(nullptr) == Thread() && fRunCalled) {
		BLooper::Quit();
		return;
	}
	// Another thread, or Run has not started yet: the loop ends when it gets here.
	BMessage quit(layer::LooperCore::kQuitLoop);
	BLooper::PostMessage(&quit);
}

bool BApplication::QuitRequested()
{
	return _QuitAllWindows(false);
}

// Windows are asked and closed one by one. Without `force`, if the second of three refuses, the
// first is already closed, and the second and third stay open.
bool BApplication::_QuitAllWindows(bool force)
{
	for (auto& core : layer::LooperCore::All()) {
		// Loopers without a window are left out, and so is a window whose thread is the caller.
		if (core->Window() == nullptr || core->Thread() == find_thread(nullptr))
			continue;
		if (!core->Lock().Lock())
			continue;
		// The window may have ended while this thread waited for the lock, so Looper() is used
		// only after this test.
		if (!core->Alive()) {
			core->Lock().Unlock();
			continue;
		}
		BLooper* window = core->Looper();
		if (!force && !window->QuitRequested()) {
			core->Lock().Unlock();
			return false;
		}
		// Called with the lock held, as BLooper requires. No Unlock follows, since the window may
		// be gone by then.
		window->Quit();
	}
	return true;
}

void BApplication::Pulse()
{
}

void BApplication::ReadyToRun()
{
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::ArgvReceived(int32, char**)
{
}

void BApplication::AppActivated(bool)
{
}

void BApplication::RefsReceived(BMessage*)
{
}

void BApplication::AboutRequested()
{
}

// Only messages for the application itself become hook calls; those for other handlers take the
// way of any looper.
void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_ARGV_RECEIVED: {
			// Another process may have sent it: the strings are what counts.
			std::vector<std::string> strings;
			const char* argument = nullptr;
			for (int32 index = 0; size_t(index) < layer::LaunchData::kMaxArguments
					&& message->FindString("argv", index, &argument) == B_OK; index++)
				strings.push_back(argument != nullptr ? argument : "");
			if (strings.empty())
				break;
			// The pointers are taken once `strings` is complete, since its growth could move the
			// characters. They hold only during the ArgvReceived call. The closing null is not in
			// the count, as with main.
			std::vector<char*> argv;
			for (std::string& string : strings)
				argv.push_back(string.data());
			argv.push_back(nullptr);
			ArgvReceived(int32(strings.size()), argv.data());
			break;
		}
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_READY_TO_RUN:
			// Further B_READY_TO_RUN messages do nothing. The flag is set before the call, so
			// IsLaunching is already false inside ReadyToRun.
			if (!fReadyToRunCalled) {
				fReadyToRunCalled = true;
				ReadyToRun();
			}
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_PULSE:
			Pulse();
			break;
		case B_APP_ACTIVATED: {
			bool active = true;
			message->FindBool("active", &active);
			AppActivated(active);
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

// The rate is in microseconds, so 500000 gives two pulses a second; zero or less turns them off.
// The old runner goes first, so two never run side by side.
void BApplication::SetPulseRate(bigtime_t rate)
{
	fPulseRunner.reset();
	fPulseRate = rate > 0 ? rate : 0;
	if (fPulseRate == 0)
		return;
	BMessage pulse(B_PULSE);
	fPulseRunner = std::make_unique<BMessageRunner>(BMessenger(this), &pulse, fPulseRate);
}

int32 BApplication::CountWindows() const
{
	int32 count = 0;
	for (auto& core : layer::LooperCore::All()) {
		if (core->Window() != nullptr)
			count++;
	}
	return count;
}

BWindow* BApplication::WindowAt(int32 index) const
{
	if (index < 0)
		return nullptr;
	for (auto& core : layer::LooperCore::All()) {
		BWindow* window = core->Window();
		// The index goes down only at windows. With a plain looper followed by two windows, index
		// 1 gives the second window.
		if (window != nullptr && index-- == 0)
			return window;
	}
	return nullptr;
}

int32 BApplication::CountLoopers() const
{
	return int32(layer::LooperCore::All().size());
}

BLooper* BApplication::LooperAt(int32 index) const
{
	// One copy serves both the range check and the access, so the list cannot shrink in between.
	auto cores = layer::LooperCore::All();
	if (index < 0 || index >= int32(cores.size()))
		return nullptr;
	return cores[size_t(index)]->Looper();
}

bool BApplication::IsLaunching() const
{
	return !fReadyToRunCalled;
}

const char* BApplication::Signature() const
{
	return fSignature.c_str();
}

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	return be_roster->GetRunningAppInfo(current_team(), info);
}

status_t BApplication::Perform(perform_code d, void* arg)
{
	return BLooper::Perform(d, arg);
}
