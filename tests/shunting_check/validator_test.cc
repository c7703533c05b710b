// The move-list validator: every verdict, which lines are moves, line ends
// and the end mark, end to end through the grading program; then Replay on
// its own: what it leaves unread, and trains at the edges of its room,
// where running it in-process shows more than a result file does.
#include "shunting_check/validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/check_cases.h"
#include "tests/support/e2e.h"
#include "tests/support/verdicts.h"

namespace {

using check_cases::Case;
using check_cases::GradeAll;
using check_cases::kMoves;
using check_cases::Train;
using e2e::Crlf;
using namespace verdicts;  // the verdict texts, byte for byte

// Each case pairs a train with the bytes of a move list and the verdict expected. B takes the next
// incoming car onto the named track and K sends off the car that has stood there longest. In the
// first case 3, 1 and 2 go to tracks 1, 2 and 3, and K2, K3, K1 send them as 1, 2, 3. The order
// check starts from 0, so a first car of -3 fails while a first car of 0 passes.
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

// Each bad line stands before B1 and K1, which alone would solve the train, so the verdict can
// come only from that line. The last one, byte B1 hex, is the digit 1 (31 hex) with its high bit
// set, and must not pass for it.
TEST(Validator, OnlyTheSixExactLinesAreMoves) {
  std::vector<Case> cases;
  for (const char* line : {"b1", "k1", "B1 ", " B1", "B1\t", "B4", "B0", "K4",
                           "K0", "", "NEM", "B", "B12", "C1", "1B", "B\xB1"})
    cases.push_back(
        {line, Train({5}), kMoves, Crlf({line, "B1", "K1"}), kInvalidStep});
  GradeAll(cases);
}

// A carriage return ends a line and a line feed alone does not, so B1 and K1 parted by a line feed
// are one bad line. The literals break after \x1A because a B1 right behind it would be read as
// more hex digits of the escape.
TEST(Validator, LineEndsAndTheEndMark) {
  const std::string one = Train({5});
  // 2 + 298 = 300 bytes. In the case of 255 x's, K1 starts at byte 256, so reading the rest of a
  // cut line as a new line would wrongly complete the train.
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

// Judge must run before Rest, since both work on moves_: Judge opens it and replays from it, and
// Rest then drains what is left. Another Judge call in the same test rewrites the file and opens
// it again.
class ReplayTest : public ::testing::Test {
 protected:
  // Replays bytes against values (n = values.size() unless given) and
  // leaves the file open in moves_ for a look at what was not read.
  std::string Judge(const std::vector<int8_t>& values, const std::string& bytes,
                    std::optional<int32_t> n = std::nullopt) {
    fixture_.Write("cont/moves", bytes);
    EXPECT_TRUE(testlib::OpenText(moves_, fixture_.Path("cont/"), "moves",
                                  /*contestant=*/true));
    // Cars are numbered from 1, so cell 0 stays unused; the extra cell also gives an empty train a
    // valid pointer.
    std::vector<int8_t> cells(values.size() + 1);
    for (size_t i = 0; i < values.size(); ++i) cells[i + 1] = values[i];
    // An explicit n lets a test pass a length that no vector has, such as a negative one.
    return shunting::Replay(moves_, cells.data(),
                            n.value_or(static_cast<int32_t>(values.size())));
  }

  // Each unread line is followed by a bar, so K1 and x left over give "K1|x|", and nothing left
  // gives an empty string.
  std::string Rest() {
    std::string rest;
    while (!testlib::AtEnd(moves_)) rest += testlib::ReadLine(moves_) + "|";
    return rest;
  }

  e2e::Fixture fixture_;
  testlib::TextFile moves_;
};

// With cars 2 and 1, K1 sends the 2 and K2 then sends the smaller 1, so only the last K1 stays
// unread. The failing line itself has been consumed in each failing case.
TEST_F(ReplayTest, StopsReadingAtTheFirstFailingMove) {
  struct {
    std::vector<int8_t> cars;
    std::string moves;
    const char* verdict;
    const char* rest;
  } cases[] = {
      {{5},
       Crlf({"B1", "B1", "K1", "x"}),
       shunting::kInvalidOperation,
       "K1|x|"},
      {{5}, Crlf({"K2", "B1"}), shunting::kInvalidOperation, "B1|"},
      {{2, 1},
       Crlf({"B1", "B2", "K1", "K2", "K1"}),
       shunting::kOrderError,
       "K1|"},
      {{5}, Crlf({"B1", "B5", "K1"}), shunting::kInvalidStep, "K1|"},
      {{5},
       "B1\r\nK1\r\n\x1A"
       "B1\r\n",
       shunting::kCorrect,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    EXPECT_EQ(Judge(c.cars, c.moves), c.verdict);
    EXPECT_EQ(Rest(), c.rest);
  }
}

TEST_F(ReplayTest, EveryTrackHoldsAThousandCars) {
  std::vector<int8_t> cars(1000);
  // The remainder keeps values within 0 to 127, so none turns negative in 8 bits or falls below
  // the starting 0.
  for (int i = 0; i < 1000; ++i) cars[i] = static_cast<int8_t>(i % 128);
  // A single track keeps the arrival order, so the cars must arrive sorted; unsorted, the 129th
  // car would be a 0 after a 127.
  std::sort(cars.begin(), cars.end());
  for (char track : {'1', '2', '3'}) {
    SCOPED_TRACE(track);
    std::string in = {'B', track, '\r', '\n'};
    std::string out = {'K', track, '\r', '\n'};
    std::string all_in, all_out;
    for (int i = 0; i < 1000; ++i) all_in += in, all_out += out;
    EXPECT_EQ(Judge(cars, all_in + all_out), shunting::kCorrect);
    // The 1001st K finds the track empty.
    EXPECT_EQ(Judge(cars, all_in + all_out + out), shunting::kInvalidOperation);
    // The 1001st B finds no incoming car, while the track already holds all 1000.
    EXPECT_EQ(Judge(cars, all_in + in), shunting::kInvalidOperation);
  }
}

// Read as unsigned, -128 would be 128 and could follow 127. The last check shows that the highest
// value, 127, may still follow itself.
TEST_F(ReplayTest, CarValuesAreSignedEightBit) {
  // 127 then -128: a smaller car, whatever the bit pattern would say.
  EXPECT_EQ(Judge({127, -128}, Crlf({"B1", "B1", "K1", "K1"})),
            shunting::kOrderError);
  EXPECT_EQ(Judge({-128}, Crlf({"B1", "K1"})), shunting::kOrderError);
  EXPECT_EQ(Judge({0, 127, 127}, Crlf({"B1", "K1", "B2", "K2", "B2", "K2"})),
            shunting::kCorrect);
}

// The empty list is correct at once, and B1 and K1 both fail for want of a car. INT32_MIN is
// included because it has no positive counterpart in 32 bits.
TEST_F(ReplayTest, ANegativeLengthIsAnEmptyTrain) {
  for (int32_t n : {-1, -1000, INT32_MIN}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Judge({}, "", n), shunting::kCorrect);
    EXPECT_EQ(Judge({}, Crlf({"B1"}), n), shunting::kInvalidOperation);
    EXPECT_EQ(Judge({}, Crlf({"K1"}), n), shunting::kInvalidOperation);
  }
}

}  // namespace
