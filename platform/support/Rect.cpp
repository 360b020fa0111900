/*
 * Prints a rectangle's four edges to standard output, one decimal each.
 */
#include "Rect.h"

#include <cstdio>

void BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}
