#include "standings/html_page.h"

#include <cstdio>
#include <string>

#include "grading/library_texts.h"
#include "standings/scoring.h"
#include "standings/shown_text.h"
#include "standings/table.h"

namespace standings {

std::string HtmlEscape(std::string_view utf8) {
  std::string shown;
  // Line feeds stay (as references) so a title can hold several lines;
  // every other control character shows as text.
  size_t start = 0;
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
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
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

const char* VerdictClass(const Task& task, const ParsedResult& result,
                         int test) {
  switch (Credit(task, result, test)) {
    case TestCredit::kFull:
      return "pass";
    case TestCredit::kPartial:
      return "partial";
    case TestCredit::kNone:
      break;
  }
  for (int i = 1; i <= result.rows; ++i) {
    const std::string& m = result.Message(i, test);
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

constexpr const char kStyle[] = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { font: 15px/1.35 system-ui, "DejaVu Sans", sans-serif; margin: 1.5rem;
       color: #1d1d1f; background: #fff; }
h1 { font-size: 1.6rem; margin: 0 0 .3rem; }
h2 { font-size: 1.25rem; margin: 2rem 0 .2rem; }
p.meta { margin: 0 0 1rem; color: #555; }
table { border-collapse: collapse; }
th, td { border: 1px solid #c9c9cf; padding: .25rem .5rem; }
thead th { background: #eef0f4; text-align: left; }
.num { text-align: right; font-variant-numeric: tabular-nums; }
table.standings td.total { font-weight: 600; }
table.standings tbody tr:nth-child(even) { background: #fafafc; }
.scroll { overflow-x: auto; max-width: 100%; }
table.grid { font-size: .78rem; }
table.grid th.name { text-align: left; white-space: nowrap; background: #fff;
                     position: sticky; left: 0; }
table.grid td.cell { min-width: 5.6em; max-width: 9em; vertical-align: top;
                     overflow-wrap: anywhere; }
table.grid tr.values td, table.grid tr.values th { color: #555;
                     font-weight: normal; }
table.grid tfoot td { text-align: center; white-space: nowrap; }
td.nobody { background: #7a1020; color: #fff; font-weight: 700; }
td.everyone { background: #dff3df; }
.pass { background: #bfe8c0; }
.wrong { background: #f6c1c1; }
.time { background: #ffd99a; }
.no-output { background: #dcdce2; }
.no-program { background: #c9cdf2; }
.jury-error { background: #e2c2f0; }
.not-judged { background: #f4f4f6; color: #777; }
td.no-result { background: #ececec; font-style: italic; text-align: center; }
td.damaged-result { background: repeating-linear-gradient(45deg, #ffd6e0,
                    #ffd6e0 6px, #fff 6px, #fff 12px); font-weight: 600;
                    text-align: center; }
ul.legend { list-style: none; padding: 0; display: flex; flex-wrap: wrap;
            gap: .4rem 1rem; font-size: .85rem; }
ul.legend span { display: inline-block; width: 1.1em; height: 1.1em;
                 border: 1px solid #999; vertical-align: -.2em;
                 margin-right: .3em; }
@media print {
  @page { size: A4 landscape; margin: 12mm; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { font-size: 9pt; margin: 0; }
  .scroll { overflow: visible; }
  table.grid { font-size: 6.5pt; }
  table.grid td.cell { min-width: 0; }
  table.grid th.name { position: static; }
  section.task { break-before: page; }
  tr { break-inside: avoid; }
  thead { display: table-header-group; }
}
)";

struct Legend {
  const char* cls;
  const char* text;
};

constexpr Legend kLegend[] = {
    {"pass", "passed"},
    {"wrong", "wrong answer"},
    {"time", "over the time limit"},
    {"no-output", "no output"},
    {"no-program", "no program handed in"},
    {"jury-error", "jury's files (TEST ERROR)"},
    {"not-judged", "not judged"},
};

std::string Name(std::string_view bytes) {
  return HtmlEscape(NameToUtf8(bytes));
}

void StandingsTable(std::string& out, const Contest& contest) {
  out +=
      "<table class=\"standings\" id=\"standings\">\n<thead><tr>"
      "<th>Rank</th><th>Contestant</th>";
  for (const Task& t : contest.tasks)
    out += "<th class=\"num\">" + Name(t.name) + "</th>";
  out += "<th class=\"num\">Total</th></tr></thead>\n<tbody>\n";
  for (const Contestant& c : contest.contestants) {
    out += "<tr><td class=\"num rank\">" + std::to_string(c.rank) +
           "</td><td class=\"name\">" + Name(c.name) + "</td>";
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

std::string Seconds(int32_t ticks) {
  char buf[32];
  snprintf(buf, sizeof buf, "%.2f", ticks * 5.0 / 91.0);
  return buf;
}

void Cell(std::string& out, const Task& task, const ParsedResult& r, int j) {
  std::string shown;
  for (int i = 1; i <= task.rows; ++i) {
    const std::string& m = r.Message(i, j);
    if (m.empty()) continue;
    if (!shown.empty()) shown += '\n';
    shown += MessageToUtf8(m);
  }
  int32_t ticks = r.run_times[j - 1];
  std::string title = shown.empty() ? "(no message)" : shown;
  title += "\nrun time: ";
  title += ticks < 0
               ? std::string("none")
               : std::to_string(ticks) + " ticks (" + Seconds(ticks) + " s)";
  std::string text = HtmlEscape(shown);
  // The visible lines of several rows.
  for (size_t p; (p = text.find("&#10;")) != std::string::npos;)
    text.replace(p, 5, "<br>");
  out += std::string("<td class=\"cell ") + VerdictClass(task, r, j) +
         "\" data-test=\"" + std::to_string(j) + "\" title=\"" +
         HtmlEscape(title) + "\">" + text + "</td>";
}

void TaskGrid(std::string& out, const Contest& contest, size_t t) {
  const Task& task = contest.tasks[t];
  const std::string id = std::to_string(t + 1);
  out += "<section class=\"task\" id=\"task-" + id + "\">\n<h2>" +
         Name(task.name) + "</h2>\n<p class=\"meta\">" +
         std::to_string(task.tests) + (task.tests == 1 ? " test" : " tests") +
         ", highest score " + std::to_string(task.max_score) + "</p>\n";
  out += "<div class=\"scroll\"><table class=\"grid\" id=\"grid-" + id +
         "\">\n<thead><tr><th>Contestant</th>";
  for (int j = 1; j <= task.tests; ++j)
    out += "<th class=\"num\">" + std::to_string(j) + "</th>";
  out +=
      "<th class=\"num\">Score</th></tr>\n<tr class=\"values\"><th>"
      "value</th>";
  for (int j = 1; j <= task.tests; ++j) {
    std::string v;
    for (int i = 1; i <= task.rows; ++i) {
      if (i > 1) v += " / ";
      v += std::to_string(task.Value(i, j));
    }
    out += "<td class=\"num\">" + v + "</td>";
  }
  out += "<td></td></tr></thead>\n<tbody>\n";
  std::vector<int> passed(task.tests + 1, 0);
  for (const Contestant& c : contest.contestants) {
    const TaskResult& r = c.results[t];
    out +=
        "<tr class=\"contestant\"><th class=\"name\">" + Name(c.name) + "</th>";
    if (r.status == ResultStatus::kOk) {
      for (int j = 1; j <= task.tests; ++j) {
        Cell(out, task, r.parsed, j);
        if (Passed(task, r.parsed, j)) ++passed[j];
      }
    } else if (task.tests > 0) {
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
  const size_t n = contest.contestants.size();
  out += "</tbody>\n<tfoot><tr><th>passed</th>";
  for (int j = 1; j <= task.tests; ++j) {
    const char* cls = passed[j] == 0 ? " class=\"nobody\""
                      : n > 0 && passed[j] == static_cast<int>(n)
                          ? " class=\"everyone\""
                          : "";
    std::string pct =
        n == 0 ? ""
               : "<br>" + std::to_string((passed[j] * 100 + n / 2) / n) + "%";
    out += std::string("<td") + cls + " data-test=\"" + std::to_string(j) +
           "\">" + std::to_string(passed[j]) + "/" + std::to_string(n) + pct +
           "</td>";
  }
  out += "<td></td></tr></tfoot></table></div>\n</section>\n";
}

}  // namespace

std::string FormatHtml(const Contest& contest, const PageInfo& page) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<title>" +
      HtmlEscape(page.title) + "</title>\n<style>";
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
    for (const Legend& l : kLegend)
      out += std::string("<li><span class=\"") + l.cls + "\"></span>" + l.text +
             "</li>";
    out += "</ul>\n";
  }
  for (size_t t = 0; t < contest.tasks.size(); ++t) TaskGrid(out, contest, t);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace standings
