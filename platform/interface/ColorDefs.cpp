/*
 * Keeps the system colours in a fixed table of atomics, each colour packed into 32 bits so a
 * reader never sees half of a change. Table fills itself on first use, and both ui_color and
 * set_ui_color reach it after a range check. The first set_ui_color call also registers
 * RestoreDefaults as a reset hook. tint_color is plain arithmetic and does not touch the table.
 */
#include "ColorDefs.h"

#include <array>
#include <atomic>
#include <mutex>

#include "LayerTesting.h"

namespace {

// Each entry in kDefaults must have an index below this, because the loops over it do not check
// the range.
constexpr int kSlots = 128;

struct DefaultColor {
	color_which which;
	rgb_color color;
};

constexpr DefaultColor kDefaults[] = {
	{B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
	{B_PANEL_TEXT_COLOR, {0, 0, 0, 255}},
	{B_DOCUMENT_BACKGROUND_COLOR, {255, 255, 255, 255}},
	{B_DOCUMENT_TEXT_COLOR, {0, 0, 0, 255}},
	{B_CONTROL_BACKGROUND_COLOR, {245, 245, 245, 255}},
	{B_CONTROL_TEXT_COLOR, {0, 0, 0, 255}},
	{B_CONTROL_BORDER_COLOR, {0, 0, 0, 255}},
	{B_CONTROL_HIGHLIGHT_COLOR, {102, 152, 203, 255}},
	{B_CONTROL_MARK_COLOR, {0, 0, 0, 255}},
	{B_KEYBOARD_NAVIGATION_COLOR, {0, 0, 229, 255}},
	{B_NAVIGATION_PULSE_COLOR, {0, 0, 0, 255}},
	{B_SHINE_COLOR, {255, 255, 255, 255}},
	{B_SHADOW_COLOR, {0, 0, 0, 255}},
	{B_MENU_BACKGROUND_COLOR, {216, 216, 216, 255}},
	{B_MENU_SELECTED_BACKGROUND_COLOR, {115, 120, 184, 255}},
	{B_MENU_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
	{B_MENU_SELECTED_ITEM_TEXT_COLOR, {255, 255, 255, 255}},
	{B_MENU_SELECTED_BORDER_COLOR, {0, 0, 0, 255}},
	{B_TOOLTIP_BACKGROUND_COLOR, {255, 255, 208, 255}},
	{B_TOOLTIP_TEXT_COLOR, {0, 0, 0, 255}},
	{B_WINDOW_TAB_COLOR, {255, 203, 0, 255}},
	{B_WINDOW_TEXT_COLOR, {0, 0, 0, 255}},
	{B_WINDOW_INACTIVE_TAB_COLOR, {232, 232, 232, 255}},
	{B_WINDOW_INACTIVE_TEXT_COLOR, {80, 80, 80, 255}},
	{B_WINDOW_BORDER_COLOR, {224, 224, 224, 255}},
	{B_WINDOW_INACTIVE_BORDER_COLOR, {232, 232, 232, 255}},
	{B_DESKTOP_COLOR, {51, 102, 152, 255}},
	{B_LIST_BACKGROUND_COLOR, {255, 255, 255, 255}},
	{B_LIST_SELECTED_BACKGROUND_COLOR, {190, 190, 190, 255}},
	{B_LIST_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
	{B_LIST_SELECTED_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
	{B_SCROLL_BAR_THUMB_COLOR, {216, 216, 216, 255}},
	{B_LINK_TEXT_COLOR, {0, 0, 255, 255}},
	{B_LINK_HOVER_COLOR, {0, 0, 255, 255}},
	{B_LINK_VISITED_COLOR, {128, 0, 128, 255}},
	{B_LINK_ACTIVE_COLOR, {255, 0, 0, 255}},
	{B_STATUS_BAR_COLOR, {30, 30, 200, 255}},
	{B_SUCCESS_COLOR, {0, 255, 0, 255}},
	{B_FAILURE_COLOR, {255, 0, 0, 255}},
};

// Red lands in the top byte and alpha in the lowest: {255, 203, 0, 255} becomes 0xFFCB00FF. Unpack
// must use the same order.
uint32 Pack(rgb_color c)
{
	return uint32(c.red) << 24 | uint32(c.green) << 16 | uint32(c.blue) << 8 | c.alpha;
}

rgb_color Unpack(uint32 v)
{
	return rgb_color{uint8(v >> 24), uint8(v >> 16), uint8(v >> 8), uint8(v)};
}

// Colours change rarely and are read from every window thread.
std::array<std::atomic<uint32>, kSlots>& Table()
{
	static std::array<std::atomic<uint32>, kSlots> table;
	static std::once_flag once;
	// Threads that arrive during the first fill wait here, so none sees a partly filled table.
	std::call_once(once, [] {
		// Slots without a listed default read as opaque black.
		for (auto& slot : table)
			slot.store(Pack(rgb_color{0, 0, 0, 255}));
		for (const DefaultColor& d : kDefaults)
			table[d.which].store(Pack(d.color));
	});
	return table;
}

void RestoreDefaults()
{
	// Only listed colours are written back; other slots keep their current value.
	for (const DefaultColor& d : kDefaults)
		Table()[d.which].store(Pack(d.color));
}

}  // namespace

rgb_color ui_color(color_which which)
{
	int index = int(which);
	if (index < 0 || index >= kSlots)
		return rgb_color{0, 0, 0, 255};
	// Relaxed order is enough because each colour stands alone. Nothing is promised about the
	// order in which changes to two colours are seen.
	return Unpack(Table()[index].load(std::memory_order_relaxed));
}

void set_ui_color(const color_which& which, const rgb_color& color)
{
	static std::once_flag hookOnce;
	// Registered once per process, and only when a colour is set, so programs that just read
	// colours never add the hook.
	std::call_once(hookOnce, [] { layer::AddResetHook(RestoreDefaults); });
	int index = int(which);
	if (index < 0 || index >= kSlots)
		return;
	Table()[index].store(Pack(color), std::memory_order_relaxed);
}

rgb_color tint_color(rgb_color color, float tint)
{
	if (tint < 0.0f)
		tint = 0.0f;
	else if (tint > 2.0f)
		tint = 2.0f;
	// Below 1 the channel moves towards white, above 1 towards black. For 216, a tint of 0.5 gives
	// 255 - 39 * 0.5 = 235.5, cut to 235, and 1.5 gives 108. A tint of 1 changes nothing.
	auto channel = [tint](uint8 value) -> uint8 {
		float result;
		if (tint < 1.0f)
			result = 255.0f - (255.0f - value) * tint;
		else
			result = value * (2.0f - tint);
		if (result < 0.0f)
			result = 0.0f;
		if (result > 255.0f)
			result = 255.0f;
		return uint8(result);
	};
	return rgb_color{channel(color.red), channel(color.green), channel(color.blue), color.alpha};
}
