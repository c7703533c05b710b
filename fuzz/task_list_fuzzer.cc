// The real LoadTask over arbitrary task list bytes, against a naive reading
// of the same bytes: both must end the same way (return, exit 1, the 106
// stop, or Finish for a missing program file) with the same record, the
// same standard output and the same result file, and no descriptor may
// stay open.
//
// Input layout:
//   byte 0: bits 0-2 how the task list lies in the grading directory
//           (ListKind), bits 3-5 what the contestant's directory holds for
//           the program file (ExeKind)
//   byte 1: bits 0-2 the read size limit (ChunkFor), bits 3-7 h: 24 to 31
//           puts a hole in the task list: its first (h - 24) * 16 bytes,
//           zeros up to the next 4 KiB, a hole (never written, so it reads
//           as zeros; past a whole read block when reads are not split),
//           then the rest; anything else, none (a hole is slow to check)
//   then the task list, byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/stop_capture.h"
#include "fuzz/fuzz_support.h"
#include "grading/file_system.h"
#include "grading/name_lookup.h"
#include "grading/start_up.h"
#include "grading/task_record.h"
#include "grading/testlib.h"
#include "tests/support/files.h"
#include "tests/support/verdicts.h"

namespace {

enum ListKind : uint8_t {
  kListExact,      // verseny.dat
  kListUpper,      // VERSENY.DAT
  kListDangling,   // verseny.dat, a link to nothing
  kListMissing,    //
  kListLink,       // verseny.dat, a link to a regular file (the jury's own)
  kListDirectory,  // verseny.dat, a directory
  kListFifo,       // verseny.dat, a FIFO (must not block)
  kListTwoCases,   // VERSENY.DAT and verseny.DAT: the first in byte order
};

enum ExeKind : uint8_t {
  kExeExact,      // SHUNT.exe
  kExeLower,      // shunt.EXE
  kExeMissing,    //
  kExeDirectory,  // SHUNT.exe, a directory
  kExeFifo,       // SHUNT.exe, a FIFO
  kExeLink,       // SHUNT.exe, a link to a regular file
  kExeUpper,      // SHUNT.EXE
  kExeShadowed,   // shunt.exe, and a directory SHUNT.EXE before it
};

struct Record {
  double time_limit = 0;
  int16_t row_count = 0;
  int16_t test_count = 0;
  int16_t listed[6][21] = {};
  int16_t points[6][21] = {};
  std::string messages[6][21];
  int32_t run_times[21] = {};
};

struct Outcome {
  int status = -1;  // -1: LoadTask returned
  std::string out;
  std::string task_name = "SHUNT";
  int16_t test_count = 0;
  Record record;
  std::optional<std::string> result;  // the result file, when written
};

struct ReferenceStop {};

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Padded(long value, size_t width) {
  std::string text = std::to_string(value);
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string ResultFile(const Record& r, int16_t tests) {
  std::string s;
  for (int i = 1; i <= r.row_count; ++i) {
    for (int j = 1; j <= tests; ++j) s += Padded(r.points[i][j], 3);
    s += "\r\n";
  }
  for (int j = 1; j <= tests; ++j)
    for (int i = 1; i <= r.row_count; ++i)
      s += Padded(j, 2) + "." + Padded(i, 1) + " " + r.messages[i][j] + "\r\n";
  for (int j = 1; j <= tests; ++j) s += std::to_string(r.run_times[j]) + " ";
  return s + "\r\n";
}

// Whether the program file counts as handed in, for the name the task list
// left: only a regular file, never a link, found by letter-case lookup.
bool ExePresent(ExeKind kind, const std::string& task_name) {
  switch (kind) {
    case kExeExact:
    case kExeLower:
    case kExeUpper:
      return true;
    case kExeShadowed:
      return task_name + ".exe" == "shunt.exe";
    default:
      return false;
  }
}

// The task list read by the rules, one byte at a time.
Outcome ReferenceLoad(const std::optional<std::string>& list,
                      const std::string& list_path, ExeKind exe) {
  Outcome o;
  if (!list) {
    o.status = 1;
    o.out = "verseny.dat file does not exist\r\n";
    return o;
  }
  fuzz::RefText text(*list);
  auto integer = [&text]() -> int16_t {
    std::string token = text.Token(32);
    if (token.empty()) return 0;
    std::optional<int32_t> v = fuzz::RefInteger(token);
    if (!v) throw ReferenceStop{};
    return static_cast<int16_t>(*v);
  };
  auto real = [&text]() -> double {
    std::string token = text.Token(64);
    if (token.empty()) return 0;
    std::optional<double> v = fuzz::RefReal(token);
    if (!v) throw ReferenceStop{};
    return *v;
  };
  Record& r = o.record;
  try {
    int16_t entries = integer();
    text.SkipLine();
    for (int e = 1; e <= entries; ++e) {
      std::string name = text.ReadLine();
      bool match = Upper(name) == o.task_name;
      double limit = real();
      text.SkipLine();
      int16_t tests = integer();
      text.SkipLine();
      int16_t rows = integer();
      text.SkipLine();
      if (match && tests > 20) {
        o.status = 1;
        o.out = "Testlib error: verseny.dat lists more than 20 tests\r\n";
        return o;
      }
      if (match && rows > 5) {
        o.status = 1;
        o.out = "Testlib error: verseny.dat lists more than 5 rows\r\n";
        return o;
      }
      if (match) {
        o.task_name = name;
        r.time_limit = limit;
        r.test_count = tests;
        r.row_count = rows;
        o.test_count = tests;
      }
      for (int i = 1; i <= rows; ++i) {
        // At the end every read gives 0 and moves nothing, so the rest of
        // an entry that is thrown away changes nothing.
        if (!match && text.AtEnd()) break;
        for (int k = 1; k <= tests; ++k) {
          int16_t v = integer();
          if (!match) continue;
          r.listed[i][k] = v;
          r.points[i][k] = 0;
          r.messages[i][k].clear();
          r.run_times[k] = -1;
        }
        text.SkipLine();
      }
    }
  } catch (const ReferenceStop&) {
    o.status = 106;
    o.out = "Runtime error 106 at reading " + list_path + "\r\n";
    return o;
  }
  if (!ExePresent(exe, o.task_name)) {
    r.messages[1][1] = verdicts::kNoExe;
    o.status = 0;
    o.result = ResultFile(r, o.test_count);
  }
  return o;
}

std::string jury_dir, cont_dir;
fuzz::SplitReadFileSystem fs;

void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0666) != 0) abort();
}
void MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) abort();
}
void MakeLink(const std::string& target, const std::string& path) {
  if (symlink(target.c_str(), path.c_str()) != 0) abort();
}

