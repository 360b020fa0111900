#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

// Colours and tints (ui_color, tint_color) and the keyboard and view constants.
#if __has_include("ColorDefs.h")
#include "ColorDefs.h"
#endif
#if __has_include("InputDefs.h")
#include "InputDefs.h"
#endif

#endif
