#include "runner/sandbox.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/descriptor.h"
#include "common/file_writes.h"
#include "runner/seccomp.h"
#include "runner/text_mode.h"

namespace runner {

using common::CloseFd;
using common::Why;

using common::CopyFile;
using common::CopyFromFd;

namespace {

// Where the working directory and the init appear inside the sandbox.
constexpr char kBox[] = "/box";
constexpr char kInit[] = "/init";

// How long past the wall-clock backstop the runner waits for the init's
// report before it takes the sandbox down itself.
constexpr int64_t kGraceUs = 10000000;

// How often the runner reads the run's cgroup for its CPU time, refused
// forks and memory kills.
constexpr int64_t kWatchUs = 10000;

// The writable space of a run by default, beyond its output limit.
constexpr int64_t kScratchBeyondOutput = 64LL << 20;

int64_t NowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

// The stored answer as the program writes it: text mode applied, written
// to the caller's file at once, so the runner holds no more than a piece
// whatever the program writes. Counts the program's own bytes against the
// limit.
class AnswerSink {
 public:
  AnswerSink(bool keep_bytes, int fd, int64_t limit)
      : text_(keep_bytes), fd_(fd), limit_(limit) {}

  // Takes the next piece; false once the program has written more than
  // the limit (the rest is cut).
  bool Write(const char* data, size_t size) {
    int64_t room = limit_ - bytes_;
    size_t keep = static_cast<int64_t>(size) <= room
                      ? size
                      : static_cast<size_t>(room > 0 ? room : 0);
    bytes_ += static_cast<int64_t>(keep);
    if (fd_ >= 0 && failure_.empty() && keep > 0) {
      if (piece_.size() < 2 * keep) piece_.resize(2 * keep);
      size_t n = text_.Convert(data, keep, piece_.data());
      if (int err = common::WriteAll(fd_, piece_.data(), n); err != 0)
        failure_ = Why("cannot write the program's output", err);
    }
    if (keep < size) over_ = true;
    return !over_;
  }

  int64_t bytes() const { return bytes_; }
  bool over() const { return over_; }
  const std::string& failure() const { return failure_; }

