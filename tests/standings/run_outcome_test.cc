// How a test's run ended: the classification of a time file alone and of
// the runner's record, as tables of cases.
#include "standings/run_outcome.h"

#include <gtest/gtest.h>

#include <string>

namespace standings {
namespace {

TEST(RunOutcome, Words) {
  const std::pair<RunOutcome, const char*> words[] = {
      {RunOutcome::kOk, "ok"},
      {RunOutcome::kRunError, "run error"},
      {RunOutcome::kTimeLimit, "time limit"},
      {RunOutcome::kMemoryLimit, "memory limit"},
      {RunOutcome::kOutputLimit, "output limit"},
      {RunOutcome::kProcessLimit, "process limit"},
      {RunOutcome::kCannotStart, "cannot start"},
      {RunOutcome::kNotRun, "not run"},
  };
  for (const auto& [outcome, word] : words)
    EXPECT_STREQ(OutcomeWord(outcome), word);
}

// A 5 s limit: 91 ticks are exactly 5 s (not over), 92 are over; a 0.5 s
// limit: 9 ticks (0.4945 s) are within, 10 over.
TEST(RunOutcome, TimeFileAlone) {
  struct Case {
    int32_t ticks, status;
    double limit;
    RunOutcome want;
  };
  const Case cases[] = {
      {0, 0, 5, RunOutcome::kOk},
      {91, 0, 5, RunOutcome::kOk},
      {92, 0, 5, RunOutcome::kTimeLimit},
      {9, 0, 0.5, RunOutcome::kOk},
      {10, 0, 0.5, RunOutcome::kTimeLimit},
      {3, 1, 5, RunOutcome::kRunError},
      {3, 2, 5, RunOutcome::kRunError},
      {200, 3, 5, RunOutcome::kRunError},  // an exit code past the limit
      {0, -1, 5, RunOutcome::kCannotStart},
      {1, -11, 5, RunOutcome::kRunError},
      {1, -6, 5, RunOutcome::kRunError},
      {200, -11, 5, RunOutcome::kRunError},
      // -9: the runner's mark of a stop at a limit when past the time
      // limit; a SIGKILL within it is the program's own.
      {110, -9, 5, RunOutcome::kTimeLimit},
      {5, -9, 5, RunOutcome::kRunError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ticks) + " ticks, status " +
                 std::to_string(c.status) + ", limit " +
                 std::to_string(c.limit));
    EXPECT_EQ(OutcomeWord(ClassifyTimeFile(c.ticks, c.status, c.limit)),
              std::string(OutcomeWord(c.want)));
  }
}

TEST(RunOutcome, RunnerRecord) {
  auto record = [](int32_t ticks, int32_t status, std::optional<int> code,
                   std::optional<int> sig, const char* limit,
                   std::optional<std::string> error) {
    RunRecord r;
    r.ticks = ticks;
    r.status = status;
    r.exit_code = code;
    r.signal = sig;
    r.limit = limit;
    r.error = error;
    return r;
  };
  struct Case {
    const char* what;
    RunRecord record;
    RunOutcome want;
  };
  const Case cases[] = {
      {"exit 0", record(3, 0, 0, {}, "", {}), RunOutcome::kOk},
      {"exit 0 past the limit", record(92, 0, 0, {}, "", {}),
       RunOutcome::kTimeLimit},
      {"exit 2", record(1, 2, 2, {}, "", {}), RunOutcome::kRunError},
      {"segfault", record(0, -11, {}, 11, "", {}), RunOutcome::kRunError},
      {"abort past the limit", record(100, -6, {}, 6, "", {}),
       RunOutcome::kRunError},
      {"cpu", record(110, -9, {}, 9, "cpu", {}), RunOutcome::kTimeLimit},
      {"wall", record(92, -9, {}, 9, "wall", {}), RunOutcome::kTimeLimit},
      {"memory", record(2, -9, {}, 9, "memory", {}), RunOutcome::kMemoryLimit},
      // A limit is what stopped the run, whatever the program's end said.
      {"memory, exit 3", record(2, 3, 3, {}, "memory", {}),
       RunOutcome::kMemoryLimit},
      {"output", record(2, -9, {}, 9, "output", {}), RunOutcome::kOutputLimit},
      {"processes", record(2, -9, {}, 9, "processes", {}),
       RunOutcome::kProcessLimit},
      {"processes, exit 0", record(2, 0, 0, {}, "processes", {}),
       RunOutcome::kProcessLimit},
      {"cannot start", record(0, -1, {}, {}, "", "cannot start the program"),
       RunOutcome::kCannotStart},
      // A record of only a status reads as the time file would.
      {"status only, -9 past the limit", record(110, -9, {}, {}, "", {}),
       RunOutcome::kTimeLimit},
      {"status only, -1", record(0, -1, {}, {}, "", {}),
       RunOutcome::kCannotStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OutcomeWord(ClassifyRecord(c.record, 5)),
              std::string(OutcomeWord(c.want)));
  }
}

TEST(RunOutcome, MeasuredTime) {
  TestRun none;
  EXPECT_FALSE(none.Milliseconds());
  EXPECT_FALSE(none.ExitCode());
  EXPECT_EQ(none.OutputBytes(), -1);

  // Without a record: ticks at 5/91 s, whatever the status.
  TestRun ticks;
  ticks.has_time_file = true;
  ticks.ticks = 20;
  ticks.status = -11;
  ticks.output_file_bytes = 7;
  EXPECT_EQ(ticks.Milliseconds(), 1099);
  EXPECT_FALSE(ticks.ExitCode());
  EXPECT_EQ(ticks.Signal(), 11);
  EXPECT_EQ(ticks.OutputBytes(), 7);
  ticks.status = 3;
  EXPECT_EQ(ticks.ExitCode(), 3);
  EXPECT_FALSE(ticks.Signal());
  ticks.status = -1;
  EXPECT_FALSE(ticks.ExitCode());
  EXPECT_FALSE(ticks.Signal());

  // With one: its CPU seconds, its exit code and signal, its bytes.
  TestRun logged = ticks;
  logged.record = RunRecord();
  logged.record->cpu_seconds = 0.0024;
  logged.record->signal = 11;
  logged.record->output_bytes = 5;
  EXPECT_EQ(logged.Milliseconds(), 2);
  EXPECT_FALSE(logged.ExitCode());
  EXPECT_EQ(logged.Signal(), 11);
  EXPECT_EQ(logged.OutputBytes(), 5);
}

}  // namespace
}  // namespace standings
