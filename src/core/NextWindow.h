#ifndef NEXT_WINDOW_H
#define NEXT_WINDOW_H

#include "Rect.h"
#include "SupportDefs.h"

class BList;
class BWindow;

// The next-events window's frame before it is sized to its content.
extern BRect next24rect;

// Shows the alarms of `list` (EvCLink records, normally those of AllEventInAlert) as tiles,
// soonest first counted from nowSecs (the current second of the day): "!" for later today,
// ">" for a time of day already past (tomorrow). Sorts the list in place and marks the
// records shown; the list and its records stay with the caller and must outlive the window.
// A null list gives no window.
BWindow* ShowNextWindow(BList* list, unsigned long nowSecs);

#endif
