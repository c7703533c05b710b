// The runner's hints on a jury directory it cannot use: each names the task
// the jury has to fix, with paths as the jury typed them (one "/" between a
// directory and a name, whether the directory was given with a final "/"
// or not). Exit status 1, nothing written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_writes.h"
#include "runner/sandbox.h"
#include "tests/support/e2e.h"

namespace {

// Two entries, as the grading program reads them: name, time limit, test
// count, row count and one row of values.
const char kTwoTasks[] =
    "2\r\nTOLAT\r\n1\r\n1\r\n1\r\n1\r\nSHUNT\r\n1\r\n1\r\n1\r\n1\r\n";

TEST(JuryHintTest, HintsNameTheTaskAndWellFormedPaths) {
  if (common::FindOnPath("bwrap").empty())
    GTEST_SKIP() << "bubblewrap (bwrap) is not installed";
  struct Case {
    std::string what;
    std::string task_list;
    bool linked;  // the grading program linked as jury/TOLAT
    std::string jury;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"one task, no link", e2e::TaskList("TOLAT", "1", 1), false, "jury/",
       "shunt-run: jury/: no grading program for task TOLAT of verseny.dat; "
       "link it there under the task's name (ln -s /path/to/its-grader "
       "jury/TOLAT) or give --task TOLAT\n"},
      {"two tasks, no link", kTwoTasks, false, "jury",
       "shunt-run: jury: no grading program named after a task of "
       "verseny.dat (TOLAT, SHUNT); link the task's grading program there "
       "under its name (ln -s /path/to/its-grader jury/TOLAT) or give "
       "--task NAME\n"},
      {"input missing", e2e::TaskList("TOLAT", "1", 1), true, "jury//",
       "shunt-run: jury/TOLAT.be1: missing or unreadable; add test 1's "
       "input or lower the test count in verseny.dat\n"},
  };
  for (const Case& c : cases) {
    e2e::Fixture fx;
    fx.Write("jury/verseny.dat", c.task_list);
    if (c.linked)
      fx.Symlink(SHUNT_BINARY, "jury/TOLAT");
    else
      fx.Write("jury/TOLAT.be1", "1\r\n");
    fx.Write("cont/TOLAT.exe", "#!/bin/sh\n");
    e2e::ToolRun run = e2e::RunTool(fx, SHUNT_RUN_BINARY, {c.jury, "cont"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.message) << c.what;
    EXPECT_EQ(fx.List("cont"), std::vector<std::string>{"TOLAT.exe"}) << c.what;
  }
}

}  // namespace
