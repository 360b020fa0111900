/*
 * Draws shapes, bitmaps and text in software into a 32-bit pixel buffer supplied by the caller.
 * Most shape calls shift their points by the origin, round them to whole buffer pixels and collect
 * rows in a SpanList; _Paint then merges the rows, clips them and has _PaintSpan colour them.
 * FillRect, DrawBitmap and DrawString skip the list and go through ForClipped directly. Colours,
 * mode, origin and clipping are state read while painting, and some methods change fMode for a
 * moment and put it back, so one Painter must not be used by two threads at once. Without an
 * attached buffer nothing is painted.
 */
#include "Painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "FontEngine.h"
#include "Palette.h"

namespace {

// Slack for float error: a coordinate computed as 2.99995 still counts as pixel 3, not 2.
constexpr float kEpsilon = 0.0001f;

// Coordinates far outside any buffer are pinned here, so pixel arithmetic cannot overflow.
constexpr float kFar = float(1 << 28);

// The pixel whose centre a coordinate names.
int32 Pix(float v)
{
	// Written as a negated comparison so that NaN, which fails every comparison, is pinned here
	// too instead of reaching the integer cast.
	if (!(v > -kFar))
		return -int32(1 << 28);
	if (v > kFar)
		return int32(1 << 28);
	return int32(std::floor(v + kEpsilon));
}

inline uint8 Lerp(uint8 from, uint8 to, uint32 weight)
{
	// (from * (255 - w) + to * w) / 255, rounded, without a division.
	uint32 t = from * (255 - weight) + to * weight + 128;
	// Adding t >> 8 before the final shift stands in for dividing by 255. From 0 to 255 with
	// weight 128, t is 32768, plus 128 gives 32896, and the shift yields 128; weight 255 gives
	// exactly 255.
	return uint8((t + (t >> 8)) >> 8);
}

// On a little-endian machine the bytes land in memory as blue, green, red, alpha, the order
// _BlendPixel relies on when it reads a pixel bytewise.
inline uint32 PackBGRA(uint8 r, uint8 g, uint8 b, uint8 a)
{
	return uint32(a) << 24 | uint32(r) << 16 | uint32(g) << 8 | b;
}

// A run of one pixel value; copying doubling blocks lets memcpy use wide stores.
void FillPixels(uint32* pixels, int32 count, uint32 value)
{
	// The first 16 pixels are the seed for the copies. A run of 100 then grows by 16, 32 and 36; a
	// chunk is never longer than what is already filled, so source and target do not overlap.
	int32 filled = std::min<int32>(count, 16);
	for (int32 i = 0; i < filled; i++)
		pixels[i] = value;
	while (filled < count) {
		int32 chunk = std::min(filled, count - filled);
		memcpy(pixels + filled, pixels, size_t(chunk) * 4);
		filled += chunk;
	}
}

inline bool PatternBit(const pattern& p, int32 x, int32 y)
{
	// The top bit of a pattern byte is the leftmost pixel. Masking with 7 also wraps negative
	// coordinates properly: -1 becomes 7.
	return (p.data[y & 7] >> (7 - (x & 7))) & 1;
}

inline bool IsSolidHigh(const pattern& p)
{
	return p == B_SOLID_HIGH;
}

// Half-open pixel extent of a rounded rectangle's row, in pixel-centre coordinates.
// The shape covers [left - 0.5, right + 0.5] x [top - 0.5, bottom + 0.5].
bool RoundRectRow(int32 x0, int32 y0, int32 x1, int32 y1, float xr, float yr, int32 y,
	int32* from, int32* to)
{
	if (y < y0 || y > y1 || x0 > x1)
		return false;
	float left = x0 - 0.5f;
	float right = x1 + 0.5f;
	float top = y0 - 0.5f;
	float bottom = y1 + 0.5f;
	// Radii are cut to half the size, so a huge radius turns the rectangle into an ellipse. For
	// 0..9 both ways the radii become 5; row 0 lies 4.5 above the curve's centre, dx is about
	// 2.18, and the row covers pixels 3 to 6.
	xr = std::min(xr, (right - left) / 2);
	yr = std::min(yr, (bottom - top) / 2);
	float l = left;
	float r = right;
	if (xr > 0 && yr > 0) {
		float dy = 0;
		if (y < top + yr)
			dy = top + yr - y;
		else if (y > bottom - yr)
			dy = y - (bottom - yr);
		if (dy > 0) {
			float t = dy / yr;
			if (t >= 1.0f)
				return false;
			float dx = xr * std::sqrt(1.0f - t * t);
			l = left + xr - dx;
			r = right - xr + dx;
		}
	}
	*from = int32(std::ceil(l - kEpsilon));
	*to = int32(std::floor(r + kEpsilon));
	return *from <= *to;
}

// Brings any angle into 0 to 360. fmod keeps the sign of its argument, so -90 needs the extra turn
// to become 270.
float NormalizeAngle(float degrees)
{
	float a = std::fmod(degrees, 360.0f);
	if (a < 0)
		a += 360.0f;
	return a;
}

}  // namespace

// One row of pixels in buffer coordinates, with both x0 and x1 included.
struct Painter::Span {
	int32 y;
	int32 x0;
	int32 x1;
};

// Pixels of one primitive, as row spans; each pixel is painted once however often it is added.
// Spans outside the buffer are dropped here already.
class Painter::SpanList {
public:
	SpanList(int32 width, int32 height) : fWidth(width), fHeight(height) {}

