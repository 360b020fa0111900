#ifndef ORV_TEST_POLLING_H
#define ORV_TEST_POLLING_H

#include <chrono>
#include <thread>

namespace orv_test {

// Polls until `done` holds, false after `seconds` of real time: for the state of other
// processes and threads that nothing here is told of. The bound only ends a failing test.
template <typename Condition>
bool WaitFor(Condition done, int seconds = 60)
{
	const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (!done()) {
		if (std::chrono::steady_clock::now() > limit)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}

}  // namespace orv_test

#endif
