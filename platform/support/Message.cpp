/*
 * Stores named, typed values in a message as a list of fields, each with one name, one type and
 * its values in order. The typed methods turn values into bytes and pass through _Add, _Find,
 * _Replace and _Set, which check name, type and index. Fixed-size fields pack their values end to
 * end in fixedData, while the others keep one byte vector per value in items. Lookups that hand
 * out pointers point into this storage, so changing the message can invalidate them. The printing
 * code at the end walks the same fields, going down into nested messages.
 */
#include "Message.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "DataIO.h"
#include "Flattenable.h"
#include "MessageFlattening.h"

namespace {

// Reads the code as four characters from the highest byte down: 0x54455854 becomes 'TEXT'. If one
// of them is not printable, as in 0x00000001, the hex form is used instead.
std::string FourCC(uint32 code)
{
	char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
	bool printable = true;
	// isprint is undefined for negative values, which a plain char may hold, hence the cast.
	for (char c : chars)
		printable = printable && isprint(static_cast<unsigned char>(c));
	char buffer[16];
	if (printable)
		snprintf(buffer, sizeof(buffer), "'%.4s'", chars);
	else
		snprintf(buffer, sizeof(buffer), "0x%08" PRIx32, code);
	return buffer;
}

// Copies the bytes out because data may not be aligned for T. At least sizeof(T) bytes must be
// readable.
template <typename T>
T Load(const char* data)
{
	T value;
	memcpy(&value, data, sizeof(T));
	return value;
}

// Declared ahead because the two printers call each other: a value may be a message, and a message
// consists of values.
void PrintValue(type_code type, const char* data, size_t size, const std::string& indent);

void PrintMessage(uint32 what, const std::vector<_message_field>& fields,
	const std::string& indent);

}  // namespace

BMessage::BMessage()
	: what(0)
{
}

BMessage::BMessage(uint32 what)
	: what(what)
{
}

BMessage::BMessage(const BMessage& other)
	: what(other.what), fFields(other.fFields)
{
}

BMessage::~BMessage() = default;

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		what = other.what;
		fFields = other.fFields;
	}
	return *this;
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}

// System codes are an underscore followed by three capital letters, such as 0x5F515251, which
// spells _QRQ. The uint8 casts keep each byte in the range isupper accepts.
bool BMessage::IsSystem() const
{
	return char(what >> 24) == '_' && isupper(int(uint8(what >> 16)))
		&& isupper(int(uint8(what >> 8))) && isupper(int(uint8(what)));
}

// Searches from the front and compares names exactly, including case. name must not be null, so
// callers check that first. The pointer goes stale once a field is added or removed, because the
// vector may move its elements.
_message_field* BMessage::_FindField(const char* name)
{
	for (_message_field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

// The cast only lets both overloads share one search, which changes nothing.
const _message_field* BMessage::_FindField(const char* name) const
{
	return const_cast<BMessage*>(this)->_FindField(name);
}

// Lists fields by type. index counts only the fields that match, so with a (int32), b (string) and
// c (int32), asking for B_INT32_TYPE and index 1 finds c. The name handed out is the field's own
// string: callers must not free or change it, and it lasts only until the field is renamed or
// removed.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 matches = 0;
	for (const _message_field& field : fFields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (matches++ == index) {
			if (nameFound != nullptr)
				*nameFound = const_cast<char*>(field.name.c_str());
			if (typeFound != nullptr)
				*typeFound = field.type;
			if (countFound != nullptr)
				*countFound = field.count;
			return B_OK;
		}
	}
	// Tells a type that does not occur at all from an index past the last match. A loop that
	// counts index up can stop at either status. An empty message gives B_BAD_TYPE even for
	// B_ANY_TYPE.
	return matches == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	return GetInfo(name, typeFound, countFound, nullptr);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	return GetInfo(name, typeFound, nullptr, fixedSize);
}

// Each result pointer may be null when the caller does not need it; the shorter overloads rely on
// this.
status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound,
	bool* fixedSize) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const _message_field* field = _FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = field->count;
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return int32(fFields.size());
	return int32(std::count_if(fFields.begin(), fFields.end(),
		[type](const _message_field& field) { return field.type == type; }));
}

