/*
 * Answers questions about a file system entry and changes its mode and times, on top of GetStat,
 * StatPath and StatFollowsLinks. Nothing is kept between calls: a getter of a stat field runs
 * GetStat anew, picks its field and writes the caller's output only on success. The setters
 * translate StatPath through layer::HostPath and call the host, treating an empty path as an
 * object that was never set.
 */
#include "Statable.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "BootNamespace.h"
#include "Node.h"
#include "Volume.h"
#include "fs_info.h"

BStatable::~BStatable()
{
}

bool BStatable::IsFile() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BStatable::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BStatable::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BStatable::GetNodeRef(node_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	// An inode number is unique only within one device, so it takes the pair to identify the node.
	ref->device = dev_for_path(StatPath());
	ref->node = st.st_ino;
	return B_OK;
}

status_t BStatable::GetOwner(uid_t* owner) const
{
	struct stat st;
	status_t status = owner != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*owner = st.st_uid;
	return status;
}

status_t BStatable::GetGroup(gid_t* group) const
{
	struct stat st;
	status_t status = group != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*group = st.st_gid;
	return status;
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	struct stat st;
	status_t status = permissions != nullptr ? GetStat(&st) : B_BAD_VALUE;
	// The file type bits are cut off, while the permission, set-id and sticky bits stay: 0100644
	// becomes 0644.
	if (status == B_OK)
		*permissions = st.st_mode & 07777;
	return status;
}

status_t BStatable::SetPermissions(mode_t permissions)
{
	if (StatPath()[0] == '\0')
		return B_NO_INIT;
	// The mask lets a caller pass a whole st_mode. chmod follows symbolic links, so on a link it
	// is the target's mode that changes.
	if (chmod(layer::HostPath(StatPath()).c_str(), permissions & 07777) != 0)
		return b_status_from_errno(errno);
	return B_OK;
}

status_t BStatable::GetSize(off_t* size) const
{
	struct stat st;
	status_t status = size != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*size = st.st_size;
	return status;
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	struct stat st;
	status_t status = mtime != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*mtime = st.st_mtime;
	return status;
}

namespace {

status_t SetTimes(const char* platformPath, bool follow, const time_t* mtime,
	const time_t* atime)
{
	if (platformPath[0] == '\0')
		return B_NO_INIT;
	struct timespec times[2];
	// UTIME_OMIT leaves a time as it is and makes the kernel ignore tv_sec, so a null pointer
	// needs no value. Slot 0 is the access time, slot 1 the modification time.
	times[0].tv_nsec = UTIME_OMIT;
	times[1].tv_nsec = UTIME_OMIT;
	if (atime != nullptr) {
		times[0].tv_sec = *atime;
		times[0].tv_nsec = 0;
	}
	if (mtime != nullptr) {
		times[1].tv_sec = *mtime;
		times[1].tv_nsec = 0;
	}
	if (utimensat(AT_FDCWD, layer::HostPath(platformPath).c_str(), times,
			follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
		return b_status_from_errno(errno);
	return B_OK;
}

}  // namespace

status_t BStatable::SetModificationTime(time_t mtime)
{
	return SetTimes(StatPath(), StatFollowsLinks(), &mtime, nullptr);
}

status_t BStatable::GetCreationTime(time_t* ctime) const
{
	// The host keeps no creation time everywhere; the change time is the closest.
	struct stat st;
	// st_ctime moves with inode changes too, so SetPermissions on an old file makes this value
	// recent.
	status_t status = ctime != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*ctime = st.st_ctime;
	return status;
}

status_t BStatable::GetAccessTime(time_t* atime) const
{
	struct stat st;
	status_t status = atime != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*atime = st.st_atime;
	return status;
}

status_t BStatable::SetAccessTime(time_t atime)
{
	return SetTimes(StatPath(), StatFollowsLinks(), nullptr, &atime);
}

status_t BStatable::GetVolume(BVolume* volume) const
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	if (StatPath()[0] == '\0')
		return B_NO_INIT;
	return volume->SetTo(dev_for_path(StatPath()));
}
