/*
 * Turns calendar bytes into UTF-8 text and converts property text to and from its iCalendar
 * spelling. Reading goes through decoding, unfolding and then unescaping; writing escapes first
 * and folds last. That order matters: an escape may be split by a fold, an unescaped line break
 * before a blank would look like a fold, and escaping a folded line would turn its breaks into
 * text. The functions keep no state, and the UTF-8 check on input and the folding on output rely
 * on the same sequence test.
 */
#include "ICalText.h"

#include <cstdint>

namespace {

// Writes one code point in one to four bytes; 0xE9 becomes C3 A9. Surrogates are not checked here,
// so callers must have replaced them.
void AppendUtf8(std::string* out, uint32_t code)
{
	if (code < 0x80) {
		out->push_back(char(code));
	} else if (code < 0x800) {
		out->push_back(char(0xC0 | (code >> 6)));
		out->push_back(char(0x80 | (code & 0x3F)));
	} else if (code < 0x10000) {
		out->push_back(char(0xE0 | (code >> 12)));
		out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
		out->push_back(char(0x80 | (code & 0x3F)));
	} else {
		out->push_back(char(0xF0 | (code >> 18)));
		out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
		out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
		out->push_back(char(0x80 | (code & 0x3F)));
	}
}

// Expects the bytes after the byte order mark. An odd last byte is ignored, and zero units are
// left out of the result.
std::string Utf16ToUtf8(std::string_view raw, bool bigEndian)
{
	std::string out;
	out.reserve(raw.size());
	// Reads two bytes, so i + 1 must lie inside `raw`; both uses check that first.
	auto unit = [&](size_t i) -> uint32_t {
		const uint8_t a = uint8_t(raw[i]);
		const uint8_t b = uint8_t(raw[i + 1]);
		return bigEndian ? uint32_t(a << 8 | b) : uint32_t(b << 8 | a);
	};
	size_t i = 0;
	while (i + 1 < raw.size()) {
		uint32_t code = unit(i);
		i += 2;
		if (code >= 0xD800 && code <= 0xDBFF) {
			if (i + 1 < raw.size() && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
				// Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
				// 0x1F600.
				code = 0x10000 + ((code - 0xD800) << 10) + (unit(i) - 0xDC00);
				i += 2;
			} else {
				// A high surrogate without its partner becomes the replacement character. The unit
				// after it is not consumed and is read on its own in the next round.
				code = 0xFFFD;
			}
		} else if (code >= 0xDC00 && code <= 0xDFFF) {
			code = 0xFFFD;
		}
		if (code != 0)
			AppendUtf8(&out, code);
	}
	return out;
}

// Length of the valid UTF-8 sequence at text[i], 0 when there is none.
size_t Utf8SequenceAt(std::string_view text, size_t i)
{
	const uint8_t c = uint8_t(text[i]);
	if (c < 0x80)
		return 1;
	size_t length;
	uint32_t code;
	// C0 and C1 could only begin overlong forms of ASCII, so leaving them out here spares the
	// two-byte case a check below.
	if (c >= 0xC2 && c <= 0xDF) {
		length = 2;
		code = c & 0x1F;
	} else if (c >= 0xE0 && c <= 0xEF) {
		length = 3;
		code = c & 0x0F;
	} else if (c >= 0xF0 && c <= 0xF4) {
		length = 4;
		code = c & 0x07;
	} else {
		return 0;
	}
	// A sequence cut off by the end of the text counts as invalid.
	if (i + length > text.size())
		return 0;
	for (size_t k = 1; k < length; k++) {
		const uint8_t next = uint8_t(text[i + k]);
		if ((next & 0xC0) != 0x80)
			return 0;
		code = (code << 6) | (next & 0x3F);
	}
	// Overlong forms, surrogates and code points beyond U+10FFFF are not UTF-8.
	if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
		|| (code >= 0xD800 && code <= 0xDFFF))
		return 0;
	return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text)
{
	for (size_t i = 0; i < text.size();) {
		const size_t length = Utf8SequenceAt(text, i);
		if (length == 0)
			return false;
		i += length;
	}
	return true;
}

// Each Latin-1 byte is its own code point, so this can't fail. The cast to uint8_t keeps a signed
// char from turning 0xE9 into a huge number.
std::string Latin1ToUtf8(std::string_view text)
{
	std::string out;
	out.reserve(text.size() + text.size() / 8);
	for (char c : text)
		AppendUtf8(&out, uint8_t(c));
	return out;
}

