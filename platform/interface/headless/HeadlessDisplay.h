/*
 * Declares a display whose whole state is static and atomic, so it can be set and read from
 * different threads without a lock.
 */
#ifndef _LAYER_HEADLESS_DISPLAY_H
#define _LAYER_HEADLESS_DISPLAY_H

#include <atomic>

#include "HostDisplay.h"

namespace layer {

// Windows, input and drawing without a screen; tests inject the input.
class HeadlessDisplay : public HostDisplay {
public:
	bool IsHeadless() const override { return true; }
	BRect ScreenFrame() override;
	int32 CountWorkspaces() override { return sWorkspaces.load(); }
	int32 CurrentWorkspace() override { return sCurrent.load(); }
	void ActivateWorkspace(int32 workspace) override;
	std::unique_ptr<HostWindow> CreateWindow(BWindow* window,
		const HostWindowSetup& setup) override;
	void Bell() override { sBells++; }

	// Shared by all instances: a new display does not reset them, so a bell count or workspace
	// carries over from earlier use.
	static std::atomic<int32> sWorkspaces;
	static std::atomic<int32> sCurrent;
	static std::atomic<int32> sBells;
	static std::atomic<int32> sScreenWidth;
	static std::atomic<int32> sScreenHeight;
};

}  // namespace layer

#endif
