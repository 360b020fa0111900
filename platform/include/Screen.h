#ifndef _SCREEN_H
#define _SCREEN_H

#include "GraphicsDefs.h"
#include "Rect.h"

class BWindow;

struct screen_id {
	int32 id;
};

inline constexpr screen_id B_MAIN_SCREEN_ID = {0};

// The screen the display shows; the layer knows one.
class BScreen {
public:
	BScreen(screen_id id = B_MAIN_SCREEN_ID);
	BScreen(BWindow* window);

	bool IsValid();
	status_t SetToNext();
	color_space ColorSpace();
	BRect Frame();
	screen_id ID();
};

#endif
