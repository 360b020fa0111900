#ifndef _REGION_H
#define _REGION_H

#include <vector>

#include "Rect.h"
#include "SupportDefs.h"

// An integer pixel rectangle, inclusive on all sides.
#ifndef _CLIPPING_RECT_DEFINED
#define _CLIPPING_RECT_DEFINED
struct clipping_rect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};
#endif

// A set of pixels kept as disjoint inclusive rectangles. A BRect becomes the pixels from
// floor(left) to floor(right), as the painter fills it.
class BRegion {
public:
	BRegion();
	BRegion(const BRegion& other);
	BRegion(const BRect rect);
	~BRegion();

	BRegion& operator=(const BRegion& other);
	bool operator==(const BRegion& other) const;

	void Set(BRect rect);
	void Set(clipping_rect rect);
	void MakeEmpty();

	BRect Frame() const;
	clipping_rect FrameInt() const;
	int32 CountRects() const;
	BRect RectAt(int32 index) const;
	clipping_rect RectAtInt(int32 index) const;

	bool Intersects(BRect rect) const;
	bool Intersects(clipping_rect rect) const;
	bool Contains(BPoint point) const;
	bool Contains(int32 x, int32 y) const;

	void OffsetBy(const BPoint& point);
	void OffsetBy(int32 x, int32 y);

	void Include(BRect rect);
	void Include(clipping_rect rect);
	void Include(const BRegion* region);

	void Exclude(BRect rect);
	void Exclude(clipping_rect rect);
	void Exclude(const BRegion* region);

	void IntersectWith(const BRegion* region);
	void IntersectWith(BRect rect);

	void PrintToStream() const;

private:
	std::vector<clipping_rect> fRects;
};

#endif
