// Every way a run can end, from a real program to the standings: small C
// programs (and scripts) compiled here, run by the built runner, graded by
// the built grading program, collected by the built collector with the
// runner's log. The runner needs root and bubblewrap; without them the test
// says so and skips.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

// Why the runner cannot run programs here, or empty.
std::string SandboxRefused() {
  if (geteuid() != 0)
    return "the runner runs each program as a user of its own range: run "
           "the tests as root";
  std::string bwrap;
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/bwrap";
    if (end > at && access(candidate.c_str(), X_OK) == 0) {
      bwrap = candidate;
      break;
    }
    at = end + 1;
  }
  if (bwrap.empty())
    return "bubblewrap (bwrap) is not installed (Debian: apt-get install "
           "bubblewrap)";
  e2e::Fixture probe;
  e2e::ToolRun run = e2e::RunTool(
      probe, bwrap,
      {"--unshare-all", "--unshare-user", "--ro-bind", "/", "/", "/bin/true"},
      "/dev/null", 65534);
  if (run.status != 0)
    return "bubblewrap cannot make a sandbox here: " + run.err;
  return "";
}

struct Contestant {
  const char* name;
  const char* source;   // C, or a script when it starts with "#!"; none: null
  const char* outcome;  // the collector's word for test 1
  const char* limit;    // the runner's word in the log, or "null"
};

const Contestant kContestants[] = {
    {"a-right", "#include <stdio.h>\nint main(void) { puts(\"NEM\"); }", "ok",
     "null"},
    {"b-segfault",
     "#include <stdio.h>\n"
     "int main(void) { puts(\"NEM\"); fflush(stdout);"
     " *(volatile int*)0 = 1; return 0; }",
     "run error", "null"},
    {"c-exit-2", "int main(void) { return 2; }", "run error", "null"},
    {"d-sleeper",
     "#include <unistd.h>\nint main(void) { sleep(30); return 0; }",
     "time limit", "\"wall\""},
    {"e-hog",
     "#include <stdlib.h>\n#include <string.h>\n"
     "int main(void) { for (;;) { char* p = malloc(1 << 20);"
     " if (p == 0) *(volatile int*)0 = 1; memset(p, 1, 1 << 20); } }",
     "memory limit", "\"memory\""},
    {"f-flood",
     "#include <unistd.h>\nint main(void) { static char b[65536];"
     " for (int i = 0; i < 65536; i++) b[i] = 'a';"
     " for (;;) write(1, b, sizeof b); }",
     "output limit", "\"output\""},
    {"g-fork-bomb", "#include <unistd.h>\nint main(void) { for (;;) fork(); }",
     "process limit", "\"processes\""},
    {"h-no-interpreter", "#!/nonexistent/python9\nprint('NEM')\n",
     "cannot start", "null"},
    {"i-no-program", nullptr, "not run", ""},
    // A directory name that is not UTF-8: the log writes its byte as
    // \udce9, the collector reads it back and matches the directory.
    {"j-b\xE9la", "#include <stdio.h>\nint main(void) { puts(\"NEM\"); }", "ok",
     "null"},
};

// The name as the collector shows it (UTF-8).
std::string Shown(const std::string& name) {
  return name == "j-b\xE9la" ? "j-b\xC3\xA9la" : name;
}

