#ifndef _NODE_H
#define _NODE_H

#include <string>
#include <vector>

#include "EntryRef.h"
#include "Statable.h"
#include "StorageDefs.h"
#include "SupportDefs.h"
#include "fs_attr.h"

class BDirectory;
class BEntry;
class BString;

struct node_ref {
	node_ref();
	node_ref(dev_t device, ino_t node);

	bool operator==(const node_ref& other) const;
	bool operator!=(const node_ref& other) const { return !(*this == other); }
	bool operator<(const node_ref& other) const;

	dev_t device;
	ino_t node;
};

// A file, folder or link with typed attributes. Attribute writes replace the whole value
// (offset 0) and keep the type code and bytes exactly; the volume's indexes follow in the
// same call.
class BNode : public BStatable {
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const BEntry* entry);
	BNode(const char* path);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& other);
	virtual ~BNode();

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetStat(struct stat* st) const override;
	status_t Sync();
	status_t Lock();
	status_t Unlock();

	// Bytes written or read, or a negative status: B_ENTRY_NOT_FOUND for a missing
	// attribute, B_BAD_TYPE when it is stored with another type (B_ANY_TYPE reads any).
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t length);
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
		size_t length) const;
	status_t RemoveAttr(const char* name);
	status_t RenameAttr(const char* oldName, const char* newName);
	status_t GetAttrInfo(const char* name, struct attr_info* info) const;
	// `buffer` holds B_ATTR_NAME_LENGTH bytes; B_ENTRY_NOT_FOUND after the last name.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();
	status_t WriteAttrString(const char* name, const BString* data);
	status_t ReadAttrString(const char* name, BString* result) const;

	BNode& operator=(const BNode& other);
	bool operator==(const BNode& other) const;
	bool operator!=(const BNode& other) const { return !(*this == other); }

	// Layer: the platform path of the node ("" when unset).
	const char* PlatformPath() const { return fPath.c_str(); }

protected:
	const char* StatPath() const override { return fPath.c_str(); }
	bool StatFollowsLinks() const override { return true; }

	// Points the node at a platform path that must exist; subclasses open it further.
	status_t SetToPath(const std::string& platformPath);

	std::string fPath;
	status_t fStatus;

private:
	std::vector<std::string> fAttrNames;
	size_t fAttrCursor;
	bool fAttrListed;
};

#endif
