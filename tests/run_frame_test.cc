// The run frame end to end: which task a run grades, what the task list
// decides, the program-file check, and the result file's layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "grading/task_record.h"
#include "grading/testlib.h"
#include "tests/e2e.h"
#include "tests/verdicts.h"

namespace {

using e2e::Crlf;
using e2e::Fixture;
using e2e::TaskList;
using e2e::TimeFile;

// Two tests a contestant got right, in 12 and 40 ticks (0.66 and 2.2
// seconds), every file spelled in upper case.
void TwoCorrectTests(Fixture& f) {
  f.Write({{"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
           {"jury/SHUNT.ki1", "B1\r\n"},
           {"jury/SHUNT.be2", "2\r\n2 1\r\n"},
           {"jury/SHUNT.ki2", "B1\r\n"},
           {"cont/SHUNT.exe", ""},
           {"cont/SHUNT.st1", TimeFile(12)},
           {"cont/SHUNT.st2", TimeFile(40)},
           {"cont/SHUNT.ki1", Crlf({"B1", "B2", "B3", "K2", "K3", "K1"})},
           {"cont/SHUNT.ki2", Crlf({"B1", "B2", "K2", "K1"})}});
}

const std::vector<std::string> kContestantFiles = {
    "SHUNT.exe", "SHUNT.ki1", "SHUNT.ki2", "SHUNT.st1", "SHUNT.st2"};

// A task list that says it has count entries, followed by the entries of
// lists (each a task list of one entry) in order.
std::string Entries(int count, const std::vector<std::string>& lists) {
  std::string text = std::to_string(count) + "\r\n";
  for (const std::string& list : lists)
    text += list.substr(list.find("\r\n") + 2);
  return text;
}

// The contestant's directory after a run that wrote result.
std::vector<std::string> ContestantFilesAnd(const std::string& result) {
  std::vector<std::string> names = kContestantFiles;
  names.push_back(result);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RunFrame, MissingTaskList) {
  for (bool as_directory : {false, true}) {
    Fixture f;
    TwoCorrectTests(f);
    if (as_directory) f.MakeDir("jury/verseny.dat");
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 1) << as_directory;
    EXPECT_EQ(run.out, "verseny.dat file does not exist\r\n");
    EXPECT_EQ(f.List("cont"), kContestantFiles);
  }
}

TEST(RunFrame, MissingProgramFile) {
  const struct {
    const char* what;
    std::string task_list;
    std::string result;
  } kCases[] = {
      {"one test", TaskList("SHUNT", "5", 1),
       "  0\r\n 1.1 " + std::string(verdicts::kNoExe) + "\r\n-1 \r\n"},
      // The tests are never prepared: their files stay unread and every
      // other row stays empty.
      {"two tests, two rows", TaskList("SHUNT", "5", 2, 2),
       "  0  0\r\n  0  0\r\n 1.1 " + std::string(verdicts::kNoExe) +
           "\r\n 1.2 \r\n 2.1 \r\n 2.2 \r\n-1 -1 \r\n"},
      {"no matching entry", TaskList("OTHER", "5", 2), "\r\n"},
      // Run times are set row by row, so with no row they keep their 0.
      {"row count 0", TaskList("SHUNT", "5", 2, 0), "0 0 \r\n"},
  };
  for (const auto& c : kCases) {
    Fixture f;
    TwoCorrectTests(f);
    f.Write("jury/verseny.dat", c.task_list);
    ASSERT_EQ(unlink(f.Path("cont/SHUNT.exe").c_str()), 0);
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), c.result) << c.what;
  }
}

// The program file is found ignoring letter case, like every file.
TEST(RunFrame, ProgramFileInAnotherCase) {
  Fixture f;
  TwoCorrectTests(f);
  f.Write("jury/verseny.dat", TaskList("SHUNT", "5", 2));
  ASSERT_EQ(rename(f.Path("cont/SHUNT.exe").c_str(),
                   f.Path("cont/shunt.EXE").c_str()),
            0);
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            "  1  1\r\n 1.1 HELYES\r\n 2.1 HELYES\r\n12 40 \r\n");
}

