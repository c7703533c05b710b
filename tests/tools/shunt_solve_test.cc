// The solver and shunt-solve: the decision against an exhaustive search and
// a count of falling cars, its moves against the reference replay and the
// grading program itself, and the tool's reading of a test input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/reference_replay.h"
#include "tests/support/verdicts.h"
#include "tools/solver.h"
#include "tools/train_generator.h"

namespace {

using e2e::Crlf;
using e2e::RunTool;
using e2e::ToolRun;

// The cars as the check stores them, indexed from 1.
std::unique_ptr<shunting::Train> TrainOf(const std::vector<int>& cars) {
  auto train = std::make_unique<shunting::Train>();
  shunting::ToTrain(cars, train.get());
  return train;
}

// The reference for the reasoning behind the solver: every state reachable
// by moves that are possible and keep the outgoing train in order, searched
// depth first; true when a state with every car out is among them. A state
// says where each car is (0 still incoming, 1..3 on that side track, 4 out)
// and which car went out last. A track lets its cars go in the order they
// came, so its front car is its earliest car still on it.
bool ReferenceShuntable(const std::vector<int>& cars) {
  constexpr int kMaxLength = 6;
  constexpr int kPlaceCodes = 15625;  // 5 places to the power kMaxLength
  const int n = static_cast<int>(cars.size());
  if (n > kMaxLength) {
    ADD_FAILURE() << "the search takes at most " << kMaxLength << " cars";
    return false;
  }
  auto encode = [n](const int* place, int last) {
    int code = 0;
    for (int i = 0; i < n; ++i) code = code * 5 + place[i];
    return code * (kMaxLength + 1) + last;  // last: 1 + the car's index, or 0
  };
  // Seen states, marked with the number of the search, so that no search
  // has to clear them.
  static std::vector<uint32_t> seen(kPlaceCodes * (kMaxLength + 1));
  static uint32_t search = 0;
  ++search;
  struct State {
    int place[kMaxLength];
    int last;
  };
  std::vector<State> stack(1, State{{}, 0});
  seen[encode(stack[0].place, 0)] = search;
  while (!stack.empty()) {
    State s = stack.back();
    stack.pop_back();
    int next = 0;
    while (next < n && s.place[next] != 0) ++next;
    bool all_out = true;
    for (int i = 0; i < n; ++i) all_out = all_out && s.place[i] == 4;
    if (all_out) return true;
    const int last_out = s.last == 0 ? 0 : cars[s.last - 1];
    for (int t = 1; t <= 3; ++t) {
      State m = s;
      if (next < n) {  // B: the next incoming car onto track t
        m.place[next] = t;
        int code = encode(m.place, m.last);
        if (seen[code] != search) {
          seen[code] = search;
          stack.push_back(m);
        }
        m = s;
      }
      int front = 0;  // K: track t's front car out, if not below the last
      while (front < n && s.place[front] != t) ++front;
      if (front < n && cars[front] >= last_out) {
        m.place[front] = 4;
        m.last = front + 1;
        int code = encode(m.place, m.last);
        if (seen[code] != search) {
          seen[code] = search;
          stack.push_back(m);
        }
      }
    }
  }
  return false;
}

// True when the moves shunt the cars, by the reference replay.
bool Shunts(const std::vector<int>& cars,
            const std::vector<std::string>& moves) {
  return reference::ReplayVerdict(cars, moves) == verdicts::kCorrect;
}

std::string Show(const std::vector<int>& cars) {
  std::string text;
  for (int v : cars) text += std::to_string(v) + " ";
  return text;
}

// Every train of up to 5 cars over -1..3 (a negative car, duplicates, four
// falling cars) and every one of 6 cars over 0..3, where the choice of
// track starts to matter.
TEST(Solver, AgreesWithAnExhaustiveSearchOnEverySmallTrain) {
  struct {
    int lo, hi, min_len, max_len;
  } ranges[] = {{-1, 3, 0, 5}, {0, 3, 6, 6}};
  int solvable = 0, unsolvable = 0;
  for (const auto& r : ranges) {
    const int base = r.hi - r.lo + 1;
    for (int len = r.min_len; len <= r.max_len; ++len) {
      std::vector<int> digits(len, 0);
      for (;;) {
        std::vector<int> cars;
        for (int d : digits) cars.push_back(r.lo + d);
        auto train = TrainOf(cars);
        std::vector<std::string> moves;
        bool found = shunting::Solve(train->values, train->n, &moves);
        ASSERT_EQ(found, ReferenceShuntable(cars)) << "cars " << Show(cars);
        if (found) {
          ASSERT_TRUE(Shunts(cars, moves)) << "cars " << Show(cars);
          ++solvable;
        } else {
          ++unsolvable;
        }
        int i = 0;
        while (i < len && ++digits[i] == base) digits[i++] = 0;
        if (i == len) break;
      }
    }
  }
  // Both answers must have been met many times for the search to mean much.
  EXPECT_GT(solvable, 1000);
  EXPECT_GT(unsolvable, 1000);
}

// A train of n cars of a kind and a range of values picked at random:
// solvable, spoiled by one fault or drawn freely, over ranges with negative
// cars, few values or a single one; about half of them can be shunted.
std::vector<int> RandomTrain(shunting::SplitMix64& rng, int n) {
  static const int kRanges[][2] = {{0, 3}, {0, 127}, {-128, 127}, {0, 0}};
  static const shunting::TrainKind kKinds[] = {shunting::TrainKind::kSolvable,
                                               shunting::TrainKind::kUnsolvable,
                                               shunting::TrainKind::kRandom};
  const auto& range = kRanges[rng.Below(4)];
  shunting::TrainOptions o{
      .n = n, .kind = kKinds[rng.Below(3)], .min = range[0], .max = range[1]};
  if (o.kind == shunting::TrainKind::kSolvable) o.min = 0;
  if (!shunting::TrainProblem(o).empty()) o.kind = shunting::TrainKind::kRandom;
  return shunting::GenerateTrain(rng, o);
}

// The longest strictly falling subsequence, by the plain quadratic method.
int ReferenceLongestFall(const std::vector<int>& cars) {
  std::vector<int> best(cars.size(), 1);
  int longest = 0;
  for (size_t i = 0; i < cars.size(); ++i) {
    for (size_t j = 0; j < i; ++j)
      if (cars[j] > cars[i]) best[i] = std::max(best[i], best[j] + 1);
    longest = std::max(longest, best[i]);
  }
  return longest;
}

// On long trains an exhaustive search is out of reach; the number of
// non-decreasing runs a train needs is its longest strictly falling
// subsequence, so three tracks suffice exactly when that is at most 3.
TEST(Solver, NeedsThreeTracksExactlyWhenNoFourCarsFallOnLongTrains) {
  shunting::SplitMix64 rng(20240611);
  int solvable = 0;
  for (int round = 0; round < 80; ++round) {
    std::vector<int> cars = RandomTrain(rng, rng.Between(1, 1000));
    bool expected = ReferenceLongestFall(cars) <= 3;
    for (int v : cars) expected = expected && v >= 0;
    auto train = TrainOf(cars);
    std::vector<std::string> moves;
    ASSERT_EQ(shunting::Solve(train->values, train->n, &moves), expected)
        << "cars " << Show(cars);
    if (expected) {
      ASSERT_TRUE(Shunts(cars, moves)) << "cars " << Show(cars);
      ++solvable;
    }
  }
  EXPECT_GT(solvable, 10);
  EXPECT_LT(solvable, 70);
}

// A near train needs all three tracks, and one exchange of neighbouring
// cars makes four of them fall, so that no move list sorts it: by the
// solver and by the plain count of falling cars alike. Over every size
// from the smallest to the longest, narrow ranges and wide, with and
// without repeated values.
TEST(TrainGenerator, NearTrainsAreOneSwapFromAFourthTrack) {
  struct {
    int n, min, max;
    bool distinct;
  } cases[] = {{4, 0, 3, true},    {4, 0, 3, false},     {5, 0, 127, false},
               {8, 20, 23, false}, {10, 0, 9, true},     {40, 0, 127, false},
               {200, 0, 5, false}, {1000, 0, 127, false}};
  for (const auto& c : cases) {
    for (uint64_t seed = 1; seed <= 25; ++seed) {
      shunting::TrainOptions o{.n = c.n,
                               .kind = shunting::TrainKind::kNear,
                               .min = c.min,
                               .max = c.max,
                               .distinct = c.distinct};
      ASSERT_EQ(shunting::TrainProblem(o), "");
      shunting::SplitMix64 rng(seed);
      std::vector<int> cars = shunting::GenerateTrain(rng, o);
      const std::string what = "n=" + std::to_string(c.n) + " seed " +
                               std::to_string(seed) + " cars " + Show(cars);
      ASSERT_EQ(static_cast<int>(cars.size()), c.n) << what;
      for (int v : cars) {
        ASSERT_GE(v, c.min) << what;
        ASSERT_LE(v, c.max) << what;
      }
      EXPECT_EQ(ReferenceLongestFall(cars), 3) << what;
      auto train = TrainOf(cars);
      EXPECT_TRUE(shunting::Solve(train->values, train->n, nullptr)) << what;
      int breaking = 0;
      for (size_t i = 0; i + 1 < cars.size(); ++i) {
        std::vector<int> swapped = cars;
        std::swap(swapped[i], swapped[i + 1]);
        auto t = TrainOf(swapped);
        bool solvable = shunting::Solve(t->values, t->n, nullptr);
        // The quadratic count on every swap of a long train would take
        // seconds; the first breaking swap and all of a short train's do.
        if (c.n <= 40 || (!solvable && breaking == 0)) {
          EXPECT_EQ(solvable, ReferenceLongestFall(swapped) <= 3) << what;
        }
        if (!solvable) ++breaking;
      }
      EXPECT_GT(breaking, 0) << what;
    }
  }
}

TEST(SolverEndToEnd, TheGradingProgramAcceptsEveryAnswer) {
  // Inputs the grading program reads in its own way, then random trains.
  std::vector<std::string> inputs = {
      "0\r\n",
      "-5\r\n7 3 1 0\r\n",    // a negative count: no car
      "4\n4 3 2 1\n",         // one line: every car reads as 0
      "3\r\n300 44 $2C\r\n",  // 300 keeps its low 8 bits, 44
      "5\r\n3 1\r\n",         // the missing cars read as 0
      "3 more text\r\n\r\n\r\n2\r\n1\r\n0\r\n",  // falls, but on 3 tracks
      "4\r\n3 2 1 0\r\n",                        // four falling cars: no list
      "2\r\n200 1\r\n",                          // 200 is -56
  };
  {
    // The longest trains, and 0..127 three times (three tracks, just) and
    // four times (four cars fall: 127, 126, 125, 124).
    std::vector<int> all_equal(1000, 7), rising, thrice, four_times;
    for (int i = 0; i < 1000; ++i) rising.push_back(i * 128 / 1000);
    for (int pass = 0; pass < 4; ++pass)
      for (int v = 0; v < 128; ++v) {
        if (pass < 3) thrice.push_back(v);
        four_times.push_back(v);
      }
    inputs.push_back(shunting::TrainInputText(all_equal));
    inputs.push_back(shunting::TrainInputText(rising));
    inputs.push_back(shunting::TrainInputText(thrice));
    inputs.push_back(shunting::TrainInputText(four_times));
  }
  shunting::SplitMix64 rng(7);
  while (inputs.size() < 40)
    inputs.push_back(
        shunting::TrainInputText(RandomTrain(rng, rng.Between(0, 1000))));

  int moves_answers = 0;
  for (size_t batch = 0; batch < inputs.size(); batch += 20) {
    e2e::Fixture f;
    std::vector<std::string> answers;
    for (size_t i = batch; i < batch + 20 && i < inputs.size(); ++i) {
      const char s = e2e::kSuffixes[i - batch];
      const std::string be = std::string("jury/SHUNT.be") + s;
      f.Write(be, inputs[i]);
      ToolRun solve = RunTool(f, SHUNT_SOLVE_BINARY, {be});
      ASSERT_EQ(solve.status, 0) << inputs[i] << solve.err;
      ASSERT_EQ(solve.err, "");
      f.Write(std::string("jury/SHUNT.ki") + s, solve.out);
      answers.push_back(solve.out);
      if (solve.out != "NEM\r\n") ++moves_answers;
    }
    e2e::ExpectAllCorrect(f, answers);
  }
  EXPECT_GT(moves_answers, 15);
}

TEST(ShuntSolve, ReadsTheTrainAsTheGradingProgramDoes) {
  e2e::Fixture f;
  f.Write("jury/Shunt.BE1", "3\r\n3 1 2\r\n");
  const std::string answer = Crlf({"B1", "B2", "B2", "K2", "K2", "K1"});
  // The name is found ignoring letter case, as the grading program finds it.
  ToolRun by_name = RunTool(f, SHUNT_SOLVE_BINARY, {"jury/SHUNT.be1"});
  EXPECT_TRUE(processes::OutcomeIs(by_name, 0, answer, ""));
  ToolRun piped = RunTool(f, SHUNT_SOLVE_BINARY, {}, f.Path("jury/Shunt.BE1"));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, answer);
  ToolRun dash =
      RunTool(f, SHUNT_SOLVE_BINARY, {"-"}, f.Path("jury/Shunt.BE1"));
  EXPECT_EQ(dash.out, answer);

