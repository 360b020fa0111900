#include "EventSaving.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "Node.h"
#include "OS.h"
#include "Path.h"
#include "TypeConstants.h"

namespace {

const char* const kTypeAttr = "BEOS:TYPE";

bool IsChanged(const std::vector<EventAttrChange>& changes, const char* name)
{
	for (const EventAttrChange& change : changes) {
		if (change.name == name)
			return true;
	}
	return false;
}

status_t WriteValue(BNode* node, const char* name, type_code type, const std::string& value)
{
	ssize_t written = node->WriteAttr(name, type, 0, value.data(), value.size());
	if (written < 0)
		return status_t(written);
	return size_t(written) == value.size() ? B_OK : B_IO_ERROR;
}

status_t ReadValue(const BNode& node, const char* name, type_code* type, std::string* value)
{
	attr_info info;
	status_t status = node.GetAttrInfo(name, &info);
	if (status != B_OK)
		return status;
	value->resize(size_t(info.size));
	ssize_t read = node.ReadAttr(name, B_ANY_TYPE, 0, value->data(), value->size());
	if (read < 0)
		return status_t(read);
	value->resize(size_t(read));
	*type = info.type;
	return B_OK;
}

status_t CopyContents(BFile* from, BFile* to)
{
	char buffer[16384];
	for (;;) {
		ssize_t got = from->Read(buffer, sizeof(buffer));
		if (got < 0)
			return status_t(got);
		if (got == 0)
			return B_OK;
		ssize_t put = to->Write(buffer, size_t(got));
		if (put < 0)
			return status_t(put);
		if (put != got)
			return B_DEVICE_FULL;
	}
}

// Everything but the replacing rename, into the new file.
status_t FillReplacement(BFile* original, BFile* replacement,
	const std::vector<EventAttrChange>& changes)
{
	status_t status = CopyContents(original, replacement);
	if (status != B_OK)
		return status;

	// Other attributes (the type last, so the new file counts as an event only when full).
	char name[B_ATTR_NAME_LENGTH];
	std::vector<std::string> names;
	original->RewindAttrs();
	while (original->GetNextAttrName(name) == B_OK)
		names.emplace_back(name);
	std::string typeValue;
	type_code typeCode = B_MIME_STRING_TYPE;
	bool hasType = false;
	for (const std::string& attr : names) {
		if (IsChanged(changes, attr.c_str()))
			continue;
		type_code type = 0;
		std::string value;
		status = ReadValue(*original, attr.c_str(), &type, &value);
		if (status == B_ENTRY_NOT_FOUND)
			continue;  // gone since it was listed
		if (status != B_OK)
			return status;
		if (attr == kTypeAttr) {
			typeValue = value;
			typeCode = type;
			hasType = true;
			continue;
		}
		status = WriteValue(replacement, attr.c_str(), type, value);
		if (status != B_OK)
			return status;
	}
	for (const EventAttrChange& change : changes) {
		if (change.remove)
			continue;  // not copied, so not there
		status = WriteValue(replacement, change.name.c_str(), change.type, change.value);
		if (status != B_OK)
			return status;
	}
	if (hasType) {
		status = WriteValue(replacement, kTypeAttr, typeCode, typeValue);
		if (status != B_OK)
			return status;
	}
	mode_t permissions;
	if (original->GetPermissions(&permissions) == B_OK)
		replacement->SetPermissions(permissions);
	return B_OK;
}

}  // namespace

status_t SaveEventAttributes(const char* path, const std::vector<EventAttrChange>& changes)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	BFile original(path, B_READ_ONLY);
	status_t status = original.InitCheck();
	if (status != B_OK)
		return status;
	BPath target(path);
	BPath folder;
	status = target.GetParent(&folder);
	if (status != B_OK)
		return status;

	// A name of our own beside the file: the same folder, so the rename replaces in one step.
	static std::atomic<uint32> sCounter{0};
	std::string temporary;
	BFile replacement;
	for (int attempt = 0; attempt < 16; attempt++) {
		temporary = std::string(folder.Path()) + "/.Orvane-save-"
			+ std::to_string(uint64(system_time())) + "-" + std::to_string(++sCounter);
		status = replacement.SetTo(temporary.c_str(),
			B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		if (status != B_FILE_EXISTS)
			break;
	}
	if (status != B_OK)
		return status;

	status = FillReplacement(&original, &replacement, changes);
	replacement.Unset();
	BEntry entry(temporary.c_str());
	if (status == B_OK)
		status = entry.Rename(path, true);
	if (status != B_OK)
		entry.Remove();
	return status;
}

EventAttrChange TextChange(const char* name, const char* text)
{
	EventAttrChange change;
	change.name = name;
	change.type = B_STRING_TYPE;
	change.value = text != nullptr ? text : "";
	change.value.push_back('\0');
	return change;
}

status_t TimeChange(const char* name, time_t moment, EventAttrChange* change)
{
	if (moment < time_t(INT32_MIN) || moment > time_t(INT32_MAX))
		return B_BAD_VALUE;
	int32 value = int32(moment);
	change->name = name;
	change->type = B_TIME_TYPE;
	// Little-endian, as every reader of the 4-byte form expects.
	uint32 bits = uint32(value);
	char bytes[4] = {char(bits & 0xff), char((bits >> 8) & 0xff), char((bits >> 16) & 0xff),
		char((bits >> 24) & 0xff)};
	change->value.assign(bytes, 4);
	change->remove = false;
	return B_OK;
}

EventAttrChange Removal(const char* name)
{
	EventAttrChange change;
	change.name = name;
	change.remove = true;
	return change;
}
