#include "Palette.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace {

rgb_color Entry(int index)
{
	if (index < 32) {
		uint8 v = uint8(index * 8);
		return rgb_color{v, v, v, 255};
	}
	if (index < 63)
		return rgb_color{0, 0, uint8((index - 32) * 8 + 15), 255};
	if (index == 63)
		return rgb_color{255, 255, 255, 255};
	if (index < 128) {
		int k = index & 31;
		uint8 v = uint8(k * 8 + 7);
		if (index < 96)
			return rgb_color{v, 0, 0, 255};
		return rgb_color{0, v, 0, 255};
	}
	if (index < 253) {
		static const uint8 kLevels[5] = {0, 64, 128, 192, 255};
		int c = index - 128;
		return rgb_color{kLevels[c / 25], kLevels[(c / 5) % 5], kLevels[c % 5], 255};
	}
	if (index == 253)
		return rgb_color{255, 255, 208, 255};
	if (index == 254)
		return rgb_color{255, 203, 0, 255};
	return B_TRANSPARENT_COLOR;
}

uint8 Nearest(const color_map& map, int red, int green, int blue)
{
	int best = 0;
	int bestDistance = INT_MAX;
	for (int i = 0; i < 255; i++) {
		const rgb_color& c = map.color_list[i];
		int dr = c.red - red;
		int dg = c.green - green;
		int db = c.blue - blue;
		// Weighted towards green, as the eye is.
		int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
		}
	}
	return uint8(best);
}

struct ExactEntry {
	uint32 rgb;
	uint8 index;
};

// Plain static arrays, so that nothing is freed while other threads still read at exit.
ExactEntry sExact[255];
int sExactCount = 0;

uint32 PackRGB(uint8 r, uint8 g, uint8 b)
{
	return uint32(r) << 16 | uint32(g) << 8 | b;
}

color_map sMap;

// The colours and their exact indexes: all that drawing an 8-bit picture needs.
void BuildColors()
{
	static std::once_flag once;
	std::call_once(once, [] {
		color_map* map = &sMap;
		map->id = 1;
		for (int i = 0; i < 256; i++)
			map->color_list[i] = Entry(i);
		// Palette colours map back to their own index exactly, not through the 15-bit table.
		std::vector<ExactEntry> exact;
		for (int i = 0; i < 255; i++) {
			const rgb_color& c = map->color_list[i];
			exact.push_back(ExactEntry{PackRGB(c.red, c.green, c.blue), uint8(i)});
		}
		std::stable_sort(exact.begin(), exact.end(),
			[](const ExactEntry& x, const ExactEntry& y) { return x.rgb < y.rgb; });
		// A colour listed twice maps to its first index.
		exact.erase(std::unique(exact.begin(), exact.end(),
			[](const ExactEntry& x, const ExactEntry& y) { return x.rgb == y.rgb; }),
			exact.end());
		std::copy(exact.begin(), exact.end(), sExact);
		sExactCount = int(exact.size());
	});
}

// The nearest-colour tables take milliseconds: made only once a colour is not in the palette
// or someone asks for the whole map.
const color_map& Map()
{
	BuildColors();
	static std::once_flag once;
	std::call_once(once, [] {
		color_map* map = &sMap;
		for (int v = 0; v < 32768; v++) {
			int r = (v >> 10) & 31;
			int g = (v >> 5) & 31;
			int b = v & 31;
			map->index_map[v] = Nearest(*map, r << 3 | 4, g << 3 | 4, b << 3 | 4);
		}
		for (int i = 0; i < 255; i++) {
			const rgb_color& c = map->color_list[i];
			map->inversion_map[i] = Nearest(*map, 255 - c.red, 255 - c.green, 255 - c.blue);
		}
		map->inversion_map[255] = 255;
	});
	return sMap;
}

}  // namespace

const color_map* system_colors()
{
	return &Map();
}

namespace layer {

uint8 IndexForColor(uint8 red, uint8 green, uint8 blue)
{
	BuildColors();
	uint32 rgb = PackRGB(red, green, blue);
	int low = 0;
	int high = sExactCount - 1;
	while (low <= high) {
		int mid = (low + high) / 2;
		if (sExact[mid].rgb == rgb)
			return sExact[mid].index;
		if (sExact[mid].rgb < rgb)
			low = mid + 1;
		else
			high = mid - 1;
	}
	return Map().index_map[(red >> 3) << 10 | (green >> 3) << 5 | blue >> 3];
}

uint8 IndexForColor(rgb_color color)
{
	return IndexForColor(color.red, color.green, color.blue);
}

rgb_color ColorForIndex(uint8 index)
{
	BuildColors();
	return sMap.color_list[index];
}

}  // namespace layer
