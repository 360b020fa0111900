#ifndef _BEEP_H
#define _BEEP_H

#include "SupportDefs.h"

// System beep events. Each event has a name and, when the user gave it one, a sound file;
// the events are kept in /boot/home/config/settings/beep_events, one line per event:
//   event<TAB><name><TAB><sound file, a host path or a /boot path, or empty>
// An event without a sound, or whose sound cannot be played, rings the display's bell.
//
// With ORVANE_BEEP_LOG=<host file> set, every beep appends "<name><TAB><sound or bell>\n"
// to that file, so that tests can see what was played.

// Registers an event; an event that is there already keeps its sound. A new event gets the
// freedesktop sound theme's alarm sound (sounds/freedesktop/stereo/alarm-clock-elapsed in the
// XDG data folders) when the theme is installed, and no sound otherwise.
status_t add_system_beep_event(const char* eventName, uint32 flags = 0);
// Plays the event's sound; nullptr plays the default beep.
status_t system_beep(const char* eventName);
// The default beep.
status_t beep();

namespace layer {

// Gives an event its sound file (nullptr or "" for the bell), registering it when missing.
status_t SetBeepEventSound(const char* eventName, const char* soundPath);
// The sound configured for an event; B_NAME_NOT_FOUND when the event is not registered.
status_t GetBeepEventSound(const char* eventName, char* soundPath, size_t size);

// The display back end rings its bell through this; without one the bell is only recorded.
typedef void (*BellFunction)();
void SetBellFunction(BellFunction bell);

}  // namespace layer

#endif
