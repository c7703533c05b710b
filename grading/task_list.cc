// LoadTask: which task this run grades, from the program's own name and the
// task list beside it.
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

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Reads one entry's rows into the record (the matching entry) or into
// nothing (any other entry).
void ReadRows(TextFile& list, int16_t rows, int16_t tests, bool store) {
  for (int i = 1; i <= rows; ++i) {
    // Past the end every read gives 0 and moves nothing, so a thrown-away
    // entry with huge counts need not be walked to the last number.
    if (!store && AtEnd(list)) return;
    for (int k = 1; k <= tests; ++k) {
      int16_t v = Low16(ReadInteger(list));
      if (!store) continue;
      Task.listed_values[i][k] = v;
      Task.points[i][k] = 0;
      Task.messages[i][k].clear();
      Task.run_times[k] = -1;
    }
    SkipLine(list);
  }
}

}  // namespace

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
  int16_t entries = ReadCount(list);
  for (int e = 1; e <= entries; ++e) {
    std::string name = ReadLine(list);
    bool match = UpperAscii(name) == TaskName;
    double time_limit = ReadReal(list);
    SkipLine(list);
    int16_t tests = ReadCount(list);
    int16_t rows = ReadCount(list);
    if (match) {
      if (tests > kMaxTests) {
        WriteStdoutLine("Testlib error: verseny.dat lists more than 20 tests");
        Exit(1);
      }
      if (rows > kMaxRows) {
        WriteStdoutLine("Testlib error: verseny.dat lists more than 5 rows");
        Exit(1);
      }
      TaskName = name;
      Task.time_limit = time_limit;
      Task.test_count = tests;
      Task.row_count = rows;
      TestCount = tests;
    }
    ReadRows(list, rows, tests, match);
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
