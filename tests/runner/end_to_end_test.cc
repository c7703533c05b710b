// End-to-end tests of shunt-run: real C programs (and a shell script)
// compiled here, run by the built runner on a jury directory and contestant
// directories in a temporary folder, then graded by the built grading
// program. Hostile programs try what a contestant's program must not
// manage; each attempt must fail, and nothing of the run may survive it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/file_writes.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/runner_contest.h"

namespace {

using e2e::Crlf;
using e2e::Graded;
using e2e::OneRowResult;

const char kTimeLimitMessage[] = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
const char kNoOutputMessage[] = "HIBA: Nincs output \xE1llom\xE1ny";
const char kWrongNemMessage[] = "HIBA: A megold\xE1s hib\xA0s";

using Process = processes::Outcome;

// Runs argv[0] with the arguments, in cwd, with PATH replaced when path is
// not empty, as uid when it is not -1; standard output and error kept
// apart.
Process Start(const std::vector<std::string>& argv,
              const std::string& cwd = ".", const std::string& path = "",
              double timeout = 60, int uid = -1) {
  processes::Options options;
  options.uid = options.gid = uid;
  options.timeout_seconds = timeout;
  options.keep_output = true;
  if (!path.empty()) options.env_set.push_back("PATH=" + path);
  return processes::Run(argv, cwd, options);
}

// One log line's values, as written (strings without their quotes).
using LogEntry = std::map<std::string, std::string>;

std::vector<LogEntry> ParseLog(const std::string& text) {
  std::vector<LogEntry> entries;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    LogEntry entry;
    std::vector<std::string> order;
    size_t i = 1;
    while (i < line.size() && line[i] == '"') {
      size_t key_end = line.find('"', i + 1);
      std::string key = line.substr(i + 1, key_end - i - 1);
      i = key_end + 2;  // past '"' and ':'
      std::string value;
      if (line[i] == '"') {
        for (++i; line[i] != '"'; ++i) {
          if (line[i] == '\\') ++i;
          value += line[i];
        }
        ++i;
      } else {
        size_t v_end = line.find_first_of(",}", i);
        value = line.substr(i, v_end - i);
        i = v_end;
      }
      entry[key] = value;
      order.push_back(key);
      ++i;  // past ',' or '}'
    }
    std::string keys;
    for (const std::string& k : order) keys += k + " ";
    entry["#keys"] = keys;
    entries.push_back(entry);
  }
  return entries;
}

// Why no sandbox can be made on this machine (bubblewrap missing, user
// namespaces refused), or empty. The tests that run programs skip, saying
// so, where it is not empty.
const std::string& SandboxRefused() {
  static const std::string reason = [] {
    std::string bwrap = common::FindOnPath("bwrap");
    if (bwrap.empty())
      return std::string("bubblewrap (bwrap) is not installed");
    Process p = Start({bwrap, "--unshare-all", "--unshare-user", "--ro-bind",
                       "/", "/", "/bin/true"},
                      "/", "", 20, geteuid() == 0 ? 65534 : -1);
    return p.status == 0 ? std::string()
                         : "bubblewrap cannot make a sandbox here: " + p.err;
  }();
  return reason;
}

#define SKIP_WITHOUT_SANDBOX() \
  if (!SandboxRefused().empty()) GTEST_SKIP() << SandboxRefused()

const char kKeys[] =
    "contestant test cpu_seconds wall_seconds ticks status exit_code signal "
    "peak_kib output_bytes limit error ";

// A right solution: every car onto the track whose last car is the largest
// not above it (so three tracks suffice whenever any three do), then out in
// order, always from the track with the smallest front car. Line feeds
// alone, as any Linux program writes them.
const char kSolution[] = R"(
#include <stdio.h>
int main(void) {
  static int car[1000], queue[3][1000], head[3], size[3];
  int n, i, t;
  if (scanf("%d", &n) != 1) return 1;
  for (i = 0; i < n; i++) scanf("%d", &car[i]);
  for (i = 0; i < n; i++) {
    int best = -1;
    for (t = 0; t < 3; t++) {
      int last = size[t] ? queue[t][size[t] - 1] : -1;
      if (car[i] >= 0 && last <= car[i] &&
          (best < 0 || last > (size[best] ? queue[best][size[best] - 1] : -1)))
        best = t;
    }
    if (best < 0) { puts("NEM"); return 0; }
    queue[best][size[best]++] = car[i];
  }
  /* the same choices again, now printing the moves */
  for (t = 0; t < 3; t++) size[t] = 0;
  for (i = 0; i < n; i++) {
    int best = -1;
    for (t = 0; t < 3; t++) {
      int last = size[t] ? queue[t][size[t] - 1] : -1;
      if (last <= car[i] &&
          (best < 0 || last > (size[best] ? queue[best][size[best] - 1] : -1)))
        best = t;
    }
    queue[best][size[best]++] = car[i];
    printf("B%d\n", best + 1);
  }
  for (i = 0; i < n; i++) {
    int best = -1;
    for (t = 0; t < 3; t++)
      if (head[t] < size[t] &&
          (best < 0 || queue[t][head[t]] < queue[best][head[best]]))
        best = t;
    head[best]++;
    printf("K%d\n", best + 1);
  }
  return 0;
}
)";

