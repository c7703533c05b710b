// One run of a contestant's program in a bubblewrap sandbox: no network, a
// PID namespace of its own, a private working directory on a size-limited
// tmpfs holding only a copy of the program (and the input file in files
// mode), gone with the run; the system directories read-only, nothing of
// the jury or of any contestant visible; an unprivileged user of its
// parallel slot; a cgroup of its own that the kernel charges every CPU
// second and every page of the run; a fresh session keyring and a system
// call filter. The sandbox's PID 1 is shunt-run-init, which starts the
// program and reports how it ended.
#ifndef RUNNER_SANDBOX_H_
#define RUNNER_SANDBOX_H_

#include <cstdint>
#include <string>
#include <vector>

#include "runner/cgroup.h"
#include "runner/init_report.h"
#include "runner/limit.h"

namespace runner {

struct SandboxConfig {
  std::string bwrap;      // bubblewrap's path
  std::string init;       // shunt-run-init's path on this machine
  std::string work_root;  // the runner's own temporary directory
  // Directories that must stay invisible even where they lie inside a
  // system directory the sandbox shows (the jury's, the contestants'), as
  // ResolvedPath gives them.
  std::vector<std::string> hidden;
  int64_t cpu_us = 1000000;
  int64_t wall_us = 3000000;
  int64_t memory_bytes = 256LL << 20;  // the whole run's
  int processes = 64;
  int64_t output_bytes = 64LL << 20;
  // The run's writable space beside the program (and the input file);
  // < 0: the output limit plus 64 MiB.
  int64_t scratch_bytes = -1;
  // Empty: the input on standard input, the answer on standard output.
  // Otherwise the names of the input and output files in the working
  // directory.
  std::string input_name;
  std::string output_name;
  bool keep_bytes = false;  // no DOS text mode for the answer
  bool no_cgroup = false;   // run without cgroups even where they work

  // Set by PrepareSandbox.
  bool cgroups = false;  // each run in a cgroup of its own, at cgroup_place
  CgroupPlace cgroup_place;
  int seccomp_fd = -1;  // the system call filter, for the init
};

struct RunRequest {
  int slot = 0;
  int uid = -1;  // the program's user; -1 leaves the runner's own
  // An open read-only descriptor of the contestant's verified regular
  // program file: the sandbox takes the program by it, never by a path.
  // Stays the caller's to close.
  int program_fd = -1;
  std::string input;         // the test input on this machine
  std::string program_name;  // its name in the working directory
  // A writable, empty regular file the caller opened in the contestant's
  // directory: the stored answer (text mode applied) is streamed into it.
  // Stays the caller's to close; -1 discards the answer.
  int output_fd = -1;
};

struct RunResult {
  // The runner's failure: the sandbox could not be set up or did not
  // report. Never a contestant's verdict.
  std::string failure;
  // The init's report; where a cgroup counted the run, its CPU time and
  // peak memory are the cgroup's.
  InitReport report;
  bool has_output = false;   // false: no output file in files mode
  int64_t output_bytes = 0;  // the program's own bytes, up to the limit
  bool output_over = false;  // it wrote more than the limit
  // The limit at which the runner stopped the run (the init reports such a
  // stop as InitStop::kRunner).
  Limit stopped_at = Limit::kNone;
  // The kernel killed a process of the run at the memory limit.
  bool memory_killed = false;
  // The kernel refused a process or thread at the process limit.
  bool processes_refused = false;
  // For a program that could not start: why, in the jury's words (its
  // interpreter is missing, its first line ends in CR LF, it is not
  // executable, it is for another machine, it is too large); may be empty.
  std::string start_reason;
};

// Finds the cgroups the runs will be counted in (unless config->no_cgroup)
// and builds the system call filter. An empty string when the runs can be
// made, otherwise the runner's failure; *notice is set, to be shown once,
// when the runs go without cgroups (and so may start no second process).
std::string PrepareSandbox(SandboxConfig* config, std::string* notice);

// Runs the program once. Thread-safe for distinct slots.
RunResult RunInSandbox(const SandboxConfig& config, const RunRequest& request);

// Starts an empty sandbox as uid; an empty string when that works,
// otherwise the reason and the fix, for the runner's own failure message.
std::string ProbeSandbox(const SandboxConfig& config, int uid);

// A file bubblewrap copies into the working directory from a descriptor
// (by its number in bubblewrap's process).
struct BoxFile {
  int fd = -1;
  int mode = 0444;
  std::string name;
};

// The working directory: a tmpfs of size_bytes at /box.
struct Box {
  int64_t size_bytes = 1 << 20;
  std::vector<BoxFile> files;
};

// bubblewrap's command line for one run: the sandbox around box, with
// command given to the init.
std::vector<std::string> SandboxArgs(const SandboxConfig& config,
                                     const Box& box,
                                     const std::vector<std::string>& command);

// path with every link resolved, as the sandbox's mounts see it; path
// itself when it cannot be resolved.
std::string ResolvedPath(const std::string& path);

}  // namespace runner

#endif  // RUNNER_SANDBOX_H_