	void Add(int32 y, int32 x0, int32 x1)
	{
		// Reversed ends are accepted and swapped. Callers whose run may be empty therefore have to
		// test for that themselves, or the pixels between the ends would be added.
		if (x0 > x1)
			std::swap(x0, x1);
		if (y < 0 || y >= fHeight || x1 < 0 || x0 >= fWidth)
			return;
		fSpans.push_back(Span{y, std::max<int32>(x0, 0), std::min<int32>(x1, fWidth - 1)});
	}

	void AddRect(int32 x0, int32 y0, int32 x1, int32 y1)
	{
		if (y0 > y1)
			std::swap(y0, y1);
		// Only rows inside the buffer are walked, so a rectangle with far-off edges costs no more
		// than the buffer's height.
		for (int32 y = std::max<int32>(y0, 0); y <= std::min<int32>(y1, fHeight - 1); y++)
			Add(y, x0, x1);
	}

	void AddPixel(int32 x, int32 y) { Add(y, x, x); }

	// Sorts the spans and joins those that overlap or touch, replacing the list with the result.
	// This matters for modes that read the target: a pixel inverted twice would be back where it
	// began. The reference is only good until the next Add.
	const std::vector<Span>& Merged()
	{
		auto before = [](const Span& a, const Span& b) {
			return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
		};
		// Most shapes add their rows in order already.
		if (!std::is_sorted(fSpans.begin(), fSpans.end(), before))
			std::sort(fSpans.begin(), fSpans.end(), before);
		std::vector<Span> merged;
		merged.reserve(fSpans.size());
		for (const Span& s : fSpans) {
			// Touching counts as well as overlapping: 0..4 and 5..9 in the same row become 0..9.
			if (!merged.empty() && merged.back().y == s.y && s.x0 <= merged.back().x1 + 1)
				merged.back().x1 = std::max(merged.back().x1, s.x1);
			else
				merged.push_back(s);
		}
		fSpans.swap(merged);
		return fSpans;
	}

private:
	int32 fWidth;
	int32 fHeight;
	std::vector<Span> fSpans;
};

// Starts without a buffer, with black on white, a one-pixel pen and copy mode. be_plain_font is
// dereferenced here, so it must be set before a Painter is made.
Painter::Painter()
	:
	fBits(nullptr),
	fWidth(0),
	fHeight(0),
	fBytesPerRow(0),
	fClipped(false),
	fHighColor{0, 0, 0, 255},
	fLowColor{255, 255, 255, 255},
	fPenSize(1.0f),
	fMode(B_OP_COPY),
	fSourceAlpha(B_PIXEL_ALPHA),
	fAlphaFunction(B_ALPHA_OVERLAY),
	fFont(*be_plain_font)
{
}

Painter::Painter(BBitmap* target)
	:
	Painter()
{
	Attach(target);
}

Painter::Painter(void* bits, int32 width, int32 height, int32 bytesPerRow)
	:
	Painter()
{
	Attach(bits, width, height, bytesPerRow);
}

// Only the two 32-bit layouts can be drawn into. Anything else detaches the painter, so a previous
// target is not drawn into by mistake.
void Painter::Attach(BBitmap* target)
{
	if (target == nullptr || !target->IsValid()
		|| (target->ColorSpace() != B_RGB32 && target->ColorSpace() != B_RGBA32)) {
		Attach(nullptr, 0, 0, 0);
		return;
	}
	BRect b = target->Bounds();
	Attach(target->Bits(), int32(std::floor(b.right) - std::floor(b.left) + 1),
		int32(std::floor(b.bottom) - std::floor(b.top) + 1), target->BytesPerRow());
}

void Painter::Attach(void* bits, int32 width, int32 height, int32 bytesPerRow)
{
	if (bits == nullptr || width <= 0 || height <= 0 || bytesPerRow < width * 4) {
		fBits = nullptr;
		fWidth = fHeight = fBytesPerRow = 0;
		return;
	}
	// Only the pointer is kept, so the memory has to stay valid for as long as this painter draws
	// into it.
	fBits = static_cast<uint8*>(bits);
	fWidth = width;
	fHeight = height;
	fBytesPerRow = bytesPerRow;
}

bool Painter::IsValid() const
{
	return fBits != nullptr;
}

void Painter::SetOrigin(BPoint origin)
{
	fOrigin = origin;
}

// The region is in buffer coordinates: ForClipped compares it with buffer rows and columns without
// adding the origin. Null removes the clipping, whereas a region without rectangles keeps it on
// and lets nothing through.
void Painter::SetClipping(const BRegion* region)
{
	if (region == nullptr) {
		ClearClipping();
		return;
	}
	fClipping = *region;
	fClipped = true;
}

void Painter::ClearClipping()
{
	fClipping.MakeEmpty();
	fClipped = false;
}

const BRegion* Painter::Clipping() const
{
	return fClipped ? &fClipping : nullptr;
}

void Painter::SetPenSize(float size)
{
	// Negative sizes and NaN become 0, which the stroke methods later raise to a pen of one pixel.
	fPenSize = size >= 0.0f ? size : 0.0f;
}

void Painter::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fSourceAlpha = srcAlpha;
	fAlphaFunction = alphaFunc;
}

