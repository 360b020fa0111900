/*
 * Converts attribute values between the text a user types or reads and the bytes an attribute
 * holds, and type codes to and from their names. Input goes through ParseTypeName and then
 * EncodeValue; when that refuses a text, ExpectedForm supplies the wording for the message, so its
 * ranges have to follow the ones EncodeValue applies. Stored bytes go the other way through
 * TypeName and FormatValue. One table serves both directions of naming, and no state is kept
 * between calls.
 */
#include "AttrToolSupport.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace attrtools {

namespace {

struct TypeEntry {
	const char* name;
	type_code type;
};

// Order matters: TypeName returns the first entry for a code that is not one of the aliases int,
// long and llong, so a code's preferred name goes before its other names.
const TypeEntry kTypes[] = {
	{"string", B_STRING_TYPE}, {"mime", B_MIME_STRING_TYPE}, {"int8", B_INT8_TYPE},
	{"int16", B_INT16_TYPE}, {"int32", B_INT32_TYPE}, {"int", B_INT32_TYPE},
	{"long", B_INT32_TYPE}, {"int64", B_INT64_TYPE}, {"llong", B_INT64_TYPE},
	{"uint8", B_UINT8_TYPE}, {"uint16", B_UINT16_TYPE}, {"uint32", B_UINT32_TYPE},
	{"uint64", B_UINT64_TYPE}, {"bool", B_BOOL_TYPE}, {"time", B_TIME_TYPE},
	{"float", B_FLOAT_TYPE}, {"double", B_DOUBLE_TYPE}, {"raw", B_RAW_TYPE},
	{"rect", B_RECT_TYPE}, {"icon", B_LARGE_ICON_TYPE}, {"micon", B_MINI_ICON_TYPE},
};

// Base 0 takes decimal, hex with 0x and octal with a leading 0, so 010 gives 8. Empty text,
// trailing characters and numbers outside low to high fail and leave the output untouched.
bool ParseSigned(const char* text, int64 low, int64 high, int64* value)
{
	// strtoll does not reset errno, and on overflow it returns a limit that would pass the INT64
	// range check, so errno has to start at zero.
	errno = 0;
	char* end = nullptr;
	long long number = strtoll(text, &end, 0);
	if (errno != 0 || end == text || *end != '\0' || number < low || number > high)
		return false;
	*value = number;
	return true;
}

bool ParseUnsigned(const char* text, uint64 high, uint64* value)
{
	// strtoull accepts a minus sign and wraps the number round, so -1 would turn into UINT64_MAX
	// and pass as a uint64.
	if (text[0] == '-')
		return false;
	errno = 0;
	char* end = nullptr;
	unsigned long long number = strtoull(text, &end, 0);
	if (errno != 0 || end == text || *end != '\0' || number > high)
		return false;
	*value = number;
	return true;
}

// Copies the value's memory as it stands, in the machine's byte order; Read is the inverse.
template<typename T>
std::string Raw(T value)
{
	return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The caller must have checked that the string holds at least sizeof(T) bytes. Copying avoids
// reading through a pointer that may not be aligned for T.
template<typename T>
T Read(const std::string& bytes)
{
	T value;
	memcpy(&value, bytes.data(), sizeof(T));
	return value;
}

std::string Hex(const std::string& bytes)
{
	std::string text;
	char pair[4];
	// Unsigned bytes stay at two digits; a negative char would widen to ffffffff and be cut to fff
	// by the four-byte buffer.
	for (unsigned char c : bytes) {
		snprintf(pair, sizeof(pair), "%02x", c);
		text += pair;
	}
	return text;
}

}  // namespace

// Table names are tried first, in any letter case, so a four-letter word such as time or bool
// gives the table's type and not a code made of its letters. Other text has to be exactly four
// characters, with or without single quotes.
bool ParseTypeName(const char* name, type_code* type)
{
	for (const TypeEntry& entry : kTypes) {
		if (strcasecmp(name, entry.name) == 0) {
			*type = entry.type;
			return true;
		}
	}
	std::string code = name;
	if (code.size() == 6 && code.front() == '\'' && code.back() == '\'')
		code = code.substr(1, 4);
	if (code.size() != 4)
		return false;
	*type = B_FOURCC(uint8(code[0]), uint8(code[1]), uint8(code[2]), uint8(code[3]));
	return true;
}

// Falls back from table name to quoted four-letter code to hex number, the last when a byte of the
// code is not printable.
std::string TypeName(type_code type)
{
	for (const TypeEntry& entry : kTypes) {
		if (entry.type == type && strcmp(entry.name, "int") != 0 && strcmp(entry.name, "long") != 0
			&& strcmp(entry.name, "llong") != 0)
			return entry.name;
	}
	// The highest byte is the first letter, as in B_FOURCC, so 0x43535452 gives 'CSTR'.
	char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), '\0'};
	bool printable = true;
	for (int i = 0; i < 4; i++)
		printable = printable && isprint(static_cast<unsigned char>(code[i]));
	if (printable)
		return std::string("'") + code + "'";
	char hex[16];
	snprintf(hex, sizeof(hex), "0x%08x", unsigned(type));
	return hex;
}

