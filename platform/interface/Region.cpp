/*
 * Keeps a set of pixels as a list of integer rectangles whose edges all belong to them, so one
 * from 3 to 3 is a single pixel wide. Include() adds only what is not yet covered, Exclude() cuts
 * each rectangle around the hole, and IntersectWith() keeps the overlaps of pairs, so the
 * rectangles stay disjoint. The same pixels may be split in different ways, so neither the count
 * nor the order of rectangles identifies a region. Versions that take floats round down and pass
 * on to the integer ones.
 */
#include "Region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

clipping_rect ToClip(BRect rect)
{
	// Rounding down differs from a cast below zero: -0.5 becomes -1, not 0.
	return clipping_rect{int32(std::floor(rect.left)), int32(std::floor(rect.top)),
		int32(std::floor(rect.right)), int32(std::floor(rect.bottom))};
}

BRect ToRect(const clipping_rect& r)
{
	return BRect(r.left, r.top, r.right, r.bottom);
}

bool IsValid(const clipping_rect& r)
{
	return r.left <= r.right && r.top <= r.bottom;
}

clipping_rect Intersection(const clipping_rect& a, const clipping_rect& b)
{
	// Rectangles that do not meet give an inverted result, which IsValid() rejects: 0 to 4 and 6
	// to 9 give left 6 and right 4.
	return clipping_rect{std::max(a.left, b.left), std::max(a.top, b.top),
		std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The parts of `from` outside `cut` (at most four), appended to `out`.
void Subtract(const clipping_rect& from, const clipping_rect& cut,
	std::vector<clipping_rect>& out)
{
	clipping_rect inter = Intersection(from, cut);
	if (!IsValid(inter)) {
		out.push_back(from);
		return;
	}
	// The strips above and below take the full width, those at the sides only the height of the
	// overlap, so no pixel comes out twice. Cutting (3, 3, 5, 5) from (0, 0, 9, 9) gives (0, 0, 9,
	// 2), (0, 6, 9, 9), (0, 3, 2, 5) and (6, 3, 9, 5).
	if (from.top < inter.top)
		out.push_back({from.left, from.top, from.right, inter.top - 1});
	if (inter.bottom < from.bottom)
		out.push_back({from.left, inter.bottom + 1, from.right, from.bottom});
	if (from.left < inter.left)
		out.push_back({from.left, inter.top, inter.left - 1, inter.bottom});
	if (inter.right < from.right)
		out.push_back({inter.right + 1, inter.top, from.right, inter.bottom});
}

}  // namespace

BRegion::BRegion() = default;
BRegion::BRegion(const BRegion& other) = default;
BRegion::BRegion(const BRect rect)
{
	Set(rect);
}
BRegion::~BRegion() = default;

BRegion& BRegion::operator=(const BRegion& other) = default;

bool BRegion::operator==(const BRegion& other) const
{
	// Same pixels, whatever the split into rectangles.
	BRegion a(*this);
	// Nothing left here only shows that this region lies within the other; the second subtraction
	// is needed to rule out a mere subset.
	a.Exclude(&other);
	if (a.CountRects() != 0)
		return false;
	BRegion b(other);
	b.Exclude(this);
	return b.CountRects() == 0;
}

void BRegion::Set(BRect rect)
{
	Set(ToClip(rect));
}

void BRegion::Set(clipping_rect rect)
{
	fRects.clear();
	// An inverted rectangle leaves the region empty.
	if (IsValid(rect))
		fRects.push_back(rect);
}

void BRegion::MakeEmpty()
{
	fRects.clear();
}

BRect BRegion::Frame() const
{
	if (fRects.empty())
		return BRect();
	return ToRect(FrameInt());
}

clipping_rect BRegion::FrameInt() const
{
	// With right below left this is an empty rectangle, not the pixel at (0, 0).
	if (fRects.empty())
		return clipping_rect{0, 0, -1, -1};
	clipping_rect f = fRects[0];
	for (const clipping_rect& r : fRects) {
		f.left = std::min(f.left, r.left);
		f.top = std::min(f.top, r.top);
		f.right = std::max(f.right, r.right);
		f.bottom = std::max(f.bottom, r.bottom);
	}
	return f;
}

int32 BRegion::CountRects() const
{
	return int32(fRects.size());
}

BRect BRegion::RectAt(int32 index) const
{
	if (index < 0 || index >= CountRects())
		return BRect();
	return ToRect(fRects[index]);
}

clipping_rect BRegion::RectAtInt(int32 index) const
{
	if (index < 0 || index >= CountRects())
		return clipping_rect{0, 0, -1, -1};
	return fRects[index];
}

bool BRegion::Intersects(BRect rect) const
{
	return Intersects(ToClip(rect));
}

bool BRegion::Intersects(clipping_rect rect) const
{
	for (const clipping_rect& r : fRects) {
		if (IsValid(Intersection(r, rect)))
			return true;
	}
	return false;
}

bool BRegion::Contains(BPoint point) const
{
	return Contains(int32(std::floor(point.x)), int32(std::floor(point.y)));
}

bool BRegion::Contains(int32 x, int32 y) const
{
	for (const clipping_rect& r : fRects) {
		if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
			return true;
	}
	return false;
}

void BRegion::OffsetBy(const BPoint& point)
{
	OffsetBy(int32(std::floor(point.x)), int32(std::floor(point.y)));
}

void BRegion::OffsetBy(int32 x, int32 y)
{
	for (clipping_rect& r : fRects) {
		r.left += x;
		r.right += x;
		r.top += y;
		r.bottom += y;
	}
}

void BRegion::Include(BRect rect)
{
	Include(ToClip(rect));
}

void BRegion::Include(clipping_rect rect)
{
	if (!IsValid(rect))
		return;
	// Only the part not yet covered is added, so the rectangles stay disjoint.
	std::vector<clipping_rect> pieces{rect};
	// Each rectangle held cuts the pieces further: including (0, 0, 9, 9) when (0, 0, 4, 9) is
	// held adds only (5, 0, 9, 9).
	for (const clipping_rect& existing : fRects) {
		std::vector<clipping_rect> next;
		for (const clipping_rect& piece : pieces)
			Subtract(piece, existing, next);
		pieces.swap(next);
		if (pieces.empty())
			return;
	}
	fRects.insert(fRects.end(), pieces.begin(), pieces.end());
}

void BRegion::Include(const BRegion* region)
{
	if (region == nullptr || region == this)
		return;
	for (const clipping_rect& r : region->fRects)
		Include(r);
}

void BRegion::Exclude(BRect rect)
{
	Exclude(ToClip(rect));
}

void BRegion::Exclude(clipping_rect rect)
{
	if (!IsValid(rect))
		return;
	std::vector<clipping_rect> next;
	next.reserve(fRects.size() + 4);
	for (const clipping_rect& r : fRects)
		Subtract(r, rect, next);
	fRects.swap(next);
}

void BRegion::Exclude(const BRegion* region)
{
	if (region == nullptr)
		return;
	// Handled apart because Exclude(r) replaces fRects, the very list the loop below would be
	// walking.
	if (region == this) {
		MakeEmpty();
		return;
	}
	for (const clipping_rect& r : region->fRects)
		Exclude(r);
}

void BRegion::IntersectWith(const BRegion* region)
{
	// A null region leaves this one as it is rather than emptying it.
	if (region == nullptr || region == this)
		return;
	std::vector<clipping_rect> next;
	for (const clipping_rect& a : fRects) {
		// Each list is disjoint in itself, so the overlaps of their pairs are disjoint too and
		// need no further cutting.
		for (const clipping_rect& b : region->fRects) {
			clipping_rect inter = Intersection(a, b);
			if (IsValid(inter))
				next.push_back(inter);
		}
	}
	fRects.swap(next);
}

void BRegion::IntersectWith(BRect rect)
{
	BRegion other(rect);
	IntersectWith(&other);
}

void BRegion::PrintToStream() const
{
	clipping_rect f = FrameInt();
	printf("BRegion: %d rects, frame (%d, %d, %d, %d)\n", int(fRects.size()), int(f.left),
		int(f.top), int(f.right), int(f.bottom));
	for (const clipping_rect& r : fRects)
		printf("  (%d, %d, %d, %d)\n", int(r.left), int(r.top), int(r.right), int(r.bottom));
}
