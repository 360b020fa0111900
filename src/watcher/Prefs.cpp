/*
 * Keeps the watcher's settings as typed attributes of one file, which the constructor opens and
 * reads at once. The typed getters and setters convert a field to its stored form and hand it to
 * Get or Put, which do the file access and check the byte count. A missing attribute is created
 * with its default, so a first run fills the file. Failures are reported by a false result and by
 * fError, which nothing here clears again.
 */
#include "Prefs.h"

#include <cstring>

#include "Diagnostics.h"
#include "Directory.h"
#include "File.h"
#include "FindDirectory.h"
#include "Path.h"

const char* const kSettingsFolderName = "Orvane";
const char* const kWatcherSettingsName = "VorivEvizori_settings";

namespace {

// Rectangles are stored as four little-endian 32-bit floats: left, top, right, bottom.
void RectToBytes(const BRect& rect, uint8 out[16])
{
	const float values[4] = {rect.left, rect.top, rect.right, rect.bottom};
	memcpy(out, values, sizeof(values));
}

BRect RectFromBytes(const uint8 in[16])
{
	float values[4];
	memcpy(values, in, sizeof(values));
	return BRect(values[0], values[1], values[2], values[3]);
}

}  // namespace

Prefs::Prefs()
	: fPrefsRect(0, 0, -1, -1),
	  fNextERect(0, 0, -1, -1),
	  fWindowByBegin(false),
	  fUseSound(true),
	  fTimeFormat(0),
	  fOnWorkspace(-1),
	  fError(false),
	  fFile(std::make_unique<BFile>())
{
	BPath path;
	// If the folder is not found or the path cannot be built, the file stays unopened; the first
	// read in LoadPrefs then fails and sets fError.
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) == B_OK
		&& path.Append(kSettingsFolderName) == B_OK) {
		// The result is not checked, because a folder that could not be made shows up as a failed
		// open below.
		create_directory(path.Path(), 0755);
		if (path.Append(kWatcherSettingsName) == B_OK)
			fFile->SetTo(path.Path(), B_READ_WRITE | B_CREATE_FILE);
	}
	bool loaded = LoadPrefs();
	diag_printf("Prefs after Load %d \n", loaded ? 1 : 0);
}

Prefs::~Prefs() = default;

bool Prefs::LoadPrefs()
{
	const BRect prefsDefault(100, 100, 415, 329);
	const BRect nextDefault(80, 180, 380, 340);
	const bool byBeginDefault = false;
	const bool soundDefault = true;
	const int32 formatDefault = 0;
	const int32 workspaceDefault = -1;

	// After a failure the remaining fields keep their constructor values, not the defaults above.
	// If the first read fails, fPrefsRect stays (0, 0, -1, -1), and EventXWindow would open at 0,
	// 0 instead of 100, 100.
	bool ok = GetRect("prefs_window_rect", &fPrefsRect, &prefsDefault)
		&& GetRect("nextE_window_rect", &fNextERect, &nextDefault)
		&& GetBool("window_by_begin", &fWindowByBegin, &byBeginDefault)
		&& GetBool("use_sound", &fUseSound, &soundDefault)
		&& GetInt("time_format", &fTimeFormat, &formatDefault)
		&& GetInt("on_workspace", &fOnWorkspace, &workspaceDefault);
	if (!ok)
		fError = true;
	return ok;
}

bool Prefs::Save()
{
	return PutRect("nextE_window_rect", &fNextERect)
		&& PutRect("prefs_window_rect", &fPrefsRect)
		&& PutBool("window_by_begin", &fWindowByBegin)
		&& PutBool("use_sound", &fUseSound);
}

bool Prefs::Get(const char* name, type_code type, void* value, const void* def, size_t size)
{
	ssize_t read = fFile->ReadAttr(name, type, 0, value, size);
	// Only a missing attribute gets the default. Other errors leave the stored value alone, so a
	// passing read failure does not overwrite the user's choice.
	if (read == B_ENTRY_NOT_FOUND) {
		memcpy(value, def, size);
		if (fFile->WriteAttr(name, type, 0, def, size) != ssize_t(size)) {
			diag_printf("WriteAttr on %s died\n", name);
			fError = true;
			return false;
		}
		return true;
	}
	// A value of another size would leave the field half filled: treat it as unreadable.
	if (read != ssize_t(size)) {
		// A short read, such as 8 bytes of a 16-byte rectangle, carries no error code of its own,
		// so B_BAD_DATA stands in for it.
		diag_printf("Unknown error reading %s:\n%s\n", name,
			strerror_b(read < 0 ? status_t(read) : B_BAD_DATA));
		fError = true;
		return false;
	}
	return true;
}

bool Prefs::Put(const char* name, type_code type, const void* value, size_t size)
{
	ssize_t written = fFile->WriteAttr(name, type, 0, value, size);
	if (written != ssize_t(size)) {
		diag_printf("Unknown error writing %s:\n%s\n", name,
			strerror_b(written < 0 ? status_t(written) : B_PARTIAL_WRITE));
		fError = true;
		return false;
	}
	return true;
}

bool Prefs::GetInt(const char* name, int32* value, const int32* def)
{
	return Get(name, B_INT32_TYPE, value, def, sizeof(int32));
}

bool Prefs::GetBool(const char* name, bool* value, const bool* def)
{
	// The attribute is one byte whatever the size of bool, and any nonzero byte reads as true.
	// Going through `byte` also leaves the field untouched when Get fails.
	uint8 byte = *value ? 1 : 0;
	const uint8 defByte = *def ? 1 : 0;
	bool ok = Get(name, B_BOOL_TYPE, &byte, &defByte, 1);
	if (ok)
		*value = byte != 0;
	return ok;
}

bool Prefs::GetRect(const char* name, BRect* value, const BRect* def)
{
	uint8 bytes[16];
	uint8 defBytes[16];
	RectToBytes(*def, defBytes);
	// The bytes land in a local buffer first, so a failed read cannot leave a half-changed
	// rectangle in the field.
	bool ok = Get(name, B_RECT_TYPE, bytes, defBytes, sizeof(bytes));
	if (ok)
		*value = RectFromBytes(bytes);
	return ok;
}

bool Prefs::PutInt(const char* name, const int32* value)
{
	return Put(name, B_INT32_TYPE, value, sizeof(int32));
}

bool Prefs::PutBool(const char* name, const bool* value)
{
	const uint8 byte = *value ? 1 : 0;
	return Put(name, B_BOOL_TYPE, &byte, 1);
}

bool Prefs::PutRect(const char* name, const BRect* value)
{
	uint8 bytes[16];
	RectToBytes(*value, bytes);
	return Put(name, B_RECT_TYPE, bytes, sizeof(bytes));
}

// Stores the time in exactly four bytes. `what` is used only in the log line, where it names the
// calling method instead of the attribute.
bool Prefs::PutTime(const char* name, const char* what, int32 t)
{
	ssize_t written = fFile->WriteAttr(name, B_TIME_TYPE, 0, &t, sizeof(t));
	if (written != ssize_t(sizeof(t))) {
		diag_printf("Unknown error writing '%s'\n%s\n", what,
			strerror_b(written < 0 ? status_t(written) : B_PARTIAL_WRITE));
		fError = true;
		return false;
	}
	return true;
}

bool Prefs::PutStartUpTime(int32 t)
{
	return PutTime("last_startup", "PutStartUpTime", t);
}

bool Prefs::PutShutDowmTime(int32 t)
{
	return PutTime("last_shutdown", "PutShutDowmTime", t);
}
