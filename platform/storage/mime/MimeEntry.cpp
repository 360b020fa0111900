/*
 * Turns a type record into line-based text and back. Flatten writes the header, then tab-separated
 * lines for the properties, with text escaped and binary data as hex. Unflatten resets the record,
 * requires the header, then takes each further line on its own, so a bad line costs that line and
 * not the entry. Tabs and line feeds are the format's own separators, so the escape and hex
 * helpers must stay exact inverses of their counterparts.
 */
#include "MimeEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Unflatten compares this with the whole first line, so changing one character makes the entries
// already stored unreadable.
const char kHeader[] = "orvane-mime 1";

// The backslash is escaped too, so that a backslash followed by "t" in the text comes back as
// those two characters and not as a tab.
std::string Escape(const std::string& text)
{
	std::string out;
	out.reserve(text.size());
	for (char c : text) {
		switch (c) {
			case '\\': out += "\\\\"; break;
			case '\t': out += "\\t"; break;
			case '\n': out += "\\n"; break;
			case '\r': out += "\\r"; break;
			case '\0': out += "\\0"; break;
			default: out += c;
		}
	}
	return out;
}

// Fails on an unknown escape or on a backslash with nothing after it; `out` may then hold part of
// the text.
bool Unescape(const std::string& text, std::string* out)
{
	out->clear();
	for (size_t i = 0; i < text.size(); i++) {
		char c = text[i];
		if (c != '\\') {
			*out += c;
			continue;
		}
		if (++i == text.size())
			return false;
		switch (text[i]) {
			case '\\': *out += '\\'; break;
			case 't': *out += '\t'; break;
			case 'n': *out += '\n'; break;
			case 'r': *out += '\r'; break;
			case '0': *out += '\0'; break;
			default: return false;
		}
	}
	return true;
}

std::string Hex(const std::string& bytes)
{
	static const char digits[] = "0123456789abcdef";
	std::string out;
	out.reserve(bytes.size() * 2);
	// As a plain char the byte 0xe9 could be negative and index before the table; unsigned it
	// gives 14 and 9, so "e9".
	for (unsigned char c : bytes) {
		out += digits[c >> 4];
		out += digits[c & 0xf];
	}
	return out;
}

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// Takes digits of either case and refuses an odd length; on failure `out` may hold the bytes
// decoded so far.
bool Unhex(const std::string& text, std::string* out)
{
	if (text.size() % 2 != 0)
		return false;
	out->clear();
	out->reserve(text.size() / 2);
	for (size_t i = 0; i < text.size(); i += 2) {
		int high = HexDigit(text[i]);
		int low = HexDigit(text[i + 1]);
		if (high < 0 || low < 0)
			return false;
		*out += char(high << 4 | low);
	}
	return true;
}

// Empty parts are kept: "app", a tab and nothing more gives "app" and "". Even an empty line gives
// one part, so Unflatten can read parts[0] unchecked.
std::vector<std::string> SplitTabs(const std::string& line)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (true) {
		size_t tab = line.find('\t', start);
		parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
		if (tab == std::string::npos)
			break;
		start = tab + 1;
	}
	return parts;
}

bool ParseUnsigned(const std::string& text, unsigned long long max, unsigned long long* value)
{
	if (text.empty() || text.size() > 20)
		return false;
	// strtoull alone would accept leading spaces and a sign, so all characters must be digits
	// first.
	for (char c : text) {
		if (c < '0' || c > '9')
			return false;
	}
	// strtoull reports overflow through errno but does not clear it on success, so an old error
	// has to be wiped here.
	errno = 0;
	unsigned long long parsed = strtoull(text.c_str(), nullptr, 10);
	if (errno != 0 || parsed > max)
		return false;
	*value = parsed;
	return true;
}

// Strings are kept readable; every other value as the hex of its bytes.
std::string ValueText(const MimeAttrValue& value)
{
	if (value.type == B_STRING_TYPE) {
		std::string text = value.bytes;
		// One terminator is dropped here and ParseValue adds one back: "abc" with its NUL is
		// stored as "abc" and returns with the NUL.
		if (!text.empty() && text.back() == '\0')
			text.pop_back();
		return Escape(text);
	}
	return Hex(value.bytes);
}

bool ParseValue(type_code type, const std::string& text, MimeAttrValue* value)
{
	value->type = type;
	if (type == B_STRING_TYPE) {
		if (!Unescape(text, &value->bytes))
			return false;
		value->bytes += '\0';
		return true;
	}
	return Unhex(text, &value->bytes);
}

}  // namespace

