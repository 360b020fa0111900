#ifndef ORV_TEST_WINDOW_POLLING_H
#define ORV_TEST_WINDOW_POLLING_H

#include <chrono>
#include <thread>

#include "LayerTesting.h"
#include "Window.h"

namespace orv_test {

// Waits, on real time and bounded, until the condition holds under the window's lock: for
// what a real X server and its window manager do in their own time.
template <typename Condition>
bool WaitUntil(BWindow* window, Condition condition, int seconds = 10)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (std::chrono::steady_clock::now() < deadline) {
		layer::SyncWindow(window, 100000);
		if (!window->Lock())
			return false;
		bool done = condition();
		window->Unlock();
		if (done)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return false;
}

}  // namespace orv_test

#endif
