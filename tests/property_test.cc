// Random trains against a naive replay: a move list made by a small solver
// is always judged correct, and every one-move mutation of it gets the
// verdict that a plain deque-per-track replay gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shunting_check/validator.h"
#include "tests/e2e.h"
#include "tests/verdicts.h"

namespace {

// splitmix64: the same numbers on every platform and standard library.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform enough in [lo, hi] for test data.
  int In(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }

 private:
  uint64_t state_;
};

using Moves = std::vector<std::string>;

// A train of n cars with values in [lo, hi] that three tracks can sort:
// three sorted runs, shuffled into each other.
std::vector<int> SortableTrain(Rng& rng, int n, int lo, int hi) {
  std::vector<int> run_of(n);
  std::vector<int> runs[3];
  for (int i = 0; i < n; ++i) {
    run_of[i] = rng.In(0, 2);
    runs[run_of[i]].push_back(rng.In(lo, hi));
  }
  for (std::vector<int>& run : runs) std::sort(run.begin(), run.end());
  std::vector<int> train;
  size_t taken[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i)
    train.push_back(runs[run_of[i]][taken[run_of[i]]++]);
  return train;
}

// Puts each car on the track whose last car is the largest not above it
// (an emptied track when none), and sends a front car out as soon as no car
// still waiting is smaller. Fails only when all three tracks end above the
// car.
std::optional<Moves> Solve(const std::vector<int>& cars) {
  std::deque<int> tracks[3];
  std::multiset<int> waiting(cars.begin(), cars.end());
  Moves moves;
  auto send_out = [&] {
    for (bool sent = true; sent;) {
      sent = false;
      for (int t = 0; t < 3; ++t) {
        if (tracks[t].empty() || tracks[t].front() != *waiting.begin())
          continue;
        moves.push_back("K" + std::to_string(t + 1));
        waiting.erase(waiting.find(tracks[t].front()));
        tracks[t].pop_front();
        sent = true;
        if (waiting.empty()) return;
      }
    }
  };
  for (int car : cars) {
    int best = -1;
    for (int t = 0; t < 3; ++t)
      if (!tracks[t].empty() && tracks[t].back() <= car &&
          (best < 0 || tracks[t].back() > tracks[best].back()))
        best = t;
    for (int t = 0; t < 3 && best < 0; ++t)
      if (tracks[t].empty()) best = t;
    if (best < 0) return std::nullopt;
    tracks[best].push_back(car);
    moves.push_back("B" + std::to_string(best + 1));
    send_out();
  }
  return moves;
}

// One change to one line of the list: delete, duplicate, swap with the
// next, change the track digit (now and then to one that is no track), or
// turn B into K and back.
Moves Mutate(Rng& rng, Moves moves, int kind) {
  if (moves.empty()) return moves;
  size_t at =
      static_cast<size_t>(rng.In(0, static_cast<int>(moves.size()) - 1));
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
      if (rng.In(0, 9) == 0)
        moves[at][1] = rng.In(0, 1) ? '0' : '4';
      else
        moves[at][1] =
            static_cast<char>('1' + (digit - '1' + rng.In(1, 2)) % 3);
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
  if (seed % 10 == 0) return rng.In(500, 1000);
  return rng.In(0, 30);
}

std::vector<int> Train(Rng& rng, int seed) {
  int n = Length(rng, seed);
  switch (seed % 3) {
    case 0:
      return SortableTrain(rng, n, 0, 3);  // many equal cars
    case 1:
      return SortableTrain(rng, n, 0, 20);
    default:
      return SortableTrain(rng, n, 0, 127);
  }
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
        std::string want = verdicts::ReferenceVerdict(cars, mutated);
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
  switch (rng.In(0, 4)) {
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
    if (k % 2 == 1) moves = Mutate(rng, *moves, rng.In(0, kMutationKinds - 1));
    std::string want = verdicts::ReferenceVerdict(cars, *moves);

    std::string train = std::to_string(cars.size()) + "\r\n";
    for (int car : cars) train += Written(rng, car) + kGaps[rng.In(0, 3)];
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
