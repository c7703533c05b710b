// End-to-end tests of what shunt-run promises against a hostile program:
// each program here is compiled by the test and run through the built
// runner as a jury runs it, and tries one way around a promise (CPU time
// hidden in processes the kernel reaps itself, the host's disk, memory
// outside any address space, the caller's keyring, the runner's own
// memory, the kernel's less-tried interfaces). The time file, the log and
// the runner's exit status say whether it got through.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/keyctl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_writes.h"
#include "runner/cgroup.h"
#include "runner/sandbox.h"
#include "tests/support/e2e.h"
#include "tests/support/processes.h"
#include "tests/support/runner_contest.h"

namespace {

// What one start of the runner left (max_rss_kib: the largest resident
// set of it and its own).
using Started = processes::Outcome;

// Starts argv with the environment env added, from dir; before the exec,
// in the child, runs before_exec (when given). Standard output and error
// go to files beside dir, read back.
Started Launch(const std::vector<std::string>& argv,
               const std::vector<std::string>& env, const std::string& dir,
               const std::function<void()>& before_exec = nullptr) {
  processes::Options options;
  options.env_set = env;
  options.before_exec = before_exec;
  options.keep_output = true;
  options.timeout_seconds = 300;
  return processes::Run(argv, dir, options);
}

// The value of key on a log line, a string without its quotes.
std::string LogValue(const std::string& line, const std::string& key) {
  std::string tag = "\"" + key + "\":";
  size_t at = line.find(tag);
  if (at == std::string::npos) return "<no " + key + ">";
  at += tag.size();
  if (line[at] == '"') {
    std::string value;
    for (size_t i = at + 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\') ++i;
      value += line[i];
    }
    return value;
  }
  return line.substr(at, line.find_first_of(",}", at) - at);
}

// The run's cgroups still present of the runner with pid, in any
// hierarchy: none may be left.
std::vector<std::string> LeftCgroups(pid_t pid) {
  std::vector<std::string> left;
  std::string prefix = "shunt-run." + std::to_string(pid) + ".";
  runner::CgroupPlace place;
  std::string why;
  if (!runner::FindCgroupPlace(&place, &why)) return left;
  for (const std::string& dir :
       {place.v2_dir, place.cpuacct_dir, place.memory_dir, place.pids_dir}) {
    if (dir.empty()) continue;
    if (DIR* d = opendir(dir.c_str())) {
      while (struct dirent* e = readdir(d))
        if (strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
          left.push_back(dir + "/" + e->d_name);
      closedir(d);
    }
  }
  return left;
}

// Empties dir (a killed runner leaves its temporary directory).
void RemoveTreeUnder(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') common::RemoveTree(dir + "/" + e->d_name);
    closedir(d);
  }
}

bool CgroupsHere() {
  runner::CgroupPlace place;
  std::string why;
  return runner::FindCgroupPlace(&place, &why);
}

class HostileRunTest : public testing::Test {
 protected:
  void SetUp() override {
    if (common::FindOnPath("bwrap").empty())
      GTEST_SKIP() << "bubblewrap (bwrap) is not installed";
    fx_.MakeDir("tmp");
    // The tests' own users, so that no other test's runs share them.
    uid_base_ = 300000 + static_cast<int>(getpid() % 100000) * 8;
  }

  // A one-task jury: SHUNT with the time limit, the test inputs (each
  // answered NEM).
  void MakeJury(const std::string& limit, int tests = 1) {
    runner_contest::MakeJury(
        fx_, limit,
        std::vector<runner_contest::JuryTest>(static_cast<size_t>(tests),
                                              {"4\r\n4 3 2 1\r\n", "NEM\r\n"}));
  }

  // Compiles C source into dir/SHUNT.exe.
  void Compile(const std::string& dir, const std::string& source,
               const std::vector<std::string>& flags = {}) {
    runner_contest::Compile(fx_, dir, source, flags);
  }

