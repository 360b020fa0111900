/*
 * Checks that region operations keep exactly the right pixels, however the region splits itself
 * into rectangles. Area and Disjoint are used together: the summed rectangle sizes equal the pixel
 * count only when no two rectangles overlap. One test runs a table of small operations with known
 * results, another compares a long mixed sequence with a plain pixel map, and the last covers a
 * region combined with itself and arguments at the limits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Region.h"

namespace {

int64 Area(const BRegion& region)
{
	int64 area = 0;
	for (int32 i = 0; i < region.CountRects(); i++) {
		clipping_rect r = region.RectAtInt(i);
		// Edges are included, hence the added ones. Widening the first factor makes the product 64
		// bits wide.
		area += int64(r.right - r.left + 1) * (r.bottom - r.top + 1);
	}
	return area;
}

// The rectangles never overlap, so each pixel is painted once when a region is filled.
bool Disjoint(const BRegion& region)
{
	for (int32 i = 0; i < region.CountRects(); i++) {
		for (int32 j = i + 1; j < region.CountRects(); j++) {
			clipping_rect a = region.RectAtInt(i);
			clipping_rect b = region.RectAtInt(j);
			// Two rectangles overlap when their spans meet on both axes. As edges are included, 0
			// to 4 beside 5 to 9 is no overlap.
			if (a.left <= b.right && b.left <= a.right && a.top <= b.bottom
				&& b.top <= a.bottom)
				return false;
		}
	}
	return true;
}

// The frame is compared only when the area is not zero.
struct RegionCase {
	const char* name;
	std::function<void(BRegion&)> build;
	int64 area;
	BRect frame;
	std::vector<std::pair<BPoint, bool>> probes;
};

TEST(RegionTest, OperationsKeepExactPixels)
{
	const std::vector<RegionCase> cases = {
		{"set", [](BRegion& r) { r.Set(BRect(0, 0, 15, 15)); }, 256, BRect(0, 0, 15, 15),
			{{BPoint(0, 0), true}, {BPoint(15, 15), true}, {BPoint(16, 15), false}}},
		{"include overlapping",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Include(BRect(5, 5, 14, 14));
			},
			100 + 100 - 25, BRect(0, 0, 14, 14),
			{{BPoint(12, 12), true}, {BPoint(12, 2), false}, {BPoint(2, 12), false}}},
		{"include inside adds nothing",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Include(BRect(2, 2, 3, 3));
			},
			100, BRect(0, 0, 9, 9), {}},
		{"exclude a hole",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Exclude(BRect(3, 3, 6, 6));
			},
			100 - 16, BRect(0, 0, 9, 9),
			{{BPoint(3, 3), false}, {BPoint(6, 6), false}, {BPoint(2, 3), true},
				{BPoint(7, 6), true}, {BPoint(5, 2), true}}},
		{"exclude everything",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Exclude(BRect(-5, -5, 20, 20));
			},
			0, BRect(), {{BPoint(5, 5), false}}},
		{"intersect",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Include(BRect(20, 0, 29, 9));
				// The band covers columns 5 to 24 in two rows. It keeps 5 to 9 of the first square
				// and 20 to 24 of the second, and the gap between them must stay empty.
				BRegion band(BRect(5, 4, 24, 5));
				r.IntersectWith(&band);
			},
			2 * 5 + 2 * 5, BRect(5, 4, 24, 5),
			{{BPoint(5, 4), true}, {BPoint(12, 4), false}, {BPoint(24, 5), true}}},
		{"offset",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 1, 1));
				r.OffsetBy(10, 20);
			},
			4, BRect(10, 20, 11, 21), {{BPoint(10, 20), true}, {BPoint(0, 0), false}}},
		{"fractional rects take the pixels the painter fills",
			[](BRegion& r) { r.Set(BRect(0.5, 0.5, 3.5, 3.5)); }, 16, BRect(0, 0, 3, 3),
			{{BPoint(3.9, 3.9), true}, {BPoint(4, 4), false}}},
		{"invalid rect is empty", [](BRegion& r) { r.Set(BRect(5, 5, 4, 4)); }, 0, BRect(),
			{}},
	};
	for (const RegionCase& c : cases) {
		SCOPED_TRACE(c.name);
		BRegion region;
		c.build(region);
		EXPECT_EQ(Area(region), c.area);
		EXPECT_TRUE(Disjoint(region));
		// An empty region must hold no rectangles at all, not one of zero size.
		if (c.area == 0) {
			EXPECT_FALSE(region.Frame().IsValid());
			EXPECT_EQ(region.CountRects(), 0);
		} else {
			EXPECT_EQ(region.Frame(), c.frame);
		}
		for (const auto& [point, inside] : c.probes)
			EXPECT_EQ(region.Contains(point), inside) << point.x << "," << point.y;
	}
}

TEST(RegionTest, ManyOperationsAgreeWithAPixelMap)
{
	// A pixel map large enough for every rectangle, kept alongside, checks a longer mix of operations.
	bool map[50][50] = {};
	BRegion region;
	// Applies one operation to both the map and the region: 0 adds the rectangle, anything else
	// passed here removes it.
	auto apply = [&](BRect r, int op) {
		for (int y = int(r.top); y <= int(r.bottom); y++) {
			for (int x = int(r.left); x <= int(r.right); x++) {
				if (x < 0 || y < 0 || x >= 50 || y >= 50)
					continue;
				if (op == 0)
					map[y][x] = true;
				else if (op == 1)
					map[y][x] = false;
			}
		}
		if (op == 0)
			region.Include(r);
		else
			region.Exclude(r);
	};
	// A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
	uint32 seed = 12345;
	auto next = [&seed](int n) {
		seed = seed * 1103515245 + 12345;
		// The upper bits are used because the low bits of such a generator repeat after a few
		// steps.
		return int((seed >> 16) % uint32(n));
	};
	for (int i = 0; i < 60; i++) {
		int x = next(36), y = next(36);
		// The far edge is at most 35 + 11 = 46, inside the map. About one operation in three
		// removes pixels.
		apply(BRect(x, y, x + next(12), y + next(12)), next(3) == 0 ? 1 : 0);
	}
	int64 pixels = 0;
	for (int y = 0; y < 50; y++) {
		for (int x = 0; x < 50; x++) {
			EXPECT_EQ(region.Contains(x, y), map[y][x]) << x << "," << y;
			pixels += map[y][x] ? 1 : 0;
		}
	}
	EXPECT_TRUE(Disjoint(region));
	EXPECT_EQ(Area(region), pixels);
	BRegion copy(region);
	EXPECT_TRUE(copy == region);
	copy.Exclude(BRect(0, 0, 0, 0));
	copy.Include(BRect(0, 0, 0, 0));
	// Taking out a pixel and putting it back may split the rectangles differently, yet the regions
	// must compare equal. If (0, 0) was not set before, the copy has gained a pixel and equality
	// is not required.
	EXPECT_TRUE(copy == region || !map[0][0]);
}

TEST(RegionTest, SelfOperationsAreSafe)
{
	BRegion region(BRect(0, 0, 9, 9));
	// The argument is the object being changed, so its rectangles must not be altered while they
	// are still being read.
	region.Include(&region);
	EXPECT_EQ(Area(region), 100);
	region.IntersectWith(&region);
	EXPECT_EQ(Area(region), 100);
	region.Exclude(&region);
	EXPECT_EQ(Area(region), 0);
	// The cast selects the overload that takes a region pointer. Null adds nothing, so the region
	// stays empty.
	region.Include(static_cast<const BRegion*>(nullptr));
	EXPECT_TRUE(region.Intersects(BRect(0, 0, 1, 1)) == false);
	region.Set(BRect(0, 0, 9, 9));
	// One shared corner pixel is enough to intersect, while column 10 merely touches the edge at
	// 9.
	EXPECT_TRUE(region.Intersects(BRect(9, 9, 20, 20)));
	EXPECT_FALSE(region.Intersects(BRect(10, 0, 20, 20)));
	// An index past the last rectangle gives a default BRect.
	EXPECT_EQ(region.RectAt(5), BRect());
}

}  // namespace
