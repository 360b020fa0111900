#ifndef TERMIN_VIEW_H
#define TERMIN_VIEW_H

#include "View.h"

class EvCLink;

// One event on screen, a tile: the group letter, the time and the file name. Next-window
// tiles (d_rects) add the location; chart tiles mark the event's days. A click opens the
// event. The record is not owned and must outlive the tile.
class TerminView : public BView {
public:
	TerminView(BRect frame, const char* name, long d_anz, EvCLink* record, bool d_rects,
		uint32 resizingMode, uint32 flags);
	virtual ~TerminView();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	EvCLink* termptr;
	bool d_rects;
	bool its_me;
	int32 d_anz;

private:
	void DrawDayMarks();
	void FillDayCell(int column, float dayWidth);
};

#endif
