#ifndef _VOLUME_H
#define _VOLUME_H

#include "SupportDefs.h"
#include "fs_info.h"

class BDirectory;

// A volume. The /boot namespace is one volume, the boot volume, which keeps the indexes.
class BVolume {
public:
	BVolume();
	BVolume(dev_t device);
	BVolume(const BVolume& other);
	virtual ~BVolume();

	status_t InitCheck() const;
	status_t SetTo(dev_t device);
	void Unset();

	dev_t Device() const;
	status_t GetRootDirectory(BDirectory* directory) const;
	off_t Capacity() const;
	off_t FreeBytes() const;
	off_t BlockSize() const;
	// `name` holds B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* name) const;

	bool IsRemovable() const;
	bool IsReadOnly() const;
	bool IsPersistent() const;
	bool IsShared() const;
	bool KnowsMime() const;
	bool KnowsAttr() const;
	bool KnowsQuery() const;

	bool operator==(const BVolume& other) const;
	bool operator!=(const BVolume& other) const { return !(*this == other); }
	BVolume& operator=(const BVolume& other);

private:
	dev_t fDevice;
	status_t fStatus;
};

#endif
