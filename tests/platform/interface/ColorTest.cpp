/*
 * Pins down the numbers behind the look: tinting, the default interface colours, and the 256-entry
 * palette with its lookups in both directions. Expected values are written out, so a change in
 * rounding or in a palette entry shows up here. Palette tests compare colours where a colour is
 * listed under several indexes, and treat index 255 apart because it stands for transparency.
 */
#include <gtest/gtest.h>

#include "InterfaceDefs.h"

namespace {

struct TintCase {
	rgb_color color;
	float tint;
	rgb_color expected;
};

TEST(ColorTest, TintDarkensAboveOneAndLightensBelow)
{
	const rgb_color panel = {216, 216, 216, 255};
	// Above one the results match c * (2 - tint), below one 255 - (255 - c) * tint, with fractions
	// cut off. For 216, a tint of 1.147 gives 184.2, so 184, and 0.385 gives 239.98, so 239. Alpha
	// passes through unchanged, and tints of 3 and -1 end at black and white.
	const TintCase cases[] = {
		{panel, B_NO_TINT, {216, 216, 216, 255}},
		{panel, B_DARKEN_1_TINT, {184, 184, 184, 255}},
		{panel, 1.147f, {184, 184, 184, 255}},
		{panel, B_DARKEN_2_TINT, {152, 152, 152, 255}},
		{panel, 1.295f, {152, 152, 152, 255}},
		{panel, B_DARKEN_3_TINT, {128, 128, 128, 255}},
		{panel, B_DARKEN_4_TINT, {96, 96, 96, 255}},
		{panel, 1.555f, {96, 96, 96, 255}},
		{panel, B_DARKEN_MAX_TINT, {0, 0, 0, 255}},
		{panel, B_LIGHTEN_1_TINT, {231, 231, 231, 255}},
		{panel, B_LIGHTEN_2_TINT, {239, 239, 239, 255}},
		{panel, 0.385f, {239, 239, 239, 255}},
		{panel, B_LIGHTEN_MAX_TINT, {255, 255, 255, 255}},
		{{240, 240, 235, 10}, B_DARKEN_1_TINT, {204, 204, 200, 10}},
		{{10, 10, 250, 255}, B_DARKEN_2_TINT, {7, 7, 176, 255}},
		{{0, 100, 255, 0}, B_LIGHTEN_2_TINT, {156, 195, 255, 0}},
		{panel, 3.0f, {0, 0, 0, 255}},
		{panel, -1.0f, {255, 255, 255, 255}},
	};
	for (const TintCase& c : cases) {
		SCOPED_TRACE(testing::Message() << "tint " << c.tint);
		rgb_color got = tint_color(c.color, c.tint);
		EXPECT_EQ(got.red, c.expected.red);
		EXPECT_EQ(got.green, c.expected.green);
		EXPECT_EQ(got.blue, c.expected.blue);
		EXPECT_EQ(got.alpha, c.expected.alpha);
	}
}

TEST(ColorTest, TintConstantsAreOrdered)
{
	EXPECT_FLOAT_EQ(B_DARKEN_1_TINT, 1.147f);
	EXPECT_FLOAT_EQ(B_DARKEN_2_TINT, 1.295f);
	EXPECT_FLOAT_EQ(B_DARKEN_4_TINT, 1.555f);
	EXPECT_FLOAT_EQ(B_LIGHTEN_2_TINT, 0.385f);
	EXPECT_FLOAT_EQ(B_DISABLED_LABEL_TINT, B_DARKEN_3_TINT);
	EXPECT_FLOAT_EQ(B_HIGHLIGHT_BACKGROUND_TINT, B_DARKEN_2_TINT);
	EXPECT_FLOAT_EQ(B_DISABLED_MARK_TINT, B_LIGHTEN_2_TINT);
	// Together these comparisons run from the lightest tint up to the darkest, with B_NO_TINT
	// between the two groups.
	EXPECT_LT(B_LIGHTEN_MAX_TINT, B_LIGHTEN_2_TINT);
	EXPECT_LT(B_LIGHTEN_2_TINT, B_LIGHTEN_1_TINT);
	EXPECT_LT(B_LIGHTEN_1_TINT, B_NO_TINT);
	EXPECT_LT(B_DARKEN_3_TINT, B_DARKEN_4_TINT);
	EXPECT_LT(B_DARKEN_4_TINT, B_DARKEN_MAX_TINT);
}

struct UiCase {
	color_which which;
	rgb_color expected;
};

TEST(ColorTest, LightGreyLook)
{
	const UiCase cases[] = {
		{B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
		{B_MENU_BACKGROUND_COLOR, {216, 216, 216, 255}},
		{B_PANEL_TEXT_COLOR, {0, 0, 0, 255}},
		{B_DOCUMENT_BACKGROUND_COLOR, {255, 255, 255, 255}},
		{B_DOCUMENT_TEXT_COLOR, {0, 0, 0, 255}},
		{B_CONTROL_TEXT_COLOR, {0, 0, 0, 255}},
		{B_MENU_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
		{B_WINDOW_TAB_COLOR, {255, 203, 0, 255}},
		{B_SUCCESS_COLOR, {0, 255, 0, 255}},
		{B_FAILURE_COLOR, {255, 0, 0, 255}},
	};
	for (const UiCase& c : cases) {
		SCOPED_TRACE(int(c.which));
		EXPECT_EQ(ui_color(c.which), c.expected);
	}
	// The replicant's background: the menu colour one step darker.
	EXPECT_EQ(tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_1_TINT),
		make_color(184, 184, 184));
	// Every colour of the look is opaque, and the navigation and selection colours stand out.
	for (int which = 1; which <= 37; which++)
		EXPECT_EQ(ui_color(color_which(which)).alpha, 255) << which;
	EXPECT_NE(ui_color(B_MENU_SELECTED_BACKGROUND_COLOR), ui_color(B_MENU_BACKGROUND_COLOR));
	EXPECT_NE(ui_color(B_KEYBOARD_NAVIGATION_COLOR), ui_color(B_PANEL_BACKGROUND_COLOR));
	// A number that names no colour gives black instead of failing.
	EXPECT_EQ(ui_color(color_which(999)), make_color(0, 0, 0));
}

TEST(ColorTest, SetUiColorChangesTheLook)
{
	set_ui_color(B_PANEL_BACKGROUND_COLOR, make_color(1, 2, 3));
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), make_color(1, 2, 3));
	// The menu background starts out as the same grey, so it shows that setting one colour leaves
	// its neighbour alone.
	EXPECT_EQ(ui_color(B_MENU_BACKGROUND_COLOR), make_color(216, 216, 216));
}

