#ifndef ORV_BENCH_TIMING_H
#define ORV_BENCH_TIMING_H

#include <algorithm>
#include <chrono>
#include <vector>

// What the benchmarks that time whole steps share.
namespace bench {

inline double Millis(std::chrono::steady_clock::duration d)
{
	return std::chrono::duration<double, std::milli>(d).count();
}

inline double Micros(std::chrono::steady_clock::duration d)
{
	return std::chrono::duration<double, std::micro>(d).count();
}

// The middle value of the rounds; -1 for none.
inline double Median(std::vector<double> values)
{
	if (values.empty())
		return -1;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

}  // namespace bench

#endif
