/*
 * Reads one 32-bit number from an attribute of a settings file and falls back to 0 at each step
 * that fails.
 */
#include "GlobalDateFormat.h"

#include "Diagnostics.h"
#include "File.h"
#include "FindDirectory.h"
#include "Path.h"
#include "fs_attr.h"

long GetGlobalDateFormat()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return 0;
	if (path.Append("Orvane/VorivEvizori_settings") != B_OK)
		return 0;
	BFile file(path.Path(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return 0;
	attr_info info = {};
	if (file.GetAttrInfo("time_format", &info) != B_OK || info.type != B_INT32_TYPE
		|| info.size < 4)
		return 0;
	uint8 bytes[4] = {};
	if (file.ReadAttr("time_format", B_INT32_TYPE, 0, bytes, sizeof(bytes)) != ssize_t(sizeof(bytes)))
		return 0;
	// Assembled low byte first, whatever the host's byte order: 2, 1, 0, 0 gives 258.
	const uint32 value = uint32(bytes[0]) | (uint32(bytes[1]) << 8) | (uint32(bytes[2]) << 16)
		| (uint32(bytes[3]) << 24);
	// Through int32, so four 0xff bytes give -1.
	return long(int32(value));
}