// The task list's bytes and where a hole goes in them.
struct ListBytes {
  std::string bytes;
  size_t split = 0;
  size_t gap = 0;  // 0: no hole
};

void WriteList(const std::string& path, ListBytes& list) {
  if (list.gap == 0) {
    fuzz::WriteFile(path, list.bytes);
    return;
  }
  list.bytes = fuzz::WriteSparse(path, list.bytes.substr(0, list.split),
                                 list.gap, list.bytes.substr(list.split));
  list.gap = 0;  // the bytes now hold the hole's zeros
}

// Lays out the task list; returns its path as the library should name it,
// or nullopt when it counts as missing. A hole is written out into bytes.
std::optional<std::string> LayOutList(ListKind kind, ListBytes& list) {
  const std::string exact = jury_dir + "verseny.dat";
  switch (kind) {
    case kListExact:
      WriteList(exact, list);
      return exact;
    case kListUpper:
      WriteList(jury_dir + "VERSENY.DAT", list);
      return jury_dir + "VERSENY.DAT";
    case kListDangling:
      MakeLink(jury_dir + "nothing", exact);
      return std::nullopt;
    case kListMissing:
      return std::nullopt;
    case kListLink:
      WriteList(jury_dir + "list", list);
      MakeLink(jury_dir + "list", exact);
      return exact;
    case kListDirectory:
      MakeDir(exact);
      return std::nullopt;
    case kListFifo:
      MakeFifo(exact);
      return std::nullopt;
    case kListTwoCases:
      WriteList(jury_dir + "VERSENY.DAT", list);
      fuzz::WriteFile(jury_dir + "verseny.DAT", "$\r\n");
      return jury_dir + "VERSENY.DAT";
  }
  abort();
}

void LayOutExe(ExeKind kind) {
  switch (kind) {
    case kExeExact:
      fuzz::WriteFile(cont_dir + "SHUNT.exe", "");
      break;
    case kExeLower:
      fuzz::WriteFile(cont_dir + "shunt.EXE", "");
      break;
    case kExeMissing:
      break;
    case kExeDirectory:
      MakeDir(cont_dir + "SHUNT.exe");
      break;
    case kExeFifo:
      MakeFifo(cont_dir + "SHUNT.exe");
      break;
    case kExeLink:
      fuzz::WriteFile(cont_dir + "program", "");
      MakeLink(cont_dir + "program", cont_dir + "SHUNT.exe");
      break;
    case kExeUpper:
      fuzz::WriteFile(cont_dir + "SHUNT.EXE", "");
      break;
    case kExeShadowed:
      fuzz::WriteFile(cont_dir + "shunt.exe", "");
      MakeDir(cont_dir + "SHUNT.EXE");
      break;
  }
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "/";
  return text;
}

// Every bit of a real, for a diagnostic.
std::string Exact(double value) {
  char text[40];
  snprintf(text, sizeof text, "%a", value);
  return text;
}

void Compare(const char* what, long real, long reference) {
  if (real != reference)
    fuzz::Mismatch(what, std::to_string(real), std::to_string(reference));
}

