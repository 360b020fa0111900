// Per-call cost of the rule walk for each group and of reading dates, at the fixed test
// moment (Tuesday 2009-03-10 09:00 Europe/Berlin) in a private /boot.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <benchmark/benchmark.h>

#include "Datum.h"
#include "EventRules.h"
#include "LayerTesting.h"

namespace {

// The editor and the watcher keep date values alive, so their calls do not reload the
// date order from the settings; the cold case shows that reload on top.
void WalkRule(benchmark::State& state, const char* rule, bool keepOneAlive = true)
{
	std::optional<Datum> keeper;
	if (keepOneAlive)
		keeper.emplace(time_t(1236672000));
	for (auto _ : state)
		benchmark::DoNotOptimize(GetNextRuleAlert(rule));
}

// Each group with a typical rule, then each group's longest walk.
BENCHMARK_CAPTURE(WalkRule, yearly, "YM1 3 4 D1 15 10:00  #");
BENCHMARK_CAPTURE(WalkRule, monthly, "MD 0 2 D1 MO 10:00  #");
BENCHMARK_CAPTURE(WalkRule, weekly, "W1 MO WE 10:00  #");
BENCHMARK_CAPTURE(WalkRule, daily, "D1 10:00  #");
BENCHMARK_CAPTURE(WalkRule, yearly_next_year, "YM1 3 D1 10 18:00  #");
BENCHMARK_CAPTURE(WalkRule, yearly_no_occurrence, "YM1 4 D1 31 10:00  #");
BENCHMARK_CAPTURE(WalkRule, monthly_no_occurrence, "MD 4 D1 SA 10:00  #");
BENCHMARK_CAPTURE(WalkRule, weekly_no_occurrence, "W1 1 10:00  #");
BENCHMARK_CAPTURE(WalkRule, daily_tomorrow, "D1 08:00  #");
BENCHMARK_CAPTURE(WalkRule, daily_reloading_order, "D1 10:00  #", false);

void ParseDate(benchmark::State& state, const char* text, int32 order, bool keepOneAlive)
{
	// With no value alive every construction reloads the date order from the settings.
	std::optional<Datum> keeper;
	if (keepOneAlive)
		keeper.emplace(time_t(1236672000));
	for (auto _ : state) {
		Datum value = Datum::FromText(text, order);
		benchmark::DoNotOptimize(value.zeit);
	}
}

BENCHMARK_CAPTURE(ParseDate, ymd, "2009/12/31 23:59", 0, true);
BENCHMARK_CAPTURE(ParseDate, mdy, "12/31/2009 23:59", 1, true);
BENCHMARK_CAPTURE(ParseDate, dmy, "31.12.2009 23:59", 2, true);
BENCHMARK_CAPTURE(ParseDate, compact, "20091231T235900Z", 0, true);
BENCHMARK_CAPTURE(ParseDate, now, "", 0, true);
BENCHMARK_CAPTURE(ParseDate, ymd_reloading_order, "2009/12/31 23:59", 0, false);

void PrintDate(benchmark::State& state, int style)
{
	Datum value(time_t(1236672000));
	for (auto _ : state)
		benchmark::DoNotOptimize(value.Styled(style, 0));
}

BENCHMARK_CAPTURE(PrintDate, style1, 1);
BENCHMARK_CAPTURE(PrintDate, style5_localised, 5);

}  // namespace

int main(int argc, char** argv)
{
	std::error_code error;
	std::filesystem::path root = std::filesystem::temp_directory_path(error) / "orvane-bench-XXXXXX";
	std::string pattern = root.string();
	if (mkdtemp(pattern.data()) != nullptr)
		layer::SetBootRoot(pattern.c_str());
	layer::SetTimeZone("Europe/Berlin");
	layer::SetFixedClock(1236672000);

	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::filesystem::remove_all(pattern, error);
	return 0;
}
