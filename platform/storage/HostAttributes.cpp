/*
 * Stores typed attributes in the host's extended attributes by putting the type code in front of
 * the value. Set builds the raw bytes with Encode, and Get takes them apart with Decode; names
 * gain the "user." prefix on the way in and lose it in List. Host errors pass through FromErrno,
 * so callers see one set of statuses. Reads first try a buffer on the stack and ask for the size
 * only if that is too small.
 */
#include "HostAttributes.h"

#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "FaultHook.h"
#include "LayerTesting.h"

namespace {

const char kPrefix[] = "user.";

// Zero means no limit. A test sets it to make larger values fail as if the host had refused them.
std::atomic<size_t> sHostLimit{0};

std::string HostName(const std::string& name)
{
	return kPrefix + name;
}

}  // namespace

// A missing attribute and a missing file give the same status. E2BIG and ERANGE, both about size,
// become B_BAD_VALUE, so a value over the limit in Set is reported that way.
status_t HostAttributes::FromErrno(int error)
{
	switch (error) {
		case ENODATA:
		case ENOENT:
			return B_ENTRY_NOT_FOUND;
		case ENOTSUP:
			return B_UNSUPPORTED;
		case EPERM:
		case EACCES:
			return B_PERMISSION_DENIED;
		case ENOSPC:
		case EDQUOT:
			return B_DEVICE_FULL;
		case E2BIG:
		case ERANGE:
			return B_BAD_VALUE;
		case ENAMETOOLONG:
			return B_NAME_TOO_LONG;
		case ENOTDIR:
			return B_ENTRY_NOT_FOUND;
		case EROFS:
			return B_READ_ONLY_DEVICE;
		case ENOMEM:
			return B_NO_MEMORY;
		default:
			return b_status_from_errno(error);
	}
}

std::string HostAttributes::Encode(type_code type, const void* data, size_t length)
{
	// Shifting fixes the byte order whatever the machine: type 0x00000102 with the value "hi"
	// gives the six bytes 00 00 01 02 68 69.
	std::string raw(4 + length, '\0');
	raw[0] = char(type >> 24);
	raw[1] = char(type >> 16);
	raw[2] = char(type >> 8);
	raw[3] = char(type);
	if (length > 0)
		memcpy(raw.data() + 4, data, length);
	return raw;
}

void HostAttributes::Decode(const char* raw, size_t length, type_code* type, std::string* value)
{
	if (length < 4) {
		*type = B_RAW_TYPE;
		value->assign(raw, length);
		return;
	}
	// Reading through unsigned char keeps a byte of 0x80 or more from being sign-extended into the
	// higher bytes of the type.
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(raw);
	*type = (type_code(bytes[0]) << 24) | (type_code(bytes[1]) << 16)
		| (type_code(bytes[2]) << 8) | type_code(bytes[3]);
	value->assign(raw + 4, length - 4);
}

status_t HostAttributes::Get(const std::string& hostPath, const std::string& name,
	type_code* type, std::string* value)
{
	std::string hostName = HostName(name);
	// Large enough for the icons, so most values come in one call.
	char small[2048];
	ssize_t length = getxattr(hostPath.c_str(), hostName.c_str(), small, sizeof(small));
	if (length >= 0) {
		Decode(small, size_t(length), type, value);
		return B_OK;
	}
	// ERANGE says the value did not fit the buffer; other errors are final.
	if (errno != ERANGE)
		return FromErrno(errno);
	// Larger than the first guess; the value may change between the calls.
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = getxattr(hostPath.c_str(), hostName.c_str(), nullptr, 0);
		if (size < 0)
			return FromErrno(errno);
		std::string raw(size_t(size), '\0');
		length = getxattr(hostPath.c_str(), hostName.c_str(), raw.data(), raw.size());
		if (length >= 0) {
			Decode(raw.data(), size_t(length), type, value);
			return B_OK;
		}
		if (errno != ERANGE)
			return FromErrno(errno);
	}
	// The value outgrew the measured size on eight tries in a row, so the caller is told to come
	// back later.
	return B_BUSY;
}

status_t HostAttributes::Stat(const std::string& hostPath, const std::string& name,
	type_code* type, off_t* size)
{
	// The type code leads the value, so the cheapest way to it is one read of the whole value.
	std::string value;
	status_t status = Get(hostPath, name, type, &value);
	if (status == B_OK)
		*size = off_t(value.size());
	return status;
}

status_t HostAttributes::Set(const std::string& hostPath, const std::string& name,
	type_code type, const void* data, size_t length)
{
	std::string raw = Encode(type, data, length);
	// A full disk still takes a small value (kept in the file's own node), never a large one.
	if (raw.size() > 1024 && FaultHook::DiskFull())
		return B_DEVICE_FULL;
	const size_t limit = sHostLimit.load(std::memory_order_relaxed);
	if (limit != 0 && raw.size() > limit)
		return FromErrno(E2BIG);
	// Flags of 0 let the call create the attribute or replace an existing one.
	if (setxattr(hostPath.c_str(), HostName(name).c_str(), raw.data(), raw.size(), 0) != 0)
		return FromErrno(errno);
	return B_OK;
}

status_t HostAttributes::Remove(const std::string& hostPath, const std::string& name)
{
	if (removexattr(hostPath.c_str(), HostName(name).c_str()) != 0)
		return FromErrno(errno);
	return B_OK;
}

void layer::SetHostAttributeLimit(size_t bytes)
{
	sHostLimit.store(bytes, std::memory_order_relaxed);
}

namespace {

void SplitNames(const char* buffer, size_t length, std::vector<std::string>* names)
{
	// The host returns names separated by nulls. For "user.a\0security.x\0" the first entry has
	// size 6 and yields "a", i moves to 7, and the second is skipped because it lacks the prefix.
	// strnlen keeps the last entry within the buffer.
	size_t i = 0;
	while (i < length) {
		const char* entry = buffer + i;
		size_t size = strnlen(entry, length - i);
		if (size >= sizeof(kPrefix) - 1 && memcmp(entry, kPrefix, sizeof(kPrefix) - 1) == 0)
			names->emplace_back(entry + sizeof(kPrefix) - 1, size - (sizeof(kPrefix) - 1));
		i += size + 1;
	}
}

}  // namespace

status_t HostAttributes::List(const std::string& hostPath, std::vector<std::string>* names)
{
	names->clear();
	// Most files' names fit here, so one host call lists them.
	char small[1024];
	ssize_t first = listxattr(hostPath.c_str(), small, sizeof(small));
	if (first >= 0) {
		SplitNames(small, size_t(first), names);
		return B_OK;
	}
	if (errno != ERANGE)
		return FromErrno(errno);
	std::string buffer;
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = listxattr(hostPath.c_str(), nullptr, 0);
		if (size < 0)
			return FromErrno(errno);
		buffer.assign(size_t(size), '\0');
		// With a length of 0 listxattr reports a size instead of names, so an empty list is
		// answered without a second call.
		ssize_t length = size > 0 ? listxattr(hostPath.c_str(), buffer.data(), buffer.size()) : 0;
		if (length < 0 && errno == ERANGE)
			continue;
		if (length < 0)
			return FromErrno(errno);
		SplitNames(buffer.data(), size_t(length), names);
		return B_OK;
	}
	return B_BUSY;
}