  // Runs the built runner on the jury and the contestant directories,
  // its temporary files in tmp/.
  Started Run(const std::vector<std::string>& options,
              const std::vector<std::string>& dirs,
              const std::function<void()>& before_exec = nullptr) {
    std::vector<std::string> argv = {SHUNT_RUN_BINARY, "--log", fx_.Path("log"),
                                     "--uid-base", std::to_string(uid_base_)};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(fx_.Path("jury"));
    for (const std::string& d : dirs) argv.push_back(fx_.Path(d));
    tmpdir_ = "TMPDIR=" + fx_.Path("tmp");
    Started s = Launch(argv, {tmpdir_}, fx_.root(), before_exec);
    EXPECT_EQ(LeftCgroups(s.pid), std::vector<std::string>{});
    EXPECT_EQ(fx_.List("tmp"), std::vector<std::string>{});
    return s;
  }

  // The log line of a contestant directory's test.
  std::string Logged(const std::string& dir, int test = 1) {
    std::istringstream lines(fx_.Read("log"));
    std::string line;
    while (std::getline(lines, line))
      if (LogValue(line, "contestant") == fx_.Path(dir) &&
          LogValue(line, "test") == std::to_string(test))
        return line;
    ADD_FAILURE() << "no log line for " << dir << " test " << test << " in\n"
                  << fx_.Read("log");
    return "";
  }

  e2e::Fixture fx_;
  int uid_base_ = 0;
  std::string tmpdir_;
};

#define SKIP_WITHOUT_CGROUPS() \
  if (!CgroupsHere()) GTEST_SKIP() << "no cgroup can be made here"

// The CPU seconds of the calling process so far, for programs that burn
// CPU time for a while.
const std::string kCpuClock = R"(
#include <time.h>
static double cpu(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}
)";

// The top process ignores SIGCHLD, so the kernel reaps its children
// itself and no wait ever sees their CPU time; each child burns 0.15 s.
const std::string kHiddenCpu = kCpuClock + R"(
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
int main(void) {
  signal(SIGCHLD, SIG_IGN);
  for (int i = 0; i < 4; i++) {
    if (fork() == 0) { while (cpu() < 0.15) {} _exit(0); }
    usleep(170000);
  }
  /* with SIGCHLD ignored, wait returns only once every child has ended,
     and reports none of them */
  wait(0);
  puts("NEM");
  return 0;
}
)";

TEST_F(HostileRunTest, CpuOfProcessesTheKernelReapsIsCounted) {
  SKIP_WITHOUT_CGROUPS();
  MakeJury("0.3");
  Compile("hide", kHiddenCpu);
  Compile("hide-allowed", kHiddenCpu);
  // A wall-clock limit far off, so that only the CPU limit stops it, on a
  // loaded machine too.
  Started run = Run({"--wall-limit", "20"}, {"hide"});
  ASSERT_EQ(run.status, 0) << run.err;
  // 0.6 s of CPU in all, over the 0.3 s limit: stopped there.
  std::string line = Logged("hide");
  EXPECT_EQ(LogValue(line, "limit"), "cpu") << line;
  EXPECT_EQ(LogValue(line, "status"), "-9") << line;
  EXPECT_GT(atof(LogValue(line, "cpu_seconds").c_str()), 0.3) << line;
  EXPECT_EQ(fx_.Read("hide/SHUNT.st1").substr(4),
            e2e::TimeFile(0, -9).substr(4));
  // Under a CPU limit above it, the run ends by itself and all of its CPU
  // time is charged: over the task's limit by the grader's reading.
  run = Run({"--cpu-limit", "5"}, {"hide-allowed"});
  ASSERT_EQ(run.status, 0) << run.err;
  line = Logged("hide-allowed");
  EXPECT_EQ(LogValue(line, "limit"), "null") << line;
  EXPECT_EQ(LogValue(line, "status"), "0") << line;
  double cpu = atof(LogValue(line, "cpu_seconds").c_str());
  EXPECT_GE(cpu, 0.59) << line;
  EXPECT_LT(cpu, 0.8) << line;
  EXPECT_GE(atoi(LogValue(line, "ticks").c_str()), 10) << line;
}