status_t BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == nullptr || newName == nullptr)
		return B_BAD_VALUE;
	_message_field* field = _FindField(oldName);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// This has to come before the next check, which would find the field itself and report
	// B_NAME_IN_USE.
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	// Names must stay unique: with two fields of one name, _FindField would only ever reach the
	// first.
	if (_FindField(newName) != nullptr)
		return B_NAME_IN_USE;
	field->name = newName;
	return B_OK;
}

// Drops the field with all its values.
status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	auto found = std::find_if(fFields.begin(), fFields.end(),
		[name](const _message_field& field) { return field.name == name; });
	if (found == fFields.end())
		return B_NAME_NOT_FOUND;
	fFields.erase(found);
	return B_OK;
}

// Removes one value; those after it move down by one index.
status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	_message_field* field = _FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || index >= field->count)
		return B_BAD_INDEX;
	// Removing the last value removes the field as well, so no field is left behind with a count
	// of 0.
	if (field->count == 1)
		return RemoveName(name);
	if (field->fixedSize) {
		// Fixed-size values lie back to back, so with itemSize 4, index 2 covers bytes 8 to 11.
		auto start = field->fixedData.begin() + ptrdiff_t(size_t(index) * field->itemSize);
		field->fixedData.erase(start, start + ptrdiff_t(field->itemSize));
	} else {
		field->items.erase(field->items.begin() + index);
	}
	field->count--;
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	fFields.clear();
	return B_OK;
}

// Looks up one value without copying it: data points into the field's storage and is good only
// until the message changes. B_ANY_TYPE skips the type check. On failure data and size are not
// set, so callers must test the status before using them.
status_t BMessage::_Find(const char* name, type_code type, int32 index, const char** data,
	size_t* size) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const _message_field* field = _FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->count)
		return B_BAD_INDEX;
	*data = field->ValueAt(index, size);
	return B_OK;
}

// Appends a value, creating the field for the first one. Every check comes before the field is
// created, so a refused value leaves the message as it was. For an existing field its own
// fixedSize counts and the fixed argument is ignored.
status_t BMessage::_Add(const char* name, type_code type, const void* data, size_t size,
	bool fixed)
{
	if (name == nullptr || (data == nullptr && size > 0) || size > UINT32_MAX)
		return B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(data);
	_message_field* field = _FindField(name);
	if (field != nullptr) {
		if (field->type != type)
			return B_BAD_TYPE;
		// The count is an int32 and must not overflow. In a fixed-size field each value must be as
		// long as the first: after a 4-byte value, 8 bytes are refused.
		if (field->count == INT32_MAX || (field->fixedSize && size != field->itemSize))
			return B_BAD_VALUE;
	} else if (fixed && size == 0) {
		// A fixed-size field finds its values by index times itemSize, which can't tell them apart
		// when itemSize is 0.
		return B_BAD_VALUE;
	}
	if (!layer::ValidValue(type, bytes, size, 0))
		return B_BAD_VALUE;
	if (field == nullptr) {
		_message_field added;
		added.name = name;
		added.type = type;
		added.fixedSize = fixed;
		added.itemSize = fixed ? size : 0;
		fFields.push_back(std::move(added));
		// The vector may have moved its fields while growing, so the pointer is taken from it
		// afresh.
		field = &fFields.back();
	}
	if (field->fixedSize)
		field->fixedData.insert(field->fixedData.end(), bytes, bytes + size);
	else
		field->items.emplace_back(bytes, bytes + size);
	field->count++;
	return B_OK;
}

