// shunt-run-init: PID 1 of one run's sandbox. It sets the run's limits,
// starts the contestant's program, reaps every process of the run, stops
// the run at its CPU, wall-clock and process limits, and reports the
// program's raw wait status and the CPU time of all the run's processes to
// the runner. When it ends, the kernel ends every process left in the
// sandbox's PID namespace, so nothing of a run outlives it.
//
//   shunt-run-init --cpu-ms N --wall-ms N --memory BYTES --processes N
//                  --file-size BYTES [--stdout-null] [--kernel-counts]
//                  [--seccomp] [--program-cgroups N] [--output-file NAME]
//                  -- PROGRAM [ARG...]
//
// It expects the report pipe on descriptor 3 and the runner's stop pipe on
// descriptor 4 (and the descriptors its options name, see init_report.h);
// the runner starts it that way inside bubblewrap.
#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/keyctl.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/file_writes.h"
#include "common/program_info.h"
#include "runner/init_report.h"

namespace {

using runner::InitOutcome;
using runner::InitReport;
using runner::InitStop;

struct Limits {
  long long cpu_us = 1000000;
  long long wall_us = 3000000;
  long long memory = 256LL << 20;
  long long processes = 64;
  long long file_size = 64LL << 20;
  bool stdout_null = false;
  // A cgroup of the runner counts the run's CPU time and processes: the
  // init neither counts them itself nor limits processes per user.
  bool kernel_counts = false;
  bool seccomp = false;
  long long program_cgroups = 0;
  const char* output_file = nullptr;  // files mode: the answer's name
};

// The system call filter the program runs under, as the runner built it.
struct sock_fprog filter = {0, nullptr};

// How often the run's processes are counted and their CPU time summed; a
// program that ends sooner wakes the init at once through SIGCHLD.
constexpr long long kPollUs = 10000;

long long NowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

[[noreturn]] void Report(InitReport& report) {
  common::WriteAll(runner::kReportFd, &report, sizeof report);
  _exit(0);
}

[[noreturn]] void InitFailed(const char* what) {
  InitReport report;
  report.outcome = InitOutcome::kInitFailed;
  report.error = errno;
  snprintf(report.detail, sizeof report.detail, "%s", what);
  Report(report);
}

// What the child tells the init when it cannot become the program: the
// step that failed and its errno. Nothing arrives when execve succeeds.
enum StartStep { kExec = 0, kSetLimit, kJoinCgroup, kFilter };

struct StartError {
  int step;  // a StartStep
  int error;
};

[[noreturn]] void StartFailed(int exec_error_fd, int step) {
  StartError failure = {step, errno};
  common::WriteAll(exec_error_fd, &failure, sizeof failure);
  _exit(127);
}

// Soft and hard alike, so the program cannot raise it again; never above
// a hard limit the runner was already given.
void SetLimit(int resource, rlim_t value, int exec_error_fd) {
  struct rlimit limit;
  if (getrlimit(resource, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
      limit.rlim_max < value)
    value = limit.rlim_max;
  limit = {value, value};
  if (setrlimit(resource, &limit) != 0) StartFailed(exec_error_fd, 1);
}

// The child between fork and execve: limits, descriptors, signals.
[[noreturn]] void StartProgram(const Limits& limits, char** argv,
                               int exec_error_fd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);

  // Killed at most a second of its own CPU time after the limit even if
  // the init's count were late; the init stops the whole run sooner.
  rlim_t cpu_seconds =
      static_cast<rlim_t>((limits.cpu_us + 999999) / 1000000) + 1;
  SetLimit(RLIMIT_CPU, cpu_seconds, exec_error_fd);
  SetLimit(RLIMIT_AS, static_cast<rlim_t>(limits.memory), exec_error_fd);
  // The kernel counts processes per user in the sandbox's user namespace:
  // the init is one of them.
  // Where the cgroup limits them, this is only a backstop above its limit,
  // so that a fork the cgroup refuses is the one reported.
  SetLimit(
      RLIMIT_NPROC,
      static_cast<rlim_t>(limits.processes + (limits.kernel_counts ? 16 : 1)),
      exec_error_fd);
  SetLimit(RLIMIT_FSIZE, static_cast<rlim_t>(limits.file_size), exec_error_fd);
  SetLimit(RLIMIT_CORE, 0, exec_error_fd);

  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, 2);
    if (limits.stdout_null) dup2(null_fd, 1);
    if (null_fd > 2) close(null_fd);
  }
  // Into the program's own cgroup, so the CPU time counted there is the
  // program's alone.
  for (long long i = 0; i < limits.program_cgroups; ++i) {
    int fd = runner::kFirstCgroupFd + static_cast<int>(i);
    if (write(fd, "0", 1) != 1) StartFailed(exec_error_fd, kJoinCgroup);
    close(fd);
  }
  char* env[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"),
                 const_cast<char*>("HOME=/box"), nullptr};
  // Last, so that everything above may use any call.
  if (limits.seccomp &&
      (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
       syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0))
    StartFailed(exec_error_fd, kFilter);
  execve(argv[0], argv, env);
  StartFailed(exec_error_fd, kExec);
}

