// Input-output failures during a run, injected: which stop the run, which
// become a test's verdict, and standard output closed at the start. Each
// run happens in a forked child that does what main() does and ends through
// the real exit, so a case compares what a jury would see: the exit status,
// the bytes on standard output and the files left in the contestant's
// directory. The result file's own failures are in result_file_test.cc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fault_file_system.h"
#include "grading/file_system.h"
#include "grading/start_up.h"
#include "grading/stop.h"
#include "grading/task_record.h"
#include "grading/testlib.h"
#include "shunting_check/answer_check.h"
#include "tests/support/e2e.h"
#include "tests/support/layouts.h"

namespace {

using testlib::FaultFileSystem;
using Op = FaultFileSystem::Op;
using e2e::CorrectTests;
using e2e::CorrectTestsResult;
using e2e::kEarlierResult;
using e2e::WithEarlierResult;

constexpr char kFormatError[] = "HIBA: Output form\xE1tum hiba";

// How the child's standard output is set up.
enum class Stdout { kToFile, kClosed };

// Runs the program's own steps here, from the fixture's cont/, with the
// library on faults and standard output going to the fixture's "stdout"
// (or closed). Never returns: the run ends the process.
[[noreturn]] void GradeHere(const e2e::Fixture& f, FaultFileSystem& faults,
                            Stdout stdout_kind = Stdout::kToFile) {
  if (stdout_kind == Stdout::kClosed) {
    close(1);
  } else {
    int out =
        open(f.Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || dup2(out, 1) < 0) _exit(120);
    close(out);
  }
  if (chdir(f.Path("cont").c_str()) != 0) _exit(120);
  testlib::ResetForTesting();
  testlib::SetExitHandler(nullptr);
  testlib::SetProgramPath(f.Path("jury/SHUNT").c_str());
  testlib::SetFileSystem(&faults);
  testlib::LoadTask();
  const int16_t tests = testlib::TestCount;
  for (int t = 1; t <= tests; ++t)
    if (testlib::NextTest()) shunting::CheckAnswer();
  testlib::Finish();
}

// Runs GradeHere in a child that must exit with status, and gives back its
// standard output.
std::string GradeExpectingExit(const e2e::Fixture& f, FaultFileSystem& faults,
                               int status) {
  EXPECT_EXIT(GradeHere(f, faults), testing::ExitedWithCode(status), "");
  return f.Read("stdout");
}

class IoFailure : public testing::Test {
 protected:
  // The child must work in this test's own directory, so it is forked, not
  // started anew.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(IoFailure, UntouchedRunGradesEveryTest) {
  e2e::Fixture f;
  CorrectTests(f, 20);
  FaultFileSystem none;
  EXPECT_EQ(GradeExpectingExit(f, none, 0), "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), CorrectTestsResult(20));
}

// A failed read of a jury file stops the run with the errno's status
// before any result is written, so the directory stays as it was.
TEST_F(IoFailure, FailedJuryReadStopsTheRun) {
  const struct {
    Op op;
    const char* path;        // a part of the failing file's path
    const char* diagnostic;  // after "Runtime error 162 at "
  } kCases[] = {
      {Op::kRead, "verseny.dat", "reading JURY/verseny.dat"},
      {Op::kClose, "verseny.dat", "closing JURY/verseny.dat"},
      {Op::kRead, "SHUNT.be1", "reading JURY/SHUNT.be1"},
      {Op::kRead, "SHUNT.be3", "reading JURY/SHUNT.be3"},
      {Op::kRead, "jury/SHUNT.ki2", "reading JURY/SHUNT.ki2"},
      {Op::kRead, "SHUNT.st1", "reading SHUNT.st1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.diagnostic);
    e2e::Fixture f;
    const std::vector<std::string> inputs = CorrectTests(f, 3);
    FaultFileSystem faults;
    faults.Fail(c.op, c.path, 1, EIO);
    EXPECT_EQ(GradeExpectingExit(f, faults, 162),
              "Runtime error 162 at " +
                  e2e::ReplaceAll(c.diagnostic, "JURY/", f.Path("jury/")) +
                  "\r\n");
    EXPECT_EQ(f.List("cont"), WithEarlierResult(inputs));
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), kEarlierResult);
  }
}

// The stop's status comes from the errno table; the diagnostic gives it in
// three digits.
TEST_F(IoFailure, StopStatusFollowsErrno) {
  e2e::Fixture f;
  const std::vector<std::string> inputs = CorrectTests(f, 1);
  for (const e2e::ErrnoStatus& c : e2e::kErrnoStatuses) {
    SCOPED_TRACE(strerror(c.err));
    FaultFileSystem faults;
    faults.Fail(Op::kRead, "SHUNT.be1", 1, c.err);
    char code[4];
    snprintf(code, sizeof code, "%03d", c.status);
    EXPECT_EQ(GradeExpectingExit(f, faults, c.status),
              std::string("Runtime error ") + code + " at reading " +
                  f.Path("jury/SHUNT.be1") + "\r\n");
    EXPECT_EQ(f.List("cont"), WithEarlierResult(inputs));
  }
}

// A jury file that may not be opened counts as missing.
TEST_F(IoFailure, FailedJuryOpenIsAMissingFile) {
  e2e::Fixture f;
  CorrectTests(f, 2);
  FaultFileSystem input_faults;
  input_faults.Fail(Op::kOpen, "SHUNT.be2", 1, EACCES);
  EXPECT_EQ(GradeExpectingExit(f, input_faults, 0),
            "Testlib error:Test input not found\r\n");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            CorrectTestsResult(2, {"", "TEST ERROR: Test input not found"}));

