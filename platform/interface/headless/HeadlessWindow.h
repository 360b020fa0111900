/*
 * Implements the host window calls by storing their values in the setup it was created with, so
 * that later state can be read back through the accessors. Nothing here takes a lock.
 */
#ifndef _LAYER_HEADLESS_WINDOW_H
#define _LAYER_HEADLESS_WINDOW_H

#include "HostWindow.h"

namespace layer {

// A window without a screen: it keeps what a window manager would show.
class HeadlessWindow : public HostWindow {
public:
	explicit HeadlessWindow(const HostWindowSetup& setup) : fSetup(setup) {}

	// A null title becomes an empty one, since a string must not be assigned from null.
	void SetTitle(const char* title) override { fSetup.title = title != nullptr ? title : ""; }
	void Show() override { fVisible = true; }
	void Hide() override { fVisible = false; }
	void MoveTo(BPoint where) override { fSetup.frame.OffsetTo(where); }
	void ResizeTo(float width, float height) override
	{
		// The left top corner stays put, and width is the distance between edges: left 10 and
		// width 100 give right 110.
		fSetup.frame.right = fSetup.frame.left + width;
		fSetup.frame.bottom = fSetup.frame.top + height;
	}
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) override
	{
		fSetup.minWidth = minWidth;
		fSetup.maxWidth = maxWidth;
		fSetup.minHeight = minHeight;
		fSetup.maxHeight = maxHeight;
	}
	void SetWorkspaces(uint32 workspaces) override { fSetup.workspaces = workspaces; }
	void SetLookAndFeel(window_look look, window_feel feel, uint32 flags) override
	{
		fSetup.look = look;
		fSetup.feel = feel;
		fSetup.flags = flags;
	}
	void Activate() override {}
	void Minimize(bool minimize) override { fMinimized = minimize; }
	// Counts the call and does not look at the bitmap, so pixels cannot be checked through this
	// class.
	void Present(const BBitmap*, BRect) override { fPresented++; }

	const HostWindowSetup& Setup() const { return fSetup; }
	bool Visible() const { return fVisible; }
	int32 Presented() const { return fPresented; }

private:
	HostWindowSetup fSetup;
	bool fVisible = false;
	bool fMinimized = false;
	int32 fPresented = 0;
};

}  // namespace layer

#endif
