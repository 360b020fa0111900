// The export of random field texts: always folded, valid lines that the import reads back
// into the same event.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AlarmValues.h"
#include "ICalExport.h"
#include "ICalImport.h"
#include "ICalText.h"
#include "Keymarks.h"
#include "OS.h"
#include "LayerTesting.h"

namespace {

void Fail(int line)
{
	fprintf(stderr, "check failed at line %d\n", line);
	abort();
}

#define Check(condition) ((condition) ? (void)0 : Fail(__LINE__))

// Editor fields hold UTF-8 text.
std::string Field(std::string_view bytes)
{
	std::string text(bytes);
	std::erase(text, '\0');
	return IsValidUtf8(text) ? text : Latin1ToUtf8(text);
}

// Texts the import gives back as they are: the keyword search ends a value at a keyword of
// the table, decodes "=XX" codes, moves a link out of the summary and drops a last line end.
bool Plain(std::string text)
{
	// The export drops carriage returns, which may join a keyword.
	std::erase(text, '\r');
	for (const char* mark : KEYMARKS) {
		if (mark[0] != '\0' && mark[0] != '\n' && text.find(mark) != std::string::npos)
			return false;
	}
	return text.find_first_of("=<") == std::string::npos
		&& (text.empty() || (text.back() != '\n' && text.back() != '\r'));
}

std::string Wall(time_t instant)
{
	struct tm parts = {};
	localtime_b(&instant, &parts);
	char text[64];
	strftime(text, sizeof(text), "%Y%m%dT%H%M%S", &parts);
	return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	static char root[] = "/tmp/orvane-fuzz-icalx-XXXXXX";
	if (mkdtemp(root) != nullptr)
		layer::SetBootRoot(root);
	layer::SetFixedClock(1236672000);
	layer::SetTimeZone("Europe/Berlin");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 8)
		return 0;
	EventForm form;
	// Start and end anywhere in 1902..2037, the alarm from the table.
	const uint32_t start = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16
		| uint32_t(data[3] & 0x7F) << 24;
	form.fExec = time_t(start) - 0x3FFFFFFF;
	form.fEnd = form.fExec + time_t(data[4]) * 3601;
	form.sAlarm = A_times[data[5] % 12];
	if (form.sAlarm == "Rule") {
		static const char* const kRules[] = {"YM1 3 4 D1 15 10:00  #", "MD 0 2 D1 MO 10:00  #",
			"W1 MO WE 09:30  #", "D1 07:05  #"};
		form.sExRule = kRules[data[6] % 4];
	}
	// The rest: summary, description, location, category, group, UID, split at 0xFF bytes.
	std::string_view rest(reinterpret_cast<const char*>(data + 7), size - 7);
	std::string* fields[] = {&form.fField[0], &form.fDesc, &form.fField[5], &form.fField[6],
		&form.fField[2], &form.fUid};
	for (std::string* field : fields) {
		const size_t cut = rest.find('\xFF');
		*field = Field(rest.substr(0, cut));
		rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
	}
	const std::string text = PrintToFile(form, 1236672000);
	Check(IsValidUtf8(text));
	size_t lineStart = 0;
	for (size_t i = 0; i < text.size(); i++) {
		Check(text[i] != '\r');
		if (text[i] == '\n') {
			Check(i - lineStart <= 75);
			Check(i > lineStart);
			lineStart = i + 1;
		}
	}
	Check(lineStart == text.size());

	EventForm back;
	ICalImport import(&back);
	import.ImportFromText(text);
	auto withoutReturns = [](std::string value) {
		std::erase(value, '\r');
		return value;
	};
	for (const std::string& field : back.fField)
		Check(IsValidUtf8(field));
	if (Plain(form.fField[0]))
		Check(back.fField[0] == withoutReturns(form.fField[0]));
	// A link in the summary (also one that decoding makes) moves into the description.
	if (Plain(form.fDesc) && Plain(form.fField[0]))
		Check(back.fDesc == (form.fDesc.size() > 2 ? withoutReturns(form.fDesc) : ""));
	if (Plain(form.fField[5]))
		Check(back.fField[5] == (form.fField[5].size() > 2 ? withoutReturns(form.fField[5]) : ""));
	if (Plain(form.fField[6]))
		Check(back.fField[6] == (form.fField[6].size() > 2 ? withoutReturns(form.fField[6]) : ""));
	if (Plain(form.fField[2]))
		Check(back.fField[2] == (form.fField[2].size() > 2 ? withoutReturns(form.fField[2]) : ""));
	// Floating times give back the wall clock (a repeated hour may come back as its twin).
	Check(Wall(back.fExec) == Wall(form.fExec));
	Check(Wall(back.fEnd) == Wall(form.fEnd) || back.fEnd == back.fExec);
	Check(back.sAlarm == (form.sAlarm == "Error" ? "None" : form.sAlarm));
	Check(back.sExRule == form.sExRule);
	return 0;
}