// Fixed-size types are stored in exactly the width that FormatValue checks for. On false the
// output is not to be used: the hex branch may already have replaced part of it.
bool EncodeValue(type_code type, const char* text, std::string* bytes)
{
	int64 number;
	uint64 unsignedNumber;
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
			// The terminating null is part of the stored value, so abc takes four bytes and an
			// empty text takes one.
			bytes->assign(text, strlen(text) + 1);
			return true;
		case B_INT8_TYPE:
			if (!ParseSigned(text, INT8_MIN, INT8_MAX, &number))
				return false;
			*bytes = Raw(int8(number));
			return true;
		case B_INT16_TYPE:
			if (!ParseSigned(text, INT16_MIN, INT16_MAX, &number))
				return false;
			*bytes = Raw(int16(number));
			return true;
		case B_INT32_TYPE:
		case B_TIME_TYPE:
			if (!ParseSigned(text, INT32_MIN, INT32_MAX, &number))
				return false;
			*bytes = Raw(int32(number));
			return true;
		case B_INT64_TYPE:
			if (!ParseSigned(text, INT64_MIN, INT64_MAX, &number))
				return false;
			*bytes = Raw(int64(number));
			return true;
		case B_UINT8_TYPE:
			if (!ParseUnsigned(text, UINT8_MAX, &unsignedNumber))
				return false;
			*bytes = Raw(uint8(unsignedNumber));
			return true;
		case B_UINT16_TYPE:
			if (!ParseUnsigned(text, UINT16_MAX, &unsignedNumber))
				return false;
			*bytes = Raw(uint16(unsignedNumber));
			return true;
		case B_UINT32_TYPE:
			if (!ParseUnsigned(text, UINT32_MAX, &unsignedNumber))
				return false;
			*bytes = Raw(uint32(unsignedNumber));
			return true;
		case B_UINT64_TYPE:
			if (!ParseUnsigned(text, UINT64_MAX, &unsignedNumber))
				return false;
			*bytes = Raw(uint64(unsignedNumber));
			return true;
		case B_BOOL_TYPE:
			if (strcasecmp(text, "true") == 0 || strcmp(text, "1") == 0) {
				*bytes = Raw(uint8(1));
				return true;
			}
			if (strcasecmp(text, "false") == 0 || strcmp(text, "0") == 0) {
				*bytes = Raw(uint8(0));
				return true;
			}
			return false;
		case B_FLOAT_TYPE:
		case B_DOUBLE_TYPE: {
			char* end = nullptr;
			double real = strtod(text, &end);
			if (end == text || *end != '\0')
				return false;
			*bytes = type == B_FLOAT_TYPE ? Raw(float(real)) : Raw(real);
			return true;
		}
		// Raw, rect and icon types land here along with codes the table does not know. 0a1b gives
		// the two bytes 0x0a and 0x1b, and an empty text gives an empty value.
		default: {
			// Anything else is given as hex digits.
			size_t length = strlen(text);
			if (length % 2 != 0)
				return false;
			bytes->clear();
			for (size_t i = 0; i < length; i += 2) {
				// Both characters are checked first because strtoul would also accept a blank or a
				// sign, as in +1, and stop quietly at a wrong second digit.
				if (!isxdigit(static_cast<unsigned char>(text[i]))
					|| !isxdigit(static_cast<unsigned char>(text[i + 1])))
					return false;
				char pair[3] = {text[i], text[i + 1], '\0'};
				bytes->push_back(char(strtoul(pair, nullptr, 16)));
			}
			return true;
		}
	}
}

