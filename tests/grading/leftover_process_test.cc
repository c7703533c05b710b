// A process the contestant's program left running acts while the grading
// program grades: it grows an output, moves the directory under the run,
// keeps the program file busy, or slips its own file in as the result.
// None of it may change a verdict or hang the run. The grading program runs
// as root, as a jury runs it; the leftover process as the contestant, who
// owns the contestant's directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/contests.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/verdicts.h"

namespace {

using processes::kNobody;

bool IsOpen(long nr) {
#ifdef SYS_open
  if (nr == SYS_open) return true;
#endif
  return nr == SYS_openat;
}

bool IsRename(long nr) {
#ifdef SYS_rename
  if (nr == SYS_rename) return true;
#endif
#ifdef SYS_renameat
  if (nr == SYS_renameat) return true;
#endif
  return nr == SYS_renameat2;
}

// The path argument of an open or rename system call.
uint64_t PathArgument(const processes::Syscall& call) {
#ifdef SYS_open
  if (call.nr == SYS_open) return call.args[0];
#endif
#ifdef SYS_rename
  if (call.nr == SYS_rename) return call.args[0];
#endif
  return call.args[1];
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() &&
         s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// 1. A dense output, grown to 16 TiB by ftruncate once the grading program
// has begun to read it, is read only up to the size it had when it was
// opened: the verdict comes at once. Before, the run read zeros for hours.
TEST(LeftoverProcess, GrowingAnOutputAfterTheFirstReadAddsNothing) {
  if (!processes::IsRoot()) GTEST_SKIP() << processes::kNeedsRoot;
  e2e::Fixture f;
  contests::LayOut(f, 1);
  // One line of 32 MiB with no line end: its rest is skipped after the
  // first 255 bytes, which takes many reads.
  f.Write("cont/SHUNT.ki1", "B1" + std::string(32 << 20, 'x'));
  processes::Chown(f.Path("cont"), kNobody, kNobody);
  const std::string output = f.Path("cont/SHUNT.ki1");
  processes::Leftover grower(
      [&](int ready) {
        int watch = inotify_init1(0);
        int fd = open(output.c_str(), O_WRONLY);
        if (watch < 0 || fd < 0 ||
            inotify_add_watch(watch, output.c_str(), IN_ACCESS) < 0)
          _exit(1);
        if (write(ready, "r", 1) != 1) _exit(1);
        char events[4096];
        if (read(watch, events, sizeof events) <= 0) _exit(1);
        // The largest file ext4 allows is just under 16 TiB.
        if (ftruncate(fd, off_t{16} << 40) != 0 &&
            ftruncate(fd, (off_t{16} << 40) - (off_t{1} << 20)) != 0 &&
            ftruncate(fd, off_t{1} << 40) != 0)
          _exit(2);
        _exit(0);
      },
      kNobody, kNobody);
  if (!grower.ready())
    GTEST_SKIP() << "the contestant's process cannot watch its output for "
                    "the first read (inotify): exit status "
                 << grower.Wait();
  e2e::Run run = f.Grade("SHUNT", 15);
  EXPECT_FALSE(run.timed_out) << "the run read what the file grew by";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"),
            contests::Result({verdicts::kInvalidStep}));
  // The attack was made: the file did grow during the run.
  EXPECT_EQ(grower.Wait(), 0);
  struct stat st;
  ASSERT_EQ(stat(output.c_str(), &st), 0);
  EXPECT_GE(st.st_size, off_t{1} << 40);
}

// 2. The grading program is started by a relative path, as the README
// shows; once it has read the task list, the contestant moves its own
// directory two levels deeper, where the same relative path leads to a
// jury/ of its own that calls "NEM" right everywhere. The jury files still
// come from the directory the program was started in.
TEST(LeftoverProcess, MovingTheDirectoryMidRunSubstitutesNoJuryFile) {
  if (!processes::IsRoot()) GTEST_SKIP() << processes::kNeedsRoot;
  if (!processes::CanTrace())
    GTEST_SKIP() << processes::kCannotTrace
                 << ", which pauses the run at the moment of the move";
  e2e::Fixture f;
  // c/jury is the real grading directory; the contestant owns c/eve and
  // grades in c/eve/run. From c/eve/x/y/run, ../../jury is c/eve/x/jury.
  const int tests = 3;
  contests::LayOut(f, tests, /*nem=*/false, "c");
  f.MakeDir("c/eve");
  ASSERT_EQ(rename(f.Path("c/cont").c_str(), f.Path("c/eve/run").c_str()), 0);
  for (int t = 1; t <= tests; ++t) {
    const std::string s = std::to_string(t);
    f.Write("c/eve/run/SHUNT.ki" + s, "NEM\r\n");
    f.Write("c/eve/x/jury/SHUNT.be" + s, "3\r\n3 1 2\r\n");
    f.Write("c/eve/x/jury/SHUNT.ki" + s, "NEM\r\n");
  }
  f.Write("c/eve/x/jury/verseny.dat", e2e::TaskList("SHUNT", "5", tests));
  f.MakeDir("c/eve/x/y");
  processes::Chown(f.Path("c/eve"), kNobody, kNobody);
  const std::string program = contests::InstallProgram(f, "c");

  const std::string from = f.Path("c/eve/run");
  const std::string to = f.Path("c/eve/x/y/run");
  int moved = -1;
  processes::Options options;
  options.stdout_path = f.Path("stdout");
  options.at_syscall = [&](pid_t pid, const processes::Syscall& call) {
    if (!call.entry || !IsOpen(call.nr)) return false;
    if (!EndsWith(processes::ReadString(pid, PathArgument(call)), ".exe"))
      return false;
    // The program has read the task list and checks the program file.
    moved = processes::RunAs(
        [&] { _exit(rename(from.c_str(), to.c_str()) == 0 ? 0 : 1); }, kNobody,
        kNobody);
    return true;
  };
  processes::Outcome run =
      processes::Run("../../jury/SHUNT", program, from, options);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(moved, 0) << "the contestant could not move its directory";
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  // "NEM" where the jury's answer is a list of moves is no move.
  EXPECT_EQ(f.Read("c/eve/x/y/run/SHUNT.grd"),
            contests::Result(
                std::vector<std::string>(tests, verdicts::kInvalidStep)));
}

// 3. A program file that is still running refuses a read-write open with
// ETXTBSY; it was handed in all the same, and every test is judged. Before,
// it was "nincs EXE állomány!" and 0 points.
TEST(LeftoverProcess, RunningProgramFileCountsAsHandedIn) {
  if (!processes::IsRoot()) GTEST_SKIP() << processes::kNeedsRoot;
  e2e::Fixture f;
  contests::LayOut(f, 2);
  std::optional<std::string> sleep_bytes = test_files::ReadFile("/bin/sleep");
  if (!sleep_bytes) GTEST_SKIP() << "no /bin/sleep to run as the program";
  f.Write("cont/SHUNT.exe", *sleep_bytes);
  const std::string exe = f.Path("cont/SHUNT.exe");
  chmod(exe.c_str(), 0755);
  processes::Chown(f.Path("cont"), kNobody, kNobody);
  processes::Leftover running(
      [&](int ready) {
        if (write(ready, "r", 1) != 1) _exit(1);
        execl(exe.c_str(), "SHUNT.exe", "60", static_cast<char*>(nullptr));
        _exit(1);
      },
      kNobody, kNobody, 60);
  ASSERT_TRUE(running.ready());
  // Running once exec has taken the file: a write open is then refused.
  bool busy = false;
  for (int i = 0; i < 5000 && !busy; ++i) {
    int fd = open(exe.c_str(), O_RDWR);
    if (fd >= 0) {
      close(fd);
      usleep(1000);
    }
    busy = fd < 0 && errno == ETXTBSY;
  }
  if (!busy)
    GTEST_SKIP() << "this kernel lets a running program be opened for writing";
  e2e::Run run = f.Grade("SHUNT");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), contests::AllRight(2));
}

