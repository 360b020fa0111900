/*
 * Reads and writes a file's type, preferred application, application hint and icons, each kept as
 * one attribute of a BNode. BNodeInfo borrows the node given to SetTo and never deletes it, so the
 * node must outlive its use here. The type and preferred application share ReadString and
 * WriteString, while the icon methods take their attribute name and type code from IconAttribute.
 * Setters given a null value remove the attribute, and removing one that is not there counts as
 * success.
 */
#include "NodeInfo.h"

#include <cstring>

#include "Entry.h"
#include "Node.h"
#include "Path.h"

namespace {

const char kTypeAttr[] = "BEOS:TYPE";
const char kPreferredAppAttr[] = "BEOS:PREF_APP";
const char kAppHintAttr[] = "BEOS:PPATH";
const char kLargeIconAttr[] = "BEOS:L:STD_ICON";
const char kMiniIconAttr[] = "BEOS:M:STD_ICON";

// Expects a buffer of `size` bytes, with `size` above zero. Type and size are checked before the
// read, so an oversized value gives B_BAD_DATA instead of a cut string.
status_t ReadString(const BNode* node, const char* name, char* buffer, size_t size)
{
	attr_info info;
	status_t status = node->GetAttrInfo(name, &info);
	if (status != B_OK)
		return status;
	if (info.type != B_MIME_STRING_TYPE)
		return B_BAD_TYPE;
	if (info.size > off_t(size))
		return B_BAD_DATA;
	ssize_t read = node->ReadAttr(name, B_MIME_STRING_TYPE, 0, buffer, size);
	if (read < 0)
		return status_t(read);
	// Stored values normally end in their zero; one that does not is cut at the buffer's end.
	buffer[size_t(read) < size ? size_t(read) : size - 1] = '\0';
	return B_OK;
}

status_t WriteString(BNode* node, const char* name, const char* value)
{
	if (value == nullptr) {
		status_t status = node->RemoveAttr(name);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	size_t length = strlen(value);
	// The zero is stored too, so the longest text accepted is B_MIME_TYPE_LENGTH - 1 characters.
	// That is what the getters' buffers of B_MIME_TYPE_LENGTH bytes can take back.
	if (length >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	ssize_t written = node->WriteAttr(name, B_MIME_STRING_TYPE, 0, value, length + 1);
	return written < 0 ? status_t(written) : B_OK;
}

// Leaves `name` and `type` unset when it returns false, so callers must test the result before
// using them.
bool IconAttribute(icon_size which, const char** name, type_code* type)
{
	if (which == B_LARGE_ICON) {
		*name = kLargeIconAttr;
		*type = B_LARGE_ICON_TYPE;
		return true;
	}
	if (which == B_MINI_ICON) {
		*name = kMiniIconAttr;
		*type = B_MINI_ICON_TYPE;
		return true;
	}
	return false;
}

}  // namespace

BNodeInfo::BNodeInfo()
	: fNode(nullptr), fStatus(B_NO_INIT)
{
}

BNodeInfo::BNodeInfo(BNode* node)
	: BNodeInfo()
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo()
{
}

status_t BNodeInfo::SetTo(BNode* node)
{
	// Cleared first so that a refused node does not leave the previous one attached.
	fNode = nullptr;
	if (node == nullptr || node->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	fNode = node;
	return fStatus = B_OK;
}

status_t BNodeInfo::InitCheck() const
{
	return fStatus;
}

status_t BNodeInfo::GetType(char* type) const
{
	if (type == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// The caller's buffer must have room for B_MIME_TYPE_LENGTH bytes; its size is not passed in
	// and cannot be checked.
	return ReadString(fNode, kTypeAttr, type, B_MIME_TYPE_LENGTH);
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fStatus != B_OK)
		return fStatus;
	return WriteString(fNode, kTypeAttr, type);
}

status_t BNodeInfo::GetPreferredApp(char* signature, app_verb verb) const
{
	// B_OPEN is the only verb with an attribute behind it; others are refused before the status is
	// looked at.
	if (signature == nullptr || verb != B_OPEN)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return ReadString(fNode, kPreferredAppAttr, signature, B_MIME_TYPE_LENGTH);
}

status_t BNodeInfo::SetPreferredApp(const char* signature, app_verb verb)
{
	if (verb != B_OPEN)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return WriteString(fNode, kPreferredAppAttr, signature);
}

status_t BNodeInfo::GetAppHint(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	char path[B_PATH_NAME_LENGTH];
	attr_info info;
	status_t status = fNode->GetAttrInfo(kAppHintAttr, &info);
	if (status != B_OK)
		return status;
	if (info.type != B_MIME_STRING_TYPE)
		return B_BAD_TYPE;
	// One byte is held back so that `read` is at most sizeof(path) - 1 and the zero written below
	// stays inside the array.
	ssize_t read = fNode->ReadAttr(kAppHintAttr, B_MIME_STRING_TYPE, 0, path, sizeof(path) - 1);
	if (read < 0)
		return status_t(read);
	path[read] = '\0';
	return get_ref_for_path(path, ref);
}

status_t BNodeInfo::SetAppHint(const entry_ref* ref)
{
	if (fStatus != B_OK)
		return fStatus;
	if (ref == nullptr) {
		status_t status = fNode->RemoveAttr(kAppHintAttr);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	// BPath resolves the ref to a normalised path, and a ref it cannot resolve is refused before
	// the stored hint is touched.
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return B_BAD_VALUE;
	ssize_t written = fNode->WriteAttr(kAppHintAttr, B_MIME_STRING_TYPE, 0, path.Path(),
		strlen(path.Path()) + 1);
	return written < 0 ? status_t(written) : B_OK;
}

status_t BNodeInfo::SetIconBits(const void* bits, size_t length, icon_size which)
{
	if (fStatus != B_OK)
		return fStatus;
	const char* name;
	type_code type;
	if (!IconAttribute(which, &name, &type))
		return B_BAD_VALUE;
	if (bits == nullptr || length == 0) {
		status_t status = fNode->RemoveAttr(name);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	// The enum value doubles as the side in pixels, at one byte per pixel: B_LARGE_ICON, 32, needs
	// exactly 1024 bytes and B_MINI_ICON, 16, needs 256.
	if (length != size_t(which) * size_t(which))
		return B_BAD_VALUE;
	ssize_t written = fNode->WriteAttr(name, type, 0, bits, length);
	return written < 0 ? status_t(written) : B_OK;
}

status_t BNodeInfo::GetIconBits(void* bits, size_t length, icon_size which) const
{
	if (bits == nullptr)
		return B_BAD_VALUE;
	std::string data;
	status_t status = GetIconBits(&data, which);
	if (status != B_OK)
		return status;
	// A larger buffer is fine, and only the icon's bytes are written to it. One that is too small
	// is left untouched.
	if (length < data.size())
		return B_BAD_VALUE;
	memcpy(bits, data.data(), data.size());
	return B_OK;
}

status_t BNodeInfo::GetIconBits(std::string* bits, icon_size which) const
{
	if (bits == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	const char* name;
	type_code type;
	if (!IconAttribute(which, &name, &type))
		return B_BAD_VALUE;
	size_t expected = size_t(which) * size_t(which);
	attr_info info;
	status_t status = fNode->GetAttrInfo(name, &info);
	if (status != B_OK)
		return status;
	if (info.type != type)
		return B_BAD_TYPE;
	if (info.size != off_t(expected))
		return B_BAD_DATA;
	// From here on the caller's string is overwritten, so a read that fails below does not leave
	// its old content.
	bits->assign(expected, '\0');
	ssize_t read = fNode->ReadAttr(name, type, 0, bits->data(), expected);
	if (read < 0)
		return status_t(read);
	// The size was checked in a separate call, and the attribute may have changed in between; a
	// short read must not pass as a whole icon.
	if (size_t(read) != expected)
		return B_BAD_DATA;
	return B_OK;
}
