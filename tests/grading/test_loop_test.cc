// The test loop end to end: each test's preparation, its outcomes and
// their order, the time limit, and which tests reach the check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/verdicts.h"

namespace {

using e2e::Crlf;
using e2e::Fixture;
using e2e::TaskList;
using e2e::TimeFile;

// The four files of one test the contestant got right (cars 3 1 2), with
// suffix s; a file named in skip is left out.
void CorrectTest(Fixture& f, char s, int32_t ticks, int32_t status = 0,
                 const std::string& skip = "") {
  const std::vector<e2e::File> files = {
      {std::string("jury/SHUNT.be") + s, "3\r\n3 1 2\r\n"},
      {std::string("jury/SHUNT.ki") + s, "B1\r\n"},
      {std::string("cont/SHUNT.st") + s, TimeFile(ticks, status)},
      {std::string("cont/SHUNT.ki") + s,
       Crlf({"B1", "B2", "B3", "K2", "K3", "K1"})}};
  for (const e2e::File& file : files)
    if (skip.find(file.path) == std::string::npos)
      f.Write(file.path, file.bytes);
}

// One test for each outcome of preparation. Each test also lacks every
// file checked after the one it fails on, so only the first failure may
// show.
TEST(TestLoop, SixOutcomesInTheirOrder) {
  Fixture f;
  f.Write("jury/verseny.dat", TaskList("SHUNT", "5", 6));
  f.Write("cont/SHUNT.exe", "");
  CorrectTest(f, '1', 12, 0,
              "cont/SHUNT.st1 cont/SHUNT.ki1 jury/SHUNT.be1 jury/SHUNT.ki1");
  CorrectTest(f, '2', 200, 0, "cont/SHUNT.ki2 jury/SHUNT.be2 jury/SHUNT.ki2");
  CorrectTest(f, '3', 13, 0, "cont/SHUNT.ki3 jury/SHUNT.be3 jury/SHUNT.ki3");
  CorrectTest(f, '4', 14, 0, "jury/SHUNT.be4 jury/SHUNT.ki4");
  CorrectTest(f, '5', 15, 0, "jury/SHUNT.ki5");
  CorrectTest(f, '6', 16);
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Testlib error: Time file not found\r\n"
            "Testlib error:Test input not found\r\n"
            "Testlib error:Test outpout not found\r\n");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            e2e::OneRowResult({{"TEST ERROR: Time file not found", -1},
                               {verdicts::kTimeLimit, 200},
                               {verdicts::kNoOutput, 13},
                               {"TEST ERROR: Test input not found", 14},
                               {"TEST ERROR: Test output not found", 15},
                               {"HELYES", 16}}));
}

// The run time is recorded before the limit is applied; a negative status
// records 999 while the ticks still decide the limit.
TEST(TestLoop, TimeLimit) {
  const struct {
    int32_t ticks;
    int32_t status;
    const char* limit;
    const char* run_time;
    bool within;
  } kCases[] = {
      {91, 0, "5", "91", true},  // exactly 5 seconds
      {92, 0, "5", "92", false},
      {10, -1, "1", "999", true},  // 0.55 seconds
      {18, -1, "1", "999", true},
      {19, -1, "1", "999", false},  // 1.04 seconds
      {45, 0, "2.5", "45", true},
      {46, 0, "2.5", "46", false},
      {0, 0, "0", "0", true},
      {1, 0, "0", "1", false},
      {-5, 0, "0", "-5", true},
      {1000, 7, "100", "1000", true},  // a positive status means nothing
      {2147483647, 0, "5", "2147483647", false},
      {INT32_MIN, INT32_MIN, "5", "999", true},
      {5, 0, "-1", "5", false},
  };
  for (const auto& c : kCases) {
    Fixture f;
    f.Write("jury/verseny.dat", TaskList("SHUNT", c.limit, 1));
    f.Write("cont/SHUNT.exe", "");
    CorrectTest(f, '1', c.ticks, c.status);
    e2e::Run run = f.Grade();
    std::string what = std::to_string(c.ticks) + " ticks, status " +
                       std::to_string(c.status) + ", limit " + c.limit;
    EXPECT_EQ(run.status, 0) << what;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"),
              (c.within ? "  1\r\n 1.1 HELYES\r\n"
                        : "  0\r\n 1.1 " + std::string(verdicts::kTimeLimit) +
                              "\r\n") +
                  c.run_time + " \r\n")
        << what;
  }
}

