/*
 * Turns fonts into metrics and greyscale glyph bitmaps, with fontconfig finding the file and
 * FreeType reading it. A font carries a style id, an index into a list that only grows; _Style
 * resolves an entry on first use and _Load opens its face when metrics or outlines are needed.
 * Measuring works in font units and scales at the end, while GetGlyph goes through a cache before
 * _Render. One mutex guards styles, faces and cache: the public calls that touch them take it, and
 * the underscore helpers expect it to be held.
 */
#include "FontEngine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <cstring>
#include <string>
#include <strings.h>
#include <type_traits>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

namespace layer {

namespace {

struct LibraryDeleter {
	void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
	void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct GlyphDeleter {
	void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};
struct StrokerDeleter {
	void operator()(FT_Stroker stroker) const { FT_Stroker_Done(stroker); }
};
struct ConfigDeleter {
	void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
	void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;
using GlyphPtr = std::unique_ptr<std::remove_pointer_t<FT_Glyph>, GlyphDeleter>;
using StrokerPtr = std::unique_ptr<std::remove_pointer_t<FT_Stroker>, StrokerDeleter>;
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Marks failure where an id is returned, so no style may ever get this number; _FindOrAdd stops
// adding in time.
constexpr uint16 kNoStyle = 0xffff;
// When the cache reaches this many glyphs it is emptied as a whole, so there is no order of use to
// keep.
constexpr size_t kMaxCachedGlyphs = 50000;
constexpr float kSyntheticShear = 0.2f;

// Holds whatever changes the pixels. Size, rotation and shear are in 64ths, so values that round
// alike share a glyph. Bold and italic are not here because the style id already settles them.
struct GlyphKey {
	uint32 codepoint;
	int32 size64;
	int32 rotation64;
	int32 shear64;
	uint16 style;
	uint8 outlined;
	uint8 subpixel;

	bool operator==(const GlyphKey& other) const
	{
		return codepoint == other.codepoint && size64 == other.size64
			&& rotation64 == other.rotation64 && shear64 == other.shear64
			&& style == other.style && outlined == other.outlined
			&& subpixel == other.subpixel;
	}
};

struct GlyphKeyHash {
	size_t operator()(const GlyphKey& k) const
	{
		uint64 h = k.codepoint;
		h = h * 1000003u ^ uint32(k.size64);
		h = h * 1000003u ^ uint32(k.rotation64);
		h = h * 1000003u ^ uint32(k.shear64);
		// The three small fields fill separate bits: style 2, outlined, subpixel 3 gives 0x20103.
		// A field added to the key belongs in both the comparison and this hash.
		h = h * 1000003u ^ (uint32(k.style) << 16 | uint32(k.outlined) << 8 | k.subpixel);
		return size_t(h ^ (h >> 29));
	}
};

bool SameName(const std::string& a, const char* b)
{
	return strcasecmp(a.c_str(), b) == 0;
}

bool IsRegularName(const char* style)
{
	return strcasecmp(style, "Book") == 0 || strcasecmp(style, "Regular") == 0
		|| strcasecmp(style, "Roman") == 0 || strcasecmp(style, "Normal") == 0;
}

void CopyName(char* to, const std::string& from, size_t size)
{
	// A name that is too long is cut to leave room for the terminator: 70 characters into 64 bytes
	// keep 63. The size must be at least 1, or the subtraction wraps.
	size_t length = std::min(from.size(), size - 1);
	memcpy(to, from.data(), length);
	to[length] = '\0';
}

// Rotation and shear of a font as a FreeType matrix (y up); false when it is the identity.
bool FontMatrix(float rotation, float shear, bool syntheticItalic, FT_Matrix* matrix)
{
	double slant = 0;
	// A shear of 90 degrees is upright, and smaller angles lean to the right: 45 gives a slant of
	// tan 45 = 1. A synthetic italic adds its 0.2 on top, so both can apply together.
	if (shear != 90.0f)
		slant = std::tan((90.0 - shear) * M_PI / 180.0);
	if (syntheticItalic)
		slant += kSyntheticShear;
	double angle = rotation * M_PI / 180.0;
	double c = std::cos(angle);
	double s = std::sin(angle);
	// Rotation after shear: R * [1 slant; 0 1].
	matrix->xx = FT_Fixed(c * 65536.0);
	matrix->xy = FT_Fixed((c * slant - s) * 65536.0);
	matrix->yx = FT_Fixed(s * 65536.0);
	matrix->yy = FT_Fixed((s * slant + c) * 65536.0);
	return rotation != 0.0f || slant != 0.0;
}

}  // namespace

struct FontEngine::Style {
	std::string family;
	std::string style;
	int bold = 0;  // wanted, for styles found by face
	int italic = 0;
	// Set when the entry was asked for by bold and italic flags rather than by a style name. Only
	// such entries can become synthetic.
	bool byFace = false;
	bool resolved = false;
	bool failed = false;
	bool loaded = false;
	std::string file;
	int index = 0;
	bool isBold = false;
	bool isItalic = false;
	bool syntheticBold = false;
	bool syntheticItalic = false;
	bool fixed = false;
	FacePtr face;
	// These metrics stand until _Load replaces them, and they stay when no face can be opened, so
	// text can still be measured without any font.
	int32 unitsPerEm = 2048;
	int32 ascender = 1901;
	int32 descender = -483;
	int32 height = 2384;
	int32 asciiAdvances[128];  // -1 until known
	FT_F26Dot6 faceSize = 0;   // the size last set on the face
	std::unordered_map<uint32, int32> advances;