 private:
  TextMode text_;
  int fd_;
  int64_t limit_;
  int64_t bytes_ = 0;
  bool over_ = false;
  std::vector<char> piece_;
  std::string failure_;
};

void AddSystemDirs(std::vector<std::string>* args) {
  // /usr and /etc themselves, then the top-level names that point into
  // /usr on a merged system (or are real directories on an older one).
  for (const char* dir : {"/usr", "/etc"}) {
    args->insert(args->end(), {"--ro-bind", dir, dir});
  }
  for (const char* dir :
       {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    struct stat st;
    if (lstat(dir, &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(dir, target, sizeof target - 1);
      if (n <= 0) continue;
      args->insert(
          args->end(),
          {"--symlink", std::string(target, static_cast<size_t>(n)), dir});
    } else if (S_ISDIR(st.st_mode)) {
      args->insert(args->end(), {"--ro-bind", dir, dir});
    }
  }
}

bool Inside(const std::string& path, const std::string& dir) {
  return path == dir ||
         (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
          path[dir.size()] == '/');
}

std::string Octal(int mode) {
  char buf[8];
  snprintf(buf, sizeof buf, "%04o", mode & 07777);
  return buf;
}

// bubblewrap's descriptors: the standard three, the init's own (see
// init_report.h), then the descriptors of the box's files.
constexpr int kMaxFds = 32;

struct Child {
  pid_t pid = -1;
  int stdout_fd = -1;  // the program's standard output, or the init's
                       // answer file in files mode
  int stderr_fd = -1;  // bubblewrap's own messages
  int report_fd = -1;
  int stop_fd = -1;
};

// What bubblewrap is started with: its descriptors in order (-1 for
// /dev/null), the cgroups it joins and its user.
struct SpawnPlan {
  std::vector<std::string> args;
  std::vector<int> fds;   // what becomes descriptor 0, 1, ... (-1: null)
  std::vector<int> join;  // cgroup.procs files to write "0" to
  int uid = -1;
};

// Starts bubblewrap. The child only makes system calls between fork and
// exec: the runner has other threads.
std::string Spawn(const SpawnPlan& plan, bool capture_stdout, Child* child) {
  int pipes[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  auto close_all = [&pipes] {
    for (auto& p : pipes)
      for (int& fd : p) CloseFd(&fd);
  };
  for (int i = capture_stdout ? 0 : 1; i < 4; ++i) {
    if (pipe2(pipes[i], O_CLOEXEC) != 0) {
      int err = errno;
      close_all();
      return Why("pipe", err);
    }
  }
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    int err = errno;
    close_all();
    return Why("cannot open /dev/null", err);
  }
  int sources[kMaxFds];
  int count = static_cast<int>(plan.fds.size());
  if (count > kMaxFds) count = kMaxFds;
  for (int i = 0; i < count; ++i)
    sources[i] = plan.fds[i] >= 0 ? plan.fds[i] : null_fd;
  sources[1] = capture_stdout ? pipes[0][1] : null_fd;
  sources[2] = pipes[1][1];
  sources[kReportFd] = pipes[2][1];
  sources[kStopFd] = pipes[3][0];
  std::vector<char*> argv;
  for (const std::string& a : plan.args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char* env[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"),
                 nullptr};
  const int* join = plan.join.data();
  size_t joins = plan.join.size();
  int uid = plan.uid;

  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close_all();
    close(null_fd);
    return Why("fork", err);
  }
  if (pid == 0) {
    // Into the run's cgroup first, while still root, so that bubblewrap,
    // the init and all they start are counted there.
    for (size_t i = 0; i < joins; ++i)
      if (write(join[i], "0", 1) != 1) _exit(123);
    // The kernel's OOM killer takes the run's processes before anything
    // else on the machine, the runner above all.
    int oom = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (oom < 0 || write(oom, "1000", 4) != 4) _exit(123);
    close(oom);
    // Out of the way of the low descriptors first, then into place.
    int moved[kMaxFds];
    for (int i = 0; i < count; ++i) moved[i] = fcntl(sources[i], F_DUPFD, 64);
    for (int i = 0; i < count; ++i)
      if (moved[i] < 0 || dup2(moved[i], i) < 0) _exit(125);
    // Nothing of another run (another slot's pipes) reaches this one.
    close_range(static_cast<unsigned>(count), ~0U, 0);
    if (uid >= 0) {
      gid_t gid = static_cast<gid_t>(uid);
      if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
          setresuid(static_cast<uid_t>(uid), static_cast<uid_t>(uid),
                    static_cast<uid_t>(uid)) != 0)
        _exit(125);
    }
    // bubblewrap starts as the run's user, who may not reach the runner's
    // own directory.
    if (chdir("/") != 0) _exit(125);
    execve(argv[0], argv.data(), env);
    _exit(124);
  }
  close(null_fd);
  if (capture_stdout) close(pipes[0][1]);
  close(pipes[1][1]);
  close(pipes[2][1]);
  close(pipes[3][0]);
  child->pid = pid;
  child->stdout_fd = capture_stdout ? pipes[0][0] : -1;
  child->stderr_fd = pipes[1][0];
  child->report_fd = pipes[2][0];
  child->stop_fd = pipes[3][1];
  return "";
}

// bubblewrap's first message line, for the runner's failure.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "no message" : line;
}

// What one run holds, released on every path when it goes: the
// descriptors, bubblewrap (killed and reaped if it still runs, which takes
// the sandbox with it), the cgroup (what is left in it killed, then
// removed). The working directory is a tmpfs of the sandbox's own, gone
// with it.
struct RunHold {
  int program_fd = -1;  // a description of the program of this run's own
  int stdin_fd = -1;
  int input_fd = -1;  // files mode: the jury's input
  Child child;
  RunCgroup cgroup;

