// The strict result-file parser: every file the grading program can write
// parses to what it wrote, and every other one says what is wrong with it.
#include "standings/result_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/reference_result.h"
#include "tests/support/e2e.h"
#include "tests/support/files.h"

namespace standings {
namespace {

using e2e::Crlf;

TEST(ResultParser, WhatTheGradingProgramWrites) {
  // Two rows of three tests: points -5 and 1000 (widths 3 and 4), an empty
  // message, a message of exactly 80 bytes, run times -1 and 999.
  const std::string eighty(80, 'x');
  ParsedResult r;
  std::string problem;
  ASSERT_TRUE(
      ParseResult(Crlf({"  1 -51000", "  0  1  0", " 1.1 HELYES", " 1.2 ",
                        " 2.1 HIBA: Sorrendi hiba", " 2.2 " + eighty, " 3.1 a",
                        " 3.2 b", "12 999 -1 "}),
                  2, 3, &r, &problem))
      << problem;
  EXPECT_EQ(r.Points(1, 1), 1);
  EXPECT_EQ(r.Points(1, 2), -5);
  EXPECT_EQ(r.Points(1, 3), 1000);
  EXPECT_EQ(r.Points(2, 2), 1);
  EXPECT_EQ(r.Message(1, 1), "HELYES");
  EXPECT_EQ(r.Message(2, 1), "");
  EXPECT_EQ(r.Message(2, 2), eighty);
  EXPECT_EQ(r.Message(2, 3), "b");
  EXPECT_EQ(r.run_times, (std::vector<int32_t>{12, 999, -1}));

  // Test 10's message line starts with its two digits; no test and no row
  // is one empty line.
  std::string ten_points, ten_messages, ten_times;
  for (int j = 1; j <= 10; ++j) {
    ten_points += "  0";
    ten_messages += (j < 10 ? " " : "") + std::to_string(j) + ".1 m\r\n";
    ten_times += "1 ";
  }
  EXPECT_TRUE(
      ParseResult(ten_points + "\r\n" + ten_messages + ten_times + "\r\n", 1,
                  10, &r, &problem))
      << problem;
  EXPECT_TRUE(ParseResult("\r\n", 0, 0, &r, &problem)) << problem;
  EXPECT_TRUE(ParseResult("\r\n\r\n\r\n", 2, 0, &r, &problem)) << problem;
}

TEST(ResultParser, Damaged) {
  const std::string good = e2e::OneRowResult({{"HELYES", 1}, {"x", 2}});
  struct Case {
    const char* what;
    std::string bytes;
    std::string problem;
  };
  const Case cases[] = {
      {"empty", "", "empty"},
      {"cut inside the last line", good.substr(0, good.size() - 3),
       "cut short: line 4 (the run times) has no line end"},
      {"cut before the run times", Crlf({"  1  0", " 1.1 HELYES", " 2.1 x"}),
       "cut short: ends before line 4 (the run times)"},
      {"cut after the points", Crlf({"  1  0"}),
       "cut short: ends before line 2 (the message of test 1, row 1)"},
      {"line feeds alone", "  1  0\n 1.1 HELYES\n 2.1 x\n1 2 \n",
       "line 1: ends with a line feed alone, not CR LF (was the file "
       "converted?)"},
      {"a stray carriage return",
       "  1  0\r\n 1.1 HEL\rYES\r\n 2.1 x\r\n1 2 \r\n",
       "line 2: a carriage return or line feed inside the message of test 1, "
       "row 1"},
      {"fewer tests than listed", Crlf({"  1", " 1.1 HELYES", "1 "}),
       "line 1: the points of row 1 hold 1 value, the task lists 2 tests"},
      {"more tests than listed",
       Crlf({"  1  0  0", " 1.1 HELYES", " 2.1 x", " 3.1 y", "1 2 3 "}),
       "line 1: the points of row 1 hold 3 values, the task lists 2 tests"},
      {"a point that is no number",
       Crlf({"  1  x", " 1.1 a", " 2.1 b", "1 2 "}),
       "line 1: the points of row 1 are not numbers"},
      {"a point beyond 16 bits", Crlf({"  140000", " 1.1 a", " 2.1 b", "1 2 "}),
       "line 1: the points of row 1 are not 2 numbers laid out 3 wide"},
      {"points not 3 wide", Crlf({" 1 0", " 1.1 a", " 2.1 b", "1 2 "}),
       "line 1: the points of row 1 are not 2 numbers laid out 3 wide"},
      {"a message of another test",
       Crlf({"  1  0", " 1.1 a", " 3.1 b", "1 2 "}),
       "line 3: expects \" 2.1 \" to begin the message of test 2, row 1"},
      {"a message longer than 80 bytes",
       Crlf({"  1  0", " 1.1 " + std::string(81, 'm'), " 2.1 b", "1 2 "}),
       "line 2: the message of test 1, row 1 is longer than 80 bytes"},
      {"a run time too few", Crlf({"  1  0", " 1.1 a", " 2.1 b", "1 "}),
       "line 4: the run times hold 1 value, the task lists 2 tests"},
      {"run times without the last space",
       Crlf({"  1  0", " 1.1 a", " 2.1 b", "1 2"}),
       "line 4: the run times are not each followed by one space"},
      {"a run time beyond 32 bits",
       Crlf({"  1  0", " 1.1 a", " 2.1 b", "1 2147483648 "}),
       "line 4: the run times are not numbers"},
      {"a line after the run times", good + "\r\n",
       "more lines than a task of 2 tests and 1 row has"},
      {"a second row the task does not have",
       Crlf({"  1  0", "  0  0", " 1.1 a", " 1.2 b", " 2.1 c", " 2.2 d",
             "1 2 "}),
       "line 2: expects \" 1.1 \" to begin the message of test 1, row 1"},
      {"binary bytes",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       "cut short: line 1 (the points of row 1) has no line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(test_files::Escape(c.bytes, 120));
    ParsedResult r;
    std::string problem;
    EXPECT_FALSE(ParseResult(c.bytes, 1, 2, &r, &problem));
    EXPECT_EQ(problem, c.problem);
  }
}

// Whatever the bytes, a file that parses is exactly what the grading
// program writes for the values read from it: cut at every byte, and with
// every byte of it changed to a few others, a good file either parses back
// to itself or is damaged; it never yields other values.
TEST(ResultParser, ParsesOnlyWhatWritesBack) {
  const std::string good =
      Crlf({"  1  0100-10", "  0  1 -5  0", " 1.1 HELYES", " 1.2 x",
            " 2.1 HIBA: Hib\xA0s", " 2.2 ", " 3.1 a b", " 3.2 c", " 4.1 d",
            " 4.2 e", "12 999 -1 0 "});
  ParsedResult r;
  std::string problem;
  ASSERT_TRUE(ParseResult(good, 2, 4, &r, &problem)) << problem;
  ASSERT_EQ(ReferenceResultBytes(r), good);
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::string bytes = good.substr(0, cut);
    EXPECT_FALSE(ParseResult(bytes, 2, 4, &r, &problem))
        << test_files::Escape(bytes);
  }
  int parsed = 0;
  for (size_t at = 0; at < good.size(); ++at) {
    for (char to : {' ', '0', '1', '9', '-', '+', '\r', '\n', 'x', '\0'}) {
      std::string bytes = good;
      if (bytes[at] == to) continue;
      bytes[at] = to;
      if (!ParseResult(bytes, 2, 4, &r, &problem)) continue;
      ++parsed;
      EXPECT_EQ(ReferenceResultBytes(r), bytes) << test_files::Escape(bytes);
    }
  }
  EXPECT_GT(parsed, 0);  // the changes inside messages and numbers
  for (int rows = 0; rows <= 3; ++rows) {
    for (int tests = 0; tests <= 5; ++tests) {
      if (rows == 2 && tests == 4) continue;
      EXPECT_FALSE(ParseResult(good, rows, tests, &r, &problem))
          << rows << " rows, " << tests << " tests";
    }
  }
}

}  // namespace
}  // namespace standings