// What the task list decides, entry by entry. The contestant's files are
// those of TwoCorrectTests; the result file's name follows the matching
// entry's spelling.
TEST(RunFrame, TaskListEntries) {
  const std::string both_right =
      "  1  1\r\n 1.1 HELYES\r\n 2.1 HELYES\r\n12 40 \r\n";
  const std::string first_right = "  1\r\n 1.1 HELYES\r\n12 \r\n";
  const std::string second_too_slow = "  1  0\r\n 1.1 HELYES\r\n 2.1 " +
                                      std::string(verdicts::kTimeLimit) +
                                      "\r\n12 40 \r\n";
  const struct {
    const char* what;
    std::string task_list;
    std::string result_name;
    std::string result;
  } kCases[] = {
      {"one entry", TaskList("SHUNT", "5", 2), "SHUNT.grd", both_right},
      {"no matching entry", TaskList("OTHER", "5", 2), "SHUNT.grd", "\r\n"},
      {"entry count 0", "0\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 1\r\n", "SHUNT.grd",
       "\r\n"},
      {"no test, two rows", "1\r\nSHUNT\r\n5\r\n0\r\n2\r\n\r\n\r\n",
       "SHUNT.grd", "\r\n\r\n\r\n"},
      {"negative test count", "1\r\nSHUNT\r\n5\r\n-1\r\n1\r\n\r\n", "SHUNT.grd",
       "\r\n\r\n"},
      {"counts keep their low 16 bits",
       "65537\r\nSHUNT\r\n5\r\n65538\r\n1\r\n1 1\r\n", "SHUNT.grd", both_right},
      {"row count 0: tests still run", "1\r\nSHUNT\r\n5\r\n2\r\n0\r\n",
       "SHUNT.grd", "12 40 \r\n"},
      {"trailing space does not match", TaskList("SHUNT ", "5", 2), "SHUNT.grd",
       "\r\n"},
      {"lower-case match names the files", TaskList("shunt", "5", 2),
       "shunt.grd", both_right},
      {"upper-case match is replaced by a later one",
       Entries(2, {TaskList("SHUNT", "5", 1), TaskList("SHUNT", "1", 2)}),
       "SHUNT.grd", second_too_slow},
      {"lower-case match keeps a later one out",
       Entries(2, {TaskList("shunt", "5", 1), TaskList("SHUNT", "1", 2)}),
       "shunt.grd", first_right},
      {"mixed-case match keeps a later one out",
       Entries(2, {TaskList("Shunt", "5", 1), TaskList("shunt", "1", 2)}),
       "Shunt.grd", first_right},
      {"a later lower-case entry replaces an upper-case one",
       Entries(2, {TaskList("SHUNT", "5", 1), TaskList("shunt", "1", 2)}),
       "shunt.grd", second_too_slow},
      {"numbers over lines, hex, text after numbers",
       "\r\n$2 entries\r\nOTHER\r\n  9.5 s\r\n$3\r\n2\r\n1\r\n2\r\n3 4\r\n"
       "5 6\r\n7\r\nSHUNT\r\n5. seconds\r\n$02 tests\r\n\r\n1\r\n1\r\n1\r\n",
       "SHUNT.grd", both_right},
      {"a thrown-away entry with more than 20 tests and 5 rows",
       Entries(2, {TaskList("OTHER", "1", 30, 7), TaskList("SHUNT", "5", 2)}),
       "SHUNT.grd", both_right},
      {"a thrown-away entry with huge counts at the end",
       Entries(2, {TaskList("SHUNT", "5", 2)}) +
           "OTHER\r\n1\r\n32767\r\n32767\r\n1 2 3\r\n",
       "SHUNT.grd", both_right},
      {"ends after the rows' first value", "1\r\nSHUNT\r\n5\r\n2\r\n1\r\n1",
       "SHUNT.grd", both_right},
      {"ends before the row count", "1\r\nSHUNT\r\n5\r\n2", "SHUNT.grd",
       "12 40 \r\n"},
      {"ends after the task name", "1\r\nSHUNT\r\n", "SHUNT.grd", "\r\n"},
      {"more entries counted than written",
       Entries(3, {TaskList("SHUNT", "5", 2)}), "SHUNT.grd", both_right},
  };
  for (const auto& c : kCases) {
    Fixture f;
    TwoCorrectTests(f);
    f.Write("jury/verseny.dat", c.task_list);
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(f.List("cont"), ContestantFilesAnd(c.result_name)) << c.what;
    EXPECT_EQ(f.Read("cont/" + c.result_name), c.result) << c.what;
  }
}

TEST(RunFrame, NumberThatDoesNotConvert) {
  const char* kTaskLists[] = {
      "1a\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 1\r\n",
      "1\r\nSHUNT\r\nfive\r\n2\r\n1\r\n1 1\r\n",
      "1\r\nSHUNT\r\n$5\r\n2\r\n1\r\n1 1\r\n",
      "1\r\nSHUNT\r\n5\r\n2.0\r\n1\r\n1 1\r\n",
      "1\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 one\r\n",
      "1\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 99999999999\r\n",
      // A thrown-away entry is converted all the same.
      "2\r\nOTHER\r\n5\r\n1\r\n1\r\nx\r\nSHUNT\r\n5\r\n2\r\n1\r\n1 1\r\n",
  };
  for (const char* list : kTaskLists) {
    Fixture f;
    TwoCorrectTests(f);
    f.Write("jury/verseny.dat", list);
    f.Write("cont/SHUNT.grd", "old\r\n");
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 106) << list;
    EXPECT_EQ(run.out, "Runtime error 106 at reading " +
                           f.Path("jury/verseny.dat") + "\r\n")
        << list;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), "old\r\n") << list;
    EXPECT_EQ(f.List("cont"), ContestantFilesAnd("SHUNT.grd")) << list;
  }
}