  RunHold() = default;
  RunHold(const RunHold&) = delete;
  RunHold& operator=(const RunHold&) = delete;
  ~RunHold() {
    for (int* fd : {&program_fd, &stdin_fd, &input_fd, &child.stdout_fd,
                    &child.stderr_fd, &child.report_fd, &child.stop_fd})
      CloseFd(fd);
    if (child.pid > 0) {
      kill(child.pid, SIGKILL);
      while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    // cgroup's own destructor follows.
  }
};

// A description of the program of this run's own (so that runs sharing
// the caller's descriptor never share an offset), read-only.
int ReopenProgram(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

std::string MachineName(unsigned machine) {
  switch (machine) {
    case EM_386:
      return "32-bit x86";
    case EM_X86_64:
      return "x86-64";
    case EM_ARM:
      return "32-bit ARM";
    case EM_AARCH64:
      return "64-bit ARM (aarch64)";
    case EM_RISCV:
      return "RISC-V";
    case EM_PPC:
      return "32-bit PowerPC";
    case EM_PPC64:
      return "64-bit PowerPC";
    case EM_S390:
      return "IBM Z (s390x)";
    case EM_MIPS:
      return "MIPS";
    default:
      return "machine type " + std::to_string(machine);
  }
}

// This machine's own ELF machine type.
unsigned NativeMachine() {
#if defined(__x86_64__)
  return EM_X86_64;
#elif defined(__aarch64__)
  return EM_AARCH64;
#elif defined(__i386__)
  return EM_386;
#elif defined(__riscv)
  return EM_RISCV;
#else
  return EM_NONE;
#endif
}

// Why a program the kernel refused to start was refused, in the jury's
// words, from its first bytes and its mode; empty when nothing more is
// known than the error itself.
std::string StartReason(int fd, int error) {
  unsigned char head[256];
  ssize_t n = pread(fd, head, sizeof head, 0);
  if (n < 0) n = 0;
  struct stat st;
  bool executable = fstat(fd, &st) == 0 && (st.st_mode & 0111) != 0;
  if (error == EACCES && !executable)
    return "the file is not marked executable; chmod +x it";
  bool script = n >= 2 && head[0] == '#' && head[1] == '!';
  if (script && error == ENOENT) {
    std::string line(reinterpret_cast<char*>(head) + 2,
                     static_cast<size_t>(n - 2));
    size_t end = line.find('\n');
    bool crlf = end != std::string::npos && end > 0 && line[end - 1] == '\r';
    line = line.substr(0, line.find_first_of("\r\n"));
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    line = line.substr(start);
    std::string interpreter = line.substr(0, line.find_first_of(" \t"));
    if (crlf && interpreter == line)
      return "its first line ends in CR LF, so the interpreter it names is " +
             interpreter +
             " followed by a carriage return; save the script with LF line "
             "ends";
    return "its interpreter " + interpreter + " is not on this machine";
  }
  bool elf = n >= 20 && memcmp(head, ELFMAG, SELFMAG) == 0;
  if (elf && error == ENOENT)
    return "an ELF program whose loader is not on this machine (built for "
           "another system; link it statically)";
  if (error == ENOEXEC) {
    if (n >= 2 && head[0] == 'M' && head[1] == 'Z')
      return "a DOS or Windows program, not a Linux one";
    if (elf) {
      unsigned machine = head[EI_DATA] == ELFDATA2MSB
                             ? (head[18] << 8) | head[19]
                             : head[18] | (head[19] << 8);
      if (machine != NativeMachine())
        return "an ELF program for " + MachineName(machine) +
               ", not for this machine (" + MachineName(NativeMachine()) + ")";
      return "an ELF file this machine cannot start";
    }
    if (!script) return "neither an ELF program nor a script starting with #!";
  }
  return "";
}

std::vector<std::string> InitCommand(const SandboxConfig& config,
                                     const std::string& program_name,
                                     int program_cgroups) {
  // Each process's address space. Where the cgroup counts the run's pages,
  // that count is the limit and this only a backstop, at twice it: a
  // program that reserves more than it touches (a runtime's heap, an array
  // it never fills) still runs, and one that touches too much is stopped
  // by the kernel and reported at the memory limit. Without a cgroup it is
  // the only limit.
  int64_t address_space =
      config.cgroups ? 2 * config.memory_bytes : config.memory_bytes;
  std::vector<std::string> command = {
      "--cpu-ms",    std::to_string((config.cpu_us + 999) / 1000),
      "--wall-ms",   std::to_string((config.wall_us + 999) / 1000),
      "--memory",    std::to_string(address_space),
      "--processes", std::to_string(config.processes),
      "--file-size", std::to_string(config.output_bytes)};
  if (!config.input_name.empty())
    command.insert(command.end(),
                   {"--stdout-null", "--output-file", config.output_name});
  if (config.cgroups) command.push_back("--kernel-counts");
  if (config.seccomp_fd >= 0) command.push_back("--seccomp");
  if (program_cgroups > 0)
    command.insert(command.end(),
                   {"--program-cgroups", std::to_string(program_cgroups)});
  command.push_back("--");
  command.push_back(std::string(kBox) + "/" + program_name);
  return command;
}

int64_t PageAligned(int64_t bytes) { return (bytes + 4095) / 4096 * 4096; }

// The run's set-up: its own descriptors, its cgroup, bubblewrap's command
// line. An empty string, or the runner's failure. A program too large to
// copy is the contestant's: *refused is set, with the reason in result.
std::string SetUp(const SandboxConfig& config, const RunRequest& request,
                  RunHold* hold, SpawnPlan* plan, RunResult* result,
                  bool* refused) {
  static std::atomic<long> counter{0};
  long run = counter++;
  hold->program_fd = ReopenProgram(request.program_fd);
  if (hold->program_fd < 0) return Why("cannot read the program", errno);
  struct stat st;
  if (fstat(hold->program_fd, &st) != 0)
    return Why("cannot read the program", errno);
  // The copy in the working directory counts against the run's memory:
  // a program larger than that could not be held, whatever it holds.
  if (st.st_size > config.memory_bytes) {
    *refused = true;
    result->report.outcome = InitOutcome::kExecFailed;
    result->report.error = EFBIG;
    result->start_reason =
        "it is " + std::to_string(st.st_size) + " bytes, more than the " +
        std::to_string(config.memory_bytes) + " bytes of the memory limit";
    return "";
  }
  bool files_mode = !config.input_name.empty();
  int64_t input_size = 0;
  if (files_mode) {
    hold->input_fd =
        open(request.input.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat in_st;
    if (hold->input_fd < 0 || fstat(hold->input_fd, &in_st) != 0)
      return Why("cannot read " + request.input, errno);
    input_size = in_st.st_size;
  } else {
    // A copy the program may read but not reopen for writing, nor find the
    // jury's directory through: the jury's own file is never handed over.
    std::string copy = config.work_root + "/input" +
                       std::to_string(request.slot) + "-" + std::to_string(run);
    std::string failure = CopyFile(request.input, copy, 0400);
    if (failure.empty()) {
      hold->stdin_fd = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
      if (hold->stdin_fd < 0) failure = Why("cannot open " + copy, errno);
    }
    unlink(copy.c_str());
    if (!failure.empty()) return failure;
  }

  int program_cgroups = 0;
  if (config.cgroups) {
    CgroupLimits limits;
    limits.memory_bytes = config.memory_bytes;
    limits.processes = config.processes;
    std::string failure = hold->cgroup.Make(
        config.cgroup_place,
        "shunt-run." + std::to_string(getpid()) + "." +
            std::to_string(request.slot) + "." + std::to_string(run),
        limits);
    if (!failure.empty()) return failure;
    plan->join = hold->cgroup.sandbox_procs();
    program_cgroups = static_cast<int>(hold->cgroup.program_procs().size());
  }

  // Descriptors 0 to 4 are Spawn's; 5 the filter; then the program's
  // cgroups; then the box's files.
  plan->fds = {hold->stdin_fd, -1, -1, -1, -1, config.seccomp_fd};
  for (int fd : hold->cgroup.program_procs()) plan->fds.push_back(fd);
  Box box;
  int64_t scratch = config.scratch_bytes >= 0
                        ? config.scratch_bytes
                        : config.output_bytes + kScratchBeyondOutput;
  box.size_bytes =
      PageAligned(scratch) + PageAligned(st.st_size) + PageAligned(input_size);
  // The contestant's file keeps its execute permission or its lack of it:
  // a file that is not executable is a program that cannot start.
  box.files.push_back({static_cast<int>(plan->fds.size()),
                       (st.st_mode & 0111) != 0 ? 0555 : 0444,
                       request.program_name});
  plan->fds.push_back(hold->program_fd);
  if (files_mode) {
    box.files.push_back(
        {static_cast<int>(plan->fds.size()), 0644, config.input_name});
    plan->fds.push_back(hold->input_fd);
  }
  if (static_cast<int>(plan->fds.size()) > kMaxFds)
    return "too many descriptors for the sandbox";
  plan->args = SandboxArgs(
      config, box, InitCommand(config, request.program_name, program_cgroups));
  plan->uid = request.uid;
  return "";
}

// Reads what the sandbox sends until its end: the answer (streamed into
// the caller's file), bubblewrap's messages, the init's report; and
// watches the run's cgroup, stopping the run at the CPU limit, at a
// refused fork and at a memory kill. Ends with bubblewrap reaped.
void PollLoop(const SandboxConfig& config, RunHold* hold, AnswerSink* sink,
              RunResult* result, std::string* errors, std::string* report_bytes,
              bool* timed_out, int* status) {
  Child& child = hold->child;
  int64_t start = NowUs();
  int64_t deadline = start + config.wall_us + kGraceUs;
  int64_t next_watch = start + kWatchUs;
  bool killed = false;
  bool stop_sent = false;
  auto stop = [&](Limit limit) {
    if (stop_sent) return;
    stop_sent = true;
    result->stopped_at = limit;
    (void)!write(child.stop_fd, "x", 1);
  };
  char buf[65536];
  while (child.stdout_fd >= 0 || child.stderr_fd >= 0 || child.report_fd >= 0) {
    struct pollfd fds[3] = {{child.stdout_fd, POLLIN, 0},
                            {child.stderr_fd, POLLIN, 0},
                            {child.report_fd, POLLIN, 0}};
    int64_t now = NowUs();
    if (now >= deadline && !killed) {
      // The init did not answer: take the sandbox down (bubblewrap's
      // --die-with-parent ends the init with it).
      kill(child.pid, SIGKILL);
      killed = true;
    }
    if (config.cgroups && !stop_sent && now >= next_watch) {
      next_watch = now + kWatchUs;
      if (hold->cgroup.CpuUs() > config.cpu_us)
        stop(Limit::kCpu);
      else if (hold->cgroup.ForksRefused() > 0)
        stop(Limit::kProcesses);
      else if (hold->cgroup.OomKills() > 0)
        stop(Limit::kMemory);
    }
    int64_t wait_us = (killed ? now + 100000 : deadline) - now;
    if (config.cgroups && !stop_sent)
      wait_us = std::min(wait_us, next_watch - now);
    int ready = poll(
        fds, 3, static_cast<int>(std::max<int64_t>((wait_us + 999) / 1000, 0)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (fds[0].revents != 0) {
      ssize_t n = read(child.stdout_fd, buf, sizeof buf);
      if (n <= 0) {
        CloseFd(&child.stdout_fd);
      } else if (!sink->Write(buf, static_cast<size_t>(n))) {
        // More than the limit: the rest is cut and the run stopped.
        if (!result->output_over) {
          result->output_over = true;
          stop(Limit::kOutput);
        }
      }
    }
    if (fds[1].revents != 0) {
      ssize_t n = read(child.stderr_fd, buf, sizeof buf);
      if (n <= 0)
        CloseFd(&child.stderr_fd);
      else if (errors->size() < 4096)
        errors->append(buf, static_cast<size_t>(n));
    }
    if (fds[2].revents != 0) {
      ssize_t n = read(child.report_fd, buf, sizeof buf);
      if (n <= 0)
        CloseFd(&child.report_fd);
      else if (report_bytes->size() < sizeof(InitReport))
        report_bytes->append(buf, static_cast<size_t>(n));
    }
  }
  CloseFd(&child.stop_fd);
  while (waitpid(child.pid, status, 0) < 0 && errno == EINTR) {
  }
  child.pid = -1;
  *timed_out = killed;
}

// The init's report, or the runner's failure when there is none; the
// kernel's counts where a cgroup kept them.
void DecodeReport(const SandboxConfig& config, RunHold* hold,
                  const std::string& errors, const std::string& report_bytes,
                  bool timed_out, int status, RunResult* result) {
  if (report_bytes.size() == sizeof(InitReport))
    memcpy(&result->report, report_bytes.data(), sizeof(InitReport));
  if (report_bytes.size() != sizeof(InitReport) ||
      result->report.magic != kReportMagic) {
    if (timed_out)
      result->failure = "the sandbox did not end within " +
                        std::to_string((config.wall_us + kGraceUs) / 1000000) +
                        " s of its start";
    else
      result->failure =
          "bubblewrap failed (" +
          std::string(WIFEXITED(status)
                          ? "exit status " + std::to_string(WEXITSTATUS(status))
                          : "signal " + std::to_string(WTERMSIG(status))) +
          "): " + FirstLine(errors);
    return;
  }
  if (result->report.outcome == InitOutcome::kInitFailed) {
    result->failure = std::string("the sandbox's init failed at ") +
                      result->report.detail + ": " +
                      strerror(result->report.error);
    return;
  }
  if (config.cgroups) {
    // Every process of the run has ended: the counts are final.
    result->report.cpu_us = hold->cgroup.CpuUs();
    int64_t peak = hold->cgroup.PeakBytes();
    if (peak > 0) result->report.peak_rss_kib = peak / 1024;
    result->memory_killed = hold->cgroup.OomKills() > 0;
    result->processes_refused = hold->cgroup.ForksRefused() > 0;
  }
}

}  // namespace

std::vector<std::string> SandboxArgs(const SandboxConfig& config,
                                     const Box& box,
                                     const std::vector<std::string>& command) {
  std::vector<std::string> args = {config.bwrap,        "--unshare-all",
                                   "--unshare-user",    "--disable-userns",
                                   "--die-with-parent", "--new-session",
                                   "--as-pid-1"};
  AddSystemDirs(&args);
  args.insert(args.end(),
              {"--dev", "/dev", "--remount-ro", "/dev", "--proc", "/proc"});
  for (const std::string& path : config.hidden) {
    bool shown = false;
    for (const char* dir : {"/usr", "/etc"}) shown = shown || Inside(path, dir);
    if (shown) args.insert(args.end(), {"--tmpfs", path, "--remount-ro", path});
  }
  // The only writable place: bounded, and gone with the sandbox.
  args.insert(args.end(), {"--size", std::to_string(box.size_bytes), "--perms",
                           "0755", "--tmpfs", kBox});
  for (const BoxFile& file : box.files)
    args.insert(args.end(),
                {"--perms", Octal(file.mode), "--file", std::to_string(file.fd),
                 std::string(kBox) + "/" + file.name});
  args.insert(args.end(), {"--ro-bind", config.init, kInit, "--chdir", kBox,
                           "--remount-ro", "/", kInit});
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

std::string ResolvedPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string resolved = real != nullptr ? real : path;
  free(real);
  return resolved;
}

std::string PrepareSandbox(SandboxConfig* config, std::string* notice) {
  std::string why = "--no-cgroup was given";
  config->cgroups =
      !config->no_cgroup && FindCgroupPlace(&config->cgroup_place, &why);
  if (!config->cgroups)
    *notice = "no cgroup counts the runs (" + why +
              "); a run may start no second process, threads only";
  std::string failure;
  config->seccomp_fd = SeccompFilterFd(!config->cgroups, &failure);
  return failure;
}

RunResult RunInSandbox(const SandboxConfig& config, const RunRequest& request) {
  RunResult result;
  RunHold hold;
  SpawnPlan plan;
  bool refused = false;
  result.failure = SetUp(config, request, &hold, &plan, &result, &refused);
  if (!result.failure.empty() || refused) return result;

  bool files_mode = !config.input_name.empty();
  // In files mode the init sends the answer file on its standard output
  // once the run is over.
  result.failure = Spawn(plan, /*capture_stdout=*/true, &hold.child);
  if (!result.failure.empty()) return result;
  // bubblewrap holds its own copies now.
  hold.cgroup.CloseProcs();
  CloseFd(&hold.stdin_fd);
  CloseFd(&hold.input_fd);

  AnswerSink sink(config.keep_bytes, request.output_fd, config.output_bytes);
  std::string errors, report_bytes;
  bool timed_out = false;
  int status = 0;
  PollLoop(config, &hold, &sink, &result, &errors, &report_bytes, &timed_out,
           &status);
  DecodeReport(config, &hold, errors, report_bytes, timed_out, status, &result);
  if (!result.failure.empty()) return result;
  if (!sink.failure().empty()) {
    result.failure = sink.failure();
    return result;
  }
  result.output_bytes = sink.bytes();
  result.has_output = !files_mode || result.report.output_file == 1;
  if (result.report.outcome == InitOutcome::kExecFailed)
    result.start_reason = StartReason(hold.program_fd, result.report.error);
  return result;
}

std::string ProbeSandbox(const SandboxConfig& config, int uid) {
  SpawnPlan plan;
  plan.args = SandboxArgs(config, Box(), {"--version"});
  plan.fds = {-1, -1, -1, -1, -1};
  plan.uid = uid;
  RunHold hold;
  std::string failure = Spawn(plan, true, &hold.child);
  if (!failure.empty()) return failure;
  std::string out, errors;
  char buf[4096];
  for (int* fd : {&hold.child.stdout_fd, &hold.child.stderr_fd}) {
    for (;;) {
      ssize_t n = read(*fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      (fd == &hold.child.stdout_fd ? out : errors)
          .append(buf, static_cast<size_t>(n));
    }
  }
  int status = 0;
  while (waitpid(hold.child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  hold.child.pid = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      out.compare(0, 14, "shunt-run-init") == 0)
    return "";
  std::string message = FirstLine(errors);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 125)
    return "cannot switch to uid " + std::to_string(uid) +
           " to start bubblewrap; run shunt-run as root or give --uid-base";
  if (message.find("Can't find source path") != std::string::npos)
    return "bubblewrap cannot reach the runner's working directory (" +
           message +
           "); set TMPDIR to a directory every user may pass through, such "
           "as /tmp";
  if (message.find("namespace") != std::string::npos ||
      message.find("uid map") != std::string::npos ||
      message.find("Operation not permitted") != std::string::npos)
    return "user namespaces refused (bubblewrap: " + message +
           "); allow unprivileged user namespaces (sysctl "
           "kernel.unprivileged_userns_clone=1 and user.max_user_namespaces > "
           "0; in a container, run it with user namespaces allowed)";
  return "bubblewrap cannot start a sandbox (" + message + "); check that " +
         config.bwrap + " is bubblewrap 0.8 or newer";
}

}  // namespace runner
