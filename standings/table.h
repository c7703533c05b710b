// The standings as a table for the terminal.
#ifndef STANDINGS_TABLE_H_
#define STANDINGS_TABLE_H_

#include <string>

#include "standings/contest.h"

namespace standings {

// One line per contestant in standings order under a header line: rank,
// name, each task's score ("no result" or "damaged result" where there is
// none), total. Columns line up for accented letters; every line ends with
// a line feed.
std::string FormatTable(const Contest& contest);

// The text a task's cell shows: the score, or what stands in its place.
std::string ScoreText(const TaskResult& result);

}  // namespace standings

#endif  // STANDINGS_TABLE_H_