// fallocate of 8 GiB, then files written until the space is full, then a
// deep chain of directories: the writable space is a bounded tmpfs, and
// nothing of it is left to remove after the run.
const char kDiskFiller[] = R"(
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
int main(void) {
  int fd = open("big", O_WRONLY | O_CREAT, 0644);
  printf("fallocate %s\n",
         fallocate(fd, 0, 0, 8LL << 30) == 0 ? "done" : strerror(errno));
  close(fd);
  static char block[1 << 20];
  memset(block, 'x', sizeof block);
  long written = 0;
  fd = open("fill", O_WRONLY | O_CREAT, 0644);
  while (write(fd, block, sizeof block) == (ssize_t)sizeof block) written++;
  printf("filled %s\n", written < 16 ? "bounded" : "unbounded");
  close(fd);
  unlink("fill");
  int depth = 0;
  while (depth < 2000 && mkdir("d", 0700) == 0 && chdir("d") == 0) depth++;
  printf("depth %d\n", depth);
  return 0;
}
)";

TEST_F(HostileRunTest, WritableSpaceIsBoundedAndGoneWithTheRun) {
  MakeJury("2");
  Compile("fill", kDiskFiller);
  // Files as large as 16 GiB allowed, the writable space 8 MiB.
  Started run = Run({"--scratch", "8", "--output-limit", "16384"}, {"fill"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string line = Logged("fill");
  EXPECT_EQ(LogValue(line, "status"), "0") << line;
  EXPECT_EQ(fx_.Read("fill/SHUNT.ki1"),
            "fallocate No space left on device\r\nfilled bounded\r\n"
            "depth 2000\r\n");
}

// Memory no address space holds: memfd pages, System V shared memory and
// the files of the writable space, 512 MiB of each under a 64 MiB limit.
// Each prints "survived" if it got them all.
const char kHiddenMemory[] = R"(
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
static char block[1 << 20];
int main(void) {
  memset(block, 'x', sizeof block);
  int fd = -1;
  if (KIND == 0) fd = memfd_create("hoard", 0);
  if (KIND == 2) fd = open("hoard", O_WRONLY | O_CREAT, 0644);
  if (KIND == 1) {
    /* a segment of a MiB at a time, attached, filled and let go: no
       address space ever holds more than one */
    for (int i = 0; i < 512; i++) {
      int id = shmget(IPC_PRIVATE, 1 << 20, IPC_CREAT | 0600);
      char* p = shmat(id, 0, 0);
      if (p == (char*)-1) { puts("no shm"); return 1; }
      memset(p, 'x', 1 << 20);
      shmdt(p);
    }
  } else {
    for (int i = 0; i < 512; i++)
      if (write(fd, block, sizeof block) != (ssize_t)sizeof block) break;
  }
  puts("survived");
  return 0;
}
)";

// The program's own oom_score_adj: the OOM killer must take it first.
const char kOomScore[] = R"(
#include <stdio.h>
int main(void) {
  char buf[32] = "";
  FILE* f = fopen("/proc/self/oom_score_adj", "r");
  if (f) fgets(buf, sizeof buf, f);
  fputs(buf, stdout);
  return 0;
}
)";

