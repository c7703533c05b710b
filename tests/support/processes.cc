/*
 * Runs programs, and functions of the test itself, in forked children and reports how they ended.
 * A child first sets up its signals, descriptors, limits and user, and tells of a failed step
 * through an exit code set aside for it, since it has no other way back to the parent. The parent
 * polls against a deadline on the monotonic clock and kills a child that outlives it. With a
 * system call callback the parent also drives the program through ptrace from one stop to the
 * next.
 */
#include "tests/support/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "grading/file_system.h"
#include "grading/start_up.h"
#include "grading/stop.h"
#include "grading/task_record.h"
#include "grading/testlib.h"
#include "shunting_check/answer_check.h"
#include "tests/support/files.h"

namespace processes {

namespace {

// 50 microseconds, so that the polling loops notice an exit quickly without spinning.
void Pause() {
  struct timespec ts = {0, 50 * 1000};
  nanosleep(&ts, nullptr);
}

// A child starts as the program would be started by a jury's shell: no
// signal ignored or blocked that this test process happens to ignore (an
// in-process run of the library ignores SIGPIPE, and exec keeps that).
void DefaultSignals() {
  // The range includes SIGKILL and SIGSTOP, for which signal() just fails, so the results are not
  // looked at.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The order matters: setgroups and setgid need the privileges that setuid gives up, so setuid
// comes last. A negative uid keeps the current user, and gid is then ignored.
bool BecomeUser(int uid, int gid) {
  if (uid < 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(static_cast<gid_t>(gid)) == 0 &&
         setuid(static_cast<uid_t>(uid)) == 0;
}

// Waits for pid until deadline, then kills it; the raw wait status, or -1
// when it had to be killed.
int Reap(pid_t pid, double deadline, struct rusage* usage = nullptr) {
  int status = 0;
  for (;;) {
    pid_t r = wait4(pid, &status, WNOHANG | __WALL, usage);
    if (r == pid && (WIFEXITED(status) || WIFSIGNALED(status))) return status;
    if (r < 0 && errno != EINTR) return -1;
    if (Now() > deadline) {
      kill(pid, SIGKILL);
      // Collecting the killed child keeps it from staying behind as a zombie; a signal may
      // interrupt the wait, hence the retry.
      while (waitpid(pid, &status, __WALL) < 0 && errno == EINTR) {
      }
      return -1;
    }
    Pause();
  }
}

// Everything written to the memory file fd, from its start.
std::string ReadWhole(int fd) {
  std::string bytes;
  char buf[65536];
  // The child wrote through a copy of this descriptor and they share one file offset, which now
  // stands after its output. pread with its own position reads from 0 regardless.
  for (off_t at = 0;;) {
    ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return bytes;
}

}  // namespace

// The monotonic clock is not moved when the system time is set, so deadlines and durations hold.
double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

::testing::AssertionResult OutcomeIs(const Outcome& run, int status,
                                     const std::string& out,
                                     const std::string& err) {
  auto result = ::testing::AssertionSuccess();
  bool differed = false;
  // The first difference turns the result into a failure and later ones add to the same message,
  // so one failed check shows the status and both outputs together.
  auto differ = [&](const char* what, const std::string& got,
                    const std::string& expected) {
    if (!differed) result = ::testing::AssertionFailure();
    differed = true;
    result << what
           << " differed:\n  got:      " << ::testing::PrintToString(got)
           << "\n  expected: " << ::testing::PrintToString(expected) << "\n";
  };
  if (run.status != status)
    differ("the exit status", std::to_string(run.status),
           std::to_string(status));
  if (run.out != out) differ("standard output", run.out, out);
  if (run.err != err) differ("standard error", run.err, err);
  return result;
}

::testing::AssertionResult RefusedCommandLine(const Outcome& run,
                                              const std::string& first_line) {
  Outcome first = run;
  // Without a line end, find gives npos and substr keeps the whole text; "bad option\nusage" is
  // cut to "bad option".
  first.err = run.err.substr(0, run.err.find('\n'));
  return OutcomeIs(first, 2, "", first_line);
}

// Standard output goes to the first of these that applies: a pipe with no reader, a memory file,
// or stdout_path (/dev/null when empty). Standard error is captured with keep_output and is
// otherwise the test's own. Trouble before or at the fork throws; trouble in the child comes back
// as an exit code.
Outcome Run(const std::string& argv0, const std::string& program,
            const std::string& cwd, const Options& options) {
  Outcome outcome;
  int out_fd = -1;
  int pipe_fds[2] = {-1, -1};
  if (options.broken_stdout) {
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  } else if (options.keep_output) {
    // A memory file does not fill up as a pipe does, so the parent can wait for the exit first and
    // read the output afterwards.
    out_fd = memfd_create("test-stdout", MFD_CLOEXEC);
    if (out_fd < 0) throw std::runtime_error("memfd_create");
  } else {
    std::string path =
        options.stdout_path.empty() ? "/dev/null" : options.stdout_path;
    out_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out_fd < 0) throw std::runtime_error("cannot create " + path);
  }
  int err_fd = -1;
  if (options.keep_output) {
    err_fd = memfd_create("test-stderr", MFD_CLOEXEC);
    if (err_fd < 0) throw std::runtime_error("memfd_create");
  }
  const double start = Now();
  const bool traced = static_cast<bool>(options.at_syscall);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    DefaultSignals();
    if (options.broken_stdout) {
      // The reader is gone before the program writes anything.
      close(pipe_fds[0]);
      dup2(pipe_fds[1], 1);
      close(pipe_fds[1]);
    } else {
      dup2(out_fd, 1);
    }
    if (err_fd >= 0) dup2(err_fd, 2);
    const char* in_path =
        options.stdin_path.empty() ? "/dev/null" : options.stdin_path.c_str();
    // Opened before chdir and BecomeUser, so a relative stdin_path starts from the test's own
    // directory and is opened with the test's rights.
    int in = open(in_path, O_RDONLY);
    if (in < 0) _exit(127);
    dup2(in, 0);
    // If descriptor 0 was free, open may have returned 0 itself; closing it then would take
    // standard input away again.
    if (in > 2) close(in);
    if (options.max_file_size >= 0) {
      // Soft and hard limit are set alike, so a program without privileges cannot raise the limit
      // again.
      struct rlimit r = {static_cast<rlim_t>(options.max_file_size),
                         static_cast<rlim_t>(options.max_file_size)};
      if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(125);
    }
    // Done before the change of user, so cwd may lie where that user could not go.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    if (!BecomeUser(options.uid, options.gid)) _exit(126);
    // Every descriptor above the standard three is closed by exec (the
    // test's own are opened close-on-exec) or counted by the limit.
    if (options.max_files >= 0) {
      struct rlimit r = {static_cast<rlim_t>(options.max_files),
                         static_cast<rlim_t>(options.max_files)};
      if (setrlimit(RLIMIT_NOFILE, &r) != 0) _exit(125);
    }
    // The program starts with the standard three descriptors only, so a
    // descriptor limit means what it says.
    close_range(3, ~0u, 0);
    // LeakSanitizer cannot work in a traced process and would fail the
    // run at its end; a sanitized build checks leaks in its other runs.
    if (traced) setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // Being traced makes a successful exec stop the child with SIGTRAP, the stop with which the
    // parent's loop expects to begin.
    if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(124);
    // The pointers lead into argv0 and options, which stay alive in the child until exec replaces
    // it.
    std::vector<char*> args{const_cast<char*>(argv0.c_str())};
    for (const std::string& a : options.args)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // putenv keeps the pointer rather than a copy. These entries reach the program through execv;
    // when options.environment is given, execve passes that list instead.
    for (const std::string& entry : options.env_set)
      putenv(const_cast<char*>(entry.c_str()));
    // Runs as the target user, with the limits set and the descriptors above 2 already closed.
    if (options.before_exec) options.before_exec();
    if (options.environment) {
      // As given, byte for byte: an entry need not be NAME=VALUE.
      std::vector<char*> env;
      for (const std::string& entry : *options.environment)
        env.push_back(const_cast<char*>(entry.c_str()));
      env.push_back(nullptr);
      execve(program.c_str(), args.data(), env.data());
    } else {
      execv(program.c_str(), args.data());
    }
    // _exit skips the exit handlers and buffered output inherited from the test process, which
    // would otherwise run and be written a second time.
    _exit(127);
  }
  outcome.pid = pid;
  if (options.broken_stdout) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  } else if (!options.keep_output) {
    close(out_fd);
  }
  const double deadline = Now() + options.timeout_seconds;
  int status = 0;
  if (traced) {
    bool tracing = true;
    // An exit stop does not carry the call's number, so the one from the entry is remembered for
    // it. An exit with no entry before it has -1 and is not reported.
    long last_nr = -1;
    bool started = false;
    for (;;) {
      // WNOHANG keeps the loop from blocking, so the deadline can be checked while the program
      // runs between stops.
      pid_t r = waitpid(pid, &status, WNOHANG | __WALL);
      if (r < 0 && errno != EINTR) break;
      if (r != pid) {
        if (Now() > deadline) {
          outcome.timed_out = true;
          kill(pid, SIGKILL);
          waitpid(pid, &status, __WALL);
          break;
        }
        Pause();
        continue;
      }
      if (WIFEXITED(status) || WIFSIGNALED(status)) break;
      if (!WIFSTOPPED(status)) continue;
      int sig = WSTOPSIG(status);
      if (!started) {
        // The stop at exec: from here on every system call stops it.
        started = true;
        // TRACESYSGOOD marks system call stops with bit 0x80, TRACEEXEC reports a later exec as an
        // event instead of a plain SIGTRAP, and EXITKILL ends the program if the test process
        // dies.
        ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
        ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        continue;
      }
      // Event stops carry the event's number above bit 16: PTRACE_EVENT_EXEC makes this 4, while
      // signal and system call stops leave it 0.
      if (status >> 16 != 0) {
        // An event (a later exec, of the program a shell started): no
        // signal to deliver.
        ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        continue;
      }
      // SIGTRAP is 5, so a system call stop shows 0x85 and a genuine SIGTRAP shows 0x05 and is
      // passed on.
      if (sig != (SIGTRAP | 0x80)) {
        // A signal for the program: delivered as it would be untraced.
        ptrace(tracing ? PTRACE_SYSCALL : PTRACE_CONT, pid, nullptr,
               reinterpret_cast<void*>(static_cast<long>(sig)));
        continue;
      }
      struct __ptrace_syscall_info info;
      memset(&info, 0, sizeof info);
      Syscall call;
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid,
                 reinterpret_cast<void*>(sizeof info), &info) > 0) {
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
          call.entry = true;
          call.nr = last_nr = static_cast<long>(info.entry.nr);
          for (int i = 0; i < 6; ++i) call.args[i] = info.entry.args[i];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
          call.entry = false;
          call.nr = last_nr;
          call.result = info.exit.rval;
        }
      }
      // A callback that returns true ends the tracing: the program is detached and runs on freely,
      // and the loop goes on waiting for its exit.
      if (tracing && call.nr >= 0 && options.at_syscall(pid, call)) {
        tracing = false;
        ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        continue;
      }
      ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
    }
  } else {
    struct rusage usage = {};
    status = Reap(pid, deadline, &usage);
    if (status == -1) outcome.timed_out = true;
    outcome.max_rss_kib = usage.ru_maxrss;
  }
  outcome.seconds = Now() - start;
  if (!outcome.timed_out) {
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    // These codes come from the child's setup above, so a program that ends with one of them gets
    // the same text. 127 has none, because a failed standard input, working directory and exec
    // share it.
    if (outcome.status == 124) outcome.error = "cannot trace the program";
    if (outcome.status == 125) outcome.error = "cannot set the limit";
    if (outcome.status == 126) outcome.error = "cannot become the user";
  }
  if (options.keep_output) {
    // With broken_stdout there is no memory file for standard output; out_fd is still -1, pread
    // fails and out stays empty.
    outcome.out = ReadWhole(out_fd);
    outcome.err = ReadWhole(err_fd);
    close(out_fd);
    close(err_fd);
  } else if (!options.broken_stdout && !options.stdout_path.empty()) {
    outcome.out = test_files::ReadFile(options.stdout_path).value_or("");
  }
  return outcome;
}

