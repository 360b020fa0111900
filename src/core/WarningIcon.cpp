#include "WarningIcon.h"

#include <array>
#include <cmath>

namespace {

// Indices of the layer's palette.
constexpr uint8 kTransparent = 255;
constexpr uint8 kBlack = 0;
constexpr uint8 kYellow = 248;     // 255, 255, 0
constexpr uint8 kDarkYellow = 218; // 192, 192, 0: the lower edge's shade

// A yellow triangle with a black rim and a black exclamation mark, drawn on a grid of
// `size` pixels by sampling pixel centres.
template <size_t N>
std::array<uint8, N * N> Draw()
{
	std::array<uint8, N * N> pixels;
	const double size = double(N);
	const double apexX = size / 2.0, apexY = size * 0.06;
	const double baseY = size * 0.94, leftX = size * 0.03, rightX = size * 0.97;
	const double rim = N >= 32 ? 1.6 : 1.0;
	for (size_t y = 0; y < N; y++) {
		for (size_t x = 0; x < N; x++) {
			const double px = x + 0.5, py = y + 0.5;
			uint8 index = kTransparent;
			if (py >= apexY && py <= baseY) {
				// Half width of the triangle at this height.
				const double t = (py - apexY) / (baseY - apexY);
				const double half = t * (rightX - leftX) / 2.0;
				const double dx = std::fabs(px - apexX);
				if (dx <= half) {
					const double slope = (rightX - leftX) / 2.0 / (baseY - apexY);
					const double edgeDistance = (half - dx) / std::sqrt(1.0 + slope * slope);
					if (edgeDistance < rim || baseY - py < rim)
						index = kBlack;
					else
						index = py > baseY - rim * 2.2 ? kDarkYellow : kYellow;
				}
			}
			const double barHalf = N >= 32 ? 1.6 : 1.0;
			if (std::fabs(px - apexX) <= barHalf) {
				if (py >= size * 0.34 && py <= size * 0.66)
					index = kBlack;
				else if (py >= size * 0.74 && py <= size * 0.74 + barHalf * 2.0)
					index = kBlack;
			}
			pixels[y * N + x] = index;
		}
	}
	return pixels;
}

const auto kLarge = Draw<32>();
const auto kMini = Draw<16>();

}  // namespace

const uint8* WarningIconLarge()
{
	return kLarge.data();
}

const uint8* WarningIconMini()
{
	return kMini.data();
}
