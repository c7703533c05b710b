// What the collector knows of a contest: the tasks of verseny.dat and, for
// each contestant directory, what its result file of each task holds.
#ifndef STANDINGS_CONTEST_H_
#define STANDINGS_CONTEST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "standings/result_parser.h"
#include "standings/run_outcome.h"

namespace standings {

// A task as the grading program of that name sees it in verseny.dat.
struct Task {
  std::string name;  // the entry's own spelling: the result file's stem
  int tests = 0;     // the test count, 0 when the entry lists a negative one
  int rows = 0;
  double time_limit = 0;  // seconds, as the grading program reads it
  // The listed value of row i, test j at [(i - 1) * tests + (j - 1)].
  std::vector<int16_t> values;
  int64_t max_score = 0;  // the score of every point 1: the values summed

  int16_t Value(int row, int test) const {
    return values[(row - 1) * tests + (test - 1)];
  }
};

enum class ResultStatus {
  kOk,
  kNoResult,  // no result file (or none that is a regular file)
  kDamaged,   // a file that is not a whole result of this task
};

// "ok", "no result" or "damaged result", as the outputs name a result.
const char* StatusWord(ResultStatus status);

// One contestant's result of one task.
struct TaskResult {
  ResultStatus status = ResultStatus::kNoResult;
  std::string path;     // the file read, or the name looked for
  ParsedResult parsed;  // only for kOk
  int64_t score = 0;    // 0 unless kOk
  // How each test's run ended, test j at [j - 1], whatever the result.
  std::vector<TestRun> runs;
};

struct Contestant {
  std::string dir;   // as given on the command line
  std::string name;  // the directory's own name, bytes as they are
  std::vector<TaskResult> results;  // one per task, in the tasks' order
  int64_t total = 0;
  int rank = 0;
};

struct Contest {
  std::vector<Task> tasks;
  std::vector<Contestant> contestants;  // in standings order once ranked
};

// Reads the tasks of jury_dir/verseny.dat: every distinct name (ASCII
// letter case ignored, as the grading program matches them), each with the
// entry the grading program of that name uses. An entry the grading program
// refuses (more than 20 tests or 5 rows) or could not be named after (an
// empty name, a "/" in it) is left out with a warning. Returns false, with
// *error set, when verseny.dat cannot be read.
bool ReadTasks(const std::string& jury_dir, std::vector<Task>* tasks,
               std::vector<std::string>* warnings, std::string* error);

// The contestant of directory dir with each task's result file read (the
// name looked up ignoring letter case) and scored. A missing, unreadable or
// damaged file gives that task's status and one warning naming the file.
// Each test's time file (TASK.stN) and output (TASK.kiN) are looked up the
// same way, as the grading program opens them; outcomes are set later, by
// ClassifyRuns, once the runner's records are known.
Contestant ReadContestant(const std::string& dir,
                          const std::vector<Task>& tasks,
                          std::vector<std::string>* warnings);

}  // namespace standings

#endif  // STANDINGS_CONTEST_H_
