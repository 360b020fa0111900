#include "VolumeRoster.h"

#include "Volume.h"
#include "fs_info.h"

BVolumeRoster::BVolumeRoster()
	: fCursor(0)
{
}

BVolumeRoster::~BVolumeRoster()
{
}

status_t BVolumeRoster::GetNextVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	// Only the boot volume is known by name; other host devices appear through their paths.
	if (fCursor > 0)
		return B_BAD_VALUE;
	fCursor++;
	return volume->SetTo(dev_for_path("/boot"));
}

void BVolumeRoster::Rewind()
{
	fCursor = 0;
}

status_t BVolumeRoster::GetBootVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	return volume->SetTo(dev_for_path("/boot"));
}