// The cases mirror those of EncodeValue; a type added there needs its own text here or it is
// described as hex.
std::string ExpectedForm(type_code type)
{
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
			return "any text";
		case B_TIME_TYPE:
			return "seconds since 1970-01-01 00:00 UTC, a whole number such as 1236675600"
				" (date -d 'tomorrow 10:00' +%s gives one)";
		case B_INT8_TYPE:
			return "a whole number from -128 to 127";
		case B_INT16_TYPE:
			return "a whole number from -32768 to 32767";
		case B_INT32_TYPE:
			return "a whole number from -2147483648 to 2147483647";
		case B_INT64_TYPE:
			return "a whole number";
		case B_UINT8_TYPE:
			return "a whole number from 0 to 255";
		case B_UINT16_TYPE:
			return "a whole number from 0 to 65535";
		case B_UINT32_TYPE:
			return "a whole number from 0 to 4294967295";
		case B_UINT64_TYPE:
			return "a whole number from 0 up";
		case B_BOOL_TYPE:
			return "true, false, 1 or 0";
		case B_FLOAT_TYPE:
		case B_DOUBLE_TYPE:
			return "a number such as 2.5";
		default:
			return "the value's bytes as pairs of hex digits, such as 0a1b";
	}
}

// A number is decoded when the size fits its type; any other size breaks out of the switch and is
// shown as hex, so an int32 attribute of three bytes prints six digits.
std::string FormatValue(type_code type, const std::string& bytes)
{
	size_t size = bytes.size();
	char text[64];
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
			// Cuts at the first null; without one, find returns npos and the whole value is taken.
			return bytes.substr(0, bytes.find('\0'));
		case B_INT8_TYPE:
			if (size == 1) return std::to_string(Read<int8>(bytes));
			break;
		case B_INT16_TYPE:
			if (size == 2) return std::to_string(Read<int16>(bytes));
			break;
		case B_INT32_TYPE:
		case B_TIME_TYPE:
			if (size == 4) return std::to_string(Read<int32>(bytes));
			// Times of eight bytes are readable too, although EncodeValue writes four.
			if (type == B_TIME_TYPE && size == 8) return std::to_string(Read<int64>(bytes));
			break;
		case B_INT64_TYPE:
			if (size == 8) return std::to_string(Read<int64>(bytes));
			break;
		case B_UINT8_TYPE:
			if (size == 1) return std::to_string(Read<uint8>(bytes));
			break;
		case B_UINT16_TYPE:
			if (size == 2) return std::to_string(Read<uint16>(bytes));
			break;
		case B_UINT32_TYPE:
			if (size == 4) return std::to_string(Read<uint32>(bytes));
			break;
		case B_UINT64_TYPE:
			if (size == 8) return std::to_string(Read<uint64>(bytes));
			break;
		case B_BOOL_TYPE:
			if (size == 1) return bytes[0] != 0 ? "true" : "false";
			break;
		case B_FLOAT_TYPE:
			if (size == 4) {
				snprintf(text, sizeof(text), "%g", double(Read<float>(bytes)));
				return text;
			}
			break;
		case B_DOUBLE_TYPE:
			if (size == 8) {
				snprintf(text, sizeof(text), "%g", Read<double>(bytes));
				return text;
			}
			break;
		case B_RECT_TYPE:
			if (size == 16) {
				float r[4];
				memcpy(r, bytes.data(), sizeof(r));
				// Four %g floats take at most 12 characters each, so with three blanks and the
				// null they fit the 64-byte buffer.
				snprintf(text, sizeof(text), "%g %g %g %g", double(r[0]), double(r[1]),
					double(r[2]), double(r[3]));
				return text;
			}
			break;
		default:
			break;
	}
	return Hex(bytes);
}

void Fail(const char* program, const std::string& what, status_t status)
{
	fprintf(stderr, "%s: %s: %s\n", program, what.c_str(), strerror_b(status));
}

}  // namespace attrtools
