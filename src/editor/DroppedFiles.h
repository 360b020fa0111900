#ifndef DROPPED_FILES_H
#define DROPPED_FILES_H

#include <string>

struct entry_ref;

// What a file dropped on the form gives: the desktop's own person files and bookmarks, and
// the Linux desktop's equivalents, a vCard (its first EMAIL) and a freedesktop link file
// (the URL of a Type=Link entry).
enum class DropKind {
	kNone,
	kAttendee,
	kLink
};

struct DroppedValue {
	DropKind kind = DropKind::kNone;
	std::string value;
};

DroppedValue ReadDroppedFile(const entry_ref& ref);

// The first EMAIL of a vCard text, "" when it has none.
std::string VCardEmail(const std::string& text);
// The URL of a desktop entry of Type=Link, "" for any other entry.
std::string DesktopLinkUrl(const std::string& text);

#endif
