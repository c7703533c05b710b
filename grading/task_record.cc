// The library's state, and the check's two calls that record a verdict in
// it.
#include "grading/task_record.h"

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

void SetPoints(int16_t row, int16_t value) {
  // Outside the record nothing would ever be written, so nothing is kept.
  if (row < 1 || row > kMaxRows || CurrentTest < 1 || CurrentTest > kMaxTests)
    return;
  Task.points[row][CurrentTest] = value;
}

void SetMessage(int16_t row, const std::string& text) {
  if (row < 1 || row > kMaxRows || CurrentTest < 1 || CurrentTest > kMaxTests)
    return;
  Task.messages[row][CurrentTest] = text.substr(0, kMaxMessage);
}

int RowCount() { return Task.row_count; }

}  // namespace testlib
