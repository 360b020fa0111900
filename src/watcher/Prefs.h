#ifndef PREFS_H
#define PREFS_H

#include <memory>

#include "Rect.h"
#include "SupportDefs.h"

class BFile;

// The watcher's preferences: typed attributes of the settings file
// "Orvane/VorivEvizori_settings" in the user's settings folder. The file stays open while
// the object lives; clients change the fields and call Save().
class Prefs {
public:
	Prefs();
	~Prefs();

	Prefs(const Prefs&) = delete;
	Prefs& operator=(const Prefs&) = delete;

	// Reads the six preferences in order, writing the default of each missing one; stops at
	// the first failure.
	bool LoadPrefs();
	// Writes the two frames, window_by_begin and use_sound; stops at the first failure.
	bool Save();

	bool GetInt(const char* name, int32* value, const int32* def);
	bool GetBool(const char* name, bool* value, const bool* def);
	bool GetRect(const char* name, BRect* value, const BRect* def);
	bool PutInt(const char* name, const int32* value);
	bool PutBool(const char* name, const bool* value);
	bool PutRect(const char* name, const BRect* value);

	// 4-byte time attributes; false (and fError) when the write fails.
	bool PutStartUpTime(int32 t);
	bool PutShutDowmTime(int32 t);

	BRect fPrefsRect;
	BRect fNextERect;
	bool fWindowByBegin;
	bool fUseSound;
	int32 fTimeFormat;
	int32 fOnWorkspace;
	bool fError;
	std::unique_ptr<BFile> fFile;

private:
	bool Get(const char* name, type_code type, void* value, const void* def, size_t size);
	bool Put(const char* name, type_code type, const void* value, size_t size);
	bool PutTime(const char* name, const char* what, int32 t);
};

// Where the settings files live: "<user settings>/Orvane".
extern const char* const kSettingsFolderName;
extern const char* const kWatcherSettingsName;

#endif
