// The built collector, end to end: jury and contestant directories laid out
// in a temporary folder, shunt-standings run on them, its standard output,
// standard error and exit status compared byte for byte.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/files.h"

namespace {

using e2e::Crlf;

// Past the largest result file the collector reads.
constexpr size_t standings_test_big_bytes = 70 * 1024;

using Output = e2e::ToolRun;

// Runs the collector with args from the fixture's root.
Output Collect(e2e::Fixture& f, const std::vector<std::string>& args) {
  return e2e::RunTool(f, SHUNT_STANDINGS_BINARY, args);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// A result file of one row: each test's points (1 for "HELYES") and
// message, run time 1.
std::string Result(const std::vector<std::string>& messages) {
  std::vector<e2e::Graded> tests;
  for (const std::string& m : messages) tests.push_back({m, 1});
  return e2e::OneRowResult(tests);
}

// The demo's graded-files contest, graded by the real grading program and
// collected: what the grading program writes, the collector reads.
TEST(Standings, CollectsWhatTheGradingProgramWrote) {
  e2e::Fixture f;
  f.CopyTree(std::string(SHUNT_SOURCE_DIR) + "/demo/fixture", "");
  f.Symlink(SHUNT_BINARY, "jury/SHUNT");
  for (const char* name : {"anna", "bela", "cili"}) {
    e2e::Run run = f.Exec("../../jury/SHUNT", f.Path("jury/SHUNT"),
                          std::string("contestants/") + name);
    ASSERT_EQ(run.status, 0) << name << ": " << run.out;
  }
  Output o = Collect(
      f, {"jury", "contestants/cili", "contestants/bela/", "contestants/anna"});
  EXPECT_TRUE(processes::OutcomeIs(o, 0,
                                   Lines({
                                       "Rank  Contestant  SHUNT  Total",
                                       "   1  anna           10     10",
                                       "   2  bela            3      3",
                                       "   3  cili            0      0",
                                   }),
                                   ""));
}

// Listed values weigh the tests, every row counts, ties share a rank and
// the next rank skips, and names are matched ignoring letter case: the
// task's own (the grading program's entry is the last one whose name in
// upper case is its own, here "Shunt", values 1 2 4) and the result files'.
TEST(Standings, WeightsRowsTiesAndLetterCase) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat",
          Crlf({"3", "SHUNT", "5", "3", "1", "1 1 1", "proba", "1", "2", "2",
                "1 1", "5 5", "Shunt", "5", "3", "1", "1 2 4"}));
  const std::string proba_all =
      Crlf({"  1  1", "  1  1", " 1.1 HELYES", " 1.2 HELYES", " 2.1 HELYES",
            " 2.2 HELYES", "1 1 "});
  const std::string proba_some =
      Crlf({"  1  1", "  0  1", " 1.1 HELYES", " 1.2 ", " 2.1 HELYES",
            " 2.2 HELYES", "1 1 "});
  f.Write({
      {"contestants/anna/SHUNT.grd", Result({"HELYES", "HELYES", "HELYES"})},
      // Not the exact name: of the two spellings the first in byte order.
      {"contestants/anna/shunt.grd", "stale"},
      {"contestants/anna/proba.grd", proba_some},
      {"contestants/bela/shunt.GRD", Result({"x", "x", "HELYES"})},
      {"contestants/bela/PROBA.GRD", proba_all},
      {"contestants/cili/Shunt.grd", Result({"HELYES", "HELYES", "x"})},
      {"contestants/dora/SHUNT.grd", Result({"HELYES", "HELYES", "x"})},
      {"contestants/dora/proba.grd", "  1  1\r\n"},
  });
  f.MakeDir("contestants/emil");
  Output o =
      Collect(f, {"jury", "contestants/anna", "contestants/bela",
                  "contestants/cili", "contestants/dora", "contestants/emil"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, Lines({
                       "Rank  Contestant      Shunt           proba  Total",
                       "   1  bela                4              12     16",
                       "   2  anna                7               7     14",
                       "   3  cili                3       no result      3",
                       "   3  dora                3  damaged result      3",
                       "   5  emil        no result       no result      0",
                   }));
  EXPECT_EQ(
      o.err,
      Lines({
          "shunt-standings: warning: contestants/cili/proba.grd: no result "
          "file; proba counts 0 for cili (grade this contestant)",
          "shunt-standings: warning: contestants/dora/proba.grd: damaged "
          "result: cut short: ends before line 2 (the points of row 2); "
          "proba counts 0 for dora (grade this contestant again)",
          "shunt-standings: warning: contestants/emil/Shunt.grd: no result "
          "file; Shunt counts 0 for emil (grade this contestant)",
          "shunt-standings: warning: contestants/emil/proba.grd: no result "
          "file; proba counts 0 for emil (grade this contestant)",
      }));
}

// Every kind of bad result file gives that task "no result" or "damaged
// result" and one warning naming the file; the contestant's other task and
// the other contestants are unaffected, and nothing hangs or crashes.
TEST(Standings, BadResultFiles) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat",
          Crlf({"2", "SHUNT", "5", "2", "1", "1 1", "B", "1", "1", "1", "3"}));
  const std::string good = Result({"HELYES", "HELYES"});
  struct Case {
    const char* name;
    std::string bytes;  // the SHUNT.grd written, unless made below
    const char* cell;
    std::string warning;
  };
  const std::string big =
      good + std::string(standings_test_big_bytes, 'x') + "\r\n";
  const Case cases[] = {
      {"a-good", good, "2", ""},
      {"b-missing", "", "no result",
       "no result file; SHUNT counts 0 for b-missing (grade this "
       "contestant)"},
      {"c-empty", "", "damaged result",
       "damaged result: empty; SHUNT counts 0 for c-empty (grade this "
       "contestant again)"},
      {"d-cut", good.substr(0, 20), "damaged result",
       "damaged result: cut short: line 2 (the message of test 1, row 1) has "
       "no line end; SHUNT counts 0 for d-cut (grade this contestant again)"},
      {"e-counts", Result({"HELYES", "HELYES", "HELYES"}), "damaged result",
       "damaged result: line 1: the points of row 1 hold 3 values, the task "
       "lists 2 tests; SHUNT counts 0 for e-counts (grade this contestant "
       "again)"},
      {"f-garbage",
       "\x7f"
       "ELF\r\n",
       "damaged result",
       "damaged result: line 1: the points of row 1 are not numbers; SHUNT "
       "counts 0 for f-garbage (grade this contestant again)"},
      {"g-line-feeds", "  1  1\n 1.1 HELYES\n 2.1 HELYES\n1 1 \n",
       "damaged result",
       "damaged result: line 1: ends with a line feed alone, not CR LF (was "
       "the file converted?); SHUNT counts 0 for g-line-feeds (grade this "
       "contestant again)"},
      {"h-link", "", "no result",
       "not a regular file of one link, as the grading program writes it; "
       "SHUNT counts 0 for h-link (remove it and grade "
       "this contestant)"},
      {"i-directory", "", "no result",
       "not a regular file of one link, as the grading program writes it; "
       "SHUNT counts 0 for i-directory (remove it and "
       "grade this contestant)"},
      {"j-fifo", "", "no result",
       "not a regular file of one link, as the grading program writes it; "
       "SHUNT counts 0 for j-fifo (remove it and grade "
       "this contestant)"},
      {"k2-hard-link", "", "no result",
       "not a regular file of one link, as the grading program writes it; "
       "SHUNT counts 0 for k2-hard-link (remove it and grade this "
       "contestant)"},
      {"l-huge", big, "damaged result",
       "damaged result: larger than any result file (over 65536 bytes); "
       "SHUNT counts 0 for l-huge (grade this contestant again)"},
  };
  std::vector<std::string> args = {"jury"};
  std::string want_err;
  for (const Case& c : cases) {
    const std::string dir = std::string("contestants/") + c.name;
    const std::string name = c.name;
    f.Write(dir + "/B.grd", Result({"HELYES"}));
    if (name == "h-link") {
      f.Write("elsewhere/SHUNT.grd", good);
      f.Symlink("../../elsewhere/SHUNT.grd", dir + "/SHUNT.grd");
    } else if (name == "i-directory") {
      f.MakeDir(dir + "/SHUNT.grd");
    } else if (name == "j-fifo") {
      f.MakeFifo(dir + "/SHUNT.grd");
    } else if (name == "k2-hard-link") {
      // A second name of a file elsewhere, such as a jury's file.
      f.Write("elsewhere/linked.grd", good);
      ASSERT_EQ(link(f.Path("elsewhere/linked.grd").c_str(),
                     f.Path(dir + "/SHUNT.grd").c_str()),
                0);
    } else if (name != "b-missing") {
      f.Write(dir + "/SHUNT.grd", c.bytes);
    }
    args.push_back(dir);
    if (!c.warning.empty())
      want_err += "shunt-standings: warning: " + dir +
                  "/SHUNT.grd: " + c.warning + "\n";
  }
  Output o = Collect(f, args);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, want_err);
  std::vector<std::string> want = {
      "Rank  Contestant             SHUNT  B  Total",
      "   1  a-good                     2  3      5"};
  for (size_t k = 1; k < sizeof cases / sizeof cases[0]; ++k) {
    std::string cell = cases[k].cell;
    std::string name = cases[k].name;
    want.push_back("   2  " + name + std::string(12 - name.size(), ' ') +
                   std::string(16 - cell.size(), ' ') + cell + "  3      3");
  }
  EXPECT_EQ(o.out, Lines(want));
}

