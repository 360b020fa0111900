/*
 * Gives access to a file's attributes and stat data through its path, with no descriptor held in
 * this class. The SetTo overloads reduce their argument to a path, which SetToPath checks with
 * stat before keeping it; fStatus records the outcome. The attribute methods return that status
 * until it is B_OK, then hand the work to AttributeStore under the kept path. Only the list of
 * attribute names is cached, for the walk by GetNextAttrName, and it is dropped whenever the node
 * is set again or rewound.
 */
#include "Node.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "AttributeStore.h"
#include "BootNamespace.h"
#include "Directory.h"
#include "Entry.h"
#include "IndexStore.h"
#include "PathNames.h"
#include "String.h"

node_ref::node_ref()
	: device(-1), node(-1)
{
}

node_ref::node_ref(dev_t device, ino_t node)
	: device(device), node(node)
{
}

bool node_ref::operator==(const node_ref& other) const
{
	return device == other.device && node == other.node;
}

bool node_ref::operator<(const node_ref& other) const
{
	// Device decides first, and the node number only breaks a tie: (1, 9) sorts before (2, 3).
	// Equal pairs are not less either way, so this agrees with operator==.
	return device != other.device ? device < other.device : node < other.node;
}

BNode::BNode()
	: fStatus(B_NO_INIT), fAttrCursor(0), fAttrListed(false)
{
}

BNode::BNode(const entry_ref* ref)
	: BNode()
{
	// The result is not lost: it stays in fStatus, where InitCheck() finds it.
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
	: BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path)
	: BNode()
{
	SetTo(path);
}

BNode::BNode(const BDirectory* dir, const char* path)
	: BNode()
{
	SetTo(dir, path);
}

// Only the path and status are copied. The copy starts its own walk over the attribute names,
// wherever the other one stood.
BNode::BNode(const BNode& other)
	: fPath(other.fPath), fStatus(other.fStatus), fAttrCursor(0), fAttrListed(false)
{
}

BNode::~BNode()
{
}

BNode& BNode::operator=(const BNode& other)
{
	if (this != &other) {
		fPath = other.fPath;
		fStatus = other.fStatus;
		fAttrNames.clear();
		fAttrCursor = 0;
		fAttrListed = false;
	}
	return *this;
}

bool BNode::operator==(const BNode& other) const
{
	// Two nodes that are not set count as equal, whatever their errors; one set and one unset
	// differ.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	// Compares paths rather than inodes, so two hard links to one file are different nodes here.
	return fPath == other.fPath;
}

status_t BNode::InitCheck() const
{
	return fStatus;
}

status_t BNode::SetToPath(const std::string& platformPath)
{
	Unset();
	struct stat st;
	// The file must exist now, and stat looks through a symbolic link to its target. On failure
	// fPath stays empty from Unset() and the errno becomes the node's status. A file deleted later
	// does not change fStatus.
	if (stat(layer::HostPath(platformPath).c_str(), &st) != 0)
		return fStatus = b_status_from_errno(errno);
	fPath = platformPath;
	return fStatus = B_OK;
}

status_t BNode::SetTo(const entry_ref* ref)
{
	if (ref == nullptr || ref->Path()[0] == '\0') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(ref->Path());
}

status_t BNode::SetTo(const BEntry* entry)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(entry->PlatformPath());
}

status_t BNode::SetTo(const char* path)
{
	std::string resolved;
	status_t status = storage::ResolvePath(path, &resolved);
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	return SetToPath(resolved);
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	// The string PathFor returns is a temporary that lives until the end of this statement, so the
	// pointer stays valid for the whole call.
	return SetTo(dir->PathFor(path).c_str());
}

void BNode::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
	fAttrNames.clear();
	fAttrCursor = 0;
	fAttrListed = false;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (st == nullptr)
		return B_BAD_VALUE;
	if (stat(layer::HostPath(fPath).c_str(), st) != 0)
		return b_status_from_errno(errno);
	return B_OK;
}

status_t BNode::Sync()
{
	return fStatus;
}

status_t BNode::Lock()
{
	return fStatus;
}

status_t BNode::Unlock()
{
	return fStatus;
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	size_t length)
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = AttributeStore::CheckName(name);
	if (status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0) || length > 0x7fffffff)
		return B_BAD_VALUE;
	// A write at offset 0 hands over the buffer as the complete value, without reading the old
	// one. Only writes further in merge with what is there.
	if (offset == 0) {
		status = AttributeStore::Write(fPath, name, type, buffer, length);
		return status == B_OK ? ssize_t(length) : status;
	}
	// Writing inside a value: the rest of the old value of the same type is kept.
	type_code oldType;
	std::string value;
	status = AttributeStore::Read(fPath, name, &oldType, &value);
	// A missing attribute or one of another type starts from empty, so bytes of the old type never
	// mix into the new value. Other read errors stop here, before anything is written.
	if (status == B_ENTRY_NOT_FOUND || (status == B_OK && oldType != type))
		value.clear();
	else if (status != B_OK)
		return status;
	size_t end = size_t(offset) + length;
	// Grows the value but never shortens it, and fills a gap with zeros. With 5 old bytes, offset
	// 7 and length 2, end is 9: bytes 5 and 6 become zero and the new data takes 7 and 8.
	if (value.size() < end)
		value.resize(end, '\0');
	if (length > 0)
		memcpy(value.data() + offset, buffer, length);
	status = AttributeStore::Write(fPath, name, type, value.data(), value.size());
	// Reports the bytes the caller passed, not the size of the merged value.
	return status == B_OK ? ssize_t(length) : status;
}