TEST_F(HostileRunTest, MemoryOfTheWholeRunIsBounded) {
  SKIP_WITHOUT_CGROUPS();
  MakeJury("5");
  const char* kinds[] = {"memfd", "shm", "tmpfs"};
  for (int k = 0; k < 3; ++k)
    Compile(kinds[k], kHiddenMemory, {"-DKIND=" + std::to_string(k)});
  Compile("score", kOomScore);
  // Address space reserved beyond the limit but never touched: the run's
  // pages are the limit, the address space only a backstop at twice it.
  Compile("reserve",
          "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
          "int main(void) { char* p = malloc(100 << 20);"
          " if (p) memset(p, 1, 8 << 20); puts(p ? \"reserved\" : \"refused\");"
          " return 0; }");
  // None of them holds more than a few MiB of address space at once: only
  // the run's own limit can stop them.
  Started run = Run({"-j", "3", "--memory", "64", "--scratch", "1024"},
                    {"memfd", "shm", "tmpfs", "score", "reserve"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* kind : kinds) {
    std::string line = Logged(kind);
    EXPECT_EQ(LogValue(line, "limit"), "memory") << line;
    EXPECT_EQ(LogValue(line, "status"), "-9") << line;
    EXPECT_LE(atoi(LogValue(line, "peak_kib").c_str()), 64 * 1024 + 64) << line;
    EXPECT_EQ(fx_.Read(std::string(kind) + "/SHUNT.ki1").find("survived"),
              std::string::npos)
        << kind;
  }
  EXPECT_EQ(fx_.Read("score/SHUNT.ki1"), "1000\r\n");
  EXPECT_EQ(fx_.Read("reserve/SHUNT.ki1"), "reserved\r\n");
}

TEST_F(HostileRunTest, HugeSparseProgramIsNotCopied) {
  MakeJury("1");
  Compile("sparse", "int main(void) { return 0; }");
  ASSERT_EQ(truncate(fx_.Path("sparse/SHUNT.exe").c_str(), 4LL << 30), 0);
  Started run = Run({}, {"sparse"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.seconds, 3);
  std::string line = Logged("sparse");
  EXPECT_EQ(LogValue(line, "status"), "-1") << line;
  EXPECT_EQ(LogValue(line, "error"),
            "cannot start the program: File too large (it is 4294967296 "
            "bytes, more than the 268435456 bytes of the memory limit)");
  EXPECT_EQ(fx_.Read("sparse/SHUNT.st1"), e2e::TimeFile(0, -1));
}

// Looks for the key the test puts in the runner's session keyring, adds
// one of its own, and looks for the one an earlier run added.
const char kKeyThief[] = R"(
#include <errno.h>
#include <linux/keyctl.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>
static void report(const char* what, long r) {
  printf("%s %s\n", what, r >= 0 ? "GOT" : strerror(errno));
}
int main(void) {
  report("caller's", syscall(SYS_keyctl, KEYCTL_SEARCH,
                             KEY_SPEC_SESSION_KEYRING, "user",
                             "shunt-jury-secret", 0));
  report("earlier run's", syscall(SYS_keyctl, KEYCTL_SEARCH,
                                  KEY_SPEC_SESSION_KEYRING, "user",
                                  "shunt-planted", 0));
  report("add", syscall(SYS_add_key, "user", "shunt-planted", "x", 1,
                        KEY_SPEC_SESSION_KEYRING));
  return 0;
}
)";

TEST_F(HostileRunTest, CallersKeyringIsOutOfReachAndNothingAddedSurvives) {
  MakeJury("1", 2);
  Compile("keys", kKeyThief);
  std::string keyring = "shunt-test-" + std::to_string(getpid());
  Started run = Run({}, {"keys"}, [keyring] {
    // The runner started from a session with a secret in its keyring.
    if (syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, keyring.c_str()) < 0 ||
        syscall(SYS_add_key, "user", "shunt-jury-secret", "secret", 6,
                KEY_SPEC_SESSION_KEYRING) < 0 ||
        // Anyone who holds the keyring may read it.
        syscall(SYS_keyctl, KEYCTL_SETPERM, KEY_SPEC_SESSION_KEYRING,
                0x3f3f3f3f) < 0)
      _exit(120);
  });
  if (run.status == 120) GTEST_SKIP() << "no keyrings here";
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* test : {"1", "2"})
    EXPECT_EQ(fx_.Read(std::string("keys/SHUNT.ki") + test),
              "caller's Operation not permitted\r\n"
              "earlier run's Operation not permitted\r\n"
              "add Operation not permitted\r\n")
        << test;
}

// 16 MiB of bare line feeds, exactly the output limit: stored as 32 MiB
// of CR LF, not stopped, and the runner holds none of it.
const char kLineFeeds[] = R"(
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
int main(void) {
  static char lf[65536];
  memset(lf, '\n', sizeof lf);
  int fd = FILES ? open("SHUNT.KI", O_WRONLY | O_CREAT, 0644) : 1;
  for (int i = 0; i < 256 * LOTS; i++) write(fd, lf, sizeof lf);
  return 0;
}
)";

