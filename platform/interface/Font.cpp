/*
 * Holds the settings of a font as a plain value and measures text with them. Whatever depends on
 * real font data, such as styles, widths and heights, is asked of the shared FontEngine, which
 * receives the font itself as its argument. The setters for size, shear and rotation bring odd
 * numbers into range first. Lengths of strings are counted in bytes, while escapements and
 * truncation go character by character through UTF-8.
 */
#include "Font.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FontEngine.h"
#include "String.h"

using layer::FontEngine;

// constinit makes the compiler reject these unless they are set up before any code runs, so
// constructors of other static objects can already use them and the pointers below.
constinit const BFont BFont::sPlain(0, B_REGULAR_FACE);
constinit const BFont BFont::sBold(1, B_BOLD_FACE);
constinit const BFont BFont::sFixed(2, B_REGULAR_FACE);

const BFont* be_plain_font = &BFont::sPlain;
const BFont* be_bold_font = &BFont::sBold;
const BFont* be_fixed_font = &BFont::sFixed;

BFont::BFont(const BFont* font)
	:
	BFont(font != nullptr ? *font : sPlain)
{
}

status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	return FontEngine::Default().SetFamilyAndStyle(*this, family, style);
}

// The id goes into a copy, which the engine translates into names; setting those names then
// changes this font. Bits above the low 16 are ignored, so 0x20001 selects style 1.
void BFont::SetFamilyAndStyle(uint32 code)
{
	// The code of FamilyAndStyle(): the style id in the low 16 bits.
	BFont probe(*this);
	probe.fStyleId = uint16(code & 0xffff);
	font_family family;
	font_style style;
	FontEngine::Default().GetFamilyAndStyle(probe, &family, &style);
	SetFamilyAndStyle(family, style);
}

status_t BFont::SetFamilyAndFace(const font_family family, uint16 face)
{
	return FontEngine::Default().SetFamilyAndFace(*this, family, face);
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	FontEngine::Default().GetFamilyAndStyle(*this, family, style);
}

uint32 BFont::FamilyAndStyle() const
{
	return fStyleId;
}

void BFont::SetSize(float size)
{
	// Written as a negated test so that NaN, which fails any comparison, also ends up as 0. Thus
	// -3 becomes 0 and 20000 becomes 10000.
	if (!(size >= 0.0f))
		size = 0.0f;
	if (size > 10000.0f)
		size = 10000.0f;
	fSize = size;
}

float BFont::Size() const
{
	return fSize;
}

void BFont::SetShear(float shear)
{
	// NaN and values under 45 both become 45, and 150 becomes 135.
	if (!(shear >= 45.0f))
		shear = 45.0f;
	if (shear > 135.0f)
		shear = 135.0f;
	fShear = shear;
}

float BFont::Shear() const
{
	return fShear;
}

void BFont::SetRotation(float rotation)
{
	// NaN and infinities become 0. Finite angles are kept as they are, so 450 is not reduced to
	// 90.
	if (!std::isfinite(rotation))
		rotation = 0.0f;
	fRotation = rotation;
}

float BFont::Rotation() const
{
	return fRotation;
}

void BFont::SetSpacing(uint8 spacing)
{
	fSpacing = spacing;
}

uint8 BFont::Spacing() const
{
	return fSpacing;
}

void BFont::SetEncoding(uint8 encoding)
{
	fEncoding = encoding;
}

uint8 BFont::Encoding() const
{
	return fEncoding;
}

void BFont::SetFace(uint16 face)
{
	FontEngine::Default().SetFace(*this, face);
}

uint16 BFont::Face() const
{
	return fFace;
}

void BFont::SetFlags(uint32 flags)
{
	fFlags = flags;
}

uint32 BFont::Flags() const
{
	return fFlags;
}

bool BFont::IsFixed() const
{
	return FontEngine::Default().IsFixed(*this);
}

float BFont::StringWidth(const char* string) const
{
	if (string == nullptr)
		return 0.0f;
	return StringWidth(string, int32(strlen(string)));
}