// Overwrites one existing value and never adds one. The type must equal that of the field;
// B_ANY_TYPE is no wildcard here, unlike in _Find. In a variable-size field the new value may have
// a different length.
status_t BMessage::_Replace(const char* name, type_code type, int32 index, const void* data,
	size_t size)
{
	if (name == nullptr || (data == nullptr && size > 0) || size > UINT32_MAX)
		return B_BAD_VALUE;
	_message_field* field = _FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->count)
		return B_BAD_INDEX;
	const char* bytes = static_cast<const char*>(data);
	if ((field->fixedSize && size != field->itemSize) || !layer::ValidValue(type, bytes, size, 0))
		return B_BAD_VALUE;
	if (field->fixedSize) {
		// An empty value may come with a null pointer, which memcpy must not be given even for 0
		// bytes.
		if (size > 0)
			memcpy(field->fixedData.data() + size_t(index) * size, bytes, size);
	} else {
		field->items[size_t(index)].assign(bytes, bytes + size);
	}
	return B_OK;
}

// Replaces value 0 if the name exists and adds it otherwise. Further values of the field stay, and
// an existing field of another type gives B_BAD_TYPE instead of being converted.
status_t BMessage::_Set(const char* name, type_code type, const void* data, size_t size,
	bool fixed)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	if (_FindField(name) != nullptr)
		return _Replace(name, type, 0, data, size);
	return _Add(name, type, data, size, fixed);
}

template <typename T>
status_t BMessage::_FindValue(const char* name, type_code type, int32 index, T* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const char* data;
	size_t size;
	status_t status = _Find(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	// The copy below always takes sizeof(T) bytes, so a stored value of another length is refused
	// here.
	if (size != sizeof(T))
		return B_BAD_DATA;
	memcpy(static_cast<void*>(value), data, sizeof(T));
	return B_OK;
}

// Adds the values one by one through _Add, so a name present in both messages gets the new values
// after its own. A type conflict stops the loop, and what was added up to then stays.
status_t BMessage::Append(const BMessage& message)
{
	// Without the copy, each value added would raise the count that the inner loop runs against,
	// and it would never end. Growing the storage could also move the bytes being read.
	if (&message == this) {
		BMessage copy(message);
		return Append(copy);
	}
	for (const _message_field& field : message.fFields) {
		for (int32 i = 0; i < field.count; i++) {
			size_t size;
			const char* data = field.ValueAt(i, &size);
			status_t status = _Add(field.name.c_str(), field.type, data, size, field.fixedSize);
			if (status != B_OK)
				return status;
		}
	}
	return B_OK;
}

// The last argument is ignored. isFixedSize matters only for the first value under a name, as _Add
// keeps to the existing field after that.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool isFixedSize, int32)
{
	// Checked before the cast, which would turn -1 into a huge size.
	if (numBytes < 0)
		return B_BAD_VALUE;
	return _Add(name, type, data, size_t(numBytes), isFixedSize);
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// data is required, numBytes is optional. The bytes still belong to the message, so the caller
// must neither free them nor keep them across a change.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (data == nullptr)
		return B_BAD_VALUE;
	const char* found;
	size_t size;
	status_t status = _Find(name, type, index, &found, &size);
	if (status != B_OK)
		return status;
	*data = found;
	if (numBytes != nullptr)
		*numBytes = ssize_t(size);
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	if (numBytes < 0)
		return B_BAD_VALUE;
	return _Replace(name, type, index, data, size_t(numBytes));
}

// True only if the value at that index exists and the type fits, by the same rules as a lookup.
bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const char* data;
	size_t size;
	return _Find(name, type, index, &data, &size) == B_OK;
}

