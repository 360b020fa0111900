#ifndef _LAYER_PAINTER_H
#define _LAYER_PAINTER_H

#include "Font.h"
#include "GraphicsDefs.h"
#include "Point.h"
#include "Rect.h"
#include "Region.h"
#include "SupportDefs.h"

class BBitmap;

// Draws into a 32-bit B, G, R, A pixel buffer that someone else owns (a BBitmap in B_RGB32 or
// B_RGBA32, or raw memory). Coordinates are given in a local space that SetOrigin moves onto
// the buffer; integer coordinates name pixel centres and rectangles are inclusive, so
// FillRect(BRect(0, 0, 15, 15)) fills 16 x 16 pixels and a pen-size-1 StrokeRect draws on
// the rectangle's edge pixels; wider pens straddle the line, the odd pixel going right and
// down. Fractional coordinates are floored. Drawing is clipped to the buffer and to the
// clipping region (in buffer pixels). Shapes are not anti-aliased; text is, and its edges
// blend with what is already there (not with the low colour), so text drawn twice at an
// offset keeps both layers. Pixel (0, 0) is the buffer's first pixel, whatever the
// bitmap's bounds. A painter is used by one thread at a time; any number of painters may
// draw at once.
class Painter {
public:
	Painter();
	explicit Painter(BBitmap* target);
	Painter(void* bits, int32 width, int32 height, int32 bytesPerRow);

	// A B_RGB32 or B_RGBA32 bitmap; any other target leaves the painter detached (IsValid false).
	void Attach(BBitmap* target);
	void Attach(void* bits, int32 width, int32 height, int32 bytesPerRow);
	bool IsValid() const;
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }

	// Local point p lands on buffer point p + origin.
	void SetOrigin(BPoint origin);
	BPoint Origin() const { return fOrigin; }

	// In buffer pixels; nullptr clips to the buffer only. The region is copied.
	void SetClipping(const BRegion* region);
	void ClearClipping();
	const BRegion* Clipping() const;

	void SetHighColor(rgb_color color) { fHighColor = color; }
	rgb_color HighColor() const { return fHighColor; }
	void SetLowColor(rgb_color color) { fLowColor = color; }
	rgb_color LowColor() const { return fLowColor; }
	void SetPenSize(float size);
	float PenSize() const { return fPenSize; }
	// B_OP_COPY, B_OP_OVER, B_OP_ERASE, B_OP_INVERT, B_OP_ADD, B_OP_SUBTRACT, B_OP_BLEND,
	// B_OP_MIN, B_OP_MAX, B_OP_ALPHA (with the high colour's alpha); others draw as B_OP_COPY.
	void SetDrawingMode(drawing_mode mode) { fMode = mode; }
	drawing_mode DrawingMode() const { return fMode; }
	// For B_OP_ALPHA: B_CONSTANT_ALPHA takes the high colour's alpha for bitmaps too;
	// B_PIXEL_ALPHA (the default) takes each bitmap pixel's own. Shapes and text always use
	// the high colour's alpha.
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	source_alpha SourceAlpha() const { return fSourceAlpha; }
	alpha_function AlphaFunction() const { return fAlphaFunction; }
	void SetFont(const BFont& font) { fFont = font; }
	const BFont& Font() const { return fFont; }

	void StrokeLine(BPoint start, BPoint end, const pattern& p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillRegion(const BRegion& region, const pattern& p = B_SOLID_HIGH);
	void InvertRect(BRect rect);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius,
		const pattern& p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius,
		const pattern& p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint a, BPoint b, BPoint c, const pattern& p = B_SOLID_HIGH);
	void FillTriangle(BPoint a, BPoint b, BPoint c, const pattern& p = B_SOLID_HIGH);
	void FillTriangle(BPoint a, BPoint b, BPoint c, BRect bounds,
		const pattern& p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	// Angles in degrees, counter-clockwise from three o'clock.
	void StrokeArc(BRect rect, float startAngle, float arcAngle,
		const pattern& p = B_SOLID_HIGH);
	void FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
		const pattern& p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* points, int32 count, const pattern& p = B_SOLID_HIGH);

	// Scales the source rectangle of the bitmap (B_CMAP8, B_GRAY8, B_RGB32 or B_RGBA32) onto
	// the destination rectangle, nearest pixel. B_OP_OVER skips index 255 and
	// B_TRANSPARENT_COLOR pixels; B_OP_ALPHA blends B_RGBA32 pixels by their alpha.
	void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);

	// UTF-8 text with its baseline starting at `where`, in the current font and high colour.
	// Returns the point where the next character would start.
	BPoint DrawString(const char* string, int32 length, BPoint where,
		const escapement_delta* delta = nullptr);
	BPoint DrawString(const char* string, BPoint where);

private:
	struct Span;
	class SpanList;

	void _Paint(SpanList& spans, const pattern& p);
	void _PaintSpan(int32 y, int32 x0, int32 x1, const pattern& p);
	void _BlendPixel(uint32* pixel, rgb_color color, uint8 coverage);
	BPoint _ToBuffer(BPoint point) const;
	void _AddLine(SpanList& spans, int32 x0, int32 y0, int32 x1, int32 y1) const;
	void _StrokeSegment(SpanList& spans, BPoint a, BPoint b) const;
	void _AddPolygon(SpanList& spans, const BPoint* points, int32 count) const;
	void _AddRoundRect(SpanList& spans, BRect rect, float xRadius, float yRadius,
		bool fill) const;
	void _AddArc(SpanList& spans, BRect rect, float startAngle, float arcAngle,
		bool fill) const;

	uint8* fBits;
	int32 fWidth;
	int32 fHeight;
	int32 fBytesPerRow;
	BPoint fOrigin;
	bool fClipped;
	BRegion fClipping;
	rgb_color fHighColor;
	rgb_color fLowColor;
	float fPenSize;
	drawing_mode fMode;
	source_alpha fSourceAlpha;
	alpha_function fAlphaFunction;
	BFont fFont;
};

#endif