std::string MimeEntry::Flatten() const
{
	std::string out = kHeader;
	out += '\n';
	auto line = [&out](const char* key, const std::string& value) {
		out += key;
		out += '\t';
		out += value;
		out += '\n';
	};
	line("type", Escape(type));
	if (!shortDescription.empty())
		line("short", Escape(shortDescription));
	if (!longDescription.empty())
		line("long", Escape(longDescription));
	if (!preferredApp.empty())
		line("app", Escape(preferredApp));
	if (!appHint.empty())
		line("hint", Escape(appHint));
	// The flag, not the size, decides: an empty list writes "extensions" with 0 and no "ext"
	// lines, which keeps it apart from no list at all.
	if (hasExtensions) {
		line("extensions", std::to_string(extensions.size()));
		for (const std::string& extension : extensions)
			line("ext", Escape(extension));
	}
	if (hasAttrInfo) {
		line("attrinfo", std::to_string(attrInfo.size()));
		for (const MimeAttrField& field : attrInfo) {
			// Each value is a line of its own that repeats the field name; Unflatten gathers them
			// into one field again.
			for (const MimeAttrValue& value : field.values) {
				char code[16];
				snprintf(code, sizeof(code), "%08x", unsigned(value.type));
				line("attr", Escape(field.name) + '\t' + code + '\t' + ValueText(value));
			}
		}
	}
	for (const auto& [size, bits] : iconBits)
		line("icon", std::to_string(size) + '\t' + Hex(bits));
	if (!vectorIcon.empty())
		line("vicon", Hex(vectorIcon));
	return out;
}

// The old contents are gone even when this returns false, which happens for text that is too
// large, empty or without the header.
bool MimeEntry::Unflatten(const std::string& text)
{
	*this = MimeEntry();
	if (text.size() > kMaxFileSize)
		return false;
	size_t start = 0;
	bool first = true;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		// A last line without a line feed runs to the end of the text; `start` then lies past the
		// end and the loop stops.
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		start = end + 1;
		if (first) {
			if (line != kHeader)
				return false;
			first = false;
			continue;
		}
		std::vector<std::string> parts = SplitTabs(line);
		const std::string& key = parts[0];
		std::string value;
		// Icon data is hex and is decoded in its own branches below, so it is not run through
		// Unescape here.
		if (parts.size() == 2 && key != "icon" && key != "vicon") {
			if (!Unescape(parts[1], &value))
				continue;
		}
		if (key == "type" && parts.size() == 2)
			type = value;
		else if (key == "short" && parts.size() == 2)
			shortDescription = value;
		else if (key == "long" && parts.size() == 2)
			longDescription = value;
		else if (key == "app" && parts.size() == 2)
			preferredApp = value;
		else if (key == "hint" && parts.size() == 2)
			appHint = value;
		else if (key == "extensions")
			hasExtensions = true;
		else if (key == "ext" && parts.size() == 2) {
			// The list counts as present even if its count line was lost; the count itself is not
			// used for reading.
			hasExtensions = true;
			extensions.push_back(value);
		} else if (key == "attrinfo")
			hasAttrInfo = true;
		else if (key == "attr" && parts.size() == 4) {
			std::string name;
			unsigned long long code = 0;
			MimeAttrValue attrValue;
			if (!Unescape(parts[1], &name) || name.empty() || parts[2].size() != 8)
				continue;
			bool hexOk = true;
			for (char c : parts[2])
				hexOk = hexOk && HexDigit(c) >= 0;
			if (!hexOk)
				continue;
			code = strtoull(parts[2].c_str(), nullptr, 16);
			if (!ParseValue(type_code(code), parts[3], &attrValue))
				continue;
			hasAttrInfo = true;
			MimeAttrField* field = nullptr;
			for (MimeAttrField& existing : attrInfo) {
				if (existing.name == name)
					field = &existing;
			}
			if (field == nullptr) {
				attrInfo.push_back(MimeAttrField{name, {}});
				// The pointer is taken after push_back, which may move the fields in memory.
				field = &attrInfo.back();
			}
			// A field keeps one type, as a message field does.
			if (!field->values.empty() && field->values.front().type != attrValue.type)
				continue;
			field->values.push_back(attrValue);
		} else if (key == "icon" && parts.size() == 3) {
			unsigned long long size = 0;
			std::string bits;
			// The hex length is checked before decoding, so oversized data is not unpacked. The
			// bytes must fill a square: size 16 needs 16 * 16 = 256 of them. The limit of 256 also
			// keeps the product small.
			if (!ParseUnsigned(parts[1], 256, &size) || parts[2].size() / 2 > kMaxIconBytes
				|| !Unhex(parts[2], &bits) || bits.size() != size * size)
				continue;
			iconBits[int(size)] = bits;
		} else if (key == "vicon" && parts.size() == 2) {
			std::string bytes;
			if (parts[1].size() / 2 <= kMaxIconBytes && Unhex(parts[1], &bytes))
				vectorIcon = bytes;
		}
	}
	// `first` is still set when there was no line to read.
	return !first;
}
