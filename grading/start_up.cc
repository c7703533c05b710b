// LoadTask: which task this run grades, from the program's own name and the
// task list beside it.
#include "grading/start_up.h"

#include <cerrno>

#include "grading/file_system.h"
#include "grading/library_texts.h"
#include "grading/name_lookup.h"
#include "grading/open_policy.h"
#include "grading/process_start.h"
#include "grading/signals.h"
#include "grading/standard_descriptors.h"
#include "grading/stop.h"
#include "grading/task_list.h"
#include "grading/task_record.h"
#include "grading/test_loop.h"
#include "grading/testlib.h"

namespace testlib {

void SetProgramPath(const char* argv0) {
  ProgramPathValue = ProgramPath(argv0);
}

void ResetForTesting() {
  CloseTestFiles();
  UnpinDirectories();
  Task = TaskRecord();
  TaskName.clear();
  CheckerDir.clear();
  CurrentTest = 0;
  TestCount = 0;
}

void LoadTask() {
  KeepStandardDescriptorsOpen();
  PrepareSignals();
  const std::string& path = ProgramPathValue;
  size_t slash = path.rfind('/');
  CheckerDir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  TaskName = TaskFromProgramName(base);

  // Resolved once, now: a relative path (../../jury/) looked up again later
  // would follow whatever the contestant's process has renamed meanwhile.
  int err = PinDirectory(CheckerDir);
  if (err < 0 && !MeansNotOpened(-err, Place::kGradingDir))
    IoStop(ExitStatusForErrno(-err), "opening " + CheckerDir);
  PinDirectory("");
  TextFile list;
  if (err < 0 ||
      !OpenText(list, CheckerDir, "verseny.dat", /*contestant=*/false)) {
    WriteStdoutLine(kNoTaskListLine);
    Exit(1);
  }
  // TestCount follows each match as it is read, so it is 0 when none
  // matches and no test runs.
  TaskListResult read = ReadTaskList(list, &TaskName, &Task, &TestCount);
  if (read.entry == TaskListEntry::kTooLarge) {
    WriteStdoutLine(read.tests > kMaxTests ? kTooManyTestsLine
                                           : kTooManyRowsLine);
    Exit(1);
  }
  err = Fs().Close(list.fd);
  list.fd = -1;
  if (err < 0) IoStop(ExitStatusForErrno(-err), "closing " + list.path);

  std::string exe_path;
  int fd = OpenExisting("", TaskName + ".exe", Place::kContestantProgram,
                        /*binary=*/true, &exe_path);
  // A program still running (ETXTBSY) was handed in all the same.
  if (fd < 0 && fd != -ETXTBSY) {
    Task.messages[1][1] = kNoProgramVerdict;
    Finish();
  }
  if (fd >= 0) {
    err = Fs().Close(fd);
    if (err < 0) IoStop(ExitStatusForErrno(-err), "closing " + exe_path);
  }
  CurrentTest = 0;
}

}  // namespace testlib
