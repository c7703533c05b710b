#include "standings/scoring.h"

#include <algorithm>

namespace standings {

int64_t Score(const Task& task, const ParsedResult& result) {
  int64_t score = 0;
  for (int i = 1; i <= task.rows; ++i)
    for (int j = 1; j <= task.tests; ++j)
      score += int64_t{result.Points(i, j)} * task.Value(i, j);
  return score;
}

int64_t MaxScore(const Task& task) {
  int64_t score = 0;
  for (int16_t v : task.values) score += v;
  return score;
}

bool Passed(const ParsedResult& result, int test) {
  for (int i = 1; i <= result.rows; ++i)
    if (result.Points(i, test) > 0) return true;
  return false;
}

void Rank(Contest* contest) {
  for (Contestant& c : contest->contestants) {
    c.total = 0;
    for (const TaskResult& r : c.results) c.total += r.score;
  }
  std::stable_sort(contest->contestants.begin(), contest->contestants.end(),
                   [](const Contestant& a, const Contestant& b) {
                     if (a.total != b.total) return a.total > b.total;
                     return a.name < b.name;
                   });
  for (size_t k = 0; k < contest->contestants.size(); ++k) {
    Contestant& c = contest->contestants[k];
    c.rank = k > 0 && contest->contestants[k - 1].total == c.total
                 ? contest->contestants[k - 1].rank
                 : static_cast<int>(k + 1);
  }
}

}  // namespace standings