// One process of the run as /proc shows it.
struct ProcessStat {
  long long cpu_ticks = 0;  // its own and its reaped children's
  long long vsize = 0;
};

bool ReadStat(const char* pid, ProcessStat* stat) {
  char path[300];
  snprintf(path, sizeof path, "/proc/%s/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  // The command name may hold anything, spaces and parentheses included;
  // the fields start after its last ')'.
  char* p = strrchr(buf, ')');
  if (p == nullptr) return false;
  ++p;
  long long field[24] = {};
  for (int i = 3; i <= 23 && *p != '\0'; ++i) {
    while (*p == ' ') ++p;
    field[i] = strtoll(p, &p, 10);
    if (i == 3) {  // the state is a letter, not a number
      while (*p != ' ' && *p != '\0') ++p;
    }
  }
  stat->cpu_ticks = field[14] + field[15] + field[16] + field[17];
  stat->vsize = field[23];
  return true;
}

struct RunCount {
  int processes = 0;
  long long cpu_us = 0;  // of the live processes, at clock-tick grain
};

RunCount CountRun(long long tick_us, int64_t* peak_vm) {
  RunCount count;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return count;
  while (struct dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    if (strcmp(e->d_name, "1") == 0) continue;  // the init itself
    ProcessStat stat;
    if (!ReadStat(e->d_name, &stat)) continue;
    ++count.processes;
    count.cpu_us += stat.cpu_ticks * tick_us;
    if (stat.vsize > *peak_vm) *peak_vm = stat.vsize;
  }
  closedir(proc);
  return count;
}

long long ReapedCpuUs() {
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
         usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

// Reads the filter the runner built from its descriptor.
void LoadFilter() {
  struct stat st;
  if (fstat(runner::kSeccompFd, &st) != 0) InitFailed("reading the filter");
  size_t size = static_cast<size_t>(st.st_size);
  if (size == 0 || size % sizeof(struct sock_filter) != 0 ||
      size / sizeof(struct sock_filter) > 0xffff) {
    errno = EINVAL;
    InitFailed("reading the filter");
  }
  auto* code = static_cast<struct sock_filter*>(malloc(size));
  if (code == nullptr) InitFailed("reading the filter");
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(runner::kSeccompFd, reinterpret_cast<char*>(code) + done,
                      size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) InitFailed("reading the filter");
    done += static_cast<size_t>(n);
  }
  close(runner::kSeccompFd);
  filter.len = static_cast<unsigned short>(size / sizeof(struct sock_filter));
  filter.filter = code;
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// The answer file of files mode in the working directory, once every
// process of the run has ended: the exact name first, else the first in
// byte order of the names equal to it ignoring letter case. Only a regular
// file with one link counts (not a link, not a FIFO, not a second name).
int OpenOutputFile(const char* name) {
  int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    char best[256] = "";
    if (DIR* dir = opendir(".")) {
      while (struct dirent* e = readdir(dir)) {
        if (!SameIgnoringCase(e->d_name, name)) continue;
        if (best[0] == '\0' || strcmp(e->d_name, best) < 0)
          snprintf(best, sizeof best, "%s", e->d_name);
      }
      closedir(dir);
    }
    if (best[0] != '\0')
      fd = open(best, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends the answer file on standard output, at most limit bytes, and
// closes it; true when there was one.
bool SendOutputFile(const char* name, long long limit) {
  int fd = OpenOutputFile(name);
  if (fd >= 0) {
    static char buf[65536];
    long long sent = 0;
    while (sent < limit) {
      size_t want = limit - sent < static_cast<long long>(sizeof buf)
                        ? static_cast<size_t>(limit - sent)
                        : sizeof buf;
      ssize_t n = read(fd, buf, want);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      common::WriteAll(1, buf, static_cast<size_t>(n));
      sent += n;
    }
    close(fd);
  }
  close(1);
  return fd >= 0;
}

bool ParseNumber(const char* text, long long* value) {
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 0) return false;
  *value = v;
  return true;
}

void Usage(FILE* out) {
  fputs(
      "usage: shunt-run-init --cpu-ms N --wall-ms N --memory BYTES\n"
      "                      --processes N --file-size BYTES [--stdout-null]\n"
      "                      [--kernel-counts] [--seccomp]\n"
      "                      [--program-cgroups N] [--output-file NAME]\n"
      "                      -- PROGRAM [ARG...]\n"
      "\n"
      "PID 1 of one shunt-run sandbox: sets the run's limits, starts PROGRAM,\n"
      "reaps every process of the run and reports the program's wait status\n"
      "and the run's CPU time on descriptor 3; a byte or the end of\n"
      "descriptor 4 stops the run. With --seccomp it installs the filter on\n"
      "descriptor 5 in the program; with --program-cgroups N the program\n"
      "joins the cgroups of descriptors 6 to 5 + N; with --output-file it\n"
      "sends that file on standard output after the run. shunt-run starts\n"
      "it inside bubblewrap; it is not meant to be started by hand.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  Limits limits;
  int first = argc;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (strcmp(arg, "--help") == 0) {
      Usage(stdout);
      return 0;
    }
    if (strcmp(arg, "--version") == 0) {
      common::PrintVersion("shunt-run-init");
      return 0;
    }
    if (strcmp(arg, "--") == 0) {
      first = i + 1;
      break;
    }
    if (strcmp(arg, "--stdout-null") == 0) {
      limits.stdout_null = true;
      continue;
    }
    if (strcmp(arg, "--kernel-counts") == 0) {
      limits.kernel_counts = true;
      continue;
    }
    if (strcmp(arg, "--seccomp") == 0) {
      limits.seccomp = true;
      continue;
    }
    if (strcmp(arg, "--output-file") == 0 && i + 1 < argc &&
        argv[i + 1][0] != '\0' && strchr(argv[i + 1], '/') == nullptr) {
      limits.output_file = argv[++i];
      continue;
    }
    long long* target = nullptr;
    if (strcmp(arg, "--cpu-ms") == 0 || strcmp(arg, "--wall-ms") == 0) {
      target = arg[2] == 'c' ? &limits.cpu_us : &limits.wall_us;
    } else if (strcmp(arg, "--memory") == 0) {
      target = &limits.memory;
    } else if (strcmp(arg, "--processes") == 0) {
      target = &limits.processes;
    } else if (strcmp(arg, "--file-size") == 0) {
      target = &limits.file_size;
    } else if (strcmp(arg, "--program-cgroups") == 0) {
      target = &limits.program_cgroups;
    }
    if (target == nullptr || i + 1 >= argc ||
        !ParseNumber(argv[i + 1], target)) {
      fprintf(stderr, "shunt-run-init: bad argument %s\n", arg);
      Usage(stderr);
      return 2;
    }
    if (target == &limits.cpu_us || target == &limits.wall_us) *target *= 1000;
    ++i;
  }
  if (first >= argc) {
    Usage(stderr);
    return 2;
  }

  // Nothing of the run may trace the init and forge its report.
  prctl(PR_SET_DUMPABLE, 0);
  // Only the descriptors the init was given reach the program; none of
  // them survives its start but its standard streams.
  int kept = runner::kFirstCgroupFd + static_cast<int>(limits.program_cgroups);
  if (limits.program_cgroups > 16) {
    errno = EINVAL;
    InitFailed("--program-cgroups");
  }
  close_range(static_cast<unsigned>(kept), ~0U, 0);
  for (int fd = runner::kReportFd; fd < kept; ++fd)
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (!limits.seccomp) close(runner::kSeccompFd);
  // A session keyring of the run's own: nothing of the caller's is
  // reachable, and nothing the run adds outlives it. A kernel without
  // keyrings has nothing to reach.
  if (syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, nullptr) < 0 &&
      errno != ENOSYS)
    InitFailed("joining a session keyring");
  if (limits.seccomp) LoadFilter();

  sigset_t chld;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  if (sigprocmask(SIG_BLOCK, &chld, nullptr) != 0) InitFailed("sigprocmask");
  int sig_fd = signalfd(-1, &chld, SFD_CLOEXEC | SFD_NONBLOCK);
  if (sig_fd < 0) InitFailed("signalfd");
  int exec_pipe[2];
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) InitFailed("pipe");

  long long tick_us = 1000000 / sysconf(_SC_CLK_TCK);
  long long start = NowUs();
  pid_t main_pid = fork();
  if (main_pid < 0) InitFailed("fork");
  if (main_pid == 0) {
    close(exec_pipe[0]);
    StartProgram(limits, argv + first, exec_pipe[1]);
  }
  close(exec_pipe[1]);

  InitReport report;
  StartError failure;
  ssize_t got;
  do {
    got = read(exec_pipe[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(exec_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    int status;
    while (waitpid(main_pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failure.step != kExec) {
      errno = failure.error;
      InitFailed(failure.step == kSetLimit     ? "setrlimit"
                 : failure.step == kJoinCgroup ? "joining the program's cgroup"
                                               : "installing the filter");
    }
    report.outcome = InitOutcome::kExecFailed;
    report.error = failure.error;
    report.wall_us = NowUs() - start;
    Report(report);
  }

  bool main_done = false;
  int main_status = 0;
  long long end = 0;
  long long next_count = start + kPollUs;
  for (;;) {
    long long now = NowUs();
    long long wait_us = next_count - now;
    if (start + limits.wall_us - now < wait_us)
      wait_us = start + limits.wall_us - now;
    if (wait_us < 0) wait_us = 0;
    struct pollfd fds[2] = {{sig_fd, POLLIN, 0}, {runner::kStopFd, POLLIN, 0}};
    struct timespec timeout = {static_cast<time_t>(wait_us / 1000000),
                               static_cast<long>(wait_us % 1000000) * 1000};
    int ready = ppoll(fds, 2, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) InitFailed("ppoll");
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      struct signalfd_siginfo info;
      while (read(sig_fd, &info, sizeof info) > 0) {
      }
    }
    int status;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
      if (pid == main_pid) {
        main_done = true;
        main_status = status;
        end = NowUs();
      }
    }
    if (main_done) break;
    now = NowUs();
    if (ready > 0 && fds[1].revents != 0) {
      report.stop = InitStop::kRunner;
      break;
    }
    if (now - start >= limits.wall_us) {
      report.stop = InitStop::kWall;
      break;
    }
    if (now >= next_count) {
      // Where the kernel counts, the runner watches the cgroup; the init
      // only keeps the wall clock.
      next_count = now + (limits.kernel_counts ? limits.wall_us : kPollUs);
      if (limits.kernel_counts) continue;
      RunCount count = CountRun(tick_us, &report.peak_vm_bytes);
      if (count.cpu_us + ReapedCpuUs() > limits.cpu_us) {
        report.stop = InitStop::kCpu;
        break;
      }
      if (count.processes >= limits.processes) {
        report.stop = InitStop::kProcesses;
        break;
      }
    }
  }
  if (!main_done) end = NowUs();

  // The program has ended or is stopped: nothing else of the run may go on
  // (a process left in the background would keep writing), and every
  // process must be reaped for its CPU time to count.
  kill(-1, SIGKILL);
  for (;;) {
    int status;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (pid == main_pid && !main_done) {
      main_done = true;
      main_status = status;
    }
  }

  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  report.wait_status = main_status;
  report.cpu_us = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                  usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  report.peak_rss_kib = usage.ru_maxrss;
  report.wall_us = end - start;
  if (limits.output_file != nullptr)
    report.output_file = SendOutputFile(limits.output_file, limits.file_size);
  Report(report);
}
