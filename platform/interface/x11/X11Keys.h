#ifndef _LAYER_X11_KEYS_H
#define _LAYER_X11_KEYS_H

#include <X11/X.h>

#include "SupportDefs.h"

namespace layer {

// How the server's key symbols map to the layer's key bytes and modifier bits, from tables.
class X11Keys {
public:
	// The byte the layer sends for a key that types no character, or 0. A function key gives
	// B_FUNCTION_KEY, its key code in `functionKey` (0 for every other key).
	static uint8 SpecialByte(KeySym sym, int32* functionKey);
	// Keys that only change the modifiers.
	static bool IsModifier(KeySym sym);
	// The modifiers once `plain` went down or up. The server reports the state from before
	// the event, so a modifier key's own change is added here.
	static uint32 ModifiersAfter(KeySym plain, bool down, uint32 modifiers);
};

}  // namespace layer

#endif
