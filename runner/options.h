// shunt-run's command line.
#ifndef RUNNER_OPTIONS_H_
#define RUNNER_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace runner {

struct Options {
  std::string jury_dir;
  std::vector<std::string> contestant_dirs;
  std::string task;  // empty: from the grading program's link
  int jobs = 1;      // timing is fairest with one run at a time
  std::string log_path;
  std::string input_name;  // files mode, both set; else standard streams
  std::string output_name;
  bool keep_bytes = false;
  double cpu_limit = -1;   // seconds; < 0: the task's time limit
  double wall_limit = -1;  // seconds; < 0: 2 x the CPU limit + 1 s
  int64_t memory_mib = 256;
  int processes = 64;
  int64_t output_mib = 64;
  int64_t scratch_mib = -1;  // < 0: the output limit + 64 MiB
  bool no_cgroup = false;
  int64_t uid_base = 60000;
};

enum class ParseResult { kRun, kHelp, kVersion, kError };

// Parses argv; for kError, *error holds the message.
ParseResult ParseOptions(int argc, char** argv, Options* options,
                         std::string* error);

// The --help text.
const char* UsageText();

}  // namespace runner

#endif  // RUNNER_OPTIONS_H_
