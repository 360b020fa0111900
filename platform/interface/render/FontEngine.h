#ifndef _LAYER_FONT_ENGINE_H
#define _LAYER_FONT_ENGINE_H

#include <memory>
#include <mutex>
#include <vector>

#include "Font.h"
#include "SupportDefs.h"

namespace layer {

// One rendered glyph: 8-bit coverage, placed `left` right of and `top` above the pen.
struct Glyph {
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	float advance = 0;  // horizontal, before rotation, as Advance() gives it
	std::vector<uint8> coverage;
};

// The process's fonts: the styles found through fontconfig, their FreeType faces, glyph
// advances and a cache of rendered glyphs. Every call takes one lock, so BFont and the
// painter may be used from any thread.
class FontEngine {
public:
	static FontEngine& Default();

	FontEngine(const FontEngine&) = delete;
	FontEngine& operator=(const FontEngine&) = delete;
	~FontEngine();

	status_t SetFamilyAndStyle(BFont& font, const char* family, const char* style);
	status_t SetFamilyAndFace(BFont& font, const char* family, uint16 face);
	void SetFace(BFont& font, uint16 face);
	void GetFamilyAndStyle(const BFont& font, font_family* family, font_style* style);
	bool IsFixed(const BFont& font);

	// Horizontal advance of one character in pixels, before rotation.
	float Advance(const BFont& font, uint32 codepoint);
	float StringWidth(const BFont& font, const char* string, int32 length);
	void GetHeight(const BFont& font, font_height* height);

	// The glyph drawn with its pen at `subpixel` quarters of a pixel right of a whole pixel
	// (always 0 for rotated or sheared text); null when the font has no face file.
	std::shared_ptr<const Glyph> GetGlyph(const BFont& font, uint32 codepoint, int subpixel);

	// Pen movement after a character, in buffer directions (y down), rotation included.
	void AdvanceVector(const BFont& font, float advance, float* dx, float* dy);

	// Reads one UTF-8 character and moves `p` on; a malformed byte gives U+FFFD.
	static uint32 NextCodepoint(const char*& p, const char* end);

private:
	struct Data;
	struct Style;

	FontEngine();

	Style* _Style(uint16 id);
	bool _Load(Style& style);
	uint16 _FindOrAdd(const char* family, const char* style, int bold, int italic);
	int32 _AdvanceUnits(Style& style, uint32 codepoint);
	std::shared_ptr<const Glyph> _Render(Style& style, const BFont& font, uint32 codepoint,
		int subpixel);

	std::mutex fLock;
	std::unique_ptr<Data> fData;
};

}  // namespace layer

#endif
