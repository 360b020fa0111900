/*
 * Holds four float edges and does plain arithmetic on them. No constructor or setter checks or
 * reorders the edges, so an operation can leave the rect invalid and IsValid() has to be asked.
 * Moving and insetting come in three shapes that all end in InsetBy(float, float) or
 * OffsetBy(float, float): the plain form changes the rect, Self also returns it for chaining, Copy
 * works on a copy.
 */
#ifndef _RECT_H
#define _RECT_H

#include <algorithm>
#include <cmath>

#include "Point.h"
#include "Size.h"

// Right and bottom are inclusive: BRect(0, 0, 15, 15) covers 16 x 16 pixels and its
// Width() is 15. A rect is valid while left <= right and top <= bottom.
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	// Right and bottom of -1 make a new rect invalid, so Intersects() and Contains() answer false
	// until it is set.
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}
	// The size is a distance between edges: BPoint(10, 10) with BSize(15, 15) ends at 25. An unset
	// BSize gives an invalid rect.
	constexpr BRect(BPoint leftTop, BSize size)
		: left(leftTop.x), top(leftTop.y), right(leftTop.x + size.width),
		  bottom(leftTop.y + size.height) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }
	void PrintToStream() const;

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	// These four move one corner while the opposite one stays, so they resize the rect; OffsetTo()
	// moves it whole.
	void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
	void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }
	void SetLeftBottom(BPoint p) { left = p.x; bottom = p.y; }
	void SetRightTop(BPoint p) { right = p.x; top = p.y; }

	void InsetBy(BPoint d) { InsetBy(d.x, d.y); }
	// Both sides move, so the width shrinks by twice dx: (0, 0, 15, 15) inset by 2 is (2, 2, 13,
	// 13). Negative values grow the rect.
	void InsetBy(float dx, float dy) { left += dx; top += dy; right -= dx; bottom -= dy; }
	void OffsetBy(BPoint d) { OffsetBy(d.x, d.y); }
	void OffsetBy(float dx, float dy) { left += dx; top += dy; right += dx; bottom += dy; }
	void OffsetTo(BPoint p) { OffsetTo(p.x, p.y); }
	void OffsetTo(float x, float y) { OffsetBy(x - left, y - top); }

	BRect& InsetBySelf(BPoint d) { InsetBy(d); return *this; }
	BRect& InsetBySelf(float dx, float dy) { InsetBy(dx, dy); return *this; }
	BRect InsetByCopy(BPoint d) const { BRect r(*this); r.InsetBy(d); return r; }
	BRect InsetByCopy(float dx, float dy) const { BRect r(*this); r.InsetBy(dx, dy); return r; }
	BRect& OffsetBySelf(BPoint d) { OffsetBy(d); return *this; }
	BRect& OffsetBySelf(float dx, float dy) { OffsetBy(dx, dy); return *this; }
	BRect OffsetByCopy(BPoint d) const { BRect r(*this); r.OffsetBy(d); return r; }
	BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); r.OffsetBy(dx, dy); return r; }
	BRect& OffsetToSelf(BPoint p) { OffsetTo(p); return *this; }
	BRect& OffsetToSelf(float x, float y) { OffsetTo(x, y); return *this; }
	BRect OffsetToCopy(BPoint p) const { BRect r(*this); r.OffsetTo(p); return r; }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); r.OffsetTo(x, y); return r; }

	bool operator==(const BRect& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
	bool operator!=(const BRect& o) const { return !(*this == o); }

	// Intersection (invalid when the two do not meet) and the smallest rect holding both.
	BRect operator&(const BRect& o) const
	{
		return BRect(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
			std::min(bottom, o.bottom));
	}
	BRect operator|(const BRect& o) const
	{
		return BRect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
			std::max(bottom, o.bottom));
	}

	bool IsValid() const { return left <= right && top <= bottom; }
	float Width() const { return right - left; }
	// Rounds up, so a width of 14.2 gives 15.
	int32 IntegerWidth() const { return int32(std::ceil(right - left)); }
	float Height() const { return bottom - top; }
	int32 IntegerHeight() const { return int32(std::ceil(bottom - top)); }
	BSize Size() const { return BSize(Width(), Height()); }

	bool Intersects(BRect o) const
	{
		if (!IsValid() || !o.IsValid())
			return false;
		// Edges are inclusive, so two rects that share only an edge still intersect.
		return !(o.left > right || o.right < left || o.top > bottom || o.bottom < top);
	}
	bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	bool Contains(BRect o) const
	{
		return IsValid() && o.IsValid() && o.left >= left && o.right <= right && o.top >= top
			&& o.bottom <= bottom;
	}
};

#endif
