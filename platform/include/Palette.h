#ifndef _PALETTE_H
#define _PALETTE_H

#include "GraphicsDefs.h"
#include "SupportDefs.h"

// The layer's 256-colour palette for B_CMAP8 pixels:
//   0-31     greys, index i is (8i, 8i, 8i): 27 is the panel grey 216, 31 is 248
//   32-62    blues (0, 0, 8k+15) for k = 0..30, 62 is pure blue
//   63       white
//   64-95    reds (8k+7, 0, 0)
//   96-127   greens (0, 8k+7, 0)
//   128-252  a 5x5x5 cube, 128 + 25r + 5g + b, levels 0, 64, 128, 192, 255
//   253      pale yellow (255, 255, 208)
//   254      highlight (255, 203, 0)
//   255      transparent (B_TRANSPARENT_MAGIC_CMAP8), the colour B_TRANSPARENT_COLOR with alpha 0
#ifndef _COLOR_MAP_DEFINED
#define _COLOR_MAP_DEFINED
struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	uint8 index_map[32768];  // nearest index for a 15-bit colour ((r>>3)<<10 | (g>>3)<<5 | b>>3)
};
#endif

const color_map* system_colors();

namespace layer {

// The nearest opaque index (never 255) for a colour.
uint8 IndexForColor(uint8 red, uint8 green, uint8 blue);
uint8 IndexForColor(rgb_color color);
// The colour of an index; 255 gives B_TRANSPARENT_COLOR with alpha 0, the others alpha 255.
rgb_color ColorForIndex(uint8 index);

}  // namespace layer

#endif
