/*
 * Turns the task list and the contestants' directories into the records that the standings are
 * made from. ReadTasks comes first, because ReadContestant sizes its results by the task vector
 * and keeps them in the same order. For each task, ReadResult sets the status, the parsed result
 * and the score, and ReadRuns then fills in the test runs, whatever became of the result. Trouble
 * with a contestant's file ends in a warning, while a task list that cannot be used fails the
 * whole reading.
 */
#include "standings/contest.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/task_entries.h"
#include "grading/file_system.h"
#include "grading/open_policy.h"
#include "grading/task_list.h"
#include "standings/scoring.h"

namespace standings {

// The switch has no default, so a compiler can point out an enumerator added without a word; the
// empty text after it is for a value outside the enum.
const char* StatusWord(ResultStatus status) {
  switch (status) {
    case ResultStatus::kOk:
      return "ok";
    case ResultStatus::kNoResult:
      return "no result";
    case ResultStatus::kDamaged:
      return "damaged result";
  }
  return "";
}

namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Only a name the grading program could be linked under names a result
// file: one path component.
bool CanNameAFile(const std::string& name) {
  // A NUL would end the name early once it is passed to the system as a C string.
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

bool ReadTasks(const std::string& jury_dir, std::vector<Task>* tasks,
               std::vector<std::string>* warnings, std::string* error) {
  const std::string dir = WithSlash(jury_dir);
  const std::optional<common::TaskList> list = common::LoadTaskList(dir);
  // Both error returns come before the first push_back, so *tasks is unchanged when the result is
  // false.
  if (!list) {
    *error = dir +
             "verseny.dat: cannot be read: give the grading "
             "directory that holds the task list";
    return false;
  }
  // A number in verseny.dat that does not convert stops the grading
  // program; here it is the collector's error, with the stop's own line.
  if (list->stop) {
    *error = dir + "verseny.dat: " + list->stop->line +
             ": the grading program stops on it too; mend the task list";
    return false;
  }
  std::set<std::string> seen;
  for (const common::TaskEntry& listed : list->entries) {
    const std::string& written = listed.name;
    // The name is recorded before the checks below, so a name listed twice gives at most one
    // warning, even if the second spelling differs in letter case.
    if (!seen.insert(testlib::UpperAscii(written)).second) continue;
    if (!CanNameAFile(written)) {
      warnings->push_back(dir + "verseny.dat: the task name \"" + written +
                          "\" cannot name a grading program: left out");
      continue;
    }
    // The entry is looked up again by name, because the one FindTask picks need not be the one the
    // loop stands on; name, counts and values are all taken from the picked one.
    const common::TaskLookup lookup = common::FindTask(*list, written);
    const common::TaskEntry& entry = *lookup.entry;
    if (lookup.result == common::Lookup::kRefused) {
      warnings->push_back(
          dir + "verseny.dat: task " + entry.name + " lists " +
          std::to_string(entry.tests) + " tests of " +
          std::to_string(entry.rows) +
          " rows, more than the grading program takes (20 tests, 5 "
          "rows): left out");
      continue;
    }
    Task task;
    task.name = entry.name;
    // A negative count must not get through: ReadRuns casts tests to size_t, where -1 would become
    // a huge size.
    task.tests = entry.tests > 0 ? entry.tests : 0;
    task.rows = entry.rows > 0 ? entry.rows : 0;
    task.time_limit = entry.time_limit;
    task.values = entry.values;
    // Computed last, as MaxScore works from the fields set above.
    task.max_score = MaxScore(task);
    tasks->push_back(std::move(task));
  }
  return true;
}

namespace {

// Reads the task's result file in dir into *result.
void ReadResult(const std::string& dir, const std::string& contestant,
                const Task& task, TaskResult* result,
                std::vector<std::string>* warnings) {
  const std::string file = task.name + ".grd";
  std::string path;
  // The contestant's directory is the contestant's: a link or anything
  // but a regular file is not the grading program's result.
  int fd = testlib::OpenExisting(dir, file, testlib::Place::kContestant,
                                 /*binary=*/false, &path);
  // Stored before the failure check, so that a result that could not be opened still tells which
  // name was looked for.
  result->path = path;
  const std::string counts = "; " + task.name + " counts 0 for " + contestant;
  if (fd < 0) {
    result->status = ResultStatus::kNoResult;
    std::string why;
    testlib::FileInfo info;
    // -ENOENT alone does not say that nothing is there. If StatAt fails as well, the file is
    // missing; if it succeeds, something stands at that name which OpenExisting would not take,
    // and the advice is to remove it.
    if (fd == -ENOENT &&
        testlib::Fs().StatAt(testlib::kCurrentDir, path, &info) != 0)
      why = "no result file" + counts + " (grade this contestant)";
    else if (fd == -ENOENT || fd == -ELOOP)
      why =
          "not a regular file of one link, as the grading program "
          "writes it" +
          counts + " (remove it and grade this contestant)";
    else
      why = std::string("cannot be read (") + strerror(-fd) + ")" + counts +
            " (let the collector's user read it)";
    warnings->push_back(path + ": " + why);
    return;
  }
  std::string bytes;
  char buf[16384];
  int err = 0;
  for (;;) {
    long n = testlib::Fs().Read(fd, buf, sizeof buf);
    if (n < 0) {
      err = static_cast<int>(-n);
      break;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // Tested after each append, so at most kMaxResultBytes + 16384 bytes are held, however large
    // the file is. A file of exactly kMaxResultBytes still goes to the parser.
    if (bytes.size() > kMaxResultBytes) break;
  }
  testlib::Fs().Close(fd);
  std::string problem;
  // After a read error the bytes gathered so far are dropped unparsed: the result counts as
  // absent, not as damaged.
  if (err != 0) {
    result->status = ResultStatus::kNoResult;
    warnings->push_back(path + ": cannot be read (" + strerror(err) + ")" +
                        counts + " (grade this contestant again)");
    return;
  }
  if (bytes.size() > kMaxResultBytes) {
    problem = "larger than any result file (over " +
              std::to_string(kMaxResultBytes) + " bytes)";
  } else if (ParseResult(bytes, task.rows, task.tests, &result->parsed,
                         &problem)) {
    result->status = ResultStatus::kOk;
    result->score = Score(task, result->parsed);
    return;
  }
  result->status = ResultStatus::kDamaged;
  // Drops whatever ParseResult stored before it failed, so that parsed has content only for kOk.
  result->parsed = ParsedResult();
  warnings->push_back(path + ": damaged result: " + problem + counts +
                      " (grade this contestant again)");
}

// Each byte is widened to unsigned before its shift, so the top one cannot shift into a sign bit.
// The bytes 34 12 00 00 give 4660, and four bytes of FF give -1.
int32_t LittleEndian32(const unsigned char* p) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Reads each test's time file and the size of its output, as the runner
// left them in dir.
void ReadRuns(const std::string& dir, const Task& task, TaskResult* result,
              std::vector<std::string>* warnings) {
  // Every test gets a default entry first; one without files simply keeps it.
  result->runs.assign(static_cast<size_t>(task.tests), TestRun());
  for (int j = 1; j <= task.tests; ++j) {
    TestRun& run = result->runs[j - 1];
    // Tests are numbered from 1 and the suffixes from 0. ReadTasks leaves out tasks of more than
    // 20 tests, which bounds the index.
    const std::string suffix(1, testlib::kTestSuffixes[j - 1]);
    std::string path;
    testlib::FileInfo info;
    int fd = testlib::OpenExisting(dir, task.name + ".st" + suffix,
                                   testlib::Place::kContestant,
                                   /*binary=*/false, &path);
    if (fd >= 0) {
      unsigned char bytes[8];
      size_t got = 0;
      // A read may return fewer bytes than asked for, so the loop goes on until it has eight. An
      // error ends it just as the end of the file does, and bytes after the eighth are ignored.
      for (;;) {
        long n = testlib::Fs().Read(fd, bytes + got, sizeof bytes - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (got == sizeof bytes) break;
      }
      testlib::Fs().Close(fd);
      if (got == sizeof bytes) {
        run.has_time_file = true;
        run.ticks = LittleEndian32(bytes);
        run.status = LittleEndian32(bytes + 4);
      } else {
        // Only a file that was opened but is too short is warned about; a time file that cannot be
        // opened passes silently.
        warnings->push_back(path +
                            ": a time file of fewer than 8 bytes: the test "
                            "counts as not run (run it again)");
      }
    }
    fd = testlib::OpenExisting(dir, task.name + ".ki" + suffix,
                               testlib::Place::kContestant, /*binary=*/false,
                               &path, &info);
    if (fd >= 0) {
      // The size comes from the open call's info, so the output itself is not read.
      run.output_file_bytes = info.size;
      testlib::Fs().Close(fd);
    }
  }
}

std::string BaseName(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Trailing slashes are gone by now, so "runs/c07//" gives "c07"; a name without a slash is
  // returned whole.
  size_t slash = dir.rfind('/');
  return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

}  // namespace

Contestant ReadContestant(const std::string& dir,
                          const std::vector<Task>& tasks,
                          std::vector<std::string>* warnings) {
  Contestant c;
  c.dir = dir;
  c.name = BaseName(dir);
  // Sized before the loop, so the pointers handed out below stay valid and results[t] belongs to
  // tasks[t].
  c.results.resize(tasks.size());
  const std::string d = WithSlash(dir);
  for (size_t t = 0; t < tasks.size(); ++t) {
    ReadResult(d, c.name, tasks[t], &c.results[t], warnings);
    ReadRuns(d, tasks[t], &c.results[t], warnings);
  }
  return c;
}

}  // namespace standings
