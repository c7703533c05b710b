// shunt-run: runs every contestant's program on every test of a task, each
// run in its own sandbox, and leaves in each contestant's directory the
// output and time files the grading program reads.
//
//   shunt-run [options] JURY_DIR CONTESTANT_DIR...
//
// See UsageText (runner/options.cc) and the README's section on the runner.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/file_writes.h"
#include "common/program_info.h"
#include "grading/standard_descriptors.h"
#include "grading/task_list.h"
#include "runner/jury.h"
#include "runner/log.h"
#include "runner/options.h"
#include "runner/outcome.h"
#include "runner/output.h"
#include "runner/sandbox.h"
#include "runner/scheduler.h"
#include "runner/ticks.h"

namespace {

using runner::Options;

// Set by SIGINT or SIGTERM: no further run starts; the runs under way end
// (a terminal's interrupt ends their sandboxes too), and the runner cleans
// up and stops.
std::atomic<bool> interrupted{false};

void Interrupt(int) { interrupted = true; }

double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

[[noreturn]] void Fail(const std::string& message) {
  fprintf(stderr, "shunt-run: %s\n", message.c_str());
  exit(1);
}

struct Contestant {
  std::string dir;  // as given: names it in the log
  // Opened once: every file of it is written relative to this.
  runner::ContestantDir files;
  // Its TASK.exe, verified and open, or -1: not run, for `refusal`.
  int program_fd = -1;
  std::string refusal;
  runner::FileOwner owner;
};

// The init beside this program (installed beside it too).
std::string InitPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
  std::string init = self.substr(0, self.rfind('/') + 1) + "shunt-run-init";
  if (access(init.c_str(), X_OK) != 0)
    Fail(init +
         " not found; shunt-run needs its init beside it (reinstall "
         "the runner)");
  return init;
}

// Each contestant directory and program stays open for the whole contest:
// the open-file limit is raised as far as that needs (and no further, since
// the runs inherit it), or the contest is refused before anything is
// written.
void EnsureDescriptors(size_t contestants, int jobs) {
  // Two a contestant; for each slot's sandbox and files up to 32 (while it
  // starts a sandbox: the program, the input, the pipes, the run's cgroup
  // files and their copies for bubblewrap), and a few for the runner's own.
  rlim_t need = static_cast<rlim_t>(2 * contestants) +
                32 * static_cast<rlim_t>(jobs > 0 ? jobs : 1) + 32;
  struct rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= need) return;
  if (files.rlim_max == RLIM_INFINITY || files.rlim_max >= need) {
    files.rlim_cur = need;
    if (setrlimit(RLIMIT_NOFILE, &files) == 0) return;
  }
  Fail(std::to_string(contestants) + " contestant directories need " +
       std::to_string(need) + " open files, more than the limit of " +
       std::to_string(files.rlim_max) + "; raise it (ulimit -n " +
       std::to_string(need) +
       ") or run the contest in shares, a share of the directories a run");
}

std::vector<Contestant> CheckContestants(const Options& options,
                                         const runner::Jury& jury) {
  struct stat jury_st;
  stat(jury.dir.c_str(), &jury_st);
  std::vector<Contestant> contestants;
  for (const std::string& dir : options.contestant_dirs) {
    Contestant c;
    c.dir = dir;
    // The one time the path is followed: a link to the directory re-pointed
    // later changes nothing.
    std::string failure = c.files.Open(dir);
    struct stat st;
    if (failure.empty() && fstat(c.files.fd(), &st) != 0)
      failure = strerror(errno);
    if (!failure.empty()) {
      if (stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        Fail(dir + " is not a directory; give contestant directories only");
      Fail("cannot read contestant directory " + dir + ": " + failure +
           "; give an existing, readable directory or leave it out");
    }
    if (st.st_dev == jury_st.st_dev && st.st_ino == jury_st.st_ino)
      Fail(dir +
           " is the jury directory; the runs would overwrite its "
           "expected outputs; give contestant directories only");
    std::string program;
    c.program_fd =
        c.files.OpenProgram(jury.task + ".exe", &program, &c.refusal);
    if (faccessat(c.files.fd(), ".", W_OK, AT_EACCESS) != 0)
      Fail("cannot write in contestant directory " + dir + ": " +
           strerror(errno) + "; fix its permissions");
    if (geteuid() == 0)
      c.owner = {static_cast<int>(st.st_uid), static_cast<int>(st.st_gid)};
    contestants.push_back(std::move(c));
  }
  return contestants;
}

std::string MakeWorkRoot() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/shunt-run.XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr)
    Fail("cannot create a temporary directory " + pattern + ": " +
         strerror(errno) + "; set TMPDIR to a writable directory");
  // Each run's user must reach its own working directory inside; none may
  // list the others.
  chmod(buf.data(), 0711);
  char* real = realpath(buf.data(), nullptr);
  std::string root = real != nullptr ? real : buf.data();
  free(real);
  return root;
}

