// End-to-end cases of the shunting check: each case is one test of a real
// run (train, the jury's expected output, the contestant's output) and the
// message it must leave in the result file. Cases share runs of up to 20
// tests, and every run's result file, standard output and exit status are
// compared whole.
//
// A failed line read of the contestant's output ("HIBA: Output form\xE1tum
// hiba") cannot be made with real files; the fault-injection tests cover it
// with FaultFileSystem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/verdicts.h"

namespace {

using e2e::Crlf;
using verdicts::kCorrect;
using verdicts::kIncomplete;
using verdicts::kInvalidOperation;
using verdicts::kInvalidStep;
using verdicts::kOrderError;
using verdicts::kWrongAnswer;

// A train too long to check: its verdict and what it prints.
const char kTooManyCars[] = "TEST ERROR: Test input has more than 1000 cars";
// Printed once for each test that has too many cars; GradeRun joins the copies in test order.
const char kTooManyCarsStdout[] =
    "Testlib error: Test input has more than 1000 cars\r\n";

// The jury's expected outputs: "NEM", or a move list (whose moves are never
// compared with the contestant's; only its first line matters).
const char kNem[] = "NEM\r\n";
// These two moves need not solve the case's train: any first line other than NEM has the
// contestant's moves replayed.
const char kMoves[] = "B1\r\nK1\r\n";

// The last character of each test's file names: test 1 ends in 1, test 10 in a, test 20 in k. The
// string has twenty characters, so GradeRun must not be given more cases than that.
const char kSuffixes[] = "123456789abcdefghijk";

struct Case {
  const char* name;
  std::string train;     // jury/SHUNT.beN
  std::string expected;  // jury/SHUNT.kiN
  std::string answer;    // cont/SHUNT.kiN
  const char* message;   // row 1 of the result file
};

// A test input in the usual layout: N on its line, then the values.
std::string Train(const std::vector<int>& values) {
  // Train({3, 1, 2}) is "3", a line end, "3 1 2", a line end. With no values the second line is
  // empty but its line end is still written.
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

// Grades up to 20 cases as the tests of one run and checks everything the
// run leaves. Test k runs k ticks, so the run-time line tells the tests
// apart too.
void GradeRun(const Case* cases, int count) {
  // One fixture serves the whole run, so the cases differ only by file suffix and an effect of one
  // test on a later one would show.
  e2e::Fixture f;
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", count));
  // The program is an empty file: the outputs and times it would have left are written below, and
  // only the grading is under test.
  f.Write("cont/SHUNT.exe", "");
  std::vector<e2e::Graded> graded;
  std::string out;
  for (int k = 0; k < count; ++k) {
    const Case& c = cases[k];
    std::string s(1, kSuffixes[k]);
    f.Write("jury/SHUNT.be" + s, c.train);
    f.Write("jury/SHUNT.ki" + s, c.expected);
    f.Write("cont/SHUNT.ki" + s, c.answer);
    f.Write("cont/SHUNT.st" + s, e2e::TimeFile(k + 1));
    graded.push_back({c.message, k + 1});
    // Compared as strings, since comparing two char pointers would compare addresses.
    if (std::string(c.message) == kTooManyCars) out += kTooManyCarsStdout;
  }
  e2e::Run run = f.Grade();
  std::string grd = f.Read("cont/SHUNT.grd");
  // Case by case first, so a failure names the case.
  size_t at = grd.find("\r\n");
  // A file with too few lines sets at to npos and ends the loop early. The missing lines then fail
  // the whole comparison.
  for (int k = 0; k < count && at != std::string::npos; ++k) {
    size_t end = grd.find("\r\n", at + 2);
    std::string line = grd.substr(at + 2, end - at - 2);
    // Test numbers take two places, so the first line starts " 1.1 " and the tenth "10.1 "; the 1
    // after the dot is the row.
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

void GradeAll(const std::vector<Case>& cases) {
  // Splits the cases into runs of at most 20: with 25 cases, the 21st is test 1 of a second run. A
  // case's test number thus depends on its place in the list, so failures are better traced by
  // name.
  for (size_t first = 0; first < cases.size(); first += 20) {
    int count = static_cast<int>(std::min<size_t>(20, cases.size() - first));
    GradeRun(cases.data() + first, count);
  }
}

// The verdicts fit a reader that ends a line at a carriage return, the end mark 0x1A or the end of
// the file. A line feed alone stays in the line, so "NEM" and a line feed is a four-byte line and
// not equal to NEM.
TEST(AnswerCheck, NemIsRightOnlyAsAnExactFirstLine) {
  const std::string two = Train({2, 1});
  GradeAll({
      {"NEM with CR LF", two, kNem, "NEM\r\n", kCorrect},
      {"NEM with no line end", two, kNem, "NEM", kCorrect},
      {"NEM ended by the end mark", two, kNem, "NEM\x1A", kCorrect},
      {"NEM followed by more lines", two, kNem, "NEM\r\nB1\r\nxyz\r\n",
       kCorrect},
      {"NEM with a line feed alone", two, kNem, "NEM\n", kWrongAnswer},
      {"NEM with a line feed alone, then more", two, kNem, "NEM\nB1\r\n",
       kWrongAnswer},
      {"NEM followed by a space", two, kNem, "NEM \r\n", kWrongAnswer},
      {"nem in lower case", two, kNem, "nem\r\n", kWrongAnswer},
      {"NEM after an empty line", two, kNem, "\r\nNEM\r\n", kWrongAnswer},
      {"empty output", two, kNem, "", kWrongAnswer},
      // The jury's "NEM" is trusted: moves are not replayed, even valid ones.
      {"valid moves where NEM is expected", Train({5}), kNem,
       Crlf({"B1", "K1"}), kWrongAnswer},
      {"jury's NEM with no line end", two, "NEM", "NEM\r\n", kCorrect},
      {"jury's NEM followed by moves", two, "NEM\r\nB1\r\n", "NEM\r\n",
       kCorrect},
  });
}

// The jury's line must match just as exactly. When it does not, the contestant's NEM is taken as a
// move and fails as an invalid step. In the case of other valid moves, 3, 1 and 2 go to tracks 3,
// 2 and 1, and K2, K1, K3 send out 1, 2, 3. An empty train needs no moves, so an empty answer
// completes it.
TEST(AnswerCheck, AnyOtherExpectedFirstLineMeansMoves) {
  const std::string one = Train({5});
  GradeAll({
      {"expected first line empty", one, "\r\nNEM\r\n", "NEM\r\n",
       kInvalidStep},
      {"expected output empty", one, "", "NEM\r\n", kInvalidStep},
      {"expected nem in lower case", one, "nem\r\n", "NEM\r\n", kInvalidStep},
      {"expected NEM and a space", one, "NEM \r\n", "NEM\r\n", kInvalidStep},
      {"expected NEM with a line feed alone", one, "NEM\n", "NEM\n",
       kInvalidStep},
      {"expected moves, answer NEM", one, kMoves, "NEM\r\n", kInvalidStep},
      {"expected moves, answer other valid moves", Train({3, 1, 2}), kMoves,
       Crlf({"B3", "B2", "B1", "K2", "K1", "K3"}), kCorrect},
      {"empty expected output, empty train, empty answer", "", "", "",
       kCorrect},
  });
}

// Bn puts the next incoming car on track n, and Kn sends out the car that has waited longest
// there. A move with no car to take is an invalid operation, a car smaller than the one sent
// before it is an order error, and moves that run out with cars left are incomplete. The
// comparison starts from 0, which is why -3 fails as the first car and 0 does not.
TEST(Validator, EveryVerdict) {
  GradeAll({
      {"three cars sorted through three tracks", Train({3, 1, 2}), kMoves,
       Crlf({"B1", "B2", "B3", "K2", "K3", "K1"}), kCorrect},
      {"a track is first in, first out", Train({1, 2}), kMoves,
       Crlf({"B1", "B1", "K1", "K1"}), kCorrect},
      {"a smaller car after a larger one", Train({2, 1}), kMoves,
       Crlf({"B1", "B1", "K1", "K1"}), kOrderError},
      {"equal values may follow each other", Train({1, 1}), kMoves,
       Crlf({"B1", "K1", "B2", "K2"}), kCorrect},
      {"B with no car left", Train({5}), kMoves, Crlf({"B1", "K1", "B2"}),
       kInvalidOperation},
      {"K before any B", Train({5}), kMoves, Crlf({"K1", "B1"}),
       kInvalidOperation},
      {"K on another track than the car's", Train({5}), kMoves,
       Crlf({"B1", "K2"}), kInvalidOperation},
      {"K on a track already emptied", Train({5}), kMoves,
       Crlf({"B3", "K3", "K3"}), kInvalidOperation},
      {"empty output for one car", Train({5}), kMoves, "", kIncomplete},
      {"a car left on a track", Train({2, 1}), kMoves, Crlf({"B1", "B2", "K2"}),
       kIncomplete},
      {"a car left incoming", Train({1, 2}), kMoves, Crlf({"B1", "K1"}),
       kIncomplete},
      {"a car below 0 sent first", Train({-3}), kMoves, Crlf({"B1", "K1"}),
       kOrderError},
      {"0 may be sent first", Train({0}), kMoves, Crlf({"B2", "K2"}), kCorrect},
      // Lines after the first failing move are not read.
      {"the first failure decides", Train({5}), kMoves,
       Crlf({"B1", "B1", "B4"}), kInvalidOperation},
      {"an order error before a bad line", Train({2, 1}), kMoves,
       Crlf({"B1", "B2", "K1", "K2", "junk"}), kOrderError},
  });
}

TEST(Validator, OnlyTheSixExactLinesAreMoves) {
  // The line under test comes first and a correct solution for the one car follows. Skipping the
  // bad line would therefore give a correct verdict, and only refusing it gives an invalid step.
  // The line also serves as the case's name, so the empty line has an empty name.
  std::vector<Case> cases;
  for (const char* line : {"b1", "k1", "B1 ", " B1", "B1\t", "B4", "B0", "K4",
                           "K0", "", "NEM", "B", "B12", "C1", "1B", "B\xB1"})
    cases.push_back(
        {line, Train({5}), kMoves, Crlf({line, "B1", "K1"}), kInvalidStep});
  GradeAll(cases);
}

TEST(Validator, LineEndsAndTheEndMark) {
  const std::string one = Train({5});
  // 300 bytes that start with a valid move: cutting the line to 255 bytes must not shorten it to
  // B1. In the cases below, the end mark is a literal of its own before B1, because a hex escape
  // takes in all the hex digits that follow and \x1AB1 would be read as one number.
  const std::string long_line = "B1" + std::string(298, 'x');
  GradeAll({
      {"moves with line feeds alone", one, kMoves, "B1\nK1\n", kInvalidStep},
      {"an empty last line", one, kMoves, "B1\r\nK1\r\n\r\n", kInvalidStep},
      {"no line end after the last move", one, kMoves, "B1\r\nK1", kCorrect},
      {"carriage returns alone", one, kMoves, "B1\rK1\r", kCorrect},
      {"a second carriage return makes an empty line", one, kMoves,
       "B1\r\r\nK1\r\n", kInvalidStep},
      {"reading ends at the end mark", one, kMoves,
       "B1\r\nK1\r\n\x1A"
       "B1\r\n",
       kCorrect},
      {"the end mark ends a move's line", one, kMoves,
       "B1\r\nK1\x1A"
       "junk",
       kCorrect},
      {"the end mark before the last move", one, kMoves,
       "B1\r\n\x1A"
       "K1\r\n",
       kIncomplete},
      {"the end mark first, no cars", Train({}), kMoves,
       "\x1A"
       "B1\r\n",
       kCorrect},
      {"a 300-byte line starting B1", one, kMoves,
       long_line + "\r\nB1\r\nK1\r\n", kInvalidStep},
      {"a move beyond the 255-byte cut", one, kMoves,
       "B1\r\n" + std::string(255, 'x') + "K1\r\n", kInvalidStep},
      {"B1 padded to 255 bytes", one, kMoves,
       "B1" + std::string(253, ' ') + "\r\nK1\r\n", kInvalidStep},
  });
}

TEST(AnswerCheck, CarValuesKeepTheirLowEightBitsAsSigned) {
  // The two cars leave in the order they came, so the verdict rests on their values alone. Read in
  // full, 300 before 45 would be an order error; as 300 - 256 = 44 it is correct. In the same way
  // -129 + 256 = 127, equal to $7F, which is 127 in hexadecimal.
  const std::vector<std::string> two_in_order = {"B1", "B2", "K1", "K2"};
  GradeAll({
      {"200 is -56, below 0", Train({200}), kMoves, Crlf({"B1", "K1"}),
       kOrderError},
      {"300 is 44, below 45", Train({300, 45}), kMoves, Crlf(two_in_order),
       kCorrect},
      {"300 is 44, above 43", Train({300, 43}), kMoves, Crlf(two_in_order),
       kOrderError},
      {"255 is -1", Train({255}), kMoves, Crlf({"B1", "K1"}), kOrderError},
      {"256 is 0", Train({256, 0}), kMoves, Crlf(two_in_order), kCorrect},
      {"-129 and $7F are both 127", "2\r\n-129 $7F\r\n", kMoves,
       Crlf(two_in_order), kCorrect},
      {"-128 stays below 127", Train({127, -128}), kMoves, Crlf(two_in_order),
       kOrderError},
  });
}

// Most trains here are chosen so that another reading would change the verdict. If the 9 and 0
// after N were taken as cars, they would leave as 9, 0 and give an order error, while 1, 2 is
// correct. With line feeds after a proper first line the cars are 3, 1, 2, and sending 1 after 3
// is the order error. A negative N acts as no cars: an empty output is complete and a B move finds
// nothing to take.
TEST(AnswerCheck, HowTheTrainIsRead) {
  const std::string none = Train({});
  GradeAll({
      {"N = 0 and an empty output", none, kMoves, "", kCorrect},
      {"N = 0 and a B move", none, kMoves, Crlf({"B1"}), kInvalidOperation},
      {"empty test input", "", kMoves, "", kCorrect},
      {"negative N and an empty output", "-2\r\n1 2\r\n", kMoves, "", kCorrect},
      {"negative N and a B move", "-2\r\n1 2\r\n", kMoves, Crlf({"B1"}),
       kInvalidOperation},
      // 5 0 0: the missing values read as 0.
      {"fewer numbers than N, zeros first", "3\r\n5\r\n", kMoves,
       Crlf({"B1", "B2", "B3", "K2", "K3", "K1"}), kCorrect},
      {"fewer numbers than N, 5 first", "3\r\n5\r\n", kMoves,
       Crlf({"B1", "K1", "B2", "K2"}), kOrderError},
      // The line skip after N finds no carriage return: every car is 0.
      {"line feeds alone", "3\n3\n1\n2\n", kMoves,
       Crlf({"B1", "B1", "B1", "K1", "K1", "K1"}), kCorrect},
      {"line feeds alone after N's line", "3\r\n3\n1\n2\n", kMoves,
       Crlf({"B1", "B1", "B1", "K1", "K1", "K1"}), kOrderError},
      {"the rest of N's line is skipped", "2 9 0\r\n1 2\r\n", kMoves,
       Crlf({"B1", "B1", "K1", "K1"}), kCorrect},
      {"values over several lines after empty lines",
       "\r\n\r\n2\r\n\r\n1\r\n\r\n2\r\n", kMoves,
       Crlf({"B1", "B1", "K1", "K1"}), kCorrect},
      {"nothing after the N-th number is read", "2\r\n1 2 zzz\r\n", kMoves,
       Crlf({"B1", "B1", "K1", "K1"}), kCorrect},
  });
}

TEST(AnswerCheck, AtMostOneThousandCars) {
  std::vector<int> thousand;
  // Eight cars share each value, and the values never fall and stay within a signed byte, so
  // sending the cars in the order they came is correct.
  for (int i = 0; i < 1000; ++i) thousand.push_back(i / 8);  // 0..124
  std::string through_all_tracks;
  // Each car leaves its track before the next one arrives, so no track holds more than one. The
  // moves for track 3 alone are the opposite: all 1000 cars wait there together.
  for (int i = 0; i < 1000; ++i) {
    std::string t = std::to_string(i % 3 + 1);
    through_all_tracks += "B" + t + "\r\nK" + t + "\r\n";
  }
  std::string all_on_track_3 = Repeat("B3\r\n", 1000) + Repeat("K3\r\n", 1000);
  std::vector<int> more = thousand;
  // 125 keeps the order and still fits a signed byte, and the case adds B1 and K1 for this car, so
  // the count alone can bring the error. The NEM case shows that the limit also comes before the
  // comparison of first lines, and the 70000 case that N is enough without any values.
  more.push_back(125);
  GradeAll({
      {"1000 cars", Train(thousand), kMoves, through_all_tracks, kCorrect},
      {"1000 cars on one track", Train(thousand), kMoves, all_on_track_3,
       kCorrect},
      {"1000 cars and one B too many", Train(thousand), kMoves,
       all_on_track_3 + "B1\r\n", kInvalidOperation},
      {"1000 cars, the last left on its track", Train(thousand), kMoves,
       Repeat("B3\r\n", 1000) + Repeat("K3\r\n", 999), kIncomplete},
      {"1001 cars", Train(more), kMoves, through_all_tracks + "B1\r\nK1\r\n",
       kTooManyCars},
      {"1001 cars, expecting NEM", Train(more), kNem, "NEM\r\n", kTooManyCars},
      // The run goes on after the jury's mistake.
      {"a test after 1001 cars", Train({3, 1, 2}), kMoves,
       Crlf({"B1", "B2", "B3", "K2", "K3", "K1"}), kCorrect},
      {"N far above 1000, nothing else", "70000\r\n", kMoves, "", kTooManyCars},
  });
}

}  // namespace
