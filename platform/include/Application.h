#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <memory>
#include <string>

#include "AppDefs.h"
#include "Looper.h"
#include "Messenger.h"

class BMessageRunner;
class BWindow;
struct app_info;

namespace layer {
class AppServer;
}

// The application object: one per process. Run runs its loop on the calling thread. Before
// ReadyToRun it receives the program's arguments (ArgvReceived, when there is more than the
// program's name) and then the files it was launched with (RefsReceived, refs under "refs").
// A single-launch application that already runs gets both handed over instead, and the new
// process ends in its constructor (or reports B_ALREADY_RUNNING through `error`).
class BApplication : public BLooper {
public:
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	status_t InitCheck() const;

	thread_id Run() override;
	void Quit() override;
	// Asks every window; true when all agreed to quit (they then quit).
	bool QuitRequested() override;

	virtual void Pulse();
	virtual void ReadyToRun();
	void MessageReceived(BMessage* message) override;
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void AppActivated(bool active);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();

	void DispatchMessage(BMessage* message, BHandler* handler) override;

	// Pulses are B_PULSE messages on the layer's clock; zero stops them.
	void SetPulseRate(bigtime_t rate);

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;
	int32 CountLoopers() const;
	BLooper* LooperAt(int32 index) const;

	bool IsLaunching() const;
	const char* Signature() const;
	status_t GetAppInfo(app_info* info) const;

	status_t Perform(perform_code d, void* arg) override;

private:
	void _InitData(const char* signature, status_t* error);
	void _PostLaunchMessages();
	bool _QuitAllWindows(bool force);

	std::string fSignature;
	status_t fInitStatus;
	uint32 fAppFlags;
	bool fReadyToRunCalled;
	bigtime_t fPulseRate;
	std::unique_ptr<BMessageRunner> fPulseRunner;
	std::unique_ptr<layer::AppServer> fServer;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

namespace layer {

// A program's launch flags (B_SINGLE_LAUNCH and so on, Roster.h), compiled in with its
// resources: `const uint32 layer::kApplicationFlags = B_SINGLE_LAUNCH;`. Without it, the
// executable's "BEOS:APP_FLAGS" attribute counts, else B_MULTIPLE_LAUNCH.
extern const uint32 kApplicationFlags __attribute__((weak));

}  // namespace layer

#endif
