// The jury's files at the edges of the reader: data after a hole in a
// sparse test input, files whose file system reports no size, reads that
// fail, number tokens of exactly the longest length and exponent, and the
// largest task list entry by one count but not the other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/contests.h"
#include "tests/support/e2e.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/processes.h"
#include "tests/support/verdicts.h"

namespace {

// A test input whose train lies after a hole of a megabyte (never written,
// reads as zeros): the hole is passed over as blanks, and the cars are the
// data after it. Read as zeros, 3 1 2 would be 0 0 0, and moves that send
// the 1 out after the 3 would be judged right.
TEST(JuryFileReading, TrainAfterAHoleInASparseInput) {
  e2e::Fixture f;
  contests::LayOut(f, 1);
  const std::string input = f.Path("jury/SHUNT.be1");
  f.Write("jury/SHUNT.be1", "3\r\n");
  const std::string cars = "3 1 2\r\n";
  const off_t at = off_t{1} << 20;
  int fd = open(input.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, cars.data(), cars.size(), at),
            static_cast<ssize_t>(cars.size()));
  off_t hole = lseek(fd, 0, SEEK_HOLE);
  close(fd);
  if (hole < 0 || hole >= at)
    GTEST_SKIP() << "the test directory's file system shows no holes";
  // Three cars onto track 1, then out in the order they came: 3, 1, 2.
  f.Write("cont/SHUNT.ki1", e2e::Crlf({"B1", "B1", "B1", "K1", "K1", "K1"}));
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            contests::Result({"HIBA: Sorrendi hiba"}));
}

// A jury file on a file system that reports a size of 0 for a file that
// holds data (procfs, some FUSE file systems) is read to its end: here the
// file is /proc/self/environ, linked into the grading directory, and the
// program's environment is the file's text. Before, each read as empty:
// a task list of no task, an empty train, an expected output that is not
// "NEM".
TEST(JuryFileReading, FileThatReportsNoSizeIsReadToItsEnd) {
  const struct {
    const char* file;
    std::string text;
    const char* answer;  // the contestant's, "" for the right moves
  } kCases[] = {
      {"jury/verseny.dat", "1\r\nSHUNT\r\n5\r\n1\r\n1\r\n0\r\n", ""},
      {"jury/SHUNT.be1", "3\r\n3 1 2\r\n", ""},
      {"jury/SHUNT.ki1", "NEM\r\n", "NEM\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    e2e::Fixture f;
    contests::LayOut(f, 1);
    const std::string program = contests::InstallProgram(f);
    f.Symlink("/proc/self/environ", c.file);
    if (*c.answer != '\0') f.Write("cont/SHUNT.ki1", c.answer);
    processes::Options options;
    options.stdout_path = f.Path("stdout");
    options.environment = std::vector<std::string>{c.text};
    processes::Outcome run =
        processes::Run(program, program, f.Path("cont"), options);
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::AllRight(1));
  }
}

// The same from under the library, where the file system reports 0 bytes
// for a file: a jury file is read whole, and a jury file whose read fails
// stops the run (before, it was never read, so its failure was no stop);
// a contestant's output is still read only up to the size it had when it
// was opened, so it reads as empty.
TEST(JuryFileReading, SizeReportedAsZero) {
  const struct {
    const char* what;
    const char* file;  // in the fixture; the reported path is its end
    bool contestant;
    bool read_fails;
    int status;
    const char* message;  // row 1 of test 1; nullptr: a stop, no result
  } kCases[] = {
      {"task list", "jury/verseny.dat", false, false, 0, verdicts::kCorrect},
      {"test input", "jury/SHUNT.be1", false, false, 0, verdicts::kCorrect},
      {"expected output", "jury/SHUNT.ki1", false, false, 0,
       verdicts::kCorrect},
      {"contestant output", "cont/SHUNT.ki1", true, false, 0,
       verdicts::kIncomplete},
      {"failing task list", "jury/verseny.dat", false, true, 162, nullptr},
      {"failing test input", "jury/SHUNT.be1", false, true, 162, nullptr},
      {"failing expected output", "jury/SHUNT.ki1", false, true, 162, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    e2e::Fixture f;
    const std::vector<std::string> names = contests::LayOut(f, 1);
    testlib::FaultFileSystem faults;
    // A contestant's file is opened by its bare name, which the jury's
    // path ends with too.
    const std::string path =
        c.contestant ? std::string(c.file + 5) : "/" + std::string(c.file);
    faults.ReportSize(path, 0, /*exact=*/c.contestant);
    if (c.read_fails)
      faults.Fail(testlib::FaultFileSystem::Op::kRead, path, 1, EIO);
    e2e::Run run = f.GradeInProcess(nullptr, &faults);
    EXPECT_EQ(run.status, c.status);
    if (c.message == nullptr) {
      EXPECT_EQ(run.out,
                "Runtime error 162 at reading " + f.Path(c.file) + "\r\n");
      EXPECT_EQ(contests::Names(f.Path("cont")), names);
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::Result({c.message}));
    }
  }
}

// The time limit's token: 64 bytes are read whole, a 65th is left for the
// line skip; an exponent of 63 (either sign) converts, one of 64 stops the
// run with 106 even where the value itself would fit.
TEST(JuryFileReading, LongestRealTokenAndExponent) {
  const std::string tiny = "." + std::string(39, '0') + "1";  // 1e-40
  const struct {
    std::string limit;
    int status;
    const char* message;  // nullptr: a stop
  } kCases[] = {
      {std::string(63, '0') + "5", 0, "HELYES"},  // 64 bytes: 5 seconds
      {std::string(64, '0') + "5", 0,             // 0, then "5" skipped
       "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s"},
      {tiny + "E63", 0, "HELYES"},   // 1e23 seconds
      {tiny + "E64", 106, nullptr},  // 1e24, but the exponent is 64
      {"5E-63", 0, "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s"},  // below the
                                                            // smallest: 0
      {"5E-64", 106, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.limit);
    e2e::Fixture f;
    contests::LayOut(f, 1);
    f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", c.limit, 1));
    f.Write("cont/SHUNT.st1", e2e::TimeFile(91));  // exactly 5 seconds
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, c.status);
    if (c.message == nullptr) {
      EXPECT_EQ(run.out, "Runtime error 106 at reading " +
                             f.Path("jury/verseny.dat") + "\r\n");
      EXPECT_FALSE(f.Exists("cont/SHUNT.grd"));
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(f.Read("cont/SHUNT.grd"), e2e::OneRowResult({{c.message, 91}}));
    }
  }
}

// The matching entry has as many tests as fit and one row too many: the
// message names the rows.
TEST(JuryFileReading, TwentyTestsAndSixRows) {
  e2e::Fixture f;
  const std::vector<std::string> names = contests::LayOut(f, 1);
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 20, 6));
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Testlib error: verseny.dat lists more than 5 rows\r\n");
  EXPECT_EQ(f.List("cont"), names);
}

}  // namespace
