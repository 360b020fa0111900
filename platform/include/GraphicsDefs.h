/*
 * Defines the small value types drawing code passes around: fill patterns, colours, pixel formats
 * and blending choices. pattern and rgb_color have no constructors, so they stay aggregates that
 * can be brace-initialised at compile time, as the constants and make_color do. Their comparisons
 * go member by member.
 */
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include "SupportDefs.h"

struct pattern {
	uint8 data[8];

	bool operator==(const pattern& other) const
	{
		for (int i = 0; i < 8; i++) {
			if (data[i] != other.data[i])
				return false;
		}
		return true;
	}
	bool operator!=(const pattern& other) const { return !(*this == other); }
};

// A set bit draws in the high colour, a clear bit in the low colour.
inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
// Rows alternate 10101010 and 01010101, so the set bits form a checkerboard and half of the 64
// pixels take the high colour.
inline constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
inline constexpr pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r;
		green = g;
		blue = b;
		alpha = a;
		return *this;
	}
	// Perceived brightness, 0..255.
	uint8 Brightness() const
	{
		// The weights add up to 1000, so white gives 255 and the result fits a uint8; the division
		// drops the fraction. Pure red gives 76245 / 1000 = 76, which counts as dark.
		return uint8((red * 299 + green * 587 + blue * 114) / 1000);
	}
	bool IsLight() const { return Brightness() >= 127; }
	bool IsDark() const { return Brightness() < 127; }

	bool operator==(const rgb_color& other) const
	{
		return red == other.red && green == other.green && blue == other.blue
			&& alpha == other.alpha;
	}
	bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

inline constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}

inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
inline constexpr rgb_color B_TRANSPARENT_32_BIT = {0x77, 0x74, 0x77, 0x00};
inline constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
inline constexpr uint8 B_TRANSPARENT_8_BIT = 0xff;
inline constexpr uint16 B_TRANSPARENT_MAGIC_RGBA15 = 0x39ce;
// Same colour as B_TRANSPARENT_32_BIT packed into one word: alpha 0x00 in the top byte, then red
// 0x77, green 0x74 and blue 0x77.
inline constexpr uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;

enum color_space {
	B_NO_COLOR_SPACE = 0x0000,

	B_RGB32 = 0x0008,  // B[7:0] G[7:0] R[7:0] -[7:0]
	B_RGBA32 = 0x2008, // B[7:0] G[7:0] R[7:0] A[7:0]
	B_RGB24 = 0x0003,  // B[7:0] G[7:0] R[7:0]
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,  // index into the system palette
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,

	// Each _BIG value is its counterpart above with 0x1000 added, so B_RGBA32 0x2008 becomes
	// 0x3008.
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
	B_RGB24_BIG = 0x1003,
	B_RGB16_BIG = 0x1005,
	B_RGB15_BIG = 0x1010,
	B_RGBA15_BIG = 0x3010,

	B_RGB32_LITTLE = B_RGB32,
	B_RGBA32_LITTLE = B_RGBA32,
	B_RGB24_LITTLE = B_RGB24,
	B_RGB16_LITTLE = B_RGB16,
	B_RGB15_LITTLE = B_RGB15,
	B_RGBA15_LITTLE = B_RGBA15,
};

enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA,
};

enum source_alpha {
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA,
};

enum alpha_function {
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE,
};

#endif
