/*
 * Grades tables of shunting cases by laying each batch out as the tests of one contest and running
 * the real grading program once over it. GradeAll cuts the table into batches, and GradeRun writes
 * the files, gathers the expected output while doing so, and compares it after the run. Train and
 * Repeat build input text for the tables.
 */
#include "tests/support/check_cases.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/e2e.h"

namespace check_cases {

namespace {

// What a test of more than 1000 cars prints.
constexpr char kTooManyCarsStdout[] =
    "Testlib error: Test input has more than 1000 cars\r\n";

// Grades up to 20 cases as the tests of one run.
void GradeRun(const Case* cases, int count) {
  e2e::Fixture f;
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", count));
  f.Write("cont/SHUNT.exe", "");
  std::vector<e2e::Graded> graded;
  std::string out;
  for (int k = 0; k < count; ++k) {
    const Case& c = cases[k];
    std::string s(1, e2e::kSuffixes[k]);
    f.Write("jury/SHUNT.be" + s, c.train);
    f.Write("jury/SHUNT.ki" + s, c.expected);
    f.Write("cont/SHUNT.ki" + s, c.answer);
    f.Write("cont/SHUNT.st" + s, e2e::TimeFile(k + 1));
    graded.push_back({c.message, k + 1});
    if (std::string(c.message) == kTooManyCars) out += kTooManyCarsStdout;
  }
  e2e::Run run = f.Grade();
  std::string grd = f.Read("cont/SHUNT.grd");
  // Case by case first, so a failure names the case.
  size_t at = grd.find("\r\n");
  for (int k = 0; k < count && at != std::string::npos; ++k) {
    size_t end = grd.find("\r\n", at + 2);
    // If no line end follows, end is npos and substr takes the rest, so a cut last line is still
    // compared before the loop stops.
    std::string line = grd.substr(at + 2, end - at - 2);
    // Test numbers fill two columns: " 9.1 ", then "10.1 ".
    std::string prefix =
        (k + 1 < 10 ? " " : "") + std::to_string(k + 1) + ".1 ";
    EXPECT_EQ(line, prefix + cases[k].message) << "case: " << cases[k].name;
    at = end;
  }
  EXPECT_EQ(grd, e2e::OneRowResult(graded));
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.timed_out);
}

}  // namespace

// {3, 1, 2} gives "3\r\n3 1 2\r\n"; an empty train gives "0\r\n\r\n".
std::string Train(const std::vector<int>& values) {
  std::string text = std::to_string(values.size()) + "\r\n";
  for (size_t i = 0; i < values.size(); ++i)
    text += std::to_string(values[i]) + (i + 1 == values.size() ? "" : " ");
  return text + "\r\n";
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

void GradeAll(const std::vector<Case>& cases) {
  for (size_t first = 0; first < cases.size(); first += 20) {
    // 45 cases make runs of 20, 20 and 5.
    int count = static_cast<int>(std::min<size_t>(20, cases.size() - first));
    GradeRun(cases.data() + first, count);
  }
}

}  // namespace check_cases
