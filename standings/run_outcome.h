// How each test's run ended, in one classification that every output of
// the collector names with the same words. It is read from the time file
// the runner left in the contestant's directory and, where the jury gives
// the runner's log, from the runner's own record of the run, which knows
// what the time file cannot say: which limit stopped the run, why a
// program could not start, an exit code apart from a signal.
#ifndef STANDINGS_RUN_OUTCOME_H_
#define STANDINGS_RUN_OUTCOME_H_

#include <cstdint>
#include <optional>
#include <string>

#include "common/run_words.h"

namespace standings {

// How a run ended, with its words: "ok", "run error", "time limit",
// "memory limit", "output limit", "process limit", "cannot start" or "not
// run".
using common::OutcomeWord;
using common::RunOutcome;

// The runner's record of one run (one line of its --log file), as far as
// the collector uses it.
struct RunRecord {
  std::string contestant;  // the directory as the runner was given it
  std::string task;        // empty unless the record names its task
  int test = 0;
  double cpu_seconds = 0;
  int32_t ticks = 0;
  int32_t status = 0;
  std::optional<int> exit_code;
  std::optional<int> signal;
  int64_t peak_kib = -1;             // -1: not in the record
  int64_t output_bytes = -1;         // -1: not in the record
  std::string limit;                 // "cpu", "wall", "memory", "processes",
                                     // "output", or empty for none
  std::optional<std::string> error;  // why it could not start
};

// What the collector knows of one test's run.
struct TestRun {
  RunOutcome outcome = RunOutcome::kNotRun;
  bool has_time_file = false;
  int32_t ticks = 0;  // the time file's, or the record's
  int32_t status = 0;
  std::optional<RunRecord> record;  // the last record of this test
  // The size of the output file the runner left (TASK.kiN), -1 when none.
  int64_t output_file_bytes = -1;

  // The measured time in milliseconds: the record's CPU time, else the
  // time file's ticks at 5/91 s each; none when neither exists.
  std::optional<int64_t> Milliseconds() const;
  // The CPU seconds, the same way.
  std::optional<double> CpuSeconds() const;
  // The exit code: the record's; without one, a status of 0 or above.
  std::optional<int> ExitCode() const;
  // The signal: the record's; without one, N of a status -N below -1.
  std::optional<int> Signal() const;
  // The output's size: the record's count of the program's own bytes,
  // else the output file's size; -1 when neither is known.
  int64_t OutputBytes() const;
};

// The outcome of a time file's ticks and status alone, for a task of
// time_limit seconds: status 0 is ok or, past the limit as the grading
// program reads ticks, a time limit; -1 cannot start (the runner's mark of
// a program it could not start); -9 past the limit is a time limit (the
// runner's mark of a run it stopped at a limit); any other status a run
// error.
RunOutcome ClassifyTimeFile(int32_t ticks, int32_t status, double time_limit);

// The outcome of the runner's record: a start failure cannot start; the
// limit it names (cpu and wall are the time limit); then an exit code
// other than 0 or a signal a run error; a clean end past the time limit a
// time limit; else ok.
RunOutcome ClassifyRecord(const RunRecord& record, double time_limit);

// Whether ticks are past time_limit as the grading program judges them.
bool OverTimeLimit(int32_t ticks, double time_limit);

}  // namespace standings

#endif  // STANDINGS_RUN_OUTCOME_H_
