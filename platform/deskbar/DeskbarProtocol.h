#ifndef ORV_DESKBAR_PROTOCOL_H
#define ORV_DESKBAR_PROTOCOL_H

#include "SupportDefs.h"

// The messages between BDeskbar and the panel. Every request is answered with
// kDeskbarReply carrying "error" (status_t) and the fields named below.
namespace deskbar {

inline constexpr const char* kPanelSignature = "application/x-vnd.Be-TSKB";

enum : uint32 {
	kDeskbarReply = 'dbRP',
	kHasItem = 'dbHI',       // "name" or "id" -> "found"
	kCountItems = 'dbCI',    // -> "count"
	kItemInfo = 'dbII',      // "name" -> "id"
	kAddItem = 'dbAI',       // "view" (the archive) -> "id"
	kRemoveItem = 'dbRI',    // "name" or "id"
	kFrame = 'dbFR',         // -> "frame", "location", "expanded"
	// Test controls, answered only while the panel runs on a fixed clock.
	kAdvanceClock = 'dbTK',  // "usecs": moves the clock on second by second, each second's
	                         // pulse delivered before the answer
	kWriteImage = 'dbPN',    // "path": the panel's window as a PNG; with "menu" true, the
	                         // menu open over it
	kItemPress = 'dbMD',     // "name", "buttons": a mouse button pressed over that replicant
	kItemPixel = 'dbPX',     // "x", "y" in the panel window -> "color" (rgb_color as int32 RGB)
	kItemMessage = 'dbIM',   // "name", "message": posts the message to that replicant
};

// Only the watcher's replicant is hosted under this add-on signature, and its archive
// names itself among its classes.
inline constexpr const char* kWatcherSignature = "application/x-vnd.VorivEvizori";
inline constexpr const char* kWatcherClass = "Tesvar";

}  // namespace deskbar

#endif
