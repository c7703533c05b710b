// shunt-package end to end: the demo contest exported, then taken through
// what a judge system does with a package: its programs compiled with the
// system's C++ compiler as the Kattis tools compile them, the input
// validator run on every input, the output validator on every answer and
// on every submission's output. And the sets it must refuse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/support/judge_run.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"

namespace {

using judges_test::ProgramRun;
using judges_test::RunProgram;

// Every file under dir, as paths relative to dir.
void ListTree(const std::string& dir, const std::string& prefix,
              std::vector<std::string>* out) {
  for (const std::string& name :
       test_files::ListDir(dir + prefix).value_or(std::vector<std::string>{})) {
    if (test_files::ListDir(dir + prefix + name))
      ListTree(dir, prefix + name + "/", out);
    else
      out->push_back(prefix + name);
  }
}

// Compiles source into binary as the Kattis tools compile C++; the
// compiler's messages when it fails.
std::string Compile(const e2e::Fixture& f, const std::string& source,
                    const std::string& binary) {
  const std::string log = f.Path(".compile-log");
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    execlp("g++", "g++", "-g", "-O2", "-std=gnu++17", "-static",
           f.Path(source).c_str(), "-o", f.Path(binary).c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return "g++ failed on " + source + ":\n" + f.Read(".compile-log");
  return "";
}

// The graded-files fixture's jury: ten tests, a 5-second limit.
const char kJury[] = SHUNT_SOURCE_DIR "/demo/fixture/jury";

TEST(Package, TheDemoContestPassesAsAJudgeSystemUsesIt) {
  e2e::Fixture f;
  f.MakeDir("out");
  ProgramRun exported =
      RunProgram(f, SHUNT_PACKAGE_BINARY, {kJury, "SHUNT", "out"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "out/shunt: 10 tests written\n");
  EXPECT_EQ(exported.err, "");
  EXPECT_EQ(f.List("out"), std::vector<std::string>{"shunt"});

  const std::string p = "out/shunt/";
  std::vector<std::string> files;
  ListTree(f.Path(p), "", &files);
  std::sort(files.begin(), files.end());
  std::vector<std::string> want = {
      "data/sample/01.ans",
      "data/sample/01.in",
  };
  for (int t = 1; t <= 10; ++t) {
    const std::string name =
        (t < 10 ? "data/secret/0" : "data/secret/") + std::to_string(t);
    want.push_back(name + ".ans");
    want.push_back(name + ".in");
  }
  for (const char* file :
       {"input_validators/train_format/train_format.cpp",
        "output_validators/shunting_check/shunting_check.cpp", "problem.yaml",
        "problem_statement/problem.en.tex", "submissions/accepted/solver.cpp",
        "submissions/wrong_answer/always_nem.cpp",
        "submissions/wrong_answer/lifo_tracks.cpp",
        "submissions/wrong_answer/two_tracks.cpp"})
    want.push_back(file);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(files, want);

  // problem.yaml: custom validation, and no key the legacy format lacks.
  const std::string yaml = f.Read(p + "problem.yaml");
  const std::set<std::string> kLegacyKeys = {
      "name",   "source",     "license",        "rights_owner",
      "limits", "validation", "validator_flags"};
  std::set<std::string> keys;
  for (size_t at = 0; at < yaml.size();) {
    size_t end = yaml.find('\n', at);
    std::string line = yaml.substr(at, end - at);
    at = end == std::string::npos ? yaml.size() : end + 1;
    if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
    keys.insert(line.substr(0, line.find(':')));
    EXPECT_EQ(kLegacyKeys.count(line.substr(0, line.find(':'))), 1u) << line;
  }
  EXPECT_NE(yaml.find("\nvalidation: custom\n"), std::string::npos) << yaml;
  EXPECT_EQ(keys.count("name"), 1u);
  const std::string tex = f.Read(p + "problem_statement/problem.en.tex");
  for (const char* part :
       {"\\problemname{Railway shunting}", "\\section*{Input}",
        "\\section*{Output}", "\\texttt{NEM}"})
    EXPECT_NE(tex.find(part), std::string::npos) << part;

  // The tests: the jury's trains as the grading program reads them, here
  // byte for byte the demo's files with LF line ends.
  for (int t = 1; t <= 10; ++t) {
    const std::string name =
        p + "data/secret/" + (t < 10 ? "0" : "") + std::to_string(t);
    const std::string be =
        test_files::ReadFile(std::string(kJury) + "/SHUNT.be" +
                             e2e::kSuffixes[t - 1])
            .value_or("<missing>");
    EXPECT_EQ(f.Read(name + ".in"), e2e::ReplaceAll(be, "\r\n", "\n")) << t;
    EXPECT_EQ(f.Read(name + ".ans").find('\r'), std::string::npos) << t;
  }
  EXPECT_EQ(f.Read(p + "data/sample/01.in"), "3\n3 1 2\n");

  // Built with the system compiler, each from its one file.
  struct Program {
    std::string source, binary;
  };
  const std::vector<Program> programs = {
      {"input_validators/train_format/train_format.cpp", "bin/input"},
      {"output_validators/shunting_check/shunting_check.cpp", "bin/output"},
      {"submissions/accepted/solver.cpp", "bin/accepted"},
      {"submissions/wrong_answer/two_tracks.cpp", "bin/two_tracks"},
      {"submissions/wrong_answer/lifo_tracks.cpp", "bin/lifo_tracks"},
      {"submissions/wrong_answer/always_nem.cpp", "bin/always_nem"},
  };
  f.MakeDir("bin");
  for (const Program& program : programs)
    ASSERT_EQ(Compile(f, p + program.source, program.binary), "");
  const std::string input_validator = f.Path("bin/input");
  const std::string output_validator = f.Path("bin/output");

  std::vector<std::string> tests = {p + "data/sample/01"};
  for (int t = 1; t <= 10; ++t)
    tests.push_back(p + "data/secret/" + (t < 10 ? "0" : "") +
                    std::to_string(t));
  f.MakeDir("fb");
  for (const std::string& test : tests) {
    SCOPED_TRACE(test);
    EXPECT_EQ(RunProgram(f, input_validator, {}, test + ".in").status, 42);
    ProgramRun own =
        RunProgram(f, output_validator, {test + ".in", test + ".ans", "fb"},
                   test + ".ans");
    EXPECT_EQ(own.status, 42) << f.Read("fb/judgemessage.txt") << own.err;
  }

  // Inputs the validator must refuse.
  const std::string thousand_and_one = [] {
    std::string text = "1001\n";
    for (int i = 0; i < 1001; ++i) text += i % 20 == 19 ? "1\n" : "1 ";
    return text + "\n";
  }();
  for (const std::string& bad :
       {std::string(""), std::string("3\n1 2\n"), std::string("3\n1 2 128\n"),
        std::string("3\n1 2 -1\n"), std::string("3\r\n1 2 3\r\n"),
        std::string("3\n1  2 3\n"), std::string("3\n1 2 3"),
        std::string("3\n01 2 3\n"), std::string("-1\n"),
        std::string("3\n1 2 3 \n"), std::string("3\n1 2 3\n\n"),
        std::string("3\n1 2 3 4\n"), std::string("3 \n1 2 3\n"),
        std::string("+3\n1 2 3\n"), thousand_and_one}) {
    f.Write("bad.in", bad);
    EXPECT_EQ(RunProgram(f, input_validator, {}, "bad.in").status, 43)
        << test_files::Escape(bad, 40);
  }
  f.Write("good.in", "0\n");
  EXPECT_EQ(RunProgram(f, input_validator, {}, "good.in").status, 42);

  // Every submission on every test, judged by the package's validator.
  struct Submission {
    const char* binary;
    bool accepted;
  } submissions[] = {{"bin/accepted", true},
                     {"bin/two_tracks", false},
                     {"bin/lifo_tracks", false},
                     {"bin/always_nem", false}};
  for (const Submission& s : submissions) {
    SCOPED_TRACE(s.binary);
    int rejected = 0;
    for (const std::string& test : tests) {
      ProgramRun run = RunProgram(f, f.Path(s.binary), {}, test + ".in");
      ASSERT_EQ(run.status, 0) << test;
      f.Write("team.out", run.out);
      ProgramRun judged =
          RunProgram(f, output_validator, {test + ".in", test + ".ans", "fb/"},
                     "team.out");
      ASSERT_TRUE(judged.status == 42 || judged.status == 43)
          << test << ": " << judged.status << " " << judged.err;
      if (s.accepted) {
        EXPECT_EQ(judged.status, 42)
            << test << ": " << f.Read("fb/judgemessage.txt");
      }
      rejected += judged.status == 43;
    }
    if (!s.accepted) {
      EXPECT_GT(rejected, 0);
    }
  }

  // The package's validator is shunt-kattis, byte for byte, on the table.
  int i = 0;
  for (const judges_test::AnswerCase& c : judges_test::AnswerTable()) {
    SCOPED_TRACE(c.name);
    const std::string dir = "table" + std::to_string(i++);
    judges_test::LayOut(f, dir, c);
    f.MakeDir(dir + "/fb1");
    f.MakeDir(dir + "/fb2");
    ProgramRun ours =
        RunProgram(f, SHUNT_KATTIS_BINARY,
                   {dir + "/in", dir + "/ans", dir + "/fb1"}, dir + "/out");
    ProgramRun theirs =
        RunProgram(f, output_validator,
                   {dir + "/in", dir + "/ans", dir + "/fb2"}, dir + "/out");
    EXPECT_EQ(theirs.status, ours.status);
    EXPECT_EQ(f.Read(dir + "/fb2/judgemessage.txt"), c.message + "\n");
    EXPECT_EQ(f.Read(dir + "/fb2/teammessage.txt"), c.message + "\n");
  }
}

TEST(Package, RefusesASetItCannotCarryOverAndWritesNothing) {
  struct {
    const char* name;
    std::vector<e2e::File> files;
    const char* task;
    std::string err;
  } cases[] = {
      {"no task list",
       {{"jury/SHUNT.be1", "1\r\n1\r\n"}},
       "SHUNT",
       "shunt-package: jury/verseny.dat: missing or unreadable; JURY_DIR "
       "must be the grading directory\n"},
      {"no entry for the task",
       {{"jury/verseny.dat", e2e::TaskList("OTHER", "5", 1)}},
       "SHUNT",
       "shunt-package: jury/verseny.dat: no entry for task SHUNT\n"},
      {"a number the grading program stops on",
       {{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 1)},
        {"jury/SHUNT.be1", "1\r\n12abc\r\n"},
        {"jury/SHUNT.ki1", "B1\r\nK1\r\n"}},
       "SHUNT",
       "shunt-package: jury/SHUNT.be1: stops the grading program: Runtime "
       "error 106 at reading jury/SHUNT.be1\n"},
      {"every fault of every test",
       {{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 5)},
        {"jury/SHUNT.be1", "1\r\n200\r\n"},
        {"jury/SHUNT.ki1", "NEM\r\n"},
        {"jury/SHUNT.be2", "3\r\n3 1 2\r\n"},
        {"jury/SHUNT.ki2", "NEM\r\n"},
        {"jury/SHUNT.be3", "4\r\n4 3 2 1\r\n"},
        {"jury/SHUNT.ki3", "B1\r\n"},
        {"jury/SHUNT.be4", "1001\r\n"},
        {"jury/SHUNT.ki4", "NEM\r\n"}},
       "shunt",
       "shunt-package: jury/SHUNT.be1: car 1 reads as -56; the package's "
       "input format takes values 0 to 127, so write the train with such "
       "values\n"
       "shunt-package: jury/SHUNT.ki2: \"NEM\", but the train can be "
       "shunted; check the set with shunt-verify\n"
       "shunt-package: jury/SHUNT.ki3: asks for moves, but no move list can "
       "shunt the train; check the set with shunt-verify\n"
       "shunt-package: jury/SHUNT.be4: 1001 cars, more than 1000; split the "
       "test\n"
       "shunt-package: jury/SHUNT.be5: missing or unreadable\n"},
      {"a task name that is no package name",
       {{"jury/verseny.dat", e2e::TaskList("SH_1", "5", 1)}},
       "SH_1",
       "shunt-package: task name \"SH_1\": a package name is letters and "
       "digits only; give the task such a name in verseny.dat\n"},
      {"a task name that is a path",
       {},
       "../x",
       "shunt-package: task name \"../x\": a package name is letters and "
       "digits only; give the task such a name in verseny.dat\n"},
      {"a package already there",
       {{"jury/verseny.dat", e2e::TaskList("SHUNT", "5", 1)},
        {"jury/SHUNT.be1", "1\r\n1\r\n"},
        {"jury/SHUNT.ki1", "B1\r\nK1\r\n"},
        {"out/shunt/keep", "mine"}},
       "SHUNT",
       "shunt-package: out/shunt: already exists; remove it or choose "
       "another OUT_DIR\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Fixture f;
    f.Write(c.files);
    f.MakeDir("out");
    ProgramRun run =
        RunProgram(f, SHUNT_PACKAGE_BINARY, {"jury", c.task, "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    const bool had_package = f.Exists("out/shunt/keep");
    EXPECT_EQ(f.List("out"), had_package ? std::vector<std::string>{"shunt"}
                                         : std::vector<std::string>{});
    if (had_package) {
      EXPECT_EQ(f.List("out/shunt"), std::vector<std::string>{"keep"});
    }
  }
}

}  // namespace
