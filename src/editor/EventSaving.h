#ifndef EVENT_SAVING_H
#define EVENT_SAVING_H

#include <string>
#include <vector>

#include "SupportDefs.h"

// One attribute of a save: its new value, or its removal.
struct EventAttrChange {
	std::string name;
	type_code type = 0;
	std::string value;  // the bytes exactly ('CSTR' with its terminating zero)
	bool remove = false;
};

// Writes the changes into the file at `path` (a platform path) as one step: the file's
// contents and every other attribute are copied into a new file beside it, the changes
// applied there, and the new file then replaces the old one. When anything fails the old
// file stays as it was, so no reader ever sees half of a save. Returns the first failure.
status_t SaveEventAttributes(const char* path, const std::vector<EventAttrChange>& changes);

// The change of a text attribute, and of a 4-byte time attribute (B_BAD_VALUE when the
// moment does not fit in a signed 32-bit count).
EventAttrChange TextChange(const char* name, const char* text);
status_t TimeChange(const char* name, time_t moment, EventAttrChange* change);
EventAttrChange Removal(const char* name);

#endif
