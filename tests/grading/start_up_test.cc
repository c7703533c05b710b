// Start-up end to end: which task a run grades, found from the name the
// program was started by; where its directory is; a missing task list; and
// the program-file check.
#include "grading/start_up.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/layouts.h"
#include "tests/support/verdicts.h"

namespace {

using e2e::Fixture;
using e2e::kOneCorrectResult;
using e2e::kTwoCorrectTestsFiles;
using e2e::OneCorrectTest;
using e2e::TaskList;
using e2e::TwoCorrectTests;

// The task's name comes from the name the program was started by (the
// link), not from the file it runs; an extension is dropped only when it is
// a "." and three bytes.
TEST(StartUp, TaskNameFromProgramName) {
  // The longest name whose result file a directory can hold.
  const std::string longest(251, 'a');
  const struct {
    std::string link;
    std::string task;
  } kCases[] = {
      {"shunt", "SHUNT"},
      {"SHUNT.EXE", "SHUNT"},
      {"shunt.exe", "SHUNT"},
      {"Shunt.tar", "SHUNT"},
      {"shunt.x", "SHUNT.X"},
      {"shunt.ab", "SHUNT.AB"},
      {"shunt.e.x", "SHUNT"},
      {"x.shunt", "X.SHUNT"},
      {"ab\\cd.exe", "AB\\CD"},  // "\" is a byte of the name, no separator
      {"sh\xE1nt", "SH\xE1NT"},  // only ASCII letters change case
      {longest, std::string(251, 'A')},
  };
  for (const auto& c : kCases) {
    Fixture f;
    OneCorrectTest(f, c.task);
    e2e::Run run = f.Grade(c.link);
    EXPECT_EQ(run.status, 0) << c.link;
    EXPECT_EQ(run.out, "") << c.link;
    EXPECT_EQ(f.Read("cont/" + c.task + ".grd"), kOneCorrectResult) << c.link;
  }
}

// However argv[0] names the program, its directory is where the task list
// and the jury's files are found.
TEST(StartUp, ProgramStartedThroughPathOrRelativePath) {
  const struct {
    const char* argv0;
    const char* path;  // PATH, with @ for the fixture's root
  } kCases[] = {
      {"shunt", "@/jury"},
      {"shunt", "@/nowhere:@/jury"},
      {"../jury/shunt", ""},
      {"shunt", "../jury"},  // a relative element, from the current directory
  };
  for (const auto& c : kCases) {
    Fixture f;
    OneCorrectTest(f);
    f.Symlink(SHUNT_BINARY, "jury/shunt");
    std::string path = e2e::ReplaceAll(c.path, "@", f.root());
    e2e::Run run = f.Exec(c.argv0, f.Path("jury/shunt"), "cont", path);
    EXPECT_EQ(run.status, 0) << c.argv0 << " " << path;
    EXPECT_EQ(run.out, "") << c.argv0 << " " << path;
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), kOneCorrectResult)
        << c.argv0 << " " << path;
  }
}

TEST(StartUp, MissingTaskList) {
  for (bool as_directory : {false, true}) {
    Fixture f;
    TwoCorrectTests(f);
    if (as_directory) f.MakeDir("jury/verseny.dat");
    e2e::Run run = f.Grade();
    EXPECT_EQ(run.status, 1) << as_directory;
    EXPECT_EQ(run.out, "verseny.dat file does not exist\r\n");
    EXPECT_EQ(f.List("cont"), kTwoCorrectTestsFiles);
  }
}

TEST(StartUp, MissingProgramFile) {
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
TEST(StartUp, ProgramFileInAnotherCase) {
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

}  // namespace
