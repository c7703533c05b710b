#include "runner/ticks.h"

#include <cmath>
#include <cstdint>

namespace runner {

namespace {

constexpr int64_t kMaxTicks = INT32_MAX;

}  // namespace

bool GraderSaysOver(int32_t ticks, double limit) {
  // The very expression the grading program evaluates.
  double seconds = static_cast<double>(ticks) * 5 / 91;
  return seconds > limit;
}

int32_t TicksWithinLimit(double limit) {
  if (!(limit >= 0)) return -1;  // no count is within a negative limit
  double estimate = std::floor(limit * 91 / 5);
  if (estimate >= static_cast<double>(kMaxTicks)) return kMaxTicks;
  int64_t k = static_cast<int64_t>(estimate);
  // The estimate may be one off where 18.2 * limit is within a rounding
  // error of a whole number; the grading program's own verdict decides.
  while (k + 1 <= kMaxTicks &&
         !GraderSaysOver(static_cast<int32_t>(k + 1), limit))
    ++k;
  while (k > 0 && GraderSaysOver(static_cast<int32_t>(k), limit)) --k;
  return static_cast<int32_t>(k);
}

bool OverLimit(int64_t cpu_us, double limit) {
  // T > L for a whole number of microseconds T: T > floor(L * 10^6).
  long double bound = std::floor(static_cast<long double>(limit) * 1000000.0L);
  return static_cast<long double>(cpu_us) > bound;
}

int32_t Ticks(int64_t cpu_us, double limit, bool over_limit) {
  if (cpu_us < 0) cpu_us = 0;
  int32_t within = TicksWithinLimit(limit);
  // 18.2 ticks a second: T * 91 / 5, with T in microseconds.
  int64_t scaled = cpu_us * 91;
  constexpr int64_t kScale = 5 * 1000000;
  int64_t ticks;
  if (over_limit || OverLimit(cpu_us, limit)) {
    ticks = (scaled + kScale - 1) / kScale;
    if (ticks < static_cast<int64_t>(within) + 1) ticks = within + 1LL;
  } else {
    ticks = scaled / kScale;
    if (ticks > within) ticks = within;
  }
  return static_cast<int32_t>(ticks > kMaxTicks ? kMaxTicks : ticks);
}

}  // namespace runner
