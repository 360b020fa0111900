/*
 * Holds a width and height as floats, with one reserved value that marks a dimension as not set.
 */
#ifndef _SIZE_H
#define _SIZE_H

#include <cmath>

#include "SupportDefs.h"

/* Compared exactly, so any other value counts as set, even -1, the width of a default BRect. */
inline constexpr float B_SIZE_UNSET = -2;
inline constexpr float B_SIZE_UNLIMITED = 1024 * 1024 * 1024;

class BSize {
public:
	float width;
	float height;

	constexpr BSize() : width(B_SIZE_UNSET), height(B_SIZE_UNSET) {}
	constexpr BSize(float width, float height) : width(width), height(height) {}

	float Width() const { return width; }
	float Height() const { return height; }
	void Set(float newWidth, float newHeight) { width = newWidth; height = newHeight; }
	void SetWidth(float newWidth) { width = newWidth; }
	void SetHeight(float newHeight) { height = newHeight; }
	/* Cuts off the fraction: 14.9 gives 14, where BRect::IntegerWidth() rounds up to 15. */
	int32 IntegerWidth() const { return int32(width); }
	int32 IntegerHeight() const { return int32(height); }
	bool IsWidthSet() const { return width != B_SIZE_UNSET; }
	bool IsHeightSet() const { return height != B_SIZE_UNSET; }

	bool operator==(const BSize& other) const
	{
		return width == other.width && height == other.height;
	}
	bool operator!=(const BSize& other) const { return !(*this == other); }
};

#endif