  FaultFileSystem list_faults;
  list_faults.Fail(Op::kOpen, "verseny.dat", 1, EACCES);
  EXPECT_EQ(GradeExpectingExit(f, list_faults, 1),
            "verseny.dat file does not exist\r\n");
}

// A contestant's output whose line cannot be read is the contestant's
// failure: the verdict says so and the other tests are graded.
TEST_F(IoFailure, FailedContestantLineReadIsAFormatError) {
  {
    // With "NEM" expected, the first read of the output is the line read.
    e2e::Fixture f;
    CorrectTests(f, 2, /*nem=*/true);
    FaultFileSystem faults;
    faults.FailExactly(Op::kRead, "SHUNT.ki1", 1, EIO);
    EXPECT_EQ(GradeExpectingExit(f, faults, 0), "");
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), CorrectTestsResult(2, {kFormatError}));
  }
  {
    // In a move list the end-of-file test reads first; a first line longer
    // than one read block puts the second read inside the line.
    e2e::Fixture f;
    CorrectTests(f, 2);
    f.Write("cont/SHUNT.ki1",
            "B1" + std::string(300 * 1024, 'x') + "\r\nK1\r\n");
    FaultFileSystem faults;
    faults.FailExactly(Op::kRead, "SHUNT.ki1", 2, EIO);
    EXPECT_EQ(GradeExpectingExit(f, faults, 0), "");
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), CorrectTestsResult(2, {kFormatError}));
  }
}

// The end-of-file test has no verdict of its own: its failure is a stop.
TEST_F(IoFailure, FailedEndOfFileTestStopsTheRun) {
  e2e::Fixture f;
  const std::vector<std::string> inputs = CorrectTests(f, 2);
  FaultFileSystem faults;
  faults.FailExactly(Op::kRead, "SHUNT.ki2", 1, EIO);
  EXPECT_EQ(GradeExpectingExit(f, faults, 162),
            "Runtime error 162 at reading SHUNT.ki2\r\n");
  EXPECT_EQ(f.List("cont"), WithEarlierResult(inputs));
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), kEarlierResult);
}

// A contestant's output can be a sparse file of a terabyte made in one
// call. Its hole holds no line end, so the line skip passes over it instead
// of reading it as zeros: here the third read of the output fails, and it
// is never made.
TEST_F(IoFailure, SparseContestantOutputIsNotReadAsZeros) {
  e2e::Fixture f;
  CorrectTests(f, 1);
  const std::string output = f.Path("cont/SHUNT.ki1");
  f.Write("cont/SHUNT.ki1", "B1x");
  ASSERT_EQ(truncate(output.c_str(), off_t{1} << 40), 0);
  int fd = open(output.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  off_t hole = lseek(fd, 0, SEEK_HOLE);
  close(fd);
  if (hole < 0 || hole >= off_t{1} << 40)
    GTEST_SKIP() << "the test directory's file system shows no holes";
  FaultFileSystem faults;
  faults.FailExactly(Op::kRead, "SHUNT.ki1", 3, EIO);
  EXPECT_EQ(GradeExpectingExit(f, faults, 0), "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            CorrectTestsResult(1, {"HIBA: Hib\xA0s l\x82p\x82s"}));
}

// Started with standard output closed, the program must not let its
// diagnostics reach the next file it opens: the time file is open for
// writing when a test's input turns out to be missing.
TEST_F(IoFailure, ClosedStandardOutputWritesIntoNoFile) {
  e2e::Fixture f;
  const std::vector<std::string> inputs = CorrectTests(f, 2);
  ASSERT_EQ(unlink(f.Path("jury/SHUNT.be2").c_str()), 0);
  FaultFileSystem none;
  EXPECT_EXIT(GradeHere(f, none, Stdout::kClosed), testing::ExitedWithCode(0),
              "");
  EXPECT_EQ(f.Read("cont/SHUNT.st2"), e2e::TimeFile(7));
  EXPECT_EQ(f.Read("cont/SHUNT.st1"), e2e::TimeFile(7));
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            CorrectTestsResult(2, {"", "TEST ERROR: Test input not found"}));
  EXPECT_EQ(f.List("cont"), WithEarlierResult(inputs));
}

}  // namespace