	Style() { std::fill(std::begin(asciiAdvances), std::end(asciiAdvances), -1); }
};

// Members are destroyed in reverse order, so the styles with their faces go before the library.
// FreeType needs the library alive while a face is being closed.
struct FontEngine::Data {
	LibraryPtr library;
	bool libraryFailed = false;
	ConfigPtr config;
	bool configFailed = false;
	std::vector<std::unique_ptr<Style>> styles;
	std::unordered_map<GlyphKey, std::shared_ptr<const Glyph>, GlyphKeyHash> glyphs;
};

FontEngine& FontEngine::Default()
{
	// Never destroyed: window threads may still measure and draw while the process exits.
	struct Immortal {
		alignas(FontEngine) unsigned char storage[sizeof(FontEngine)];
		FontEngine* engine;
		Immortal() : engine(new (storage) FontEngine) {}
	};
	static Immortal immortal;
	return *immortal.engine;
}

FontEngine::FontEngine()
	:
	fData(std::make_unique<Data>())
{
	// The fixed ids of be_plain_font, be_bold_font and be_fixed_font.
	auto add = [this](const char* family, const char* style, int bold) {
		auto entry = std::make_unique<Style>();
		entry->family = family;
		entry->style = style;
		entry->bold = bold;
		entry->isBold = bold != 0;
		fData->styles.push_back(std::move(entry));
	};
	// The order matters: these become ids 0, 1 and 2, which _Style exempts from its refusal by
	// testing for ids above 2.
	add("DejaVu Sans", "Book", 0);
	add("DejaVu Sans", "Bold", 1);
	add("DejaVu Sans Mono", "Book", 0);
}

FontEngine::~FontEngine() = default;

// Resolves the entry once. The result is not null, but its failed flag may be set, so callers that
// care must check it. An id out of range falls back to entry 0.
FontEngine::Style* FontEngine::_Style(uint16 id)
{
	if (id >= fData->styles.size())
		id = 0;
	Style* style = fData->styles[id].get();
	if (!style->resolved) {
		// Set before the work, so that a failed lookup is remembered and not tried again on each
		// call.
		style->resolved = true;
		if (!fData->config && !fData->configFailed) {
			fData->config.reset(FcInitLoadConfigAndFonts());
			fData->configFailed = !fData->config;
		}
		if (!fData->config) {
			style->failed = true;
			return style;
		}
		PatternPtr pattern(FcPatternCreate());
		FcPatternAddString(pattern.get(), FC_FAMILY,
			reinterpret_cast<const FcChar8*>(style->family.c_str()));
		if (style->byFace) {
			FcPatternAddInteger(pattern.get(), FC_WEIGHT,
				style->bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
			FcPatternAddInteger(pattern.get(), FC_SLANT,
				style->italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
		} else {
			FcPatternAddString(pattern.get(), FC_STYLE,
				reinterpret_cast<const FcChar8*>(style->style.c_str()));
		}
		// Both substitutions have to run before the match: they apply the configured aliases and
		// fill in the properties the pattern leaves open.
		FcConfigSubstitute(fData->config.get(), pattern.get(), FcMatchPattern);
		FcDefaultSubstitute(pattern.get());
		FcResult result = FcResultNoMatch;
		PatternPtr match(FcFontMatch(fData->config.get(), pattern.get(), &result));
		FcChar8* file = nullptr;
		if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
			style->failed = true;
			return style;
		}
		style->file = reinterpret_cast<const char*>(file);
		FcPatternGetInteger(match.get(), FC_INDEX, 0, &style->index);
		int weight = FC_WEIGHT_REGULAR;
		int slant = FC_SLANT_ROMAN;
		int spacing = FC_PROPORTIONAL;
		FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
		FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
		FcPatternGetInteger(match.get(), FC_SPACING, 0, &spacing);
		style->fixed = spacing == FC_MONO;
		style->isBold = weight >= FC_WEIGHT_DEMIBOLD;
		style->isItalic = slant != FC_SLANT_ROMAN;

		// fontconfig always finds something: a family or style that is not there is refused
		// (the built-in ones fall back to whatever the host has).
		bool familyFound = false;
		FcChar8* name = nullptr;
		for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch;
			i++) {
			if (SameName(style->family, reinterpret_cast<const char*>(name)))
				familyFound = true;
		}
		// A request by face has no style name to compare, so only the family decides whether it is
		// accepted.
		bool styleFound = style->byFace;
		std::string matchedStyle;
		for (int i = 0; FcPatternGetString(match.get(), FC_STYLE, i, &name) == FcResultMatch;
			i++) {
			const char* text = reinterpret_cast<const char*>(name);
			if (i == 0)
				matchedStyle = text;
			if (SameName(style->style, text))
				styleFound = true;
		}
		// Fonts name their plain style differently. A request for "Regular" that finds a font
		// calling it "Book" is accepted, as long as the match is neither bold nor italic.
		if (!styleFound && IsRegularName(style->style.c_str()) && !style->isBold
			&& !style->isItalic)
			styleFound = true;
		if (id > 2 && (!familyFound || !styleFound)) {
			style->failed = true;
			return style;
		}
		if (style->byFace) {
			// What was wanted and not found is imitated in _Render. If bold italic is wanted and
			// the font has only bold, just the slant is synthetic and the style is named "Bold
			// Oblique".
			style->syntheticBold = style->bold && !style->isBold;
			style->syntheticItalic = style->italic && !style->isItalic;
			if (style->syntheticBold || style->syntheticItalic) {
				bool bold = style->bold || style->isBold;
				bool italic = style->italic || style->isItalic;
				style->style = bold && italic ? "Bold Oblique" : bold ? "Bold" : "Oblique";
			} else if (!matchedStyle.empty()) {
				style->style = matchedStyle;
			}
			// From here on the entry counts as having the face that was asked for, so _FindOrAdd
			// finds it again by its flags.
			style->isBold = style->isBold || style->syntheticBold;
			style->isItalic = style->isItalic || style->syntheticItalic;
		}
	}
	return style;
}

bool FontEngine::_Load(Style& style)
{
	if (style.loaded)
		return bool(style.face);
	// Like resolved, this is set before trying: a face that failed to open stays null, and later
	// calls return false without touching the file.
	style.loaded = true;
	if (style.failed || style.file.empty())
		return false;
	if (!fData->library && !fData->libraryFailed) {
		FT_Library library = nullptr;
		if (FT_Init_FreeType(&library) == 0)
			fData->library.reset(library);
		else
			fData->libraryFailed = true;
	}
	if (!fData->library)
		return false;
	FT_Face face = nullptr;
	if (FT_New_Face(fData->library.get(), style.file.c_str(), style.index, &face) != 0)
		return false;
	style.face.reset(face);
	// Fonts without scalable outlines report 0 here. Keeping the defaults then avoids a division
	// by zero wherever units are scaled.
	if (face->units_per_EM > 0) {
		style.unitsPerEm = face->units_per_EM;
		style.ascender = face->ascender;
		style.descender = face->descender;
		style.height = face->height;
	}
	if (FT_IS_FIXED_WIDTH(face))
		style.fixed = true;
	return true;
}

uint16 FontEngine::_FindOrAdd(const char* family, const char* styleName, int bold, int italic)
{
	for (size_t i = 0; i < fData->styles.size(); i++) {
		Style& s = *fData->styles[i];
		if (!SameName(s.family, family))
			continue;
		// By name, an earlier failure is remembered in its entry and answered at once. By face,
		// _Style must run before the flags are read, because an unresolved entry does not know its
		// real weight and slant yet.
		if (styleName != nullptr) {
			if (!s.byFace && SameName(s.style, styleName))
				return s.failed ? kNoStyle : uint16(i);
		} else if (_Style(uint16(i)) && !s.failed && s.isBold == (bold != 0)
			&& s.isItalic == (italic != 0)) {
			return uint16(i);
		}
	}
	// At most 65535 entries are allowed, so the highest id is 65534 and never collides with
	// kNoStyle.
	if (fData->styles.size() >= kNoStyle)
		return kNoStyle;
	auto entry = std::make_unique<Style>();
	entry->family = family;
	entry->style = styleName != nullptr ? styleName : "";
	entry->bold = bold;
	entry->italic = italic;
	entry->byFace = styleName == nullptr;
	fData->styles.push_back(std::move(entry));
	uint16 id = uint16(fData->styles.size() - 1);
	Style* style = _Style(id);
	return style->failed ? kNoStyle : id;
}

status_t FontEngine::SetFamilyAndStyle(BFont& font, const char* family, const char* style)
{
	if (family == nullptr && style == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fLock);
	Style* current = _Style(font.fStyleId);
	std::string familyName = family != nullptr ? family : current->family;
	uint16 id;
	if (style == nullptr)
		id = _FindOrAdd(familyName.c_str(), nullptr, 0, 0);
	else
		id = _FindOrAdd(familyName.c_str(), style, 0, 0);
	if (id == kNoStyle)
		return B_NAME_NOT_FOUND;
	Style* found = _Style(id);
	font.fStyleId = id;
	// Other face bits, such as outlined, are kept. Bold and italic are rewritten from the style
	// that was found, and regular is set only when neither applies.
	uint16 face = font.fFace & ~(B_BOLD_FACE | B_ITALIC_FACE | B_REGULAR_FACE);
	if (found->isBold)
		face |= B_BOLD_FACE;
	if (found->isItalic)
		face |= B_ITALIC_FACE;
	if ((face & (B_BOLD_FACE | B_ITALIC_FACE)) == 0)
		face |= B_REGULAR_FACE;
	font.fFace = face;
	return B_OK;
}

status_t FontEngine::SetFamilyAndFace(BFont& font, const char* family, uint16 face)
{
	std::lock_guard<std::mutex> lock(fLock);
	std::string familyName = family != nullptr ? family : _Style(font.fStyleId)->family;
	uint16 id = _FindOrAdd(familyName.c_str(), nullptr, (face & B_BOLD_FACE) != 0,
		(face & B_ITALIC_FACE) != 0);
	if (id == kNoStyle)
		return B_NAME_NOT_FOUND;
	font.fStyleId = id;
	font.fFace = face;
	return B_OK;
}

void FontEngine::SetFace(BFont& font, uint16 face)
{
	// Does not lock, since SetFamilyAndFace does and the mutex is not recursive. When no style is
	// found the font stays as it was.
	SetFamilyAndFace(font, nullptr, face);
}

void FontEngine::GetFamilyAndStyle(const BFont& font, font_family* family, font_style* style)
{
	std::lock_guard<std::mutex> lock(fLock);
	Style* s = _Style(font.fStyleId);
	if (family != nullptr)
		CopyName(*family, s->family, sizeof(font_family));
	if (style != nullptr)
		CopyName(*style, s->style, sizeof(font_style));
}

bool FontEngine::IsFixed(const BFont& font)
{
	std::lock_guard<std::mutex> lock(fLock);
	Style* s = _Style(font.fStyleId);
	// Loaded first because the face itself can also declare a fixed width. If it cannot be opened,
	// the spacing reported by fontconfig decides.
	_Load(*s);
	return s->fixed;
}

int32 FontEngine::_AdvanceUnits(Style& style, uint32 codepoint)
{
	if (codepoint < 128 && style.asciiAdvances[codepoint] >= 0)
		return style.asciiAdvances[codepoint];
	auto found = style.advances.find(codepoint);
	if (found != style.advances.end())
		return found->second;
	// The guess used when no face opens is six tenths of an em: 2048 * 6 / 10 = 1228 units.
	int32 units = style.unitsPerEm * 6 / 10;
	if (_Load(style)) {
		FT_UInt index = FT_Get_Char_Index(style.face.get(), codepoint);
		// The advance is read unscaled, in font units, so one cached value serves every size of
		// the style.
		FT_Fixed advance = 0;
		if (FT_Get_Advance(style.face.get(), index, FT_LOAD_NO_SCALE, &advance) == 0)
			units = int32(advance);
	}
	// A negative advance cannot go into the ASCII table, where -1 means not known yet, so it is
	// kept in the map.
	if (codepoint < 128 && units >= 0)
		style.asciiAdvances[codepoint] = units;
	else
		style.advances.emplace(codepoint, units);
	return units;
}

float FontEngine::Advance(const BFont& font, uint32 codepoint)
{
	std::lock_guard<std::mutex> lock(fLock);
	Style* s = _Style(font.fStyleId);
	float advance = _AdvanceUnits(*s, codepoint) * font.fSize / s->unitsPerEm;
	if (s->syntheticBold)
		advance += font.fSize / 24.0f;
	return advance;
}

float FontEngine::StringWidth(const BFont& font, const char* string, int32 length)
{
	if (string == nullptr || length <= 0)
		return 0.0f;
	std::lock_guard<std::mutex> lock(fLock);
	Style* s = _Style(font.fStyleId);
	const char* p = string;
	const char* end = string + length;
	int64 units = 0;
	int32 count = 0;
	while (p < end && *p != '\0') {
		units += _AdvanceUnits(*s, NextCodepoint(p, end));
		count++;
	}
	// Scaled once, after the loop: the first advance may load the face and change unitsPerEm, and
	// summing whole units avoids a rounding error per character.
	float width = float(units) * font.fSize / s->unitsPerEm;
	if (s->syntheticBold)
		width += count * font.fSize / 24.0f;
	return width;
}

void FontEngine::GetHeight(const BFont& font, font_height* height)
{
	if (height == nullptr)
		return;
	std::lock_guard<std::mutex> lock(fLock);
	Style* s = _Style(font.fStyleId);
	_Load(*s);
	float scale = font.fSize / s->unitsPerEm;
	height->ascent = s->ascender * scale;
	// FreeType's descender is negative below the baseline, hence the sign. With the default
	// metrics at size 12, ascent is 1901 * 12 / 2048 = 11.1, descent 2.8, and leading 2384 - 1901
	// - 483 = 0.
	height->descent = -s->descender * scale;
	height->leading = std::max(0.0f, (s->height - s->ascender + s->descender) * scale);
}

void FontEngine::AdvanceVector(const BFont& font, float advance, float* dx, float* dy)
{
	if (font.fRotation == 0.0f) {
		*dx = advance;
		*dy = 0.0f;
		return;
	}
	// Angles turn counterclockwise while y grows downwards, so dy is negated: an advance of 10 at
	// 90 degrees gives dx about 0 and dy -10.
	double angle = font.fRotation * M_PI / 180.0;
	*dx = float(advance * std::cos(angle));
	*dy = float(-advance * std::sin(angle));
}

std::shared_ptr<const Glyph> FontEngine::GetGlyph(const BFont& font, uint32 codepoint,
	int subpixel)
{
	// Written as a negation so that a size that is not a number is turned away too, along with
	// zero and negative ones.
	if (!(font.fSize > 0.0f))
		return nullptr;
	std::lock_guard<std::mutex> lock(fLock);
	Style* s = _Style(font.fStyleId);
	if (!_Load(*s))
		return nullptr;
	GlyphKey key{codepoint, int32(std::lround(font.fSize * 64)),
		int32(std::lround(font.fRotation * 64)), int32(std::lround(font.fShear * 64)),
		font.fStyleId, uint8((font.fFace & B_OUTLINED_FACE) != 0 ? 1 : 0), uint8(subpixel & 3)};
	auto found = fData->glyphs.find(key);
	if (found != fData->glyphs.end())
		return found->second;
	std::shared_ptr<const Glyph> glyph = _Render(*s, font, codepoint, subpixel & 3);
	// Glyphs a caller still holds survive the clearing, because the cache only shares ownership of
	// them.
	if (fData->glyphs.size() >= kMaxCachedGlyphs)
		fData->glyphs.clear();
	fData->glyphs.emplace(key, glyph);
	return glyph;
}

std::shared_ptr<const Glyph> FontEngine::_Render(Style& style, const BFont& font,
	uint32 codepoint, int subpixel)
{
	auto glyph = std::make_shared<Glyph>();
	glyph->advance = _AdvanceUnits(style, codepoint) * font.fSize / style.unitsPerEm;
	if (style.syntheticBold)
		glyph->advance += font.fSize / 24.0f;
	FT_Face face = style.face.get();
	FT_F26Dot6 size = FT_F26Dot6(std::lround(font.fSize * 64));
	// The size is a property of the face, which all fonts of this style share, so the last one is
	// remembered and set only when it changes. A failed change stores 0, so the next glyph does
	// not rely on it.
	if (size != style.faceSize) {
		if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) {
			style.faceSize = 0;
			return glyph;
		}
		style.faceSize = size;
	}
	FT_Matrix matrix;
	bool transformed = FontMatrix(font.fRotation, font.fShear, style.syntheticItalic, &matrix);
	// The offset is in 64ths of a pixel, so each subpixel step is a quarter: step 3 shifts by 48,
	// or 0.75 pixel. Rotated or sheared glyphs are not shifted.
	FT_Vector delta{transformed ? 0 : subpixel * 16, 0};
	FT_Set_Transform(face, transformed ? &matrix : nullptr, &delta);
	FT_Int32 flags = FT_LOAD_NO_BITMAP | (transformed ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_LIGHT);
	FT_UInt index = FT_Get_Char_Index(face, codepoint);
	FT_Error error = FT_Load_Glyph(face, index, flags);
	// The transform stays on the face after loading, so it is cleared before any return that
	// follows, or it would leak into the next load.
	FT_Set_Transform(face, nullptr, nullptr);
	// Here, as in the other early returns, the glyph already has its advance, so text keeps its
	// spacing even where nothing can be drawn.
	if (error != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
		return glyph;
	FT_GlyphSlot slot = face->glyph;
	// The strength equals the extra advance added above: at size 24 both are one pixel. It is done
	// before the outlined branch, so a hollow letter gets it as well.
	if (style.syntheticBold)
		FT_Outline_Embolden(&slot->outline, FT_Pos(font.fSize * 64 / 24));

	auto copy = [](const FT_Bitmap& bitmap, int32 left, int32 top, Glyph& into) {
		if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr)
			return false;
		into.left = left;
		into.top = top;
		into.width = int32(bitmap.width);
		into.height = int32(bitmap.rows);
		into.coverage.resize(size_t(into.width) * into.height);
		for (int32 y = 0; y < into.height; y++) {
			// Rows are stored top first without padding. With a negative pitch memory starts at
			// the bottom row: for 10 rows and pitch -16, row 0 is read at offset 144.
			const uint8* row = bitmap.pitch >= 0
				? bitmap.buffer + y * bitmap.pitch
				: bitmap.buffer + (into.height - 1 - y) * -bitmap.pitch;
			memcpy(into.coverage.data() + size_t(y) * into.width, row, into.width);
		}
		return true;
	};
	auto toBitmap = [](GlyphPtr& glyph) -> FT_BitmapGlyph {
		// The conversion frees its input and puts a new glyph in raw, or leaves raw alone on
		// failure. Releasing first and taking back whatever is there prevents a double free; the
		// returned pointer lives as long as the owner passed in.
		FT_Glyph raw = glyph.release();
		FT_Error error = FT_Glyph_To_Bitmap(&raw, FT_RENDER_MODE_NORMAL, nullptr, 1);
		glyph.reset(raw);
		if (error != 0 || glyph->format != FT_GLYPH_FORMAT_BITMAP)
			return nullptr;
		return reinterpret_cast<FT_BitmapGlyph>(glyph.get());
	};