// argv must not be empty: its first entry is both the path and argv[0], and the rest replace
// options.args, so {"p", "a", "b"} runs p with a and b.
Outcome Run(const std::vector<std::string>& argv, const std::string& cwd,
            Options options) {
  options.args.assign(argv.begin() + 1, argv.end());
  return Run(argv[0], argv[0], cwd, options);
}

// There is no exec here: the library runs in a forked copy of the test, which is what lets it use
// fs, an object in memory. Changes to fs, such as a fault rule's counter, stay in the child, and
// standard output comes back through the file at stdout_path.
Outcome GradeInChild(const std::string& program_path, const std::string& cwd,
                     testlib::FileSystem& fs, const std::string& stdout_path,
                     double timeout_seconds) {
  Outcome outcome;
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    DefaultSignals();
    int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // stdout_path was opened before this chdir, so the child and the parent's later ReadFile
    // resolve a relative path from the same directory.
    if (out < 0 || dup2(out, 1) < 0 || chdir(cwd.c_str()) != 0) _exit(120);
    close(out);
    testlib::ResetForTesting();
    testlib::SetExitHandler(nullptr);
    testlib::SetFileSystem(&fs);
    std::string argv0 = program_path;
    char* argv[] = {argv0.data(), nullptr};
    testlib::Run(1, argv, shunting::CheckAnswer);
  }
  int status = Reap(pid, Now() + timeout_seconds);
  if (status == -1) {
    outcome.timed_out = true;
  } else {
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  }
  outcome.out = test_files::ReadFile(stdout_path).value_or("");
  return outcome;
}

