// What the runner tells the jury: the --log file (one JSON object a run),
// the progress line on a terminal, and the summary at the end.
#ifndef RUNNER_LOG_H_
#define RUNNER_LOG_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "runner/outcome.h"

namespace runner {

// One run's line of the log, without the line end. Keys in this order:
// contestant, test, cpu_seconds, wall_seconds, ticks, status, exit_code,
// signal, peak_kib, output_bytes, limit, error.
std::string LogLine(const std::string& contestant, int test,
                    const Outcome& outcome, int64_t output_bytes);

// text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

// The progress line: runs done of how many, and the time left at the pace
// so far. Written over itself on a terminal; nothing elsewhere.
class Progress {
 public:
  Progress(FILE* terminal, int total);
  void Done(int done, double elapsed_seconds);
  void Clear();

 private:
  FILE* terminal_;  // null when standard error is not a terminal
  int total_;
  bool shown_ = false;
};

// The counts for the summary.
struct Summary {
  int contestants = 0;
  int skipped = 0;  // without the program
  int runs = 0;
  int normal = 0;       // exit code 0
  int exit_codes = 0;   // another exit code
  int signals = 0;      // ended by a signal
  int not_started = 0;  // status -1: could not start
  int cpu = 0, wall = 0, memory = 0, processes = 0, output = 0;
  void Add(const Outcome& outcome);
  std::string Text(const std::string& task, double seconds) const;
};

}  // namespace runner

#endif  // RUNNER_LOG_H_
