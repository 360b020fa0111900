#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

// Colours and tints (ui_color, tint_color) and the keyboard and view constants.
#include "ColorDefs.h"
#include "InputDefs.h"

#endif