// The collector's own failures: a clear line naming the file and the fix,
// and its status; nothing on standard output.
TEST(Standings, CollectorErrors) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string task_list;  // jury/verseny.dat, none when empty
    int status;
    std::string err;
  };
  const std::string usage_head = "usage: shunt-standings [options] JURY_DIR";
  const Case cases[] = {
      {"no task list",
       {"jury", "cont"},
       "",
       1,
       "shunt-standings: jury/verseny.dat: cannot be read: give the grading "
       "directory that holds the task list\n"},
      {"a number that does not convert",
       {"jury", "cont"},
       Crlf({"1", "SHUNT", "5x", "1", "1", "1"}),
       1,
       "shunt-standings: jury/verseny.dat: Runtime error 106 at reading "
       "jury/verseny.dat: the grading program stops on it too; mend the "
       "task list\n"},
      {"a contestant that is no directory",
       {"jury", "cont", "jury/verseny.dat"},
       e2e::TaskList("SHUNT", "5", 1),
       1,
       "shunt-standings: jury/verseny.dat: not a directory: give each "
       "contestant's directory\n"},
      {"a page that cannot be written",
       {"--html", "no/such/dir/page.html", "jury", "cont"},
       e2e::TaskList("SHUNT", "5", 1),
       1,
       "shunt-standings: no/such/dir/page.html: cannot be written (No such "
       "file or directory): choose a file in a writable directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Fixture f;
    f.Write("cont/SHUNT.grd", Result({"HELYES"}));
    if (!c.task_list.empty())
      f.Write("jury/verseny.dat", c.task_list);
    else
      f.MakeDir("jury");
    Output o = Collect(f, c.args);
    EXPECT_TRUE(processes::OutcomeIs(o, c.status, "", c.err));
  }

  e2e::Fixture f;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {}, {"jury"}, {"--frobnicate", "jury", "cont"}, {"--csv"}}) {
    Output o = Collect(f, args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(usage_head), std::string::npos) << o.err;
  }
  Output help = Collect(f, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(usage_head, 0), 0u) << help.out;
  Output version = Collect(f, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "shunt-standings " SHUNT_VERSION "\n");
}

