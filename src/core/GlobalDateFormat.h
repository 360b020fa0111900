#ifndef GLOBAL_DATE_FORMAT_H
#define GLOBAL_DATE_FORMAT_H

// The date order stored as "time_format" in the watcher's settings file
// (Orvane/VorivEvizori_settings in the user's settings folder); 0 when the file or the key
// is missing or unreadable.
long GetGlobalDateFormat();

#endif