// The library's state after LoadTask returned or ended, against the
// reference's.
void CompareState(const Outcome& ref, bool returned) {
  if (testlib::TaskName != ref.task_name)
    fuzz::Mismatch("task name", testlib::TaskName, ref.task_name);
  Compare("TestCount", testlib::TestCount, ref.test_count);
  if (returned) Compare("CurrentTest", testlib::CurrentTest, 0);
  const testlib::TaskRecord& task = testlib::Task;
  const Record& r = ref.record;
  if (task.time_limit != r.time_limit)
    fuzz::Mismatch("time limit", Exact(task.time_limit), Exact(r.time_limit));
  Compare("row count", task.row_count, r.row_count);
  Compare("test count", task.test_count, r.test_count);
  for (int i = 1; i <= 5; ++i) {
    for (int k = 1; k <= 20; ++k) {
      Compare("listed value", task.listed_values[i][k], r.listed[i][k]);
      Compare("points", task.points[i][k], r.points[i][k]);
      if (task.messages[i][k] != r.messages[i][k])
        fuzz::Mismatch("message", task.messages[i][k], r.messages[i][k]);
    }
  }
  for (int k = 1; k <= 20; ++k)
    Compare("run time", task.run_times[k], r.run_times[k]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jury_dir = fuzz::PrivateDir();
  cont_dir = fuzz::PrivateDir();
  testlib::SetProgramPath((jury_dir + "SHUNT").c_str());
  testlib::SetFileSystem(&fs);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  const uint8_t layout = size > 0 ? data[0] : 0;
  const uint8_t reading = size > 1 ? data[1] : 0;
  ListBytes list;
  if (size > 2)
    list.bytes.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto list_kind = static_cast<ListKind>(layout & 7);
  const auto exe_kind = static_cast<ExeKind>(layout >> 3 & 7);
  const size_t chunk = fuzz::ChunkFor(reading);
  if (const int hole = reading >> 3; hole >= 24) {
    list.split = std::min<size_t>((hole - 24) * 16u, list.bytes.size());
    // Split reads walk a hole's zeros as numbers' white space a few bytes
    // at a time, so they get a small one.
    list.gap = chunk == 0 || chunk >= 4096 ? 320 * 1024 : 8 * 1024;
  }

  fuzz::EmptyDir(jury_dir);
  fuzz::EmptyDir(cont_dir);
  std::optional<std::string> list_path = LayOutList(list_kind, list);
  LayOutExe(exe_kind);
  const std::vector<std::string> before = fuzz::ListDir(cont_dir);
  const Outcome ref = ReferenceLoad(
      list_path ? std::optional<std::string>(list.bytes) : std::nullopt,
      list_path.value_or(""), exe_kind);

  // The program file and the result file are the current directory's.
  fuzz::InDir in_contestant_dir(cont_dir);
  testlib::ResetForTesting();
  fs.chunk = chunk;
  // LoadTask runs where its end (exit 1, a stop, Finish) is a value; the
  // library's state is compared there, in the child, as it was when the
  // run returned or ended, and the child's coverage comes back with it.
  std::string out, coverage;
  std::optional<common::Stop> end = common::RunCapturingStop(
      [&](std::string* reply) {
        const int descriptors = fuzz::OpenDescriptors();
        testlib::LoadTask();
        // The grading directory stays open for the whole run by design:
        // the descriptor counted is any other.
        testlib::UnpinDirectories();
        Compare("open descriptors", fuzz::OpenDescriptors(), descriptors);
        CompareState(ref, /*returned=*/true);
        *reply = fuzz::CoverageCounters();
      },
      [&](int, std::string* reply) {
        CompareState(ref, /*returned=*/false);
        *reply = fuzz::CoverageCounters();
      },
      &coverage, &out);
  fuzz::MergeCoverageCounters(coverage);
  if (end && end->status == -1) fuzz::Mismatch("the run", end->line, "an end");
  Compare("exit status (-1: returned)", end ? end->status : -1, ref.status);
  if (out != ref.out) fuzz::Mismatch("standard output", out, ref.out);

  // Only Finish leaves a file behind, and then exactly the result file.
  std::vector<std::string> after_expected = before;
  const std::string result_name = ref.task_name + ".grd";
  if (ref.result) after_expected.push_back(result_name);
  std::sort(after_expected.begin(), after_expected.end());
  const std::vector<std::string> after = fuzz::ListDir(cont_dir);
  if (after != after_expected)
    fuzz::Mismatch("contestant directory", Joined(after),
                   Joined(after_expected));
  if (ref.result) {
    std::optional<std::string> written =
        test_files::ReadFile(cont_dir + result_name);
    if (written != ref.result)
      fuzz::Mismatch("result file", written.value_or("<none>"), *ref.result);
  }
  return 0;
}
