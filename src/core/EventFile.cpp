#include "EventFile.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Diagnostics.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "Node.h"
#include "Path.h"
#include "ReplacementFile.h"
#include "fs_attr.h"

std::string ExtdFlags(const char* description)
{
	std::string flags = E_EXTD_DEFAULT;
	if (description != nullptr && strstr(description, "http:") != nullptr)
		flags[1] = 'U';
	if (description != nullptr && strstr(description, "ATTENDEE") != nullptr)
		flags[3] = 'M';
	return flags;
}

status_t WriteTextAttr(BNode* node, const char* name, const char* text)
{
	if (node == nullptr || name == nullptr)
		return B_BAD_VALUE;
	if (text == nullptr)
		text = "";
	const size_t length = strlen(text) + 1;
	ssize_t written = node->WriteAttr(name, B_STRING_TYPE, 0, text, length);
	if (written < 0)
		return status_t(written);
	return size_t(written) == length ? B_OK : B_ERROR;
}

status_t ReadTextAttr(const BNode* node, const char* name, std::string* text)
{
	if (node == nullptr || name == nullptr || text == nullptr)
		return B_BAD_VALUE;
	// Every value comes from one read: a buffer that the value fills to the brim may hold
	// only its start, so the read is made again, whole, with one byte to spare.
	std::vector<char> buffer(1024);
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t read = node->ReadAttr(name, B_STRING_TYPE, 0, buffer.data(), buffer.size());
		if (read < 0)
			return status_t(read);
		if (size_t(read) < buffer.size()) {
			text->assign(buffer.data(), strnlen(buffer.data(), size_t(read)));
			return B_OK;
		}
		attr_info info = {};
		status_t status = node->GetAttrInfo(name, &info);
		if (status != B_OK)
			return status;
		if (info.type != B_STRING_TYPE)
			return B_BAD_TYPE;
		if (info.size < 0)
			return B_BAD_DATA;
		buffer.assign(std::max(buffer.size() * 2, size_t(info.size) + 1), '\0');
	}
	// Still growing with every look: say so rather than hand out a part.
	return B_BUSY;
}

status_t WriteTimeAttr(BNode* node, const char* name, time_t moment)
{
	if (node == nullptr || name == nullptr)
		return B_BAD_VALUE;
	if (moment < time_t(INT32_MIN) || moment > time_t(INT32_MAX)) {
		diag_printf("WriteTimeAttr %s: %lld does not fit in 4 bytes\n", name, (long long)moment);
		return B_BAD_VALUE;
	}
	const uint32 value = uint32(int32(moment));
	const uint8 bytes[4] = {uint8(value), uint8(value >> 8), uint8(value >> 16),
		uint8(value >> 24)};
	ssize_t written = node->WriteAttr(name, B_TIME_TYPE, 0, bytes, sizeof(bytes));
	if (written < 0)
		return status_t(written);
	return written == ssize_t(sizeof(bytes)) ? B_OK : B_ERROR;
}

status_t ReadTimeAttr(const BNode* node, const char* name, time_t* moment)
{
	if (node == nullptr || name == nullptr || moment == nullptr)
		return B_BAD_VALUE;
	// One read, one byte larger than the largest form, so that the size tells the form.
	uint8 bytes[9] = {};
	ssize_t read = node->ReadAttr(name, B_TIME_TYPE, 0, bytes, sizeof(bytes));
	if (read < 0)
		return status_t(read);
	if (read == 4) {
		const uint32 value = uint32(bytes[0]) | (uint32(bytes[1]) << 8)
			| (uint32(bytes[2]) << 16) | (uint32(bytes[3]) << 24);
		*moment = time_t(int32(value));
		return B_OK;
	}
	if (read == 8) {
		uint64 value = 0;
		for (int i = 7; i >= 0; i--)
			value = (value << 8) | bytes[i];
		*moment = time_t(int64(value));
		return B_OK;
	}
	return B_BAD_DATA;
}

namespace {

std::mutex sHomeLock;
std::string sHome;

// The home folder's path, looked up until the lookup succeeds once.
bool HomePath(std::string* home)
{
	std::lock_guard<std::mutex> guard(sHomeLock);
	if (sHome.empty()) {
		BPath path;
		if (find_directory(B_USER_DIRECTORY, &path) != B_OK || path.Path() == nullptr
			|| path.Path()[0] == '\0')
			return false;
		sHome = path.Path();
		while (sHome.size() > 1 && sHome.back() == '/')
			sHome.pop_back();
	}
	*home = sHome;
	return true;
}

}  // namespace

bool IsUserEvent(const BEntry* entry)
{
	if (entry == nullptr)
		return false;
	BPath path;
	if (entry->GetPath(&path) != B_OK || path.Path() == nullptr)
		return false;
	return IsUserEventPath(path.Path());
}

bool IsUserEventPath(const char* path)
{
	std::string home;
	if (path == nullptr || !HomePath(&home))
		return false;
	const std::string text = path;
	// At a separator boundary: /boot/homestead is not inside /boot/home.
	if (text.compare(0, home.size(), home) != 0)
		return false;
	if (text.size() != home.size() && home != "/" && text[home.size()] != '/')
		return false;
	// A save's new file before its rename (left by a save that died) is no event of its own:
	// watched, it would ring a second time.
	size_t slash = text.rfind('/');
	return !ReplacementFile::LooksTemporary(slash == std::string::npos ? text
		: text.substr(slash + 1));
}