// Calls paint(y, x0, x1) for each part of the span that is inside the buffer and the clipping.
template<typename F>
static inline void ForClipped(int32 y, int32 x0, int32 x1, int32 width, int32 height,
	bool clipped, const BRegion& clipping, F paint)
{
	if (y < 0 || y >= height)
		return;
	x0 = std::max<int32>(x0, 0);
	x1 = std::min<int32>(x1, width - 1);
	if (x0 > x1)
		return;
	if (!clipped) {
		paint(y, x0, x1);
		return;
	}
	// Clipping rectangles include their right and bottom edges. Each one gets its own paint call,
	// so a pixel is painted once only as long as the rectangles do not overlap.
	int32 count = clipping.CountRects();
	for (int32 i = 0; i < count; i++) {
		clipping_rect r = clipping.RectAtInt(i);
		if (y < r.top || y > r.bottom)
			continue;
		int32 a = std::max(x0, r.left);
		int32 b = std::min(x1, r.right);
		if (a <= b)
			paint(y, a, b);
	}
}

// One pixel of a drawing colour in the current mode, with 0..255 coverage.
void Painter::_BlendPixel(uint32* pixel, rgb_color color, uint8 coverage)
{
	if (coverage == 0)
		return;
	uint8* d = reinterpret_cast<uint8*>(pixel);
	// The old pixel is copied out first, because the results are written back through the same
	// bytes. The modes that mix with the target also keep its alpha, while plain drawing replaces
	// it with the colour's.
	uint8 db = d[0], dg = d[1], dr = d[2], da = d[3];
	uint8 r = color.red, g = color.green, b = color.blue, a = color.alpha;
	uint32 weight = coverage;
	switch (fMode) {
		case B_OP_INVERT:
			r = 255 - dr;
			g = 255 - dg;
			b = 255 - db;
			a = da;
			break;
		case B_OP_ADD:
			r = uint8(std::min(255, dr + r));
			g = uint8(std::min(255, dg + g));
			b = uint8(std::min(255, db + b));
			a = da;
			break;
		case B_OP_SUBTRACT:
			r = uint8(std::max(0, dr - r));
			g = uint8(std::max(0, dg - g));
			b = uint8(std::max(0, db - b));
			a = da;
			break;
		case B_OP_BLEND:
			r = uint8((dr + r) / 2);
			g = uint8((dg + g) / 2);
			b = uint8((db + b) / 2);
			a = da;
			break;
		case B_OP_MIN:
			r = std::min(dr, r);
			g = std::min(dg, g);
			b = std::min(db, b);
			a = da;
			break;
		case B_OP_MAX:
			r = std::max(dr, r);
			g = std::max(dg, g);
			b = std::max(db, b);
			a = da;
			break;
		case B_OP_ALPHA:
			// Coverage and the colour's alpha combine into one weight, so full coverage with alpha
			// 128 gives 128. With B_ALPHA_COMPOSITE a target alpha of 128 then rises to 128 + 128
			// * 127 / 255 = 191; otherwise the target keeps its alpha.
			weight = weight * color.alpha / 255;
			if (weight == 0)
				return;
			if (fAlphaFunction == B_ALPHA_COMPOSITE)
				a = uint8(std::min(255u, weight + da * (255 - weight) / 255));
			else
				a = da;
			d[0] = Lerp(db, b, weight);
			d[1] = Lerp(dg, g, weight);
			d[2] = Lerp(dr, r, weight);
			d[3] = a;
			return;
		default:
			break;
	}
	// At full coverage the result replaces the pixel outright; below it, each channel moves from
	// the old value towards the result by the coverage.
	if (weight == 255) {
		*pixel = PackBGRA(r, g, b, a);
		return;
	}
	d[0] = Lerp(db, b, weight);
	d[1] = Lerp(dg, g, weight);
	d[2] = Lerp(dr, r, weight);
	d[3] = Lerp(da, a, weight);
}

// Expects a span already cut to the buffer and the clipping; it does no bounds check of its own.
void Painter::_PaintSpan(int32 y, int32 x0, int32 x1, const pattern& p)
{
	uint32* row = reinterpret_cast<uint32*>(fBits + size_t(y) * fBytesPerRow);
	bool solid = IsSolidHigh(p);
	// With a solid pattern these two modes ignore the old pixels, so the whole run can be written
	// as one value.
	if (solid && (fMode == B_OP_COPY || fMode == B_OP_OVER)) {
		FillPixels(row + x0, x1 - x0 + 1,
			PackBGRA(fHighColor.red, fHighColor.green, fHighColor.blue, fHighColor.alpha));
		return;
	}
	// Patterns stay fixed to the local coordinates while the origin moves.
	int32 px = Pix(fOrigin.x);
	int32 py = Pix(fOrigin.y);
	for (int32 x = x0; x <= x1; x++) {
		bool high = solid || PatternBit(p, x - px, y - py);
		switch (fMode) {
			case B_OP_OVER:
				if (high)
					_BlendPixel(row + x, fHighColor, 255);
				break;
			// Erasing paints the low colour where the pattern is set. fMode is switched to copy
			// for the call because _BlendPixel picks its arithmetic from it.
			case B_OP_ERASE:
				if (high) {
					drawing_mode mode = fMode;
					fMode = B_OP_COPY;
					_BlendPixel(row + x, fLowColor, 255);
					fMode = mode;
				}
				break;
			case B_OP_INVERT:
				if (high)
					_BlendPixel(row + x, fHighColor, 255);
				break;
			case B_OP_SELECT:
				_BlendPixel(row + x, high ? fHighColor : fLowColor, 255);
				break;
			default:
				_BlendPixel(row + x, high ? fHighColor : fLowColor, 255);
				break;
		}
	}
}

void Painter::_Paint(SpanList& spans, const pattern& p)
{
	if (!IsValid())
		return;
	for (const Span& s : spans.Merged()) {
		ForClipped(s.y, s.x0, s.x1, fWidth, fHeight, fClipped, fClipping,
			[&](int32 y, int32 a, int32 b) { _PaintSpan(y, a, b, p); });
	}
}


