// From the init's report to the time file's status and the log's limit:
// the cases a real run reaches only by chance (the kernel's own CPU limit,
// a file-size signal) beside the common ones.
#include "runner/outcome.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstring>

namespace runner {
namespace {

// Builds run results by hand and checks the status, exit code, signal, limit and ticks that Decide
// draws from them. The table rows share one set of limits, and a separate test covers a program
// that never started. Rows carry a raw wait status as Linux encodes it: an exit code sits in the
// second byte and a fatal signal in the low bits, so an exit with 137 stays an exit and is not
// read as signal 9.
int Exited(int code) { return code << 8; }
int Killed(int sig) { return sig; }

struct OutcomeCase {
  const char* what;
  int wait_status;
  InitStop stop;
  int64_t cpu_us;
  // In KiB, while the memory limit is in bytes. The rows at the memory limit use 60 * 1024 KiB, 60
  // MiB of the 64 allowed: that near the limit a crash is blamed on memory, but an exit with code
  // 1 keeps its own status.
  int64_t peak_rss_kib;
  bool output_over;
  // The exit code, or minus the signal when no limit is named; with a limit named it is -9,
  // whatever ended the program. SIGSEGV gives -11 in the plain crash row but -9 at the memory
  // limit.
  int32_t status;
  int exit_code;
  int signal;
  const char* limit;  // null: none
  // 18.2 ticks a second, rounded down within the time limit and up beyond it: 500000 us is 9.1, so
  // 9, and 1010000 us is 18.38, so 19. The wall clock row used only 1000 us but still gets 19, one
  // more than the 18 that fit.
  int32_t ticks;
};

// Limit 1 s (18 ticks within it), CPU limit 1 s, memory 64 MiB.
const OutcomeCase kCases[] = {
    {"exit 0", Exited(0), InitStop::kNone, 500000, 1000, false, 0, 0, 0,
     nullptr, 9},
    {"exit 3", Exited(3), InitStop::kNone, 0, 1000, false, 3, 3, 0, nullptr, 0},
    {"exit 137 is no signal", Exited(137), InitStop::kNone, 0, 1000, false, 137,
     137, 0, nullptr, 0},
    {"segfault", Killed(SIGSEGV), InitStop::kNone, 100000, 1000, false, -11, -1,
     11, nullptr, 1},
    {"killed from outside", Killed(SIGKILL), InitStop::kNone, 100000, 1000,
     false, -9, -1, 9, nullptr, 1},
    {"init's CPU stop", Killed(SIGKILL), InitStop::kCpu, 1010000, 1000, false,
     -9, -1, 9, "cpu", 19},
    {"kernel's CPU limit", Killed(SIGKILL), InitStop::kNone, 2000000, 1000,
     false, -9, -1, 9, "cpu", 37},
    {"SIGXCPU over the CPU limit", Killed(SIGXCPU), InitStop::kNone, 1500000,
     1000, false, -9, -1, SIGXCPU, "cpu", 28},
    {"wall clock, little CPU", Killed(SIGKILL), InitStop::kWall, 1000, 1000,
     false, -9, -1, 9, "wall", 19},
    {"processes", Killed(SIGKILL), InitStop::kProcesses, 50000, 1000, false, -9,
     -1, 9, "processes", 0},
    {"output over, stopped", Killed(SIGKILL), InitStop::kRunner, 1000, 1000,
     true, -9, -1, 9, "output", 0},
    {"output over, ended first", Exited(0), InitStop::kNone, 1000, 1000, true,
     -9, 0, 0, "output", 0},
    {"output file too large", Killed(SIGXFSZ), InitStop::kNone, 1000, 1000,
     false, -9, -1, SIGXFSZ, "output", 0},
    {"crash at the memory limit", Killed(SIGSEGV), InitStop::kNone, 1000,
     60 * 1024, false, -9, -1, 11, "memory", 0},
    {"clean exit at the memory limit", Exited(1), InitStop::kNone, 1000,
     60 * 1024, false, 1, 1, 0, nullptr, 0},
};

TEST(OutcomeTest, StatusLimitAndTicks) {
  Limits limits;
  limits.time_limit = 1;
  limits.cpu_us = 1000000;
  limits.memory_bytes = 64 << 20;
  for (const OutcomeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RunResult result;
    result.report.wait_status = c.wait_status;
    result.report.stop = c.stop;
    result.report.cpu_us = c.cpu_us;
    result.report.peak_rss_kib = c.peak_rss_kib;
    result.output_over = c.output_over;
    Outcome o = Decide(result, limits);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.exit_code, c.exit_code);
    EXPECT_EQ(o.signal, c.signal);
    if (c.limit == nullptr)
      EXPECT_EQ(LimitWord(o.limit), nullptr) << LimitWord(o.limit);
    else
      EXPECT_STREQ(LimitWord(o.limit), c.limit);
    EXPECT_EQ(o.ticks, c.ticks);
    EXPECT_EQ(o.error, "");
  }
}

TEST(OutcomeTest, ProgramThatCannotStart) {
  RunResult result;
  result.report.outcome = InitOutcome::kExecFailed;
  result.report.error = ENOEXEC;
  Outcome o = Decide(result, Limits());
  // Signal 0 and the error text set this apart from a death by signal, which also has exit code
  // -1.
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.exit_code, -1);
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.limit, Limit::kNone);
  EXPECT_EQ(o.ticks, 0);
  EXPECT_EQ(o.error,
            std::string("cannot start the program: ") + strerror(ENOEXEC));
}

}  // namespace
}  // namespace runner
