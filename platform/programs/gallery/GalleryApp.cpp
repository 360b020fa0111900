/*
 * Holds the command-line choices from construction until ReadyToRun(), where the one window is
 * made and an empty stored path is handed on as null.
 */
#include "GalleryApp.h"

#include "GalleryWindow.h"

GalleryApp::GalleryApp(const char* pngPath, bool report, const char* shotPath)
	:
	BApplication("application/x-vnd.Orvane-ControlGallery"),
	fPngPath(pngPath != nullptr ? pngPath : ""),
	fShotPath(shotPath != nullptr ? shotPath : ""),
	fReport(report)
{
}

void GalleryApp::ReadyToRun()
{
	auto* window = new GalleryWindow(fPngPath.empty() ? nullptr : fPngPath.c_str(), fReport,
		fShotPath.empty() ? nullptr : fShotPath.c_str());
	window->Show();
}