// Adds the origin and settles on a pixel. The result holds whole numbers within the range Pix
// allows, so callers can cast it to int32 without loss or overflow.
BPoint Painter::_ToBuffer(BPoint point) const
{
	return BPoint(float(Pix(point.x + fOrigin.x)), float(Pix(point.y + fOrigin.y)));
}

void Painter::_AddLine(SpanList& spans, int32 x0, int32 y0, int32 x1, int32 y1) const
{
	// A line reaching far outside is cut to a box around the buffer first, so that the walk
	// stays short; inside the box the pixels are those of the whole line.
	const int32 margin = 64;
	int32 minX = -margin, minY = -margin, maxX = fWidth + margin, maxY = fHeight + margin;
	if (x0 < minX || x0 > maxX || y0 < minY || y0 > maxY || x1 < minX || x1 > maxX
		|| y1 < minY || y1 > maxY) {
		// t0 and t1 mark the part of the line still inside the box, as fractions of its length;
		// each clip call tests one side. For a line from x -1000 to 1000 the left side at -64
		// gives t0 = 936 / 2000 = 0.468.
		double t0 = 0, t1 = 1;
		double dxl = double(x1) - x0, dyl = double(y1) - y0;
		auto clip = [&](double p, double q) {
			// The line runs parallel to this side, so it is either wholly within it or wholly
			// beyond it.
			if (p == 0)
				return q >= 0;
			double r = q / p;
			if (p < 0) {
				if (r > t1)
					return false;
				t0 = std::max(t0, r);
			} else {
				if (r < t0)
					return false;
				t1 = std::min(t1, r);
			}
			return true;
		};
		if (!clip(-dxl, double(x0) - minX) || !clip(dxl, double(maxX) - x0)
			|| !clip(-dyl, double(y0) - minY) || !clip(dyl, double(maxY) - y0))
			return;
		int32 nx0 = int32(std::lround(x0 + t0 * dxl));
		int32 ny0 = int32(std::lround(y0 + t0 * dyl));
		int32 nx1 = int32(std::lround(x0 + t1 * dxl));
		int32 ny1 = int32(std::lround(y0 + t1 * dyl));
		x0 = nx0;
		y0 = ny0;
		x1 = nx1;
		y1 = ny1;
	}
	int32 dx = std::abs(x1 - x0);
	int32 dy = -std::abs(y1 - y0);
	int32 sx = x0 < x1 ? 1 : -1;
	int32 sy = y0 < y1 ? 1 : -1;
	// dy is negative, so one error value steers both axes. From (0,0) to (4,2) it starts at 4 - 2
	// = 2, and the walk visits (0,0), (1,1), (2,1), (3,2) and (4,2).
	int32 error = dx + dy;
	// A level line is a single span; this also covers a line that is only one point.
	if (dy == 0) {
		spans.Add(y0, x0, x1);
		return;
	}
	for (;;) {
		spans.AddPixel(x0, y0);
		if (x0 == x1 && y0 == y1)
			break;
		int32 e2 = 2 * error;
		if (e2 >= dy) {
			error += dy;
			x0 += sx;
		}
		if (e2 <= dx) {
			error += dx;
			y0 += sy;
		}
	}
}

// A segment between two buffer pixels drawn with the pen: one pixel wide with pen size 1,
// else a band of pen-size pixels centred on it (the odd pixel going right and down).
void Painter::_StrokeSegment(SpanList& spans, BPoint a, BPoint b) const
{
	// Pen sizes round to whole pixels, and sizes below one still draw one.
	int32 n = std::max<int32>(1, int32(std::lround(fPenSize)));
	int32 x0 = int32(a.x), y0 = int32(a.y), x1 = int32(b.x), y1 = int32(b.y);
	if (n == 1) {
		_AddLine(spans, x0, y0, x1, y1);
		return;
	}
	// Offsets of the band around the line: a pen of 3 covers -1 to 1, a pen of 4 covers -1 to 2.
	int32 lo = -((n - 1) / 2);
	int32 hi = lo + n - 1;
	// Straight bands are plain rectangles that widen only across the line, not past its ends. A
	// zero-length segment ends up here too, so the length divided by below is never zero.
	if (y0 == y1) {
		spans.AddRect(x0, y0 + lo, x1, y0 + hi);
		return;
	}
	if (x0 == x1) {
		spans.AddRect(x0 + lo, y0, x0 + hi, y1);
		return;
	}
	float dx = b.x - a.x;
	float dy = b.y - a.y;
	float length = std::sqrt(dx * dx + dy * dy);
	// (nx, ny) is half the pen width at right angles to the line. For a step of (30, 40) the
	// length is 50, and a pen of 5 gives (-2, 1.5).
	float nx = -dy / length * n / 2;
	float ny = dx / length * n / 2;
	BPoint quad[4] = {BPoint(a.x + nx, a.y + ny), BPoint(b.x + nx, b.y + ny),
		BPoint(b.x - nx, b.y - ny), BPoint(a.x - nx, a.y - ny)};
	_AddPolygon(spans, quad, 4);
	// The centre line is added as well, so that its end pixels are drawn even where the half-open
	// polygon rule leaves them out; merging removes the overlap.
	_AddLine(spans, x0, y0, x1, y1);
}

