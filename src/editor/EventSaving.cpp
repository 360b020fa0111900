#include "EventSaving.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AlarmValues.h"
#include "AttributeBatch.h"
#include "Entry.h"
#include "EventFile.h"
#include "EventRules.h"
#include "File.h"
#include "Node.h"
#include "Path.h"
#include "ReplacementFile.h"
#include "TypeConstants.h"

namespace {

const char* const kTypeAttr = "BEOS:TYPE";

bool FitsTime(time_t moment)
{
	return moment >= time_t(INT32_MIN) && moment <= time_t(INT32_MAX);
}

// The attributes the event's own writer sets or removes: not copied from the old file.
bool Written(const std::string& name, const EventSaveData& data)
{
	static const char* const kAlways[] = {E_SUMMARY, E_DESCRIPTION, E_LOCATION, E_CATEGORIE,
		E_GROUP, E_ALARM, E_EXTD, E_EXRULE, E_STIME, E_ETIME};
	for (const char* attr : kAlways) {
		if (name == attr)
			return true;
	}
	time_t next;
	if (name == E_NEXTA)
		return NextAlarmOf(data, &next) || data.alarmState == 0;
	if (name == E_WARN)
		return data.alarmState == 4;
	if (name == E_UID)
		return !data.uid.empty();
	return false;
}

status_t CopyValue(const BNode& from, BNode* to, const char* name, bool* wasThere)
{
	attr_info info;
	status_t status = from.GetAttrInfo(name, &info);
	*wasThere = status == B_OK;
	if (status == B_ENTRY_NOT_FOUND)
		return B_OK;  // gone since it was listed
	if (status != B_OK)
		return status;
	std::string value(size_t(info.size), '\0');
	ssize_t read = from.ReadAttr(name, info.type, 0, value.data(), value.size());
	if (read < 0)
		return status_t(read);
	ssize_t written = to->WriteAttr(name, info.type, 0, value.data(), size_t(read));
	if (written < 0)
		return status_t(written);
	return written == read ? B_OK : B_IO_ERROR;
}

status_t CopyContents(BFile* from, ReplacementFile* to)
{
	char buffer[16384];
	for (;;) {
		ssize_t got = from->Read(buffer, sizeof(buffer));
		if (got < 0)
			return status_t(got);
		if (got == 0)
			return B_OK;
		status_t status = to->Write(buffer, size_t(got));
		if (status != B_OK)
			return status;
	}
}

// An event that is a link is saved into the file it leads to, and the link stays.
std::string SavedPath(const char* path)
{
	BEntry entry(path, true);
	BPath target;
	if (entry.InitCheck() == B_OK && entry.Exists() && entry.GetPath(&target) == B_OK)
		return target.Path();
	return path;
}

}  // namespace

bool NextAlarmOf(const EventSaveData& data, time_t* moment)
{
	if (data.alarmState == 4) {
		*moment = data.ruleAlert ? *data.ruleAlert : GetNextRuleAlert(data.exRule.c_str());
		return true;
	}
	if (AlarmOffset(data.alarm.c_str()) == 0)
		return false;
	*moment = AlarmMoment(data.start, data.alarm.c_str());
	return true;
}

bool FitsTimeAttributes(const EventSaveData& data)
{
	time_t next = 0;
	return FitsTime(data.start) && FitsTime(data.end)
		&& (!NextAlarmOf(data, &next) || FitsTime(next));
}

status_t SaveEventReplacing(const char* path, const EventSaveData& given)
{
	// The rule's next occurrence is found once, for the check and for what is written.
	EventSaveData data = given;
	if (data.alarmState == 4 && !data.ruleAlert)
		data.ruleAlert = GetNextRuleAlert(data.exRule.c_str());
	if (!FitsTimeAttributes(data))
		return B_BAD_VALUE;
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	const std::string target = SavedPath(path);
	BFile original(target.c_str(), B_READ_ONLY);
	status_t status = original.InitCheck();
	if (status != B_OK)
		return status;
	// The new file, its contents, its values and its rename over the old one reach the index
	// in one commit; a save that fails before the rename commits first and then removes the
	// new file, one whose commit fails gets the old file back.
	std::optional<ReplacementFile> replacement;
	layer::AttributeBatch batch;
	replacement.emplace(target);
	status = replacement->InitCheck();
	if (status != B_OK)
		return status;
	status = CopyContents(&original, &*replacement);
	if (status != B_OK)
		return status;

	// The other attributes, the type last: the new file is an event only once it is whole.
	BFile& file = replacement->File();
	std::vector<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (original.GetNextAttrName(name) == B_OK) {
		if (!Written(name, data) && std::string(name) != kTypeAttr)
			names.emplace_back(name);
	}
	bool there;
	for (const std::string& attr : names) {
		status = CopyValue(original, &file, attr.c_str(), &there);
		if (status != B_OK)
			return status;
	}
	// The new file has only what was copied, and the event's own attributes are never copied.
	status = SaveEventAttributes(&file, data, true);
	if (status == B_OK && !data.uid.empty())
		status = WriteTextAttr(&file, E_UID, data.uid.c_str());
	if (status != B_OK)
		return status;
	status = CopyValue(original, &file, kTypeAttr, &there);
	if (status != B_OK)
		return status;
	mode_t permissions;
	if (original.GetPermissions(&permissions) == B_OK)
		file.SetPermissions(permissions);
	return replacement->Commit(&batch);
}
