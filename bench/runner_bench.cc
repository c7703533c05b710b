// The runner's cost a run: the same program started bare (fork, exec,
// standard input from the test file, standard output read through a pipe)
// and through the runner's sandbox as a contest runs it (a cgroup of its
// own made and removed, bubblewrap with a tmpfs working directory holding
// a copy of the program, the init, the keyring and the system call
// filter), and through the sandbox without a cgroup, the three taking
// turns. Prints the median of each and their differences.
//
//   runner_bench --init PATH --program PATH --input FILE [--runs N]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_writes.h"
#include "common/program_info.h"
#include "runner/sandbox.h"

namespace {

double Now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// One bare start; false when the program did not exit with 0.
bool RunBare(const std::string& program, const std::string& input) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out[1], 1);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    char* env[] = {nullptr};
    execve(argv[0], argv, env);
    _exit(127);
  }
  close(in);
  close(out[1]);
  char buf[65536];
  while (read(out[0], buf, sizeof buf) > 0) {
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

constexpr char kUsage[] =
    "usage: runner_bench --init PATH --program PATH --input FILE [--runs N]\n"
    "\n"
    "Starts PROGRAM with FILE on standard input RUNS times (default 200),\n"
    "in turn bare and in shunt-run's sandbox with INIT as its first\n"
    "process, and prints the median of each and the sandbox's cost a run.\n";

int main(int argc, char** argv) {
  int answered =
      common::AnswerHelpOrVersion(argc, argv, "runner_bench", kUsage);
  if (answered >= 0) return answered;
  std::string init, program, input;
  int runs = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--init")
      init = argv[i + 1];
    else if (opt == "--program")
      program = argv[i + 1];
    else if (opt == "--input")
      input = argv[i + 1];
    else if (opt == "--runs")
      runs = atoi(argv[i + 1]);
  }
  if (init.empty() || program.empty() || input.empty() || runs <= 0) {
    fputs(kUsage, stderr);
    return 2;
  }
  runner::SandboxConfig config;
  config.bwrap = common::FindOnPath("bwrap");
  config.init = init;
  char work[] = "/tmp/shunt-run-bench.XXXXXX";
  if (config.bwrap.empty() || mkdtemp(work) == nullptr) {
    fprintf(stderr, "runner_bench: needs bwrap on PATH and a writable /tmp\n");
    return 1;
  }
  chmod(work, 0711);
  config.work_root = work;
  runner::SandboxConfig bare_config = config;
  bare_config.no_cgroup = true;
  std::string notice;
  for (runner::SandboxConfig* c : {&config, &bare_config}) {
    std::string failure = runner::PrepareSandbox(c, &notice);
    if (!failure.empty()) {
      fprintf(stderr, "runner_bench: %s\n", failure.c_str());
      return 1;
    }
  }
  if (!config.cgroups)
    fprintf(stderr, "runner_bench: %s; both sandboxed columns are without\n",
            notice.c_str());
  runner::RunRequest request;
  request.uid = geteuid() == 0 ? 60000 : -1;
  request.program_fd = open(program.c_str(), O_RDONLY | O_CLOEXEC);
  request.input = input;
  request.program_name = "SHUNT.exe";

  std::vector<double> bare, sandboxed, uncounted;
  for (int i = 0; i < runs; ++i) {
    double t0 = Now();
    if (!RunBare(program, input)) {
      fprintf(stderr, "runner_bench: the bare run failed\n");
      return 1;
    }
    double t1 = Now();
    runner::RunResult result = runner::RunInSandbox(config, request);
    double t2 = Now();
    runner::RunResult plain = runner::RunInSandbox(bare_config, request);
    double t3 = Now();
    for (const runner::RunResult* r : {&result, &plain}) {
      if (!r->failure.empty()) {
        fprintf(stderr, "runner_bench: %s\n", r->failure.c_str());
        return 1;
      }
    }
    bare.push_back(t1 - t0);
    sandboxed.push_back(t2 - t1);
    uncounted.push_back(t3 - t2);
  }
  common::RemoveTree(work);
  double b = Median(bare) * 1000, s = Median(sandboxed) * 1000,
         u = Median(uncounted) * 1000;
  printf(
      "runs %d: bare median %.3f ms; sandboxed median %.3f ms, overhead "
      "%.3f ms a run (target 10 ms: %s); without a cgroup %.3f ms, "
      "overhead %.3f ms\n",
      runs, b, s, s - b, s - b <= 10 ? "meets" : "MISSES", u, u - b);
  return 0;
}
