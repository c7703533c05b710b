// shunt-compare: the grading program of a task whose answer is compared
// with the jury's expected output token by token. Linked in the jury
// directory under the task's name, beside verseny.dat and the task's flag
// file TASK.cmp, and started in a contestant's directory, it grades that
// task as the shunting task's program grades its own.
#include <string>

#include "compare/answer_compare.h"
#include "compare/compare_flags.h"
#include "grading/standard_descriptors.h"
#include "grading/stop.h"
#include "grading/task_record.h"
#include "grading/testlib.h"
#include "grading/text_block.h"

namespace {

struct TaskFlags {
  bool read = false;
  compare::CompareFlags flags;
  std::string error;  // the flag file is wrong: why, naming it
};

// The task's flag file beside the task list, looked up and opened as every
// jury file is; none means the validator's defaults.
void ReadFlags(TaskFlags* task) {
  const std::string name = compare::FlagFileName(testlib::TaskName);
  testlib::TextFile file;
  if (!testlib::OpenText(file, testlib::CheckerDir, name, /*contestant=*/false))
    return;
  std::string bytes;
  while (testlib::FillBlock(file)) {
    bytes.append(reinterpret_cast<const char*>(file.block.get()) + file.pos,
                 file.len - file.pos);
    file.pos = file.len;
  }
  if (file.error != 0)
    testlib::IoStop(testlib::ExitStatusForErrno(file.error),
                    "reading " + file.path);
  std::string why;
  if (!compare::ParseCompareFlags(bytes, &task->flags, &why))
    task->error = file.path.substr(file.path.rfind('/') + 1) + ": " + why;
}

void Compare() {
  static TaskFlags task;
  if (!task.read) {
    ReadFlags(&task);
    task.read = true;
  }
  if (!task.error.empty()) {
    // The jury's mistake: no contestant gets a verdict from wrong flags.
    testlib::WriteStdoutLine("Testlib error: " + task.error);
    testlib::SetMessage(1, "TEST ERROR: " + task.error);
    return;
  }
  compare::Comparison result = compare::CompareAnswers(
      testlib::ExpectedOutput, testlib::ContestantOutput, task.flags);
  switch (result.outcome) {
    case compare::Comparison::Outcome::kRight:
      testlib::SetPoints(1, 1);
      testlib::SetMessage(1, "HELYES");
      break;
    case compare::Comparison::Outcome::kWrong:
      testlib::SetMessage(1, result.message);
      break;
    case compare::Comparison::Outcome::kExpectedUnreadable:
      testlib::IoStop(testlib::ExitStatusForErrno(result.error),
                      "reading " + testlib::ExpectedOutput.path);
  }
}

}  // namespace

int main(int argc, char** argv) { testlib::Run(argc, argv, Compare); }
