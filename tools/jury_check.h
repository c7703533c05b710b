// shunt-verify's checks of a grading directory: the task list, the grading
// program under the task's name, and every test's input and expected
// output, each read the way the grading program will read it.
#ifndef TOOLS_JURY_CHECK_H_
#define TOOLS_JURY_CHECK_H_

#include <cstdint>
#include <optional>
#include <string>

#include "tools/grader_kind.h"
#include "tools/verify_report.h"

namespace verify {

// The task's entry in the task list, as the grading program takes it.
struct TaskEntry {
  std::string name;  // as written in the task list: it names every file
  int16_t tests = 0;
  int16_t rows = 0;
  double time_limit = 0;
};

// Reads dir/verseny.dat (dir empty or ending in "/") with the grading
// program's own reader and finds task's entry. Reports every problem of
// the list; false when the grading program would not get past it (no
// entry, a stop, counts it refuses), *entry then unset.
bool CheckTaskList(const std::string& dir, const std::string& task,
                   Report& report, TaskEntry* entry);

// Everything in dir beyond the task list: the grading program under the
// task's name and which it is (compared with the known programs, the ones
// this tool belongs to), a result file left there, each listed test's
// files, and test files beyond the listed count. Only a task graded by
// shunt gets its trains and answers checked, only one graded by
// shunt-compare its flag file (TASK.cmp: *flags receives its words). Returns
// the grading program's kind; nullopt when there is none under the task's
// name.
std::optional<Grader> CheckJuryDir(const std::string& dir,
                                   const TaskEntry& entry,
                                   const KnownGraders& known, Report& report,
                                   std::string* flags);

// The kind of the grading program under the task's name in dir, reporting
// nothing; nullopt when there is none that can be started.
std::optional<Grader> FindGrader(const std::string& dir, const TaskEntry& entry,
                                 const KnownGraders& known);

}  // namespace verify

#endif  // TOOLS_JURY_CHECK_H_
