// The exported packages taken by their real consumers' own code: the
// Kattis package verifier (problemtools) on the legacy layout, DOMjudge's
// problem importer as it reads a package (followed step by step in
// domjudge_import.py, there being no PHP here) on both Kattis layouts, and
// CMS's task loader and score types on the CMS task, whose scores must be
// the collector's. The consumers' files come from ../shared/tools beside
// the source tree; a test skips, saying what is missing, where they or the
// Python modules they need are absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "grading/code_page.h"
#include "standings/contest.h"
#include "standings/result_parser.h"
#include "standings/scoring.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"
#include "tests/support/judge_run.h"

namespace {

using judges_test::ProgramRun;
using judges_test::RunProgram;

// Beside the source tree; SHUNT_JUDGE_TOOLS names another place (a work
// tree elsewhere, a copy).
const std::string kTools = [] {
  const char* given = std::getenv("SHUNT_JUDGE_TOOLS");
  return given != nullptr && *given != '\0'
             ? std::string(given)
             : std::string(SHUNT_SOURCE_DIR "/../shared/tools");
}();
const std::string kPython = "/usr/bin/python3";
const std::string kScripts = SHUNT_SOURCE_DIR "/tests/judges";

bool Exists(const std::string& path) {
  return test_files::ReadFile(path).has_value() ||
         test_files::ListDir(path).has_value();
}

// Empty when Debian's python3 has every module, else what is missing.
std::string MissingPython(const e2e::Fixture& f,
                          const std::vector<std::string>& modules) {
  if (!Exists(kPython)) return kPython + " (Debian: python3)";
  std::string missing;
  for (const std::string& module : modules) {
    ProgramRun run = RunProgram(f, kPython, {"-c", "import " + module});
    if (run.status != 0) missing += (missing.empty() ? "" : ", ") + module;
  }
  return missing.empty() ? "" : "Python modules " + missing;
}

const std::string kProblemtools = kTools + "/problemtools-v1.20231016";

// Empty when the Kattis verifier can run here, else why not.
std::string WhyNoProblemtools(const e2e::Fixture& f) {
  if (!Exists(kProblemtools + "/bin/verifyproblem.sh"))
    return kProblemtools + " is missing: the Kattis verifier is not here";
  const std::string missing =
      MissingPython(f, {"yaml", "plasTeX", "pkg_resources"});
  if (!missing.empty()) return "problemtools needs " + missing;
  if (!Exists("/usr/bin/make") || !Exists("/usr/bin/g++"))
    return "problemtools needs make and g++";
  return "";
}

// A jury directory of three tests worth 1, 2 and 2, a 1-second limit:
// a train to shunt, one that cannot be shunted, one already in order.
void WriteJury(e2e::Fixture& f) {
  f.Write({{"jury/verseny.dat", "1\r\nSHUNT\r\n1\r\n3\r\n1\r\n1 2 2\r\n"},
           {"jury/SHUNT.be1", "3\r\n3 1 2\r\n"},
           {"jury/SHUNT.ki1", "B1\r\nB2\r\nK2\r\nB3\r\nK3\r\nK1\r\n"},
           {"jury/SHUNT.be2", "4\r\n4 3 2 1\r\n"},
           {"jury/SHUNT.ki2", "NEM\r\n"},
           {"jury/SHUNT.be3", "2\r\n1 2\r\n"},
           {"jury/SHUNT.ki3", "B1\r\nK1\r\nB1\r\nK1\r\n"}});
}

ProgramRun Export(e2e::Fixture& f, const std::vector<std::string>& options,
                  const std::string& out) {
  f.MakeDir(out);
  std::vector<std::string> args = options;
  args.insert(args.end(), {"jury", "SHUNT", out});
  return RunProgram(f, SHUNT_PACKAGE_BINARY, args);
}

TEST(Consumers, ProblemtoolsVerifiesTheLegacyPackage) {
  e2e::Fixture f;
  const std::string absent = WhyNoProblemtools(f);
  if (!absent.empty()) GTEST_SKIP() << absent;
  // It builds its support programs in place, so it runs from a copy.
  ASSERT_EQ(RunProgram(f, "/bin/cp", {"-r", kProblemtools, "pt"}).status, 0);
  // The demo's tests, on which every wrong submission fails somewhere.
  f.MakeDir("out");
  ASSERT_EQ(RunProgram(f, SHUNT_PACKAGE_BINARY,
                       {SHUNT_SOURCE_DIR "/demo/fixture/jury", "SHUNT", "out"})
                .status,
            0);

  // Its statement check runs pdflatex with problemtools' class, which needs
  // TeX packages beyond texlive-latex-base; without them it checks the rest,
  // and the statement through its HTML conversion (plasTeX) alone.
  bool latex = Exists("/usr/bin/pdflatex") && Exists("/usr/bin/kpsewhich");
  for (const char* file :
       {"listingsutf8.sty", "subfigure.sty", "wrapfig.sty", "xstring.sty",
        "pgffor.sty", "ptmr8t.tfm", "ot2enc.def"}) {
    if (!latex) break;
    latex = RunProgram(f, "/usr/bin/kpsewhich", {file}).status == 0;
  }
  std::vector<std::string> args = {"pt/bin/verifyproblem.sh", "out/shunt"};
  if (!latex) {
    args.insert(args.end(), {"-p", "config", "validators", "graders",
                             "generators", "data", "submissions"});
    std::printf(
        "[   NOTE   ] no full LaTeX for problemtools' class (Debian: "
        "texlive-latex-extra, texlive-fonts-recommended, "
        "texlive-lang-cyrillic): the statement is checked by problem2html "
        "only\n");
  }
  ProgramRun verified = RunProgram(f, "/usr/bin/env", [&] {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "bash"};
    env.insert(env.end(), args.begin(), args.end());
    return env;
  }());
  const std::string log = verified.out + verified.err;
  EXPECT_EQ(verified.status, 0) << log;
  EXPECT_NE(log.find("shunt tested: 0 errors"), std::string::npos) << log;
  for (const char* judged : {"AC submission solver.cpp (C++) OK: AC",
                             "WA submission always_nem.cpp (C++) OK: WA",
                             "WA submission lifo_tracks.cpp (C++) OK: WA",
                             "WA submission two_tracks.cpp (C++) OK: WA"})
    EXPECT_NE(log.find(judged), std::string::npos) << judged << "\n" << log;
  if (!latex) {
    ProgramRun html = RunProgram(
        f, "/usr/bin/env",
        {"PATH=/usr/bin:/bin", "PYTHONPATH=" + f.Path("pt"), kPython, "-m",
         "problemtools.problem2html", "-q", "-m", "-d", "html", "out/shunt"});
    EXPECT_EQ(html.status, 0) << html.out << html.err;
    const std::string page = f.Read("html/index.html");
    for (const char* part : {"Railway shunting", "NEM", "B1"})
      EXPECT_NE(page.find(part), std::string::npos) << part;
  }
}

