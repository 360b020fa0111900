#ifndef _LAYER_HOST_DISPLAY_H
#define _LAYER_HOST_DISPLAY_H

#include <memory>

#include "HostWindow.h"

namespace layer {

// A display back end: X11 when there is a display, headless otherwise or when asked.
class HostDisplay {
public:
	virtual ~HostDisplay() = default;

	// The process's display, made at first use.
	static HostDisplay* Get();
	// Only before the first use: the headless display whatever the environment says.
	static void ForceHeadless();

	virtual bool IsHeadless() const = 0;
	virtual BRect ScreenFrame() = 0;
	virtual int32 CountWorkspaces() = 0;
	virtual int32 CurrentWorkspace() = 0;
	virtual void ActivateWorkspace(int32 workspace) = 0;
	virtual std::unique_ptr<HostWindow> CreateWindow(BWindow* window,
		const HostWindowSetup& setup) = 0;
	virtual void Bell() {}
};

// Made by the X11 back end; nullptr when no display can be opened.
std::unique_ptr<HostDisplay> CreateX11Display();
std::unique_ptr<HostDisplay> CreateHeadlessDisplay();

}  // namespace layer

#endif
