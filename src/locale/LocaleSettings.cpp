/*
 * Keeps the last language code and one number as attributes of a single settings file, which each
 * call opens anew. A file that cannot be opened is no error to the caller: a read then yields the
 * default passed in, and a write still returns the given value.
 */
#include "LocaleSettings.h"

#include <cstring>

#include "Diagnostics.h"
#include "File.h"
#include "FindDirectory.h"
#include "Path.h"

const char* const kLocaleSettingsFolder = "_LP_x-vnd.ZT";
const char* const kLocaleSettingsFile = "zt_simpel_locale";

namespace {

constexpr const char* kLastLanguageAttr = "_last_lg_selected";
constexpr const char* kLastNumberAttr = "_last_nr_selected";
// Four characters and the NUL, as the stored files have it.
constexpr size_t kStoredCode = 5;

// One byte longer than a stored code, so the text ends in a NUL even if all five stored bytes are
// used.
char sSetting[kStoredCode + 1];

bool
OpenSettings(BFile* file)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return false;
	if (path.Append(kLocaleSettingsFolder) != B_OK || path.Append(kLocaleSettingsFile) != B_OK)
		return false;
	// Creates the file, never the folder.
	return file->SetTo(path.Path(), B_READ_WRITE | B_CREATE_FILE) == B_OK;
}

}  // namespace

char*
AskStrSetting(const char* appname, const char* lng, bool io)
{
	// Cleared before `lng` is read, so `lng` must not be the buffer returned by an earlier call.
	std::memset(sSetting, 0, sizeof(sSetting));
	if (lng != nullptr)
		std::strncpy(sSetting, lng, kStoredCode - 1);

	BFile file;
	bool open = OpenSettings(&file);
	if (io) {
		if (open) {
			file.WriteAttr(kLastLanguageAttr, B_STRING_TYPE, 0, sSetting, kStoredCode);
			if (appname != nullptr && appname[0] != '\0')
				file.WriteAttr(appname, B_STRING_TYPE, 0, sSetting, kStoredCode);
		}
		diag_printf("Settings -write: '%s' '%s'\n", appname != nullptr ? appname : "", sSetting);
	} else {
		if (open) {
			char stored[kStoredCode] = {};
			ssize_t got = file.ReadAttr(kLastLanguageAttr, B_STRING_TYPE, 0, stored, kStoredCode);
			if (got > 0) {
				// Wipes the default first, or a shorter stored code would keep its tail.
				std::memset(sSetting, 0, sizeof(sSetting));
				std::memcpy(sSetting, stored, size_t(got));
			}
		}
		diag_printf("Settings -read: '%s' '%s'\n", appname != nullptr ? appname : "", sSetting);
	}
	return sSetting;
}

int32
AskIntSetting(int32 wspace, bool io)
{
	BFile file;
	if (!OpenSettings(&file))
		return wspace;
	if (io) {
		file.WriteAttr(kLastNumberAttr, B_INT32_TYPE, 0, &wspace, sizeof(wspace));
		return wspace;
	}
	int32 stored = 0;
	// Only a complete number counts; a partial read falls back to `wspace`.
	if (file.ReadAttr(kLastNumberAttr, B_INT32_TYPE, 0, &stored, sizeof(stored))
			== ssize_t(sizeof(stored))) {
		return stored;
	}
	return wspace;
}