	if ((font.fFace & B_OUTLINED_FACE) == 0) {
		if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0)
			copy(slot->bitmap, slot->bitmap_left, slot->bitmap_top, *glyph);
		return glyph;
	}

	// Outlined: the glyph grown by a thin border, with the glyph itself taken out again,
	// so the letter stays hollow even at small sizes.
	FT_Stroker rawStroker = nullptr;
	if (FT_Stroker_New(fData->library.get(), &rawStroker) != 0)
		return glyph;
	StrokerPtr stroker(rawStroker);
	// The radius is in 64ths of a pixel and grows with the size but never drops below 40, about
	// 0.6 pixel: size 36 gives 128, while size 11 would give 39 and gets 40.
	FT_Stroker_Set(stroker.get(), std::max<FT_Fixed>(40, FT_Fixed(font.fSize * 64 / 18)),
		FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
	FT_Glyph raw = nullptr;
	if (FT_Get_Glyph(slot, &raw) != 0)
		return glyph;
	GlyphPtr inner(raw);
	raw = nullptr;
	if (FT_Glyph_Copy(inner.get(), &raw) != 0)
		return glyph;
	GlyphPtr grown(raw);
	raw = grown.release();
	FT_Glyph_StrokeBorder(&raw, stroker.get(), 0, 1);
	grown.reset(raw);
	FT_BitmapGlyph grownBitmap = toBitmap(grown);
	FT_BitmapGlyph innerBitmap = toBitmap(inner);
	if (grownBitmap == nullptr
		|| !copy(grownBitmap->bitmap, grownBitmap->left, grownBitmap->top, *glyph))
		return glyph;
	Glyph hole;
	if (innerBitmap == nullptr
		|| !copy(innerBitmap->bitmap, innerBitmap->left, innerBitmap->top, hole))
		return glyph;
	for (int32 y = 0; y < hole.height; y++) {
		// Tops count upwards from the baseline, so a grown top of 12 and a hole top of 10 put the
		// hole's row 0 on row 2. Columns line up by the difference of the left edges.
		int32 gy = y + glyph->top - hole.top;
		if (gy < 0 || gy >= glyph->height)
			continue;
		for (int32 x = 0; x < hole.width; x++) {
			int32 gx = x + hole.left - glyph->left;
			if (gx < 0 || gx >= glyph->width)
				continue;
			uint8& c = glyph->coverage[size_t(gy) * glyph->width + gx];
			// Subtracted as int and held at 0, since a uint8 would wrap: 128 less 200 must become
			// 0, not 184. Partial coverage at the edges stays smooth.
			c = uint8(std::max(0, int(c) - int(hole.coverage[size_t(y) * hole.width + x])));
		}
	}
	return glyph;
}

// Decodes one UTF-8 character and moves p past it. There must be at least one byte before end.
// Malformed input gives 0xfffd and moves p by a single byte, so a loop over any text makes
// progress and picks up again at the next valid lead byte.
uint32 FontEngine::NextCodepoint(const char*& p, const char* end)
{
	const uint8* s = reinterpret_cast<const uint8*>(p);
	const uint8* e = reinterpret_cast<const uint8*>(end);
	uint8 lead = *s;
	int count;
	uint32 cp;
	uint32 minimum;
	if (lead < 0x80) {
		p++;
		return lead;
	} else if ((lead & 0xe0) == 0xc0) {
		count = 1;
		cp = lead & 0x1f;
		minimum = 0x80;
	} else if ((lead & 0xf0) == 0xe0) {
		count = 2;
		cp = lead & 0x0f;
		minimum = 0x800;
	} else if ((lead & 0xf8) == 0xf0) {
		count = 3;
		cp = lead & 0x07;
		minimum = 0x10000;
	} else {
		p++;
		return 0xfffd;
	}
	// Count is the number of bytes after the lead, so a three byte character needs more than 2
	// left. This check keeps the loop below from reading past end.
	if (e - s <= count) {
		p++;
		return 0xfffd;
	}
	for (int i = 1; i <= count; i++) {
		if ((s[i] & 0xc0) != 0x80) {
			p++;
			return 0xfffd;
		}
		// Each following byte adds six bits: e2 82 ac goes from 0x02 to 0x82 to 0x20ac, and p then
		// moves by 3.
		cp = cp << 6 | (s[i] & 0x3f);
	}
	// Refuses values written with more bytes than they need, such as c0 80 for 0, as well as
	// surrogates and anything beyond the Unicode range.
	if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
		p++;
		return 0xfffd;
	}
	p += count + 1;
	return cp;
}

}  // namespace layer
