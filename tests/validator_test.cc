// Replay on its own: what it leaves unread, and trains at the edges of its
// room, where running it in-process shows more than a result file does.
#include "shunting_check/validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

using e2e::Crlf;

class ReplayTest : public ::testing::Test {
 protected:
  // Replays bytes against values (n = values.size() unless given) and
  // leaves the file open in moves_ for a look at what was not read.
  std::string Judge(const std::vector<int8_t>& values, const std::string& bytes,
                    std::optional<int32_t> n = std::nullopt) {
    fixture_.Write("cont/moves", bytes);
    EXPECT_TRUE(testlib::OpenText(moves_, fixture_.Path("cont/"), "moves",
                                  /*contestant=*/true));
    // Replay takes the train from index 1, so car i sits in cells[i]. The spare slot 0 also keeps
    // data() valid for an empty train.
    std::vector<int8_t> cells(values.size() + 1);
    for (size_t i = 0; i < values.size(); ++i) cells[i + 1] = values[i];
    return shunting::Replay(moves_, cells.data(),
                            n.value_or(static_cast<int32_t>(values.size())));
  }

  // Reads on from where Replay stopped, so it must follow a Judge call. Each unread line gets a
  // bar after it; an empty string means nothing was left.
  std::string Rest() {
    std::string rest;
    while (!testlib::AtEnd(moves_)) rest += testlib::ReadLine(moves_) + "|";
    return rest;
  }

  e2e::Fixture fixture_;
  testlib::TextFile moves_;
};

TEST_F(ReplayTest, StopsReadingAtTheFirstFailingMove) {
  // In the third case K1 sends out 2 and K2 then the smaller 1, so the last K1 stays unread. The
  // last case expects the bytes after \x1A to be ignored; its literal is split because B would
  // otherwise extend the hex escape.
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
  // Every value from 0 to 127 occurs 7 or 8 times. Sorted, the train is correct only if a track
  // gives cars back in the order they went in.
  for (int i = 0; i < 1000; ++i) cars[i] = static_cast<int8_t>(i % 128);
  std::sort(cars.begin(), cars.end());
  for (char track : {'1', '2', '3'}) {
    SCOPED_TRACE(track);
    std::string in = {'B', track, '\r', '\n'};
    std::string out = {'K', track, '\r', '\n'};
    std::string all_in, all_out;
    for (int i = 0; i < 1000; ++i) all_in += in, all_out += out;
    EXPECT_EQ(Judge(cars, all_in + all_out), shunting::kCorrect);
    EXPECT_EQ(Judge(cars, all_in + all_out + out), shunting::kInvalidOperation);
    EXPECT_EQ(Judge(cars, all_in + in), shunting::kInvalidOperation);
  }
}

TEST_F(ReplayTest, CarValuesAreSignedEightBit) {
  // 127 then -128: a smaller car, whatever the bit pattern would say.
  EXPECT_EQ(Judge({127, -128}, Crlf({"B1", "B1", "K1", "K1"})),
            shunting::kOrderError);
  // A lone car has none before it, so the order check must start above -128; the next check shows
  // that 0 passes first and equal neighbours are in order.
  EXPECT_EQ(Judge({-128}, Crlf({"B1", "K1"})), shunting::kOrderError);
  EXPECT_EQ(Judge({0, 127, 127}, Crlf({"B1", "K1", "B2", "K2", "B2", "K2"})),
            shunting::kCorrect);
}

TEST_F(ReplayTest, ANegativeLengthIsAnEmptyTrain) {
  for (int32_t n : {-1, -1000, INT32_MIN}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Judge({}, "", n), shunting::kCorrect);
    // cells holds only slot 0 here, so a move that took a car would read past it.
    EXPECT_EQ(Judge({}, Crlf({"B1"}), n), shunting::kInvalidOperation);
    EXPECT_EQ(Judge({}, Crlf({"K1"}), n), shunting::kInvalidOperation);
  }
}

}  // namespace