// Pixels whose centres lie inside the polygon (even-odd, half-open), in buffer coordinates.
void Painter::_AddPolygon(SpanList& spans, const BPoint* points, int32 count) const
{
	if (count < 3)
		return;
	float minY = points[0].y;
	float maxY = points[0].y;
	for (int32 i = 1; i < count; i++) {
		minY = std::min(minY, points[i].y);
		maxY = std::max(maxY, points[i].y);
	}
	int32 yStart = std::max<int32>(int32(std::ceil(minY)), -1);
	int32 yEnd = std::min<int32>(int32(std::floor(maxY)), fHeight);
	std::vector<float> crossings;
	for (int32 y = yStart; y <= yEnd; y++) {
		crossings.clear();
		for (int32 i = 0; i < count; i++) {
			const BPoint& p = points[i];
			const BPoint& q = points[(i + 1) % count];
			// An edge counts for its upper end but not its lower one, so a vertex shared by two
			// edges going the same way is counted once. Level edges never match, which also rules
			// out a division by zero.
			if ((p.y <= y && y < q.y) || (q.y <= y && y < p.y))
				crossings.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
		}
		std::sort(crossings.begin(), crossings.end());
		for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
			// The left crossing is included and the right one is not: crossings at 2 and 6 fill
			// pixels 2 to 5.
			int32 from = int32(std::ceil(crossings[i] - kEpsilon));
			int32 to = int32(std::ceil(crossings[i + 1] - kEpsilon)) - 1;
			from = std::max<int32>(from, -1);
			to = std::min<int32>(to, fWidth);
			if (from <= to)
				spans.Add(y, from, to);
		}
	}
}

// Adds a rounded rectangle, filled or as a band of the pen's width. The band is the outer shape
// minus an inner one, worked out row by row, which is why a row can give two spans.
void Painter::_AddRoundRect(SpanList& spans, BRect rect, float xRadius, float yRadius,
	bool fill) const
{
	BPoint lt = _ToBuffer(rect.LeftTop());
	BPoint rb = _ToBuffer(rect.RightBottom());
	int32 x0 = int32(lt.x), y0 = int32(lt.y), x1 = int32(rb.x), y1 = int32(rb.y);
	if (x0 > x1 || y0 > y1)
		return;
	xRadius = std::max(0.0f, xRadius);
	yRadius = std::max(0.0f, yRadius);
	int32 n = std::max<int32>(1, int32(std::lround(fPenSize)));
	int32 lo = -((n - 1) / 2);
	int32 hi = lo + n - 1;
	// With a pen of 3, an edge pair 10..20 grows to 9..21 and the inner shape below becomes
	// 12..18, leaving bands at 9..11 and 19..21.
	if (!fill) {
		// The pen's band straddles the edge: grow outward by its outer half.
		x0 += lo;
		y0 += lo;
		x1 += hi;
		y1 += hi;
		if (xRadius > 0)
			xRadius += (n - 1) / 2.0f;
		if (yRadius > 0)
			yRadius += (n - 1) / 2.0f;
	}
	int32 ix0 = x0 + n, iy0 = y0 + n, ix1 = x1 - n, iy1 = y1 - n;
	float ixr = std::max(0.0f, xRadius - n);
	float iyr = std::max(0.0f, yRadius - n);
	// Radii this large mean an ellipse. They stay large for the inner shape too, so that
	// RoundRectRow cuts them to half the inner size and the hole is an ellipse as well.
	if (xRadius >= 1e8f)
		ixr = xRadius;
	if (yRadius >= 1e8f)
		iyr = yRadius;
	int32 yStart = std::max<int32>(y0, -1);
	int32 yEnd = std::min<int32>(y1, fHeight);
	for (int32 y = yStart; y <= yEnd; y++) {
		int32 a, b;
		if (!RoundRectRow(x0, y0, x1, y1, xRadius, yRadius, y, &a, &b))
			continue;
		int32 c, d;
		// Rows the inner shape does not reach, such as those of the top and bottom band, are
		// painted across their full width.
		if (fill || !RoundRectRow(ix0, iy0, ix1, iy1, ixr, iyr, y, &c, &d)) {
			spans.Add(y, a, b);
			continue;
		}
		// An empty band must not reach Add, which would swap its ends and add pixels.
		if (a <= c - 1)
			spans.Add(y, a, c - 1);
		if (d + 1 <= b)
			spans.Add(y, d + 1, b);
	}
}

// Builds the whole ellipse first and then keeps only the pixels whose direction from the centre
// falls within the sweep. This way an arc matches the ellipse it is part of, pixel for pixel.
void Painter::_AddArc(SpanList& spans, BRect rect, float startAngle, float arcAngle,
	bool fill) const
{
	SpanList shape(fWidth, fHeight);
	_AddRoundRect(shape, rect, 1e9f, 1e9f, fill);
	BPoint lt = _ToBuffer(rect.LeftTop());
	BPoint rb = _ToBuffer(rect.RightBottom());
	float cx = (lt.x + rb.x) / 2;
	float cy = (lt.y + rb.y) / 2;
	// A backward sweep becomes the same sweep forward: 90 degrees by -90 turns into 0 by 90.
	if (arcAngle < 0) {
		startAngle += arcAngle;
		arcAngle = -arcAngle;
	}
	bool full = arcAngle >= 360.0f;
	startAngle = NormalizeAngle(startAngle);
	for (const Span& s : shape.Merged()) {
		if (full) {
			spans.Add(s.y, s.x0, s.x1);
			continue;
		}
		int32 runStart = 0;
		bool inRun = false;
		// Runs one step past the span, where inside stays false, so that a run reaching the last
		// pixel is closed too.
		for (int32 x = s.x0; x <= s.x1 + 1; x++) {
			bool inside = false;
			if (x <= s.x1) {
				// Rows grow downward, so the row is subtracted from the centre to make angles run
				// counterclockwise from the right.
				float angle = std::atan2(cy - s.y, x - cx) * 180.0f / float(M_PI);
				// Measuring from the start angle handles sweeps across 0: with start 350 and sweep
				// 20, a pixel at 5 degrees lies 15 into the sweep and is kept.
				inside = NormalizeAngle(angle - startAngle) <= arcAngle + kEpsilon;
			}
			if (inside && !inRun) {
				runStart = x;
				inRun = true;
			} else if (!inside && inRun) {
				spans.Add(s.y, runStart, x - 1);
				inRun = false;
			}
		}
	}
}

