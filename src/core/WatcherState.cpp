/*
 * Keeps the alarm state of event files, and a few settings, in file attributes. For an event file,
 * SetWatcherState writes the state's text and the matching icon, and AdvanceRuleAlarm moves a rule
 * event on once its alarm has rung. The settings functions open their file through OpenSettings on
 * each call and hold nothing in memory, so a value written by one process is seen by the next read
 * in another. A reader that finds no file or value returns a default.
 */
#include "WatcherState.h"

#include <cstring>
#include <string>

#include "Diagnostics.h"
#include "EventFile.h"
#include "EventRules.h"
#include "Directory.h"
#include "File.h"
#include "FindDirectory.h"
#include "NodeInfo.h"
#include "Path.h"
#include "WarningIcon.h"

const char* const kWatcherSettingsFile = "VorivEvizori_settings";
const char* const kEditorSettingsFile = "Orvane_settings";

namespace {

const char* const kWarnAttr = "EVENT:Warn";
const char* const kLargeIconAttr = "BEOS:L:STD_ICON";
const char* const kMiniIconAttr = "BEOS:M:STD_ICON";

// Opens one of the settings files; writers create the folder and the file.
bool OpenSettings(const char* name, bool forWriting, BFile* file)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK
		|| path.Append("Orvane") != B_OK)
		return false;
	// Has to happen before the file name is appended, while path still names the folder. If it
	// fails, SetTo below reports it.
	if (forWriting)
		create_directory(path.Path(), 0755);
	if (path.Append(name) != B_OK)
		return false;
	uint32 mode = forWriting ? (B_READ_WRITE | B_CREATE_FILE) : B_READ_ONLY;
	return file->SetTo(path.Path(), mode) == B_OK;
}

// Stores the icon unless the file already carries exactly these pixels, so that a rescan
// of unchanged events writes nothing.
void EnsureIcon(BNode* node, const char* attr, type_code type, const uint8* bits, size_t size)
{
	// One byte more than the icon needs: for a 1024-byte icon, a longer stored one reads as 1025
	// bytes, fails the size test and is replaced.
	std::string current(size + 1, '\0');
	ssize_t read = node->ReadAttr(attr, type, 0, current.data(), current.size());
	if (read == ssize_t(size) && memcmp(current.data(), bits, size) == 0)
		return;
	node->WriteAttr(attr, type, 0, bits, size);
}

}  // namespace

void SetWatcherState(BNode* file, long state, bool)
{
	if (file == nullptr || file->InitCheck() != B_OK)
		return;

	// Room for the four letters that each state has, and a zero that the read cannot overwrite.
	char current[5] = {};
	ssize_t read = file->ReadAttr(kWarnAttr, B_STRING_TYPE, 0, current, 4);
	if (read < 0)
		current[0] = '\0';
	diag_printf(" E_WARM: [< %s] ", current);

	static const char* const kStates[4] = {"idle", "wait", "next", "OOPS"};
	if (state < 0 || state > 3)
		return;
	const char* value = kStates[state];
	if (strncmp(current, value, 4) != 0 || read != 4)
		file->WriteAttr(kWarnAttr, B_STRING_TYPE, 0, value, strlen(value) + 1);

	if (state == 3) {
		EnsureIcon(file, kLargeIconAttr, B_LARGE_ICON_TYPE, WarningIconLarge(),
			kWarningIconLargeSize);
		EnsureIcon(file, kMiniIconAttr, B_MINI_ICON_TYPE, WarningIconMini(),
			kWarningIconMiniSize);
	} else {
		// Done even when the text was already right, so an icon left from state 3 still goes.
		file->RemoveAttr(kLargeIconAttr);
		file->RemoveAttr(kMiniIconAttr);
	}
}

