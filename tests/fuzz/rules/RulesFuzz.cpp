// The rule cuts and the next-occurrence walk on arbitrary text, from changing "now"s and
// zones with and without daylight saving.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Datum.h"
#include "EventRules.h"
#include "LayerTesting.h"
#include "OS.h"

namespace {
const char* const kZones[4] = {"Europe/Berlin", "UTC", "America/Sao_Paulo", "Australia/Lord_Howe"};
int sZone = -1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	static char root[] = "/tmp/orvane-fuzz-rules-XXXXXX";
	if (mkdtemp(root) != nullptr)
		layer::SetBootRoot(root);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 4)
		return 0;
	const int zone = data[3] & 3;
	if (zone != sZone) {
		layer::SetTimeZone(kZones[zone]);
		sZone = zone;
	}
	// Up to 20 years from 2009-03-10 at any second of the day.
	const time_t days = time_t((data[0] | (data[1] << 8)) % 7300);
	const time_t now = 1236672000 + days * 86400 + time_t(data[2]) * 339;
	layer::SetFixedClock(now);

	const std::string rule(reinterpret_cast<const char*>(data + 4), size - 4);
	RuleCuts cuts = CutRule(rule.c_str());
	if (cuts.group < 0 || cuts.group > 3)
		abort();
	const time_t next = GetNextRuleAlert(rule.c_str());
	// A malformed time such as "-9:-9" may put the daily candidate of today into yesterday.
	if (next != kNoRuleAlert && next < now - 3 * 86400)
		abort();
	for (int month = 0; month <= 13; month++)
		IsMonatInRule(rule.c_str(), month);
	return 0;
}
