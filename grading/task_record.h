// The library's own state: the task record and what the run knows of its
// task. Internal to testlib; the check sees only testlib.h.
#ifndef GRADING_TASK_RECORD_H_
#define GRADING_TASK_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace testlib {

inline constexpr int kMaxRows = 5;
inline constexpr int kMaxTests = 20;
// A verdict text is cut to this many bytes when it is stored.
inline constexpr size_t kMaxMessage = 80;

// Indexed from 1 as the task list and the result file count, so [0] is
// unused.
struct TaskRecord {
  double time_limit = 0;
  int16_t row_count = 0;
  int16_t test_count = 0;
  int16_t listed_values[kMaxRows + 1][kMaxTests + 1] = {};
  int16_t points[kMaxRows + 1][kMaxTests + 1] = {};
  std::string messages[kMaxRows + 1][kMaxTests + 1];
  int32_t run_times[kMaxTests + 1] = {};
};

extern TaskRecord Task;
extern std::string TaskName;
extern std::string CheckerDir;  // empty, or ends with "/"
extern int16_t CurrentTest;
extern std::string ProgramPathValue;

// The time file is binary and only ever read at its start; -1 when closed.
extern int TimeFileFd;

}  // namespace testlib

#endif  // GRADING_TASK_RECORD_H_