// verseny.dat entries the grading program refuses, or could never be
// named after, are left out with a warning; the rest are collected.
TEST(Standings, TasksLeftOut) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat",
          Crlf({"3",    "BIG", "1", "1", "6", "1",     "1", "1", "1", "1", "1",
                "../X", "1",   "1", "1", "1", "SHUNT", "1", "1", "1", "1"}));
  f.Write("cont/SHUNT.grd", Result({"HELYES"}));
  Output o = Collect(f, {"jury/", "cont"});
  EXPECT_TRUE(processes::OutcomeIs(
      o, 0,
      Lines(
          {"Rank  Contestant  SHUNT  Total", "   1  cont            1      1"}),
      Lines({"shunt-standings: warning: jury/verseny.dat: task BIG "
             "lists 1 tests of 6 rows, more than the grading program "
             "takes (20 tests, 5 rows): left out",
             "shunt-standings: warning: jury/verseny.dat: the task name "
             "\"../X\" cannot name a grading program: left out"})));
}

// Directory names and messages come from outside: on the terminal a
// control character shows as \xNN, on the page everything is escaped,
// and a name in an old code page shows as its letters.
TEST(Standings, OutsideTextIsEscaped) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 2));
  const std::string hostile = "<i>&\"x'\x1b[31m";
  f.Write("c/" + hostile + "/SHUNT.grd",
          Result({"HELYES", "<script>alert(1)</script>"}));
  f.Write("c/b\xE9la/SHUNT.grd",
          Result({"HIBA: Id\xF5limit t\xFAll\xE9p\xE9s", "HELYES"}));
  // A crash: its cell shows the outcome and the time file's measured time.
  f.Write("c/b\xE9la/SHUNT.st1", e2e::TimeFile(1, -11));
  Output o = Collect(f, {"--html", "page.html", "--csv", "s.csv", "jury",
                         "c/" + hostile, "c/b\xE9la"});
  EXPECT_TRUE(processes::OutcomeIs(
      o, 0,
      Lines({"Rank  Contestant       SHUNT  Total",
             "   1  <i>&\"x'\\x1B[31m      1      1",
             "   1  b\xC3\xA9la                 1      1"}),
      ""));
  std::string page = f.Read("page.html");
  EXPECT_NE(page.find("&lt;i&gt;&amp;&quot;x&#39;\\x1B[31m"),
            std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("\x1b"), std::string::npos);
  EXPECT_NE(
      page.find("title=\"HIBA: Id\xC5\x91limit t\xC3\xBAll\xC3\xA9p\xC3\xA9s"
                "&#10;run: run error (signal 11)&#10;time: 55 ms\">"
                "<strong>RE</strong><span class=\"ms\">55</span></td>"),
      std::string::npos)
      << page;
  EXPECT_EQ(f.Read("s.csv"),
            "rank,contestant,SHUNT,total\r\n"
            "1,\"<i>&\"\"x'\x1b[31m\",1,1\r\n"
            "1,b\xC3\xA9la,1,1\r\n");
}

