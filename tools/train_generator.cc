#include "tools/train_generator.h"

#include <algorithm>
#include <memory>

#include "tools/solver.h"

namespace shunting {

uint64_t SplitMix64::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Rejection keeps it unbiased.
uint64_t SplitMix64::Below(uint64_t bound) {
  uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t x;
  do x = Next();
  while (x >= limit);
  return x % bound;
}

int SplitMix64::Between(int lo, int hi) {
  return lo + static_cast<int>(Below(static_cast<uint64_t>(hi - lo + 1)));
}

bool ParseTrainKind(const std::string& name, TrainKind* kind) {
  if (name == "random")
    *kind = TrainKind::kRandom;
  else if (name == "solvable")
    *kind = TrainKind::kSolvable;
  else if (name == "unsolvable")
    *kind = TrainKind::kUnsolvable;
  else if (name == "near")
    *kind = TrainKind::kNear;
  else
    return false;
  return true;
}

std::string TrainProblem(const TrainOptions& o) {
  if (o.min < -128 || o.max > 127 || o.min > o.max)
    return "the values must lie in -128..127 with --min not above --max";
  int range = o.max - o.min + 1;
  if (o.distinct && range < o.n)
    return "--distinct needs at least N values between --min and --max";
  // Every value must be at least 0 for the train to leave at all.
  if (o.kind == TrainKind::kSolvable && o.n > 0 && o.min < 0)
    return "a solvable train has no value below 0: use --min 0 or more";
  // With three tracks a train is stuck only by a negative value or by four
  // cars in strictly falling order.
  if (o.kind == TrainKind::kUnsolvable &&
      !(o.n >= 1 && (o.min < 0 || (o.n >= 4 && range >= 4))))
    return "every such train is solvable: an unsolvable one needs a value "
           "below 0, or 4 cars and 4 values";
  // Four cars in falling order after the swap: four values, none below 0.
  if (o.kind == TrainKind::kNear && (o.n < 4 || range < 4 || o.min < 0))
    return "a near train needs 4 cars, 4 values and no value below 0";
  return "";
}

namespace {

// n values from [min, max], no value twice when distinct, in random order.
std::vector<int> Draw(SplitMix64& rng, const TrainOptions& o) {
  std::vector<int> values;
  if (o.distinct) {
    std::vector<int> pool;
    for (int v = o.min; v <= o.max; ++v) pool.push_back(v);
    for (int i = 0; i < o.n; ++i) {  // a partial Fisher-Yates shuffle
      size_t j = i + rng.Below(pool.size() - i);
      std::swap(pool[i], pool[j]);
      values.push_back(pool[i]);
    }
  } else {
    for (int i = 0; i < o.n; ++i) values.push_back(rng.Between(o.min, o.max));
  }
  return values;
}

// The values sorted, dealt at random onto three tracks and merged back in
// random order: each track's cars stay in order, so with values of 0 or
// more the train can be shunted, usually only with all three tracks.
std::vector<int> ThreeSorted(SplitMix64& rng, std::vector<int> values) {
  std::sort(values.begin(), values.end());
  std::vector<int> piles[3];
  for (int v : values) piles[rng.Below(3)].push_back(v);
  std::vector<int> train;
  size_t taken[3] = {};
  for (size_t left = values.size(); left > 0; --left) {
    // Each remaining car is equally likely to come next.
    uint64_t pick = rng.Below(left);
    int t = 0;
    for (;;) {
      size_t rest = piles[t].size() - taken[t];
      if (pick < rest) break;
      pick -= rest;
      ++t;
    }
    train.push_back(piles[t][taken[t]++]);
  }
  return train;
}

// An almost solvable train spoiled by one fault: four cars in strictly
// falling order, or, where the range or the train is too small for that, a
// negative car.
std::vector<int> Unsolvable(SplitMix64& rng, const TrainOptions& o) {
  std::vector<int> train = ThreeSorted(rng, Draw(rng, o));
  int range = o.max - o.min + 1;
  if (o.n >= 4 && range >= 4) {
    std::vector<size_t> at;
    while (at.size() < 4) {
      size_t p = rng.Below(static_cast<uint64_t>(o.n));
      if (std::find(at.begin(), at.end(), p) == at.end()) at.push_back(p);
    }
    std::sort(at.begin(), at.end());
    std::vector<int> falling;
    if (o.distinct) {
      for (size_t p : at) falling.push_back(train[p]);  // already distinct
    } else {
      TrainOptions four = o;
      four.n = 4;
      four.distinct = true;
      falling = Draw(rng, four);
    }
    std::sort(falling.rbegin(), falling.rend());
    for (int k = 0; k < 4; ++k) train[at[k]] = falling[k];
  } else {
    bool negative = false;
    for (int v : train) negative = negative || v < 0;
    // No car is negative yet, so any negative value is unused.
    if (!negative)
      train[rng.Below(static_cast<uint64_t>(o.n))] =
          rng.Between(o.min, std::min(o.max, -1));
  }
  return train;
}

// True when exchanging some car and the next one (looked for from a random
// place, so the swap is not always near the front) leaves a train Solve
// refuses. Only a pair that rises can do it: the exchange then adds one
// falling pair, and with it a run of four falling cars.
bool HasBreakingSwap(SplitMix64& rng, Train& t) {
  const int32_t pairs = t.n - 1;
  const int32_t start = static_cast<int32_t>(rng.Below(pairs));
  for (int32_t k = 0; k < pairs; ++k) {
    int32_t i = 1 + (start + k) % pairs;
    if (t.values[i] >= t.values[i + 1]) continue;
    std::swap(t.values[i], t.values[i + 1]);
    bool solvable = Solve(t.values, t.n, nullptr);
    std::swap(t.values[i], t.values[i + 1]);
    if (!solvable) return true;
  }
  return false;
}

// A train three tracks can sort, but only just: some exchange of two
// neighbouring cars makes it need a fourth. Random three-track trains are
// tried first; most long ones qualify. Should none, the cars go out sorted
// but for the largest and three smaller ones at the end, in the order
// a > b, then d < c: every falling run has at most three cars (one of the
// sorted ones, b, then c or d), and exchanging d and c makes a, b, c, d
// fall.
std::vector<int> Near(SplitMix64& rng, const TrainOptions& o) {
  auto t = std::make_unique<Train>();
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::vector<int> train = ThreeSorted(rng, Draw(rng, o));
    ToTrain(train, t.get());
    if (HasBreakingSwap(rng, *t)) return train;
  }
  std::vector<int> values = Draw(rng, o);
  std::vector<int> distinct = values;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  if (distinct.size() < 4) {
    TrainOptions four = o;
    four.n = 4;
    four.distinct = true;
    std::vector<int> spread = Draw(rng, four);
    std::copy(spread.begin(), spread.end(), values.begin());
    distinct = values;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()),
                   distinct.end());
  }
  const size_t k = distinct.size() - 1;
  const int a = distinct[k], b = distinct[k - 1], c = distinct[k - 2],
            d = distinct[0];
  for (int v : {a, b, c, d})
    values.erase(std::find(values.begin(), values.end(), v));
  std::sort(values.begin(), values.end());
  for (int v : {a, b, d, c}) values.push_back(v);
  return values;
}

}  // namespace

std::vector<int> GenerateTrain(SplitMix64& rng, const TrainOptions& o) {
  switch (o.kind) {
    case TrainKind::kSolvable:
      return ThreeSorted(rng, Draw(rng, o));
    case TrainKind::kUnsolvable:
      return Unsolvable(rng, o);
    case TrainKind::kNear:
      return Near(rng, o);
    case TrainKind::kRandom:
      break;
  }
  return Draw(rng, o);
}

std::string TrainInputText(const std::vector<int>& cars, int per_line) {
  std::string text = std::to_string(cars.size()) + "\r\n";
  for (size_t i = 0; i < cars.size(); ++i) {
    text += std::to_string(cars[i]);
    bool line_end = (i + 1) % per_line == 0 || i + 1 == cars.size();
    text += line_end ? "\r\n" : " ";
  }
  return text;
}

void ToTrain(const std::vector<int>& cars, Train* train) {
  train->n = static_cast<int32_t>(cars.size());
  for (size_t i = 0; i < cars.size(); ++i)
    train->values[i + 1] = static_cast<int8_t>(cars[i]);
}

}  // namespace shunting
