/*
 * Converts messages to a flat byte form and back. Flattening measures with FlattenedSize, then
 * fills a buffer through Writer. Reading runs ParseMessage over a bounds-checked Reader and passes
 * values to ValidValue, which calls back into ParseMessage for nested messages. Results gather in
 * locals and are handed over only once the whole message has checked out, so a failed Unflatten
 * leaves the message as it was. The header is magic, version, what, total size and field count,
 * four bytes each.
 */
#include "MessageFlattening.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "DataIO.h"
#include "EntryRef.h"
#include "Message.h"

// Values are kept in host order and flattened as they are; the format is little-endian.
static_assert(std::endian::native == std::endian::little, "the flattened form is little-endian");
// Values are copied byte for byte, so the sizes FixedSizeOf gives for pointers, points, rects and
// colors must be the in-memory ones.
static_assert(sizeof(void*) == 8 && sizeof(BPoint) == 8 && sizeof(BRect) == 16
	&& sizeof(rgb_color) == 4);

namespace {

constexpr char kMagic[4] = {'O', 'R', 'V', 'M'};
constexpr uint32 kVersion = 1;
constexpr size_t kHeaderSize = 20;
// type, flags, name length, count
constexpr size_t kMinFieldSize = 16;
constexpr uint32 kFlagFixedSize = 1;
constexpr size_t kReadChunk = 64 * 1024;

// A failed read moves nothing and leaves the output untouched. Integers go through memcpy because
// names and strings of odd length leave later values unaligned. Bytes hands out a pointer into the
// input, not a copy, so the input must outlive it.
struct Reader {
	const char* data;
	size_t left;

	bool U32(uint32* value)
	{
		if (left < 4)
			return false;
		memcpy(value, data, 4);
		data += 4;
		left -= 4;
		return true;
	}
	bool U64(uint64* value)
	{
		if (left < 8)
			return false;
		memcpy(value, data, 8);
		data += 8;
		left -= 8;
		return true;
	}
	bool Bytes(size_t count, const char** out)
	{
		if (left < count)
			return false;
		*out = data;
		data += count;
		left -= count;
		return true;
	}
};

// Does no bounds checking: the caller must have sized the buffer for everything it writes.
struct Writer {
	char* out;

	void U32(uint32 value)
	{
		memcpy(out, &value, 4);
		out += 4;
	}
	void U64(uint64 value)
	{
		memcpy(out, &value, 8);
		out += 8;
	}
	void Bytes(const void* data, size_t count)
	{
		// An empty vector may have a null data pointer, which memcpy must not be given even for
		// zero bytes.
		if (count > 0)
			memcpy(out, data, count);
		out += count;
	}
};

// The size a value of a type must have, or 0 when any size will do.
size_t FixedSizeOf(type_code type)
{
	switch (type) {
		case B_INT8_TYPE: case B_UINT8_TYPE: case B_BOOL_TYPE: case B_CHAR_TYPE:
			return 1;
		case B_INT16_TYPE: case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE: case B_UINT32_TYPE: case B_FLOAT_TYPE: case B_RGB_COLOR_TYPE:
			return 4;
		case B_INT64_TYPE: case B_UINT64_TYPE: case B_DOUBLE_TYPE: case B_POINTER_TYPE:
		case B_POINT_TYPE:
			return 8;
		case B_RECT_TYPE:
			return 16;
		default:
			return 0;
	}
}

}  // namespace

