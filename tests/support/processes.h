// Processes a test starts against the grading program: the program itself
// under resource limits, another user, a broken standard output or a
// tracer that pauses it at a chosen system call; and a contestant's
// leftover process that acts while the program grades. Every process is
// bounded in time and reaped before the call or the object that started it
// ends.
#ifndef TESTS_SUPPORT_PROCESSES_H_
#define TESTS_SUPPORT_PROCESSES_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testlib {
class FileSystem;
}  // namespace testlib

namespace processes {

// The uid and gid of the contestant's processes (and of a grader that must
// not be root): nobody's.
inline constexpr int kNobody = 65534;

// Seconds on the monotonic clock, for measuring how long a run took.
double Now();

// A system call of the traced program, at its entry or at its exit.
struct Syscall {
  bool entry = true;
  long nr = -1;  // at the exit too: the number of the call that returns
  uint64_t args[6] = {};
  int64_t result = 0;  // at the exit
};

struct Options {
  int uid = -1;  // >= 0: the program runs as this user (and gid)
  int gid = -1;
  int64_t max_files = -1;      // >= 0: RLIMIT_NOFILE
  int64_t max_file_size = -1;  // >= 0: RLIMIT_FSIZE, in bytes
  // Standard output is a pipe whose reader is gone; otherwise it goes to
  // stdout_path (a file, created or emptied).
  bool broken_stdout = false;
  std::string stdout_path;
  double timeout_seconds = 20;
  // When set, the program's whole environment, these strings in order
  // (each as execve takes it, commonly NAME=VALUE); otherwise this
  // process's.
  std::optional<std::vector<std::string>> environment;
  // When set, the program is traced and this is called at every system
  // call's entry and exit until it returns true; then the program goes on
  // untraced.
  std::function<bool(pid_t pid, const Syscall& call)> at_syscall;
  // The arguments after argv[0].
  std::vector<std::string> args;
  // Standard input from this file; /dev/null when empty.
  std::string stdin_path;
  // NAME=VALUE entries set in this process's environment for the program
  // (not used with environment).
  std::vector<std::string> env_set;
  // Standard output and standard error kept, byte for byte, in
  // Outcome::out and Outcome::err (stdout_path is then not used); they
  // leave no file behind.
  bool keep_output = false;
  // Run in the child just before the exec (a limit, a cgroup to join).
  std::function<void()> before_exec;
};

struct Outcome {
  int status = -1;  // exit status; -1 when it did not exit
  int signal = 0;   // the signal that ended it, 0 when it exited
  bool timed_out = false;
  std::string out;    // what it wrote to stdout_path (or kept)
  std::string err;    // what it wrote to standard error, when kept
  std::string error;  // set when the run could not be made as asked
  pid_t pid = -1;
  double seconds = 0;    // wall-clock time until it was reaped
  long max_rss_kib = 0;  // its peak memory, as wait4 reports it
};

// Whether run ended exactly so: exit status, standard output and standard
// error compared byte for byte; a failure names each that differed. For
// EXPECT_TRUE, as strong as the three EXPECT_EQ lines it stands for.
::testing::AssertionResult OutcomeIs(const Outcome& run, int status,
                                     const std::string& out,
                                     const std::string& err);

// Whether run is a program's refusal of its command line: exit status 2,
// nothing on standard output, and first_line as the first line of standard
// error (the usage follows it).
::testing::AssertionResult RefusedCommandLine(const Outcome& run,
                                              const std::string& first_line);

// The one launcher of programs for every test: runs program (started as
// argv0, with options.args after it) in the directory cwd, and waits for it
// at most options.timeout_seconds (then kills it).
Outcome Run(const std::string& argv0, const std::string& program,
            const std::string& cwd, const Options& options);
// The same with argv[0] as the program's path and the rest of argv as its
// arguments (options.args is not used).
Outcome Run(const std::vector<std::string>& argv, const std::string& cwd,
            Options options);

// Runs the library in a forked child as the program's main() does, on the
// file system fs, as if started as program_path from cwd, and waits for it
// to end through the real exit (so a case sees what a jury would: the exit
// status, standard output and the files left).
Outcome GradeInChild(const std::string& program_path, const std::string& cwd,
                     testlib::FileSystem& fs, const std::string& stdout_path,
                     double timeout_seconds = 20);

// The NUL-ended string at addr in the traced process pid.
std::string ReadString(pid_t pid, uint64_t addr);

// Whether this process may trace its children (a container may forbid it),
// and what a test that traces its child says when it skips for that.
bool CanTrace();
inline constexpr char kCannotTrace[] =
    "this machine forbids tracing a child (ptrace)";

// A contestant's process left running: body runs in a child as uid and gid
// (when >= 0) for at most seconds. The destructor kills and reaps it.
class Leftover {
 public:
  // body gets a descriptor to write one byte to once it is ready (its
  // watches set); the constructor waits for that byte, so the test starts
  // the grading program only then. A body that returns ends the child.
  Leftover(const std::function<void(int ready)>& body, int uid, int gid,
           double seconds = 30);
  ~Leftover();
  Leftover(const Leftover&) = delete;
  Leftover& operator=(const Leftover&) = delete;

  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  // Waits for it to end by itself (killed after the time it was given);
  // its exit status, or -1.
  int Wait();

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  double deadline_ = 0;
};

// Runs body in a child as uid and gid and waits for it (at most seconds);
// its exit status, or -1. For a single act of the contestant's, such as a
// rename, while the grading program is paused.
int RunAs(const std::function<void()>& body, int uid, int gid,
          double seconds = 10);

// Whether the tests run as root, as they do on the jury's machine and in
// CI: only root can hand the contestant's directory to another user.
bool IsRoot();
inline constexpr char kNeedsRoot[] =
    "needs root, to hand the contestant's directory to another user";

// Hands path, and everything under it, to uid and gid.
void Chown(const std::string& path, int uid, int gid);

}  // namespace processes

#endif  // TESTS_SUPPORT_PROCESSES_H_
