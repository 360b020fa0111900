/*
 * Declares the X11 form of HostWindow, which ties a BWindow to its X window, GC and last known
 * setup. The display and the BWindow are held as plain pointers and are not deleted by the
 * destructor. The origin can be read and written from different threads; the other fields have no
 * guard of their own.
 */
#ifndef _LAYER_X11_WINDOW_H
#define _LAYER_X11_WINDOW_H

#include <X11/Xlib.h>

#include <atomic>

#include "HostWindow.h"

namespace layer {

class X11Display;

// One BWindow on the X server.
class X11Window : public HostWindow {
public:
	X11Window(X11Display* display, BWindow* window, const HostWindowSetup& setup);
	~X11Window() override;

	void SetTitle(const char* title) override;
	void Show() override;
	void Hide() override;
	void MoveTo(BPoint where) override;
	void ResizeTo(float width, float height) override;
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight,
		float maxHeight) override;
	void SetWorkspaces(uint32 workspaces) override;
	void SetLookAndFeel(window_look look, window_feel feel, uint32 flags) override;
	void Activate() override;
	void Minimize(bool minimize) override;
	void Present(const BBitmap* buffer, BRect dirty) override;
	uint64 NativeHandle() const override { return uint64(fWindow); }
	void SetOwner(uint64 nativeHandle) override;

	BWindow* Owner() const { return fOwner; }
	// Where the content stands on the screen, as the event thread last learnt it.
	BPoint Origin() const { return BPoint(fOriginX.load(), fOriginY.load()); }
	// The two halves are stored one after the other, so a reader on another thread may briefly see
	// a new x with an old y.
	void SetOrigin(BPoint origin) { fOriginX = origin.x; fOriginY = origin.y; }
	bool GrabsPointer() const { return fGrab; }

private:
	void _ApplyHints();
	void _SetState(const char* state, bool on);
	void _SetTransient();

	X11Display* fDisplay;
	BWindow* fOwner;
	::Window fWindow;
	GC fGC;
	HostWindowSetup fSetup;
	std::atomic<float> fOriginX;
	std::atomic<float> fOriginY;
	bool fOverride;
	bool fGrab;
	bool fMapped = false;
	// X id of the window this one is transient for; 0 means none, and the feel then decides.
	uint64 fOwnerHandle = 0;
};

}  // namespace layer

#endif
