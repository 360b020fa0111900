#ifndef _FS_INFO_H
#define _FS_INFO_H

#include "StorageDefs.h"
#include "SupportDefs.h"

// Volume flags.
enum : uint32 {
	B_FS_IS_READONLY = 0x00000001,
	B_FS_IS_REMOVABLE = 0x00000002,
	B_FS_IS_PERSISTENT = 0x00000004,
	B_FS_IS_SHARED = 0x00000008,
	B_FS_HAS_MIME = 0x00010000,
	B_FS_HAS_ATTR = 0x00020000,
	B_FS_HAS_QUERY = 0x00040000,
};

#define B_OS_NAME_LENGTH 32

struct fs_info {
	dev_t dev;
	ino_t root;
	uint32 flags;
	off_t block_size;
	off_t io_size;
	off_t total_blocks;
	off_t free_blocks;
	off_t total_nodes;
	off_t free_nodes;
	char device_name[128];
	char volume_name[B_FILE_NAME_LENGTH];
	char fsh_name[B_OS_NAME_LENGTH];
};

// The volume of a platform path: the boot volume for everything below /boot. dev_t is the
// host's unsigned type: an error is a status converted to it, so test status_t(device) < 0.
dev_t dev_for_path(const char* path);
status_t fs_stat_dev(dev_t device, fs_info* info);

#endif
