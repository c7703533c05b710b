// Signals a jury's machine sends the grading program: a standard output
// whose reader has gone, and a stop from the terminal or the system while
// the result file is being written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/contests.h"
#include "tests/support/e2e.h"
#include "tests/support/processes.h"

namespace {

// 10. Standard output is a pipe whose reader is gone. Writing the
// diagnostic line fails (SIGPIPE is ignored), and the run goes on: the
// result file is written, and the exit status is the run's own. Before,
// SIGPIPE killed the run at its first diagnostic line.
TEST(Signals, ClosedPipeOnStandardOutputCostsOnlyTheLine) {
  const struct {
    const char* what;
    const char* input2;  // test 2's input; nullptr: missing
    int status;
    bool result;
  } kCases[] = {
      {"missing test input", nullptr, 0, true},
      {"number that does not convert", "3\r\n3 1 2abc\r\n", 106, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    e2e::Fixture f;
    const std::vector<std::string> inputs = contests::LayOut(f, 2);
    if (c.input2 == nullptr)
      ASSERT_EQ(unlink(f.Path("jury/SHUNT.be2").c_str()), 0);
    else
      f.Write("jury/SHUNT.be2", c.input2);
    const std::string program = contests::InstallProgram(f);
    processes::Options options;
    options.broken_stdout = true;
    processes::Outcome run =
        processes::Run(program, program, f.Path("cont"), options);
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.signal, 0) << strsignal(run.signal);
    EXPECT_EQ(run.status, c.status);
    if (c.result) {
      EXPECT_EQ(f.Read("cont/SHUNT.grd"),
                contests::Result({"", "TEST ERROR: Test input not found"}));
    } else {
      EXPECT_EQ(contests::Names(f.Path("cont")), inputs);
    }
  }
}

// 9. SIGTERM, SIGINT or SIGHUP while the result file is being written (the
// program is paused as it syncs the temporary, and the signal sent then):
// the temporary is removed, and the program dies of the signal, leaving the
// earlier result as it was. Before, every such stop left a temporary.
TEST(Signals, StopDuringTheResultWriteRemovesTheTemporary) {
  if (!processes::CanTrace())
    GTEST_SKIP() << processes::kCannotTrace
                 << ", which pauses the run while the result file is written";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    e2e::Fixture f;
    std::vector<std::string> names = contests::LayOut(f, 3);
    f.Write("cont/SHUNT.grd", contests::kOldResult);
    names.push_back("SHUNT.grd");
    std::sort(names.begin(), names.end());
    const std::string program = contests::InstallProgram(f);
    bool sent = false;
    std::vector<std::string> during;
    processes::Options options;
    options.stdout_path = f.Path("stdout");
    options.at_syscall = [&](pid_t pid, const processes::Syscall& call) {
      if (!call.entry || call.nr != SYS_fsync) return false;
      during = contests::Names(f.Path("cont"));
      sent = kill(pid, sig) == 0;
      return true;
    };
    processes::Outcome run =
        processes::Run(program, program, f.Path("cont"), options);
    ASSERT_EQ(run.error, "");
    ASSERT_TRUE(sent);
    // The temporary was there when the signal came.
    EXPECT_EQ(during.size(), names.size() + 1);
    EXPECT_EQ(run.signal, sig) << "exit status " << run.status;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(contests::Names(f.Path("cont")), names);
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::kOldResult);
  }
}

// A signal the jury's shell ignores (nohup ignores SIGHUP) stays ignored:
// the run goes on and publishes its result.
TEST(Signals, IgnoredSignalStaysIgnored) {
  if (!processes::CanTrace()) GTEST_SKIP() << processes::kCannotTrace;
  e2e::Fixture f;
  contests::LayOut(f, 1);
  const std::string program = contests::InstallProgram(f);
  // Started through a shell that ignores SIGHUP and then runs the program.
  f.Write("bin/nohup-run", "#!/bin/sh\ntrap '' HUP\nexec " + program + "\n");
  chmod(f.Path("bin/nohup-run").c_str(), 0755);
  bool sent = false;
  processes::Options options;
  options.at_syscall = [&](pid_t pid, const processes::Syscall& call) {
    if (!call.entry || call.nr != SYS_fsync) return false;
    sent = kill(pid, SIGHUP) == 0;
    return true;
  };
  processes::Outcome run =
      processes::Run(f.Path("bin/nohup-run"), f.Path("bin/nohup-run"),
                     f.Path("cont"), options);
  ASSERT_EQ(run.error, "");
  ASSERT_TRUE(sent);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::AllRight(1));
}

}  // namespace