float BFont::StringWidth(const char* string, int32 length) const
{
	return FontEngine::Default().StringWidth(*this, string, length);
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[],
	int32 numStrings, float widthArray[]) const
{
	if (stringArray == nullptr || lengthArray == nullptr || widthArray == nullptr)
		return;
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

// Gives widths as fractions of the font size: an advance of 6 at size 12 is stored as 0.5. The
// count is in characters, not bytes, and the text must end with a NUL because its end is found
// with strlen.
void BFont::GetEscapements(const char charArray[], int32 numChars,
	float escapementArray[]) const
{
	if (charArray == nullptr || escapementArray == nullptr || numChars <= 0)
		return;
	const char* p = charArray;
	const char* end = charArray + strlen(charArray);
	for (int32 i = 0; i < numChars; i++) {
		// When the text has fewer characters than asked for, the remaining entries are zero.
		if (p >= end) {
			escapementArray[i] = 0.0f;
			continue;
		}
		uint32 codepoint = FontEngine::NextCodepoint(p, end);
		// A font of size 0 gets 0 here, which avoids the division.
		escapementArray[i] = fSize > 0.0f
			? FontEngine::Default().Advance(*this, codepoint) / fSize : 0.0f;
	}
}

void BFont::GetHeight(font_height* height) const
{
	FontEngine::Default().GetHeight(*this, height);
}

// Text that already fits is left untouched. Otherwise some characters at the start, the end or
// both are kept around an ellipsis.
void BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	if (inOut == nullptr)
		return;
	const char* text = inOut->String();
	int32 length = inOut->Length();
	if (StringWidth(text, length) <= width)
		return;

	// Character boundaries, so that no UTF-8 sequence is cut.
	std::vector<int32> bounds{0};
	const char* p = text;
	const char* end = text + length;
	while (p < end) {
		FontEngine::NextCodepoint(p, end);
		// Holds the byte offset where each character ends, after a leading 0. A one-byte character
		// followed by a two-byte one gives 0, 1, 3.
		bounds.push_back(int32(p - text));
	}
	int32 chars = int32(bounds.size()) - 1;
	static const char kEllipsis[] = "\xe2\x80\xa6";
	// Measures the complete candidate, ellipsis included, with the first `head` and the last
	// `tail` characters kept.
	auto fits = [&](int32 head, int32 tail) {
		std::string candidate(text, bounds[head]);
		candidate += kEllipsis;
		candidate.append(text + bounds[chars - tail], bounds[chars] - bounds[chars - tail]);
		return StringWidth(candidate.c_str(), int32(candidate.size())) <= width;
	};
	int32 head = 0;
	int32 tail = 0;
	// When not even the ellipsis fits, the result is empty.
	if (!fits(0, 0)) {
		inOut->SetTo("");
		return;
	}
	// Grow the kept part one character at a time while it still fits.
	for (;;) {
		bool grown = false;
		// Middle and smart truncation work alike and take turns, starting at the head. With room
		// for three characters, "abcdef" grows to head 1, tail 1, head 2 and becomes "ab…f".
		bool wantHead = mode == B_TRUNCATE_END
			|| ((mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART) && head <= tail);
		bool wantTail = mode == B_TRUNCATE_BEGINNING
			|| ((mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART) && tail < head);
		// Stops the two kept parts from overlapping.
		if (head + tail >= chars)
			break;
		if (wantHead && fits(head + 1, tail)) {
			head++;
			grown = true;
		} else if (wantTail && fits(head, tail + 1)) {
			tail++;
			grown = true;
		} else if ((mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART)) {
			// If the side whose turn it is has too wide a next character, the other side may still
			// have a narrower one.
			if (wantHead && fits(head, tail + 1)) {
				tail++;
				grown = true;
			} else if (wantTail && fits(head + 1, tail)) {
				head++;
				grown = true;
			}
		}
		if (!grown)
			break;
	}
	// Built separately because `text` points into the string that SetTo is about to replace.
	std::string result(text, bounds[head]);
	result += kEllipsis;
	result.append(text + bounds[chars - tail], bounds[chars] - bounds[chars - tail]);
	inOut->SetTo(result.c_str());
}

bool BFont::operator==(const BFont& other) const
{
	return fStyleId == other.fStyleId && fSize == other.fSize && fShear == other.fShear
		&& fRotation == other.fRotation && fSpacing == other.fSpacing
		&& fEncoding == other.fEncoding && fFace == other.fFace && fFlags == other.fFlags;
}

bool BFont::operator!=(const BFont& other) const
{
	return !(*this == other);
}

void BFont::PrintToStream() const
{
	font_family family;
	font_style style;
	GetFamilyAndStyle(&family, &style);
	printf("BFont: %s (%s) size %.1f shear %.1f rotation %.1f face 0x%x\n", family, style,
		fSize, fShear, fRotation, unsigned(fFace));
}
