// Which failed opens mean "not there" (a message for the test) and which
// are the grader's own trouble (an I/O-error stop with its status), and the
// statuses of a failed time-file read. Faults are injected under the
// library in a forked child that ends through the real exit.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/contests.h"
#include "tests/support/e2e.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/processes.h"
#include "tests/support/verdicts.h"

namespace {

using testlib::FaultFileSystem;
using Op = FaultFileSystem::Op;

struct Grading {
  processes::Outcome run;
  std::vector<std::string> names;  // left in cont/
  std::string result;              // cont/SHUNT.grd
};

// Grades a two-test contest, every answer right, with an earlier result in
// cont/, on faults.
Grading GradeOn(FaultFileSystem& faults) {
  e2e::Fixture f;
  contests::LayOut(f, 2);
  f.Write("cont/SHUNT.grd", contests::kOldResult);
  Grading g;
  g.run = processes::GradeInChild(f.Path("jury/SHUNT"), f.Path("cont"), faults,
                                  f.Path("stdout"));
  g.names = f.List("cont");
  g.result = f.Read("cont/SHUNT.grd");
  // The paths the program names, without this fixture's root.
  g.run.out = e2e::ReplaceAll(g.run.out, f.root() + "/", "");
  return g;
}

std::string Code(int status) {
  char code[4];
  snprintf(code, sizeof code, "%03d", status);
  return code;
}

// The contestant's files and the jury's, and how the program names each.
struct Target {
  const char* file;   // what the fault matches
  bool exact;         // a bare name: matched whole
  const char* named;  // in the diagnostic
};
constexpr Target kTargets[] = {
    {"verseny.dat", false, "jury/verseny.dat"},
    {"SHUNT.exe", true, "SHUNT.exe"},
    {"SHUNT.st2", true, "SHUNT.st2"},
    {"SHUNT.ki2", true, "SHUNT.ki2"},
    {"jury/SHUNT.be2", false, "jury/SHUNT.be2"},
    {"jury/SHUNT.ki2", false, "jury/SHUNT.ki2"},
};

// An open that fails for want of descriptors or memory, a device failure
// or a name the file system refuses is the grader's failure: the run stops
// with its status and leaves the directory as it was. Before, it was a
// missing file: "Nincs output állomány" and the like, exit status 0.
TEST(OpenFailures, GradersOwnFailureStopsTheRun) {
  const e2e::ErrnoStatus kErrnos[] = {
      {EIO, 162}, {ENOMEM, 162}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
  };
  for (const Target& t : kTargets) {
    for (const e2e::ErrnoStatus& e : kErrnos) {
      SCOPED_TRACE(std::string(t.file) + ": " + strerror(e.err));
      FaultFileSystem faults;
      if (t.exact)
        faults.FailExactly(Op::kOpen, t.file, 1, e.err);
      else
        faults.Fail(Op::kOpen, t.file, 1, e.err);
      Grading g = GradeOn(faults);
      EXPECT_EQ(g.run.status, e.status);
      EXPECT_EQ(g.run.out, "Runtime error " + Code(e.status) + " at opening " +
                               t.named + "\r\n");
      EXPECT_EQ(g.result, contests::kOldResult);
    }
  }
}

// The failures that mean the file is not there for the run: a message (or,
// for the task list, exit status 1), and the rest is graded. A program
// file that is running (ETXTBSY) was handed in.
TEST(OpenFailures, MissingRefusedOrBusyFileIsNotThere) {
  const int kNotThere[] = {ENOENT, ENOTDIR, ELOOP,  EACCES, EPERM,  EROFS,
                           EISDIR, ENXIO,   ENODEV, EAGAIN, ETXTBSY};
  const std::string no_exe =
      "  0  0\r\n 1.1 HIBA: nincs EXE \xE1llom\xE1ny!\r\n 2.1 \r\n-1 -1 \r\n";
  for (int err : kNotThere) {
    SCOPED_TRACE(strerror(err));
    {
      FaultFileSystem faults;
      faults.FailExactly(Op::kOpen, "SHUNT.ki2", 1, err);
      Grading g = GradeOn(faults);
      EXPECT_EQ(g.run.status, 0);
      EXPECT_EQ(g.run.out, "");
      EXPECT_EQ(g.result, contests::Result({"", verdicts::kNoOutput}));
    }
    {
      FaultFileSystem faults;
      faults.FailExactly(Op::kOpen, "SHUNT.st2", 1, err);
      Grading g = GradeOn(faults);
      EXPECT_EQ(g.run.status, 0);
      EXPECT_EQ(g.run.out, "Testlib error: Time file not found\r\n");
      EXPECT_EQ(g.result,
                e2e::OneRowResult(
                    {{"HELYES", 7}, {"TEST ERROR: Time file not found", -1}}));
    }
    {
      FaultFileSystem faults;
      faults.FailExactly(Op::kOpen, "SHUNT.exe", 1, err);
      Grading g = GradeOn(faults);
      EXPECT_EQ(g.run.status, 0);
      EXPECT_EQ(g.run.out, "");
      EXPECT_EQ(g.result, err == ETXTBSY ? contests::AllRight(2) : no_exe);
    }
    {
      FaultFileSystem faults;
      faults.Fail(Op::kOpen, "verseny.dat", 1, err);
      Grading g = GradeOn(faults);
      EXPECT_EQ(g.run.status, 1);
      EXPECT_EQ(g.run.out, "verseny.dat file does not exist\r\n");
      EXPECT_EQ(g.result, contests::kOldResult);
    }
  }
}

// A time file that opens but cannot be read stops the run with the
// errno's status, whatever the errno: the 8 bytes decide the verdict.
TEST(OpenFailures, FailedTimeFileReadStopsWithItsStatus) {
  for (const e2e::ErrnoStatus& e : e2e::kErrnoStatuses) {
    SCOPED_TRACE(strerror(e.err));
    FaultFileSystem faults;
    faults.FailExactly(Op::kRead, "SHUNT.st2", 1, e.err);
    Grading g = GradeOn(faults);
    EXPECT_EQ(g.run.status, e.status);
    EXPECT_EQ(g.run.out,
              "Runtime error " + Code(e.status) + " at reading SHUNT.st2\r\n");
    EXPECT_EQ(g.result, contests::kOldResult);
  }
}

}  // namespace
