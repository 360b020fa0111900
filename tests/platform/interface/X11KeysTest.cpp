#include <gtest/gtest.h>

#include "InputDefs.h"
#include "x11/X11Keys.h"

// After the layer's headers: the X headers define macros such as None.
#include <X11/keysym.h>

namespace {

using layer::X11Keys;

TEST(X11KeysTest, KeysThatTypeNoCharacterSendTheLayersBytes)
{
	struct Case {
		KeySym sym;
		uint8 byte;
		int32 functionKey;
	};
	const Case cases[] = {
		{XK_Return, B_ENTER, 0},
		{XK_KP_Enter, B_ENTER, 0},
		{XK_ISO_Left_Tab, B_TAB, 0},
		{XK_BackSpace, B_BACKSPACE, 0},
		{XK_KP_Delete, B_DELETE, 0},
		{XK_Escape, B_ESCAPE, 0},
		{XK_KP_Page_Down, B_PAGE_DOWN, 0},
		{XK_Left, B_LEFT_ARROW, 0},
		{XK_KP_Up, B_UP_ARROW, 0},
		{XK_F1, B_FUNCTION_KEY, B_F1_KEY},
		{XK_F12, B_FUNCTION_KEY, B_F12_KEY},
		// Keys that type (or are) something else are left to the character lookup.
		{XK_F13, 0, 0},
		{XK_a, 0, 0},
		{XK_space, 0, 0},
		{XK_KP_5, 0, 0},
	};
	for (const Case& c : cases) {
		int32 functionKey = -1;
		EXPECT_EQ(X11Keys::SpecialByte(c.sym, &functionKey), c.byte) << std::hex << c.sym;
		EXPECT_EQ(functionKey, c.functionKey) << std::hex << c.sym;
	}
}

TEST(X11KeysTest, ModifierKeysChangeTheirOwnBitsAtOnce)
{
	const uint32 shift = B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	struct Case {
		KeySym sym;
		bool down;
		uint32 before;
		uint32 after;
	};
	const Case cases[] = {
		{XK_Shift_R, true, 0, B_SHIFT_KEY},
		{XK_Shift_L, false, shift | B_CONTROL_KEY, B_CONTROL_KEY},
		{XK_Control_R, true, B_SHIFT_KEY, B_SHIFT_KEY | B_CONTROL_KEY},
		// Alt and Meta are the command key, the Windows key the option key.
		{XK_Alt_L, true, 0, B_COMMAND_KEY},
		{XK_Meta_L, false, B_COMMAND_KEY | B_LEFT_COMMAND_KEY, 0},
		{XK_Super_R, true, 0, B_OPTION_KEY},
		// Other keys leave the state as the server reported it.
		{XK_Caps_Lock, true, B_SHIFT_KEY, B_SHIFT_KEY},
		{XK_a, false, shift, shift},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(X11Keys::ModifiersAfter(c.sym, c.down, c.before), c.after)
			<< std::hex << c.sym << (c.down ? " down" : " up");
	}
	for (KeySym sym : {XK_Shift_L, XK_Control_R, XK_Alt_R, XK_Super_L, XK_Caps_Lock, XK_Num_Lock})
		EXPECT_TRUE(X11Keys::IsModifier(sym)) << std::hex << sym;
	for (KeySym sym : {XK_a, XK_Return, XK_F1, XK_KP_Enter})
		EXPECT_FALSE(X11Keys::IsModifier(sym)) << std::hex << sym;
}

}  // namespace
