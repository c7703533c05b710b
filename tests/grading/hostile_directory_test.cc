// What a contestant can lay out in its own directory before the run: hard
// links to the jury's files, other spellings of the result file, a
// directory the grader may not read, a million entries, and names that
// differ from the task's only in letter case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/contests.h"
#include "tests/support/e2e.h"
#include "tests/support/processes.h"
#include "tests/support/verdicts.h"

namespace {

using processes::kNobody;

// Hands cont/ to nobody with the given mode and runs the installed program
// there as nobody into *run, under child_umask when one is given (this
// test's own files are made already). Skips the test when nobody cannot
// start the program; the caller returns on a skip or a fatal failure.
void GradeAsNobody(e2e::Fixture& f, const std::string& program, mode_t dir_mode,
                   std::optional<mode_t> child_umask, processes::Outcome* run) {
  processes::Chown(f.Path("cont"), kNobody, kNobody);
  ASSERT_EQ(chmod(f.Path("cont").c_str(), dir_mode), 0);
  processes::Options options;
  options.uid = options.gid = kNobody;
  options.stdout_path = f.Path("stdout");
  const mode_t old_umask = child_umask ? umask(*child_umask) : 0;
  *run = processes::Run(program, program, f.Path("cont"), options);
  if (child_umask) umask(old_umask);
  ASSERT_EQ(run->error, "");
  if (run->status == 127)
    GTEST_SKIP() << "uid " << kNobody << " cannot start " << program;
}

// 4. A contestant's output or time file with a second hard link counts as
// missing, like a symbolic link: linked to the jury's expected output it
// would hand the jury's answer in, and linked to a root-only file it would
// show four of its bytes as the run time. Root makes the links, past
// fs.protected_hardlinks, and grades as root, as a jury does.
TEST(HostileDirectory, HardLinkedFilesCountAsMissing) {
  if (!processes::IsRoot()) GTEST_SKIP() << processes::kNeedsRoot;
  const struct {
    const char* what;
    const char* from;  // an existing file, relative to the fixture root
    const char* to;    // the contestant's name for it
    const char* message;
    int32_t time;
    const char* out;
  } kCases[] = {
      {"output linked to the jury's answer", "jury/SHUNT.ki1", "cont/SHUNT.ki1",
       verdicts::kNoOutput, 7, ""},
      {"time file linked to a root-only file", "secret", "cont/SHUNT.st1",
       "TEST ERROR: Time file not found", -1,
       "Testlib error: Time file not found\r\n"},
      {"output with a second name of its own", "cont/SHUNT.ki1", "cont/backup",
       verdicts::kNoOutput, 7, ""},
      {"jury file with a second name", "jury/SHUNT.ki1", "jury/answer", "", 7,
       ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    e2e::Fixture f;
    contests::LayOut(f, 1);
    f.Write("secret", "12345678");
    chmod(f.Path("secret").c_str(), 0600);
    unlink(f.Path(c.to).c_str());
    ASSERT_EQ(link(f.Path(c.from).c_str(), f.Path(c.to).c_str()), 0);
    processes::Chown(f.Path("cont"), kNobody, kNobody);
    e2e::Run run = f.Grade("SHUNT");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(f.Read("cont/SHUNT.grd"),
              e2e::OneRowResult({{*c.message ? c.message : "HELYES", c.time}}));
  }
}

// 7. Other spellings of the result file's name, planted before the run, go
// when the result is published: exactly one result file remains, under the
// spelling that was replaced (the exact name when it is there, otherwise
// the first spelling in byte order).
TEST(HostileDirectory, ExactlyOneResultFileRemains) {
  if (!processes::IsRoot()) GTEST_SKIP() << processes::kNeedsRoot;
  const struct {
    std::vector<std::string> planted;
    std::string result;
  } kCases[] = {
      {{"SHUNT.grd", "shunt.grd"}, "SHUNT.grd"},
      {{"shunt.grd", "SHUNT.GRD", "Shunt.Grd", "SHUNT.grd"}, "SHUNT.grd"},
      {{"shunt.grd"}, "shunt.grd"},
      {{"shunt.grd", "Shunt.grd"}, "Shunt.grd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.planted[0] + "...");
    e2e::Fixture f;
    std::vector<std::string> names = contests::LayOut(f, 2);
    for (const std::string& p : c.planted)
      f.Write("cont/" + p, contests::AllRight(2));
    f.Write("cont/SHUNT.ki2", "NEM\r\n");
    processes::Chown(f.Path("cont"), kNobody, kNobody);
    e2e::Run run = f.Grade("SHUNT");
    EXPECT_EQ(run.status, 0);
    names.push_back(c.result);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.List("cont"), names);
    EXPECT_EQ(f.Read("cont/" + c.result),
              contests::Result({"", verdicts::kInvalidStep}));
  }
}

// 11. A grader that is not root, in a directory it may write and search
// but not read (for its owner alone, or for everyone): every file is found
// by its exact name, the result is published, and the directory is synced
// through its file system. Before, the run published the result and then
// took it back (exit status 5).
TEST(HostileDirectory, DirectoryThatMayNotBeReadIsStillGraded) {
  if (!processes::IsRoot()) GTEST_SKIP() << processes::kNeedsRoot;
  for (mode_t mode : {0300, 0333}) {
    SCOPED_TRACE(mode);
    e2e::Fixture f;
    std::vector<std::string> names = contests::LayOut(f, 2);
    const std::string program = contests::InstallProgram(f);
    processes::Outcome run;
    GradeAsNobody(f, program, mode, std::nullopt, &run);
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    chmod(f.Path("cont").c_str(), 0700);
    names.push_back("SHUNT.grd");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.List("cont"), names);
    EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::AllRight(2));
  }
}

