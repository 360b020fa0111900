/*
 * Holds one path, resolved by storage::ResolvePath before it is kept. The SetTo overloads for
 * refs, entries and directories all end in the one taking text, which joins the leaf and resolves
 * the result. Each clears the object first, so after a failure the path is empty and fStatus holds
 * the reason.
 */
#include "Path.h"

#include "Directory.h"
#include "Entry.h"
#include "PathNames.h"

BPath::BPath()
	: fStatus(B_NO_INIT)
{
}

BPath::BPath(const BPath& other)
	: fPath(other.fPath), fStatus(other.fStatus)
{
}

BPath::BPath(const entry_ref* ref)
	: BPath()
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry)
	: BPath()
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize)
	: BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
	: BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::~BPath()
{
}

status_t BPath::InitCheck() const
{
	return fStatus;
}

status_t BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr || ref->Path()[0] == '\0')
		return fStatus = B_BAD_VALUE;
	return SetTo(ref->Path());
}

status_t BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr || entry->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	return SetTo(entry->PlatformPath());
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	(void)normalize;  // paths are always kept normalised
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	std::string joined = path;
	if (leaf != nullptr) {
		// A leaf has to be relative to the directory.
		if (leaf[0] == '/')
			return fStatus = B_BAD_VALUE;
		joined = storage::JoinPath(joined, leaf);
	}
	std::string resolved;
	status_t status = storage::ResolvePath(joined.c_str(), &resolved);
	if (status != B_OK)
		return fStatus = status;
	fPath = resolved;
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	Unset();
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	return SetTo(dir->PlatformPath(), leaf, normalize);
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr || path[0] == '/')
		return B_BAD_VALUE;
	if (path[0] == '\0')
		return B_OK;
	// The copy is needed because SetTo clears fPath before it reads its argument. A failed append
	// therefore loses the old path and leaves the error as the status.
	std::string current = fPath;
	return SetTo(current.c_str(), path, normalize);
}

const char* BPath::Path() const
{
	// The pointer leads into fPath, so it holds only until this object is changed or destroyed.
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	size_t slash = fPath.rfind('/');
	// For "/boot/home" the last slash is at index 5, so the result starts at index 6, "home". For
	// "/" it is an empty string.
	return fPath.c_str() + slash + 1;
}

status_t BPath::GetParent(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// A string of its own, so a caller may pass this same object as `path` to step up one level.
	std::string parent = storage::ParentOf(fPath);
	if (parent.empty())
		return B_ENTRY_NOT_FOUND;
	return path->SetTo(parent.c_str());
}

bool BPath::IsAbsolute() const
{
	return fStatus == B_OK;
}

bool BPath::operator==(const BPath& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
	if (fStatus != B_OK)
		return path == nullptr;
	// Compares the text as given, without resolving it: a relative spelling of the same place does
	// not match.
	return path != nullptr && fPath == path;
}

BPath& BPath::operator=(const BPath& other)
{
	fPath = other.fPath;
	fStatus = other.fStatus;
	return *this;
}

BPath& BPath::operator=(const char* path)
{
	// Null leaves B_NO_INIT here, whereas SetTo with a null path gives B_BAD_VALUE.
	if (path == nullptr)
		Unset();
	else
		SetTo(path);
	return *this;
}
