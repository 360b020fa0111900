/*
 * Draws the calendar icon in code, as one palette index per pixel, row after row from the top
 * left. Each shape is laid over the previous ones, so the order of the drawing steps decides what
 * stays visible.
 */
#include "EventIcons.h"

#include "GraphicsDefs.h"

namespace {

// Palette indices (the system's 8-bit map).
const char kClear = char(B_TRANSPARENT_MAGIC_CMAP8);
const char kBlack = char(0);
const char kGrey = char(20);
const char kWhite = char(31);
const char kRed = char(91);
const char kYellow = char(254);

}  // namespace

std::string EventIconBits(int size)
{
	// Other sizes give an empty string, so a caller has to test for that before using the pixels.
	if (size != 16 && size != 32)
		return std::string();
	std::string bits(size_t(size * size), kClear);
	auto put = [&](int x, int y, char colour) {
		if (x >= 0 && y >= 0 && x < size && y < size)
			bits[size_t(y * size + x)] = colour;
	};
	// Distances are multiples of s, so one drawing serves both sizes: at 16 the leaf spans x 1 to
	// 14 and y 2 to 14, with red down to y 5.
	const int s = size / 16;  // 1 or 2
	const int left = 1 * s, right = size - 2 * s, top = 2 * s, bottom = size - 2 * s;
	const int head = top + 3 * s;
	for (int y = top; y <= bottom; y++) {
		for (int x = left; x <= right; x++) {
			bool edge = x == left || x == right || y == top || y == bottom;
			char colour = edge ? kBlack : y <= head ? kRed : kWhite;
			put(x, y, colour);
		}
	}
	// The rings that hold the leaves.
	for (int ring : {left + 3 * s, right - 3 * s}) {
		for (int y = top - s; y <= top + s; y++)
			put(ring, y, kBlack);
	}
	// A grid of days.
	for (int y = head + 2 * s; y < bottom - s; y += 2 * s) {
		for (int x = left + 2 * s; x < right - s; x += 2 * s)
			put(x, y, kGrey);
	}
	// A yellow bell in the lower right corner.
	const int bx = right - 4 * s, by = bottom - 5 * s;
	// The bell widens by a pixel on each side every second row: half is 1, 1, 2, 2 at size 16.
	for (int y = 0; y < 4 * s; y++) {
		int half = 1 + y / 2;
		for (int x = -half; x <= half; x++)
			put(bx + x, by + y, kYellow);
	}
	for (int x = -2 * s; x <= 2 * s; x++)
		put(bx + x, by + 4 * s, kBlack);
	put(bx, by + 4 * s + 1, kBlack);
	return bits;
}
