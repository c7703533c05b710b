// The result file the grading program writes (TASK.grd), read back strictly:
// only bytes the grading program could have written for a task of these
// counts are a result. Anything else is damaged, so no score is ever made
// up from a file cut short, edited, or written for another task entry.
#ifndef STANDINGS_RESULT_PARSER_H_
#define STANDINGS_RESULT_PARSER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standings {

// The largest result file the grading program writes is about 10 KiB (5
// rows of 20 tests, 80-byte messages); anything much larger is not one.
inline constexpr size_t kMaxResultBytes = 64 * 1024;

struct ParsedResult {
  int rows = 0;
  int tests = 0;
  // Points of row i, test j at [(i - 1) * tests + (j - 1)].
  std::vector<int16_t> points;
  // The message bytes of row i, test j, at the same index, as written.
  std::vector<std::string> messages;
  std::vector<int32_t> run_times;  // test j at [j - 1]

  int16_t Points(int row, int test) const {
    return points[(row - 1) * tests + (test - 1)];
  }
  const std::string& Message(int row, int test) const {
    return messages[(row - 1) * tests + (test - 1)];
  }
};

// Parses bytes as the result file of a task with rows scoring rows and
// tests tests: the point lines, the message lines and the run-time line,
// each ended by CR LF, and nothing after them. Returns false with *problem
// saying what does not fit, for example "line 3: expects \" 2.1 \" to begin
// the message of test 2, row 1".
bool ParseResult(std::string_view bytes, int rows, int tests,
                 ParsedResult* result, std::string* problem);

}  // namespace standings

#endif  // STANDINGS_RESULT_PARSER_H_
