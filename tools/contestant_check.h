// shunt-verify's pre-grading check of a contestant's directory: whether
// the grading program will find and open every file the runner left there,
// read as the grading program opens them, by the user running the check.
#ifndef TOOLS_CONTESTANT_CHECK_H_
#define TOOLS_CONTESTANT_CHECK_H_

#include <optional>
#include <string>

#include "tools/jury_check.h"
#include "tools/verify_report.h"

namespace verify {

// Reports every finding in dir for the task's entry, then one summary line
// for dir. Only reads: nothing in dir is created, changed or removed.
// grader is the kind of the task's grading program: shunt-compare takes any
// whitespace between tokens, so line ends are no finding for its task.
void CheckContestant(const std::string& dir, const TaskEntry& entry,
                     std::optional<Grader> grader, Report& report);

}  // namespace verify

#endif  // TOOLS_CONTESTANT_CHECK_H_
