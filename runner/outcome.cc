#include "runner/outcome.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstring>

#include "runner/ticks.h"

namespace runner {

namespace {

// Address space is limited by the kernel refusing the allocation that
// would pass it, which the program sees as any failed allocation; a run
// that then ends by a signal within this share of its limit is taken to
// have been ended by the limit.
constexpr int64_t kMemoryShare = 8;

bool NearMemoryLimit(const InitReport& report, int64_t limit) {
  int64_t peak = report.peak_vm_bytes;
  if (report.peak_rss_kib * 1024 > peak) peak = report.peak_rss_kib * 1024;
  return peak >= limit - limit / kMemoryShare;
}

}  // namespace

Outcome Decide(const RunResult& result, const Limits& limits) {
  const InitReport& report = result.report;
  Outcome outcome;
  outcome.cpu_seconds = static_cast<double>(report.cpu_us) / 1e6;
  outcome.wall_seconds = static_cast<double>(report.wall_us) / 1e6;
  outcome.peak_kib = report.peak_rss_kib;

  if (report.outcome == InitOutcome::kExecFailed) {
    outcome.status = -1;
    outcome.error =
        std::string("cannot start the program: ") + strerror(report.error);
    if (!result.start_reason.empty())
      outcome.error += " (" + result.start_reason + ")";
    outcome.ticks = Ticks(report.cpu_us, limits.time_limit);
    return outcome;
  }

  int status = report.wait_status;
  if (WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }

  switch (report.stop) {
    case InitStop::kCpu:
      outcome.limit = Limit::kCpu;
      break;
    case InitStop::kWall:
      outcome.limit = Limit::kWall;
      break;
    case InitStop::kProcesses:
      outcome.limit = Limit::kProcesses;
      break;
    case InitStop::kRunner:
      outcome.limit = result.stopped_at;
      if (outcome.limit == Limit::kNone && result.output_over)
        outcome.limit = Limit::kOutput;
      break;
    case InitStop::kNone:
      break;
  }
  // A limit the kernel held the run to, though the run ended before the
  // runner stopped it: reported at that limit all the same.
  if (outcome.limit == Limit::kNone) {
    if (result.memory_killed)
      outcome.limit = Limit::kMemory;
    else if (result.processes_refused)
      outcome.limit = Limit::kProcesses;
    else if (result.output_over)
      outcome.limit = Limit::kOutput;
  }
  if (outcome.limit == Limit::kNone && outcome.signal != 0) {
    // The kernel's own stops: the per-process CPU limit (SIGKILL, or
    // SIGXCPU), the file-size limit of an output file (SIGXFSZ).
    if ((outcome.signal == SIGKILL || outcome.signal == SIGXCPU) &&
        report.cpu_us > limits.cpu_us)
      outcome.limit = Limit::kCpu;
    else if (outcome.signal == SIGXFSZ)
      outcome.limit = Limit::kOutput;
    else if (NearMemoryLimit(report, limits.memory_bytes))
      outcome.limit = Limit::kMemory;
  }

  bool stopped_over =
      outcome.limit == Limit::kCpu || outcome.limit == Limit::kWall;
  outcome.ticks = Ticks(report.cpu_us, limits.time_limit, stopped_over);
  if (outcome.limit != Limit::kNone)
    outcome.status = -9;
  else if (outcome.signal != 0)
    outcome.status = -outcome.signal;
  else
    outcome.status = outcome.exit_code;
  return outcome;
}

}  // namespace runner
