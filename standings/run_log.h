// The runner's --log file read back: one JSON object a line, each the
// record of one run. Strings come back as the bytes the runner had, a
// byte that was not UTF-8 written as \udcNN (the byte 0xNN, as Python's
// surrogateescape writes it) read back as that byte.
#ifndef STANDINGS_RUN_LOG_H_
#define STANDINGS_RUN_LOG_H_

#include <string>
#include <string_view>
#include <vector>

#include "standings/contest.h"
#include "standings/run_outcome.h"

namespace standings {

// Parses one line of the log. Returns false, with *problem saying what is
// wrong, when the line is not one JSON object with a contestant (a string)
// and a test (a whole number); keys it does not know are passed over.
bool ParseRunRecord(std::string_view line, RunRecord* record,
                    std::string* problem);

// A --runs option: the log's path and, when given as TASK=FILE, its task.
struct RunLog {
  std::string path;
  std::string task;  // empty: the record's own, or the contest's one task
};

// Reads every log and gives each test of each contestant its last record,
// matching the log's contestant to the contestant whose directory resolves
// to the same path, then sets every test's outcome. A line that does not
// parse is passed over with a warning naming the file and the line; a log
// none of whose records names a contestant given draws a warning too.
// A log that names no task (the runner's own does not) is the contest's one
// task's or, in a contest of several, the task whose time files hold the
// ticks and status the log records; when none or several fit, its records
// are passed over with a warning (TASK=FILE tells it). Returns false, with
// *error set, when a log cannot be read or names a task not listed.
bool ApplyRunLogs(const std::vector<RunLog>& logs, Contest* contest,
                  std::vector<std::string>* warnings, std::string* error);

// Sets each test's outcome from its record or, without one, its time file.
void ClassifyRuns(Contest* contest);

}  // namespace standings

#endif  // STANDINGS_RUN_LOG_H_
