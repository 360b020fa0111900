/*
 * Represents a volume as a device number plus a status and looks up its figures on demand. SetTo
 * accepts a device only if fs_stat_dev knows it. The size, name and flag queries check fStatus
 * first and then ask fs_stat_dev again, so their answers are current rather than stored.
 */
#include "Volume.h"

#include <sys/statvfs.h>

#include <cstring>

#include "BootNamespace.h"
#include "Directory.h"

BVolume::BVolume()
	: fDevice(-1), fStatus(B_NO_INIT)
{
}

BVolume::BVolume(dev_t device)
	: BVolume()
{
	// A constructor cannot return the status, so callers learn of a failure from InitCheck.
	SetTo(device);
}

BVolume::BVolume(const BVolume& other)
	: fDevice(other.fDevice), fStatus(other.fStatus)
{
}

BVolume::~BVolume()
{
}

BVolume& BVolume::operator=(const BVolume& other)
{
	fDevice = other.fDevice;
	fStatus = other.fStatus;
	return *this;
}

bool BVolume::operator==(const BVolume& other) const
{
	return fDevice == other.fDevice && fStatus == other.fStatus;
}

status_t BVolume::InitCheck() const
{
	return fStatus;
}

status_t BVolume::SetTo(dev_t device)
{
	fs_info info;
	status_t status = fs_stat_dev(device, &info);
	if (status != B_OK) {
		// Unset drops any earlier device but leaves B_NO_INIT, which the real error then replaces.
		Unset();
		return fStatus = status;
	}
	fDevice = device;
	return fStatus = B_OK;
}

void BVolume::Unset()
{
	fDevice = -1;
	fStatus = B_NO_INIT;
}

dev_t BVolume::Device() const
{
	return fDevice;
}

status_t BVolume::GetRootDirectory(BDirectory* directory) const
{
	if (directory == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Only the boot volume has a known root path; other valid devices get B_UNSUPPORTED.
	if (fDevice == dev_for_path("/boot"))
		return directory->SetTo("/boot");
	return B_UNSUPPORTED;
}

namespace {

bool Info(dev_t device, fs_info* info)
{
	return fs_stat_dev(device, info) == B_OK;
}

}  // namespace

off_t BVolume::Capacity() const
{
	fs_info info;
	// With 1000 blocks of 4096 bytes this gives 4096000. An unset volume returns its status in
	// place of a size.
	return fStatus == B_OK && Info(fDevice, &info) ? info.total_blocks * info.block_size : fStatus;
}

off_t BVolume::FreeBytes() const
{
	fs_info info;
	return fStatus == B_OK && Info(fDevice, &info) ? info.free_blocks * info.block_size : fStatus;
}

off_t BVolume::BlockSize() const
{
	fs_info info;
	return fStatus == B_OK && Info(fDevice, &info) ? info.block_size : fStatus;
}

status_t BVolume::GetName(char* name) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	fs_info info;
	if (fStatus != B_OK || !Info(fDevice, &info))
		return fStatus != B_OK ? fStatus : B_ERROR;
	strncpy(name, info.volume_name, B_FILE_NAME_LENGTH - 1);
	// strncpy adds no terminator when the name fills the limit. It also pads short names with
	// zeros, so the caller's buffer must hold B_FILE_NAME_LENGTH bytes.
	name[B_FILE_NAME_LENGTH - 1] = '\0';
	return B_OK;
}

// False covers both a clear flag and a volume that cannot be asked.
#define FLAG_TEST(method, flag) \
	bool BVolume::method() const \
	{ \
		fs_info info; \
		return fStatus == B_OK && Info(fDevice, &info) && (info.flags & (flag)) != 0; \
	}

FLAG_TEST(IsRemovable, B_FS_IS_REMOVABLE)
FLAG_TEST(IsReadOnly, B_FS_IS_READONLY)
FLAG_TEST(IsPersistent, B_FS_IS_PERSISTENT)
FLAG_TEST(IsShared, B_FS_IS_SHARED)
FLAG_TEST(KnowsMime, B_FS_HAS_MIME)
FLAG_TEST(KnowsAttr, B_FS_HAS_ATTR)
FLAG_TEST(KnowsQuery, B_FS_HAS_QUERY)
