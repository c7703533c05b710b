/*
 * Builds the text as a table of points, labelled messages and a line of run times.
 */
#include "tests/support/reference_result.h"

#include <cstdio>

namespace standings {

std::string ReferenceResultBytes(const ParsedResult& r) {
  std::string out;
  char buf[32];
  for (int i = 1; i <= r.rows; ++i) {
    for (int j = 1; j <= r.tests; ++j) {
      snprintf(buf, sizeof buf, "%3d", r.Points(i, j));
      out += buf;
    }
    out += "\r\n";
  }
  // Tests are now the outer loop: two tests and two rows give 1.1, 1.2, 2.1, 2.2.
  for (int j = 1; j <= r.tests; ++j)
    for (int i = 1; i <= r.rows; ++i) {
      snprintf(buf, sizeof buf, "%2d.%d ", j, i);
      out += buf + r.Message(i, j) + "\r\n";
    }
  for (int j = 1; j <= r.tests; ++j)
    out += std::to_string(r.run_times[j - 1]) + " ";
  return out + "\r\n";
}

}  // namespace standings