void Painter::StrokeLine(BPoint start, BPoint end, const pattern& p)
{
	SpanList spans(fWidth, fHeight);
	_StrokeSegment(spans, _ToBuffer(start), _ToBuffer(end));
	_Paint(spans, p);
}

void Painter::StrokeRect(BRect rect, const pattern& p)
{
	BPoint lt = _ToBuffer(rect.LeftTop());
	BPoint rb = _ToBuffer(rect.RightBottom());
	int32 x0 = int32(lt.x), y0 = int32(lt.y), x1 = int32(rb.x), y1 = int32(rb.y);
	if (x0 > x1 || y0 > y1)
		return;
	int32 n = std::max<int32>(1, int32(std::lround(fPenSize)));
	int32 lo = -((n - 1) / 2);
	int32 hi = lo + n - 1;
	// The four bars share their corners; collecting them in one list lets the merge paint each
	// corner once.
	SpanList spans(fWidth, fHeight);
	spans.AddRect(x0 + lo, y0 + lo, x1 + hi, y0 + hi);
	spans.AddRect(x0 + lo, y1 + lo, x1 + hi, y1 + hi);
	spans.AddRect(x0 + lo, y0 + lo, x0 + hi, y1 + hi);
	spans.AddRect(x1 + lo, y0 + lo, x1 + hi, y1 + hi);
	_Paint(spans, p);
}

// A rectangle's rows cannot overlap, so no SpanList is needed and each row goes straight to the
// clipping.
void Painter::FillRect(BRect rect, const pattern& p)
{
	if (!IsValid())
		return;
	BPoint lt = _ToBuffer(rect.LeftTop());
	BPoint rb = _ToBuffer(rect.RightBottom());
	int32 x0 = int32(lt.x), y0 = int32(lt.y), x1 = int32(rb.x), y1 = int32(rb.y);
	if (x0 > x1 || y0 > y1)
		return;
	// Cut to the buffer before the loop, so that edges pinned far away do not make it walk
	// millions of rows.
	y0 = std::max<int32>(y0, 0);
	y1 = std::min<int32>(y1, fHeight - 1);
	for (int32 y = y0; y <= y1; y++) {
		ForClipped(y, x0, x1, fWidth, fHeight, fClipped, fClipping,
			[&](int32 row, int32 a, int32 b) { _PaintSpan(row, a, b, p); });
	}
}

void Painter::FillRegion(const BRegion& region, const pattern& p)
{
	for (int32 i = 0; i < region.CountRects(); i++)
		FillRect(region.RectAt(i), p);
}

// Inversion takes its result from the target alone, so the high colour plays no part, and
// inverting the same rectangle twice restores it.
void Painter::InvertRect(BRect rect)
{
	drawing_mode mode = fMode;
	fMode = B_OP_INVERT;
	FillRect(rect, B_SOLID_HIGH);
	fMode = mode;
}

void Painter::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	SpanList spans(fWidth, fHeight);
	_AddRoundRect(spans, rect, xRadius, yRadius, false);
	_Paint(spans, p);
}

void Painter::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	SpanList spans(fWidth, fHeight);
	_AddRoundRect(spans, rect, xRadius, yRadius, true);
	_Paint(spans, p);
}

void Painter::StrokeTriangle(BPoint a, BPoint b, BPoint c, const pattern& p)
{
	BPoint points[3] = {a, b, c};
	StrokePolygon(points, 3, true, p);
}

void Painter::FillTriangle(BPoint a, BPoint b, BPoint c, const pattern& p)
{
	BPoint points[3] = {a, b, c};
	FillPolygon(points, 3, p);
}

void Painter::FillTriangle(BPoint a, BPoint b, BPoint c, BRect, const pattern& p)
{
	FillTriangle(a, b, c, p);
}

// The oversized radii are cut to half the rectangle in RoundRectRow, which makes the shape an
// ellipse.
void Painter::StrokeEllipse(BRect rect, const pattern& p)
{
	SpanList spans(fWidth, fHeight);
	_AddRoundRect(spans, rect, 1e9f, 1e9f, false);
	_Paint(spans, p);
}

void Painter::FillEllipse(BRect rect, const pattern& p)
{
	SpanList spans(fWidth, fHeight);
	_AddRoundRect(spans, rect, 1e9f, 1e9f, true);
	_Paint(spans, p);
}

void Painter::StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
	SpanList spans(fWidth, fHeight);
	_AddArc(spans, rect, startAngle, arcAngle, false);
	_Paint(spans, p);
}

void Painter::FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
	SpanList spans(fWidth, fHeight);
	_AddArc(spans, rect, startAngle, arcAngle, true);
	_Paint(spans, p);
}

void Painter::StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p)
{
	if (points == nullptr || count < 1)
		return;
	SpanList spans(fWidth, fHeight);
	// A single point is drawn as a dot with the pen; the segment count below is then 0, so nothing
	// is added twice.
	if (count == 1) {
		BPoint q = _ToBuffer(points[0]);
		_StrokeSegment(spans, q, q);
	}
	// Only three or more points are closed. With two, the closing segment would just run back over
	// the first.
	int32 segments = closed && count > 2 ? count : count - 1;
	for (int32 i = 0; i < segments; i++)
		_StrokeSegment(spans, _ToBuffer(points[i]), _ToBuffer(points[(i + 1) % count]));
	_Paint(spans, p);
}