ssize_t BNode::ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
	size_t length) const
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = AttributeStore::CheckName(name);
	if (status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	type_code stored;
	std::string value;
	status = AttributeStore::Read(fPath, name, &stored, &value);
	if (status != B_OK)
		return status;
	// B_ANY_TYPE accepts whatever is stored; a caller naming a type gets B_BAD_TYPE on a mismatch,
	// with the buffer untouched.
	if (type != B_ANY_TYPE && type != stored)
		return B_BAD_TYPE;
	// Must come before the subtraction below, which is unsigned and would wrap for an offset
	// beyond the end.
	if (size_t(offset) >= value.size())
		return 0;
	// A read near the end is short: 10 stored bytes, offset 8 and length 4 give 2.
	size_t count = std::min(length, value.size() - size_t(offset));
	if (count > 0)
		memcpy(buffer, value.data() + offset, count);
	return ssize_t(count);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = AttributeStore::CheckName(name);
	if (status != B_OK)
		return status;
	return AttributeStore::Remove(fPath, name);
}

status_t BNode::RenameAttr(const char* oldName, const char* newName)
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = AttributeStore::CheckName(oldName);
	if (status == B_OK)
		status = AttributeStore::CheckName(newName);
	if (status != B_OK)
		return status;
	type_code type;
	std::string value;
	status = AttributeStore::Read(fPath, oldName, &type, &value);
	if (status != B_OK)
		return status;
	// The new name is written before the old one is removed, so a failed write leaves the old
	// attribute in place. If the removal fails, both names remain and its error is returned.
	status = AttributeStore::Write(fPath, newName, type, value.data(), value.size());
	if (status != B_OK)
		return status;
	return AttributeStore::Remove(fPath, oldName);
}

status_t BNode::GetAttrInfo(const char* name, struct attr_info* info) const
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = AttributeStore::CheckName(name);
	if (status != B_OK)
		return status;
	if (info == nullptr)
		return B_BAD_VALUE;
	type_code type;
	off_t size;
	status = AttributeStore::Stat(fPath, name, &type, &size);
	if (status != B_OK)
		return status;
	info->type = type;
	info->size = size;
	return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr)
		return B_BAD_VALUE;
	// The names are listed once, on the first call, and the walk then runs over that list.
	// Attributes added or removed meanwhile show up only after RewindAttrs() or a new SetTo.
	if (!fAttrListed) {
		status_t status = AttributeStore::List(fPath, &fAttrNames);
		if (status != B_OK)
			return status;
		fAttrListed = true;
		fAttrCursor = 0;
	}
	while (fAttrCursor < fAttrNames.size()) {
		const std::string& name = fAttrNames[fAttrCursor++];
		// The caller's buffer has to hold B_ATTR_NAME_LENGTH bytes including the final zero, so a
		// name that would not fit is passed over instead of being cut. The cursor has already
		// moved on, so the loop cannot stall on it.
		if (name.size() >= B_ATTR_NAME_LENGTH)
			continue;
		memcpy(buffer, name.c_str(), name.size() + 1);
		return B_OK;
	}
	// At the end the buffer holds an empty string, and further calls give the same answer until
	// the walk is rewound.
	buffer[0] = '\0';
	return B_ENTRY_NOT_FOUND;
}

status_t BNode::RewindAttrs()
{
	if (fStatus != B_OK)
		return fStatus;
	fAttrNames.clear();
	fAttrCursor = 0;
	fAttrListed = false;
	return B_OK;
}

status_t BNode::WriteAttrString(const char* name, const BString* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	// The extra byte stores the terminating zero with the text, so an empty string is written as
	// one byte.
	ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, data->String(), size_t(data->Length()) + 1);
	return written < 0 ? status_t(written) : B_OK;
}

status_t BNode::ReadAttrString(const char* name, BString* result) const
{
	if (result == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	status_t status = AttributeStore::CheckName(name);
	if (status != B_OK)
		return status;
	type_code type;
	std::string value;
	status = AttributeStore::Read(fPath, name, &type, &value);
	if (status != B_OK)
		return status;
	if (type != B_STRING_TYPE && type != B_MIME_STRING_TYPE)
		return B_BAD_TYPE;
	// Going through c_str() ends the text at its first zero, which drops the stored terminator and
	// also copes with a value that has none.
	result->SetTo(value.c_str());
	return B_OK;
}
