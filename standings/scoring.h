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

// Whether test (1-based) of a whole result passed: some row gave it points.
bool Passed(const ParsedResult& result, int test);

// Sets every contestant's total and rank and sorts them into standings
// order: higher total first, equal totals sharing a rank, the next rank
// skipping (1, 2, 2, 4); within a rank by name, byte order.
void Rank(Contest* contest);

}  // namespace standings

#endif  // STANDINGS_SCORING_H_
