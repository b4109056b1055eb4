// Timing for the benchmarks: the seconds a step takes, and the growth exponent between the
// times of two successive sizes, each twice the one before (1: linear).
#pragma once

#include <chrono>
#include <cmath>
#include <string>

namespace halvory::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

template <class Step>
double SecondsOf(Step&& step) {
  const Clock::time_point start = Clock::now();
  step();
  return Seconds(start);
}

// Four characters of the exponent; `first` for the first size (no time before it).
inline std::string Growth(double now, double before, const char* first = "") {
  return before > 0 ? std::to_string(std::log(now / before) / std::log(2.0)).substr(0, 4) : std::string(first);
}

}  // namespace halvory::bench
