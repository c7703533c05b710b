#include "runner/sandbox.h"

#include <dirent.h>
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

#include "grading/open_policy.h"
#include "runner/text_mode.h"

namespace runner {

namespace {

// Where the working directory and the init appear inside the sandbox.
constexpr char kBox[] = "/box";
constexpr char kInit[] = "/init";

// How long past the wall-clock backstop the runner waits for the init's
// report before it takes the sandbox down itself.
constexpr int64_t kGraceUs = 10000000;

int64_t NowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

std::string Why(const std::string& what, int err) {
  return what + ": " + strerror(err);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies what the descriptor in reads, from its start, to a new file to
// (which must not exist) with the given mode, handing it to uid when
// uid >= 0.
std::string CopyFromFd(int in, const std::string& what, const std::string& to,
                       mode_t mode, int uid) {
  int out = open(to.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (out < 0) return Why("cannot create " + to, errno);
  std::string failure;
  char buf[65536];
  for (off_t at = 0;;) {
    ssize_t n = pread(in, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = Why("cannot read " + what, errno);
      break;
    }
    if (n == 0) break;
    at += n;
    if (!WriteAll(out, buf, static_cast<size_t>(n))) {
      failure = Why("cannot write " + to, errno);
      break;
    }
  }
  if (failure.empty() && fchmod(out, mode) != 0)
    failure = Why("cannot set the mode of " + to, errno);
  if (failure.empty() && uid >= 0 &&
      fchown(out, static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0)
    failure = Why("cannot hand over " + to, errno);
  close(out);
  return failure;
}

// The jury's file at from (a link there is followed: the jury's inputs
// may be links), copied as CopyFromFd copies.
std::string CopyFile(const std::string& from, const std::string& to,
                     mode_t mode, int uid) {
  int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return Why("cannot read " + from, errno);
  std::string failure = CopyFromFd(in, from, to, mode, uid);
  close(in);
  return failure;
}

// The stored answer as the program writes it: text mode applied, written
// to the caller's file at once, so the runner holds no more than a piece
// whatever the program writes.
class AnswerSink {
 public:
  AnswerSink(bool keep_bytes, int fd) : text_(keep_bytes), fd_(fd) {}

  void Write(const char* data, size_t size) {
    if (fd_ < 0 || !failure_.empty() || size == 0) return;
    piece_.clear();
    text_.Append(data, size, &piece_);
    if (!WriteAll(fd_, piece_.data(), piece_.size()))
      failure_ = Why("cannot write the program's output", errno);
  }

  const std::string& failure() const { return failure_; }

 private:
  TextMode text_;
  int fd_;
  std::string piece_;
  std::string failure_;
};

// Every process of the run has ended when this runs, so nothing changes
// the tree under it; a link in it is removed, never followed.
void RemoveAt(int dir_fd, const char* name) {
  struct stat st;
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(dir_fd, name, 0);
    return;
  }
  int fd =
      openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // The program may have taken every permission from its directories
    // (which binds a runner that is not root).
    fchmod(fd, 0700);
    if (DIR* d = fdopendir(fd)) {
      while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
          continue;
        RemoveAt(dirfd(d), e->d_name);
      }
      closedir(d);
    } else {
      close(fd);
    }
  }
  unlinkat(dir_fd, name, AT_REMOVEDIR);
}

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

struct Child {
  pid_t pid = -1;
  int stdout_fd = -1;  // the program's standard output (or -1)
  int stderr_fd = -1;  // bubblewrap's own messages
  int report_fd = -1;
  int stop_fd = -1;
};

void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// Starts bubblewrap with stdin_fd as the sandbox's standard input, as uid
// (when >= 0). The child only makes system calls between fork and exec: the
// runner has other threads.
std::string Spawn(const std::vector<std::string>& args, int stdin_fd,
                  bool capture_stdout, int uid, Child* child) {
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
  int(&out_pipe)[2] = pipes[0];
  int(&err_pipe)[2] = pipes[1];
  int(&report_pipe)[2] = pipes[2];
  int(&stop_pipe)[2] = pipes[3];
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char* env[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"),
                 nullptr};
  int sources[5] = {stdin_fd >= 0 ? stdin_fd : null_fd,
                    capture_stdout ? out_pipe[1] : null_fd, err_pipe[1],
                    report_pipe[1], stop_pipe[0]};

  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close_all();
    if (null_fd >= 0) close(null_fd);
    return Why("fork", err);
  }
  if (pid == 0) {
    // Out of the way of descriptors 0 to 4 first, then into place.
    int moved[5];
    for (int i = 0; i < 5; ++i) moved[i] = fcntl(sources[i], F_DUPFD, 10);
    for (int i = 0; i < 5; ++i)
      if (moved[i] < 0 || dup2(moved[i], i) < 0) _exit(125);
    // Nothing of another run (another slot's pipes) reaches this one.
    close_range(5, ~0U, 0);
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
  if (null_fd >= 0) close(null_fd);
  if (capture_stdout) close(out_pipe[1]);
  close(err_pipe[1]);
  close(report_pipe[1]);
  close(stop_pipe[0]);
  child->pid = pid;
  child->stdout_fd = capture_stdout ? out_pipe[0] : -1;
  child->stderr_fd = err_pipe[0];
  child->report_fd = report_pipe[0];
  child->stop_fd = stop_pipe[1];
  return "";
}

// bubblewrap's first message line, for the runner's failure.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "no message" : line;
}

std::string MakeBox(const std::string& box, int uid) {
  if (mkdir(box.c_str(), 0700) != 0) return Why("cannot create " + box, errno);
  if (uid >= 0 &&
      chown(box.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0)
    return Why("cannot hand over " + box, errno);
  return "";
}

// The output file of files mode, read after every process of the run has
// ended: found ignoring letter case, and only a regular file with one link
// (not a link, not a FIFO) counts. At most limit bytes go to sink.
bool ReadOutputFile(const std::string& box, const std::string& name,
                    int64_t limit, AnswerSink* sink, int64_t* bytes) {
  std::string path;
  int fd = testlib::OpenExisting(box + "/", name, testlib::Place::kContestant,
                                 /*binary=*/false, &path);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_nlink != 1) {
    close(fd);
    return false;
  }
  char buf[65536];
  while (*bytes < limit) {
    size_t want =
        static_cast<size_t>(std::min<int64_t>(sizeof buf, limit - *bytes));
    ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sink->Write(buf, static_cast<size_t>(n));
    *bytes += n;
  }
  close(fd);
  return true;
}

// The interpreter a script names on its first line ("#!/usr/bin/python3"),
// or empty.
std::string Interpreter(int fd) {
  char buf[256];
  ssize_t n = pread(fd, buf, sizeof buf, 0);
  if (n < 3 || buf[0] != '#' || buf[1] != '!') return "";
  std::string line(buf + 2, static_cast<size_t>(n - 2));
  line = line.substr(0, line.find_first_of("\r\n"));
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  line = line.substr(start);
  return line.substr(0, line.find_first_of(" \t"));
}

std::vector<std::string> InitCommand(const SandboxConfig& config,
                                     const std::string& program_name) {
  std::vector<std::string> command = {
      "--cpu-ms",    std::to_string((config.cpu_us + 999) / 1000),
      "--wall-ms",   std::to_string((config.wall_us + 999) / 1000),
      "--memory",    std::to_string(config.memory_bytes),
      "--processes", std::to_string(config.processes),
      "--file-size", std::to_string(config.output_bytes)};
  if (!config.input_name.empty()) command.push_back("--stdout-null");
  command.push_back("--");
  command.push_back(std::string(kBox) + "/" + program_name);
  return command;
}

}  // namespace

