/*
 * Builds the page by appending to one string, which FormatHtml passes by reference to a helper for
 * each block: the standings table, a grid per task, then a section per contestant. Names and
 * messages go through HtmlEscape as they are appended, so RunText and Messages return plain text
 * that must not be appended raw. A colour travels as a CSS class name: VerdictClass picks it from
 * credit and messages, CellClass lets the run's outcome replace it, and KindOf turns it into a
 * short code. The contest is only read; ranks, scores and outcomes must be settled beforehand.
 */
#include "standings/html_page.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/markup.h"
#include "grading/library_texts.h"
#include "standings/scoring.h"
#include "standings/shown_text.h"
#include "standings/table.h"

namespace standings {

// Control characters are made visible first and markup is escaped second, so whatever ShowControls
// adds is escaped too. Call it once on finished text: a second call would escape the ampersands of
// the first.
std::string HtmlEscape(std::string_view utf8) {
  std::string shown;
  // Line feeds stay (as references) so a title can hold several lines;
  // every other control character shows as text.
  size_t start = 0;
  // Runs one step past the end so that the last line is handled like one that a line feed ended.
  // For "a\nb" the pieces are taken at i = 1 and i = 3; a line feed at the very end leaves an
  // empty last piece, which keeps that line feed.
  for (size_t i = 0; i <= utf8.size(); ++i) {
    if (i == utf8.size() || utf8[i] == '\n') {
      if (start > 0) shown += '\n';
      shown += ShowControls(utf8.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string out;
  out.reserve(shown.size() + 16);
  for (char ch : shown) {
    if (const char* entity =
            common::MarkupEntity(static_cast<unsigned char>(ch))) {
      out += entity;
      continue;
    }
    // Quotes matter because the result also goes inside double-quoted attributes, where a bare one
    // would end the value.
    switch (ch) {
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\n':
        out += "&#10;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// Credit decides first, so messages are read only for a test that earned nothing. The strings
// returned are CSS class names that must match both kStyle and kKinds.
const char* VerdictClass(const Task& task, const ParsedResult& result,
                         int test) {
  const TestCredit credit = Credit(task, result, test);
  if (credit == TestCredit::kFull) return "pass";
  if (credit == TestCredit::kPartial) return "partial";
  // No credit: the first row with a message says why.
  for (int i = 1; i <= result.rows; ++i) {
    const std::string& m = result.Message(i, test);
    // Later rows are not consulted once one has spoken: with row 1 empty, row 2 a time limit and
    // row 3 anything else, the class is "time".
    if (m.empty()) continue;
    if (m == testlib::kTimeLimitVerdict) return "time";
    if (m == testlib::kNoOutputVerdict) return "no-output";
    if (m == testlib::kNoProgramVerdict) return "no-program";
    if (m.rfind(testlib::kJuryErrorPrefix, 0) == 0) return "jury-error";
    return "wrong";
  }
  return "not-judged";
}

namespace {

// Rules of equal weight apply in the order written, so .flag must stay below the colour classes:
// their background shorthand resets background-image and would wipe out the corner.
// print-color-adjust keeps the colours on paper, where browsers drop backgrounds by default, and
// pre-line lets the line feeds in a message break lines in the runs table.
constexpr const char kStyle[] = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { font: 15px/1.35 system-ui, "DejaVu Sans", sans-serif; margin: 1rem;
       color: #1d1d1f; background: #fff; }
h1 { font-size: 1.6rem; margin: 0 0 .3rem; }
h2 { font-size: 1.25rem; margin: 2rem 0 .2rem; }
h3 { font-size: 1rem; margin: 1rem 0 .2rem; }
p.meta { margin: 0 0 1rem; color: #555; }
a { color: inherit; }
table { border-collapse: collapse; }
th, td { border: 1px solid #c9c9cf; padding: .25rem .5rem; }
thead th { background: #eef0f4; text-align: left; }
.num { text-align: right; font-variant-numeric: tabular-nums; }
table.standings td.total { font-weight: 600; }
table.standings tbody tr:nth-child(even) { background: #fafafc; }
.scroll { overflow-x: auto; max-width: 100%; }
table.grid { font-size: 12px; line-height: 16px; }
table.grid th, table.grid td { padding: 2px 3px; white-space: nowrap; }
table.grid th.name { text-align: left; background: #fff; position: sticky;
                     left: 0; max-width: 9.5em; overflow: hidden;
                     text-overflow: ellipsis; }
table.grid th.name a { text-decoration: none; }
table.grid td.cell { min-width: 3.6em; }
table.grid td.cell .ms { margin-left: 3px; font-size: 11px;
                         font-variant-numeric: tabular-nums; color: #333; }
table.grid tr.values td, table.grid tr.values th { color: #555;
                     font-weight: normal; }
table.grid tfoot td { text-align: center; }
td.nobody { background: #7a1020; color: #fff; font-weight: 700; }
td.everyone { background: #dff3df; }
.pass { background: #bfe8c0; }
.partial { background: #e9f2a2; }
.wrong { background: #f6c1c1; }
.time { background: #ffd99a; }
.run-error { background: #d5bff2; }
.memory { background: #a9d4f5; }
.output-limit { background: #9fe3d8; }
.processes { background: #d8c9a3; }
.cannot-start { background: #b4bccb; }
.no-output { background: #dcdce2; }
.no-program { background: #c9cdf2; }
.jury-error { background: #fff27a; }
.not-judged { background: #f4f4f6; color: #777; }
.flag { background-image: linear-gradient(225deg, #b00020 7px,
                                            transparent 7px); }
td.no-result { background: #ececec; font-style: italic; text-align: center; }
td.damaged-result { background: repeating-linear-gradient(45deg, #ffd6e0,
                    #ffd6e0 6px, #fff 6px, #fff 12px); font-weight: 600;
                    text-align: center; }
ul.legend { list-style: none; padding: 0; display: flex; flex-wrap: wrap;
            gap: .4rem 1rem; font-size: .85rem; }
ul.legend span { display: inline-block; min-width: 2.2em; padding: 0 .2em;
                 border: 1px solid #999; text-align: center;
                 font-weight: 700; margin-right: .3em; }
table.runs { font-size: .85rem; }
table.runs td.message { white-space: pre-line; }
section.contestant { margin-top: 1.5rem; }
@media print {
  @page { size: A4 landscape; margin: 12mm; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { font-size: 9pt; margin: 0; }
  .scroll { overflow: visible; }
  table.grid { font-size: 7pt; }
  table.grid th.name { position: static; }
  section.task { break-before: page; }
  section.contestant { break-inside: avoid; }
  tr { break-inside: avoid; }
  thead { display: table-header-group; }
}
)";

// A cell's colour and the short code it shows, with the legend's words.
struct Kind {
  const char* cls;
  const char* code;
  const char* text;
};

// The legend shows these in this order. "not-judged" must stay last, because KindOf returns the
// last entry for a class it does not find.
constexpr Kind kKinds[] = {
    {"pass", "OK", "passed"},
    {"partial", "PA", "partial credit"},
    {"wrong", "WA", "wrong answer"},
    {"time", "TL", "time limit"},
    {"run-error", "RE", "run error (exit code or signal)"},
    {"memory", "ML", "memory limit"},
    {"output-limit", "OL", "output limit"},
    {"processes", "PL", "process limit"},
    {"cannot-start", "CS", "cannot start"},
    {"no-output", "NO", "no output"},
    {"no-program", "NP", "no program handed in"},
    {"jury-error", "JE", "jury's files (TEST ERROR)"},
    {"not-judged", "-", "not judged"},
};

// Compares characters, not pointers, since equal class names may come from different arrays.
// "no-result" and "damaged-result" have no entry and would come back as "not-judged", so callers
// deal with those before asking.
const Kind& KindOf(const char* cls) {
  for (const Kind& k : kKinds)
    if (std::string_view(k.cls) == cls) return k;
  return kKinds[sizeof kKinds / sizeof kKinds[0] - 1];
}

struct OutcomeColour {
  RunOutcome outcome;
  const char* cls;
};

// An outcome without a row here leaves the verdict's colour in place and sets no flag. A new
// outcome that should have its own colour needs a row here, a rule in kStyle and a row in kKinds.
constexpr OutcomeColour kOutcomeColours[] = {
    {RunOutcome::kRunError, "run-error"},
    {RunOutcome::kTimeLimit, "time"},
    {RunOutcome::kMemoryLimit, "memory"},
    {RunOutcome::kOutputLimit, "output-limit"},
    {RunOutcome::kProcessLimit, "processes"},
    {RunOutcome::kCannotStart, "cannot-start"},
};

// The colour of a run that ended other than by itself within its limits,
// or null for ok and not run.
const char* OutcomeClass(RunOutcome outcome) {
  for (const OutcomeColour& c : kOutcomeColours)
    if (c.outcome == outcome) return c.cls;
  return nullptr;
}

// Converts before escaping, because HtmlEscape expects UTF-8. The result fits both text and
// attributes and must not be escaped again.
std::string Name(std::string_view bytes) {
  return HtmlEscape(NameToUtf8(bytes));
}

// Made from the position in contest.contestants, so equal names cannot clash. Position 0 gives
// "c-1"; the links in both kinds of table and the section itself must use the same k.
std::string ContestantId(size_t k) { return "c-" + std::to_string(k + 1); }

// Milliseconds as the cell shows them: the number up to 9999, seconds
// beyond, never more than five characters.
std::string ShortTime(int64_t ms) {
  char buf[32];
  if (ms < 10000)
    snprintf(buf, sizeof buf, "%lld", static_cast<long long>(ms));
  else if (ms < 100000)
    snprintf(buf, sizeof buf, "%.1fs", static_cast<double>(ms) / 1000);
  else
    snprintf(buf, sizeof buf, "%llds", static_cast<long long>(ms / 1000));
  return buf;
}

// Each unit is kept up to ten of the next, so small sizes stay exact: 10239 gives "10239 B", 10240
// gives "10.0 KiB" and 10485760 gives "10.0 MiB".
std::string Bytes(int64_t n) {
  char buf[32];
  if (n < 10240)
    snprintf(buf, sizeof buf, "%lld B", static_cast<long long>(n));
  else if (n < 10 * 1024 * 1024)
    snprintf(buf, sizeof buf, "%.1f KiB", static_cast<double>(n) / 1024);
  else
    snprintf(buf, sizeof buf, "%.1f MiB",
             static_cast<double>(n) / (1024 * 1024));
  return buf;
}

// What the run's end says beyond its outcome: the exit code or signal, the
// limit the runner named, why it could not start.
std::string RunText(const TestRun& run) {
  std::string text = OutcomeWord(run.outcome);
  // Details are gathered first so that brackets appear only when there is something to put in
  // them. A run error with exit code 3 reads "run error (exit code 3)"; further details follow
  // after commas.
  std::vector<std::string> more;
  if (std::optional<int> code = run.ExitCode(); code && *code != 0)
    more.push_back("exit code " + std::to_string(*code));
  if (std::optional<int> sig = run.Signal())
    more.push_back("signal " + std::to_string(*sig));
  // The limit and the reason come only from a run record, so a run known by its time file alone
  // shows neither.
  if (run.record && !run.record->limit.empty())
    more.push_back("limit " + NameToUtf8(run.record->limit));
  if (run.record && run.record->error)
    more.push_back(NameToUtf8(*run.record->error));
  for (size_t k = 0; k < more.size(); ++k)
    text += (k == 0 ? " (" : ", ") + more[k];
  if (!more.empty()) text += ")";
  return text;
}

std::string TimeText(const TestRun& run) {
  std::optional<int64_t> ms = run.Milliseconds();
  return ms ? std::to_string(*ms) + " ms" : std::string("none");
}

// The messages of every row of test j, one a line, as UTF-8.
std::string Messages(const Task& task, const ParsedResult& r, int j) {
  std::string shown;
  for (int i = 1; i <= task.rows; ++i) {
    const std::string& m = r.Message(i, j);
    // Skipping empty rows means a line's place does not tell its row: messages in rows 1 and 3
    // alone give two lines.
    if (m.empty()) continue;
    if (!shown.empty()) shown += '\n';
    shown += MessageToUtf8(m);
  }
  return shown;
}

// The colour of test j's cell: the credit where it has some, else how the
// run ended where that was not by itself within its limits (a crash or a
// limit is never painted as a wrong answer), else the grading program's
// verdict.
const char* CellClass(const Task& task, const ParsedResult& r, int j,
                      const TestRun& run) {
  // With no credit, a time limit outcome and a wrong answer message, the class is "time"; partial
  // credit with the same outcome stays "partial", and Cell adds the corner flag.
  const char* verdict = VerdictClass(task, r, j);
  if (std::string_view(verdict) == "pass" ||
      std::string_view(verdict) == "partial")
    return verdict;
  if (const char* c = OutcomeClass(run.outcome)) return c;
  return verdict;
}

void Cell(std::string& out, const Task& task, const ParsedResult& r, int j,
          const TestRun& run) {
  const char* cls = CellClass(task, r, j, run);
  const std::string shown = Messages(task, r, j);
  // The title is put together as plain text and escaped once as a whole further down, line feeds
  // included.
  std::string title = shown.empty() ? "(no message)" : shown;
  title += "\nrun: " + RunText(run) + "\ntime: " + TimeText(run);
  // Credit from a run that ended badly: the points stand, the corner says
  // how it ran.
  const bool flag =
      OutcomeClass(run.outcome) != nullptr &&
      (std::string_view(cls) == "pass" || std::string_view(cls) == "partial");
  out += std::string("<td class=\"cell ") + cls + (flag ? " flag" : "") +
         "\" data-test=\"" + std::to_string(j) + "\" data-outcome=\"" +
         OutcomeWord(run.outcome) + "\"";
  // The exact time goes into data-ms and the title, while the cell shows the short form: 12345
  // reads "12.3s". Without a known time both the attribute and the span are left out, so that
  // unknown differs from 0.
  std::optional<int64_t> ms = run.Milliseconds();
  if (ms) out += " data-ms=\"" + std::to_string(*ms) + "\"";
  out += " title=\"" + HtmlEscape(title) + "\"><strong>" + KindOf(cls).code +
         "</strong>";
  if (ms) out += "<span class=\"ms\">" + ShortTime(*ms) + "</span>";
  out += "</td>";
}

void StandingsTable(std::string& out, const Contest& contest) {
  out +=
      "<table class=\"standings\" id=\"standings\">\n<thead><tr>"
      "<th>Rank</th><th>Contestant</th>";
  for (const Task& t : contest.tasks)
    out += "<th class=\"num\">" + Name(t.name) + "</th>";
  out += "<th class=\"num\">Total</th></tr></thead>\n<tbody>\n";
  // Nothing is sorted here: rows follow the vector, so the contest must already be in standings
  // order.
  for (size_t k = 0; k < contest.contestants.size(); ++k) {
    const Contestant& c = contest.contestants[k];
    out += "<tr><td class=\"num rank\">" + std::to_string(c.rank) +
           "</td><td class=\"name\"><a href=\"#" + ContestantId(k) + "\">" +
           Name(c.name) + "</a></td>";
    // Headings come from contest.tasks but cells from c.results, so each contestant needs one
    // result per task, in task order, or the columns shift.
    for (const TaskResult& r : c.results) {
      const char* cls = r.status == ResultStatus::kOk ? "num"
                        : r.status == ResultStatus::kNoResult
                            ? "no-result"
                            : "damaged-result";
      out += std::string("<td class=\"") + cls + "\">" +
             HtmlEscape(ScoreText(r)) + "</td>";
    }
    out +=
        "<td class=\"num total\">" + std::to_string(c.total) + "</td></tr>\n";
  }
  out += "</tbody></table>\n";
}

void TaskGrid(std::string& out, const Contest& contest, size_t t) {
  const Task& task = contest.tasks[t];
  const std::string id = std::to_string(t + 1);
  out += "<section class=\"task\" id=\"task-" + id + "\">\n<h2>" +
         Name(task.name) + "</h2>\n<p class=\"meta\">" +
         std::to_string(task.tests) + (task.tests == 1 ? " test" : " tests") +
         ", highest score " + std::to_string(task.max_score) +
         "; in each cell the verdict's code and the CPU time in "
         "milliseconds</p>\n";
  out += "<div class=\"scroll\"><table class=\"grid\" id=\"grid-" + id +
         "\">\n<thead><tr><th>Contestant</th>";
  for (int j = 1; j <= task.tests; ++j)
    out += "<th class=\"num\">" + std::to_string(j) + "</th>";
  out +=
      "<th class=\"num\">Score</th></tr>\n<tr class=\"values\"><th>"
      "value</th>";
  // One value per row of the task, joined by slashes: a test worth 3 in row 1 and 2 in row 2 shows
  // "3/2".
  for (int j = 1; j <= task.tests; ++j) {
    std::string v;
    for (int i = 1; i <= task.rows; ++i) {
      if (i > 1) v += "/";
      v += std::to_string(task.Value(i, j));
    }
    out += "<td class=\"num\">" + v + "</td>";
  }
  out += "<td></td></tr></thead>\n<tbody>\n";
  // Indexed by test number, which starts at 1, so slot 0 stays unused.
  std::vector<int> passed(task.tests + 1, 0);
  for (size_t k = 0; k < contest.contestants.size(); ++k) {
    const Contestant& c = contest.contestants[k];
    const TaskResult& r = c.results[t];
    out += "<tr class=\"contestant\"><th class=\"name\" title=\"" +
           Name(c.name) + "\"><a href=\"#" + ContestantId(k) + "\">" +
           Name(c.name) + "</a></th>";
    if (r.status == ResultStatus::kOk) {
      for (int j = 1; j <= task.tests; ++j) {
        // The parsed result counts tests from 1 but runs counts from 0, hence j - 1.
        Cell(out, task, r.parsed, j, r.runs[j - 1]);
        if (Passed(task, r.parsed, j)) ++passed[j];
      }
    } else if (task.tests > 0) {
      // One cell spans all the tests. A task without tests gets no such cell, since a colspan of 0
      // is not valid HTML.
      const char* cls =
          r.status == ResultStatus::kNoResult ? "no-result" : "damaged-result";
      out += std::string("<td class=\"") + cls + "\" colspan=\"" +
             std::to_string(task.tests) + "\">" + HtmlEscape(ScoreText(r)) +
             "</td>";
    }
    out += "<td class=\"num\">" +
           (r.status == ResultStatus::kOk ? std::to_string(r.score)
                                          : std::string("0")) +
           "</td></tr>\n";
  }
  // Contestants without a whole result stay in n, so they count as not having passed.
  const size_t n = contest.contestants.size();
  out += "</tbody>\n<tfoot><tr><th>passed</th>";
  for (int j = 1; j <= task.tests; ++j) {
    // The colour goes by the count, not by the rounded percentage: 199 of 200 also rounds to 100%
    // but is not everyone.
    const char* cls = passed[j] == 0 ? " class=\"nobody\""
                      : n > 0 && passed[j] == static_cast<int>(n)
                          ? " class=\"everyone\""
                          : "";
    // Adding half of n rounds to the nearest whole: 2 of 3 gives (200 + 1) / 3 = 67. With no
    // contestants the text is empty, which also avoids dividing by zero.
    std::string pct =
        n == 0 ? "" : std::to_string((passed[j] * 100 + n / 2) / n) + "%";
    out += std::string("<td") + cls + " data-test=\"" + std::to_string(j) +
           "\" title=\"" + std::to_string(passed[j]) + " of " +
           std::to_string(n) + " passed\">" + pct + "</td>";
  }
  out += "<td></td></tr></tfoot></table></div>\n</section>\n";
}

// The contestant's own section: every test of every task with its
// message, time, outcome and output size.
void ContestantSection(std::string& out, const Contest& contest, size_t k) {
  const Contestant& c = contest.contestants[k];
  out += "<section class=\"contestant\" id=\"" + ContestantId(k) + "\">\n<h2>" +
         Name(c.name) + "</h2>\n<p class=\"meta\">rank " +
         std::to_string(c.rank) + ", total " + std::to_string(c.total) +
         "</p>\n";
  for (size_t t = 0; t < contest.tasks.size(); ++t) {
    const Task& task = contest.tasks[t];
    const TaskResult& r = c.results[t];
    out +=
        "<h3>" + Name(task.name) + ": " + HtmlEscape(ScoreText(r)) +
        (r.status == ResultStatus::kOk ? " of " + std::to_string(task.max_score)
                                       : std::string()) +
        "</h3>\n";
    // The heading with the score is already written; only an empty table is avoided.
    if (task.tests == 0) continue;
    out += "<table class=\"runs\" data-task=\"" + Name(task.name) +
           "\">\n<thead><tr><th>Test</th><th>Verdict</th><th>Points</th>"
           "<th>Message</th><th>Outcome</th><th class=\"num\">Time</th>"
           "<th class=\"num\">Output</th></tr></thead>\n<tbody>\n";
    for (int j = 1; j <= task.tests; ++j) {
      // Read whatever the status, so runs must hold an entry for each test even when there is no
      // result file: how a run ended is shown all the same.
      const TestRun& run = r.runs[j - 1];
      std::string cls, points, message;
      // The parsed result is used only when the status is ok. Otherwise each row repeats the
      // status text as its message, and points and code stay empty.
      if (r.status == ResultStatus::kOk) {
        cls = CellClass(task, r.parsed, j, run);
        for (int i = 1; i <= task.rows; ++i) {
          if (i > 1) points += ' ';
          points += std::to_string(r.parsed.Points(i, j));
        }
        message = Messages(task, r.parsed, j);
      } else {
        cls = r.status == ResultStatus::kNoResult ? "no-result"
                                                  : "damaged-result";
        message = ScoreText(r);
      }
      const char* code =
          r.status == ResultStatus::kOk ? KindOf(cls.c_str()).code : "";
      // A negative size means unknown and leaves the cell empty; 0 is a real size and shows "0 B".
      int64_t bytes = run.OutputBytes();
      out += "<tr data-test=\"" + std::to_string(j) + "\" data-outcome=\"" +
             OutcomeWord(run.outcome) + "\"><td class=\"num\">" +
             std::to_string(j) + "</td><td class=\"verdict " + cls + "\">" +
             code + "</td><td class=\"num\">" + points +
             "</td><td class=\"message\">" + HtmlEscape(message) +
             "</td><td class=\"outcome\">" + HtmlEscape(RunText(run)) +
             "</td><td class=\"num took\">" +
             (run.Milliseconds() ? TimeText(run) : std::string()) +
             "</td><td class=\"num bytes\">" +
             (bytes >= 0 ? Bytes(bytes) : std::string()) + "</td></tr>\n";
    }
    out += "</tbody></table>\n";
  }
  out += "</section>\n";
}

}  // namespace

std::string FormatHtml(const Contest& contest, const PageInfo& page) {
  // The policy blocks every load and lets only inline styles apply, so a script or an image added
  // to the page would not work unless the policy changes too.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<title>" +
      HtmlEscape(page.title) + "</title>\n<style>";
  // Appended unescaped, because browsers do not decode character references inside a style
  // element; the sheet must therefore never contain a closing style tag.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<h1>" + HtmlEscape(page.title) +
         "</h1>\n<p class=\"meta\">";
  size_t n = contest.contestants.size();
  out += std::to_string(n) + (n == 1 ? " contestant, " : " contestants, ") +
         std::to_string(contest.tasks.size()) +
         (contest.tasks.size() == 1 ? " task" : " tasks");
  if (!page.made.empty())
    out += ", made <time id=\"made\">" + HtmlEscape(page.made) + "</time>";
  out += "</p>\n";
  StandingsTable(out, contest);
  if (!contest.tasks.empty()) {
    out += "<ul class=\"legend\">";
    // Walks the same table KindOf searches, so the legend and the cells cannot disagree. The texts
    // are written unescaped and must hold no ampersand or angle bracket.
    for (const Kind& k : kKinds)
      out += std::string("<li><span class=\"") + k.cls + "\">" + k.code +
             "</span>" + k.text + "</li>";
    out +=
        "<li><span class=\"pass flag\">OK</span>credit from a run that "
        "ended badly</li></ul>\n";
  }
  for (size_t t = 0; t < contest.tasks.size(); ++t) TaskGrid(out, contest, t);
  if (!contest.contestants.empty()) out += "<h2>Each contestant</h2>\n";
  for (size_t k = 0; k < contest.contestants.size(); ++k)
    ContestantSection(out, contest, k);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace standings