// Tests 10 to 20 are named by letters: 10 is a, 20 is k.
TEST(TestLoop, SuffixesOfTwoDigitTests) {
  Fixture f;
  f.Write("jury/verseny.dat", TaskList("SHUNT", "5", 20));
  f.Write("cont/SHUNT.exe", "");
  CorrectTest(f, '9', 9);
  CorrectTest(f, 'a', 10);
  CorrectTest(f, 'k', 20);
  // Names a decimal suffix would use: never looked at.
  f.Write("cont/SHUNT.st10", TimeFile(1));
  f.Write("cont/SHUNT.st20", TimeFile(1));
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  std::string out;
  std::vector<e2e::Graded> graded;
  for (int t = 1; t <= 20; ++t) {
    bool present = t == 9 || t == 10 || t == 20;
    if (!present) out += "Testlib error: Time file not found\r\n";
    graded.push_back(present
                         ? e2e::Graded{"HELYES", t}
                         : e2e::Graded{"TEST ERROR: Time file not found", -1});
  }
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), e2e::OneRowResult(graded));
}

// A test that fails preparation does not hold up the others: tests 1 and 3
// reach the check, which judges each on its own files.
TEST(TestLoop, OnlyTheSecondOutputMissing) {
  Fixture f;
  f.Write("jury/verseny.dat", TaskList("SHUNT", "5", 3));
  f.Write("cont/SHUNT.exe", "");
  CorrectTest(f, '1', 11);
  CorrectTest(f, '2', 12, 0, "cont/SHUNT.ki2");
  CorrectTest(f, '3', 13);
  f.Write("cont/SHUNT.ki3", Crlf({"B1", "K1", "B1", "K1"}));  // 3 then 1
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            e2e::OneRowResult({{"HELYES", 11},
                               {verdicts::kNoOutput, 12},
                               {verdicts::kOrderError, 13}}));
}

// A time file too short for its two numbers stops the run before any
// result is written; bytes after the first 8 are ignored.
TEST(TestLoop, TimeFileLength) {
  const struct {
    char test;  // the test with the odd time file
    std::string bytes;
    int status;
  } kCases[] = {
      {'1', TimeFile(12).substr(0, 6), 100},
      {'2', "", 100},
      {'2', TimeFile(12).substr(0, 7), 100},
      {'1', TimeFile(12) + "rest", 0},
  };
  for (const auto& c : kCases) {
    Fixture f;
    f.Write("jury/verseny.dat", TaskList("SHUNT", "5", 2));
    f.Write("cont/SHUNT.exe", "");
    f.Write("cont/SHUNT.grd", "old\r\n");
    CorrectTest(f, '1', 12);
    CorrectTest(f, '2', 12);
    f.Write(std::string("cont/SHUNT.st") + c.test, c.bytes);
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, c.status) << c.bytes.size() << " bytes";
    if (c.status == 0) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(f.Read("cont/SHUNT.grd"),
                "  1  1\r\n 1.1 HELYES\r\n 2.1 HELYES\r\n12 12 \r\n");
      continue;
    }
    EXPECT_EQ(run.out, std::string("Runtime error 100 at reading SHUNT.st") +
                           c.test + "\r\n");
    // The run ended before its result file: the old one is as it was.
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), "old\r\n");
  }
}

// The per-test files are the entry's spelling, found ignoring case, as
// are the task list and the program file.
TEST(TestLoop, FilesOfALowerCaseTask) {
  Fixture f;
  f.Write("jury/Verseny.DAT", TaskList("shunt", "5", 1));
  f.Write("cont/Shunt.Exe", "");
  f.Write({{"jury/SHUNT.BE1", "3\r\n3 1 2\r\n"},
           {"jury/Shunt.ki1", "B1\r\n"},
           {"cont/SHUNT.ST1", TimeFile(12)},
           {"cont/shunt.KI1", Crlf({"B1", "B2", "B3", "K2", "K3", "K1"})}});
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/shunt.grd"), "  1\r\n 1.1 HELYES\r\n12 \r\n");
}

}  // namespace