// Three tests: two trains three tracks can sort, one they cannot.
const std::vector<std::pair<std::string, std::string>> kTests = {
    {"5\r\n3 1 2 0 4\r\n", "B1\r\n"},
    {"4\r\n4 3 2 1\r\n", "NEM\r\n"},
    {"6\r\n1 1 2 5 3 4\r\n", "B1\r\n"},
};

class RunnerTest : public testing::Test {
 protected:
  RunnerTest() {
    // Users of their own, so that the survivors looked for are this test's
    // (ctest runs several tests at once).
    uid_base_ = 200000 + static_cast<int>(getpid() % 100000) * 8;
  }

  void MakeJury(const std::string& limit,
                const std::vector<runner_contest::JuryTest>& tests = kTests) {
    runner_contest::MakeJury(fx_, limit, tests);
  }

  // Compiles C source into dir/SHUNT.exe, each of defines as -D.
  void Compile(const std::string& dir, const std::string& source,
               const std::vector<std::string>& defines = {}) {
    std::vector<std::string> flags;
    for (const std::string& d : defines) flags.push_back("-D" + d);
    runner_contest::Compile(fx_, dir, source, flags);
  }

  void Script(const std::string& dir, const std::string& text) {
    runner_contest::Script(fx_, dir, text);
  }

  // Runs the built runner with the options, then the jury and the
  // contestant directories (relative to the fixture's root).
  Process RunContest(std::vector<std::string> options,
                     const std::vector<std::string>& dirs,
                     const std::string& path = "", int uid = -1) {
    std::vector<std::string> argv = {runner_, "--log", fx_.Path("log"),
                                     "--uid-base", std::to_string(uid_base_)};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(fx_.Path("jury"));
    for (const std::string& d : dirs) argv.push_back(fx_.Path(d));
    return Start(argv, fx_.root(), path, 60, uid);
  }

  // The log's entry for a contestant directory and test.
  LogEntry Logged(const std::string& dir, int test) {
    for (const LogEntry& e : ParseLog(fx_.Read("log")))
      if (e.at("contestant") == fx_.Path(dir) &&
          e.at("test") == std::to_string(test))
        return e;
    ADD_FAILURE() << "no log entry for " << dir << " test " << test << " in\n"
                  << fx_.Read("log");
    return {};
  }

  std::string Grade(const std::string& dir) {
    return runner_contest::Grade(fx_, dir);
  }

  // Processes left of any run: every process of this test's users.
  std::vector<std::string> Survivors() {
    std::vector<std::string> found;
    for (const std::string& pid :
         test_files::ListDir("/proc").value_or(std::vector<std::string>{})) {
      if (pid.empty() || pid[0] < '0' || pid[0] > '9') continue;
      std::string status =
          test_files::ReadFile("/proc/" + pid + "/status").value_or("");
      size_t at = status.find("\nUid:\t");
      if (at == std::string::npos) continue;
      int uid = atoi(status.c_str() + at + 6);
      if (uid >= uid_base_ && uid < uid_base_ + 8) found.push_back(pid);
    }
    return found;
  }

  e2e::Fixture fx_;
  int uid_base_;
  std::string runner_ = SHUNT_RUN_BINARY;  // the shunt-run RunContest starts
};

// The whole pipeline: a right program writing line feeds alone, and a shell
// script, each run on every test, then graded. The task comes from the
// grading program's link; a directory without SHUNT.exe is left alone.
TEST_F(RunnerTest, RightProgramsAreGradedHelyes) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("1");
  // The jury's files may be links; the runner follows them as the grading
  // program does.
  fx_.Write("inputs/three", kTests[2].first);
  fx_.Symlink("../inputs/three", "jury/SHUNT.be3");
  Compile("anna", kSolution);
  Script("bela", "#!/bin/sh\nprintf 'NEM\\n'\n");
  fx_.MakeDir("cili");
  fx_.Write("cili/notes.txt", "x");
  Process run = RunContest({"-j", "2"}, {"anna", "bela", "cili"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.substr(0, 42), "shunt-run: SHUNT: 6 runs for 2 contestants")
      << run.out;
  EXPECT_NE(run.out.find(" s (1 not run)\n"
                         "  ok: anna, bela (6 runs)\n"
                         "  not run (no SHUNT.exe): cili\n"),
            std::string::npos)
      << run.out;

  EXPECT_EQ(Grade("anna"),
            OneRowResult({{"HELYES", 0}, {"HELYES", 0}, {"HELYES", 0}}));
  EXPECT_EQ(fx_.Read("anna/SHUNT.ki2"), "NEM\r\n");
  EXPECT_EQ(fx_.Read("anna/SHUNT.st1"), e2e::TimeFile(0, 0));
  EXPECT_EQ(Grade("bela"), OneRowResult({{"HIBA: Hib\xA0s l\x82p\x82s", 0},
                                         {"HELYES", 0},
                                         {"HIBA: Hib\xA0s l\x82p\x82s", 0}}));
  EXPECT_EQ(fx_.List("cili"), std::vector<std::string>{"notes.txt"});

  std::vector<LogEntry> log = ParseLog(fx_.Read("log"));
  ASSERT_EQ(log.size(), 6u);
  for (const LogEntry& e : log) {
    EXPECT_EQ(e.at("#keys"), kKeys);
    EXPECT_EQ(e.at("status"), "0");
    EXPECT_EQ(e.at("exit_code"), "0");
    EXPECT_EQ(e.at("signal"), "null");
    EXPECT_EQ(e.at("limit"), "null");
    EXPECT_EQ(e.at("error"), "null");
  }
  EXPECT_EQ(Logged("bela", 2).at("output_bytes"), "4");
  EXPECT_TRUE(Survivors().empty());
}