// One or two points have no inside, but the outline loop still draws them as a pixel or a line.
void Painter::FillPolygon(const BPoint* points, int32 count, const pattern& p)
{
	if (points == nullptr || count < 1)
		return;
	std::vector<BPoint> buffer(count);
	for (int32 i = 0; i < count; i++)
		buffer[i] = _ToBuffer(points[i]);
	SpanList spans(fWidth, fHeight);
	_AddPolygon(spans, buffer.data(), count);
	// The outline belongs to the shape, so that integer vertices and edges are filled too.
	for (int32 i = 0; i < count; i++) {
		const BPoint& a = buffer[i];
		const BPoint& b = buffer[(i + 1) % count];
		_AddLine(spans, int32(a.x), int32(a.y), int32(b.x), int32(b.y));
	}
	_Paint(spans, p);
}

void Painter::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

// Scales by picking the nearest source pixel, without smoothing. Parts of the source rectangle
// outside the bitmap leave the target as it is.
void Painter::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
	if (!IsValid() || bitmap == nullptr || !bitmap->IsValid())
		return;
	color_space space = bitmap->ColorSpace();
	if (space != B_CMAP8 && space != B_GRAY8 && space != B_RGB32 && space != B_RGBA32)
		return;
	BRect bounds = bitmap->Bounds();
	int32 bitmapLeft = Pix(bounds.left);
	int32 bitmapTop = Pix(bounds.top);
	int32 bitmapWidth = Pix(bounds.right) - bitmapLeft + 1;
	int32 bitmapHeight = Pix(bounds.bottom) - bitmapTop + 1;
	// The source rectangle is given in the bitmap's own coordinates; taking off its left and top
	// turns them into column and row indices.
	int32 sx0 = Pix(source.left) - bitmapLeft;
	int32 sy0 = Pix(source.top) - bitmapTop;
	int32 sw = Pix(source.right) - Pix(source.left) + 1;
	int32 sh = Pix(source.bottom) - Pix(source.top) + 1;
	BPoint lt = _ToBuffer(destination.LeftTop());
	BPoint rb = _ToBuffer(destination.RightBottom());
	int32 dx0 = int32(lt.x), dy0 = int32(lt.y);
	int32 dw = int32(rb.x) - dx0 + 1;
	int32 dh = int32(rb.y) - dy0 + 1;
	if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
		return;

	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	int32 bpr = bitmap->BytesPerRow();
	// Source column of each visible destination column, worked out once.
	int32 firstColumn = std::max<int32>(dx0, 0);
	int32 lastColumn = std::min<int32>(dx0 + dw - 1, fWidth - 1);
	if (firstColumn > lastColumn)
		return;
	std::vector<int32> columns(lastColumn - firstColumn + 1);
	for (int32 x = firstColumn; x <= lastColumn; x++) {
		// Samples at the middle of each target pixel: 2 columns stretched to 4 give 0, 0, 1, 1.
		// The 64-bit product is needed because the sizes can come from coordinates pinned far
		// away.
		columns[x - firstColumn] = sw == dw ? sx0 + (x - dx0)
			: sx0 + int32((int64(x - dx0) * 2 + 1) * sw / (int64(dw) * 2));
	}
	std::array<rgb_color, 256> palette{};
	if (space == B_CMAP8) {
		for (int i = 0; i < 256; i++)
			palette[size_t(i)] = layer::ColorForIndex(uint8(i));
	}
	// The modes in which transparent source pixels are skipped; in the others they are drawn like
	// any pixel.
	bool over = fMode == B_OP_OVER || fMode == B_OP_ERASE || fMode == B_OP_INVERT
		|| fMode == B_OP_ALPHA;
	for (int32 y = std::max<int32>(dy0, 0); y < std::min<int32>(dy0 + dh, fHeight); y++) {
		int32 sy = sy0 + int32((int64(y - dy0) * 2 + 1) * sh / (int64(dh) * 2));
		if (sy < 0 || sy >= bitmapHeight)
			continue;
		const uint8* sourceRow = bits + size_t(sy) * bpr;
		uint32* row = reinterpret_cast<uint32*>(fBits + size_t(y) * fBytesPerRow);
		ForClipped(y, dx0, dx0 + dw - 1, fWidth, fHeight, fClipped, fClipping,
			[&](int32, int32 a, int32 b) {
				for (int32 x = a; x <= b; x++) {
					// columns begins at the first visible column, not at the left edge of the
					// destination.
					int32 sx = columns[x - firstColumn];
					if (sx < 0 || sx >= bitmapWidth)
						continue;
					rgb_color c;
					bool transparent = false;
					if (space == B_CMAP8) {
						uint8 index = sourceRow[sx];
						c = palette[index];
						transparent = index == B_TRANSPARENT_MAGIC_CMAP8;
					} else if (space == B_GRAY8) {
						uint8 v = sourceRow[sx];
						c = rgb_color{v, v, v, 255};
					} else {
						const uint8* s = sourceRow + sx * 4;
						c = rgb_color{s[2], s[1], s[0], space == B_RGBA32 ? s[3] : uint8(255)};
						uint32 rgb = uint32(s[2]) << 16 | uint32(s[1]) << 8 | s[0];
						// In B_RGB32 the magic colour alone marks a transparent pixel, while
						// B_RGBA32 also needs alpha 0. In B_OP_OVER, alpha 0 is enough whatever
						// the colour.
						transparent = rgb == (B_TRANSPARENT_MAGIC_RGBA32 & 0xffffff)
							&& (space == B_RGB32 || s[3] == 0);
						if (space == B_RGBA32 && fMode == B_OP_OVER && s[3] == 0)
							transparent = true;
					}
					if (transparent && over)
						continue;
					switch (fMode) {
						case B_OP_COPY:
						case B_OP_OVER:
						case B_OP_SELECT:
							row[x] = PackBGRA(c.red, c.green, c.blue, c.alpha);
							break;
						// Only the shape of the bitmap matters here: each pixel that is not
						// transparent becomes the low colour.
						case B_OP_ERASE: {
							drawing_mode mode = fMode;
							fMode = B_OP_COPY;
							_BlendPixel(row + x, fLowColor, 255);
							fMode = mode;
							break;
						}
						case B_OP_ALPHA:
							// One alpha from the high colour then applies to the whole bitmap;
							// otherwise each pixel's own alpha is used.
							if (fSourceAlpha == B_CONSTANT_ALPHA)
								c.alpha = fHighColor.alpha;
							_BlendPixel(row + x, c, 255);
							break;
						default:
							_BlendPixel(row + x, c, 255);
							break;
					}
				}
			});
	}
}

