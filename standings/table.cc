#include "standings/table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "standings/shown_text.h"

namespace standings {

std::string ScoreText(const TaskResult& result) {
  switch (result.status) {
    case ResultStatus::kOk:
      return std::to_string(result.score);
    case ResultStatus::kNoResult:
      return "no result";
    case ResultStatus::kDamaged:
      return "damaged result";
  }
  return "";
}

namespace {

void Pad(std::string& line, const std::string& cell, size_t width, bool right) {
  std::string pad(width - Columns(cell), ' ');
  line += right ? pad + cell : cell + pad;
}

}  // namespace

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
    for (const TaskResult& r : c.results) row.push_back(ScoreText(r));
    row.push_back(std::to_string(c.total));
    rows.push_back(std::move(row));
  }
  std::vector<size_t> widths(header.size(), 0);
  for (const auto& row : rows)
    for (size_t k = 0; k < row.size(); ++k)
      widths[k] = std::max(widths[k], Columns(row[k]));

  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t k = 0; k < row.size(); ++k) {
      if (k > 0) line += "  ";
      // Names read from the left, numbers from the right.
      Pad(line, row[k], widths[k], /*right=*/k != 1);
    }
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace standings