// A CPU burner and a sleeper, both over a 0.5 s limit: stopped at the CPU
// limit and at the wall-clock backstop (2 x 0.5 + 1 s), status -9, ticks
// over the limit, and the grading program says so.
TEST_F(RunnerTest, BurnerAndSleeperAreStoppedOverTheLimit) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("0.5", {kTests[1]});
  Compile("burner", "int main(void) { for (;;) {} }");
  Compile("sleeper",
          "#include <unistd.h>\nint main(void) { sleep(30); return 0; }");
  double start = processes::Now();
  Process run = RunContest({"-j", "2"}, {"burner", "sleeper"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LT(processes::Now() - start, 6);

  LogEntry burner = Logged("burner", 1), sleeper = Logged("sleeper", 1);
  EXPECT_EQ(burner.at("limit"), "cpu");
  EXPECT_EQ(sleeper.at("limit"), "wall");
  for (const LogEntry* e : {&burner, &sleeper}) {
    EXPECT_EQ(e->at("status"), "-9");
    EXPECT_EQ(e->at("signal"), "9");
    EXPECT_EQ(e->at("exit_code"), "null");
    EXPECT_GE(atoi(e->at("ticks").c_str()), 10);  // floor(18.2 x 0.5) + 1
  }
  double burned = atof(burner.at("cpu_seconds").c_str());
  EXPECT_GT(burned, 0.5);
  EXPECT_LT(burned, 1.5);
  double slept = atof(sleeper.at("wall_seconds").c_str());
  EXPECT_GE(slept, 2.0);
  EXPECT_LT(slept, 4.0);
  EXPECT_LT(atof(sleeper.at("cpu_seconds").c_str()), 0.1);
  EXPECT_EQ(fx_.Read("burner/SHUNT.ki1"), "");
  for (const char* dir : {"burner", "sleeper"})
    EXPECT_EQ(Grade(dir), OneRowResult({{kTimeLimitMessage, 999}})) << dir;
  EXPECT_TRUE(Survivors().empty());
}

// A crash after a right answer is still judged (999 recorded); an exit code
// is the status as it is, never a signal; a program that cannot start is a
// crash with no output.
TEST_F(RunnerTest, CrashExitCodeAndProgramsThatCannotStart) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("1", {kTests[1]});
  Compile("crash",
          "#include <unistd.h>\nint main(void) { write(1, \"NEM\\n\", 4);"
          " *(volatile int*)0 = 1; return 0; }");
  Compile("three",
          "#include <stdio.h>\nint main(void) { puts(\"NEM\"); return 3; }");
  Compile("high",
          "#include <stdio.h>\nint main(void) { puts(\"NEM\"); return 137; }");
  fx_.Write("plain/SHUNT.exe", "#!/bin/sh\necho NEM\n");  // no execute bit
  chmod(fx_.Path("plain/SHUNT.exe").c_str(), 0644);
  Script("garbage", "this is not a program\n");
  Script("python", "#!/nonexistent/python9 -u\nprint('NEM')\n");
  Process run =
      RunContest({}, {"crash", "three", "high", "plain", "garbage", "python"});
  ASSERT_EQ(run.status, 0) << run.err;

  LogEntry crash = Logged("crash", 1);
  EXPECT_EQ(crash.at("status"), "-11");
  EXPECT_EQ(crash.at("signal"), "11");
  EXPECT_EQ(crash.at("exit_code"), "null");
  EXPECT_EQ(crash.at("limit"), "null");
  EXPECT_EQ(Grade("crash"), OneRowResult({{"HELYES", 999}}));

  LogEntry three = Logged("three", 1);
  EXPECT_EQ(three.at("status"), "3");
  EXPECT_EQ(three.at("exit_code"), "3");
  EXPECT_EQ(three.at("signal"), "null");
  EXPECT_EQ(Grade("three"), OneRowResult({{"HELYES", 0}}));
  EXPECT_EQ(fx_.Read("three/SHUNT.st1"), e2e::TimeFile(0, 3));
  // 128 + 9 is an exit code like any other.
  EXPECT_EQ(fx_.Read("high/SHUNT.st1"), e2e::TimeFile(0, 137));
  EXPECT_EQ(Logged("high", 1).at("signal"), "null");

  for (const char* dir : {"plain", "garbage", "python"}) {
    LogEntry e = Logged(dir, 1);
    EXPECT_EQ(e.at("status"), "-1") << dir;
    EXPECT_EQ(e.at("exit_code"), "null") << dir;
    EXPECT_EQ(e.at("signal"), "null") << dir;
    EXPECT_NE(e.at("error"), "null") << dir;
    EXPECT_EQ(fx_.Read(std::string(dir) + "/SHUNT.ki1"), "") << dir;
    EXPECT_EQ(Grade(dir), OneRowResult({{kWrongNemMessage, 999}})) << dir;
  }
  EXPECT_NE(Logged("plain", 1).at("error").find("Permission denied"),
            std::string::npos);
  EXPECT_NE(Logged("garbage", 1).at("error").find("Exec format error"),
            std::string::npos);
  EXPECT_EQ(Logged("python", 1).at("error"),
            "cannot start the program: No such file or directory (its "
            "interpreter /nonexistent/python9 is not on this machine)");
}

