// Unflattens any bytes; what is accepted must flatten back to exactly the same bytes, and
// every value in it must be readable through the typed getters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DataIO.h"
#include "Message.h"

namespace {

void Check(bool condition)
{
	if (!condition)
		abort();
}

// Recurses into nested messages. The outermost counts as depth 0, so anything Unflatten accepted
// must stay within kMaxNestingDepth here.
void Walk(const BMessage& message, int depth)
{
	Check(depth <= BMessage::kMaxNestingDepth);
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		Check(count > 0);
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			Check(message.FindData(name, type, j, &data, &size) == B_OK);
			switch (type) {
				case B_STRING_TYPE: {
					BString string;
					Check(message.FindString(name, j, &string) == B_OK);
					// The stored size includes the ending zero: "abc" takes 4 bytes and has length
					// 3. Equality would mean that the terminator is missing.
					Check(string.Length() < size);
					break;
				}
				case B_INT32_TYPE: {
					int32 value;
					Check(message.FindInt32(name, j, &value) == B_OK);
					break;
				}
				case B_RECT_TYPE: {
					BRect value;
					Check(message.FindRect(name, j, &value) == B_OK);
					break;
				}
				case B_REF_TYPE: {
					entry_ref ref;
					Check(message.FindRef(name, j, &ref) == B_OK);
					break;
				}
				case B_MESSAGE_TYPE: {
					BMessage inner;
					Check(message.FindMessage(name, j, &inner) == B_OK);
					// An inner message must fill its field exactly, whereas the outermost one may
					// be followed by spare bytes.
					Check(inner.FlattenedSize() == size);
					Walk(inner, depth + 1);
					break;
				}
				default:
					break;
			}
		}
		// Valid indexes run from 0 to count - 1, so count itself is the first that must be
		// refused.
		Check(message.FindData(name, type, count, nullptr, nullptr) == B_BAD_VALUE);
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* bytes = reinterpret_cast<const char*>(data);
	BMessage message;
	if (message.Unflatten(bytes, ssize_t(size)) != B_OK) {
		// Memory and stream readers must agree on refusal as well as on acceptance.
		BMemoryIO stream(data, size);
		BMessage fromStream;
		Check(fromStream.Unflatten(&stream) != B_OK);
		return 0;
	}

	ssize_t flatSize = message.FlattenedSize();
	// Bytes after the message are tolerated, so flatSize may be below size and the comparison
	// below covers only that leading part.
	Check(flatSize >= 20 && size_t(flatSize) <= size);
	std::vector<char> flat(static_cast<size_t>(flatSize));
	Check(message.Flatten(flat.data(), flatSize) == B_OK);
	Check(memcmp(flat.data(), bytes, flat.size()) == 0);

	BMemoryIO stream(data, size);
	BMessage fromStream;
	Check(fromStream.Unflatten(&stream) == B_OK);
	Check(fromStream.FlattenedSize() == flatSize);

	// Copying must keep the order of the fields too, since the flattened bytes are compared.
	BMessage copy(message);
	std::vector<char> copied(flat.size());
	Check(copy.Flatten(copied.data(), flatSize) == B_OK && copied == flat);

	Walk(message, 0);
	return 0;
}