TEST(RunFrame, TooManyTestsOrRows) {
  const struct {
    std::string task_list;
    std::string out;
  } kCases[] = {
      {TaskList("SHUNT", "5", 21),
       "Testlib error: verseny.dat lists more than 20 tests\r\n"},
      {TaskList("SHUNT", "5", 2, 6),
       "Testlib error: verseny.dat lists more than 5 rows\r\n"},
      {TaskList("shunt", "5", 32767, 1),
       "Testlib error: verseny.dat lists more than 20 tests\r\n"},
      // An upper-case match that a later entry would replace.
      {Entries(2, {TaskList("SHUNT", "5", 2), TaskList("SHUNT", "5", 2, 6)}),
       "Testlib error: verseny.dat lists more than 5 rows\r\n"},
  };
  for (const auto& c : kCases) {
    Fixture f;
    TwoCorrectTests(f);
    f.Write("jury/verseny.dat", c.task_list);
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 1) << c.task_list;
    EXPECT_EQ(run.out, c.out) << c.task_list;
    EXPECT_EQ(f.List("cont"), kContestantFiles) << c.task_list;
  }
}

// The largest task fits: 20 tests of 5 rows, all unscored here since the
// program file is missing.
TEST(RunFrame, TwentyTestsOfFiveRows) {
  Fixture f;
  f.Write("jury/verseny.dat", TaskList("SHUNT", "5", 20, 5));
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  std::string want;
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 20; ++j) want += "  0";
    want += "\r\n";
  }
  for (int j = 1; j <= 20; ++j) {
    for (int i = 1; i <= 5; ++i) {
      want += (j < 10 ? " " : "") + std::to_string(j) + "." +
              std::to_string(i) + " ";
      if (i == 1 && j == 1) want += verdicts::kNoExe;
      want += "\r\n";
    }
  }
  for (int j = 1; j <= 20; ++j) want += "-1 ";
  want += "\r\n";
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), want);
}

// Verdicts the shunting check never gives, set through the library's own
// calls: negative and wide points, long messages, rows beyond the task's,
// raw bytes, and the message line of a two-digit test.
TEST(RunFrame, ResultFileLayout) {
  Fixture f;
  f.Write("jury/verseny.dat", TaskList("SHUNT", "10", 10));
  f.Write("cont/SHUNT.exe", "");
  for (int t = 1; t <= 10; ++t) {
    std::string s(1, "123456789a"[t - 1]);
    f.Write({{"jury/SHUNT.be" + s, "0\r\n"},
             {"jury/SHUNT.ki" + s, "\r\n"},
             {"cont/SHUNT.ki" + s, ""},
             {"cont/SHUNT.st" + s, TimeFile(t * 10, t == 5 ? -1 : 0)}});
  }
  const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
  e2e::Run run = f.GradeInProcess([&hundred] {
    switch (testlib::CurrentTest) {
      case 1:
        testlib::SetPoints(1, -5);
        testlib::SetMessage(1, hundred);
        break;
      case 2:
        testlib::SetPoints(1, 1234);
        testlib::SetMessage(1, std::string(80, 'c'));
        // Row 2 is beyond the task's rows: kept, never written.
        testlib::SetPoints(2, 7);
        testlib::SetMessage(2, "beyond");
        break;
      case 3:
        testlib::SetMessage(1, "\xE1\xA0\x82\xFB\r\n\x1A");
        break;
      case 10:
        testlib::SetPoints(1, 1);
        testlib::SetMessage(1, "ten");
        break;
    }
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            " -51234  0  0  0  0  0  0  0  1\r\n"
            " 1.1 " +
                hundred.substr(0, 80) +
                "\r\n"
                " 2.1 " +
                std::string(80, 'c') +
                "\r\n"
                " 3.1 \xE1\xA0\x82\xFB\r\n\x1A\r\n"
                " 4.1 \r\n 5.1 \r\n 6.1 \r\n 7.1 \r\n 8.1 \r\n 9.1 \r\n"
                "10.1 ten\r\n"
                "10 20 30 40 999 60 70 80 90 100 \r\n");
}

}  // namespace
