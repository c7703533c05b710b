// What the runner tells the jury: the --log file (one JSON object a run),
// the progress line on a terminal, and the summary at the end.
#ifndef RUNNER_LOG_H_
#define RUNNER_LOG_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// The summary at the end: how many runs, and how each contestant's runs
// ended, by outcome, in the collector's words: "ok", "time limit",
// "memory limit", "process limit", "output limit", "run error" (with the
// exit code or the signal), "cannot start", and "not run" (with why), each
// with the contestants it happened to.
class Summary {
 public:
  // The contestants' names, in the order given (each directory's last
  // component).
  explicit Summary(std::vector<std::string> names);

  // A run of contestant c; over is the grading program's verdict on its
  // ticks (over the task's time limit).
  void Ran(size_t c, const Outcome& outcome, bool over);
  // Contestant c, not run at all, and why ("no SHUNT.exe").
  void NotRun(size_t c, const std::string& reason);

  std::string Text(const std::string& task, double seconds) const;

 private:
  struct Group {
    int rank;    // where it is listed: ok first, not run last
    int detail;  // the exit code or signal within its rank
    std::string label;
    int runs = 0;
    std::vector<bool> who;  // by contestant
  };
  Group& Find(int rank, int detail, const std::string& label);

  std::vector<std::string> names_;
  std::vector<Group> groups_;
  std::vector<bool> ran_;
  int runs_ = 0;
  int not_run_ = 0;
};

// A contestant's name in the summary: the last component of the directory
// as given.
std::string ContestantName(const std::string& dir);

}  // namespace runner

#endif  // RUNNER_LOG_H_