// A task graded by shunt-compare: the verifier passes its package, and
// the verifier's own default validator, given the task's flags, agrees
// with shunt-compare on every answer of a table, each answer stored as the
// runner stores it for shunt-compare (CR LF) and as a Linux program wrote
// it for the validator (LF).
TEST(Consumers, ProblemtoolsDefaultValidatorAgreesWithShuntCompare) {
  e2e::Fixture f;
  const std::string absent = WhyNoProblemtools(f);
  if (!absent.empty()) GTEST_SKIP() << absent;
  ASSERT_EQ(RunProgram(f, "/bin/cp", {"-r", kProblemtools, "pt"}).status, 0);
  ProgramRun made = RunProgram(f, "/usr/bin/make",
                               {"-s", "-C", "pt/support/default_validator"});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  const std::string validator = f.Path(
      "pt/support/default_validator/"
      "default_validator");

  f.Write({{"jury/verseny.dat", "1\r\nSUM\r\n1\r\n2\r\n1\r\n1 1\r\n"},
           {"jury/SUM.be1", "2\r\n1 2\r\n"},
           {"jury/SUM.ki1", "3\r\n"},
           {"jury/SUM.be2", "3\r\n1.5 2 3\r\n"},
           {"jury/SUM.ki2", "6.5\r\n"},
           {"jury/SUM.cmp", "float_tolerance 1e-6\r\n"}});
  f.MakeDir("out");
  ASSERT_EQ(RunProgram(f, SHUNT_PACKAGE_BINARY, {"jury", "SUM", "out"}).status,
            0);
  ProgramRun verified = RunProgram(
      f, "/usr/bin/env",
      {"PATH=/usr/bin:/bin", "bash", "pt/bin/verifyproblem.sh", "out/sum", "-p",
       "config", "validators", "graders", "generators", "data", "submissions"});
  const std::string log = verified.out + verified.err;
  EXPECT_EQ(verified.status, 0) << log;
  EXPECT_NE(log.find("sum tested: 0 errors"), std::string::npos) << log;
  EXPECT_NE(log.find("AC submission expected_outputs.cpp (C++) OK: AC"),
            std::string::npos)
      << log;

  struct {
    std::string flags, answer, output;
  } cases[] = {
      {"", "Yes\n", "yes\n"},
      {"", "1 2\n", "1   2\n\n"},
      {"", "1 2\n", "1 2 3\n"},
      {"", "1 2\n", "1\n"},
      {"", "abc\n", "abd\n"},
      {"", "3\n", "3.0\n"},
      {"", "3\n", ""},
      {"case_sensitive", "Yes\n", "yes\n"},
      {"case_sensitive", "Yes\n", "Yes\n"},
      {"space_change_sensitive", "1 2\n", "1  2\n"},
      {"space_change_sensitive", "1 2\n", "1 2\n"},
      {"space_change_sensitive", "1 2\n", "1 2\n\n"},
      {"float_tolerance 1e-6", "6.5\n", "6.5000001\n"},
      {"float_tolerance 1e-6", "6.5\n", "6.6\n"},
      {"float_tolerance 1e-6", "6.5\n", "abc\n"},
      {"float_tolerance 1e-6", "2\n", "2.0000000001\n"},
      {"float_relative_tolerance 0.01", "100\n", "100.9\n"},
      {"float_relative_tolerance 0.01", "100\n", "102\n"},
      {"float_absolute_tolerance 0.5", "x 1\n", "X 1.4\n"},
      {"float_absolute_tolerance 0.5", "x 1\n", "x 1.6\n"},
  };
  f.Write("cont/T.exe", "");
  f.Write("cont/T.st1", e2e::TimeFile(1));
  f.Write("j/verseny.dat", "1\r\nT\r\n1\r\n1\r\n1\r\n1\r\n");
  f.Write("j/T.be1", "0\r\n");
  f.Symlink(SHUNT_COMPARE_BINARY, "j/T");
  f.MakeDir("fb");
  f.Write("in", "0\n");
  int agreed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags + " | " + test_files::Escape(c.answer) + " | " +
                 test_files::Escape(c.output));
    f.Write("ans", c.answer);
    f.Write("team", c.output);
    std::vector<std::string> args = {"in", "ans", "fb/"};
    for (size_t at = 0; at < c.flags.size();) {
      size_t end = c.flags.find(' ', at);
      if (end == std::string::npos) end = c.flags.size();
      args.push_back(c.flags.substr(at, end - at));
      at = end + 1;
    }
    ProgramRun kattis = RunProgram(f, validator, args, "team");
    ASSERT_TRUE(kattis.status == 42 || kattis.status == 43)
        << kattis.status << kattis.err;

    f.Write("j/T.ki1", e2e::ReplaceAll(c.answer, "\n", "\r\n"));
    f.Write("j/T.cmp", c.flags + "\r\n");
    f.Write("cont/T.ki1", e2e::ReplaceAll(c.output, "\n", "\r\n"));
    e2e::Run graded = f.Exec(f.Path("j/T"), f.Path("j/T"), "cont");
    ASSERT_EQ(graded.status, 0) << graded.out;
    standings::ParsedResult result;
    std::string problem;
    ASSERT_TRUE(
        standings::ParseResult(f.Read("cont/T.grd"), 1, 1, &result, &problem))
        << problem;
    EXPECT_EQ(result.Points(1, 1) > 0, kattis.status == 42)
        << testlib::ResultTextToUtf8(result.Message(1, 1));
    agreed += (result.Points(1, 1) > 0) == (kattis.status == 42);
  }
  EXPECT_EQ(agreed, static_cast<int>(std::size(cases)));
}

