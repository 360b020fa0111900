#ifndef _STATABLE_H
#define _STATABLE_H

#include <sys/stat.h>

#include "SupportDefs.h"

class BVolume;
struct node_ref;

// What entries and nodes can say about themselves.
class BStatable {
public:
	virtual ~BStatable();

	virtual status_t GetStat(struct stat* st) const = 0;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetNodeRef(node_ref* ref) const;
	status_t GetOwner(uid_t* owner) const;
	status_t GetGroup(gid_t* group) const;
	status_t GetPermissions(mode_t* permissions) const;
	status_t SetPermissions(mode_t permissions);
	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;
	status_t SetModificationTime(time_t mtime);
	status_t GetCreationTime(time_t* ctime) const;
	status_t GetAccessTime(time_t* atime) const;
	status_t SetAccessTime(time_t atime);
	status_t GetVolume(BVolume* volume) const;

protected:
	// The platform path of what this object stands for ("" when unset).
	virtual const char* StatPath() const = 0;
	// Whether symbolic links are followed for stat.
	virtual bool StatFollowsLinks() const = 0;
};

#endif