BPoint Painter::DrawString(const char* string, BPoint where)
{
	if (string == nullptr)
		return where;
	return DrawString(string, int32(strlen(string)), where);
}

// Draws up to length bytes of UTF-8, stopping early at a null byte, and returns where the pen ends
// up. Without a buffer the characters are still measured, so the returned position is right either
// way.
BPoint Painter::DrawString(const char* string, int32 length, BPoint where,
	const escapement_delta* delta)
{
	if (string == nullptr || length <= 0)
		return where;
	layer::FontEngine& engine = layer::FontEngine::Default();
	bool plain = fFont.Rotation() == 0.0f;
	float penX = where.x + fOrigin.x;
	float penY = where.y + fOrigin.y;
	const char* p = string;
	const char* end = string + length;
	rgb_color color = fMode == B_OP_ERASE ? fLowColor : fHighColor;
	uint32 solid = PackBGRA(color.red, color.green, color.blue, color.alpha);
	drawing_mode mode = fMode;
	// Glyphs are pure coverage, so both modes come down to copying one colour, already chosen
	// above. The mode is put back after the loop.
	if (fMode == B_OP_ERASE || fMode == B_OP_OVER)
		fMode = B_OP_COPY;
	while (p < end && *p != '\0') {
		uint32 codepoint = layer::FontEngine::NextCodepoint(p, end);
		std::shared_ptr<const layer::Glyph> glyph;
		if (IsValid()) {
			int32 px = Pix(penX);
			// Turns the fraction of the pen position into quarters: 10.6 gives pixel 10 and
			// quarter 2. The same epsilon as in Pix keeps the two in step, so 10.99995 becomes
			// pixel 11 and quarter 0.
			int32 subpixel = plain ? int32((penX + kEpsilon - std::floor(penX + kEpsilon)) * 4)
				: 0;
			if (subpixel > 3)
				subpixel = 3;
			int32 baseline = Pix(penY);
			glyph = engine.GetGlyph(fFont, codepoint, subpixel);
			if (glyph && glyph->width > 0) {
				int32 gx = px + glyph->left;
				// top counts rows upward with the baseline row included: baseline 20 and top 8 put
				// the first glyph row at 13, and an eighth row lands on 20.
				int32 gy = baseline + 1 - glyph->top;
				for (int32 row = 0; row < glyph->height; row++) {
					int32 y = gy + row;
					const uint8* coverage = glyph->coverage.data() + size_t(row) * glyph->width;
					ForClipped(y, gx, gx + glyph->width - 1, fWidth, fHeight, fClipped,
						fClipping, [&](int32 yy, int32 a, int32 b) {
							uint32* pixels
								= reinterpret_cast<uint32*>(fBits + size_t(yy) * fBytesPerRow);
							// Short cut for the common mode: empty pixels are skipped, full ones
							// stored whole, and only the edges are blended.
							if (fMode == B_OP_COPY) {
								for (int32 x = a; x <= b; x++) {
									uint32 w = coverage[x - gx];
									if (w == 0)
										continue;
									if (w == 255) {
										pixels[x] = solid;
										continue;
									}
									uint8* d = reinterpret_cast<uint8*>(pixels + x);
									d[0] = Lerp(d[0], color.blue, w);
									d[1] = Lerp(d[1], color.green, w);
									d[2] = Lerp(d[2], color.red, w);
									d[3] = Lerp(d[3], color.alpha, w);
								}
								return;
							}
							for (int32 x = a; x <= b; x++)
								_BlendPixel(pixels + x, color, coverage[x - gx]);
						});
				}
			}
		}
		// The pen keeps its fraction from character to character, so rounding does not add up
		// along the string.
		float advance = glyph ? glyph->advance : engine.Advance(fFont, codepoint);
		if (delta != nullptr)
			advance += codepoint == ' ' ? delta->space : delta->nonspace;
		float dx, dy;
		// Any extra spacing is already included, so it follows the baseline of rotated text as
		// well.
		engine.AdvanceVector(fFont, advance, &dx, &dy);
		penX += dx;
		penY += dy;
	}
	fMode = mode;
	// The origin was added at the start and comes off again, giving a point the caller can pass to
	// the next DrawString.
	return BPoint(penX - fOrigin.x, penY - fOrigin.y);
}
