// shunt-run-init: PID 1 of one run's sandbox. It sets the run's limits,
// starts the contestant's program, reaps every process of the run, stops
// the run at its CPU, wall-clock and process limits, and reports the
// program's raw wait status and the CPU time of all the run's processes to
// the runner. When it ends, the kernel ends every process left in the
// sandbox's PID namespace, so nothing of a run outlives it.
//
//   shunt-run-init --cpu-ms N --wall-ms N --memory BYTES --processes N
//                  --file-size BYTES [--stdout-null] -- PROGRAM [ARG...]
//
// It expects the report pipe on descriptor 3 and the runner's stop pipe on
// descriptor 4; the runner starts it that way inside bubblewrap.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
};

// How often the run's processes are counted and their CPU time summed; a
// program that ends sooner wakes the init at once through SIGCHLD.
constexpr long long kPollUs = 10000;

long long NowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

[[noreturn]] void Report(InitReport& report) {
  WriteAll(runner::kReportFd, &report, sizeof report);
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
struct StartError {
  int step;  // 0: execve, 1: setrlimit
  int error;
};

[[noreturn]] void StartFailed(int exec_error_fd, int step) {
  StartError failure = {step, errno};
  WriteAll(exec_error_fd, &failure, sizeof failure);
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
  SetLimit(RLIMIT_NPROC, static_cast<rlim_t>(limits.processes + 1),
           exec_error_fd);
  SetLimit(RLIMIT_FSIZE, static_cast<rlim_t>(limits.file_size), exec_error_fd);
  SetLimit(RLIMIT_CORE, 0, exec_error_fd);

  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, 2);
    if (limits.stdout_null) dup2(null_fd, 1);
    if (null_fd > 2) close(null_fd);
  }
  char* env[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"),
                 const_cast<char*>("HOME=/box"), nullptr};
  execve(argv[0], argv, env);
  StartFailed(exec_error_fd, 0);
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
      "                      -- PROGRAM [ARG...]\n"
      "\n"
      "PID 1 of one shunt-run sandbox: sets the run's limits, starts PROGRAM,\n"
      "reaps every process of the run and reports the program's wait status\n"
      "and the run's CPU time on descriptor 3; a byte or the end of\n"
      "descriptor 4 stops the run. shunt-run starts it inside bubblewrap; it\n"
      "is not meant to be started by hand.\n",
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
      printf("shunt-run-init %s\n", SHUNT_VERSION);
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
    long long* target = nullptr;
    if (strcmp(arg, "--cpu-ms") == 0 || strcmp(arg, "--wall-ms") == 0) {
      target = arg[2] == 'c' ? &limits.cpu_us : &limits.wall_us;
    } else if (strcmp(arg, "--memory") == 0) {
      target = &limits.memory;
    } else if (strcmp(arg, "--processes") == 0) {
      target = &limits.processes;
    } else if (strcmp(arg, "--file-size") == 0) {
      target = &limits.file_size;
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
  fcntl(runner::kReportFd, F_SETFD, FD_CLOEXEC);
  fcntl(runner::kStopFd, F_SETFD, FD_CLOEXEC);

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
    if (failure.step != 0) {
      errno = failure.error;
      InitFailed("setrlimit");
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
      next_count = now + kPollUs;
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
  Report(report);
}
