// The shunting task solved, for the jury: whether a train can be shunted,
// and a move list the check accepts when it can.
#ifndef TOOLS_SOLVER_H_
#define TOOLS_SOLVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "grading/text_file.h"
#include "shunting_check/validator.h"

namespace shunting {

// A test input as the check sees it.
struct Train {
  int32_t n = 0;                     // as read; below 0 is an empty train
  int8_t values[kMaxCars + 1] = {};  // values[1..n], in arrival order
};

// Reads a test input exactly as the check does: the car count, the rest of
// its line skipped, then n numbers by the text reader's rules, each kept as
// its low 8 bits taken as signed. Returns false, with no car read, when the
// count is above 1000. A number that does not convert or a failed read is
// the text reader's I/O-error stop.
bool ReadTrain(testlib::TextFile& input, Train* train);

// True when some list of moves shunts values[1..n] (n at most 1000; n <= 0
// is an empty train) into a non-decreasing outgoing train that starts at 0
// or more. Then, when moves is not null, *moves receives such a list
// ("B1".."B3", "K1".."K3"): every car goes onto a side track first, and
// only then do the cars leave.
bool Solve(const int8_t* values, int32_t n, std::vector<std::string>* moves);

// The right answer as a file: "NEM" alone when no move list exists, else
// the moves of Solve; every line ends with carriage return and line feed.
std::string AnswerText(const int8_t* values, int32_t n);

}  // namespace shunting

#endif  // TOOLS_SOLVER_H_
