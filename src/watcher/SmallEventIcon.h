#ifndef SMALL_EVENT_ICON_H
#define SMALL_EVENT_ICON_H

#include "SupportDefs.h"

// The replicant's icon: a ruled note sheet with a large E in front of it at the lower
// left, 16 x 15 pixels of the 8-bit palette, 255 transparent.
inline constexpr int32 kSmallEventIconWidth = 16;
inline constexpr int32 kSmallEventIconHeight = 15;
extern const uint8 kSmallEventIcon[kSmallEventIconWidth * kSmallEventIconHeight];

#endif
