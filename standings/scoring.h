// Scores and ranks. A task's score is the sum over its rows and tests of
// the points times the value verseny.dat lists for that row and test, so
// the listed values weigh the tests; the total is the sum over tasks, a
// task without a whole result counting 0.
#ifndef STANDINGS_SCORING_H_
#define STANDINGS_SCORING_H_

#include <cstdint>

#include "standings/contest.h"
#include "standings/result_parser.h"

namespace standings {

// The score of result, parsed for task's counts.
int64_t Score(const Task& task, const ParsedResult& result);
// The score of a result with every point 1.
int64_t MaxScore(const Task& task);

enum class TestCredit {
  kFull,     // points in every row that counts for the test
  kPartial,  // points in some rows but not all
  kNone,
};

// The credit of test (1-based) of a whole result of task: the rows that
// count are those whose listed value for the test is not 0 (every row when
// all are 0).
TestCredit Credit(const Task& task, const ParsedResult& result, int test);
// Whether the test passed: full credit.
bool Passed(const Task& task, const ParsedResult& result, int test);

// Sets every contestant's total and rank and sorts them into standings
// order: higher total first, equal totals sharing a rank, the next rank
// skipping (1, 2, 2, 4); within a rank by name, byte order.
void Rank(Contest* contest);

}  // namespace standings

#endif  // STANDINGS_SCORING_H_
