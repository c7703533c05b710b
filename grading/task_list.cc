// LoadTask: which task this run grades, from the program's own name and the
// task list beside it.
#include "grading/task_list.h"

#include <cerrno>

#include "grading/platform.h"
#include "grading/task_record.h"
#include "grading/testlib.h"

namespace testlib {

namespace {

// Every count and listed value of the task list keeps its low 16 bits.
int16_t Low16(int32_t v) { return static_cast<int16_t>(v); }

int16_t ReadCount(TextFile& list) {
  int16_t v = Low16(ReadInteger(list));
  SkipLine(list);
  return v;
}

// Reads one entry's rows into record (the matching entry) or into nothing
// (record null: any other entry).
void ReadRows(TextFile& list, int16_t rows, int16_t tests, TaskRecord* record) {
  for (int i = 1; i <= rows; ++i) {
    // Past the end every read gives 0 and moves nothing, so a thrown-away
    // entry with huge counts need not be walked to the last number.
    if (record == nullptr && AtEnd(list)) return;
    for (int k = 1; k <= tests; ++k) {
      int16_t v = Low16(ReadInteger(list));
      if (record == nullptr) continue;
      record->listed_values[i][k] = v;
      record->points[i][k] = 0;
      record->messages[i][k].clear();
      record->run_times[k] = -1;
    }
    SkipLine(list);
  }
}

}  // namespace

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

TaskListResult ReadTaskList(TextFile& list, std::string* task_name,
                            TaskRecord* record, int16_t* test_count) {
  TaskListResult result;
  int16_t entries = ReadCount(list);
  for (int e = 1; e <= entries; ++e) {
    std::string name = ReadLine(list);
    bool match = UpperAscii(name) == *task_name;
    double time_limit = ReadReal(list);
    SkipLine(list);
    int16_t tests = ReadCount(list);
    int16_t rows = ReadCount(list);
    if (match) {
      if (tests > kMaxTests || rows > kMaxRows)
        return {TaskListEntry::kTooLarge, name, tests, rows};
      *task_name = name;
      record->time_limit = time_limit;
      record->test_count = tests;
      record->row_count = rows;
      if (test_count != nullptr) *test_count = tests;
      result.entry = TaskListEntry::kFound;
    }
    ReadRows(list, rows, tests, match ? record : nullptr);
  }
  return result;
}

void SetProgramPath(const char* argv0) {
  ProgramPathValue = ProgramPath(argv0);
}

bool OpenBinary(const std::string& name, int* fd, std::string* path) {
  *fd = OpenExisting("", name, Place::kContestant, /*binary=*/true, path);
  return *fd >= 0;
}

void LoadTask() {
  KeepStandardDescriptorsOpen();
  const std::string& path = ProgramPathValue;
  size_t slash = path.rfind('/');
  CheckerDir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only a real extension is dropped: a link named shunt keeps its name.
  if (base.size() >= 4 && base[base.size() - 4] == '.')
    base.resize(base.size() - 4);
  TaskName = UpperAscii(base);

  TextFile list;
  if (!OpenText(list, CheckerDir, "verseny.dat", /*contestant=*/false)) {
    WriteStdoutLine("verseny.dat file does not exist");
    Exit(1);
  }
  // TestCount follows each match as it is read, so it is 0 when none
  // matches and no test runs.
  TaskListResult read = ReadTaskList(list, &TaskName, &Task, &TestCount);
  if (read.entry == TaskListEntry::kTooLarge) {
    WriteStdoutLine(read.tests > kMaxTests
                        ? "Testlib error: verseny.dat lists more than 20 tests"
                        : "Testlib error: verseny.dat lists more than 5 rows");
    Exit(1);
  }
  int err = Fs().Close(list.fd);
  list.fd = -1;
  if (err < 0) IoStop(ExitStatusForErrno(-err), "closing " + list.path);

  int fd;
  std::string exe_path;
  if (!OpenBinary(TaskName + ".exe", &fd, &exe_path)) {
    Task.messages[1][1] = "HIBA: nincs EXE \xE1llom\xE1ny!";
    Finish();
  }
  err = Fs().Close(fd);
  if (err < 0) IoStop(ExitStatusForErrno(-err), "closing " + exe_path);
  CurrentTest = 0;
}

}  // namespace testlib
