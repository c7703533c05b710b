// The shunting task solved, for the jury: whether a train can be shunted,
// and a move list the check accepts when it can.
#ifndef TOOLS_SOLVER_H_
#define TOOLS_SOLVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "shunting_check/train.h"

namespace shunting {

// True when some list of moves shunts values[1..n] (n at most 1000; n <= 0
// is an empty train) into a non-decreasing outgoing train that starts at 0
// or more. Then, when moves is not null, *moves receives such a list
// ("B1".."B3", "K1".."K3"): every car goes onto a side track first, and
// only then do the cars leave.
bool Solve(const int8_t* values, int32_t n, std::vector<std::string>* moves);

// The right answer as a file: "NEM" alone when no move list exists, else
// the moves of Solve; every line ends with carriage return and line feed.
std::string AnswerText(const int8_t* values, int32_t n);
// The same for cars in arrival order, each kept as its low 8 bits.
std::string AnswerText(const std::vector<int>& cars);

}  // namespace shunting

#endif  // TOOLS_SOLVER_H_
