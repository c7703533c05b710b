/*
 * Builds the terminal tables and the per-test lines. FormatDetails gets its rows from TestLines,
 * FormatTable straight from the contestants, and both pass finished text to Align, which measures
 * all the rows before writing one. Contestants appear in the order they are stored, so ranking has
 * to come first. Results and runs are found by position, so each contestant needs a result for
 * each task and a run for each test.
 */
#include "standings/table.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "standings/shown_text.h"

namespace standings {

std::string ScoreText(const TaskResult& result) {
  if (result.status == ResultStatus::kOk) return std::to_string(result.score);
  return StatusWord(result.status);
}

std::vector<TestLine> TestLines(const Contest& contest) {
  std::vector<TestLine> lines;
  for (const Contestant& c : contest.contestants)
    for (size_t t = 0; t < contest.tasks.size(); ++t) {
      const Task& task = contest.tasks[t];
      const TaskResult& r = c.results[t];
      for (int j = 1; j <= task.tests; ++j) {
        TestLine line;
        line.contestant = NameToUtf8(c.name);
        line.task = NameToUtf8(task.name);
        line.test = j;
        if (r.status == ResultStatus::kOk) {
          for (int i = 1; i <= task.rows; ++i) {
            if (i > 1) line.points += ' ';
            line.points += std::to_string(r.parsed.Points(i, j));
            const std::string& m = r.parsed.Message(i, j);
            // The row's points are already added, so a row without a message still shows its
            // points and leaves no blank line in the message.
            if (m.empty()) continue;
            if (!line.message.empty()) line.message += '\n';
            line.message += MessageToUtf8(m);
          }
        } else {
          line.message = ScoreText(r);
        }
        // Runs are stored from 0, tests count from 1. This is outside the status check, so a test
        // without a whole result still reports its outcome and time.
        const TestRun& run = r.runs[j - 1];
        line.outcome = OutcomeWord(run.outcome);
        if (std::optional<int64_t> ms = run.Milliseconds())
          line.milliseconds = std::to_string(*ms);
        lines.push_back(std::move(line));
      }
    }
  return lines;
}

namespace {

void Pad(std::string& line, const std::string& cell, size_t width, bool right) {
  // width must be at least Columns(cell), or the unsigned subtraction wraps to a huge count. Align
  // keeps to this by passing the widest cell of the column.
  std::string pad(width - Columns(cell), ' ');
  line += right ? pad + cell : cell + pad;
}

// rows as aligned columns, two spaces apart; the columns in left_aligned
// read from the left, the others from the right.
std::string Align(const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& left_aligned) {
  // left_aligned fixes the number of columns; a row with more cells would index past widths.
  std::vector<size_t> widths(left_aligned.size(), 0);
  for (const auto& row : rows)
    for (size_t k = 0; k < row.size(); ++k)
      widths[k] = std::max(widths[k], Columns(row[k]));
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t k = 0; k < row.size(); ++k) {
      if (k > 0) line += "  ";
      // The last column is not padded: no spaces at the line's end.
      if (k + 1 == row.size() && left_aligned[k])
        line += row[k];
      else
        Pad(line, row[k], widths[k], /*right=*/!left_aligned[k]);
    }
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string FormatDetails(const Contest& contest) {
  std::vector<std::vector<std::string>> rows = {
      {"Contestant", "Task", "Test", "Points", "Outcome", "Time", "Message"}};
  for (const TestLine& l : TestLines(contest)) {
    std::string message = l.message;
    // Each search starts over from the front and ends because the replacement holds no line feed.
    // It must come before ShowControls, which would turn the line feeds into \x0A.
    for (size_t p; (p = message.find('\n')) != std::string::npos;)
      message.replace(p, 1, " / ");
    rows.push_back({ShowControls(l.contestant), ShowControls(l.task),
                    std::to_string(l.test), l.points, l.outcome,
                    l.milliseconds.empty() ? "" : l.milliseconds + " ms",
                    ShowControls(message)});
  }
  return Align(rows, {true, true, false, false, true, false, true});
}

std::string FormatTable(const Contest& contest) {
  // Rows of cells: rank, name, tasks..., total.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header = {"Rank", "Contestant"};
  for (const Task& t : contest.tasks)
    header.push_back(ShowControls(NameToUtf8(t.name)));
  header.push_back("Total");
  rows.push_back(header);
  for (const Contestant& c : contest.contestants) {
    std::vector<std::string> row = {std::to_string(c.rank),
                                    ShowControls(NameToUtf8(c.name))};
    // One cell per result, so the results must match the task list in number and order to stand
    // under their headers.
    for (const TaskResult& r : c.results) row.push_back(ScoreText(r));
    row.push_back(std::to_string(c.total));
    rows.push_back(std::move(row));
  }
  // Names read from the left, numbers from the right.
  std::vector<bool> left(header.size(), false);
  left[1] = true;
  return Align(rows, left);
}

}  // namespace standings
