/*
 * Carries the start options from main() to the window made once the application runs.
 */
#ifndef GALLERY_APP_H
#define GALLERY_APP_H

#include <string>

#include "Application.h"

class GalleryApp : public BApplication {
public:
	GalleryApp(const char* pngPath, bool report, const char* shotPath);

	void ReadyToRun() override;

private:
	std::string fPngPath;
	std::string fShotPath;
	bool fReport;
};

#endif