  f.Write("jury/nem.be1", "4\r\n3 2 1 0\r\n");
  ToolRun nem = RunTool(f, SHUNT_SOLVE_BINARY, {"jury/nem.be1"});
  EXPECT_EQ(nem.status, 0);
  EXPECT_EQ(nem.out, "NEM\r\n");
}

TEST(ShuntSolve, RefusesWhatTheGradingProgramRefuses) {
  struct {
    const char* input;  // nullptr: no file
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {"1001\r\n",
       {"t.be1"},
       1,
       "shunt-solve: t.be1: 1001 cars, more than 1000\n"},
      {"3\r\n1 x 2\r\n",
       {"t.be1"},
       106,
       "shunt-solve: Runtime error 106 at reading t.be1\n"},
      {nullptr, {"t.be1"}, 1, "shunt-solve: t.be1: cannot be opened\n"},
      {nullptr, {"a", "b"}, 2, "usage: shunt-solve [FILE]\n"},
      {nullptr, {"--frob"}, 2, "usage: shunt-solve [FILE]\n"},
  };
  for (const auto& c : cases) {
    e2e::Fixture f;
    if (c.input != nullptr) f.Write("t.be1", c.input);
    ToolRun run = RunTool(f, SHUNT_SOLVE_BINARY, c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.out, "") << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