// The same directory, with a umask that leaves the grader's own files
// neither readable nor writable: the directory may not be opened for its
// sync, nor the result file to sync its file system. The run stops before
// the result is published and leaves neither the temporary nor a result.
// Before, the result was published and the run stopped after it.
TEST(HostileDirectory, NothingToSyncThroughPublishesNothing) {
  if (!processes::IsRoot()) GTEST_SKIP() << processes::kNeedsRoot;
  e2e::Fixture f;
  const std::vector<std::string> names = contests::LayOut(f, 2);
  const std::string program = contests::InstallProgram(f);
  processes::Outcome run;
  GradeAsNobody(f, program, 0333, 0777, &run);
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.out, "Runtime error 005 at creating SHUNT.grd\r\n");
  chmod(f.Path("cont").c_str(), 0700);
  EXPECT_EQ(f.List("cont"), names);
}

// 12. A contestant's directory of many entries, its files all named in
// lower case, so that no lookup finds its exact name: the directory is
// listed once for the whole run. Before, every lookup listed it again (9
// seconds a run for a million entries). The run is traced to count the
// listings: each ends with a getdents64 that returns 0.
TEST(HostileDirectory, CrowdedDirectoryIsListedOnce) {
  if (!processes::CanTrace())
    GTEST_SKIP() << processes::kCannotTrace << ", which counts the listings";
  e2e::Fixture f;
  const int tests = 5;
  contests::LayOut(f, tests);
  for (const std::string& name : f.List("cont"))
    ASSERT_EQ(rename(f.Path("cont/" + name).c_str(),
                     f.Path("cont/shunt" + name.substr(5)).c_str()),
              0);
  f.Write("cont/shunt.grd", contests::kOldResult);
  for (int i = 0; i < 5000; ++i) {
    int fd = open(f.Path("cont/f" + std::to_string(i)).c_str(),
                  O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  const std::string program = contests::InstallProgram(f);
  int listings = 0;
  processes::Options options;
  options.stdout_path = f.Path("stdout");
  options.at_syscall = [&](pid_t, const processes::Syscall& call) {
    if (!call.entry && call.nr == SYS_getdents64 && call.result == 0)
      ++listings;
    return false;
  };
  processes::Outcome run =
      processes::Run(program, program, f.Path("cont"), options);
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(listings, 1);
  EXPECT_EQ(f.Read("cont/shunt.grd"), contests::AllRight(tests));
}

// Letter case is ignored for every ASCII letter, z included, both ways: a
// task named with all 26 letters, its entry, its files and the contestant's
// in the other case. Both directories are crowded, so that a lookup cannot
// stumble on the right name by going through them all.
TEST(HostileDirectory, LetterCaseOfEveryLetter) {
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  const struct {
    std::string link;   // the program's name: the task name, upper-cased
    std::string entry;  // the task list's spelling: the files' names
    std::string files;  // how the files are actually named
  } kCases[] = {
      {upper, lower, upper},
      {lower, upper, lower},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.link);
    e2e::Fixture f;
    f.Write("jury/verseny.dat", e2e::TaskList(c.entry, "5", 2));
    f.Write("cont/" + c.files + ".exe", "");
    for (const std::string s : {"1", "2"}) {
      f.Write("jury/" + c.files + ".be" + s, "3\r\n3 1 2\r\n");
      f.Write("jury/" + c.files + ".ki" + s, s == "1" ? "B1\r\n" : "NEM\r\n");
      f.Write("cont/" + c.files + ".st" + s, e2e::TimeFile(7));
      f.Write("cont/" + c.files + ".ki" + s,
              s == "1" ? contests::Moves() : "NEM\r\n");
    }
    for (int i = 0; i < 2000; ++i) {
      for (const char* dir : {"jury/f", "cont/f"}) {
        int fd = open(f.Path(dir + std::to_string(i)).c_str(),
                      O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
      }
    }
    e2e::Run run = f.Grade(c.link);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(f.Read("cont/" + c.entry + ".grd"), contests::AllRight(2));
  }
}

}  // namespace
