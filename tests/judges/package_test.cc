// shunt-package end to end: the demo contest exported, then taken through
// what a judge system does with a package: its programs compiled with the
// system's C++ compiler as the Kattis tools compile them, the input
// validator run on every input, the output validator on every answer and
// on every submission's output. And the sets it must refuse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/file_writes.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"
#include "tests/support/judge_run.h"
#include "tests/support/processes.h"

namespace {

using judges_test::ProgramRun;
using judges_test::RunProgram;

// Every file under dir, as paths relative to dir.
void ListTree(const std::string& dir, const std::string& prefix,
              std::vector<std::string>* out) {
  // The parts are joined without adding a slash, so dir must end in one, and prefix must be empty
  // or end in one. A directory that cannot be listed counts as empty. value_or hands the vector
  // over by value, which keeps it alive for the whole loop.
  for (const std::string& name :
       test_files::ListDir(dir + prefix).value_or(std::vector<std::string>{})) {
    // Listing the name is the test for a directory: if that gives a value the walk descends,
    // otherwise the name is taken as a file. An empty directory adds nothing to out, so the tree
    // comparisons below do not see one.
    if (test_files::ListDir(dir + prefix + name))
      ListTree(dir, prefix + name + "/", out);
    else
      out->push_back(prefix + name);
  }
}

// Every file under dir, as paths relative to dir, in byte order.
std::vector<std::string> SortedTree(const std::string& dir) {
  std::vector<std::string> files;
  ListTree(dir, "", &files);
  // Sorting whole paths is not the same as walking sorted names: a walk visits directory a before
  // file a.txt, but "a.txt" sorts before "a/b" because '.' is the byte before '/'. The expected
  // lists are in this byte order too.
  std::sort(files.begin(), files.end());
  return files;
}

// The files of the demo's package in either layout, sorted: its sample and
// ten tests, its limits, the input validator and the submissions, and
// those of the layout.
std::vector<std::string> DemoPackageFiles(
    const std::vector<std::string>& layout) {
  std::vector<std::string> want = {"data/sample/01.ans", "data/sample/01.in"};
  for (int t = 1; t <= 10; ++t) {
    // Two digits, so that test 9 is 09 and test 10 is 10, and byte order is test order.
    const std::string name =
        (t < 10 ? "data/secret/0" : "data/secret/") + std::to_string(t);
    want.push_back(name + ".ans");
    want.push_back(name + ".in");
  }
  for (const char* file : {"domjudge-problem.ini",
                           "input_validators/train_format/train_format.cpp",
                           "problem.yaml", "submissions/accepted/solver.cpp",
                           "submissions/wrong_answer/always_nem.cpp",
                           "submissions/wrong_answer/lifo_tracks.cpp",
                           "submissions/wrong_answer/two_tracks.cpp"})
    want.push_back(file);
  // The layout's own files may come in any order, since the sort below puts the whole list in the
  // order SortedTree gives.
  want.insert(want.end(), layout.begin(), layout.end());
  std::sort(want.begin(), want.end());
  return want;
}

// Compiles source into binary as the Kattis tools compile C++; the
// compiler's messages when it fails.
std::string Compile(const e2e::Fixture& f, const std::string& source,
                    const std::string& binary) {
  // An empty result means success, so callers compare with "" and a failure prints the compiler's
  // messages as the difference.
  const std::string compiler = common::FindOnPath("g++");
  // A machine without g++ fails the test with this text; it does not skip the compile step.
  if (compiler.empty()) return "no g++ on PATH";
  // The output has to be kept for the failure message below to have anything to show.
  processes::Options options;
  options.keep_output = true;
  options.timeout_seconds = 300;
  processes::Outcome run =
      processes::Run({compiler, "-g", "-O2", "-std=gnu++17", "-static",
                      f.Path(source), "-o", f.Path(binary)},
                     f.root(), options);
  if (run.status != 0)
    return "g++ failed on " + source + ":\n" + run.out + run.err;
  return "";
}

// The graded-files fixture's jury: ten tests, a 5-second limit.
const char kJury[] = SHUNT_SOURCE_DIR "/demo/fixture/jury";

// The steps build on one another: the export gives the files, the files give the binaries, and the
// binaries judge the tests. ASSERT stands where later steps would be meaningless after a failure,
// EXPECT where the test can go on and report more. Exit status 42 is the Kattis convention for
// accept, 43 for reject.
TEST(Package, TheDemoContestPassesAsAJudgeSystemUsesIt) {
  e2e::Fixture f;
  f.MakeDir("out");
  ProgramRun exported =
      RunProgram(f, SHUNT_PACKAGE_BINARY, {kJury, "SHUNT", "out"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "out/shunt: 10 tests written\n");
  EXPECT_EQ(exported.err, "");
  // The package directory is the task name in lower case, and nothing else, such as a half-written
  // directory, may be left beside it.
  EXPECT_EQ(f.List("out"), std::vector<std::string>{"shunt"});

  // The trailing slash is needed: ListTree and the reads below append names to p directly.
  const std::string p = "out/shunt/";
  std::vector<std::string> files = SortedTree(f.Path(p));
  EXPECT_EQ(files, DemoPackageFiles({".timelimit",
                                     "output_validators/shunting_check/"
                                     "shunting_check.cpp",
                                     "problem_statement/problem.en.tex",
                                     "problem_statement/problem.html"}));

  // problem.yaml: custom validation, and no key the legacy format lacks.
  const std::string yaml = f.Read(p + "problem.yaml");
  const std::set<std::string> kLegacyKeys = {
      "name",   "source",     "license",        "rights_owner",
      "limits", "validation", "validator_flags"};
  std::set<std::string> keys;
  // A small reader of top-level keys. On a last line without a line feed, find gives npos: substr
  // then takes the rest of the text, and at is set to the size to end the loop. Adding 1 to npos
  // would wrap to 0 and start over.
  for (size_t at = 0; at < yaml.size();) {
    size_t end = yaml.find('\n', at);
    std::string line = yaml.substr(at, end - at);
    at = end == std::string::npos ? yaml.size() : end + 1;
    // Indented lines are values nested under a key, such as memory under limits, and are not keys
    // of the format's top level.
    if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
    // In a line without a colon, find gives npos and the whole line becomes the key, which then
    // fails the check against the known keys.
    keys.insert(line.substr(0, line.find(':')));
    EXPECT_EQ(kLegacyKeys.count(line.substr(0, line.find(':'))), 1u) << line;
  }
  // The line feeds on both sides pin the match to one full line, so a longer key or value that
  // contains this text does not pass.
  EXPECT_NE(yaml.find("\nvalidation: custom\n"), std::string::npos) << yaml;
  EXPECT_EQ(keys.count("name"), 1u);
  // The limits: the runner's memory and output defaults in problem.yaml
  // (MiB), the task's 5 s where DOMjudge reads a time limit.
  EXPECT_NE(yaml.find("\nlimits:\n  memory: 256\n  output: 64\n"),
            std::string::npos)
      << yaml;
  // A legacy problem.yaml has no place for the limit, so it must show up in the two files checked
  // next and not here.
  EXPECT_EQ(yaml.find("time_limit"), std::string::npos) << yaml;
  EXPECT_EQ(f.Read(p + ".timelimit"), "5\n");
  EXPECT_EQ(f.Read(p + "domjudge-problem.ini"), "timelimit = 5\n");
  // The page DOMjudge shows, from the same text.
  const std::string page = f.Read(p + "problem_statement/problem.html");
  for (const char* part : {"<h1>Railway shunting</h1>", "<h2>Input</h2>",
                           "<h2>Output</h2>", "<code>NEM</code>"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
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
    // kSuffixes counts from 0, so test t takes entry t - 1. A demo file that cannot be read
    // becomes "<missing>", which makes the comparison fail with a readable reason.
    const std::string be =
        test_files::ReadFile(std::string(kJury) + "/SHUNT.be" +
                             e2e::kSuffixes[t - 1])
            .value_or("<missing>");
    EXPECT_EQ(f.Read(name + ".in"), e2e::ReplaceAll(be, "\r\n", "\n")) << t;
    // Here the answers are checked for line ends alone; whether they are right is left to the
    // output validator further down.
    EXPECT_EQ(f.Read(name + ".ans").find('\r'), std::string::npos) << t;
  }
  EXPECT_EQ(f.Read(p + "data/sample/01.in"), "3\n3 1 2\n");

  // Built with the system compiler, each from its one file.
  struct Program {
    // source is relative to the package, binary to the fixture's root.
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
  // Stops at the first program that does not compile, since the runs below need these binaries.
  for (const Program& program : programs)
    ASSERT_EQ(Compile(f, p + program.source, program.binary), "");
  const std::string input_validator = f.Path("bin/input");
  const std::string output_validator = f.Path("bin/output");

  // Path stems without an extension, the sample first: 11 in all. The loops below add .in or .ans
  // as they need.
  std::vector<std::string> tests = {p + "data/sample/01"};
  for (int t = 1; t <= 10; ++t)
    tests.push_back(p + "data/secret/" + (t < 10 ? "0" : "") +
                    std::to_string(t));
  // The feedback directory, where the output validator leaves judgemessage.txt. The runs share it,
  // so a message has to be read right after the run it belongs to.
  f.MakeDir("fb");
  for (const std::string& test : tests) {
    SCOPED_TRACE(test);
    // The input validator takes no arguments and reads the test on standard input, which is
    // RunProgram's last parameter.
    EXPECT_EQ(RunProgram(f, input_validator, {}, test + ".in").status, 42);
    // The output validator's arguments are input, jury answer and feedback directory, with the
    // team's output on standard input. Here the jury's answer plays the team's output too, so it
    // must be accepted against itself.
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
  // Several of these are the valid train "3\n1 2 3\n" with one thing changed: a value past 127 or
  // below 0, a CR, a doubled or trailing space, a leading zero or plus sign, one value too few or
  // too many, a missing or extra line feed. A change that loosens the validator's reading should
  // show up here.
  for (const std::string& bad :
       {std::string(""), std::string("3\n1 2\n"), std::string("3\n1 2 128\n"),
        std::string("3\n1 2 -1\n"), std::string("3\r\n1 2 3\r\n"),
        std::string("3\n1  2 3\n"), std::string("3\n1 2 3"),
        std::string("3\n01 2 3\n"), std::string("-1\n"),
        std::string("3\n1 2 3 \n"), std::string("3\n1 2 3\n\n"),
        std::string("3\n1 2 3 4\n"), std::string("3 \n1 2 3\n"),
        std::string("+3\n1 2 3\n"), thousand_and_one}) {
    f.Write("bad.in", bad);
    // Exactly 43, so a validator that crashes or ends with some other status does not count as
    // having refused the input.
    EXPECT_EQ(RunProgram(f, input_validator, {}, "bad.in").status, 43)
        << test_files::Escape(bad, 40);
  }
  // A train of no cars is valid, and the count line alone is then the whole input.
  f.Write("good.in", "0\n");
  EXPECT_EQ(RunProgram(f, input_validator, {}, "good.in").status, 42);

  // Every submission on every test, judged by the package's validator.
  struct Submission {
    // accepted mirrors the package directory the source came from: submissions/accepted or
    // submissions/wrong_answer.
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
      // A wrong submission has to fail by its output. If it ended with an error, a judge would
      // call it a run-time error and not a wrong answer.
      ASSERT_EQ(run.status, 0) << test;
      f.Write("team.out", run.out);
      // The feedback directory is given with a trailing slash here and without one above, so the
      // validator has to cope with both spellings.
      ProgramRun judged =
          RunProgram(f, output_validator, {test + ".in", test + ".ans", "fb/"},
                     "team.out");
      // A status other than 42 or 43 is a failure of the validator itself, not a verdict on the
      // submission.
      ASSERT_TRUE(judged.status == 42 || judged.status == 43)
          << test << ": " << judged.status << " " << judged.err;
      if (s.accepted) {
        EXPECT_EQ(judged.status, 42)
            << test << ": " << f.Read("fb/judgemessage.txt");
      }
      // The comparison adds 1 for a rejection and 0 otherwise.
      rejected += judged.status == 43;
    }
    // One rejection among the 11 tests is enough. A wrong submission may well pass some:
    // always_nem, for one, is right wherever the answer is NEM.
    if (!s.accepted) {
      EXPECT_GT(rejected, 0);
    }
  }

  // The package's validator is shunt-kattis, byte for byte, on the table.
  int i = 0;
  for (const judges_test::AnswerCase& c : judges_test::AnswerTable()) {
    SCOPED_TRACE(c.name);
    // Numbered directories keep the cases' files apart, so no case can pick up what an earlier one
    // left.
    const std::string dir = "table" + std::to_string(i++);
    judges_test::LayOut(f, dir, c);
    // One feedback directory for each program, so that the messages read below can only be those
    // of the package's validator.
    f.MakeDir(dir + "/fb1");
    f.MakeDir(dir + "/fb2");
    ProgramRun ours =
        RunProgram(f, SHUNT_KATTIS_BINARY,
                   {dir + "/in", dir + "/ans", dir + "/fb1"}, dir + "/out");
    ProgramRun theirs =
        RunProgram(f, output_validator,
                   {dir + "/in", dir + "/ans", dir + "/fb2"}, dir + "/out");
    // The two programs are held together by their exit status; the messages of the package's
    // validator are compared with the text in the table.
    EXPECT_EQ(theirs.status, ours.status);
    EXPECT_EQ(f.Read(dir + "/fb2/judgemessage.txt"), c.message + "\n");
    EXPECT_EQ(f.Read(dir + "/fb2/teammessage.txt"), c.message + "\n");
  }
}

// A name the 2023-07 layout allows: files and directories.
bool CurrentFileName(const std::string& name) {
  // 2 to 255 characters with a letter or digit at both ends. "problem.yaml" passes; ".timelimit",
  // which the legacy layout has, fails on its leading dot.
  static const std::regex kFile(
      "^[a-zA-Z0-9][a-zA-Z0-9_.-]{0,253}[a-zA-Z0-9]$");
  return std::regex_match(name, kFile);
}
bool CurrentDirectoryName(const std::string& name) {
  // Unlike a file name, a directory name may be a single character, because the group is optional,
  // and may not contain a dot.
  static const std::regex kDir(
      "^[a-zA-Z0-9]([a-zA-Z0-9_-]{0,253}[a-zA-Z0-9])?$");
  return std::regex_match(name, kDir);
}

// The demo's package in the legacy layout in legacy/, to compare another
// format's with, and an empty out/ for that one; the export's exit status.
int ExportLegacyBesideOut(e2e::Fixture& f) {
  // Both directories must exist before an export is sent into them. The status is returned for the
  // caller to assert on, since gtest's ASSERT macros work only in functions that return void.
  f.MakeDir("legacy");
  f.MakeDir("out");
  return RunProgram(f, SHUNT_PACKAGE_BINARY, {kJury, "SHUNT", "legacy"}).status;
}

// Besides checking the new layout by itself, this test uses the legacy package as the reference:
// what the two layouts share must be the same bytes, wherever the file has moved to.
TEST(Package, CurrentLayoutHoldsWhatItsFormatRequires) {
  e2e::Fixture f;
  ASSERT_EQ(ExportLegacyBesideOut(f), 0);
  ProgramRun exported = RunProgram(
      f, SHUNT_PACKAGE_BINARY, {"--format", "2023-07", kJury, "SHUNT", "out"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "out/shunt: 10 tests written\n");
  EXPECT_EQ(exported.err, "");

  const std::string p = "out/shunt/";
  std::vector<std::string> files = SortedTree(f.Path(p));
  // One output validator, the directory output_validator/ itself; the
  // statement in statement/, and as HTML at the root where DOMjudge's
  // importer looks.
  EXPECT_EQ(files,
            DemoPackageFiles({"output_validator/shunting_check.cpp",
                              "problem.html", "statement/problem.en.html",
                              "statement/problem.en.tex"}));

  // problem.yaml: the required problem_format_version, name and uuid, the
  // limits under their names there, no validation key (a custom validator
  // is there by being in output_validator/).
  const std::string yaml = f.Read(p + "problem.yaml");
  // The pattern has to match the whole file, so an extra or reordered key fails. The uuid is its
  // one free part: 8 at the start of the third group is the version for custom-made UUIDs, and 8,
  // 9, a or b at the start of the fourth is the standard variant. A random version 4 uuid would
  // not match.
  static const std::regex kYaml(
      "# Written by shunt-package from the task SHUNT \\(10 tests\\)\\.\n"
      "problem_format_version: 2023-07-draft\n"
      "name: Railway shunting\n"
      "uuid: [0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
      "[0-9a-f]{12}\n"
      "limits:\n  time_limit: 5\n  memory: 256\n  output: 64\n");
  EXPECT_TRUE(std::regex_match(yaml, kYaml)) << yaml;
  EXPECT_EQ(yaml.find("validation"), std::string::npos);
  EXPECT_EQ(f.Read(p + "domjudge-problem.ini"), "timelimit = 5\n");

  // The same task and tests, the same uuid; another test set, another.
  f.MakeDir("again");
  ASSERT_EQ(RunProgram(f, SHUNT_PACKAGE_BINARY,
                       {"--format", "2023-07", kJury, "SHUNT", "again"})
                .status,
            0);
  // Comparing the whole file covers the uuid, which therefore cannot depend on the time, on chance
  // or on the output directory.
  EXPECT_EQ(f.Read("again/shunt/problem.yaml"), yaml);
  // A set with the same task name and time limit but one tiny test, so that the test data is what
  // tells it from the demo.
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 1));
  f.Write("jury/SHUNT.be1", "1\r\n1\r\n");
  f.Write("jury/SHUNT.ki1", "B1\r\nK1\r\n");
  f.MakeDir("other");
  ASSERT_EQ(RunProgram(f, SHUNT_PACKAGE_BINARY,
                       {"--format", "2023-07", "jury", "SHUNT", "other"})
                .status,
            0);
  const std::string other = f.Read("other/shunt/problem.yaml");
  // 42 characters are "uuid: " (6) and the uuid itself (36). If the key were absent, find would
  // give npos and substr would throw, which fails the test as well.
  EXPECT_NE(other.substr(other.find("uuid:"), 42),
            yaml.substr(yaml.find("uuid:"), 42));

  // The statement: LaTeX body and its page; the tests, validators and
  // submissions byte for byte the legacy package's.
  EXPECT_EQ(f.Read(p + "statement/problem.en.tex"),
            f.Read("legacy/shunt/problem_statement/problem.en.tex"));
  // The same page is wanted twice, here in statement/ and below at the root, and both copies are
  // compared with the one legacy page.
  EXPECT_EQ(f.Read(p + "statement/problem.en.html"),
            f.Read("legacy/shunt/problem_statement/problem.html"));
  EXPECT_EQ(f.Read(p + "problem.html"),
            f.Read("legacy/shunt/problem_statement/problem.html"));
  EXPECT_EQ(f.Read(p + "output_validator/shunting_check.cpp"),
            f.Read("legacy/shunt/output_validators/shunting_check/"
                   "shunting_check.cpp"));
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // Names the format allows, text in UTF-8 with LF line ends, each
    // non-empty file ending with one.
    size_t at = 0;
    // Walks the directories of the path and leaves at on the file name. For
    // "statement/problem.en.tex" the slash is at 9, so "statement" is checked as a directory, at
    // becomes 10, and "problem.en.tex" is checked as a file below.
    for (size_t slash; (slash = file.find('/', at)) != std::string::npos;
         at = slash + 1)
      EXPECT_TRUE(CurrentDirectoryName(file.substr(at, slash - at)));
    EXPECT_TRUE(CurrentFileName(file.substr(at)));
    const std::string text = f.Read(p + file);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Catches the files whose path is the same in both layouts, such as the tests and submissions;
    // those that moved were compared one by one above. problem.yaml is left out because its keys
    // differ between the formats.
    if (f.Exists("legacy/shunt/" + file) && file != "problem.yaml") {
      EXPECT_EQ(text, f.Read("legacy/shunt/" + file));
    }
  }
}

// The CMS export is checked against the legacy package for its test data, against the built
// shunt-cms for its checker, and against fixed text for its task.yaml. A second, smaller task then
// shows what changes when tests are worth different values.
TEST(Package, CmsTaskInTheLayoutItsLoaderReads) {
  e2e::Fixture f;
  ASSERT_EQ(ExportLegacyBesideOut(f), 0);
  ProgramRun exported =
      RunProgram(f, SHUNT_PACKAGE_BINARY, {"--cms", kJury, "SHUNT", "out"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "out/shunt: 10 tests written\n");
  // Read from the build, to compare with the copy in the package further down.
  const std::string checker =
      test_files::ReadFile(SHUNT_CMS_BINARY).value_or("");
  // A dynamically linked shunt-cms (a sanitizer build) is copied with a
  // warning.
  const bool dynamic =
      checker.find("ld-linux") != std::string::npos &&
      exported.err.find("linked dynamically") != std::string::npos;
  // For a static checker standard error must be empty. For a dynamic one that was warned about,
  // both sides are false and the comparison holds.
  EXPECT_EQ(exported.err.empty(), !dynamic) << exported.err;

  const std::string p = "out/shunt/";
  std::vector<std::string> files = SortedTree(f.Path(p));
  std::vector<std::string> want = {"check/checker", "statement/statement.pdf",
                                   "task.yaml"};
  // CMS counts its tests from 0 and without padding, input0.txt to input9.txt. The list has no
  // entry for the sample.
  for (int i = 0; i < 10; ++i) {
    want.push_back("input/input" + std::to_string(i) + ".txt");
    want.push_back("output/output" + std::to_string(i) + ".txt");
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(files, want);
  // Compared in full, comments included, so a change to the exporter's wording has to be made here
  // too. Score type Sum with parameter 1 gives one point for each test solved.
  EXPECT_EQ(f.Read(p + "task.yaml"),
            "# Written by shunt-package from the task SHUNT (10 tests):\n"
            "# CMS's Batch task type, standard input and output, checked by\n"
            "# check/checker (shunt-cms).\n"
            "# Test i is input/input<i-1>.txt; each scores its verseny.dat "
            "value.\n"
            "name: shunt\ntitle: \"Railway shunting\"\nprimary_language: en\n"
            "time_limit: 5\nmemory_limit: 256\ninfile: \"\"\noutfile: \"\"\n"
            "token_mode: disabled\nn_input: 10\nscore_type: Sum\n"
            "score_type_parameters: 1\n");
  // Shifts the numbering by one: test 1 is input0.txt here and 01.in in the legacy package, test
  // 10 is input9.txt and 10.in.
  for (int t = 1; t <= 10; ++t) {
    const std::string i = std::to_string(t - 1);
    const std::string legacy = "legacy/shunt/data/secret/" +
                               std::string(t < 10 ? "0" : "") +
                               std::to_string(t);
    EXPECT_EQ(f.Read(p + "input/input" + i + ".txt"), f.Read(legacy + ".in"));
    EXPECT_EQ(f.Read(p + "output/output" + i + ".txt"),
              f.Read(legacy + ".ans"));
  }
  EXPECT_EQ(f.Read(p + "check/checker"), checker);
  struct stat st;
  ASSERT_EQ(stat(f.Path(p + "check/checker").c_str(), &st), 0);
  // 0100 is the owner's execute bit. The checker is run as a program, so a copy with the right
  // bytes but without this bit would be of no use.
  EXPECT_EQ(st.st_mode & 0100, 0100u);
  const std::string pdf = f.Read(p + "statement/statement.pdf");
  // rfind with position 0 can match at the very start alone, so this asks whether the file begins
  // with the PDF header.
  EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  // Tj is the PDF operator that shows a string. Finding the title in plain text relies on the
  // page's content being written uncompressed.
  EXPECT_NE(pdf.find("(Railway shunting) Tj T*"), std::string::npos);

  // Values that differ: one group of one test for each, worth its value.
  f.Write("jury/verseny.dat",
          "1\r\nSHUNT\r\n2.5\r\n3\r\n2\r\n1 2 3\r\n"
          "4 5 6\r\n");
  // The same one-car test three times, since the values are what matters here and not the trains.
  for (int t = 1; t <= 3; ++t) {
    f.Write("jury/SHUNT.be" + std::to_string(t), "1\r\n1\r\n");
    f.Write("jury/SHUNT.ki" + std::to_string(t), "B1\r\nK1\r\n");
  }
  f.MakeDir("valued");
  ASSERT_EQ(RunProgram(f, SHUNT_PACKAGE_BINARY,
                       {"--cms", "--memory", "64", "jury", "SHUNT", "valued"})
                .status,
            0);
  const std::string yaml = f.Read("valued/shunt/task.yaml");
  EXPECT_NE(yaml.find("\ntime_limit: 2.5\nmemory_limit: 64\n"),
            std::string::npos)
      << yaml;
  // A GroupMin parameter is a pair of points and number of tests, so [2, 1] is a group worth 2
  // points that holds one test. Sum could not express this, as it has one value for all tests.
  EXPECT_NE(yaml.find("\nn_input: 3\nscore_type: GroupMin\n"
                      "score_type_parameters:\n  - [1, 1]\n  - [2, 1]\n"
                      "  - [3, 1]\n"),
            std::string::npos)
      << yaml;
}

TEST(Package, OptionsAndWrongCalls) {
  e2e::Fixture f;
  f.MakeDir("out");
  // Options stand before, between and after the positional arguments here, so the order they come
  // in must not matter.
  ProgramRun run = RunProgram(
      f, SHUNT_PACKAGE_BINARY,
      {kJury, "--memory", "512", "SHUNT", "--output-limit", "16", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(f.Read("out/shunt/problem.yaml")
                .find("\nlimits:\n  memory: 512\n  output: 16\n"),
            std::string::npos);
  // The calls that must be turned down as wrong usage: values out of range or not a whole number,
  // options that exclude each other or do not exist, a value missing at the end, and an argument
  // too few.
  struct {
    std::vector<std::string> args;
    // The start of standard error. The usage text comes after it, or is itself the first line when
    // arguments are missing.
    std::string first_line;
  } wrong[] = {
      {{"--format", "2024-01", kJury, "SHUNT", "out"},
       "shunt-package: --format 2024-01: the layouts are legacy and 2023-07\n"},
      {{"--memory", "0", kJury, "SHUNT", "out"},
       "shunt-package: --memory 0: give a whole number of MiB from 1 to "
       "1048576\n"},
      {{"--output-limit", "8M", kJury, "SHUNT", "out"},
       "shunt-package: --output-limit 8M: give a whole number of MiB from 1 "
       "to 1048576\n"},
      {{"--cms", "--format", "legacy", kJury, "SHUNT", "out"},
       "shunt-package: --cms and --format: a package is one or the other\n"},
      {{"--zip", kJury, "SHUNT", "out"},
       "shunt-package: --zip: not an option here, or its value is missing\n"},
      {{kJury, "SHUNT", "out", "--memory"},
       "shunt-package: --memory: not an option here, or its value is "
       "missing\n"},
      {{kJury, "SHUNT"},
       "usage: shunt-package [options] JURY_DIR TASK "
       "OUT_DIR\n"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.first_line);
    ProgramRun call = RunProgram(f, SHUNT_PACKAGE_BINARY, w.args);
    // 2 is for a wrong call; a task that cannot be exported gives 1, as the tests below expect.
    EXPECT_EQ(call.status, 2);
    EXPECT_EQ(call.out, "");
    // Compares just the beginning, so the rest of the usage text can change without touching this
    // table.
    EXPECT_EQ(call.err.substr(0, w.first_line.size()), w.first_line);
    EXPECT_NE(call.err.find("usage: shunt-package"), std::string::npos);
  }
  // out/shunt from the first export was there during these calls, yet they ended with 2 and not
  // with the refusal of an existing package: the arguments are looked at first.
  EXPECT_EQ(f.List("out"), std::vector<std::string>{"shunt"});
}

// The package appears as an ordinary new directory would: 0777 less the
// caller's umask, whatever mkdtemp gave the directory it was written in.
TEST(Package, ExportedDirectoryModeFollowsTheUmask) {
  // The masks give 0755, 0750, 0700 and 0775. mkdtemp makes its directory 0700, so the mask 077
  // would pass even with that mode left as it was; the other three would not.
  for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    e2e::Fixture f;
    f.MakeDir("out");
    // The umask belongs to the whole process and is inherited by the program run next. It is set
    // after the fixture is made, so the fixture's own directories are not affected.
    const mode_t old = umask(mask);
    ProgramRun run =
        RunProgram(f, SHUNT_PACKAGE_BINARY, {kJury, "SHUNT", "out"});
    // Put back before the ASSERT, which would leave the function on a failure and carry the
    // changed mask into the tests that follow.
    umask(old);
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat st;
    ASSERT_EQ(stat(f.Path("out/shunt").c_str(), &st), 0);
    // 07777 drops the file type from st_mode and keeps the permission bits together with setuid,
    // setgid and sticky, so an unexpected special bit fails too.
    EXPECT_EQ(st.st_mode & 07777, 0777 & ~mask);
    // A directory deep inside the package must follow the mask as well, not just the top one.
    ASSERT_EQ(stat(f.Path("out/shunt/data/secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777 & ~mask);
  }
}

// A task graded by shunt-compare (its flag file SUM.cmp, or its grading
// program a link to shunt-compare): default validation with the task's
// flags, the jury's answers, an accepted submission that gives them back.
TEST(Package, CompareTaskExportsDefaultValidationWithItsFlags) {
  e2e::Fixture f;
  // The second test holds what a careless conversion would lose: a fraction, a trailing space, a
  // last line that is no number, and a 0x1A byte after the last line end.
  f.Write({{"jury/verseny.dat", "1\r\nSUM\r\n2\r\n2\r\n1\r\n1 3\r\n"},
           {"jury/SUM.be1", "2\r\n1 2\r\n"},
           {"jury/SUM.ki1", "3\r\n"},
           {"jury/SUM.be2", "3\r\n1.5 2 3\r\n\x1A"},
           {"jury/SUM.ki2", "6.5 \r\nEnd\r\n"},
           {"jury/SUM.cmp", "float_tolerance 1e-6\r\ncase_sensitive\r\n"}});
  f.MakeDir("legacy");
  f.MakeDir("current");
  ProgramRun run =
      RunProgram(f, SHUNT_PACKAGE_BINARY, {"jury", "SUM", "legacy"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "legacy/sum: 2 tests written\n");
  EXPECT_EQ(run.err, "");
  run = RunProgram(f, SHUNT_PACKAGE_BINARY,
                   {"--format", "2023-07", "jury", "SUM", "current"});
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> files = SortedTree(f.Path("legacy/sum/"));
  // Default validation means there is no output_validators directory in this list, while an input
  // validator is still supplied.
  EXPECT_EQ(files, (std::vector<std::string>{
                       ".timelimit", "data/sample/01.ans", "data/sample/01.in",
                       "data/secret/01.ans", "data/secret/01.in",
                       "data/secret/02.ans", "data/secret/02.in",
                       "domjudge-problem.ini", "input_validators/text/text.cpp",
                       "problem.yaml", "problem_statement/problem.en.tex",
                       "problem_statement/problem.html",
                       "submissions/accepted/expected_outputs.cpp"}));
  // The two lines of SUM.cmp become one quoted string, joined by a space.
  EXPECT_EQ(f.Read("legacy/sum/problem.yaml"),
            "# Written by shunt-package from the task SUM (2 tests), graded by "
            "shunt-compare.\n"
            "# The grading directory allows 2 s a run: DOMjudge reads it from "
            ".timelimit\n"
            "# and domjudge-problem.ini; the Kattis tools derive their own.\n"
            "name: SUM\nvalidation: default\n"
            "validator_flags: \"float_tolerance 1e-6 case_sensitive\"\n"
            "limits:\n  memory: 256\n  output: 64\n");
  EXPECT_EQ(f.Read("legacy/sum/.timelimit"), "2\n");
  // CR LF as the LF it stands for, every other byte (0x1A too) kept.
  EXPECT_EQ(f.Read("legacy/sum/data/secret/02.in"), "3\n1.5 2 3\n\x1A");
  EXPECT_EQ(f.Read("legacy/sum/data/secret/02.ans"), "6.5 \nEnd\n");
  const std::string tex = f.Read("legacy/sum/problem_statement/problem.en.tex");
  EXPECT_NE(tex.find("\\problemname{SUM}"), std::string::npos);
  // The statement spells the tolerance out, so 1e-6 from the flag file has to appear as 0.000001,
  // both as a distance and as a share of the number's size.
  EXPECT_NE(tex.find("letter case counting. Where the jury's token is a "
                     "number, the answer's must be a number within 0.000001 "
                     "of it, or 0.000001 times its size."),
            std::string::npos)
      << tex;

  // The current layout: the flags for every test group, no validation key.
  files = SortedTree(f.Path("current/sum/"));
  EXPECT_EQ(files, (std::vector<std::string>{
                       "data/sample/01.ans", "data/sample/01.in",
                       "data/sample/test_group.yaml", "data/secret/01.ans",
                       "data/secret/01.in", "data/secret/02.ans",
                       "data/secret/02.in", "data/secret/test_group.yaml",
                       "domjudge-problem.ini", "input_validators/text/text.cpp",
                       "problem.html", "problem.yaml",
                       "statement/problem.en.html", "statement/problem.en.tex",
                       "submissions/accepted/expected_outputs.cpp"}));
  // Here the flags are a list with an item for each word, where the legacy layout has one string.
  for (const char* group : {"sample", "secret"})
    EXPECT_EQ(
        f.Read(std::string("current/sum/data/") + group + "/test_group.yaml"),
        "output_validator_args: [\"float_tolerance\", \"1e-6\", "
        "\"case_sensitive\"]\n");
  const std::string yaml = f.Read("current/sum/problem.yaml");
  EXPECT_EQ(yaml.find("validation"), std::string::npos) << yaml;
  EXPECT_NE(yaml.find("\nname: SUM\n"), std::string::npos);
  EXPECT_NE(yaml.find("\n  time_limit: 2\n"), std::string::npos);

  // The accepted submission gives each test's answer back; the input
  // validator takes every input and refuses a CR.
  f.MakeDir("bin");
  ASSERT_EQ(Compile(f, "legacy/sum/submissions/accepted/expected_outputs.cpp",
                    "bin/answers"),
            "");
  ASSERT_EQ(
      Compile(f, "legacy/sum/input_validators/text/text.cpp", "bin/validator"),
      "");
  for (const char* test : {"01", "02"}) {
    const std::string base = std::string("legacy/sum/data/secret/") + test;
    // The program is given the input alone, so it has to tell from that which test it is facing.
    // The comparison is exact, down to the space after 6.5 in the second answer.
    ProgramRun answer = RunProgram(f, f.Path("bin/answers"), {}, base + ".in");
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.out, f.Read(base + ".ans"));
    EXPECT_EQ(RunProgram(f, f.Path("bin/validator"), {}, base + ".in").status,
              42);
  }
  f.Write("cr.in", "1\r\n");
  EXPECT_EQ(RunProgram(f, f.Path("bin/validator"), {}, "cr.in").status, 43);

  // No flag file, but the task's grading program is shunt-compare: default
  // validation, no flags.
  f.Write({{"jury2/verseny.dat", "1\r\nPROD\r\n1\r\n1\r\n1\r\n1\r\n"},
           {"jury2/PROD.be1", "2 3\r\n"},
           {"jury2/PROD.ki1", "6\r\n"}});
  // The link bears the task's name, with no extension, in the jury directory; that is what marks
  // PROD as graded by shunt-compare.
  f.Symlink(SHUNT_COMPARE_BINARY, "jury2/PROD");
  f.MakeDir("linked");
  run = RunProgram(f, SHUNT_PACKAGE_BINARY, {"jury2", "PROD", "linked"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string plain = f.Read("linked/prod/problem.yaml");
  // limits follows validation directly, which leaves no room for a validator_flags line between
  // them.
  EXPECT_NE(plain.find("\nvalidation: default\nlimits:\n"), std::string::npos)
      << plain;
  EXPECT_FALSE(f.Exists("linked/prod/output_validators"));

  // CMS has no checker of these rules; a flag file that does not read is
  // the jury's to fix. Nothing is written either way.
  f.MakeDir("cms");
  run = RunProgram(f, SHUNT_PACKAGE_BINARY, {"--cms", "jury", "SUM", "cms"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "shunt-package: jury/SUM: graded by shunt-compare, whose "
            "comparison CMS has no checker for; export the task as a Kattis "
            "package instead\n");
  // The refusal has to come before anything is left in the output directory, not even an empty
  // package directory.
  EXPECT_EQ(f.List("cms"), std::vector<std::string>{});
  // Overwrites the good flag file, so this must stay after the exports of SUM that need it.
  f.Write("jury/SUM.cmp", "float_tolerance x\r\n");
  f.MakeDir("bad");
  run = RunProgram(f, SHUNT_PACKAGE_BINARY, {"jury", "SUM", "bad"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("SUM.cmp"), std::string::npos) << run.err;
  EXPECT_EQ(f.List("bad"), std::vector<std::string>{});
}

TEST(Package, RefusesASetItCannotCarryOverAndWritesNothing) {
  // Each case is a jury directory, a task name and the exact messages wanted. In the case with
  // every fault, the name given is "shunt" and the list has SHUNT, so the lookup ignores letter
  // case; the value 200 is read as a signed byte, 200 - 256 = -56; and the faults of tests 1 to 5
  // are reported in one run.
  struct {
    const char* name;
    // Empty for the name "../x": with no task list there at all, the message is still about the
    // name, so the name is checked before the list is read.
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
    // A new fixture for each case, so that files of an earlier one cannot hide a fault.
    e2e::Fixture f;
    f.Write(c.files);
    f.MakeDir("out");
    ProgramRun run =
        RunProgram(f, SHUNT_PACKAGE_BINARY, {"jury", c.task, "out"});
    // 1 says that the call was well formed but the set cannot be exported.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Compared in full, unlike the wrong calls above, so no usage text and no further message may
    // follow.
    EXPECT_EQ(run.err, c.err);
    // True for the last case alone, whose files put out/shunt/keep there before the run.
    const bool had_package = f.Exists("out/shunt/keep");
    EXPECT_EQ(f.List("out"), had_package ? std::vector<std::string>{"shunt"}
                                         : std::vector<std::string>{});
    if (had_package) {
      // The directory that was already there must hold what it held before: nothing added to it
      // and keep not removed.
      EXPECT_EQ(f.List("out/shunt"), std::vector<std::string>{"keep"});
    }
  }
}

}  // namespace
