/*
 * Declares the sample window, which builds its controls first and acts on the start options after
 * drawing.
 */
#ifndef GALLERY_WINDOW_H
#define GALLERY_WINDOW_H

#include <string>

#include "Window.h"

class BButton;

// Every control of the layer in one window.
class GalleryWindow : public BWindow {
public:
	GalleryWindow(const char* pngPath, bool report, const char* shotPath);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

private:
	void _Build();
	void _Ready();

	std::string fPngPath;
	std::string fShotPath;
	bool fReport;
	// Set by _Build(); the view tree owns it.
	BButton* fPress = nullptr;
};

#endif
