#include <cstdio>
#include <cstring>

#include "GalleryApp.h"
#include "InterfaceTesting.h"

// ControlGallery [--headless] [--png FILE] [--report] [--shot FILE]
//   --png FILE   write the window's first complete frame to FILE and quit
//   --report     print "ready X Y" (the screen centre of the "Press me" button) once drawn,
//                and "pressed" when that button is pressed
//   --shot FILE  after a press, write the window to FILE and quit
int main(int argc, char** argv)
{
	const char* png = nullptr;
	const char* shot = nullptr;
	bool report = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--headless") == 0)
			layer::UseHeadlessDisplay();
		else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc)
			png = argv[++i];
		else if (strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
			shot = argv[++i];
		else if (strcmp(argv[i], "--report") == 0)
			report = true;
		else {
			fprintf(stderr, "usage: %s [--headless] [--png FILE] [--report] [--shot FILE]\n",
				argv[0]);
			return 2;
		}
	}
	GalleryApp app(png, report, shot);
	app.Run();
	return 0;
}
