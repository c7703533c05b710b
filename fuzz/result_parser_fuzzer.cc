// The collector's result-file parser over arbitrary bytes. It must never
// crash, and a file it accepts must be exactly what the grading program
// writes for the values it read (tests/support/reference_result), so no
// other bytes can ever pass for a result.
//
// Input layout: byte 0 the row count (its value mod 7, so 6 is one more
// than any task has), byte 1 the test count (mod 23), then the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/reference_result.h"
#include "standings/result_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > standings::kMaxResultBytes + 2) return 0;
  const int rows = data[0] % 7;
  const int tests = data[1] % 23;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2,
                               size - 2);
  standings::ParsedResult r;
  std::string problem;
  if (!standings::ParseResult(bytes, rows, tests, &r, &problem)) {
    if (problem.empty()) abort();  // a refusal always says why
    return 0;
  }
  if (r.rows != rows || r.tests != tests ||
      standings::ReferenceResultBytes(r) != bytes)
    abort();
  return 0;
}