// Reads the string an argument of a traced program points to, in steps of up to 256 bytes until a
// zero byte. An address that cannot be read ends the text early, and the size test stops a string
// without an end after about 4096 bytes.
std::string ReadString(pid_t pid, uint64_t addr) {
  std::string text;
  int fd = open(("/proc/" + std::to_string(pid) + "/mem").c_str(),
                O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[256];
  while (text.size() < 4096) {
    ssize_t n = pread(fd, buf, sizeof buf, static_cast<off_t>(addr));
    if (n <= 0) break;
    const void* end = memchr(buf, '\0', static_cast<size_t>(n));
    if (end != nullptr) {
      text.append(buf, static_cast<const char*>(end) - buf);
      break;
    }
    text.append(buf, static_cast<size_t>(n));
    addr += static_cast<uint64_t>(n);
  }
  close(fd);
  return text;
}

// Tried in a child of its own, because PTRACE_TRACEME would make the calling process itself a
// traced one.
bool CanTrace() {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
  int status = Reap(pid, Now() + 10);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Leftover::Leftover(const std::function<void(int ready)>& body, int uid, int gid,
                   double seconds) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  deadline_ = Now() + seconds;
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    close(fds[0]);
    DefaultSignals();
    if (!BecomeUser(uid, gid)) _exit(126);
    // Bounded even if the test never gets to kill it.
    alarm(static_cast<unsigned>(seconds) + 1);
    body(fds[1]);
    _exit(0);
  }
  // The parent has to drop its write end: if the child dies without writing, the read then meets
  // end of file at once and ready_ is not set, instead of waiting out the 10 seconds.
  close(fds[1]);
  struct pollfd p = {fds[0], POLLIN, 0};
  char byte;
  if (poll(&p, 1, 10000) == 1 && read(fds[0], &byte, 1) == 1) ready_ = true;
  close(fds[0]);
}

