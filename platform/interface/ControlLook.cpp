/*
 * Paints the parts that controls are made of into the caller's view, with colours tinted from the
 * system palette or from a base colour passed in. The class keeps no state: what to draw comes
 * from the flags, and what was drawn stays behind in the view's colours and pen. Faces are filled
 * first and edges stroked over them, so the order of calls inside each method decides which pixels
 * win. DrawButton and DrawPopUpFace hand back their face colour, which a caller can pass on to
 * DrawButtonLabel so that the text matches what lies under it.
 */
#include "ControlLook.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "View.h"

namespace layer {

namespace {

void StrokeShape(BView* view, BRect frame, ControlLook::Shape shape)
{
	switch (shape) {
		case ControlLook::Shape::kRect:
			view->StrokeRect(frame);
			break;
		case ControlLook::Shape::kRoundRect:
			view->StrokeRoundRect(frame, 2, 2);
			break;
		case ControlLook::Shape::kEllipse:
			view->StrokeEllipse(frame);
			break;
	}
}

// The left and top edges in one colour, then the right and bottom ones in the other.
void StrokeBevel(BView* view, BRect frame, rgb_color upperLeft, rgb_color lowerRight)
{
	// The one-argument StrokeLine calls go on from where the pen stopped, so the four lines must
	// keep this order around the frame. The lower right colour comes last and therefore owns the
	// top right and bottom left corner pixels.
	view->SetHighColor(upperLeft);
	view->StrokeLine(frame.LeftBottom(), frame.LeftTop());
	view->StrokeLine(frame.RightTop());
	view->SetHighColor(lowerRight);
	view->StrokeLine(frame.RightBottom());
	view->StrokeLine(frame.LeftBottom());
}

}  // namespace

rgb_color ControlLook::DisabledLabelColor(rgb_color background)
{
	// Derived from the background alone, so labels of different colours look the same once
	// disabled.
	return tint_color(background, B_DISABLED_LABEL_TINT);
}

rgb_color ControlLook::LabelColor(rgb_color color, rgb_color background, uint32 flags)
{
	return (flags & kDisabled) != 0 ? DisabledLabelColor(background) : color;
}

void ControlLook::DrawLabel(BView* view, const char* label, BPoint where, rgb_color color)
{
	view->SetHighColor(color);
	// B_OP_OVER leaves the pixels between the glyphs as they are. Afterwards the mode is set to
	// B_OP_COPY, whatever it was before the call.
	view->SetDrawingMode(B_OP_OVER);
	view->DrawString(label, where);
	view->SetDrawingMode(B_OP_COPY);
}

void ControlLook::DrawFocusMark(BView* view, BRect frame, Shape shape)
{
	view->SetHighUIColor(B_KEYBOARD_NAVIGATION_COLOR);
	StrokeShape(view, frame, shape);
}

void ControlLook::DrawBorder(BView* view, BRect frame, rgb_color base, Border border)
{
	view->SetHighColor(tint_color(base, B_DARKEN_2_TINT));
	switch (border) {
		case Border::kPlain:
			view->StrokeRect(frame);
			break;
		case Border::kEtched:
			// With a frame from 0 to 10, the dark rectangle covers 0 to 9 and the light one 1 to
			// 10. Both stay inside the frame, and the light one wins where they cross because it
			// is drawn second.
			view->StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
			view->SetHighColor(tint_color(base, B_LIGHTEN_2_TINT));
			view->StrokeRect(BRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
			break;
		case Border::kSunken:
			// StrokeBevel sets both of its colours itself, so the dark colour chosen before the
			// switch matters to the other two borders. This one takes up two pixels on each side.
			StrokeBevel(view, frame, tint_color(base, B_DARKEN_2_TINT),
				tint_color(base, B_LIGHTEN_2_TINT));
			view->SetHighColor(tint_color(base, B_DARKEN_3_TINT));
			view->StrokeRect(frame.InsetByCopy(1, 1));
			break;
	}
}

void ControlLook::DrawFramedFace(BView* view, BRect frame, rgb_color face, rgb_color edge)
{
	view->SetHighColor(face);
	// Inset by one because the edge stroke below paints the outermost pixels.
	view->FillRect(frame.InsetByCopy(1, 1));
	view->SetHighColor(edge);
	view->StrokeRect(frame);
}

rgb_color ControlLook::DrawButton(BView* view, BRect bounds, uint32 flags)
{
	rgb_color base = ui_color(B_CONTROL_BACKGROUND_COLOR);
	rgb_color border = ui_color(B_CONTROL_BORDER_COLOR);
	bool pressed = (flags & kPressed) != 0;
	bool enabled = (flags & kDisabled) == 0;
	// A disabled button gets a lighter edge, so its outline fades instead of vanishing.
	rgb_color edge = tint_color(border, enabled ? B_DARKEN_1_TINT : B_LIGHTEN_1_TINT);

	BRect frame = bounds;
	// The ring takes the outer bounds and the button itself moves in by two. Bounds from 0 to 79
	// give a ring at 0 and an edge at 2, with the pixel between them left unpainted.
	if ((flags & kDefault) != 0) {
		view->SetHighColor(edge);
		view->StrokeRoundRect(frame, 4, 4);
		frame.InsetBy(2, 2);
	}
	rgb_color face = pressed ? tint_color(base, B_DARKEN_2_TINT) : base;
	view->SetHighColor(face);
	view->FillRoundRect(frame, 3, 3);
	if (!pressed) {
		// A light top half gives the familiar raised face.
		view->SetHighColor(tint_color(base, B_LIGHTEN_1_TINT));
		// For a frame from 0 to 24 the light part runs from 1 to 12. It must come after the full
		// face and before the edge, which covers its rim.
		view->FillRoundRect(BRect(frame.left + 1, frame.top + 1, frame.right - 1,
			floorf((frame.top + frame.bottom) / 2)), 2, 2);
	}
	view->SetHighColor(edge);
	view->StrokeRoundRect(frame, 3, 3);
	if ((flags & kFocused) != 0)
		DrawFocusMark(view, frame.InsetByCopy(2, 2), Shape::kRoundRect);
	// This is the colour of the lower half; the lighter top half is not reported.
	return face;
}

void ControlLook::DrawButtonLabel(BView* view, const char* label, BRect bounds, rgb_color face,
	rgb_color color, uint32 flags)
{
	// Measures with the view's current font, so that has to be set before the call. Bounds from 0
	// to 24 with ascent 9.3 and descent 2.4 give a line height of 12 and a baseline at (24 - 12) /
	// 2 + 10 = 16. Whole coordinates keep the text on pixel boundaries. A label wider than the
	// bounds sticks out on both sides, as nothing shortens it here.
	font_height height;
	view->GetFontHeight(&height);
	float width = view->StringWidth(label);
	float x = floorf((bounds.left + bounds.right - width) / 2 + 0.5f);
	float y = floorf((bounds.top + bounds.bottom - ceilf(height.ascent + height.descent)) / 2
		+ ceilf(height.ascent));
	if ((flags & kPressed) != 0) {
		x += 1;
		y += 1;
	}
	view->SetLowColor(face);
	DrawLabel(view, label, BPoint(x, y), LabelColor(color, face, flags));
}

void ControlLook::DrawMarkFrame(BView* view, BRect frame, Shape shape, uint32 flags)
{
	rgb_color border = ui_color(B_CONTROL_BORDER_COLOR);
	view->SetHighColor((flags & kPressed) != 0
		? tint_color(ui_color(B_CONTROL_BACKGROUND_COLOR), B_DARKEN_1_TINT)
		: ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	if (shape == Shape::kEllipse)
		view->FillEllipse(frame);
	else
		view->FillRect(frame);
	view->SetHighColor((flags & kDisabled) != 0 ? border : tint_color(border, B_DARKEN_1_TINT));
	if (shape == Shape::kEllipse)
		view->StrokeEllipse(frame);
	else
		view->StrokeRect(frame);
	// The focus mark lies two pixels outside the frame, so the caller must leave that margin free.
	if ((flags & kFocused) != 0)
		DrawFocusMark(view, frame.InsetByCopy(-2, -2), shape);
}

rgb_color ControlLook::MarkColor(uint32 flags)
{
	rgb_color mark = ui_color(B_CONTROL_MARK_COLOR);
	return (flags & kDisabled) != 0 ? tint_color(mark, B_DISABLED_MARK_TINT) : mark;
}

rgb_color ControlLook::DrawPopUpFace(BView* view, BRect frame, rgb_color base, uint32 flags)
{
	rgb_color face = ui_color(B_MENU_BACKGROUND_COLOR);
	view->SetHighColor(face);
	view->FillRect(frame);
	StrokeBevel(view, frame, tint_color(face, B_LIGHTEN_2_TINT), tint_color(face, B_DARKEN_2_TINT));
	// The outline is tinted from the caller's base, not from the menu colour, and sits one pixel
	// outside the frame.
	view->SetHighColor(tint_color(base, B_DARKEN_3_TINT));
	view->StrokeRect(frame.InsetByCopy(-1, -1));
	if ((flags & kFocused) != 0)
		DrawFocusMark(view, frame.InsetByCopy(1, 1), Shape::kRect);
	return face;
}

void ControlLook::DrawTextFieldFrame(BView* view, BRect frame, rgb_color base, uint32 flags)
{
	// Focus takes precedence over disabled. Returning here also leaves out the light lines, which
	// lie one pixel beyond the right and bottom of the frame.
	if ((flags & kFocused) != 0) {
		DrawFocusMark(view, frame, Shape::kRect);
		return;
	}
	view->SetHighColor(tint_color(base, (flags & kDisabled) != 0 ? B_DARKEN_1_TINT
		: B_DARKEN_2_TINT));
	view->StrokeRect(frame);
	view->SetHighColor(tint_color(base, B_LIGHTEN_2_TINT));
	view->StrokeLine(BPoint(frame.left, frame.bottom + 1), BPoint(frame.right + 1, frame.bottom + 1));
	view->StrokeLine(BPoint(frame.right + 1, frame.top), BPoint(frame.right + 1, frame.bottom + 1));
}

rgb_color ControlLook::ScrollArrowColor(rgb_color base, uint32 flags)
{
	return tint_color(base, (flags & kDisabled) != 0 ? B_DARKEN_2_TINT : B_DARKEN_MAX_TINT);
}

}  // namespace layer