TEST(ColorTest, PaletteAnchors)
{
	const color_map* map = system_colors();
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map->color_list[0], make_color(0, 0, 0));
	EXPECT_EQ(map->color_list[27], make_color(216, 216, 216));
	EXPECT_EQ(map->color_list[62], make_color(0, 0, 255));
	EXPECT_EQ(map->color_list[63], make_color(255, 255, 255));
	EXPECT_EQ(map->color_list[95], make_color(255, 0, 0));
	EXPECT_EQ(map->color_list[127], make_color(0, 255, 0));
	EXPECT_EQ(map->color_list[252], make_color(255, 255, 255));
	// White stands at both 63 and 252; the lookup gives the lower index.
	EXPECT_EQ(layer::IndexForColor(255, 255, 255), 63);
	EXPECT_EQ(map->color_list[B_TRANSPARENT_MAGIC_CMAP8], B_TRANSPARENT_COLOR);
	EXPECT_EQ(layer::ColorForIndex(255).alpha, 0);
}

TEST(ColorTest, PaletteRoundTrip)
{
	const color_map* map = system_colors();
	// Stops before 255, whose entry is transparent and would fail the alpha check.
	for (int i = 0; i < 255; i++) {
		rgb_color c = map->color_list[i];
		EXPECT_EQ(c.alpha, 255) << i;
		uint8 index = layer::IndexForColor(c);
		// Colours listed twice come back as their first index.
		EXPECT_EQ(map->color_list[index], c) << i;
		// A duplicate maps to an earlier entry, as 252 does to 63, so the index found is never
		// above the one started from.
		EXPECT_LE(index, i);
	}
}

TEST(ColorTest, NearestIndexIsCloseAndNeverTransparent)
{
	const color_map* map = system_colors();
	int worst = 0;
	// Steps of 5 reach 255 exactly, giving 52 values a channel and 140,608 colours in all.
	for (int r = 0; r < 256; r += 5) {
		for (int g = 0; g < 256; g += 5) {
			for (int b = 0; b < 256; b += 5) {
				uint8 index = layer::IndexForColor(uint8(r), uint8(g), uint8(b));
				ASSERT_NE(index, B_TRANSPARENT_MAGIC_CMAP8);
				rgb_color c = map->color_list[index];
				// The distance is that of the worst single channel, not a sum over the three.
				int d = std::max({std::abs(c.red - r), std::abs(c.green - g),
					std::abs(c.blue - b)});
				worst = std::max(worst, d);
			}
		}
	}
	// The cube's steps are 64 apart: no channel lands much more than half a step off.
	EXPECT_LE(worst, 60);
	EXPECT_EQ(layer::IndexForColor(217, 217, 217), 27);
	EXPECT_EQ(layer::IndexForColor(250, 140, 140), layer::IndexForColor(255, 128, 128));
}

TEST(ColorTest, InversionMapInverts)
{
	const color_map* map = system_colors();
	// The result is looked up as a colour because white has two indexes, and either would be a
	// right inversion of black.
	EXPECT_EQ(map->color_list[map->inversion_map[0]], make_color(255, 255, 255));
	EXPECT_EQ(map->color_list[map->inversion_map[63]], make_color(0, 0, 0));
	// Transparency has no opposite, so it maps to itself.
	EXPECT_EQ(map->inversion_map[255], 255);
}

}  // namespace
