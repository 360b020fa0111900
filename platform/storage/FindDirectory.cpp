/*
 * Answers where a well-known folder lies by mapping a directory constant to a fixed path under
 * /boot. Both find_directory forms go through Find, which checks the volume, looks up the path and
 * creates the folder on request. They differ in how the volume is given and in whether the path
 * ends up in a BPath or in the caller's buffer.
 */
#include "FindDirectory.h"

#include <cstring>

#include "Directory.h"
#include "Path.h"
#include "Volume.h"
#include "fs_info.h"

namespace {

// The results are string literals, so the pointer stays valid without an owner. A constant without
// a case gives nullptr, which Find turns into B_BAD_VALUE. Constants may share a folder:
// B_PREFERENCES_DIRECTORY and B_SYSTEM_PREFERENCES_DIRECTORY both give /boot/system/preferences.
const char* PlatformFolder(directory_which which)
{
	switch (which) {
		case B_DESKTOP_DIRECTORY: return "/boot/home/Desktop";
		case B_TRASH_DIRECTORY: return "/boot/home/Desktop/Trash";

		case B_SYSTEM_DIRECTORY: return "/boot/system";
		case B_SYSTEM_ADDONS_DIRECTORY: return "/boot/system/add-ons";
		case B_SYSTEM_BOOT_DIRECTORY: return "/boot/system/boot";
		case B_SYSTEM_FONTS_DIRECTORY: return "/boot/system/data/fonts";
		case B_SYSTEM_LIB_DIRECTORY: return "/boot/system/lib";
		case B_SYSTEM_SERVERS_DIRECTORY: return "/boot/system/servers";
		case B_SYSTEM_APPS_DIRECTORY: return "/boot/system/apps";
		case B_SYSTEM_BIN_DIRECTORY: return "/boot/system/bin";
		case B_SYSTEM_DOCUMENTATION_DIRECTORY: return "/boot/system/documentation";
		case B_SYSTEM_PREFERENCES_DIRECTORY: return "/boot/system/preferences";
		case B_SYSTEM_TRANSLATORS_DIRECTORY: return "/boot/system/add-ons/Translators";
		case B_SYSTEM_MEDIA_NODES_DIRECTORY: return "/boot/system/add-ons/media";
		case B_SYSTEM_SOUNDS_DIRECTORY: return "/boot/system/data/sounds";
		case B_SYSTEM_DATA_DIRECTORY: return "/boot/system/data";
		case B_SYSTEM_DEVELOP_DIRECTORY: return "/boot/system/develop";
		case B_SYSTEM_PACKAGES_DIRECTORY: return "/boot/system/packages";
		case B_SYSTEM_HEADERS_DIRECTORY: return "/boot/system/develop/headers";
		case B_SYSTEM_ETC_DIRECTORY: return "/boot/system/settings/etc";
		case B_SYSTEM_SETTINGS_DIRECTORY: return "/boot/system/settings";
		case B_SYSTEM_LOG_DIRECTORY: return "/boot/var/log";
		case B_SYSTEM_SPOOL_DIRECTORY: return "/boot/var/spool";
		case B_SYSTEM_TEMP_DIRECTORY: return "/boot/var/tmp";
		case B_SYSTEM_VAR_DIRECTORY: return "/boot/var";
		case B_SYSTEM_CACHE_DIRECTORY: return "/boot/system/cache";

		case B_USER_DIRECTORY: return "/boot/home";
		case B_USER_CONFIG_DIRECTORY: return "/boot/home/config";
		case B_USER_ADDONS_DIRECTORY: return "/boot/home/config/add-ons";
		case B_USER_BOOT_DIRECTORY: return "/boot/home/config/boot";
		case B_USER_FONTS_DIRECTORY: return "/boot/home/config/data/fonts";
		case B_USER_LIB_DIRECTORY: return "/boot/home/config/lib";
		case B_USER_SETTINGS_DIRECTORY: return "/boot/home/config/settings";
		case B_USER_DESKBAR_DIRECTORY: return "/boot/home/config/settings/deskbar/menu";
		case B_USER_PRINTERS_DIRECTORY: return "/boot/home/config/settings/printers";
		case B_USER_TRANSLATORS_DIRECTORY: return "/boot/home/config/add-ons/Translators";
		case B_USER_MEDIA_NODES_DIRECTORY: return "/boot/home/config/add-ons/media";
		case B_USER_SOUNDS_DIRECTORY: return "/boot/home/config/data/sounds";
		case B_USER_DATA_DIRECTORY: return "/boot/home/config/data";
		case B_USER_CACHE_DIRECTORY: return "/boot/home/config/cache";
		case B_USER_PACKAGES_DIRECTORY: return "/boot/home/config/packages";
		case B_USER_HEADERS_DIRECTORY: return "/boot/home/config/develop/headers";

		case B_APPS_DIRECTORY: return "/boot/apps";
		case B_PREFERENCES_DIRECTORY: return "/boot/system/preferences";
		case B_UTILITIES_DIRECTORY: return "/boot/apps/Utilities";
	}
	return nullptr;
}

status_t Find(directory_which which, dev_t volume, bool createIt, const char** folder)
{
	// dev_t is unsigned on Linux, so a negative device shows its sign only after the cast. A
	// negative one, such as the -1 used when no volume is given, stands for the boot volume;
	// another device must equal that of /boot.
	if (status_t(volume) >= 0 && volume != dev_for_path("/boot"))
		return B_BAD_VALUE;
	*folder = PlatformFolder(which);
	if (*folder == nullptr)
		return B_BAD_VALUE;
	// Without createIt the path is returned whether or not the folder exists. With it, a failed
	// creation becomes the result of the whole call.
	if (createIt)
		return create_directory(*folder, 0755);
	return B_OK;
}

}  // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* volume)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	dev_t device = -1;
	if (volume != nullptr) {
		if (volume->InitCheck() != B_OK)
			return B_BAD_VALUE;
		device = volume->Device();
	}
	const char* folder = nullptr;
	status_t status = Find(which, device, createIt, &folder);
	if (status != B_OK)
		return status;
	return path->SetTo(folder);
}

status_t find_directory(directory_which which, dev_t volume, bool createIt, char* returnedPath,
	int32 length)
{
	if (returnedPath == nullptr || length <= 0)
		return B_BAD_VALUE;
	const char* folder = nullptr;
	status_t status = Find(which, volume, createIt, &folder);
	if (status != B_OK)
		return status;
	// The size counts the terminating null: "/boot/home" has 10 characters and needs a length of
	// 11. A shorter buffer is left untouched, although the folder may already have been created by
	// then.
	size_t size = strlen(folder) + 1;
	if (size > size_t(length))
		return B_NAME_TOO_LONG;
	memcpy(returnedPath, folder, size);
	return B_OK;
}