Leftover::~Leftover() {
  // After Wait the pid is -1; killing the old number could hit an unrelated process that has been
  // given it since.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

int Leftover::Wait() {
  if (pid_ <= 0) return -1;
  int status = Reap(pid_, deadline_);
  pid_ = -1;
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A body that returns gives 0, and one that calls _exit itself passes its own code on. A failed
// fork, a death by signal and a missed deadline all give -1.
int RunAs(const std::function<void()>& body, int uid, int gid, double seconds) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    DefaultSignals();
    if (!BecomeUser(uid, gid)) _exit(126);
    // The fraction is dropped and 1 added: 2.5 seconds give 3, just past the parent's deadline,
    // and 0.5 gives 1, where alarm(0) would set no alarm.
    alarm(static_cast<unsigned>(seconds) + 1);
    body();
    _exit(0);
  }
  int status = Reap(pid, Now() + seconds);
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsRoot() { return geteuid() == 0; }

void Chown(const std::string& path, int uid, int gid) {
  // lchown changes a symbolic link itself, and lstat below does not see a link as a directory, so
  // the walk stays inside the tree and leaves link targets alone.
  if (lchown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)) !=
      0)
    throw std::runtime_error("cannot hand over " + path);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (DIR* d = opendir(path.c_str())) {
    while (struct dirent* e = readdir(d)) {
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
      Chown(path + "/" + e->d_name, uid, gid);
    }
    closedir(d);
  }
}

}  // namespace processes
