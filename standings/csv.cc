/*
 * Writes the contest as CSV text, in one table by contestant and one by test. Both pass each row
 * to Record, which quotes fields through CsvField and ends the row with CR LF. Contestants are
 * written in their stored order with their stored rank and total, so ranking has to be done
 * before.
 */
#include "standings/csv.h"

#include <string>
#include <vector>

#include "standings/shown_text.h"
#include "standings/table.h"

namespace standings {

std::string CsvField(std::string_view text) {
  // The empty test comes first because front() and back() need at least one character; an empty
  // field is written without quotes.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' ')))
    return std::string(text);
  std::string out = "\"";
  for (char ch : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

namespace {

void Record(std::string& out, const std::vector<std::string>& fields) {
  for (size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += ',';
    out += CsvField(fields[k]);
  }
  out += "\r\n";
}

}  // namespace

std::string FormatCsv(const Contest& contest) {
  std::string out;
  std::vector<std::string> fields = {"rank", "contestant"};
  for (const Task& t : contest.tasks) fields.push_back(NameToUtf8(t.name));
  fields.push_back("total");
  Record(out, fields);
  for (const Contestant& c : contest.contestants) {
    fields = {std::to_string(c.rank), NameToUtf8(c.name)};
    // There is no task name in the row: scores match the headings only because results follows the
    // order of contest.tasks.
    for (const TaskResult& r : c.results) fields.push_back(ScoreText(r));
    fields.push_back(std::to_string(c.total));
    Record(out, fields);
  }
  return out;
}

std::string FormatTestsCsv(const Contest& contest) {
  std::string out;
  Record(out, {"contestant", "task", "test", "points", "message", "outcome",
               "milliseconds"});
  for (const TestLine& l : TestLines(contest))
    Record(out, {l.contestant, l.task, std::to_string(l.test), l.points,
                 l.message, l.outcome, l.milliseconds});
  return out;
}

}  // namespace standings
