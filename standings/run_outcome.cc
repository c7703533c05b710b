#include "standings/run_outcome.h"

#include <cmath>

namespace standings {

bool OverTimeLimit(int32_t ticks, double time_limit) {
  // The grading program's own comparison, in its own arithmetic.
  return static_cast<double>(ticks) * 5 / 91 > time_limit;
}

RunOutcome ClassifyTimeFile(int32_t ticks, int32_t status, double time_limit) {
  if (status == 0)
    return OverTimeLimit(ticks, time_limit) ? RunOutcome::kTimeLimit
                                            : RunOutcome::kOk;
  if (status == -1) return RunOutcome::kCannotStart;
  // A run the runner stopped records -9 with ticks past the limit; a
  // program killed by SIGKILL within its time is a run error.
  if (status == -9 && OverTimeLimit(ticks, time_limit))
    return RunOutcome::kTimeLimit;
  return RunOutcome::kRunError;
}

RunOutcome ClassifyRecord(const RunRecord& record, double time_limit) {
  if (record.error.has_value()) return RunOutcome::kCannotStart;
  common::Limit limit = common::LimitOfWord(record.limit);
  if (limit != common::Limit::kNone) return common::LimitOutcome(limit);
  if (record.signal.has_value() ||
      (record.exit_code.has_value() && *record.exit_code != 0))
    return RunOutcome::kRunError;
  // A record with neither exit code nor signal, from a runner that wrote
  // only the status.
  if (!record.exit_code.has_value() && record.status != 0)
    return ClassifyTimeFile(record.ticks, record.status, time_limit);
  return OverTimeLimit(record.ticks, time_limit) ? RunOutcome::kTimeLimit
                                                 : RunOutcome::kOk;
}

std::optional<int64_t> TestRun::Milliseconds() const {
  std::optional<double> s = CpuSeconds();
  if (!s) return std::nullopt;
  return static_cast<int64_t>(std::llround(*s * 1000));
}

std::optional<double> TestRun::CpuSeconds() const {
  if (record) return record->cpu_seconds;
  if (has_time_file && ticks >= 0) return static_cast<double>(ticks) * 5 / 91;
  return std::nullopt;
}

std::optional<int> TestRun::ExitCode() const {
  if (record) return record->exit_code;
  if (has_time_file && status >= 0) return status;
  return std::nullopt;
}

std::optional<int> TestRun::Signal() const {
  if (record) return record->signal;
  if (has_time_file && status < -1 && status > -128) return -status;
  return std::nullopt;
}

int64_t TestRun::OutputBytes() const {
  if (record && record->output_bytes >= 0) return record->output_bytes;
  return output_file_bytes;
}

}  // namespace standings
