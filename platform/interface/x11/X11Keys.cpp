/*
 * Looks up X key symbols in two constant tables to give key bytes and modifier masks. SpecialByte
 * scans the first table and handles F1 to F12 as a range; ModifiersAfter scans the second to add
 * or remove the bits of the key that moved. No state is kept between calls: the caller passes the
 * modifier mask in and gets the new one back.
 */
#include "X11Keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "InputDefs.h"

namespace layer {

namespace {

struct SpecialKey {
	KeySym sym;
	uint8 byte;
};

// The keypad's keys send what the main keys send.
constexpr SpecialKey kSpecialKeys[] = {
	{XK_Return, B_ENTER}, {XK_KP_Enter, B_ENTER},
	{XK_Tab, B_TAB}, {XK_ISO_Left_Tab, B_TAB},
	{XK_Escape, B_ESCAPE},
	{XK_BackSpace, B_BACKSPACE},
	{XK_Delete, B_DELETE}, {XK_KP_Delete, B_DELETE},
	{XK_Insert, B_INSERT}, {XK_KP_Insert, B_INSERT},
	{XK_Home, B_HOME}, {XK_KP_Home, B_HOME},
	{XK_End, B_END}, {XK_KP_End, B_END},
	{XK_Page_Up, B_PAGE_UP}, {XK_KP_Page_Up, B_PAGE_UP},
	{XK_Page_Down, B_PAGE_DOWN}, {XK_KP_Page_Down, B_PAGE_DOWN},
	{XK_Left, B_LEFT_ARROW}, {XK_KP_Left, B_LEFT_ARROW},
	{XK_Right, B_RIGHT_ARROW}, {XK_KP_Right, B_RIGHT_ARROW},
	{XK_Up, B_UP_ARROW}, {XK_KP_Up, B_UP_ARROW},
	{XK_Down, B_DOWN_ARROW}, {XK_KP_Down, B_DOWN_ARROW},
};

// A release clears more than a press sets: the left-hand bit may already be in the caller's mask
// and must not outlive the general bit.
struct ModifierKey {
	KeySym sym;
	uint32 set;  // while down
	uint32 cleared;  // once up
};

// Alt is the platform's command key, the Windows key its option key.
constexpr ModifierKey kModifierKeys[] = {
	{XK_Shift_L, B_SHIFT_KEY, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
	{XK_Shift_R, B_SHIFT_KEY, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
	{XK_Control_L, B_CONTROL_KEY, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
	{XK_Control_R, B_CONTROL_KEY, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
	{XK_Alt_L, B_COMMAND_KEY, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
	{XK_Alt_R, B_COMMAND_KEY, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
	{XK_Meta_L, B_COMMAND_KEY, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
	{XK_Super_L, B_OPTION_KEY, B_OPTION_KEY | B_LEFT_OPTION_KEY},
	{XK_Super_R, B_OPTION_KEY, B_OPTION_KEY | B_LEFT_OPTION_KEY},
};

}  // namespace

uint8 X11Keys::SpecialByte(KeySym sym, int32* functionKey)
{
	*functionKey = 0;
	for (const SpecialKey& key : kSpecialKeys) {
		if (key.sym == sym)
			return key.byte;
	}
	// The symbols for F1 to F12 are consecutive, so the offset from XK_F1 carries over: XK_F3
	// gives B_F1_KEY + 2.
	if (sym >= XK_F1 && sym <= XK_F12) {
		*functionKey = int32(B_F1_KEY + (sym - XK_F1));
		return B_FUNCTION_KEY;
	}
	return 0;
}

bool X11Keys::IsModifier(KeySym sym)
{
	// Caps Lock and Num Lock have no row in kModifierKeys, so ModifiersAfter hands the mask back
	// unchanged for them.
	return IsModifierKey(sym) || sym == XK_Caps_Lock || sym == XK_Num_Lock;
}

uint32 X11Keys::ModifiersAfter(KeySym plain, bool down, uint32 modifiers)
{
	for (const ModifierKey& key : kModifierKeys) {
		if (key.sym == plain)
			return down ? modifiers | key.set : modifiers & ~key.cleared;
	}
	return modifiers;
}

}  // namespace layer
