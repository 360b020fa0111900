/*
 * Numbers the volumes and describes them. dev_for_path gives 1 for paths within /boot and an
 * offset host number for others, remembering a path for each host device; fs_stat_dev uses that
 * path to ask the host about space and nodes.
 */
#include "fs_info.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "BootNamespace.h"
#include "PathNames.h"

namespace {

const dev_t kBootDevice = 1;
// Other host devices are numbered from here on.
const dev_t kHostDeviceBase = 2;

std::mutex sLock;
std::map<dev_t, std::string> sHostVolumes;

}  // namespace

dev_t dev_for_path(const char* path)
{
	std::string resolved;
	if (storage::ResolvePath(path, &resolved) != B_OK)
		return B_BAD_VALUE;
	if (storage::IsWithin(resolved, "/boot"))
		return kBootDevice;
	struct stat st;
	if (stat(resolved.c_str(), &st) != 0)
		return b_status_from_errno(errno);
	// The offset keeps host devices clear of the boot number: host device 0 becomes 2. emplace
	// keeps the first path seen for a device.
	dev_t device = kHostDeviceBase + st.st_dev;
	std::lock_guard<std::mutex> guard(sLock);
	sHostVolumes.emplace(device, resolved);
	return device;
}

status_t fs_stat_dev(dev_t device, fs_info* info)
{
	if (info == nullptr || status_t(device) < status_t(kBootDevice))
		return B_BAD_VALUE;
	// Zeroing first gives defined values when statvfs or stat fails below, and terminates
	// device_name after strncpy.
	memset(info, 0, sizeof(*info));
	std::string host;
	if (device == kBootDevice) {
		host = layer::HostPath("/boot/home");
		struct stat st;
		if (stat(host.c_str(), &st) != 0)
			host = layer::HostPath("/boot");
		strcpy(info->volume_name, "boot");
		strcpy(info->fsh_name, "orvane");
		info->flags = B_FS_IS_PERSISTENT | B_FS_HAS_ATTR | B_FS_HAS_MIME | B_FS_HAS_QUERY;
	} else {
		std::lock_guard<std::mutex> guard(sLock);
		auto found = sHostVolumes.find(device);
		// A host device is known only after dev_for_path has returned it in this process.
		if (found == sHostVolumes.end())
			return B_BAD_VALUE;
		host = found->second;
		strcpy(info->fsh_name, "host");
		info->flags = B_FS_IS_PERSISTENT | B_FS_HAS_ATTR;
	}
	info->dev = device;
	struct statvfs vfs;
	if (statvfs(host.c_str(), &vfs) == 0) {
		info->block_size = off_t(vfs.f_frsize);
		info->io_size = off_t(vfs.f_bsize);
		info->total_blocks = off_t(vfs.f_blocks);
		info->free_blocks = off_t(vfs.f_bavail);
		info->total_nodes = off_t(vfs.f_files);
		info->free_nodes = off_t(vfs.f_ffree);
		if (vfs.f_flag & ST_RDONLY)
			info->flags |= B_FS_IS_READONLY;
	}
	struct stat st;
	if (stat(host.c_str(), &st) == 0)
		info->root = st.st_ino;
	strncpy(info->device_name, host.c_str(), sizeof(info->device_name) - 1);
	return B_OK;
}
