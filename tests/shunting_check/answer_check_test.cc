// The shunting check end to end: when "NEM" is right, when the jury's
// expected output asks for moves, and how the train is read (car values,
// odd layouts, at most 1000 cars).
//
// A failed line read of the contestant's output ("HIBA: Output form\xE1tum
// hiba") cannot be made with real files; io_failure_test.cc covers it with
// FaultFileSystem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/check_cases.h"
#include "tests/support/e2e.h"
#include "tests/support/verdicts.h"

namespace {

using check_cases::Case;
using check_cases::GradeAll;
using check_cases::kMoves;
using check_cases::kNem;
using check_cases::kTooManyCars;
using check_cases::Repeat;
using check_cases::Train;
using e2e::Crlf;
using namespace verdicts;  // the verdict texts, byte for byte

// Grades small made-up tests, each row giving a name, the test input, the jury's expected output,
// the contestant's output and the verdict wanted. The expected first line chooses the path: if it
// is exactly NEM, the answer's first line must be NEM too; otherwise the answer is replayed as
// moves. B and a track number send the train's next car to that track, K takes out the car that
// has waited there longest, and the values must leave without falling, starting from at least 0.
TEST(AnswerCheck, NemIsRightOnlyAsAnExactFirstLine) {
  // This train could in fact be shunted with B1, B2, K2, K1, but the verdicts below follow the
  // jury's NEM, not the train.
  const std::string two = Train({2, 1});
  // A line ends at a carriage return, at the end mark 0x1A or at the end of the file. A line feed
  // alone does not end it but stays part of the text, so the first line is then no longer NEM.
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

TEST(AnswerCheck, AnyOtherExpectedFirstLineMeansMoves) {
  const std::string one = Train({5});
  // An answer of NEM is read here as a move and fails as an invalid step. The jury's own moves are
  // not compared with the answer: for 3 1 2 the list B3 B2 B1 K2 K1 K3 brings out 1, 2, 3 and is
  // right, whatever kMoves holds.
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

TEST(AnswerCheck, CarValuesKeepTheirLowEightBitsAsSigned) {
  // Each car gets its own track and they leave in train order, so the verdict depends only on the
  // values as read: 300 - 256 = 44 may go before 45 but not before 43.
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

TEST(AnswerCheck, HowTheTrainIsRead) {
  const std::string none = Train({});
  // Where the values are in doubt, the moves are chosen to show how they were read. For 2 9 0 and
  // then 1 2, sending both cars through track 1 is right only if 9 0 was skipped, as 9 before 0
  // would be an order error. With line feeds only after N's line, the cars are 3 1 2, and 1
  // leaving after 3 is the error.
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
  // The values never fall and stay below 128, so they survive the cut to eight signed bits, and
  // cars leaving in train order are in the right order.
  for (int i = 0; i < 1000; ++i) thousand.push_back(i / 8);  // 0..124
  std::string through_all_tracks;
  for (int i = 0; i < 1000; ++i) {
    std::string t = std::to_string(i % 3 + 1);
    // Each car leaves its track before the next one enters, so the tracks are used in turn but
    // never hold more than one car.
    through_all_tracks += "B" + t + "\r\nK" + t + "\r\n";
  }
  // The opposite load: all 1000 cars stand on one track before the first leaves.
  std::string all_on_track_3 = Repeat("B3\r\n", 1000) + Repeat("K3\r\n", 1000);
  std::vector<int> more = thousand;
  // 125 still fits the order and the eight bits, and the row below adds moves for this car as
  // well, so the count of 1001 is the only thing wrong.
  more.push_back(125);
  // The limit on cars comes before any look at the answer: NEM where NEM is expected gets the same
  // verdict, and so does an empty output when N is 70000 and no car follows. One B beyond the last
  // car is an invalid operation even though all the cars are already out in order.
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
