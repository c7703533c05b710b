// What the sandbox's init tells the runner about one run, over a pipe it
// inherits. bubblewrap's own exit status carries neither the CPU time of
// the run's processes nor the signal that ended the program, so the init
// that reaps them inside the sandbox reports both.
#ifndef RUNNER_INIT_REPORT_H_
#define RUNNER_INIT_REPORT_H_

#include <cstdint>

namespace runner {

inline constexpr uint32_t kReportMagic = 0x53485231;  // "SHR1"

// The descriptors the init finds already open: the report pipe's write end
// and the runner's stop pipe's read end (a byte or its end: stop the run).
inline constexpr int kReportFd = 3;
inline constexpr int kStopFd = 4;
// With --seccomp: a file holding the BPF program the init installs in the
// program just before it starts it.
inline constexpr int kSeccompFd = 5;
// With --program-cgroups N: N descriptors from here, cgroup.procs files the
// program joins before it starts.
inline constexpr int kFirstCgroupFd = 6;

enum class InitOutcome : int32_t {
  kRan = 0,         // the program started; wait_status is its own
  kExecFailed = 1,  // execve refused the program: error holds errno
  kInitFailed = 2,  // the init itself could not set the run up: error, detail
};

// Why the init stopped the run before the program ended by itself.
enum class InitStop : int32_t {
  kNone = 0,
  kCpu = 1,        // the run's CPU time passed the CPU limit
  kWall = 2,       // the wall-clock backstop
  kProcesses = 3,  // the run reached its process limit
  kRunner = 4,     // the runner asked (output over its limit)
};

struct InitReport {
  uint32_t magic = kReportMagic;
  InitOutcome outcome = InitOutcome::kRan;
  InitStop stop = InitStop::kNone;
  int32_t wait_status = 0;  // the program's raw wait status
  int32_t error = 0;        // errno for kExecFailed and kInitFailed
  // With --output-file: 1 when the output file was found and its bytes
  // sent on standard output after the run, 0 when there was none.
  int32_t output_file = 0;
  // User + system time of every process of the run, all reaped.
  int64_t cpu_us = 0;
  // From the program's start to its end (or its stop).
  int64_t wall_us = 0;
  // The largest resident set of any process of the run.
  int64_t peak_rss_kib = 0;
  // The largest address space seen in any process of the run while it ran.
  int64_t peak_vm_bytes = 0;
  char detail[96] = {};  // what failed, for kInitFailed
};

}  // namespace runner

#endif  // RUNNER_INIT_REPORT_H_
