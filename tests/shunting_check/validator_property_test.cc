// Random trains against the reference replay: the jury's solver's move list
// is always judged correct, and every one-move mutation of it gets the
// verdict that a plain deque-per-track replay gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shunting_check/validator.h"
#include "tests/support/e2e.h"
#include "tests/support/reference_replay.h"
#include "tools/solver.h"
#include "tools/train_generator.h"

namespace {

using Moves = std::vector<std::string>;
using Rng = shunting::SplitMix64;

// The jury's solver's moves for cars, which it must find.
std::optional<Moves> Solve(const std::vector<int>& cars) {
  auto train = std::make_unique<shunting::Train>();
  shunting::ToTrain(cars, train.get());
  Moves moves;
  if (!shunting::Solve(train->values, train->n, &moves)) return std::nullopt;
  return moves;
}

// One change to one line of the list: delete, duplicate, swap with the
// next, change the track digit (now and then to one that is no track), or
// turn B into K and back.
Moves Mutate(Rng& rng, Moves moves, int kind) {
  if (moves.empty()) return moves;
  size_t at =
      static_cast<size_t>(rng.Between(0, static_cast<int>(moves.size()) - 1));
  switch (kind) {
    case 0:
      moves.erase(moves.begin() + static_cast<long>(at));
      break;
    case 1:
      moves.insert(moves.begin() + static_cast<long>(at), moves[at]);
      break;
    case 2:
      if (at + 1 < moves.size()) std::swap(moves[at], moves[at + 1]);
      break;
    case 3: {
      char digit = moves[at][1];
      if (rng.Between(0, 9) == 0)
        moves[at][1] = rng.Between(0, 1) ? '0' : '4';
      else
        moves[at][1] =
            static_cast<char>('1' + (digit - '1' + rng.Between(1, 2)) % 3);
      break;
    }
    default:
      moves[at][0] = moves[at][0] == 'B' ? 'K' : 'B';
      break;
  }
  return moves;
}
constexpr int kMutationKinds = 5;

std::string Text(const Moves& moves, bool last_line_end) {
  std::string text;
  for (size_t i = 0; i < moves.size(); ++i) {
    text += moves[i];
    if (i + 1 < moves.size() || last_line_end) text += "\r\n";
  }
  return text;
}

// The train's length for seed: mostly short, every tenth up to 1000.
int Length(Rng& rng, int seed) {
  if (seed % 10 == 0) return rng.Between(500, 1000);
  return rng.Between(0, 30);
}

std::vector<int> Train(Rng& rng, int seed) {
  int n = Length(rng, seed);
  static const int kHighest[3] = {3, 20, 127};  // 3: many equal cars
  return shunting::GenerateTrain(rng, {.n = n,
                                       .kind = shunting::TrainKind::kSolvable,
                                       .max = kHighest[seed % 3]});
}

std::string ReplayInProcess(e2e::Fixture& f, const std::vector<int>& cars,
                            const std::string& bytes) {
  f.Write("cont/moves", bytes);
  testlib::TextFile file;
  EXPECT_TRUE(testlib::OpenText(file, f.Path("cont/"), "moves", true));
  std::vector<int8_t> values(cars.size() + 1);
  for (size_t i = 0; i < cars.size(); ++i)
    values[i + 1] = static_cast<int8_t>(cars[i]);
  return shunting::Replay(file, values.data(),
                          static_cast<int32_t>(cars.size()));
}

TEST(ReplayProperty, SolvedListsAreCorrectAndMutationsMatchTheReference) {
  e2e::Fixture f;
  std::map<std::string, int> seen;
  for (int seed = 1; seed <= 300; ++seed) {
    Rng rng(static_cast<uint64_t>(seed));
    std::vector<int> cars = Train(rng, seed);
    std::optional<Moves> solved = Solve(cars);
    ASSERT_TRUE(solved.has_value()) << "seed " << seed;
    bool line_end = seed % 4 != 0;
    ASSERT_EQ(ReplayInProcess(f, cars, Text(*solved, line_end)),
              shunting::kCorrect)
        << "seed " << seed;
    for (int kind = 0; kind < kMutationKinds; ++kind) {
      for (int round = 0; round < 2; ++round) {
        Moves mutated = Mutate(rng, *solved, kind);
        std::string want = reference::ReplayVerdict(cars, mutated);
        ++seen[want];
        ASSERT_EQ(ReplayInProcess(f, cars, Text(mutated, line_end)), want)
            << "seed " << seed << ", mutation " << kind << "." << round;
      }
    }
  }
  // The mutations reached every verdict a move list can earn.
  for (const char* verdict :
       {shunting::kCorrect, shunting::kInvalidOperation, shunting::kOrderError,
        shunting::kInvalidStep, shunting::kIncomplete})
    EXPECT_GT(seen[verdict], 0) << verdict;
}

// A car as the jury might write it: any number with the same low 8 bits.
std::string Written(Rng& rng, int car) {
  static const char kHex[] = "0123456789ABCDEF";
  switch (rng.Between(0, 4)) {
    case 0:
      return std::to_string(car + 256);
    case 1:
      return std::to_string(car - 256);
    case 2:
      return std::string("$") + kHex[car >> 4] + kHex[car & 15];
    default:
      return std::to_string(car);
  }
}

TEST(ReplayProperty, TheProgramAgreesEndToEnd) {
  static const char kSuffixes[] = "123456789abcdefghijk";
  static const char* kGaps[] = {" ", "\r\n", "\t", "  \r\n\r\n"};
  e2e::Fixture f;
  f.Write("jury/verseny.dat", e2e::TaskList("SHUNT", "5", 20));
  f.Write("cont/SHUNT.exe", "");
  std::vector<e2e::Graded> graded;
  for (int k = 0; k < 20; ++k) {
    int seed = 1000 + k;
    Rng rng(static_cast<uint64_t>(seed));
    std::vector<int> cars = Train(rng, seed);
    std::optional<Moves> moves = Solve(cars);
    ASSERT_TRUE(moves.has_value()) << "seed " << seed;
    if (k % 2 == 1)
      moves = Mutate(rng, *moves, rng.Between(0, kMutationKinds - 1));
    std::string want = reference::ReplayVerdict(cars, *moves);

    std::string train = std::to_string(cars.size()) + "\r\n";
    for (int car : cars) train += Written(rng, car) + kGaps[rng.Between(0, 3)];
    std::string s(1, kSuffixes[k]);
    f.Write("jury/SHUNT.be" + s, train);
    f.Write("jury/SHUNT.ki" + s, "B1\r\n");
    f.Write("cont/SHUNT.ki" + s, Text(*moves, true));
    f.Write("cont/SHUNT.st" + s, e2e::TimeFile(1));
    graded.push_back({want, 1});
  }
  e2e::Run run = f.Grade();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(f.Read("cont/SHUNT.grd"), e2e::OneRowResult(graded));
}

}  // namespace