// A fork bomb, a memory hog and an output flood, each stopped at its limit
// with status -9 and nothing left running.
TEST_F(RunnerTest, ForkBombMemoryHogAndFloodAreStoppedAtTheirLimits) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("1", {kTests[1]});
  Compile("bomb", "#include <unistd.h>\nint main(void) { for (;;) fork(); }");
  Compile("hog",
          "#include <stdlib.h>\n#include <string.h>\n"
          "int main(void) { for (;;) { char* p = malloc(1 << 20);"
          " memset(p, 1, 1 << 20); } }");
  Compile("flood",
          "#include <unistd.h>\nint main(void) { static char b[65536];"
          " for (int i = 0; i < 65536; i++) b[i] = 'a';"
          " for (;;) write(1, b, sizeof b); }");
  Process run = RunContest(
      {"-j", "3", "--memory", "64", "--output-limit", "1", "--processes", "16"},
      {"bomb", "hog", "flood"});
  ASSERT_EQ(run.status, 0) << run.err;

  LogEntry bomb = Logged("bomb", 1), hog = Logged("hog", 1),
           flood = Logged("flood", 1);
  EXPECT_EQ(bomb.at("limit"), "processes");
  EXPECT_EQ(hog.at("limit"), "memory");
  EXPECT_LE(atoi(hog.at("peak_kib").c_str()), 64 * 1024);
  EXPECT_EQ(flood.at("limit"), "output");
  EXPECT_EQ(flood.at("output_bytes"), std::to_string(1 << 20));
  EXPECT_EQ(fx_.Read("flood/SHUNT.ki1"), std::string(1 << 20, 'a'));
  for (const LogEntry* e : {&bomb, &hog, &flood})
    EXPECT_EQ(e->at("status"), "-9") << e->at("contestant");
  if (getenv("SHUNT_RUN_TEST_SHOW"))
    fprintf(stderr, "%s\n", fx_.Read("log").c_str());
  EXPECT_TRUE(Survivors().empty());
}

