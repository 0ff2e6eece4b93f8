// Timing helpers of the benchmarks that time their own rounds: the number of
// rounds (QB_BENCH_REPS, at least 5), and the minimum and median of them.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchstats {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

inline double minOf(std::vector<double> v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double maxOf(std::vector<double> v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline int rounds() { return std::max(qEnvironmentVariableIntValue("QB_BENCH_REPS"), 5); }

}  // namespace benchstats