namespace layer {

std::vector<char> EncodeRef(const entry_ref& ref)
{
	const char* name = ref.name != nullptr ? ref.name : "";
	size_t nameLength = strlen(name);
	size_t pathLength = strlen(ref.Path());
	// Two 8-byte ids and two 4-byte lengths make the 24. A name of 5 bytes with a path of 8 gives
	// 37.
	std::vector<char> bytes(24 + nameLength + pathLength);
	Writer writer{bytes.data()};
	writer.U64(uint64(ref.device));
	writer.U64(uint64(ref.directory));
	writer.U32(uint32(nameLength));
	writer.Bytes(name, nameLength);
	writer.U32(uint32(pathLength));
	writer.Bytes(ref.Path(), pathLength);
	return bytes;
}

bool DecodeRef(const char* data, size_t size, entry_ref* ref)
{
	Reader reader{data, size};
	uint64 device;
	uint64 directory;
	uint32 nameLength;
	uint32 pathLength;
	const char* name;
	const char* path;
	// Requiring nothing left over means the bytes must be exactly one ref, with no tail.
	if (!reader.U64(&device) || !reader.U64(&directory) || !reader.U32(&nameLength)
		|| !reader.Bytes(nameLength, &name) || !reader.U32(&pathLength)
		|| !reader.Bytes(pathLength, &path) || reader.left != 0)
		return false;
	// Both are later passed on as C strings, where an embedded zero byte would cut them short.
	if (memchr(name, 0, nameLength) != nullptr || memchr(path, 0, pathLength) != nullptr)
		return false;
	std::string_view nameView(name, nameLength);
	std::string_view pathView(path, pathLength);
	if (!pathView.empty()) {
		// A ref's name is the last component of its path; anything else is not one we wrote.
		size_t slash = pathView.rfind('/');
		std::string_view leaf = slash == std::string_view::npos ? pathView : pathView.substr(slash + 1);
		if (leaf != nameView)
			return false;
	}
	if (ref != nullptr) {
		// The views point into the input and have no terminator, so they are copied before c_str()
		// is needed. An empty name comes back as null, since EncodeRef writes null and empty
		// alike.
		std::string nameCopy(nameView);
		std::string pathCopy(pathView);
		entry_ref result(dev_t(device), ino_t(directory), nameLength > 0 ? nameCopy.c_str() : nullptr);
		if (!pathCopy.empty())
			result.SetPath(pathCopy.c_str());
		*ref = result;
	}
	return true;
}

// `depth` is that of the message holding the value; the outermost is 0. The size rule depends on
// the type alone, whether or not the field is stored as fixed size.
bool ValidValue(type_code type, const char* data, size_t size, int32 depth)
{
	size_t fixed = FixedSizeOf(type);
	if (fixed != 0)
		return size == fixed;
	switch (type) {
		case B_STRING_TYPE:
			return size >= 1 && data[size - 1] == '\0';
		case B_REF_TYPE:
			return DecodeRef(data, size, nullptr);
		case B_MESSAGE_TYPE: {
			// Checked before recursing, so the nesting limit also bounds the stack depth.
			if (depth + 1 > BMessage::kMaxNestingDepth)
				return false;
			size_t consumed = 0;
			// ParseMessage accepts bytes after the message, so the size comparison is what rejects
			// a nested value with a tail.
			return ParseMessage(data, size, depth + 1, nullptr, nullptr, &consumed)
				&& consumed == size;
		}
		default:
			return true;
	}
}

bool ParseMessage(const char* data, size_t size, int32 depth, uint32* what,
	std::vector<_message_field>* fields, size_t* consumed)
{
	Reader reader{data, size};
	const char* magic;
	uint32 version;
	uint32 whatValue;
	uint32 total;
	uint32 fieldCount;
	if (!reader.Bytes(4, &magic) || memcmp(magic, kMagic, 4) != 0 || !reader.U32(&version)
		|| version != kVersion || !reader.U32(&whatValue) || !reader.U32(&total)
		|| !reader.U32(&fieldCount))
		return false;
	if (total < kHeaderSize || total > size)
		return false;
	// From here on the reader is confined to this message, even if `size` goes further.
	reader.left = total - kHeaderSize;
	// A field takes at least kMinFieldSize bytes, so this bounds the reserves below by the data
	// really present. With a total of 100, 80 bytes remain and at most 5 fields are accepted.
	if (fieldCount > reader.left / kMinFieldSize)
		return false;

	// The views refer to the names inside `data`, so finding duplicates copies no text.
	std::unordered_set<std::string_view> names;
	names.reserve(fieldCount);
	std::vector<_message_field> result;
	if (fields != nullptr)
		result.reserve(fieldCount);

	for (uint32 f = 0; f < fieldCount; f++) {
		uint32 type;
		uint32 flags;
		uint32 nameLength;
		const char* name;
		uint32 count;
		// Unknown flag bits are refused, as are empty fields. The upper limit is there because
		// _message_field keeps its count as an int32.
		if (!reader.U32(&type) || !reader.U32(&flags) || (flags & ~kFlagFixedSize) != 0
			|| !reader.U32(&nameLength) || !reader.Bytes(nameLength, &name)
			|| !reader.U32(&count) || count == 0 || count > uint32(INT32_MAX))
			return false;
		if (memchr(name, 0, nameLength) != nullptr
			|| !names.insert(std::string_view(name, nameLength)).second)
			return false;

		_message_field field;
		bool fixed = (flags & kFlagFixedSize) != 0;
		if (fixed) {
			uint32 itemSize;
			const char* items;
			// Dividing instead of multiplying keeps the test free of overflow, and the zero test
			// must come before the division.
			if (!reader.U32(&itemSize) || itemSize == 0 || count > reader.left / itemSize
				|| !reader.Bytes(size_t(count) * itemSize, &items))
				return false;
			for (uint32 i = 0; i < count; i++) {
				if (!ValidValue(type, items + size_t(i) * itemSize, itemSize, depth))
					return false;
			}
			if (fields != nullptr) {
				field.itemSize = itemSize;
				field.fixedData.assign(items, items + size_t(count) * itemSize);
			}
		} else {
			// Each value carries a 4-byte length, so a count above a quarter of the remaining
			// bytes cannot be real. This must precede the reserve.
			if (count > reader.left / 4)
				return false;
			if (fields != nullptr)
				field.items.reserve(count);
			for (uint32 i = 0; i < count; i++) {
				uint32 itemSize;
				const char* item;
				if (!reader.U32(&itemSize) || !reader.Bytes(itemSize, &item)
					|| !ValidValue(type, item, itemSize, depth))
					return false;
				if (fields != nullptr)
					field.items.emplace_back(item, item + itemSize);
			}
		}
		if (fields != nullptr) {
			field.name.assign(name, nameLength);
			field.type = type;
			field.fixedSize = fixed;
			field.count = int32(count);
			result.push_back(std::move(field));
		}
	}
	// The fields have to fill the stated total exactly.
	if (reader.left != 0)
		return false;

	if (what != nullptr)
		*what = whatValue;
	if (fields != nullptr)
		fields->swap(result);
	*consumed = total;
	return true;
}

}  // namespace layer