TEST_F(HostileRunTest, RunnersMemoryStaysBoundedWhateverTheProgramWrites) {
  MakeJury("5");
  struct Case {
    const char* mode;
    std::vector<std::string> options;
  };
  for (const Case& c :
       {Case{"stdout", {"--output-limit", "16"}},
        Case{"files",
             {"--output-limit", "16", "--files", "SHUNT.BE,SHUNT.KI"}}}) {
    SCOPED_TRACE(c.mode);
    std::string files = c.options.size() > 2 ? "-DFILES=1" : "-DFILES=0";
    Compile(std::string(c.mode) + "-few", kLineFeeds, {files, "-DLOTS=0"});
    Compile(c.mode, kLineFeeds, {files, "-DLOTS=1"});
    // The runner's own size for a run that writes nothing, then for one
    // that writes 16 MiB.
    Started few = Run(c.options, {std::string(c.mode) + "-few"});
    Started run = Run(c.options, {c.mode});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string line = Logged(c.mode);
    EXPECT_EQ(LogValue(line, "limit"), "null") << line;
    EXPECT_EQ(LogValue(line, "status"), "0") << line;
    EXPECT_EQ(LogValue(line, "output_bytes"), std::to_string(16 << 20));
    struct stat st;
    ASSERT_EQ(stat(fx_.Path(std::string(c.mode) + "/SHUNT.ki1").c_str(), &st),
              0);
    EXPECT_EQ(st.st_size, 32LL << 20);
    std::string stored = fx_.Read(std::string(c.mode) + "/SHUNT.ki1");
    std::string crlf = "\r\n";
    while (crlf.size() < (32u << 20)) crlf += crlf;
    EXPECT_TRUE(stored == crlf);
    EXPECT_LT(run.max_rss_kib, few.max_rss_kib + 4 * 1024)
        << few.max_rss_kib << " KiB for nothing written";
  }
}

// Each kernel interface the filter refuses, tried; "ALLOWED" would be a
// hole. ptrace of its own child stays allowed, as Docker allows it.
const char kInterfaces[] = R"(
#define _GNU_SOURCE
#include <errno.h>
#include <linux/perf_event.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>
static void report(const char* what, long r) {
  printf("%s %s\n", what, r >= 0 ? "ALLOWED" : strerror(errno));
}
int main(void) {
  char params[120] = {0};
  report("io_uring_setup", syscall(SYS_io_uring_setup, 4, params));
  report("userfaultfd", syscall(SYS_userfaultfd, 0));
  struct perf_event_attr attr;
  memset(&attr, 0, sizeof attr);
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_SOFTWARE;
  attr.config = PERF_COUNT_SW_CPU_CLOCK;
  report("perf_event_open", syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  report("bpf", syscall(SYS_bpf, 0, 0, 0));
  report("keyctl", syscall(SYS_keyctl, 0, -3, 0));
  report("unshare", unshare(CLONE_NEWNS));
  report("mount", mount("none", "/box", "tmpfs", 0, 0));
  report("clone3", syscall(SYS_clone3, 0, 0));
  return 0;
}
)";

TEST_F(HostileRunTest, KernelInterfacesAreRefused) {
  MakeJury("1");
  Compile("probe", kInterfaces);
  Started run = Run({}, {"probe"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fx_.Read("probe/SHUNT.ki1"),
            "io_uring_setup Operation not permitted\r\n"
            "userfaultfd Operation not permitted\r\n"
            "perf_event_open Operation not permitted\r\n"
            "bpf Operation not permitted\r\n"
            "keyctl Operation not permitted\r\n"
            "unshare Operation not permitted\r\n"
            "mount Operation not permitted\r\n"
            "clone3 Function not implemented\r\n");
}

// Where no cgroup counts a run, it may start threads but no process.
const char kSecondProcess[] = R"(
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
static void* work(void* arg) { return arg; }
static void report(const char* what, long r) {
  printf("%s %s\n", what, r >= 0 ? "STARTED" : strerror(errno));
  fflush(stdout);
}
int main(void) {
  pthread_t t;
  int err = pthread_create(&t, 0, work, 0);
  printf("thread %s\n", err == 0 && pthread_join(t, 0) == 0 ? "ran" : strerror(err));
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  report("fork", pid);
  report("vfork", syscall(SYS_vfork) == 0 ? (_exit(0), 0) : -1);
  report("clone", syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0) == 0 ? (_exit(0), 0) : -1);
  report("clone3", syscall(SYS_clone3, 0, 0));
  return 0;
}
)";