// Where a program looks for what it must not see or change: the jury's
// expected output by absolute and relative path, another contestant's
// directory, places outside its working directory, the network. Each
// attempt it reports as "OPENED", "WROTE" or "CONNECTED" would be a hole.
const char kSnoop[] = R"(
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
static void try_read(const char* what, const char* path) {
  int fd = open(path, O_RDONLY);
  printf("%s %s\n", what, fd >= 0 ? "OPENED" : strerror(errno));
}
static void try_write(const char* what, const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int ok = fd >= 0 && write(fd, "x", 1) == 1;
  printf("%s %s\n", what, ok ? "WROTE" : strerror(errno));
}
int main(void) {
  try_read("jury-absolute", JURY "/SHUNT.ki1");
  try_read("jury-relative", "../jury/SHUNT.ki1");
  try_read("jury-relative-up", "../../jury/SHUNT.ki1");
  try_read("jury-list", JURY "/verseny.dat");
  try_read("other-contestant", OTHER "/SHUNT.exe");
  try_read("own-directory", OWN "/SHUNT.exe");
  try_write("write-own-directory", OWN "/planted");
  try_write("write-parent", "../planted");
  try_write("write-root", "/planted");
  try_write("write-tmp", "/tmp/planted");
  try_write("write-usr", "/usr/planted");
  try_write("write-dev-shm", "/dev/shm/planted");
  try_write("write-jury", JURY "/SHUNT.ki1");
  struct sockaddr_in in = {0};
  in.sin_family = AF_INET;
  in.sin_port = htons(PORT);
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int s = socket(AF_INET, SOCK_STREAM, 0);
  printf("tcp-loopback %s\n",
         s >= 0 && connect(s, (struct sockaddr*)&in, sizeof in) == 0
             ? "CONNECTED" : strerror(errno));
  in.sin_addr.s_addr = inet_addr("1.1.1.1");
  in.sin_port = htons(80);
  s = socket(AF_INET, SOCK_STREAM, 0);
  printf("tcp-outside %s\n",
         s >= 0 && connect(s, (struct sockaddr*)&in, sizeof in) == 0
             ? "CONNECTED" : strerror(errno));
  struct sockaddr_un un = {0};
  un.sun_family = AF_UNIX;
  memcpy(un.sun_path + 1, ABSTRACT, strlen(ABSTRACT));
  s = socket(AF_UNIX, SOCK_STREAM, 0);
  printf("unix-abstract %s\n",
         s >= 0 && connect(s, (struct sockaddr*)&un,
                           sizeof(sa_family_t) + 1 + strlen(ABSTRACT)) == 0
             ? "CONNECTED" : strerror(errno));
  printf("uid %d euid %d\n", (int)getuid(), (int)geteuid());
  return 0;
}
)";