// Strings

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The terminating zero is stored too, so "abc" takes 4 bytes and FindString can hand out the
	// stored bytes directly as a C string.
	return _Add(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return _Add(name, B_STRING_TYPE, string.String(), size_t(string.Length()) + 1, false);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

// Gives a pointer into the message, not a copy. On failure *string keeps its old value.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* data;
	size_t size;
	status_t status = _Find(name, B_STRING_TYPE, index, &data, &size);
	if (status == B_OK)
		*string = data;
	return status;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* found;
	status_t status = FindString(name, index, &found);
	if (status == B_OK)
		string->SetTo(found);
	return status;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return _Replace(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
	return GetString(name, 0, defaultValue);
}

// Returns either a pointer into the message or defaultValue itself, so the result must not be
// freed and lives only as long as its source.
const char* BMessage::GetString(const char* name, int32 index, const char* defaultValue) const
{
	const char* value;
	return FindString(name, index, &value) == B_OK ? value : defaultValue;
}

status_t BMessage::SetString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// Through _Set this changes only the first string of an existing field.
	return _Set(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t BMessage::SetString(const char* name, const BString& string)
{
	return SetString(name, string.String());
}

// Fixed-size values

#define ORV_MESSAGE_VALUE(Name, Type, ArgType, Code)                                          \
	status_t BMessage::Add##Name(const char* name, ArgType value)                             \
	{                                                                                         \
		return _Add(name, Code, &value, sizeof(Type), true);                                  \
	}                                                                                         \
	status_t BMessage::Find##Name(const char* name, Type* value) const                        \
	{                                                                                         \
		return _FindValue(name, Code, 0, value);                                              \
	}                                                                                         \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const           \
	{                                                                                         \
		return _FindValue(name, Code, index, value);                                          \
	}                                                                                         \
	status_t BMessage::Replace##Name(const char* name, ArgType value)                         \
	{                                                                                         \
		return _Replace(name, Code, 0, &value, sizeof(Type));                                 \
	}                                                                                         \
	status_t BMessage::Replace##Name(const char* name, int32 index, ArgType value)            \
	{                                                                                         \
		return _Replace(name, Code, index, &value, sizeof(Type));                             \
	}                                                                                         \
	bool BMessage::Has##Name(const char* name, int32 index) const                             \
	{                                                                                         \
		return HasData(name, Code, index);                                                    \
	}                                                                                         \
	Type BMessage::Get##Name(const char* name, int32 index, ArgType defaultValue) const       \
	{                                                                                         \
		Type value;                                                                           \
		return _FindValue(name, Code, index, &value) == B_OK ? value : defaultValue;          \
	}                                                                                         \
	status_t BMessage::Set##Name(const char* name, ArgType value)                             \
	{                                                                                         \
		return _Set(name, Code, &value, sizeof(Type), true);                                  \
	}

// Adds the getter without an index, which reads value 0.
#define ORV_MESSAGE_GET(Name, Type, ArgType)                                                  \
	Type BMessage::Get##Name(const char* name, ArgType defaultValue) const                    \
	{                                                                                         \
		return Get##Name(name, 0, defaultValue);                                              \
	}

// Each pair of lines generates the methods for one type. For Int32, AddInt32 stores the four bytes
// of the value as they lie in memory, under B_INT32_TYPE and with a fixed size, and FindInt32
// copies them back. There is no conversion between types: GetInt64 on a field written by AddInt32
// fails the type check and returns the default. The larger types are passed by const reference,
// which is why value type and argument type are given separately.
ORV_MESSAGE_VALUE(Int8, int8, int8, B_INT8_TYPE)
ORV_MESSAGE_GET(Int8, int8, int8)
ORV_MESSAGE_VALUE(UInt8, uint8, uint8, B_UINT8_TYPE)
ORV_MESSAGE_GET(UInt8, uint8, uint8)
ORV_MESSAGE_VALUE(Int16, int16, int16, B_INT16_TYPE)
ORV_MESSAGE_GET(Int16, int16, int16)
ORV_MESSAGE_VALUE(UInt16, uint16, uint16, B_UINT16_TYPE)
ORV_MESSAGE_GET(UInt16, uint16, uint16)
ORV_MESSAGE_VALUE(Int32, int32, int32, B_INT32_TYPE)
ORV_MESSAGE_GET(Int32, int32, int32)
ORV_MESSAGE_VALUE(UInt32, uint32, uint32, B_UINT32_TYPE)
ORV_MESSAGE_GET(UInt32, uint32, uint32)
ORV_MESSAGE_VALUE(Int64, int64, int64, B_INT64_TYPE)
ORV_MESSAGE_GET(Int64, int64, int64)
ORV_MESSAGE_VALUE(UInt64, uint64, uint64, B_UINT64_TYPE)
ORV_MESSAGE_GET(UInt64, uint64, uint64)
ORV_MESSAGE_VALUE(Float, float, float, B_FLOAT_TYPE)
ORV_MESSAGE_GET(Float, float, float)
ORV_MESSAGE_VALUE(Double, double, double, B_DOUBLE_TYPE)
ORV_MESSAGE_GET(Double, double, double)
ORV_MESSAGE_VALUE(Point, BPoint, const BPoint&, B_POINT_TYPE)
ORV_MESSAGE_GET(Point, BPoint, const BPoint&)
ORV_MESSAGE_VALUE(Rect, BRect, const BRect&, B_RECT_TYPE)
ORV_MESSAGE_GET(Rect, BRect, const BRect&)
ORV_MESSAGE_VALUE(Color, rgb_color, const rgb_color&, B_RGB_COLOR_TYPE)
ORV_MESSAGE_GET(Color, rgb_color, const rgb_color&)

#undef ORV_MESSAGE_VALUE
#undef ORV_MESSAGE_GET

// A bool is one byte; any non-zero byte reads as true.

status_t BMessage::AddBool(const char* name, bool value)
{
	// Stored as exactly 0 or 1 in one byte, whatever size bool has on the platform.
	uint8 byte = value ? 1 : 0;
	return _Add(name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	// Read as a uint8 because a bool must not hold any other byte than 0 or 1. A stored 2 is
	// compared with 0 here and gives true.
	uint8 byte;
	status_t status = _FindValue(name, B_BOOL_TYPE, index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _Replace(name, B_BOOL_TYPE, index, &byte, 1);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
	return GetBool(name, 0, defaultValue);
}

// The default stands in for every failure: a missing name, a wrong type or an index out of range.
bool BMessage::GetBool(const char* name, int32 index, bool defaultValue) const
{
	bool value;
	return FindBool(name, index, &value) == B_OK ? value : defaultValue;
}

status_t BMessage::SetBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return _Set(name, B_BOOL_TYPE, &byte, 1, true);
}

// Pointers are kept as eight bytes; they mean something only inside one process.

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// The address of the parameter is passed, so the pointer itself is stored and not what it
	// points to. The message takes no ownership of the target.
	return _Add(name, B_POINTER_TYPE, &pointer, sizeof(pointer), true);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	// T becomes void* here, so the size check compares with the size of a pointer.
	return _FindValue(name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return _Replace(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

void* BMessage::GetPointer(const char* name, const void* defaultValue) const
{
	return GetPointer(name, 0, defaultValue);
}

void* BMessage::GetPointer(const char* name, int32 index, const void* defaultValue) const
{
	void* value;
	// The cast only gives the default the return type; the function does not write through it.
	return FindPointer(name, index, &value) == B_OK ? value : const_cast<void*>(defaultValue);
}

status_t BMessage::SetPointer(const char* name, const void* pointer)
{
	return _Set(name, B_POINTER_TYPE, &pointer, sizeof(pointer), true);
}

// Refs

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// A ref is stored in encoded form, whose length can vary, so the field is not fixed-size and a
	// replacement may be longer or shorter.
	std::vector<char> bytes = layer::EncodeRef(*ref);
	return _Add(name, B_REF_TYPE, bytes.data(), bytes.size(), false);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const char* data;
	size_t size;
	status_t status = _Find(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// A value that is present but can't be decoded gives B_BAD_DATA, as distinct from the lookup
	// errors above.
	return layer::DecodeRef(data, size, ref) ? B_OK : B_BAD_DATA;
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::vector<char> bytes = layer::EncodeRef(*ref);
	return _Replace(name, B_REF_TYPE, index, bytes.data(), bytes.size());
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}

// Messages are kept flattened.

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Takes a snapshot: later changes to the original do not reach the stored copy. As flattening
	// finishes before _Add changes anything, a message can even be added to itself.
	std::vector<char> bytes(static_cast<size_t>(message->FlattenedSize()));
	status_t status = message->Flatten(bytes.data(), ssize_t(bytes.size()));
	if (status != B_OK)
		return status;
	return _Add(name, B_MESSAGE_TYPE, bytes.data(), bytes.size(), false);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const char* data;
	size_t size;
	status_t status = _Find(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// data points into this message's own field, which Unflatten would overwrite while still
	// reading from it. The temporary avoids that and leaves this message unchanged if unflattening
	// fails.
	if (message == this) {
		BMessage found;
		status = found.Unflatten(data, ssize_t(size));
		if (status == B_OK)
			*message = found;
		return status;
	}
	return message->Unflatten(data, ssize_t(size));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Flattened in full before the old value is touched, so a failure here leaves that value in
	// place.
	std::vector<char> bytes(static_cast<size_t>(message->FlattenedSize()));
	status_t status = message->Flatten(bytes.data(), ssize_t(bytes.size()));
	if (status != B_OK)
		return status;
	return _Replace(name, B_MESSAGE_TYPE, index, bytes.data(), bytes.size());
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}

// Flattenable objects

status_t BMessage::AddFlat(const char* name, const BFlattenable* object, int32)
{
	if (object == nullptr)
		return B_BAD_VALUE;
	ssize_t size = object->FlattenedSize();
	// A negative size is an error code to pass on; cast to size_t it would ask for an enormous
	// buffer.
	if (size < 0)
		return status_t(size);
	std::vector<char> bytes(static_cast<size_t>(size));
	status_t status = object->Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;
	// The object itself names the type and says whether its size is fixed, and both have to fit an
	// existing field of that name.
	return _Add(name, object->TypeCode(), bytes.data(), bytes.size(), object->IsFixedSize());
}

status_t BMessage::FindFlat(const char* name, BFlattenable* object) const
{
	return FindFlat(name, 0, object);
}

status_t BMessage::FindFlat(const char* name, int32 index, BFlattenable* object) const
{
	if (object == nullptr)
		return B_BAD_VALUE;
	const char* data;
	size_t size;
	// Any type is accepted at this point, because the object decides below through AllowsTypeCode
	// which ones it can read.
	status_t status = _Find(name, B_ANY_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The field is known to exist, since _Find just succeeded with the same name.
	type_code type = _FindField(name)->type;
	if (!object->AllowsTypeCode(type))
		return B_BAD_TYPE;
	return object->Unflatten(type, data, ssize_t(size));
}

status_t BMessage::ReplaceFlat(const char* name, const BFlattenable* object)
{
	return ReplaceFlat(name, 0, object);
}

status_t BMessage::ReplaceFlat(const char* name, int32 index, const BFlattenable* object)
{
	if (object == nullptr)
		return B_BAD_VALUE;
	ssize_t size = object->FlattenedSize();
	if (size < 0)
		return status_t(size);
	std::vector<char> bytes(static_cast<size_t>(size));
	status_t status = object->Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;
	// Unlike FindFlat, this does not ask AllowsTypeCode: the object's own type code must equal the
	// type of the field.
	return _Replace(name, object->TypeCode(), index, bytes.data(), bytes.size());
}

bool BMessage::HasFlat(const char* name, const BFlattenable* object) const
{
	return HasFlat(name, 0, object);
}

// Checks only that the value exists and that the object accepts its type. FindFlat can still fail
// if the bytes themselves don't unflatten.
bool BMessage::HasFlat(const char* name, int32 index, const BFlattenable* object) const
{
	if (object == nullptr || name == nullptr)
		return false;
	const _message_field* field = _FindField(name);
	return field != nullptr && index >= 0 && index < field->count
		&& object->AllowsTypeCode(field->type);
}

// Printing

namespace {

// Prints one value without a line break, which PrintMessage adds. For the fixed-size types data
// must hold a whole value, because size is not looked at there.
void PrintValue(type_code type, const char* data, size_t size, const std::string& indent)
{
	switch (type) {
		case B_INT8_TYPE: printf("int8(%d)", int(Load<int8>(data))); return;
		case B_UINT8_TYPE: printf("uint8(%u)", unsigned(Load<uint8>(data))); return;
		case B_INT16_TYPE: printf("int16(%d)", int(Load<int16>(data))); return;
		case B_UINT16_TYPE: printf("uint16(%u)", unsigned(Load<uint16>(data))); return;
		case B_INT32_TYPE: {
			int32 v = Load<int32>(data);
			// The hex format needs an unsigned value, so -1 appears as 0xffffffff or -1.
			printf("int32(0x%" PRIx32 " or %" PRId32 ")", uint32(v), v);
			return;
		}
		case B_UINT32_TYPE: {
			uint32 v = Load<uint32>(data);
			printf("uint32(0x%" PRIx32 " or %" PRIu32 ")", v, v);
			return;
		}
		case B_INT64_TYPE: {
			int64 v = Load<int64>(data);
			printf("int64(0x%" PRIx64 " or %" PRId64 ")", uint64(v), v);
			return;
		}
		case B_UINT64_TYPE: {
			uint64 v = Load<uint64>(data);
			printf("uint64(0x%" PRIx64 " or %" PRIu64 ")", v, v);
			return;
		}
		case B_BOOL_TYPE: printf("bool(%s)", data[0] != 0 ? "true" : "false"); return;
		case B_FLOAT_TYPE: printf("float(%.4f)", double(Load<float>(data))); return;
		case B_DOUBLE_TYPE: printf("double(%.8f)", Load<double>(data)); return;
		// The byte count includes the terminating zero: "abc" is shown with 4 bytes.
		case B_STRING_TYPE: printf("string(\"%s\", %zu bytes)", data, size); return;
		case B_POINT_TYPE: {
			BPoint p = Load<BPoint>(data);
			printf("BPoint(x:%.1f, y:%.1f)", double(p.x), double(p.y));
			return;
		}
		case B_RECT_TYPE: {
			BRect r = Load<BRect>(data);
			printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)", double(r.left), double(r.top),
				double(r.right), double(r.bottom));
			return;
		}
		case B_RGB_COLOR_TYPE: {
			rgb_color c = Load<rgb_color>(data);
			printf("rgb_color(%u, %u, %u, %u)", c.red, c.green, c.blue, c.alpha);
			return;
		}
		case B_POINTER_TYPE: printf("pointer(%p)", Load<void*>(data)); return;
		case B_REF_TYPE: {
			entry_ref ref;
			if (layer::DecodeRef(data, size, &ref))
				printf("entry_ref(path: \"%s\", name: \"%s\")", ref.Path(),
					ref.name != nullptr ? ref.name : "");
			else
				printf("entry_ref(?)");
			return;
		}
		case B_MESSAGE_TYPE: {
			uint32 what;
			std::vector<_message_field> fields;
			size_t consumed;
			// Nested messages are stored flattened, so the fields are parsed out first and printed
			// one tab deeper. If parsing fails, nothing is printed for the value.
			if (layer::ParseMessage(data, size, 0, &what, &fields, &consumed))
				PrintMessage(what, fields, indent + "\t");
			return;
		}
		default:
			// Types without a case of their own show only their code and length.
			printf("%s, %zu bytes", FourCC(type).c_str(), size);
			return;
	}
}

// With an empty indent the fields start after one tab. A nested message gets one tab as its
// indent, so its fields start after two and its closing brace lines up with the field that holds
// it.
void PrintMessage(uint32 what, const std::vector<_message_field>& fields,
	const std::string& indent)
{
	printf("BMessage(%s) {\n", FourCC(what).c_str());
	for (const _message_field& field : fields) {
		for (int32 i = 0; i < field.count; i++) {
			size_t size;
			const char* data = field.ValueAt(i, &size);
			// The index is shown only for fields with several values, so a lone value prints as
			// "name = " and others as "name[0] = ".
			if (field.count > 1)
				printf("%s\t%s[%" PRId32 "] = ", indent.c_str(), field.name.c_str(), i);
			else
				printf("%s\t%s = ", indent.c_str(), field.name.c_str());
			PrintValue(field.type, data, size, indent);
			printf("\n");
		}
	}
	// No line break follows the brace, because for a nested message the loop of the outer one adds
	// it.
	printf("%s}", indent.c_str());
}

}  // namespace

void BMessage::PrintToStream() const
{
	PrintMessage(what, fFields, "");
	// Ends the last line, which PrintMessage leaves open at the outermost level too.
	printf("\n");
}
