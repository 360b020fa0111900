#ifndef ABOUT_WINDOW_H
#define ABOUT_WINDOW_H

class BWindow;

// The watcher's information box "Orvane_InfoWin": name and version, build, credits and an
// OK button that closes it. The argument has no effect.
BWindow* ShowAboutWindow(int);

#endif
