// End-to-end cases of the shunting check: each case is one test of a real
// run (train, the jury's expected output, the contestant's output) and the
// message it must leave in the result file. Cases share runs of up to 20
// tests, and every run's result file, standard output and exit status are
// compared whole.
#ifndef TESTS_SUPPORT_CHECK_CASES_H_
#define TESTS_SUPPORT_CHECK_CASES_H_

#include <string>
#include <vector>

namespace check_cases {

// A train too long to check: its verdict.
inline constexpr char kTooManyCars[] =
    "TEST ERROR: Test input has more than 1000 cars";

// The jury's expected outputs: "NEM", or a move list (whose moves are never
// compared with the contestant's; only its first line matters).
inline constexpr char kNem[] = "NEM\r\n";
inline constexpr char kMoves[] = "B1\r\nK1\r\n";

struct Case {
  const char* name;
  std::string train;     // jury/SHUNT.beN
  std::string expected;  // jury/SHUNT.kiN
  std::string answer;    // cont/SHUNT.kiN
  const char* message;   // row 1 of the result file
};

// A test input in the usual layout: N on its line, then the values.
std::string Train(const std::vector<int>& values);

std::string Repeat(const std::string& piece, int times);

// Grades the cases, 20 to a run, and checks everything each run leaves:
// the result file (case by case first, so a failure names the case),
// standard output and exit status. Test k of a run runs k ticks, so the
// run-time line tells the tests apart too.
void GradeAll(const std::vector<Case>& cases);

}  // namespace check_cases

#endif  // TESTS_SUPPORT_CHECK_CASES_H_