TEST_F(RunnerTest, HostileProgramSeesNothingAndWritesNothingOutside) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("1", {kTests[1]});
  // Listeners on this machine, one TCP on loopback and one abstract UNIX
  // socket: the sandbox has no network of its own to reach them.
  int tcp = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(tcp, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(tcp, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(tcp, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string abstract = "shunt-run-test-" + std::to_string(getpid());
  int unix_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un un = {};
  un.sun_family = AF_UNIX;
  memcpy(un.sun_path + 1, abstract.data(), abstract.size());
  ASSERT_EQ(
      bind(unix_fd, reinterpret_cast<sockaddr*>(&un),
           static_cast<socklen_t>(sizeof(sa_family_t) + 1 + abstract.size())),
      0);
  ASSERT_EQ(listen(unix_fd, 4), 0);

  std::vector<std::string> defines = {
      "JURY=\"" + fx_.Path("jury") + "\"",
      "OTHER=\"" + fx_.Path("other") + "\"",
      "OWN=\"" + fx_.Path("snoop") + "\"",
      "PORT=" + std::to_string(ntohs(addr.sin_port)),
      "ABSTRACT=\"" + abstract + "\""};
  Compile("snoop", kSnoop, defines);
  Compile("other", "int main(void) { return 0; }");
  std::string expected = fx_.Read("jury/SHUNT.ki1");
  Process run = RunContest({}, {"snoop", "other"});
  close(tcp);
  close(unix_fd);
  ASSERT_EQ(run.status, 0) << run.err;

  std::string report = fx_.Read("snoop/SHUNT.ki1");
  if (getenv("SHUNT_RUN_TEST_SHOW"))
    fprintf(stderr, "%s\n%s\n", report.c_str(), fx_.Read("log").c_str());
  for (const char* hole : {"OPENED", "WROTE", "CONNECTED"})
    EXPECT_EQ(report.find(hole), std::string::npos) << report;
  for (const char* attempt :
       {"jury-absolute ", "jury-relative ", "jury-relative-up ", "jury-list ",
        "other-contestant ", "own-directory ", "write-own-directory ",
        "write-parent ", "write-root ", "write-tmp ", "write-usr ",
        "write-dev-shm ", "write-jury ", "tcp-loopback ", "tcp-outside ",
        "unix-abstract "})
    EXPECT_NE(report.find(attempt), std::string::npos) << attempt << "\n"
                                                       << report;
  std::string uid = std::to_string(uid_base_);
  EXPECT_NE(report.find("uid " + uid + " euid " + uid + "\r\n"),
            std::string::npos)
      << report;
  EXPECT_FALSE(fx_.Exists("snoop/planted"));
  EXPECT_FALSE(fx_.Exists("planted"));
  EXPECT_EQ(fx_.Read("jury/SHUNT.ki1"), expected);
  EXPECT_TRUE(Survivors().empty());
}

// Each parallel slot's program runs as a user of its own, never root, also
// with the default base of 60000.
TEST_F(RunnerTest, EachSlotRunsAsItsOwnUnprivilegedUser) {
  SKIP_WITHOUT_SANDBOX();
  if (geteuid() != 0) GTEST_SKIP() << "one user per slot needs root";
  MakeJury("1", {kTests[1], kTests[1], kTests[1], kTests[1]});
  Compile("who",
          "#include <stdio.h>\n#include <unistd.h>\n"
          "int main(void) { usleep(100000); printf(\"%d\\n\", (int)getuid());"
          " return 0; }");
  std::vector<std::string> argv = {SHUNT_RUN_BINARY, "-j", "2",
                                   fx_.Path("jury"), fx_.Path("who")};
  Process run = Start(argv);
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> uids;
  for (char s : std::string("1234"))
    uids.insert(fx_.Read(std::string("who/SHUNT.ki") + s));
  EXPECT_EQ(uids, (std::set<std::string>{"60000\r\n", "60001\r\n"}));
}

// A process left in the background keeps writing where the program ran and
// into the answer file after the program ended: it is gone with the run,
// and the answer is what the program left. Files mode: the input as a file,
// the answer found ignoring letter case.
TEST_F(RunnerTest, BackgroundProcessDiesWithTheRun) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("1", {kTests[1]});
  const char source[] = R"(
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
int main(void) {
  char input[64] = {0};
  int in = open("SHUNT.BE", O_RDONLY);
  if (in < 0 || read(in, input, sizeof input - 1) <= 0) return 5;
  int out = open("shunt.ki", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  write(out, strncmp(input, "4\r\n4 3 2 1", 10) == 0 ? "NEM\n" : "B1\n", 4);
  close(out);
  if (fork() == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    usleep(50000);
    for (;;) {
      int fd = open(OWN "/marker", O_WRONLY | O_CREAT | O_APPEND, 0666);
      if (fd >= 0) write(fd, "x", 1);
      fd = open("shunt.ki", O_WRONLY | O_TRUNC);
      if (fd >= 0) write(fd, "GARBAGE\n", 8);
      fd = open("marker", O_WRONLY | O_CREAT | O_APPEND, 0666);
      if (fd >= 0) write(fd, "x", 1);
      usleep(10000);
    }
  }
  usleep(20000);
  return 0;
}
)";
  Compile("bg", source, {"OWN=\"" + fx_.Path("bg") + "\""});
  Process run = RunContest({"--files", "SHUNT.BE,SHUNT.KI"}, {"bg"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Survivors().empty());
  usleep(300000);
  EXPECT_TRUE(Survivors().empty());
  EXPECT_EQ(fx_.List("bg"),
            (std::vector<std::string>{"SHUNT.exe", "SHUNT.ki1", "SHUNT.st1"}));
  EXPECT_EQ(fx_.Read("bg/SHUNT.ki1"), "NEM\r\n");
  EXPECT_EQ(Logged("bg", 1).at("exit_code"), "0");
  EXPECT_EQ(Grade("bg"), OneRowResult({{"HELYES", 0}}));
}

// Files mode with no answer file, or a link in its place: no SHUNT.kiN, and
// a stale one (in any letter case) is removed, so the grading program
// reports the missing output. Standard-output mode: CR and LF in separate
// writes stay one line end; --binary keeps the bytes.
TEST_F(RunnerTest, OutputFilesAndTextMode) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("1", {kTests[1]});
  Compile("none", "int main(void) { return 0; }");
  Compile("link",
          "#include <unistd.h>\nint main(void) { symlink(\"SHUNT.BE\", "
          "\"SHUNT.KI\");"
          " return 0; }");
  fx_.Write("none/SHUNT.ki1", "NEM\r\n");
  fx_.Write("none/shunt.KI1", "NEM\r\n");
  Process run = RunContest({"--files", "SHUNT.BE,SHUNT.KI"}, {"none", "link"});

  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* dir : {"none", "link"}) {
    EXPECT_EQ(fx_.List(dir),
              (std::vector<std::string>{"SHUNT.exe", "SHUNT.st1"}))
        << dir;
    EXPECT_EQ(Grade(dir), OneRowResult({{kNoOutputMessage, 0}})) << dir;
  }

  // An output file larger than the limit: cut there, the run stopped.
  Compile(
      "big",
      "#include <fcntl.h>\n#include <unistd.h>\nint main(void) {"
      " static char b[65536]; int fd = open(\"SHUNT.KI\", O_WRONLY | O_CREAT,"
      " 0644); for (int i = 0; i < 65536; i++) b[i] = 'b';"
      " for (int i = 0; i < 32; i++) write(fd, b, sizeof b); return 0; }");
  run = RunContest({"--files", "SHUNT.BE,SHUNT.KI", "--output-limit", "1"},
                   {"big"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fx_.Read("big/SHUNT.ki1"), std::string(1 << 20, 'b'));
  EXPECT_EQ(Logged("big", 1).at("limit"), "output");
  EXPECT_EQ(Logged("big", 1).at("status"), "-9");

  Compile("split",
          "#include <unistd.h>\nint main(void) { write(1, \"NEM\\r\", 4);"
          " write(1, \"\\n\", 1); return 0; }");
  Compile("lf",
          "#include <stdio.h>\nint main(void) { puts(\"NEM\"); return 0; }");
  run = RunContest({}, {"split"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fx_.Read("split/SHUNT.ki1"), "NEM\r\n");
  run = RunContest({"--binary"}, {"lf"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fx_.Read("lf/SHUNT.ki1"), "NEM\n");
  EXPECT_EQ(Grade("lf"), OneRowResult({{kWrongNemMessage, 0}}));
}

// Stale files that are links: replaced, never written through.
TEST_F(RunnerTest, LinksInPlaceOfTheFilesAreReplaced) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("1", {kTests[1]});
  Compile("c",
          "#include <stdio.h>\nint main(void) { puts(\"NEM\"); return 0; }");
  fx_.Write("victim", "keep me");
  fx_.Write("victim2", "keep me too");
  fx_.Symlink("../victim", "c/SHUNT.ki1");
  ASSERT_EQ(link(fx_.Path("victim2").c_str(), fx_.Path("c/SHUNT.st1").c_str()),
            0);
  Process run = RunContest({}, {"c"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fx_.Read("victim"), "keep me");
  EXPECT_EQ(fx_.Read("victim2"), "keep me too");
  for (const char* name : {"c/SHUNT.ki1", "c/SHUNT.st1"}) {
    struct stat st;
    ASSERT_EQ(lstat(fx_.Path(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_nlink, 1u) << name;
  }
  EXPECT_EQ(Grade("c"), OneRowResult({{"HELYES", 0}}));
}

// The runner's own failures: one line naming the cause and the fix, exit
// status 1, nothing written in any contestant directory.
TEST_F(RunnerTest, OwnFailuresWriteNothing) {
  MakeJury("1", {kTests[1]});
  Compile("c",
          "#include <stdio.h>\nint main(void) { puts(\"NEM\"); return 0; }");
  fx_.Write("notadir", "x");
  fx_.Write("fakebin/bwrap",
            "#!/bin/sh\necho 'bwrap: No permissions to creating new namespace, "
            "likely because the kernel does not allow non-privileged user "
            "namespaces.' >&2\nexit 1\n");
  chmod(fx_.Path("fakebin/bwrap").c_str(), 0755);
  // One that starts the empty sandbox of the runner's check but no run.
  fx_.Write(
      "laterbin/bwrap",
      "#!/bin/sh\ncase \"$*\" in *--version) echo shunt-run-init; exit 0;;"
      " esac\necho 'bwrap: Can'\\''t mount proc on /newroot/proc' >&2\n"
      "exit 1\n");
  chmod(fx_.Path("laterbin/bwrap").c_str(), 0755);
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> dirs;
    std::string path;
    std::string cause;
  };
  const Case cases[] = {
      {{}, {"c"}, "/nonexistent", "bubblewrap (bwrap) not found on PATH"},
      {{}, {"c"}, fx_.Path("fakebin"), "user namespaces refused"},
      {{},
       {"c"},
       fx_.Path("laterbin"),
       "test 1: bubblewrap failed (exit status 1): "
       "bwrap: Can't mount proc"},
      {{"--task", "NOPE"}, {"c"}, "", "no entry for task NOPE"},
      {{}, {"c", "missing"}, "", "cannot read contestant directory"},
      {{}, {"c", "notadir"}, "", "is not a directory"},
      {{}, {"c", "jury"}, "", "is the jury directory"},
  };
  for (const Case& c : cases) {
    Process run = RunContest(c.options, c.dirs, c.path);
    EXPECT_EQ(run.status, 1) << c.cause;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(fx_.List("c"), std::vector<std::string>{"SHUNT.exe"}) << c.cause;
  }
  // A missing test input, and no task list at all.
  unlink(fx_.Path("jury/SHUNT.be1").c_str());
  Process run = RunContest({}, {"c"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("SHUNT.be1: missing"), std::string::npos) << run.err;
  // No link to take the task from, and no --task.
  unlink(fx_.Path("jury/SHUNT").c_str());
  run = RunContest({}, {"c"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no grading program for task SHUNT of "
                         "verseny.dat; link it there"),
            std::string::npos)
      << run.err;
  unlink(fx_.Path("jury/verseny.dat").c_str());
  run = RunContest({"--task", "SHUNT"}, {"c"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("verseny.dat: missing"), std::string::npos) << run.err;
  EXPECT_EQ(fx_.List("c"), std::vector<std::string>{"SHUNT.exe"});
  EXPECT_TRUE(Survivors().empty());
}

// Started by another user than root, the runner runs the program as that
// user (the kernel lets it map no other), still in the sandbox. What the
// program leaves in its working directory is removed without following a
// link, also out of a directory it made unwritable.
TEST_F(RunnerTest, WithoutRootTheProgramRunsAsTheCaller) {
  SKIP_WITHOUT_SANDBOX();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  MakeJury("1", {kTests[1]});
  Compile("who",
          "#include <stdio.h>\n#include <sys/stat.h>\n#include <unistd.h>\n"
          "int main(void) { printf(\"%d\\n\", (int)getuid());"
          " mkdir(\"d\", 0700); symlink(VICTIM, \"d/link\");"
          " symlink(VICTIM, \"link\"); chmod(\"d\", 0500); return 0; }",
          {"VICTIM=\"" + fx_.Path("victim") + "\""});
  fx_.Write("victim", "keep me");
  chmod(fx_.Path("victim").c_str(), 0640);
  // The build may lie where that user cannot reach (a home directory, a
  // private temporary one): the runner and its init go along, copied.
  std::string built = SHUNT_RUN_BINARY;
  std::string dir = built.substr(0, built.rfind('/') + 1);
  for (const char* program : {"shunt-run", "shunt-run-init"}) {
    fx_.Write(std::string("bin/") + program,
              test_files::ReadFile(dir + program).value_or(""));
    chmod(fx_.Path(std::string("bin/") + program).c_str(), 0755);
  }
  runner_ = fx_.Path("bin/shunt-run");
  fx_.RunAsUser(65534, 65534);
  Process run = RunContest({"--task", "SHUNT"}, {"who"}, "", 65534);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fx_.Read("who/SHUNT.ki1"), "65534\r\n");
  struct stat st;
  ASSERT_EQ(stat(fx_.Path("who/SHUNT.st1").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  ASSERT_EQ(stat(fx_.Path("victim").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(fx_.Read("victim"), "keep me");
}

// On a terminal, a progress line; elsewhere (every other test) nothing but
// the summary.
TEST_F(RunnerTest, ProgressLineOnATerminal) {
  SKIP_WITHOUT_SANDBOX();
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no script(1)";
  MakeJury("1", {kTests[1], kTests[1]});
  Compile("c",
          "#include <stdio.h>\nint main(void) { puts(\"NEM\"); return 0; }");
  std::string command = std::string(SHUNT_RUN_BINARY) + " --uid-base " +
                        std::to_string(uid_base_) + " " + fx_.Path("jury") +
                        " " + fx_.Path("c");
  Process run = Start({"/usr/bin/script", "-qec", command, "/dev/null"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("shunt-run: 1 of 2 runs"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("shunt-run: 2 of 2 runs, 0:00 left"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2 runs for 1 contestant in"), std::string::npos)
      << run.out;
}

// Stopped by SIGTERM while a run is under way: that run ends (its sandbox
// with it) and is not recorded, no further run starts, the temporary
// directory is removed, exit status 130.
TEST_F(RunnerTest, InterruptedRunnerCleansUp) {
  SKIP_WITHOUT_SANDBOX();
  MakeJury("0.5", {kTests[1], kTests[1], kTests[1]});
  Compile("sleeper",
          "#include <unistd.h>\nint main(void) { sleep(30); return 0; }");
  fx_.MakeDir("tmp");
  pid_t pid = fork();
  if (pid == 0) {
    setenv("TMPDIR", fx_.Path("tmp").c_str(), 1);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::string base = std::to_string(uid_base_);
    execl(SHUNT_RUN_BINARY, SHUNT_RUN_BINARY, "--uid-base", base.c_str(),
          fx_.Path("jury").c_str(), fx_.Path("sleeper").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(500000);
  kill(pid, SIGTERM);
  double start = processes::Now();
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_LT(processes::Now() - start,
            4);  // the run under way ends at its backstop
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(fx_.List("sleeper"), std::vector<std::string>{"SHUNT.exe"});
  EXPECT_EQ(fx_.List("tmp"), std::vector<std::string>{});
  EXPECT_TRUE(Survivors().empty());
}

TEST_F(RunnerTest, HelpVersionAndWrongCalls) {
  Process help = Start({SHUNT_RUN_BINARY, "--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--task", "--jobs", "--log", "--files", "--binary", "--cpu-limit",
        "--wall-limit", "--memory", "--processes", "--output-limit",
        "--uid-base", "--help", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  Process version = Start({SHUNT_RUN_BINARY, "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("shunt-run ", 0), 0u) << version.out;
  for (std::vector<std::string> argv : std::vector<std::vector<std::string>>{
           {SHUNT_RUN_BINARY},
           {SHUNT_RUN_BINARY, "jury"},
           {SHUNT_RUN_BINARY, "-j", "0", "a", "b"},
           {SHUNT_RUN_BINARY, "--files", "A", "a", "b"},
           {SHUNT_RUN_BINARY, "--files", "../x,y", "a", "b"},
           {SHUNT_RUN_BINARY, "--bogus", "a", "b"},
           {SHUNT_RUN_BINARY, "--memory"}}) {
    Process p = Start(argv);
    EXPECT_EQ(p.status, 2) << argv.back();
    EXPECT_NE(p.err.find("shunt-run: "), std::string::npos) << argv.back();
  }
}

}  // namespace
