#ifndef ORV_LOCALE_SETTINGS_H
#define ORV_LOCALE_SETTINGS_H

#include "SupportDefs.h"

// The language setting both programs share: attributes of the file "zt_simpel_locale" in
// the folder "_LP_x-vnd.ZT" of the user's settings folder. The file is created when
// missing, the folder never: without it every read gives the default and writes are lost.
extern const char* const kLocaleSettingsFolder;
extern const char* const kLocaleSettingsFile;

// Reads (io false) or writes (io true) the last language code. A code is stored as up to
// four characters and a NUL; the attribute named `appname` gets the same value on every
// write. Returns a static buffer that the next call overwrites.
char* AskStrSetting(const char* appname, const char* lng, bool io);

// Reads or writes the number "_last_nr_selected"; a read keeps `wspace` when none is stored.
int32 AskIntSetting(int32 wspace, bool io);

#endif