// A byte order mark picks the encoding of the whole input and is removed. After that each line is
// judged by itself: a line that isn't valid UTF-8 is read as Latin-1 without changing the valid
// lines around it.
std::string DecodeCalendarBytes(std::string_view raw)
{
	std::string text;
	if (raw.size() >= 2 && uint8_t(raw[0]) == 0xFF && uint8_t(raw[1]) == 0xFE)
		text = Utf16ToUtf8(raw.substr(2), false);
	else if (raw.size() >= 2 && uint8_t(raw[0]) == 0xFE && uint8_t(raw[1]) == 0xFF)
		text = Utf16ToUtf8(raw.substr(2), true);
	else if (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF")
		text = raw.substr(3);
	else
		text = raw;

	std::string out;
	out.reserve(text.size());
	std::string_view all(text);
	size_t start = 0;
	while (start < all.size()) {
		size_t end = all.find('\n', start);
		// The line keeps its line feed, so line ends pass through unchanged.
		end = end == std::string_view::npos ? all.size() : end + 1;
		std::string_view line = all.substr(start, end - start);
		const size_t before = out.size();
		if (IsValidUtf8(line))
			out.append(line);
		else
			out.append(Latin1ToUtf8(line));
		// A stored text ends at its first zero byte: none may hide inside a value.
		for (size_t i = before; i < out.size();) {
			if (out[i] == '\0')
				out.erase(i, 1);
			else
				i++;
		}
		start = end;
	}
	return out;
}

// Removes a line break together with the one blank or tab after it: "SUM", a break and " MARY"
// join to "SUMMARY". Further blanks belong to the text and stay.
std::string UnfoldLines(std::string_view text)
{
	std::string out;
	out.reserve(text.size());
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '\r' && i + 2 < text.size() && text[i + 1] == '\n'
			&& (text[i + 2] == ' ' || text[i + 2] == '\t')) {
			// With the loop's own step this passes over three characters: carriage return, line
			// feed and blank.
			i += 2;
			continue;
		}
		if (text[i] == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
			i += 1;
			continue;
		}
		out.push_back(text[i]);
	}
	return out;
}

// Reads from left to right and consumes both characters of an escape, so two backslashes followed
// by "n" give a backslash and an "n", not a line break. An unknown escape or a backslash at the
// end stays as it is.
std::string UnescapeText(std::string_view text)
{
	std::string out;
	out.reserve(text.size());
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '\\' && i + 1 < text.size()) {
			const char next = text[i + 1];
			if (next == 'n' || next == 'N') {
				out.push_back('\n');
				i++;
				continue;
			}
			if (next == ',' || next == ';' || next == '\\') {
				out.push_back(next);
				i++;
				continue;
			}
		}
		out.push_back(text[i]);
	}
	return out;
}

// With keepCommas the commas go out bare, so they still separate the items of a list value.
std::string EscapeText(std::string_view text, bool keepCommas)
{
	std::string out;
	out.reserve(text.size() + 8);
	for (char c : text) {
		switch (c) {
			case '\\':
				out += "\\\\";
				break;
			case ';':
				out += "\\;";
				break;
			case ',':
				out += keepCommas ? "," : "\\,";
				break;
			case '\n':
				out += "\\n";
				break;
			// Dropped, so that a CR LF pair becomes one escaped line break.
			case '\r':
				break;
			default:
				out.push_back(c);
		}
	}
	return out;
}

// Breaks a line so that no piece exceeds 75 bytes, moving whole UTF-8 characters to the next
// piece. 100 ASCII characters become 75, then a blank and the other 25. The line must come without
// its own line feed, which is added at the end.
std::string FoldLine(std::string_view line)
{
	std::string out;
	out.reserve(line.size() + line.size() / 70 * 2 + 1);
	size_t used = 0;
	size_t i = 0;
	while (i < line.size()) {
		size_t length = Utf8SequenceAt(line, i);
		// A byte that starts no valid sequence is carried as a single unit, so the loop still
		// moves on.
		if (length == 0)
			length = 1;
		if (used + length > 75) {
			out += "\n ";
			// The leading blank counts towards the 75 bytes of the new line.
			used = 1;
		}
		out.append(line.substr(i, length));
		used += length;
		i += length;
	}
	out.push_back('\n');
	return out;
}

std::string CutAtCharBoundary(std::string_view text, size_t maxBytes)
{
	if (text.size() <= maxBytes)
		return std::string(text);
	size_t cut = maxBytes;
	// text[cut] is the first byte to be dropped. While it is a continuation byte the cut would
	// split a character, so it moves back to that character's first byte: "aé" cut at 2 bytes
	// gives "a".
	while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
		cut--;
	return std::string(text.substr(0, cut));
}

// Makes one path component out of any text: a slash would separate folders, so it becomes "-", and
// control characters become "_".
std::string EventFileName(std::string_view text)
{
	std::string name;
	name.reserve(text.size());
	for (char c : text) {
		if (c == '/')
			name.push_back('-');
		else if (uint8_t(c) < 0x20 || c == 0x7F)
			name.push_back('_');
		else
			name.push_back(c);
	}
	name = CutAtCharBoundary(name, 255);
	// Tested after the replacements and the cut, on the name as it will be used; "." and ".."
	// would name folders.
	if (name.empty() || name == "." || name == "..")
		name = "Event";
	return name;
}
