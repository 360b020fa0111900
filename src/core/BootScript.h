#ifndef BOOT_SCRIPT_H
#define BOOT_SCRIPT_H

#include <string>

#include "SupportDefs.h"

// The watcher's block in the user's boot script: a marker line, the launch line (disabled
// with "#" or enabled without) and the marker again.
extern const char* const kBootMarker;        // "\n# start Tesvar  0.942  "
extern const char* const kBootLaunchOff;     // "\n#/boot/apps/Orvane/Tesvar* &"
extern const char* const kBootLaunchOn;      // "\n/boot/apps/Orvane/Tesvar* &"
extern const char* const kBootScriptHeader;  // "#!/bin/sh\n\n"

// The platform path of "UserBootscript" in the user's boot folder.
std::string UserBootscriptPath();

// install: append the block when the marker is missing, returns true. Otherwise with query:
// true when the launch line is disabled. Otherwise enable or disable the launch line and
// return whether it was disabled before. A missing script is created with only the header,
// and the call returns false.
//
// A script that is there but cannot be read is left alone: the call returns false, says so
// in an information box (unless it only asks) and in `status`. `status` also carries a
// failed write; B_OK otherwise.
//
// The script is replaced as a whole (written beside it, then renamed over it), so a failed
// write leaves the old script as it was.
bool FixInUserBootscript(bool install, bool enable, bool query, status_t* status = nullptr);

// Writes `text` as the whole content of the file at `path`, keeping the old file's
// permissions and attributes; the old file stays untouched when anything fails.
status_t ReplaceFileContent(const char* path, const std::string& text);

#endif
