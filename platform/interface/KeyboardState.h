#ifndef _LAYER_KEYBOARD_STATE_H
#define _LAYER_KEYBOARD_STATE_H

#include "InputDefs.h"

namespace layer {

// The keyboard as the display (or a test) last reported it; modifiers() reads it.
class KeyboardState {
public:
	static void SetModifiers(uint32 modifiers);
	static uint32 Modifiers();
	static void SetKey(uint32 key, bool down);
	static void Get(key_info* info);
};

}  // namespace layer

#endif
