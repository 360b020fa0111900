#ifndef WARNING_ICON_H
#define WARNING_ICON_H

#include "SupportDefs.h"

// The warning sign an event file shows while its alarm is due or missed: B_CMAP8 pixels
// in the layer's palette, 255 transparent.
const uint8* WarningIconLarge();  // 32 x 32
const uint8* WarningIconMini();   // 16 x 16

constexpr size_t kWarningIconLargeSize = 32 * 32;
constexpr size_t kWarningIconMiniSize = 16 * 16;

#endif
