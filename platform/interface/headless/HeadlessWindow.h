#ifndef _LAYER_HEADLESS_WINDOW_H
#define _LAYER_HEADLESS_WINDOW_H

#include "HostWindow.h"

namespace layer {

// A window without a screen: it keeps what a window manager would show.
class HeadlessWindow : public HostWindow {
public:
	explicit HeadlessWindow(const HostWindowSpec& spec) : fSpec(spec) {}

	void SetTitle(const char* title) override { fSpec.title = title != nullptr ? title : ""; }
	void Show() override { fVisible = true; }
	void Hide() override { fVisible = false; }
	void MoveTo(BPoint where) override { fSpec.frame.OffsetTo(where); }
	void ResizeTo(float width, float height) override
	{
		fSpec.frame.right = fSpec.frame.left + width;
		fSpec.frame.bottom = fSpec.frame.top + height;
	}
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) override
	{
		fSpec.minWidth = minWidth;
		fSpec.maxWidth = maxWidth;
		fSpec.minHeight = minHeight;
		fSpec.maxHeight = maxHeight;
	}
	void SetWorkspaces(uint32 workspaces) override { fSpec.workspaces = workspaces; }
	void SetLookAndFeel(window_look look, window_feel feel, uint32 flags) override
	{
		fSpec.look = look;
		fSpec.feel = feel;
		fSpec.flags = flags;
	}
	void Activate() override {}
	void Minimize(bool minimize) override { fMinimized = minimize; }
	void Present(const BBitmap*, BRect) override { fPresented++; }

	const HostWindowSpec& Spec() const { return fSpec; }
	bool Visible() const { return fVisible; }
	int32 Presented() const { return fPresented; }

private:
	HostWindowSpec fSpec;
	bool fVisible = false;
	bool fMinimized = false;
	int32 fPresented = 0;
};

}  // namespace layer

#endif
