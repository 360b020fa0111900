/*
 * Chooses one display for the process and keeps it, under a lock so that threads asking together
 * get the same one.
 */
#include "HostDisplay.h"

#include <cstdlib>
#include <mutex>

namespace layer {

namespace {

std::mutex sLock;
std::unique_ptr<HostDisplay> sDisplay;
bool sForceHeadless = false;

}  // namespace

HostDisplay* HostDisplay::Get()
{
	std::lock_guard<std::mutex> guard(sLock);
	if (sDisplay == nullptr) {
		// Unset, empty or starting with "0" does not ask for headless; "1" does.
		const char* headless = getenv("ORVANE_HEADLESS");
		bool wantHeadless = sForceHeadless || (headless != nullptr && *headless != '\0'
			&& *headless != '0');
		const char* display = getenv("DISPLAY");
		if (!wantHeadless && display != nullptr && *display != '\0')
			sDisplay = CreateX11Display();
		// Also catches an X11 display that could not be opened.
		if (sDisplay == nullptr)
			sDisplay = CreateHeadlessDisplay();
	}
	return sDisplay.get();
}

void HostDisplay::ForceHeadless()
{
	std::lock_guard<std::mutex> guard(sLock);
	sForceHeadless = true;
}

}  // namespace layer
