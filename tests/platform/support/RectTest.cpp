/*
 * Checks the geometry and color value types: rectangles whose right and bottom edges belong to
 * them, points and colors. A table of rectangle pairs drives one parameterized test of
 * containment, intersection and union, and the remaining tests step a single value through a
 * series of changes, so each expectation there builds on the calls before it.
 */
#include <gtest/gtest.h>

#include "GraphicsDefs.h"
#include "Rect.h"

namespace {

TEST(Rect, RightAndBottomAreInclusive)
{
	BRect r(0, 0, 15, 15);
	EXPECT_EQ(r.Width(), 15);
	EXPECT_EQ(r.IntegerWidth(), 15);
	EXPECT_EQ(r.Height(), 15);
	EXPECT_TRUE(r.Contains(BPoint(15, 15)));
	// Half a unit past the inclusive edge at 15 is already outside.
	EXPECT_FALSE(r.Contains(BPoint(15.5f, 0)));
	EXPECT_TRUE(r.Contains(BPoint(0, 0)));
	EXPECT_EQ(BRect(BPoint(10, 20), BSize(15, 5)), BRect(10, 20, 25, 25));
	// The width is 4.5 - 2.2 = 2.3 and the integer width is rounded up to 3.
	EXPECT_EQ(BRect(2.2f, 0, 4.5f, 0).IntegerWidth(), 3);
	EXPECT_EQ(r.Size(), BSize(15, 15));
}

TEST(Rect, DefaultIsInvalidAndValidityFollowsTheEdges)
{
	EXPECT_FALSE(BRect().IsValid());
	// One point wide and high is valid; only a right or bottom edge smaller than its opposite
	// makes a rect invalid.
	EXPECT_TRUE(BRect(3, 3, 3, 3).IsValid());
	EXPECT_FALSE(BRect(4, 0, 3, 10).IsValid());
	EXPECT_FALSE(BRect(0, 4, 10, 3).IsValid());
}

struct PairCase {
	const char* label;
	BRect a;
	BRect b;
	bool intersects;
	bool aContainsB;
	BRect intersection;
	BRect unionRect;
};

class RectPair : public testing::TestWithParam<PairCase> {};

TEST_P(RectPair, IntersectsContainsAndCombines)
{
	const PairCase& c = GetParam();
	EXPECT_EQ(c.a.Intersects(c.b), c.intersects) << c.label;
	// Intersecting must not depend on the order of the two rects, while containing does and is
	// checked one way.
	EXPECT_EQ(c.b.Intersects(c.a), c.intersects) << c.label;
	EXPECT_EQ(c.a.Contains(c.b), c.aContainsB) << c.label;
	EXPECT_EQ(c.a & c.b, c.intersection) << c.label;
	EXPECT_EQ(c.a | c.b, c.unionRect) << c.label;
	// An empty intersection is expressed as an invalid rect, so validity and Intersects have to
	// agree.
	EXPECT_EQ((c.a & c.b).IsValid(), c.intersects) << c.label;
}

// Intersections take the larger left and top and the smaller right and bottom. One pixel apart,
// that gives left 11 and right 10, which is invalid.
const PairCase kPairs[] = {
	{"overlap", BRect(0, 0, 10, 10), BRect(5, 5, 20, 20), true, false, BRect(5, 5, 10, 10),
		BRect(0, 0, 20, 20)},
	{"touching edge counts", BRect(0, 0, 10, 10), BRect(10, 0, 20, 10), true, false,
		BRect(10, 0, 10, 10), BRect(0, 0, 20, 10)},
	{"one pixel apart", BRect(0, 0, 10, 10), BRect(11, 0, 20, 10), false, false,
		BRect(11, 0, 10, 10), BRect(0, 0, 20, 10)},
	{"inside", BRect(0, 0, 10, 10), BRect(2, 2, 8, 8), true, true, BRect(2, 2, 8, 8),
		BRect(0, 0, 10, 10)},
	{"same", BRect(1, 1, 5, 5), BRect(1, 1, 5, 5), true, true, BRect(1, 1, 5, 5),
		BRect(1, 1, 5, 5)},
	{"invalid never meets", BRect(0, 0, 10, 10), BRect(5, 5, 4, 4), false, false,
		BRect(5, 5, 4, 4), BRect(0, 0, 10, 10)},
};

INSTANTIATE_TEST_SUITE_P(Table, RectPair, testing::ValuesIn(kPairs));

TEST(Rect, InsetAndOffsetMoveTheEdges)
{
	BRect r(0, 0, 15, 15);
	r.InsetBy(2, 3);
	EXPECT_EQ(r, BRect(2, 3, 13, 12));
	r.OffsetBy(10, 20);
	EXPECT_EQ(r, BRect(12, 23, 23, 32));
	r.OffsetTo(BPoint(0, 0));
	EXPECT_EQ(r, BRect(0, 0, 11, 9));
	EXPECT_EQ(r.InsetByCopy(-1, -1), BRect(-1, -1, 12, 10));
	EXPECT_EQ(r, BRect(0, 0, 11, 9));
	// Unlike the Copy form this changes r itself, so the next line starts from (1, 1, 10, 8) and
	// keeps its width of 9 and height of 7.
	EXPECT_EQ(r.InsetBySelf(BPoint(1, 1)), BRect(1, 1, 10, 8));
	EXPECT_EQ(r.OffsetToCopy(5, 5), BRect(5, 5, 14, 12));
	// Insetting past the middle leaves an invalid rect.
	EXPECT_FALSE(BRect(0, 0, 4, 4).InsetByCopy(3, 3).IsValid());
}

TEST(Rect, CornersGetAndSet)
{
	BRect r(1, 2, 3, 4);
	EXPECT_EQ(r.LeftTop(), BPoint(1, 2));
	EXPECT_EQ(r.RightBottom(), BPoint(3, 4));
	EXPECT_EQ(r.LeftBottom(), BPoint(1, 4));
	EXPECT_EQ(r.RightTop(), BPoint(3, 2));
	r.SetLeftTop(BPoint(0, 0));
	r.SetRightBottom(BPoint(9, 9));
	EXPECT_EQ(r, BRect(0, 0, 9, 9));
	// A corner sets just its two edges: this one moves left and bottom, the next right and top.
	r.SetLeftBottom(BPoint(-1, 10));
	r.SetRightTop(BPoint(11, -2));
	EXPECT_EQ(r, BRect(-1, -2, 11, 10));
}

TEST(Point, ArithmeticAndConstrain)
{
	BPoint p(3, 4);
	EXPECT_EQ(p + BPoint(1, 1), BPoint(4, 5));
	EXPECT_EQ(p - BPoint(1, 1), BPoint(2, 3));
	EXPECT_EQ(-p, BPoint(-3, -4));
	p.ConstrainTo(BRect(0, 0, 2, 10));
	EXPECT_EQ(p, BPoint(2, 4));
	// Each coordinate is clamped separately; 2 and 4 are both below 5, so the point lands on the
	// corner.
	p.ConstrainTo(BRect(5, 5, 6, 6));
	EXPECT_EQ(p, BPoint(5, 5));
}

TEST(Color, MakeColorAndCompare)
{
	rgb_color c = make_color(10, 10, 250);
	EXPECT_EQ(c.alpha, 255);
	EXPECT_EQ(c, make_color(10, 10, 250, 255));
	EXPECT_NE(c, make_color(10, 10, 250, 0));
	rgb_color d;
	d.set_to(1, 2, 3);
	EXPECT_EQ(d, make_color(1, 2, 3));
	EXPECT_TRUE(make_color(255, 255, 255).IsLight());
	EXPECT_TRUE(make_color(0, 0, 0).IsDark());
	EXPECT_NE(B_SOLID_HIGH, B_SOLID_LOW);
	EXPECT_EQ(B_MIXED_COLORS.data[0], 0xaa);
}

}  // namespace