std::vector<std::string> SandboxArgs(const SandboxConfig& config,
                                     const std::string& box,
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
  args.insert(args.end(), {"--bind", box, kBox, "--ro-bind", config.init, kInit,
                           "--chdir", kBox, "--remount-ro", "/", kInit});
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

void RemoveTree(const std::string& path) { RemoveAt(AT_FDCWD, path.c_str()); }

std::string ResolvedPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string resolved = real != nullptr ? real : path;
  free(real);
  return resolved;
}

std::string FindOnPath(const std::string& name) {
  const char* path = getenv("PATH");
  if (path == nullptr) return "";
  std::string dirs = path;
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, end == std::string::npos ? end : end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

RunResult RunInSandbox(const SandboxConfig& config, const RunRequest& request) {
  RunResult result;
  static std::atomic<long> counter{0};
  std::string box = config.work_root + "/box" + std::to_string(request.slot) +
                    "-" + std::to_string(counter++);
  std::string stdin_copy = box + ".in";
  result.failure = MakeBox(box, request.uid);
  if (result.failure.empty())
    result.failure = CopyFromFd(request.program_fd, "the program",
                                box + "/" + request.program_name, 0555, -1);
  int stdin_fd = -1;
  bool files_mode = !config.input_name.empty();
  if (result.failure.empty()) {
    if (files_mode) {
      result.failure = CopyFile(request.input, box + "/" + config.input_name,
                                0644, request.uid);
    } else {
      // A copy the program may read but not reopen for writing: the jury's
      // own file is never handed over.
      result.failure = CopyFile(request.input, stdin_copy, 0400, -1);
      if (result.failure.empty()) {
        stdin_fd = open(stdin_copy.c_str(), O_RDONLY | O_CLOEXEC);
        if (stdin_fd < 0)
          result.failure = Why("cannot open " + stdin_copy, errno);
        unlink(stdin_copy.c_str());
      }
    }
  }
  // The contestant's file keeps its execute permission or its lack of it:
  // a file that is not executable is a program that cannot start.
  if (result.failure.empty()) {
    struct stat st;
    if (fstat(request.program_fd, &st) == 0 && (st.st_mode & 0111) == 0)
      chmod((box + "/" + request.program_name).c_str(), 0444);
  }
  if (!result.failure.empty()) {
    if (stdin_fd >= 0) close(stdin_fd);
    RemoveTree(box);
    return result;
  }

  std::vector<std::string> args =
      SandboxArgs(config, box, InitCommand(config, request.program_name));
  Child child;
  result.failure = Spawn(args, stdin_fd, !files_mode, request.uid, &child);
  if (stdin_fd >= 0) close(stdin_fd);
  if (!result.failure.empty()) {
    RemoveTree(box);
    return result;
  }

  AnswerSink sink(config.keep_bytes, request.output_fd);
  std::string errors;
  std::string report_bytes;
  int64_t deadline = NowUs() + config.wall_us + kGraceUs;
  bool killed = false;
  char buf[65536];
  while (child.stdout_fd >= 0 || child.stderr_fd >= 0 || child.report_fd >= 0) {
    struct pollfd fds[3] = {{child.stdout_fd, POLLIN, 0},
                            {child.stderr_fd, POLLIN, 0},
                            {child.report_fd, POLLIN, 0}};
    int64_t left = deadline - NowUs();
    if (left <= 0 && !killed) {
      // The init did not answer: take the sandbox down (bubblewrap's
      // --die-with-parent ends the init with it).
      kill(child.pid, SIGKILL);
      killed = true;
    }
    int ready =
        poll(fds, 3, left > 0 ? static_cast<int>(left / 1000) + 1 : 100);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (fds[0].revents != 0) {
      ssize_t n = read(child.stdout_fd, buf, sizeof buf);
      if (n <= 0) {
        CloseFd(&child.stdout_fd);
      } else {
        int64_t room = config.output_bytes - result.output_bytes;
        int64_t keep = n < room ? n : (room > 0 ? room : 0);
        sink.Write(buf, static_cast<size_t>(keep));
        result.output_bytes += keep;
        if (keep < n && !result.output_over) {
          // More than the limit: the rest is cut and the run stopped.
          result.output_over = true;
          (void)!write(child.stop_fd, "x", 1);
        }
      }
    }
    if (fds[1].revents != 0) {
      ssize_t n = read(child.stderr_fd, buf, sizeof buf);
      if (n <= 0)
        CloseFd(&child.stderr_fd);
      else if (errors.size() < 4096)
        errors.append(buf, static_cast<size_t>(n));
    }
    if (fds[2].revents != 0) {
      ssize_t n = read(child.report_fd, buf, sizeof buf);
      if (n <= 0)
        CloseFd(&child.report_fd);
      else if (report_bytes.size() < sizeof(InitReport))
        report_bytes.append(buf, static_cast<size_t>(n));
    }
  }
  CloseFd(&child.stop_fd);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }

  if (report_bytes.size() == sizeof(InitReport))
    memcpy(&result.report, report_bytes.data(), sizeof(InitReport));
  if (report_bytes.size() != sizeof(InitReport) ||
      result.report.magic != kReportMagic) {
    if (killed)
      result.failure = "the sandbox did not end within " +
                       std::to_string((config.wall_us + kGraceUs) / 1000000) +
                       " s of its start";
    else
      result.failure =
          "bubblewrap failed (" +
          std::string(WIFEXITED(status)
                          ? "exit status " + std::to_string(WEXITSTATUS(status))
                          : "signal " + std::to_string(WTERMSIG(status))) +
          "): " + FirstLine(errors);
  } else if (result.report.outcome == InitOutcome::kInitFailed) {
    result.failure = std::string("the sandbox's init failed at ") +
                     result.report.detail + ": " +
                     strerror(result.report.error);
  }

  if (result.failure.empty() && files_mode) {
    result.has_output =
        ReadOutputFile(box, config.output_name, config.output_bytes, &sink,
                       &result.output_bytes);
  } else {
    result.has_output = !files_mode;
  }
  if (result.failure.empty()) result.failure = sink.failure();
  if (result.failure.empty() &&
      result.report.outcome == InitOutcome::kExecFailed &&
      result.report.error == ENOENT)
    result.interpreter = Interpreter(request.program_fd);
  RemoveTree(box);
  return result;
}

std::string ProbeSandbox(const SandboxConfig& config, int uid) {
  std::string box = config.work_root + "/probe";
  std::string failure = MakeBox(box, uid);
  if (!failure.empty()) return failure;
  std::vector<std::string> args = SandboxArgs(config, box, {"--version"});
  Child child;
  failure = Spawn(args, -1, true, uid, &child);
  if (!failure.empty()) {
    RemoveTree(box);
    return failure;
  }
  std::string out, errors;
  char buf[4096];
  for (int* fd : {&child.stdout_fd, &child.stderr_fd}) {
    for (;;) {
      ssize_t n = read(*fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      (fd == &child.stdout_fd ? out : errors)
          .append(buf, static_cast<size_t>(n));
    }
  }
  CloseFd(&child.stdout_fd);
  CloseFd(&child.stderr_fd);
  CloseFd(&child.report_fd);
  CloseFd(&child.stop_fd);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  RemoveTree(box);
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