// The init, copied where each run's user can reach it: bubblewrap binds it
// into the sandbox as that user, and the runner's own directory (a home
// directory, say) may be closed to it.
std::string CopyInit(const std::string& init, const std::string& work_root) {
  std::string copy = work_root + "/shunt-run-init";
  std::string failure = common::CopyFile(init, copy, 0555);
  if (!failure.empty()) {
    common::RemoveTree(work_root);
    Fail("cannot copy " + init + " to " + copy + " (" + failure +
         "); set TMPDIR to a writable directory");
  }
  return copy;
}

std::string TestSuffix(int test) {
  return std::string(1, testlib::kTestSuffixes[test - 1]);
}

std::vector<std::string> Names(const std::vector<Contestant>& contestants) {
  std::vector<std::string> names;
  for (const Contestant& c : contestants)
    names.push_back(runner::ContestantName(c.dir));
  return names;
}

std::vector<bool> ToRun(const std::vector<Contestant>& contestants) {
  std::vector<bool> run;
  for (const Contestant& c : contestants) run.push_back(c.program_fd >= 0);
  return run;
}

class Contest {
 public:
  Contest(const Options& options, const runner::Jury& jury,
          std::vector<Contestant> contestants,
          const runner::SandboxConfig& config, runner::Limits limits, FILE* log)
      : options_(options),
        jury_(jury),
        contestants_(std::move(contestants)),
        config_(config),
        limits_(limits),
        log_(log),
        scheduler_(runner::ContestJobs(ToRun(contestants_), jury_.tests),
                   &interrupted),
        summary_(Names(contestants_)) {}

  // Runs every job with `jobs` slots; false on the runner's failure.
  bool Run(int jobs) {
    start_ = Now();
    // A contestant not run has no outputs: none planted beside a program
    // the runner refused may be graded.
    for (size_t c = 0; c < contestants_.size(); ++c) {
      const Contestant& contestant = contestants_[c];
      if (contestant.program_fd >= 0) continue;
      summary_.NotRun(c, contestant.refusal);
      for (int t = 1; t <= jury_.tests && failure_.empty(); ++t)
        for (const char* kind : {".ki", ".st"}) {
          std::string failure =
              contestant.files.Clear(jury_.task + kind + TestSuffix(t));
          if (!failure.empty() && failure_.empty()) failure_ = failure;
        }
      if (!failure_.empty()) return false;
    }
    progress_ = std::make_unique<runner::Progress>(
        isatty(2) ? stderr : nullptr, static_cast<int>(scheduler_.size()));
    failure_ = scheduler_.Run(
        jobs,
        [this](int slot, const runner::Job& job) { return Work(slot, job); },
        [this](const runner::Job& job) {
          return contestants_[job.contestant].dir + ", test " +
                 std::to_string(job.test);
        });
    progress_->Clear();
    return failure_.empty() && !interrupted;
  }

  const std::string& failure() const { return failure_; }
  const runner::Summary& summary() const { return summary_; }
  double seconds() const { return Now() - start_; }

 private:
  std::string Work(int slot, const runner::Job& job) {
    int uid = geteuid() == 0 ? static_cast<int>(options_.uid_base + slot) : -1;
    const Contestant& c = contestants_[job.contestant];
    runner::RunRequest request;
    request.slot = slot;
    request.uid = uid;
    // The verified file itself, by its descriptor: nothing put at its name
    // since takes its place.
    request.program_fd = c.program_fd;
    request.input = jury_.inputs[job.test - 1];
    request.program_name = jury_.task + ".exe";
    std::string output = jury_.task + ".ki" + TestSuffix(job.test);
    std::string failure;
    request.output_fd = c.files.CreateTemporary(output, &failure);
    if (request.output_fd < 0) return failure;
    runner::RunResult result = runner::RunInSandbox(config_, request);
    if (interrupted || !result.failure.empty()) {
      // What a run interrupted left may be the interrupt's doing, not the
      // program's: nothing of it is kept.
      c.files.Discard(output, request.output_fd);
      return interrupted ? "" : result.failure;
    }
    runner::Outcome outcome = runner::Decide(result, limits_);
    failure =
        c.files.Publish(output, request.output_fd, result.has_output, c.owner);
    if (failure.empty())
      failure = c.files.WriteWhole(
          jury_.task + ".st" + TestSuffix(job.test),
          runner::TimeFileBytes(outcome.ticks, outcome.status), c.owner);
    if (!failure.empty()) return failure;
    std::lock_guard<std::mutex> lock(mutex_);
    summary_.Ran(job.contestant, outcome,
                 runner::GraderSaysOver(outcome.ticks, jury_.time_limit));
    if (log_ != nullptr) {
      fprintf(log_, "%s\n",
              runner::LogLine(c.dir, job.test, outcome, result.output_bytes)
                  .c_str());
      fflush(log_);
    }
    progress_->Done(++done_, Now() - start_);
    return "";
  }

