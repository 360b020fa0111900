#ifndef _LAYER_CONTROL_LOOK_H
#define _LAYER_CONTROL_LOOK_H

#include "GraphicsDefs.h"
#include "Point.h"
#include "Rect.h"

class BView;

namespace layer {

// How the controls look. Every control draws its frames, faces, marks, focus marks and
// labels through here, so that a pressed button or a focused field looks the same everywhere.
// Each call leaves the view's high colour at what it last drew with.
class ControlLook {
public:
	// What a control shows, combined with |.
	enum {
		kPressed = 1 << 0,
		kDisabled = 1 << 1,
		kFocused = 1 << 2,  // the control draws its focus mark
		kDefault = 1 << 3,  // the window's default button
	};

	enum class Shape { kRect, kRoundRect, kEllipse };
	// Plain: one dark line. Etched: a groove (dark, then light one pixel in). Sunken: dark
	// upper left, light lower right and a darker line inside.
	enum class Border { kPlain, kEtched, kSunken };

	static rgb_color DisabledLabelColor(rgb_color background);
	static rgb_color LabelColor(rgb_color color, rgb_color background, uint32 flags);
	// Text drawn over what is there, its baseline at `where`.
	static void DrawLabel(BView* view, const char* label, BPoint where, rgb_color color);

	static void DrawFocusMark(BView* view, BRect frame, Shape shape);
	static void DrawBorder(BView* view, BRect frame, rgb_color base, Border border);
	// A face filled inside a one-pixel edge.
	static void DrawFramedFace(BView* view, BRect frame, rgb_color face, rgb_color edge);

	// A push button's ring (when default), face, edge and focus mark; returns the face colour.
	static rgb_color DrawButton(BView* view, BRect bounds, uint32 flags);
	// The label centred on a button's face, a pixel lower right while pressed.
	static void DrawButtonLabel(BView* view, const char* label, BRect bounds, rgb_color face,
		rgb_color color, uint32 flags);

	// The box or circle of a check box or radio button and its focus mark, not the mark.
	static void DrawMarkFrame(BView* view, BRect frame, Shape shape, uint32 flags);
	static rgb_color MarkColor(uint32 flags);

	// A pop-up button's raised face, its outline and focus mark; returns the face colour.
	static rgb_color DrawPopUpFace(BView* view, BRect frame, rgb_color base, uint32 flags);
	// The edge of a text field; a focused field shows the navigation colour instead.
	static void DrawTextFieldFrame(BView* view, BRect frame, rgb_color base, uint32 flags);

	static rgb_color ScrollArrowColor(rgb_color base, uint32 flags);
};

}  // namespace layer

#endif
