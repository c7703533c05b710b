// The standings as a table for the terminal.
#ifndef STANDINGS_TABLE_H_
#define STANDINGS_TABLE_H_

#include <string>
#include <vector>

#include "standings/contest.h"

namespace standings {

// One line per contestant in standings order under a header line: rank,
// name, each task's score ("no result" or "damaged result" where there is
// none), total. Columns line up for accented letters; every line ends with
// a line feed.
std::string FormatTable(const Contest& contest);

// One test of one contestant, as the per-test outputs (--csv-tests,
// --details) show it; text in UTF-8.
struct TestLine {
  std::string contestant;
  std::string task;
  int test = 0;
  std::string points;        // each row's points, space-separated; empty
                             // without a whole result
  std::string message;       // the rows' messages, one a line; "no result" or
                             // "damaged result" without a whole result
  std::string outcome;       // OutcomeWord
  std::string milliseconds;  // empty when not measured
};

// Every contestant's tests, contestants in standings order, tasks in the
// task list's order.
std::vector<TestLine> TestLines(const Contest& contest);

// The same lines as a table for the terminal under the header "Contestant
// Task Test Points Outcome Time Message"; a message of several rows on one
// line, the rows joined by " / ", control characters shown as \xNN.
std::string FormatDetails(const Contest& contest);

// The text a task's cell shows: the score, or what stands in its place.
std::string ScoreText(const TaskResult& result);

}  // namespace standings

#endif  // STANDINGS_TABLE_H_