  const Options& options_;
  const runner::Jury& jury_;
  std::vector<Contestant> contestants_;
  runner::SandboxConfig config_;
  runner::Limits limits_;
  FILE* log_;
  runner::Scheduler scheduler_;
  std::mutex mutex_;
  std::string failure_;
  runner::Summary summary_;
  std::unique_ptr<runner::Progress> progress_;
  int done_ = 0;
  double start_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // A sandbox that ends before the runner's stop byte reaches it must not
  // take the runner with it.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction stop = {};
  stop.sa_handler = Interrupt;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  testlib::KeepStandardDescriptorsOpen();

  Options options;
  std::string error;
  switch (runner::ParseOptions(argc, argv, &options, &error)) {
    case runner::ParseResult::kHelp:
      common::PrintUsage(runner::UsageText());
      return 0;
    case runner::ParseResult::kVersion:
      common::PrintVersion("shunt-run");
      return 0;
    case runner::ParseResult::kError:
      fprintf(stderr, "shunt-run: %s\n", error.c_str());
      return 2;
    case runner::ParseResult::kRun:
      break;
  }

  std::string bwrap = common::FindOnPath("bwrap");
  if (bwrap.empty())
    Fail(
        "bubblewrap (bwrap) not found on PATH; install it (Debian: apt-get "
        "install bubblewrap) or put it on PATH");
  std::string init = InitPath();

  runner::Jury jury;
  std::string failure = runner::LoadJury(options.jury_dir, options.task, &jury);
  if (!failure.empty()) Fail(failure);
  EnsureDescriptors(options.contestant_dirs.size(), options.jobs);
  std::vector<Contestant> contestants = CheckContestants(options, jury);

  FILE* log = nullptr;
  if (!options.log_path.empty()) {
    log = fopen(options.log_path.c_str(), "we");
    if (log == nullptr)
      Fail("cannot write the log " + options.log_path + ": " + strerror(errno) +
           "; give a writable path to --log");
  }

  runner::SandboxConfig config;
  config.bwrap = bwrap;
  config.work_root = MakeWorkRoot();
  config.init = CopyInit(init, config.work_root);
  config.hidden.push_back(runner::ResolvedPath(jury.dir));
  for (const Contestant& c : contestants)
    config.hidden.push_back(c.files.ResolvedPath());
  config.hidden.push_back(config.work_root);
  double cpu_limit =
      options.cpu_limit > 0 ? options.cpu_limit : jury.time_limit;
  if (cpu_limit < 0) cpu_limit = 0;
  double wall_limit =
      options.wall_limit > 0 ? options.wall_limit : 2 * cpu_limit + 1;
  config.cpu_us = static_cast<int64_t>(cpu_limit * 1e6 + 0.5);
  config.wall_us = static_cast<int64_t>(wall_limit * 1e6 + 0.5);
  config.memory_bytes = options.memory_mib << 20;
  config.processes = options.processes;
  config.output_bytes = options.output_mib << 20;
  config.input_name = options.input_name;
  config.output_name = options.output_name;
  config.keep_bytes = options.keep_bytes;
  config.scratch_bytes =
      options.scratch_mib < 0 ? -1 : options.scratch_mib << 20;
  config.no_cgroup = options.no_cgroup;
  std::string notice;
  failure = runner::PrepareSandbox(&config, &notice);
  if (!failure.empty()) {
    common::RemoveTree(config.work_root);
    Fail(failure);
  }
  if (!notice.empty()) fprintf(stderr, "shunt-run: %s\n", notice.c_str());

  runner::Limits limits;
  limits.time_limit = jury.time_limit;
  limits.cpu_us = config.cpu_us;
  limits.memory_bytes = config.memory_bytes;

  int probe_uid = geteuid() == 0 ? static_cast<int>(options.uid_base) : -1;
  failure = runner::ProbeSandbox(config, probe_uid);
  if (!failure.empty()) {
    common::RemoveTree(config.work_root);
    Fail(failure);
  }

  Contest contest(options, jury, std::move(contestants), config, limits, log);
  bool ok = contest.Run(options.jobs);
  common::RemoveTree(config.work_root);
  if (interrupted) {
    if (log != nullptr) fclose(log);
    fprintf(stderr,
            "shunt-run: interrupted; the runs finished before are written, "
            "start it again for the rest\n");
    return 130;
  }
  if (log != nullptr && fclose(log) != 0 && ok)
    Fail("cannot write the log " + options.log_path + ": " + strerror(errno));
  if (!ok) Fail(contest.failure());
  fputs(contest.summary().Text(jury.task, contest.seconds()).c_str(), stdout);
  return 0;
}
