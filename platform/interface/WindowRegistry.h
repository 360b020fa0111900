#ifndef _LAYER_WINDOW_REGISTRY_H
#define _LAYER_WINDOW_REGISTRY_H

#include <vector>

#include "SupportDefs.h"

class BMessage;
class BWindow;

namespace layer {

// Every window of the process, with what the layer keeps per window outside of it: the
// thread it runs on, its pulse schedule and the waits of tests.
class WindowRegistry {
public:
	static void Add(BWindow* window);
	static void Remove(BWindow* window);
	static bool Exists(BWindow* window);
	static std::vector<BWindow*> Windows();

	// The first window titled `title` that has run, looked at under the registry's lock: a
	// window is alive while it is listed.
	static BWindow* FindRun(const char* title);
	static bool HasRun(BWindow* window);
	static void MarkRun(BWindow* window);
	static void NoteThread(BWindow* window);
	static bool IsWindowThread(BWindow* window);

	// A rate of 0 stops the pulses. Pulses follow the layer's clock.
	static void SetPulse(BWindow* window, bigtime_t rate);

	// Posts `message` to `window` when it is still there; false when it is gone.
	static bool PostIfExists(BWindow* window, BMessage* message);

	static int32 NewSync();
	static void SignalSync(int32 id);
	// Until the sync is signalled (true), `window` is gone or the time is up (false).
	static bool WaitSync(int32 id, bigtime_t timeout, BWindow* window);
};

}  // namespace layer

#endif
