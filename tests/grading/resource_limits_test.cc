// The grading program under a jury's resource limits (ulimit -n, ulimit -f)
// and names too long for the file system: a limit the grader hits is an
// I/O-error stop with its status, never a verdict against the contestant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/contests.h"
#include "tests/support/e2e.h"
#include "tests/support/processes.h"

namespace {

// The sanitizers' runtime opens descriptors of its own (a pipe to probe
// memory, /proc files), so under a tight descriptor limit a sanitized
// program fails in the runtime, not in the grading; the plain build runs
// these cases.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

processes::Outcome GradeWith(e2e::Fixture& f, processes::Options options) {
  const std::string program = contests::InstallProgram(f);
  options.stdout_path = f.Path("stdout");
  return processes::Run(program, program, f.Path("cont"), options);
}

// 5. With ulimit -n 4 the program has one descriptor beyond the standard
// three, and the grading directory holds it: the task list cannot be
// opened. That is a stop (status 4) that leaves the directory as it was.
// Before, every test was "Nincs output állomány" and the exit status 0.
TEST(ResourceLimits, TooFewDescriptorsStopTheRun) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  e2e::Fixture f;
  std::vector<std::string> names = contests::LayOut(f, 3);
  f.Write("cont/SHUNT.grd", contests::kOldResult);
  processes::Options options;
  options.max_files = 4;
  processes::Outcome run = GradeWith(f, options);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out, "Runtime error 004 at opening " +
                         f.Path("jury/verseny.dat") + "\r\n");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::kOldResult);
}

// A test's four files are released before the next test opens its own: at
// the smallest descriptor limit under which one test is graded, twenty are
// graded too. A leak of one descriptor a test would stop the run (before,
// it turned right answers into "Nincs output állomány").
TEST(ResourceLimits, EveryTestReleasesItsDescriptors) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  int smallest = -1;
  for (int limit = 4; limit <= 16 && smallest < 0; ++limit) {
    e2e::Fixture f;
    contests::LayOut(f, 1);
    processes::Options options;
    options.max_files = limit;
    processes::Outcome run = GradeWith(f, options);
    ASSERT_EQ(run.error, "");
    if (run.status == 0) {
      EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::AllRight(1));
      smallest = limit;
    } else {
      EXPECT_EQ(run.status, 4) << run.out;
    }
  }
  ASSERT_GT(smallest, 0) << "no limit up to 16 lets one test be graded";
  e2e::Fixture f;
  contests::LayOut(f, 20);
  processes::Options options;
  options.max_files = smallest;
  processes::Outcome run = GradeWith(f, options);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::AllRight(20));
}

// A task name so long that its program file's name exceeds what a
// directory entry may hold: the open fails with ENAMETOOLONG, a stop
// (status 3), not "nincs EXE állomány!".
TEST(ResourceLimits, NameTooLongForTheFileSystemStopsTheRun) {
  e2e::Fixture f;
  const std::string task(252, 'A');  // task.exe is 256 bytes
  f.Write("jury/verseny.dat", e2e::TaskList(task, "5", 1));
  const std::string program = contests::InstallProgram(f);
  const std::string link = f.Path("jury/" + task);
  ASSERT_EQ(symlink(program.c_str(), link.c_str()), 0);
  processes::Options options;
  options.stdout_path = f.Path("stdout");
  processes::Outcome run = processes::Run(link, link, f.Path("cont"), options);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "Runtime error 003 at opening " + task + ".exe\r\n");
  EXPECT_EQ(contests::Names(f.Path("cont")), std::vector<std::string>{});
}

// 8. ulimit -f: the result file outgrows the file-size limit. SIGXFSZ is
// ignored, so the write fails instead of killing the run: status 101 as
// for a full disk, and no result file, no temporary, no earlier result.
// Before, SIGXFSZ killed the run, leaving a partial temporary and the
// earlier result.
TEST(ResourceLimits, FileSizeLimitIsAFullDisk) {
  // 20 tests of 5 rows and no outputs: a result file of 1.7 KB, written in
  // 128-byte blocks. 1024 (ulimit -f 1) ends on a block, 1000 inside one.
  for (int64_t limit : {1024, 1000}) {
    SCOPED_TRACE(limit);
    e2e::Fixture f;
    f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 20, 5));
    f.Write("cont/SHUNT.exe", "");
    const std::string suffixes = "123456789abcdefghijk";
    for (char s : suffixes)
      f.Write(std::string("cont/SHUNT.st") + s, e2e::TimeFile(7));
    std::vector<std::string> names = f.List("cont");
    f.Write("cont/SHUNT.grd", contests::kOldResult);
    processes::Options options;
    options.max_file_size = limit;
    processes::Outcome run = GradeWith(f, options);
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.out, "Runtime error 101 at writing SHUNT.grd\r\n");
    EXPECT_EQ(contests::Names(f.Path("cont")), names);
  }
}

}  // namespace
