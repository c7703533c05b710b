// From a run's measured CPU time to what its time file holds.
#ifndef RUNNER_TICKS_H_
#define RUNNER_TICKS_H_

#include <cstdint>

namespace runner {

// The largest tick count the grading program does not judge over the time
// limit: the largest k with k * 5 / 91 <= limit, computed as the grading
// program computes it. floor(18.2 * limit) for every sane limit.
int32_t TicksWithinLimit(double limit);

// The ticks of a run that took cpu_us microseconds of CPU time at time
// limit `limit` (seconds, as the grading program reads it from the task
// list). Within the limit: floor(18.2 * T); over it (or over_limit, for a
// run stopped at a limit): ceil(18.2 * T), at least TicksWithinLimit + 1.
// So the grading program judges "over the time limit" exactly when the run
// was, and the ticks are within one of 18.2 * T. Capped at 2^31 - 1.
int32_t Ticks(int64_t cpu_us, double limit, bool over_limit = false);

// True when cpu_us microseconds are over the limit.
bool OverLimit(int64_t cpu_us, double limit);

// The grading program's own verdict on a tick count.
bool GraderSaysOver(int32_t ticks, double limit);

}  // namespace runner

#endif  // RUNNER_TICKS_H_
