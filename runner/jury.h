// What the runner learns from the jury's directory before any run: the
// task, its time limit and test count as the grading program reads them
// from verseny.dat, and each test's input file.
#ifndef RUNNER_JURY_H_
#define RUNNER_JURY_H_

#include <string>
#include <vector>

namespace runner {

struct Jury {
  std::string dir;
  std::string task;  // as the task list writes it: it names every file
  double time_limit = 0;
  int tests = 0;
  std::vector<std::string> inputs;  // test t's input is inputs[t - 1]
};

// Loads the jury's set-up. task is --task, or empty to take the task from
// the grading program's link in dir. Returns an empty string, or the
// failure with its fix, for the runner's own failure message.
std::string LoadJury(const std::string& dir, const std::string& task,
                     Jury* jury);

// dir with one final "/" for the grading library's lookups ("" stays "").
std::string DirPrefix(const std::string& dir);

// name in dir, for messages and opens: "j/" and "j" both give "j/NAME",
// never "j//NAME".
std::string PathIn(const std::string& dir, const std::string& name);

}  // namespace runner

#endif  // RUNNER_JURY_H_