// 6. Between the close of the temporary result file and its rename, the
// contestant renames a file of its own over the temporary. The entry that
// ends up under the result's name is then not the file the program wrote:
// it is removed, and the run stops with status 5. Before, the forgery was
// published with exit status 0.
TEST(LeftoverProcess, FileSlippedInBeforeTheRenameIsNotPublished) {
  if (!processes::IsRoot()) GTEST_SKIP() << processes::kNeedsRoot;
  if (!processes::CanTrace())
    GTEST_SKIP() << processes::kCannotTrace
                 << ", which pauses the run between the close and the rename";
  e2e::Fixture f;
  const std::vector<std::string> inputs = contests::LayOut(f, 2);
  f.Write("cont/forged", contests::AllRight(2));
  processes::Chown(f.Path("cont"), kNobody, kNobody);
  const std::string program = contests::InstallProgram(f);
  const std::string cont = f.Path("cont");
  std::string temporary;
  int slipped = -1;
  processes::Options options;
  options.stdout_path = f.Path("stdout");
  options.at_syscall = [&](pid_t pid, const processes::Syscall& call) {
    if (!call.entry || !IsRename(call.nr)) return false;
    temporary = processes::ReadString(pid, PathArgument(call));
    const std::string target = cont + "/" + temporary;
    slipped = processes::RunAs(
        [&] {
          _exit(rename((cont + "/forged").c_str(), target.c_str()) == 0 ? 0
                                                                        : 1);
        },
        kNobody, kNobody);
    return true;
  };
  processes::Outcome run = processes::Run(program, program, cont, options);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(slipped, 0) << "the contestant could not rename over " << temporary;
  EXPECT_NE(temporary.find("SHUNT.grd."), std::string::npos) << temporary;
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.out, "Runtime error 005 at creating SHUNT.grd\r\n");
  std::vector<std::string> left = inputs;
  EXPECT_EQ(contests::Names(cont), left) << "no result file, no temporary";
}

}  // namespace
