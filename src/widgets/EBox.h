#ifndef E_BOX_H
#define E_BOX_H

#include <memory>

#include "Box.h"

class BBitmap;

// The message the page corner sends to the window: switch between editor and overview.
constexpr uint32 kEBoxFlipMessage = 'OVER';

// The framed background box of the editor and the overview. Its picture has four zones that
// light up under the mouse (in palette index 254) and act as buttons: the pen opens the text
// editor, the clock the time preferences, the sheet the people folder, and the page corner
// posts 'OVER' to the window.
class EBox : public BBox {
public:
	EBox(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_ALL_SIDES,
		uint32 flags = B_WILL_DRAW, border_style border = B_FANCY_BORDER);
	~EBox() override;

	void Draw(BRect updateRect) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseDown(BPoint where) override;

	// Lights one zone (or none, for the empty rectangle); the zone drawn already does nothing.
	virtual void Highlight(BRect zone);
	// The page triangle: down on page 1, up otherwise.
	virtual void ShowTriangle();

	// The zone that holds a point, tested pen, clock, sheet, page corner; the empty
	// rectangle (-1, -1)-(0, 0) for none.
	BRect ZoneAt(BPoint where) const;

	std::unique_ptr<BBitmap> BGimage;
	std::unique_ptr<BBitmap> HiImage;
	BRect peopleRect;
	BRect timeRect;
	BRect seditRect;
	BRect flipRect;
	BRect lastrect;
	BRect updrect;
	BRect hystrect;
	int32 page = 1;
	BPoint xHLpt;
};

#endif
