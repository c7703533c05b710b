#include "grading/task_record.h"

#include "grading/platform.h"
#include "grading/result_file.h"
#include "grading/testlib.h"

namespace testlib {

TaskRecord Task;
std::string TaskName;
std::string CheckerDir;
int16_t CurrentTest = 0;
std::string ProgramPathValue;
int TimeFileFd = -1;

int16_t TestCount = 0;
TextFile TestInput;
TextFile ExpectedOutput;
TextFile ContestantOutput;

void ResetForTesting() {
  CloseTestFiles();
  UnpinDirectories();
  Task = TaskRecord();
  TaskName.clear();
  CheckerDir.clear();
  CurrentTest = 0;
  TestCount = 0;
}

}  // namespace testlib