TEST(Consumers, DomjudgeTakesTheLimitsStatementValidatorAndTests) {
  e2e::Fixture f;
  const std::string importer =
      kTools + "/domjudge/webapp/src/Service/ImportProblemService.php";
  if (!Exists(importer))
    GTEST_SKIP() << importer << " is missing: the importer followed by "
                 << "domjudge_import.py is not here to compare with";
  const std::string missing = MissingPython(f, {"yaml"});
  if (!missing.empty()) GTEST_SKIP() << "the import needs " << missing;
  WriteJury(f);
  struct {
    std::vector<std::string> options;
    std::string limits;
    std::string statement;
  } cases[] = {
      {{},
       "\"memlimit\": 262144, \"name\": \"Railway shunting\", "
       "\"outputlimit\": 65536, \"timelimit\": 1.0",
       "problem_statement/problem.html"},
      {{"--format", "2023-07", "--memory", "1024", "--output-limit", "8"},
       "\"memlimit\": 1048576, \"name\": \"Railway shunting\", "
       "\"outputlimit\": 8192, \"timelimit\": 1.0",
       "problem.html"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string out = "out" + std::to_string(i++);
    SCOPED_TRACE(out);
    ASSERT_EQ(Export(f, c.options, out).status, 0);
    ProgramRun imported = RunProgram(
        f, kPython, {kScripts + "/domjudge_import.py", out + "/shunt"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    std::string tests;
    for (const char* t : {"01", "02", "03"})
      tests += std::string(", {\"name\": \"") + t + "\", \"sample\": false}";
    EXPECT_EQ(imported.out,
              "{\"compare\": [\"shunting_check.cpp\"], \"danger\": [], "
              "\"group_flags\": {}, \"problem\": {" +
                  c.limits +
                  ", \"types\": [\"pass-fail\"]}, \"statement\": {\"file\": "
                  "\"" +
                  c.statement +
                  "\", \"type\": \"html\"}, \"testcases\": [{\"name\": "
                  "\"01\", \"sample\": true}" +
                  tests + "], \"validation_mode\": \"" +
                  (i == 1 ? "custom" : "default") + "\", \"warning\": []}\n");
    // The page shown is the statement's own text.
    const std::string page = f.Read(out + "/shunt/" + c.statement);
    EXPECT_NE(page.find("<h1>Railway shunting</h1>"), std::string::npos);
    EXPECT_NE(page.find("(<i>0 \u2264 N \u2264 1000</i>)"), std::string::npos)
        << page;
  }

  // A task graded by shunt-compare: DOMjudge's own compare with the flags
  // (legacy validator_flags). Of the 2023-07 layout it reads the flags
  // only from a key that layout does not define (output_validator_flags),
  // so there it compares without them.
  f.Write({{"jury/verseny.dat", "1\r\nSUM\r\n1\r\n1\r\n1\r\n1\r\n"},
           {"jury/SUM.be1", "2\r\n1 2\r\n"},
           {"jury/SUM.ki1", "3\r\n"},
           {"jury/SUM.cmp", "float_tolerance 1e-6\r\n"}});
  for (const char* format : {"legacy", "2023-07"}) {
    SCOPED_TRACE(format);
    const std::string out = std::string("sum-") + format;
    f.MakeDir(out);
    ASSERT_EQ(RunProgram(f, SHUNT_PACKAGE_BINARY,
                         {"--format", format, "jury", "SUM", out})
                  .status,
              0);
    ProgramRun imported = RunProgram(
        f, kPython, {kScripts + "/domjudge_import.py", out + "/sum"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const bool legacy = std::string(format) == "legacy";
    EXPECT_NE(imported.out.find(
                  "{\"compare\": null, \"danger\": [], \"group_flags\": {}, "
                  "\"problem\": {\"memlimit\": 262144, \"name\": \"SUM\", "
                  "\"outputlimit\": 65536, " +
                  std::string(legacy ? "\"special_compare_args\": "
                                       "\"float_tolerance 1e-6\", "
                                     : "") +
                  "\"timelimit\": 1.0, \"types\": [\"pass-fail\"]}"),
              std::string::npos)
        << imported.out;
    EXPECT_NE(imported.out.find("\"validation_mode\": \"default\""),
              std::string::npos);
  }
}

TEST(Consumers, CmsLoadsTheTaskAndScoresAsTheCollector) {
  e2e::Fixture f;
  const std::string cms = kTools + "/cms";
  if (!Exists(cms + "/cmscontrib/loaders/italy_yaml.py"))
    GTEST_SKIP() << cms << " is missing: CMS's loader is not here";
  const std::string missing = MissingPython(f, {"yaml", "jinja2"});
  if (!missing.empty()) GTEST_SKIP() << "CMS's code needs " << missing;
  WriteJury(f);
  ProgramRun exported = Export(f, {"--cms"}, "out");
  ASSERT_EQ(exported.status, 0) << exported.err;

  // Three contestants' answers, LF line ends as a Linux program writes.
  struct Submission {
    const char* name;
    std::vector<std::string> outputs;
  } submissions[] = {
      {"right",
       {f.Read("out/shunt/output/output0.txt"), "NEM\n", "B1\nK1\nB1\nK1\n"}},
      {"nem", {"NEM\n", "NEM\n", "NEM\n"}},
      {"mixed", {"B1\nK1\nB2\nK2\nB3\nK3\n", "B1\n", "B2\nB3\nK2\nK3\n"}},
  };
  // The checker as the Batch task type calls it (three arguments) and as
  // BatchAndOutput does (a fourth); one word CMS never passes, for which
  // every evaluation fails rather than gives a verdict.
  auto load = [&](const std::string& extra_args) {
    std::string request =
        "{\"extra_args\": " + extra_args + ", \"submissions\": {";
    for (const Submission& s : submissions) {
      request += std::string(s.name == submissions[0].name ? "" : ", ") + "\"" +
                 s.name + "\": [";
      for (size_t t = 0; t < s.outputs.size(); ++t)
        request += (t ? ", \"" : "\"") +
                   e2e::ReplaceAll(s.outputs[t], "\n", "\\n") + "\"";
      request += "]";
    }
    f.Write("request.json", request + "}}");
    // The loader writes its import marks into the task directory.
    return RunProgram(f, kPython,
                      {kScripts + "/cms_import.py", cms, f.Path("out/shunt"),
                       f.Path("request.json")});
  };
  ProgramRun loaded = load("null");
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  for (const char* extra : {"[\"batch\"]", "[\"outputonly\"]"}) {
    ProgramRun again = load(extra);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, loaded.out) << extra;
  }
  ProgramRun refused = load("[\"Batch\"]");
  ASSERT_EQ(refused.status, 0) << refused.err;
  EXPECT_NE(refused.out.find("\"mixed\": {\"outcomes\": [{\"failed\": true}, "
                             "{\"failed\": true}, {\"failed\": true}]"),
            std::string::npos)
      << refused.out;
  const std::string& json = loaded.out;
  for (const std::string& part : std::vector<std::string>{
           "\"detect\": true",
           "\"task\": {\"managers\": [\"checker\"], \"memory_limit\": "
           "268435456, \"name\": \"shunt\", \"primary_statements\": "
           "[\"en\"], \"score_type\": \"GroupMin\", \"score_type_parameters\": "
           "[[1, 1], [2, 1], [2, 1]], \"statements\": [\"en\"], "
           "\"submission_format\": [\"shunt.%l\"], \"task_type\": \"Batch\", "
           "\"task_type_parameters\": [\"alone\", [\"\", \"\"], "
           "\"comparator\"], \"testcases\": [\"000\", \"001\", \"002\"], "
           "\"time_limit\": 1.0, \"title\": \"Railway shunting\"}",
           "\"max_score\": 5.0"})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;

  // Each contestant graded by the grading program as the runner leaves the
  // answers (CR LF), and scored by the collector's own scoring.
  standings::Task task;
  task.name = "SHUNT";
  task.tests = 3;
  task.rows = 1;
  task.values = {1, 2, 2};
  f.Write("cont/SHUNT.exe", "");
  for (const Submission& s : submissions) {
    SCOPED_TRACE(s.name);
    for (int t = 1; t <= 3; ++t) {
      std::string crlf = e2e::ReplaceAll(s.outputs[t - 1], "\n", "\r\n");
      if (!crlf.empty() && crlf.back() != '\n') crlf += "\r\n";
      f.Write("cont/SHUNT.ki" + std::to_string(t), crlf);
      f.Write("cont/SHUNT.st" + std::to_string(t), e2e::TimeFile(1));
    }
    e2e::Run graded = f.Grade("shunt");
    ASSERT_EQ(graded.status, 0) << graded.out;
    standings::ParsedResult result;
    std::string problem;
    ASSERT_TRUE(standings::ParseResult(f.Read("cont/SHUNT.grd"), 1, 3, &result,
                                       &problem))
        << problem;
    std::string expected = std::string("\"") + s.name + "\": {\"outcomes\": [";
    for (int t = 1; t <= 3; ++t)
      expected += std::string(t > 1 ? ", " : "") +
                  "{\"outcome\": " + (result.Points(1, t) > 0 ? "1.0" : "0.0") +
                  ", \"text\": \"" +
                  testlib::ResultTextToUtf8(result.Message(1, t)) + "\"}";
    expected +=
        "], \"score\": " + std::to_string(standings::Score(task, result)) +
        ".0}";
    // Python's JSON writes letters beyond ASCII as \u escapes.
    std::string escaped;
    for (size_t i = 0; i < expected.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(expected[i]);
      if (c < 0x80) {
        escaped += expected[i];
        continue;
      }
      uint32_t code = c >= 0xE0 ? c & 0x0F : c & 0x1F;
      const int more = c >= 0xE0 ? 2 : 1;
      for (int k = 0; k < more; ++k)
        code = code << 6 | (static_cast<unsigned char>(expected[++i]) & 0x3F);
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", code);
      escaped += hex;
    }
    EXPECT_NE(json.find(escaped), std::string::npos) << escaped << "\n" << json;
  }
  EXPECT_NE(json.find("\"right\": {\"outcomes\": [{\"outcome\": 1.0, "
                      "\"text\": \"HELYES\"}, {\"outcome\": 1.0, \"text\": "
                      "\"HELYES\"}, {\"outcome\": 1.0, \"text\": "
                      "\"HELYES\"}], \"score\": 5.0}"),
            std::string::npos)
      << json;
}

}  // namespace