TEST(Pipeline, EveryOutcomeFromARealProgram) {
  const std::string refused = SandboxRefused();
  if (!refused.empty()) GTEST_SKIP() << refused;
  e2e::Fixture f;
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "1", 1));
  f.Write("jury/SHUNT.be1", "4\r\n4 3 2 1\r\n");
  f.Write("jury/SHUNT.ki1", "NEM\r\n");
  f.Symlink(SHUNT_BINARY, "jury/SHUNT");
  std::vector<std::string> dirs;
  for (const Contestant& c : kContestants) {
    const std::string dir = std::string("c/") + c.name;
    f.MakeDir(dir);
    dirs.push_back(dir);
    if (c.source == nullptr) continue;
    const std::string program = f.Path(dir + "/SHUNT.exe");
    if (std::string(c.source).rfind("#!", 0) == 0) {
      f.Write(dir + "/SHUNT.exe", c.source);
    } else {
      f.Write(std::string("src/") + c.name + ".c", c.source);
      e2e::ToolRun cc =
          e2e::RunTool(f, "/usr/bin/cc",
                       {"-O1", "-w", "-o", program,
                        f.Path(std::string("src/") + c.name + ".c")});
      ASSERT_EQ(cc.status, 0) << c.name << ": " << cc.err;
    }
    chmod(program.c_str(), 0755);
  }

  // Users of this test's own, apart from any other test's runs.
  const int uid_base = 1200000 + static_cast<int>(getpid() % 100000) * 8;
  std::vector<std::string> args = {"-j",
                                   "4",
                                   "--log",
                                   "runs.jsonl",
                                   "--uid-base",
                                   std::to_string(uid_base),
                                   "--wall-limit",
                                   "1.5",
                                   "--memory",
                                   "64",
                                   "--output-limit",
                                   "1",
                                   "--processes",
                                   "16",
                                   "jury"};
  args.insert(args.end(), dirs.begin(), dirs.end());
  e2e::ToolRun run = e2e::RunTool(f, SHUNT_RUN_BINARY, args);
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  // The log's own words first: the collector is tested on what the runner
  // wrote, not on how the runner decides.
  const std::string log = f.Read("runs.jsonl");
  for (const Contestant& c : kContestants) {
    if (c.source == nullptr) continue;
    std::string logged = c.name;
    if (logged == "j-b\xE9la") logged = "j-b\\udce9la";
    const std::string head = "{\"contestant\":\"c/" + logged + "\"";
    size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos) << c.name << " not in\n" << log;
    std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(std::string("\"limit\":") + c.limit), std::string::npos)
        << line;
  }

  const std::string grader = f.Path("jury/SHUNT");
  for (const std::string& dir : dirs) {
    e2e::Run graded = f.Exec(grader, grader, dir);
    ASSERT_EQ(graded.status, 0) << dir << ": " << graded.out;
  }

  args = {"--runs", "runs.jsonl", "--csv-tests", "tests.csv",
          "--html", "page.html",  "jury"};
  args.insert(args.end(), dirs.begin(), dirs.end());
  e2e::ToolRun collected = e2e::RunTool(f, SHUNT_STANDINGS_BINARY, args);
  ASSERT_EQ(collected.status, 0) << collected.err;
  // contestant -> (points, outcome, milliseconds) of test 1.
  std::map<std::string, std::vector<std::string>> rows;
  const std::string csv = f.Read("tests.csv");
  for (size_t at = csv.find("\r\n") + 2; at < csv.size();) {
    size_t end = csv.find("\r\n", at);
    std::string record = csv.substr(at, end - at);
    at = end + 2;
    std::vector<std::string> fields;
    for (size_t p = 0; p <= record.size();) {
      size_t comma = record.find(',', p);
      if (comma == std::string::npos) comma = record.size();
      fields.push_back(record.substr(p, comma - p));
      p = comma + 1;
    }
    // contestant, task, test, points, message, outcome, milliseconds; no
    // field here holds a comma.
    ASSERT_EQ(fields.size(), 7u) << record;
    rows[fields[0]] = {fields[3], fields[5], fields[6]};
  }
  const std::string page = f.Read("page.html");
  for (const Contestant& c : kContestants) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(rows.count(Shown(c.name)), 1u) << csv;
    const std::vector<std::string>& row = rows[Shown(c.name)];
    EXPECT_EQ(row[1], c.outcome) << csv;
    // Only the right programs and the one whose answer was out before it
    // crashed scored; the grading program's verdicts stand.
    const std::string name = c.name;
    EXPECT_EQ(row[0],
              name == "a-right" || name == "b-segfault" || name == "j-b\xE9la"
                  ? "1"
                  : "0")
        << csv;
    // Every run that ran has its measured time, and none is the grading
    // program's 999 ticks of a negative status.
    EXPECT_EQ(row[2].empty(), c.source == nullptr) << csv;
    if (!row[2].empty()) {
      EXPECT_LT(atoi(row[2].c_str()), 5000) << csv;
    }
    EXPECT_NE(page.find("data-outcome=\"" + std::string(c.outcome) + "\""),
              std::string::npos);
  }
}

}  // namespace
