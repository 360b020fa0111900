/*
 * Hands out volumes one by one from a position kept in the roster, or the boot volume directly.
 */
#ifndef _VOLUME_ROSTER_H
#define _VOLUME_ROSTER_H

#include "SupportDefs.h"

class BVolume;

class BVolumeRoster {
public:
	BVolumeRoster();
	virtual ~BVolumeRoster();

	// B_BAD_VALUE after the last volume.
	status_t GetNextVolume(BVolume* volume);
	void Rewind();
	status_t GetBootVolume(BVolume* volume);

private:
	int32 fCursor;
};

#endif
