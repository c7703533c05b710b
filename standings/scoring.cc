/*
 * Turns parsed results into scores, per-test credit and places. Rows and tests are counted from 1.
 * Rank adds up the score stored in each TaskResult and does not call Score itself, so those scores
 * must be set before it runs. It reorders the contestants in place, so an index taken into that
 * vector before the call may name someone else after it.
 */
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

TestCredit Credit(const Task& task, const ParsedResult& result, int test) {
  // The rows that count for this test are those with a value listed; a
  // test whose values are all 0 counts every row, so it can still pass.
  bool any_value = false;
  for (int i = 1; i <= result.rows; ++i)
    if (task.Value(i, test) != 0) any_value = true;
  bool some = false, all = true;
  // With no rows, some stays false and the credit is kNone although all is still true. A point in
  // a row valued 0 still sets some: values 0 and 3 with points 1 and 0 give kPartial.
  for (int i = 1; i <= result.rows; ++i) {
    bool points = result.Points(i, test) > 0;
    some = some || points;
    if ((!any_value || task.Value(i, test) != 0) && !points) all = false;
  }
  if (some && all) return TestCredit::kFull;
  return some ? TestCredit::kPartial : TestCredit::kNone;
}

bool Passed(const Task& task, const ParsedResult& result, int test) {
  return Credit(task, result, test) == TestCredit::kFull;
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
    // A tie copies the rank this loop has just given the entry before.
    c.rank = k > 0 && contest->contestants[k - 1].total == c.total
                 ? contest->contestants[k - 1].rank
                 : static_cast<int>(k + 1);
  }
}

}  // namespace standings