bool AdvanceRuleAlarm(BNode* file, time_t rungAt)
{
	if (file == nullptr || file->InitCheck() != B_OK)
		return false;
	std::string alarm;
	std::string rule;
	if (ReadTextAttr(file, E_ALARM, &alarm) != B_OK || alarm != "Rule"
		|| ReadTextAttr(file, E_EXRULE, &rule) != B_OK)
		return false;
	// Without a next alarm (a rule event made by hand) the start rang.
	time_t rang = 0;
	if (ReadTimeAttr(file, E_NEXTA, &rang) != B_OK && ReadTimeAttr(file, E_STIME, &rang) != B_OK)
		return false;
	if (rang != rungAt)
		return false;
	const time_t following = GetNextRuleAlertAfter(rule.c_str(), rungAt + 1);
	if (following <= rungAt || following == kNoRuleAlert)
		return false;
	// A count of occurrences (from an imported COUNT) ends the series; 0 and none are
	// no count.
	const int32 count = CutRule(rule.c_str()).count;
	time_t start = 0;
	// Without a readable start nothing can be counted, and the series goes on.
	if (count > 0 && count != 999 && ReadTimeAttr(file, E_STIME, &start) == B_OK) {
		int32 occurrences = 0;
		// Counts the occurrences from the start up to and including the following one; beginning a
		// second early lets the start itself count. Take a daily rule with count 3 that starts on
		// the 1st. After the alarm of the 2nd, the following is the 3rd, occurrences is 3 and the
		// alarm moves on. After the 3rd it reaches 4, and the series ends. The loop stops at count
		// + 1, however far away the following one is.
		for (time_t at = GetNextRuleAlertAfter(rule.c_str(), start - 1);
			at != kNoRuleAlert && at <= following && occurrences <= count;
			at = GetNextRuleAlertAfter(rule.c_str(), at + 1))
			occurrences++;
		if (occurrences > count)
			return false;
	}
	diag_printf(" next rule alarm: %ld\n", long(following));
	return WriteTimeAttr(file, E_NEXTA, following) == B_OK;
}

void SetWarningState(bool on)
{
	BFile file;
	if (!OpenSettings(kWatcherSettingsFile, true, &file))
		return;
	const uint8 byte = on ? 1 : 0;
	file.WriteAttr("warn_today", B_BOOL_TYPE, 0, &byte, 1);
}

bool GetWarningState()
{
	BFile file;
	if (!OpenSettings(kWatcherSettingsFile, false, &file))
		return false;
	uint8 byte = 0;
	if (file.ReadAttr("warn_today", B_BOOL_TYPE, 0, &byte, 1) != 1)
		return false;
	return byte != 0;
}

long SGWorkspace(long value, bool write)
{
	BFile file;
	if (write) {
		if (OpenSettings(kWatcherSettingsFile, true, &file)) {
			// Narrowed to 32 bits, so that the stored size does not depend on the width of long
			// and matches the reader's check.
			const int32 stored = int32(value);
			file.WriteAttr("on_workspace", B_INT32_TYPE, 0, &stored, sizeof(stored));
		}
		return value;
	}
	if (!OpenSettings(kWatcherSettingsFile, false, &file))
		return value;
	int32 stored = 0;
	ssize_t read = file.ReadAttr("on_workspace", B_INT32_TYPE, 0, &stored, sizeof(stored));
	if (read != ssize_t(sizeof(stored))) {
		diag_printf("RAttr : %ld \n", long(read));
		return value;
	}
	return stored;
}

long PageViewValue(long value, bool write)
{
	BFile file;
	if (write) {
		if (OpenSettings(kEditorSettingsFile, true, &file)) {
			// Only the low byte survives: 258 is stored as 2. It goes into an attribute and so
			// leaves the file's contents alone, where the application looks for its window
			// position.
			const uint8 byte = uint8(value & 0xff);
			file.WriteAttr("view_mode", B_INT32_TYPE, 0, &byte, 1);
		}
		return 0;
	}
	int32 result = 3;
	if (OpenSettings(kEditorSettingsFile, false, &file)) {
		uint8 byte = 0;
		if (file.ReadAttr("view_mode", B_INT32_TYPE, 0, &byte, 1) == 1)
			result = (result & ~0xff) | byte;
	}
	return result;
}
