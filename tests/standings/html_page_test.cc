// The page's two judgements of its own: which colour a test's cell takes,
// and that nothing from outside reaches the page as markup.
#include "standings/html_page.h"

#include <gtest/gtest.h>

#include <string>

#include "standings/result_parser.h"
#include "standings/run_outcome.h"
#include "tests/support/e2e.h"

namespace standings {
namespace {

// A result of one test in two rows: points and messages of row 1 and 2.
ParsedResult OneTest(int16_t p1, const std::string& m1, int16_t p2,
                     const std::string& m2) {
  ParsedResult r;
  std::string problem;
  const std::string bytes =
      e2e::Crlf({"  " + std::to_string(p1), "  " + std::to_string(p2),
                 " 1.1 " + m1, " 1.2 " + m2, "1 "});
  EXPECT_TRUE(ParseResult(bytes, 2, 1, &r, &problem)) << problem;
  return r;
}

// A task of one test in two rows with the given listed values.
Task TwoRowTask(int16_t v1, int16_t v2) {
  Task task;
  task.name = "SHUNT";
  task.tests = 1;
  task.rows = 2;
  task.values = {v1, v2};
  return task;
}

TEST(HtmlPage, VerdictClass) {
  struct Case {
    int16_t p1;
    std::string m1;
    int16_t p2;
    std::string m2;
    int16_t v1, v2;  // the listed values of rows 1 and 2
    const char* cls;
  };
  const Case cases[] = {
      {1, "HELYES", 1, "HELYES", 1, 1, "pass"},
      // Points in some rows but not all: partial, never passed.
      {1, "HELYES", 0, "", 1, 1, "partial"},
      {0, "", 1, "HELYES", 1, 1, "partial"},
      {1, "HELYES", 0, "HIBA: Sorrendi hiba", 1, 3, "partial"},
      // A row listed at 0 does not count for the test...
      {1, "HELYES", 0, "", 1, 0, "pass"},
      {0, "", 1, "HELYES", 0, 2, "pass"},
      // ...unless no row counts: then every row does.
      {1, "HELYES", 0, "", 0, 0, "partial"},
      {1, "HELYES", 2, "HELYES", 0, 0, "pass"},
      // A point in a row that does not count is still some credit.
      {0, "", 1, "HELYES", 1, 0, "partial"},
      {0, "HIBA: Sorrendi hiba", 0, "", 1, 1, "wrong"},
      {0, "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s", 0, "", 1, 1, "time"},
      {0, "HIBA: Nincs output \xE1llom\xE1ny", 0, "", 1, 1, "no-output"},
      {0, "HIBA: nincs EXE \xE1llom\xE1ny!", 0, "", 1, 1, "no-program"},
      {0, "TEST ERROR: Test input not found", 0, "", 1, 1, "jury-error"},
      {0, "", 0, "HIBA: Sorrendi hiba", 1, 1, "wrong"},  // the first message
      {0, "", 0, "", 1, 1, "not-judged"},
      // No point: not passed, whatever it says.
      {0, "HELYES", 0, "", 1, 1, "wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m1 + " / " + c.m2 + " values " + std::to_string(c.v1) + " " +
                 std::to_string(c.v2));
    EXPECT_STREQ(VerdictClass(TwoRowTask(c.v1, c.v2),
                              OneTest(c.p1, c.m1, c.p2, c.m2), 1),
                 c.cls);
  }
}

// Each cell's colour and code: the credit where there is some (with a red
// corner when the run ended badly), else how the run ended where it was
// not by itself within its limits, else the grading program's verdict;
// the time in the cell from the log, else from the time file's ticks.
TEST(HtmlPage, CellOfEachOutcome) {
  struct Case {
    int16_t points;
    std::string message;
    RunOutcome outcome;
    int32_t ticks, status;  // the time file
    double cpu_seconds;     // the record's, < 0: no record
    std::string cell;       // the cell from its class to its end
  };
  const std::string wrong = "HIBA: Sorrendi hiba";
  const std::string time = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
  const Case cases[] = {
      {1, "HELYES", RunOutcome::kOk, 3, 0, -1,
       "pass\" data-test=\"1\" data-outcome=\"ok\" "
       "data-ms=\"165\"><strong>OK</strong><span class=\"ms\">165</span>"},
      {1, "HELYES", RunOutcome::kRunError, 1, -11, 0.002,
       "pass flag\" data-test=\"1\" data-outcome=\"run error\" "
       "data-ms=\"2\"><strong>OK"
       "</strong><span class=\"ms\">2</span>"},
      {0, wrong, RunOutcome::kOk, 1, 0, 0.0124,
       "wrong\" data-test=\"1\" data-outcome=\"ok\" "
       "data-ms=\"12\"><strong>WA</strong>"},
      {0, wrong, RunOutcome::kRunError, 0, -11, -1,
       "run-error\" data-test=\"1\" data-outcome=\"run error\" "
       "data-ms=\"0\"><strong>RE"
       "</strong>"},
      {0, wrong, RunOutcome::kMemoryLimit, 0, -9, 0.03,
       "memory\" data-test=\"1\" data-outcome=\"memory limit\" "
       "data-ms=\"30\"><strong>ML"
       "</strong>"},
      {0, wrong, RunOutcome::kOutputLimit, 0, -9, 0.03,
       "output-limit\" data-test=\"1\" data-outcome=\"output limit\" "
       "data-ms=\"30\"><strong>"
       "OL</strong>"},
      {0, wrong, RunOutcome::kProcessLimit, 0, -9, 0.03,
       "processes\" data-test=\"1\" data-outcome=\"process limit\" "
       "data-ms=\"30\"><strong>"
       "PL</strong>"},
      {0, wrong, RunOutcome::kCannotStart, 0, -1, 0,
       "cannot-start\" data-test=\"1\" data-outcome=\"cannot start\" "
       "data-ms=\"0\"><strong>"
       "CS</strong>"},
      {0, time, RunOutcome::kTimeLimit, 110, -9, 1.9,
       "time\" data-test=\"1\" data-outcome=\"time limit\" "
       "data-ms=\"1900\"><strong>TL"
       "</strong><span class=\"ms\">1900</span>"},
      // 999 ticks of the result file are never the time shown: 20 ticks
      // are.
      {0, time, RunOutcome::kTimeLimit, 20, -9, -1,
       "time\" data-test=\"1\" data-outcome=\"time limit\" data-ms=\"1099\">"},
      {0, "HIBA: nincs EXE \xE1llom\xE1ny!", RunOutcome::kNotRun, -1, 0, -1,
       "no-program\" data-test=\"1\" data-outcome=\"not run\" title=\"HIBA: "
       "nincs EXE "
       "\xC3\xA1llom\xC3\xA1ny!&#10;run: not run&#10;time: none\">"
       "<strong>NP</strong></td>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    Contest contest;
    Task task;
    task.name = "SHUNT";
    task.tests = 1;
    task.rows = 1;
    task.values = {1};
    task.time_limit = 1;
    contest.tasks = {task};
    Contestant who;
    who.name = "anna";
    who.results.resize(1);
    TaskResult& r = who.results[0];
    r.status = ResultStatus::kOk;
    std::string problem;
    ASSERT_TRUE(ParseResult(e2e::OneRowResult({{c.message, 999}}), 1, 1,
                            &r.parsed, &problem))
        << problem;
    r.parsed.points[0] = c.points;
    TestRun run;
    run.outcome = c.outcome;
    if (c.ticks >= 0) {
      run.has_time_file = true;
      run.ticks = c.ticks;
      run.status = c.status;
    }
    if (c.cpu_seconds >= 0) {
      run.record = RunRecord();
      run.record->cpu_seconds = c.cpu_seconds;
    }
    r.runs = {run};
    contest.contestants = {who};
    std::string page = FormatHtml(contest, PageInfo());
    size_t at = page.find("<td class=\"cell ");
    ASSERT_NE(at, std::string::npos);
    std::string cell =
        page.substr(at + 16, page.find("</td>", at) + 5 - at - 16);
    // The title between data-ms and the code is the message's: left out.
    size_t title = cell.find(" title=\"");
    if (c.cell.find("title=") == std::string::npos &&
        title != std::string::npos)
      cell.erase(title, cell.find("\">", title) + 1 - title);
    EXPECT_EQ(cell.substr(0, c.cell.size()), c.cell) << cell;
  }
}

TEST(HtmlPage, EscapesEverything) {
  EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  EXPECT_EQ(HtmlEscape("two\nlines\x1b[0m"), "two&#10;lines\\x1B[0m");
  EXPECT_EQ(HtmlEscape("b\xC3\xA9la"), "b\xC3\xA9la");
}

}  // namespace
}  // namespace standings