// Must mirror what Flatten writes, since Writer relies on this size. One fixed int32 value in a
// field named "id" takes 20 + 16 + 2 + 4 + 4 = 46 bytes.
ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const _message_field& field : fFields) {
		size += kMinFieldSize + field.name.size();
		if (field.fixedSize) {
			size += 4 + field.fixedData.size();
		} else {
			for (const std::vector<char>& item : field.items)
				size += 4 + item.size();
		}
	}
	return ssize_t(size);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	ssize_t needed = FlattenedSize();
	// The header stores the total in 32 bits, so a larger message has no valid form.
	if (needed > ssize_t(UINT32_MAX))
		return B_NO_MEMORY;
	if (size < needed)
		return B_BAD_VALUE;
	Writer writer{buffer};
	writer.Bytes(kMagic, 4);
	writer.U32(kVersion);
	writer.U32(what);
	writer.U32(uint32(needed));
	writer.U32(uint32(fFields.size()));
	for (const _message_field& field : fFields) {
		writer.U32(field.type);
		writer.U32(field.fixedSize ? kFlagFixedSize : 0);
		writer.U32(uint32(field.name.size()));
		writer.Bytes(field.name.data(), field.name.size());
		writer.U32(uint32(field.count));
		if (field.fixedSize) {
			writer.U32(uint32(field.itemSize));
			writer.Bytes(field.fixedData.data(), field.fixedData.size());
		} else {
			for (const std::vector<char>& item : field.items) {
				writer.U32(uint32(item.size()));
				writer.Bytes(item.data(), item.size());
			}
		}
	}
	return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<char> bytes(static_cast<size_t>(FlattenedSize()));
	status_t status = Flatten(bytes.data(), ssize_t(bytes.size()));
	if (status != B_OK)
		return status;
	size_t written = 0;
	status = stream->WriteExactly(bytes.data(), bytes.size(), &written);
	// Set even when the write fails, so the caller learns how much reached the stream.
	if (size != nullptr)
		*size = ssize_t(written);
	return status;
}

status_t BMessage::Unflatten(const char* data, ssize_t size)
{
	if (data == nullptr || size < 0)
		return B_BAD_VALUE;
	uint32 newWhat = 0;
	std::vector<_message_field> fields;
	size_t consumed = 0;
	// Parsing allocates for names and values; running out of memory is reported as a status
	// instead of leaving as an exception.
	try {
		if (!layer::ParseMessage(data, size_t(size), 0, &newWhat, &fields, &consumed))
			return B_BAD_DATA;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	what = newWhat;
	fFields.swap(fields);
	return B_OK;
}

// Reads the header first, to learn the total, and then only the rest of that message, so on
// success the stream stands right behind it.
status_t BMessage::Unflatten(BDataIO* stream)
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<char> bytes(kHeaderSize);
	status_t status = stream->ReadExactly(bytes.data(), kHeaderSize);
	if (status != B_OK)
		return status == B_PARTIAL_READ ? B_BAD_DATA : status;
	uint32 total;
	// The total follows magic, version and what, hence offset 12.
	memcpy(&total, bytes.data() + 12, 4);
	if (memcmp(bytes.data(), kMagic, 4) != 0 || total < kHeaderSize)
		return B_BAD_DATA;
	try {
		// The buffer grows as data arrives, so an overstated total ends in a short read instead of
		// one huge allocation up front. A total of 150000 is read as 20, 65536, 65536 and 18908
		// bytes.
		while (bytes.size() < total) {
			size_t chunk = std::min(kReadChunk, total - bytes.size());
			size_t at = bytes.size();
			bytes.resize(at + chunk);
			status = stream->ReadExactly(bytes.data() + at, chunk);
			if (status != B_OK)
				return status == B_PARTIAL_READ ? B_BAD_DATA : status;
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return Unflatten(bytes.data(), ssize_t(bytes.size()));
}