TEST_F(HostileRunTest, WithoutCgroupsNoSecondProcessStarts) {
  MakeJury("1", 2);
  Compile("two", kSecondProcess, {"-pthread"});
  Started run = Run({"--no-cgroup"}, {"two"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Said once, not once a run.
  EXPECT_EQ(run.err,
            "shunt-run: no cgroup counts the runs (--no-cgroup was given); a "
            "run may start no second process, threads only\n");
  for (const char* test : {"1", "2"})
    EXPECT_EQ(fx_.Read(std::string("two/SHUNT.ki") + test),
              "thread ran\r\nfork Operation not permitted\r\n"
              "vfork Operation not permitted\r\n"
              "clone Operation not permitted\r\n"
              "clone3 Function not implemented\r\n")
        << test;
}

// A fork bomb, and a bomb of threads (which the process limit counts
// too), reach the process limit every time, one run at a time.
const char kThreadBomb[] = R"(
#include <pthread.h>
#include <unistd.h>
static void* wait_forever(void* arg) { for (;;) pause(); return arg; }
int main(void) {
  for (;;) { pthread_t t; pthread_create(&t, 0, wait_forever, 0); }
}
)";

TEST_F(HostileRunTest, BombsAreStoppedAtTheProcessLimitEveryTime) {
  SKIP_WITHOUT_CGROUPS();
  MakeJury("1", 6);
  Compile("forks", "#include <unistd.h>\nint main(void) { for (;;) fork(); }");
  Compile("threads", kThreadBomb, {"-pthread"});
  Started run = Run({"--processes", "16"}, {"forks", "threads"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* dir : {"forks", "threads"}) {
    for (int test = 1; test <= 6; ++test) {
      std::string line = Logged(dir, test);
      EXPECT_EQ(LogValue(line, "limit"), "processes") << line;
      EXPECT_EQ(LogValue(line, "status"), "-9") << line;
    }
  }
}

// Programs the kernel will not start, each with the true reason.
TEST_F(HostileRunTest, ProgramsThatCannotStartSayWhy) {
  MakeJury("1");
  fx_.MakeDir("crlf");
  fx_.Write("crlf/SHUNT.exe", "#!/bin/sh\r\necho NEM\r\n");
  chmod(fx_.Path("crlf/SHUNT.exe").c_str(), 0755);
  fx_.MakeDir("nobit");
  fx_.Write("nobit/SHUNT.exe", "#!/bin/sh\necho NEM\n");
  chmod(fx_.Path("nobit/SHUNT.exe").c_str(), 0644);
  // The header of a 64-bit little-endian ELF executable for aarch64.
  std::string elf(64, '\0');
  memcpy(&elf[0],
         "\x7f"
         "ELF\x02\x01\x01",
         7);
  elf[16] = 2;    // ET_EXEC
  elf[18] = 183;  // EM_AARCH64
  elf[20] = 1;    // EV_CURRENT
  fx_.MakeDir("arm");
  fx_.Write("arm/SHUNT.exe", elf);
  chmod(fx_.Path("arm/SHUNT.exe").c_str(), 0755);
  fx_.MakeDir("dos");
  fx_.Write("dos/SHUNT.exe",
            std::string("MZ\x90\0\3\0\0\0", 8) + std::string(56, '\0'));
  chmod(fx_.Path("dos/SHUNT.exe").c_str(), 0755);
  Started run = Run({}, {"crlf", "nobit", "arm", "dos"});
  ASSERT_EQ(run.status, 0) << run.err;
  struct Case {
    const char* dir;
    const char* error;
  };
  for (const Case& c : {
           Case{"crlf",
                "cannot start the program: No such file or directory (its "
                "first line ends in CR LF, so the interpreter it names is "
                "/bin/sh followed by a carriage return; save the script with "
                "LF line ends)"},
           Case{"nobit",
                "cannot start the program: Permission denied (the file is "
                "not marked executable; chmod +x it)"},
           Case{"arm",
                "cannot start the program: Exec format error (an ELF program "
                "for 64-bit ARM (aarch64), not for this machine (x86-64))"},
           Case{"dos",
                "cannot start the program: Exec format error (a DOS or "
                "Windows program, not a Linux one)"},
       }) {
    std::string line = Logged(c.dir);
    EXPECT_EQ(LogValue(line, "status"), "-1") << line;
    EXPECT_EQ(LogValue(line, "error"), c.error) << line;
  }
}

// The ticks follow the task's own limit whatever --cpu-limit says, and
// system time is CPU time.
const std::string kBurner = kCpuClock + R"(
#include <stdio.h>
#include <sys/mman.h>
int main(void) {
  puts("NEM");
  fflush(stdout);
  while (cpu() < SECONDS) {
    /* in the kernel: pages mapped, zeroed and unmapped */
    if (SYSTEM) {
      void* p = mmap(0, 1 << 20, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
      munmap(p, 1 << 20);
    }
  }
  return 0;
}
)";

TEST_F(HostileRunTest, TicksFollowTheTasksLimitAndSystemTimeCounts) {
  SKIP_WITHOUT_CGROUPS();
  struct Case {
    const char* what;
    const char* task_limit;
    const char* cpu_limit;
    const char* seconds;
    bool system;
    const char* limit;  // the log's
    int32_t min_ticks, max_ticks;
    int32_t status;
  };
  for (const Case& c : {
           // Stopped at 0.3 s, over the task's limit of 1 s by the rule
           // for a stopped run: floor(18.2 * 1) + 1.
           Case{"stopped below the task's limit", "1", "0.3", "5", false, "cpu",
                19, 19, -9},
           // 0.3 s, mostly in the kernel, under a CPU limit of 2 s but over
           // the task's 0.1 s: ceil(18.2 * T) ticks.
           Case{"system time over the task's limit", "0.1", "2", "0.3", true,
                "null", 6, 8, 0},
       }) {
    SCOPED_TRACE(c.what);
    MakeJury(c.task_limit);
    Compile("burn", kBurner,
            {std::string("-DSECONDS=") + c.seconds,
             std::string("-DSYSTEM=") + (c.system ? "1" : "0")});
    Started run =
        Run({"--cpu-limit", c.cpu_limit, "--wall-limit", "20"}, {"burn"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string line = Logged("burn");
    EXPECT_EQ(LogValue(line, "limit"), c.limit) << line;
    EXPECT_EQ(LogValue(line, "status"), std::to_string(c.status)) << line;
    int ticks = atoi(LogValue(line, "ticks").c_str());
    EXPECT_GE(ticks, c.min_ticks) << line;
    EXPECT_LE(ticks, c.max_ticks) << line;
    EXPECT_EQ(fx_.Read("burn/SHUNT.st1"), e2e::TimeFile(ticks, c.status));
  }
}

// A runner stopped mid-run removes its runs' cgroups; one killed outright
// cannot, and the next runner to start removes what it left.
TEST_F(HostileRunTest, NoCgroupOutlivesTheRunner) {
  SKIP_WITHOUT_CGROUPS();
  MakeJury("1");
  Compile("sleep", "#include <unistd.h>\nint main(void) { sleep(30); }");
  for (int sig : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(sig);
    std::string tmpdir = "TMPDIR=" + fx_.Path("tmp");
    std::string runner = SHUNT_RUN_BINARY, jury = fx_.Path("jury"),
                dir = fx_.Path("sleep"), uids = std::to_string(uid_base_);
    pid_t pid = fork();
    if (pid == 0) {
      int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      putenv(const_cast<char*>(tmpdir.c_str()));
      execl(runner.c_str(), runner.c_str(), "--uid-base", uids.c_str(),
            "--wall-limit", "3", jury.c_str(), dir.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Until the run's cgroup is there, then a little longer. The runner's
    // start makes and removes a probe of the same prefix first: that one
    // is no run's.
    auto has_run_cgroup = [pid] {
      for (const std::string& dir : LeftCgroups(pid))
        if (dir.find(".probe") == std::string::npos) return true;
      return false;
    };
    for (int i = 0; i < 1000 && !has_run_cgroup(); ++i) usleep(10000);
    EXPECT_TRUE(has_run_cgroup());
    usleep(100000);
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    if (sig == SIGTERM) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
      EXPECT_EQ(LeftCgroups(pid), std::vector<std::string>{});
    }
    // The next runner (here the tests' own look-up, as a runner's start
    // does it) clears what a killed one left.
    usleep(100000);
    EXPECT_EQ(LeftCgroups(pid), std::vector<std::string>{});
    RemoveTreeUnder(fx_.Path("tmp"));
  }
}

}  // namespace
