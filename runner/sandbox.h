// One run of a contestant's program in a bubblewrap sandbox: no network, a
// PID namespace of its own, a private working directory holding only a
// copy of the program (and the input file in files mode), the system
// directories read-only, nothing of the jury or of any contestant visible,
// and an unprivileged user of its parallel slot. The sandbox's PID 1 is
// shunt-run-init, which measures the run.
#ifndef RUNNER_SANDBOX_H_
#define RUNNER_SANDBOX_H_

#include <cstdint>
#include <string>
#include <vector>

#include "runner/init_report.h"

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
  int64_t memory_bytes = 256LL << 20;
  int processes = 64;
  int64_t output_bytes = 64LL << 20;
  // Empty: the input on standard input, the answer on standard output.
  // Otherwise the names of the input and output files in the working
  // directory.
  std::string input_name;
  std::string output_name;
  bool keep_bytes = false;  // no DOS text mode for the answer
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
  InitReport report;
  bool has_output = false;   // false: no output file in files mode
  int64_t output_bytes = 0;  // the program's own bytes, up to the limit
  bool output_over = false;  // it wrote more than the limit
  // For a script that could not start for want of its interpreter: the
  // interpreter its first line names.
  std::string interpreter;
};

// Runs the program once. Thread-safe for distinct slots.
RunResult RunInSandbox(const SandboxConfig& config, const RunRequest& request);

// Starts an empty sandbox as uid; an empty string when that works,
// otherwise the reason and the fix, for the runner's own failure message.
std::string ProbeSandbox(const SandboxConfig& config, int uid);

// bubblewrap's command line for one run: the sandbox around box (shown as
// /box, the working directory), with command given to the init.
std::vector<std::string> SandboxArgs(const SandboxConfig& config,
                                     const std::string& box,
                                     const std::vector<std::string>& command);

// The first executable name on PATH; empty when there is none.
std::string FindOnPath(const std::string& name);

// path with every link resolved, as the sandbox's mounts see it; path
// itself when it cannot be resolved.
std::string ResolvedPath(const std::string& path);

// Removes path and everything under it without following links.
void RemoveTree(const std::string& path);

}  // namespace runner

#endif  // RUNNER_SANDBOX_H_
