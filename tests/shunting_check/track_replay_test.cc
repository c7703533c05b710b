// The replay one move at a time, as the judge adapters drive it with
// tokens: what each move returns, and where a replay stops.
#include "shunting_check/track_replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/verdicts.h"

namespace {

// Plays moves until the first verdict; the verdict and how many moves it
// took.
std::pair<std::string, size_t> Play(const std::vector<int8_t>& cars,
                                    const std::vector<std::string>& moves) {
  // Car numbers start at 1: the first car is at index 1, and element 0 is only a filler. The
  // replay is given the number of cars, not the size of this vector.
  std::vector<int8_t> values(cars.size() + 1);
  for (size_t i = 0; i < cars.size(); ++i) values[i + 1] = cars[i];
  shunting::TrackReplay replay(values.data(),
                               static_cast<int32_t>(cars.size()));
  // Move returns null while the replay may go on. The move that brings a verdict is counted, hence
  // i + 1.
  for (size_t i = 0; i < moves.size(); ++i)
    if (const char* verdict = replay.Move(moves[i])) return {verdict, i + 1};
  // With every move accepted, End decides whether all cars got out, so an empty train with no
  // moves is already right.
  return {replay.End(), moves.size()};
}

TEST(TrackReplay, OneMoveAtATime) {
  struct {
    std::vector<int8_t> cars;
    std::vector<std::string> moves;
    const char* verdict;
    // Shows where the replay stopped. For 2 1 on one track the 2 leaves at move 3, and only the 1
    // at move 4 breaks the order; K1 on an empty track fails at move 1, and the B1 after it is
    // never played.
    size_t played;
  } cases[] = {
      {{3, 1, 2}, {"B1", "B2", "B3", "K2", "K3", "K1"}, verdicts::kCorrect, 6},
      {{1, 1}, {"B1", "K1", "B2", "K2"}, verdicts::kCorrect, 4},
      {{}, {}, verdicts::kCorrect, 0},
      {{2, 1}, {"B1", "B1", "K1", "K1"}, verdicts::kOrderError, 4},
      {{-3}, {"B1", "K1"}, verdicts::kOrderError, 2},
      {{2, 1}, {"B1", "B2", "K2"}, verdicts::kIncomplete, 3},
      {{5}, {}, verdicts::kIncomplete, 0},
      {{5}, {"K1", "B1"}, verdicts::kInvalidOperation, 1},
      {{5}, {"B1", "B1"}, verdicts::kInvalidOperation, 2},
      {{5}, {"B1", "B4"}, verdicts::kInvalidStep, 2},
      {{5}, {"b1"}, verdicts::kInvalidStep, 1},
      {{5}, {"B1 "}, verdicts::kInvalidStep, 1},
      {{5}, {""}, verdicts::kInvalidStep, 1},
      {{5}, {"NEM"}, verdicts::kInvalidStep, 1},
  };
  for (const auto& c : cases) {
    auto [verdict, played] = Play(c.cars, c.moves);
    EXPECT_EQ(verdict, c.verdict) << c.moves.size() << " moves";
    EXPECT_EQ(played, c.played);
  }
}

TEST(TrackReplay, NoAnswerVerdict) {
  EXPECT_STREQ(shunting::NoAnswerVerdict("NEM"), verdicts::kCorrect);
  // Only the exact text counts, so a change of case, a space after it or a further letter makes
  // the answer wrong.
  for (const char* other : {"nem", "NEM ", "NEMX", "", "B1"})
    EXPECT_STREQ(shunting::NoAnswerVerdict(other), verdicts::kWrongAnswer)
        << other;
}

}  // namespace
