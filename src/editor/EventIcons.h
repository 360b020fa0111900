#ifndef EVENT_ICONS_H
#define EVENT_ICONS_H

#include <string>

// The event file type's own pictures: a calendar leaf with a red head and a bell, size*size
// pixels of the 8-bit palette (B_LARGE_ICON 32 or B_MINI_ICON 16).
std::string EventIconBits(int size);

#endif
