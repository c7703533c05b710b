// What a run's measurements mean: the time file's ticks and status, and the
// log's account of why it ended.
#ifndef RUNNER_OUTCOME_H_
#define RUNNER_OUTCOME_H_

#include <cstdint>
#include <string>

#include "runner/limit.h"
#include "runner/sandbox.h"

namespace runner {

struct Outcome {
  int32_t ticks = 0;
  // The exit code of a program that ended by itself, -N for one ended by
  // signal N, -9 for a run stopped at a limit, -1 for one that never
  // started.
  int32_t status = 0;
  int exit_code = -1;  // -1: none (the log's null)
  int signal = 0;      // 0: none
  Limit limit = Limit::kNone;
  std::string error;  // why the program could not start, or empty
  double cpu_seconds = 0;
  double wall_seconds = 0;
  int64_t peak_kib = 0;
};

struct Limits {
  double time_limit = 1;  // the task's, as the grading program reads it
  int64_t cpu_us = 1000000;
  int64_t memory_bytes = 256LL << 20;
};

// result must hold a report (no runner failure).
Outcome Decide(const RunResult& result, const Limits& limits);

}  // namespace runner

#endif  // RUNNER_OUTCOME_H_