// --json, whole, for a contest of one task of two rows.
TEST(Standings, Json) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat",
          Crlf({"1", "SHUNT", "5", "2", "2", "1 2", "0 3"}));
  f.Write("c/anna/SHUNT.grd",
          Crlf({"  1  1", "  0  1", " 1.1 HELYES", " 1.2 ", " 2.1 HELYES",
                " 2.2 Hib\xA0s", "12 999 "}));
  f.Write("c/anna/SHUNT.st1", e2e::TimeFile(12, 0));
  f.Write("c/anna/SHUNT.st2", e2e::TimeFile(5, -11));
  f.Write("c/anna/SHUNT.ki2", "NEM\r\n");
  f.MakeDir("c/bela");
  Output o = Collect(f, {"--json", "jury", "c/anna", "c/bela"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(
      o.out,
      "{\"tasks\":[\n"
      "{\"name\":\"SHUNT\",\"tests\":2,\"rows\":2,\"values\":[[1,2],[0,3]],"
      "\"max_score\":6}],\n"
      "\"contestants\":[\n"
      "{\"rank\":1,\"name\":\"anna\",\"dir\":\"c/anna\",\"total\":6,"
      "\"results\":[{\"task\":\"SHUNT\",\"status\":\"ok\",\"file\":"
      "\"c/anna/SHUNT.grd\",\"score\":6,\"tests\":["
      "{\"test\":1,\"credit\":\"full\",\"points\":[1,0],\"messages\":"
      "[\"HELYES\",\"\"],\"run_time\":12,\"run\":{\"outcome\":\"ok\","
      "\"status\":0,\"exit_code\":0,\"signal\":null,\"cpu_seconds\":0.659341,"
      "\"milliseconds\":659,\"output_bytes\":null,\"limit\":null,"
      "\"reason\":null}},"
      "{\"test\":2,\"credit\":\"full\",\"points\":[1,1],\"messages\":"
      "[\"HELYES\",\"Hib\xC3\xA1s\"],\"run_time\":999,\"run\":{"
      "\"outcome\":\"run error\",\"status\":-11,\"exit_code\":null,"
      "\"signal\":11,\"cpu_seconds\":0.274725,\"milliseconds\":275,"
      "\"output_bytes\":5,\"limit\":null,\"reason\":null}}]}]},\n"
      "{\"rank\":2,\"name\":\"bela\",\"dir\":\"c/bela\",\"total\":0,"
      "\"results\":[{\"task\":\"SHUNT\",\"status\":\"no result\",\"file\":"
      "\"c/bela/SHUNT.grd\",\"score\":0,\"tests\":["
      "{\"test\":1,\"run\":{\"outcome\":\"not run\",\"status\":null,"
      "\"exit_code\":null,\"signal\":null,\"cpu_seconds\":null,"
      "\"milliseconds\":null,\"output_bytes\":null,\"limit\":null,"
      "\"reason\":null}},"
      "{\"test\":2,\"run\":{\"outcome\":\"not run\",\"status\":null,"
      "\"exit_code\":null,\"signal\":null,\"cpu_seconds\":null,"
      "\"milliseconds\":null,\"output_bytes\":null,\"limit\":null,"
      "\"reason\":null}}]}]}]}\n");
}

}  // namespace
