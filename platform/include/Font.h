#ifndef _FONT_H
#define _FONT_H

#include "SupportDefs.h"

class BString;
namespace layer {
class FontEngine;
}

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
	B_CONDENSED_FACE = 0x0080,
	B_LIGHT_FACE = 0x0100,
	B_HEAVY_FACE = 0x0200,
};

enum {
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3,
};

enum {
	B_UNICODE_UTF8 = 0,
};

enum {
	B_DISABLE_ANTIALIASING = 0x00000001,
	B_FORCE_ANTIALIASING = 0x00000002,
};

// What BView::SetFont copies.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_FALSE_BOLD_WIDTH = 0x00000100,
	B_FONT_ALL = 0x000001FF,
};

enum {
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3,
};

struct font_height {
	float ascent;
	float descent;
	float leading;
};

struct escapement_delta {
	float nonspace;
	float space;
};

// A font: a family and style (from the host's fonts through fontconfig), a size in pixels,
// a face, rotation and shear. Text is UTF-8; lengths are in bytes. Safe to use from several
// threads at once.
class BFont {
public:
	constexpr BFont()
		:
		fStyleId(0),
		fSize(12.0f),
		fShear(90.0f),
		fRotation(0.0f),
		fSpacing(B_BITMAP_SPACING),
		fEncoding(B_UNICODE_UTF8),
		fFace(B_REGULAR_FACE),
		fFlags(0)
	{
	}
	BFont(const BFont* font);

	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	void SetFamilyAndStyle(uint32 code);
	status_t SetFamilyAndFace(const font_family family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	uint32 FamilyAndStyle() const;

	void SetSize(float size);
	float Size() const;
	// Degrees from the vertical, 45 to 135; 90 is upright.
	void SetShear(float shear);
	float Shear() const;
	// Degrees counter-clockwise.
	void SetRotation(float rotation);
	float Rotation() const;
	void SetSpacing(uint8 spacing);
	uint8 Spacing() const;
	void SetEncoding(uint8 encoding);
	uint8 Encoding() const;
	// Bold and italic pick the family's own styles when it has them (else they are made up
	// from the regular outlines); outlined draws hollow letters with a thin border.
	// Underscore, strikeout and negative are kept but not drawn.
	void SetFace(uint16 face);
	uint16 Face() const;
	void SetFlags(uint32 flags);
	uint32 Flags() const;

	bool IsFixed() const;

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[],
		int32 numStrings, float widthArray[]) const;
	// Advance of each character as a fraction of the size.
	void GetEscapements(const char charArray[], int32 numChars, float escapementArray[]) const;
	void GetHeight(font_height* height) const;

	void TruncateString(BString* inOut, uint32 mode, float width) const;

	bool operator==(const BFont& other) const;
	bool operator!=(const BFont& other) const;

	void PrintToStream() const;

	// The fonts behind be_plain_font, be_bold_font and be_fixed_font.
	static const BFont sPlain;
	static const BFont sBold;
	static const BFont sFixed;

private:
	friend class layer::FontEngine;

	constexpr BFont(uint16 styleId, uint16 face)
		:
		fStyleId(styleId),
		fSize(12.0f),
		fShear(90.0f),
		fRotation(0.0f),
		fSpacing(B_BITMAP_SPACING),
		fEncoding(B_UNICODE_UTF8),
		fFace(face),
		fFlags(0)
	{
	}

	uint16 fStyleId;
	float fSize;
	float fShear;
	float fRotation;
	uint8 fSpacing;
	uint8 fEncoding;
	uint16 fFace;
	uint32 fFlags;
};

// DejaVu Sans, DejaVu Sans Bold and DejaVu Sans Mono at 12 pixels.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

#endif
