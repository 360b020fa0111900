// The calendar import on arbitrary bytes: the form it fills is always sound, and a split
// writes only into the events folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AlarmValues.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "ICalImport.h"
#include "ICalText.h"
#include "LayerTesting.h"

namespace {

void Check(bool condition)
{
	if (!condition)
		abort();
}

void CheckForm(const EventForm& form)
{
	for (const std::string& field : form.fField)
		Check(IsValidUtf8(field) && field.find('\0') == std::string::npos);
	Check(IsValidUtf8(form.fDesc) && IsValidUtf8(form.sExRule) && IsValidUtf8(form.fUid));
	bool known = false;
	for (int i = 0; i < 12; i++)
		known = known || form.sAlarm == A_times[i];
	Check(known);
	// A rule event always has its own rule string, and only a rule event says "Rule".
	Check(form.fAlarmState != 4 || !form.sExRule.empty());
	Check((form.sAlarm == "Rule") == (form.fAlarmState == 4));
	Check(form.fEnd >= form.fExec || form.fField[4].size() >= 8);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	static char root[] = "/tmp/orvane-fuzz-ical-XXXXXX";
	if (mkdtemp(root) != nullptr)
		layer::SetBootRoot(root);
	layer::SetFixedClock(1236672000);
	layer::SetTimeZone("Europe/Berlin");
	create_directory("/boot/home/events", 0755);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string_view bytes(reinterpret_cast<const char*>(data), size);
	EventForm form;
	ICalImport import(&form);
	import.ImportFromText(bytes);
	CheckForm(form);

	// Every eighth input is split as a calendar file, which writes files.
	if (size == 0 || (data[0] & 7) != 0)
		return 0;
	{
		BFile calendar("/boot/home/fuzz.ics", B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		calendar.Write(data, size);
	}
	entry_ref ref;
	get_ref_for_path("/boot/home/fuzz.ics", &ref);
	import.fInfo = [](const char*, const char*) {};
	import.SeparatFromCalendar(&ref);
	CheckForm(form);
	BDirectory events("/boot/home/events");
	for (const std::string& path : import.fWritten) {
		Check(path.rfind("/boot/home/events/", 0) == 0);
		Check(path.find('/', strlen("/boot/home/events/")) == std::string::npos);
		BEntry entry(path.c_str());
		Check(entry.Exists());
		entry.Remove();
	}
	// Nothing else appears beside the calendar and the events folder.
	BDirectory home("/boot/home");
	Check(home.CountEntries() == 2);
	return 0;
}
