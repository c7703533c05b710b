// shunt-gen: writes a test input, and optionally its right answer.
//
//   shunt-gen --n N [--seed S] [--kind solvable|unsolvable|random]
//             [--min A] [--max B] [--distinct] [--per-line K]
//             [--answer FILE]
//
// The same options give the same bytes on every machine: the generator has
// its own random numbers, not the C++ library's distributions, whose
// results differ between library versions.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tools/solver.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-gen --n N [--seed S] [--kind solvable|unsolvable|random]\n"
    "                 [--min A] [--max B] [--distinct] [--per-line K]\n"
    "                 [--answer FILE]\n"
    "  N from 0 to 1000 cars; values from A to B within -128..127\n"
    "  (default 0..127); --distinct: no value twice; K values per line\n"
    "  (default 20); FILE receives the right answer.\n";

enum class Kind { kRandom, kSolvable, kUnsolvable };

struct Options {
  int n = -1;
  uint64_t seed = 1;
  Kind kind = Kind::kRandom;
  int min = 0;
  int max = 127;
  bool distinct = false;
  int per_line = 20;
  std::string answer;
};

// SplitMix64: small, fast, and fixed by its definition.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound), bound > 0; rejection keeps it unbiased.
  uint64_t Below(uint64_t bound) {
    uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    uint64_t x;
    do x = Next();
    while (x >= limit);
    return x % bound;
  }
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<uint64_t>(hi - lo + 1)));
  }

 private:
  uint64_t state_;
};

int Usage(const std::string& problem) {
  fprintf(stderr, "shunt-gen: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

template <typename T>
bool ParseNumber(const char* text, T* value) {
  const char* end = text + strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, *value);
  return ec == std::errc() && ptr == end && ptr != text;
}

// Empty when the options are usable, else what is wrong with them.
std::string ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "--distinct") {
      o->distinct = true;
      continue;
    }
    static const char* const kTakesValue[] = {
        "--n", "--seed", "--kind", "--min", "--max", "--per-line", "--answer"};
    if (std::find(std::begin(kTakesValue), std::end(kTakesValue), opt) ==
        std::end(kTakesValue))
      return "unknown option " + opt;
    if (i + 1 >= argc) return opt + " needs a value";
    const char* value = argv[++i];
    bool ok = true;
    if (opt == "--n") {
      ok = ParseNumber(value, &o->n);
    } else if (opt == "--seed") {
      ok = ParseNumber(value, &o->seed);
    } else if (opt == "--min") {
      ok = ParseNumber(value, &o->min);
    } else if (opt == "--max") {
      ok = ParseNumber(value, &o->max);
    } else if (opt == "--per-line") {
      ok = ParseNumber(value, &o->per_line) && o->per_line >= 1;
    } else if (opt == "--answer") {
      o->answer = value;
      ok = !o->answer.empty();
    } else {  // --kind
      std::string kind = value;
      if (kind == "random")
        o->kind = Kind::kRandom;
      else if (kind == "solvable")
        o->kind = Kind::kSolvable;
      else if (kind == "unsolvable")
        o->kind = Kind::kUnsolvable;
      else
        ok = false;
    }
    if (!ok) return "bad value " + std::string(value) + " for " + opt;
  }
  if (o->n < 0) return "--n from 0 to 1000 is needed";
  if (o->n > shunting::kMaxCars) return "--n above 1000";
  if (o->min < -128 || o->max > 127 || o->min > o->max)
    return "the values must lie in -128..127 with --min not above --max";
  int range = o->max - o->min + 1;
  if (o->distinct && range < o->n)
    return "--distinct needs at least N values between --min and --max";
  // Every value must be at least 0 for the train to leave at all.
  if (o->kind == Kind::kSolvable && o->n > 0 && o->min < 0)
    return "a solvable train has no value below 0: use --min 0 or more";
  // With three tracks a train is stuck only by a negative value or by four
  // cars in strictly falling order.
  if (o->kind == Kind::kUnsolvable &&
      !(o->n >= 1 && (o->min < 0 || (o->n >= 4 && range >= 4))))
    return "every such train is solvable: an unsolvable one needs a value "
           "below 0, or 4 cars and 4 values";
  return "";
}

// n values from [min, max], no value twice when distinct, in random order.
std::vector<int> Draw(Random& rng, const Options& o) {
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
std::vector<int> ThreeSorted(Random& rng, std::vector<int> values) {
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
std::vector<int> Unsolvable(Random& rng, const Options& o) {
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
      Options four = o;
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

std::string InputText(const std::vector<int>& train, int per_line) {
  std::string text = std::to_string(train.size()) + "\r\n";
  for (size_t i = 0; i < train.size(); ++i) {
    text += std::to_string(train[i]);
    bool line_end = (i + 1) % per_line == 0 || i + 1 == train.size();
    text += line_end ? "\r\n" : " ";
  }
  return text;
}

bool WriteFile(FILE* f, const std::string& bytes) {
  return fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string problem = ParseOptions(argc, argv, &o);
  if (!problem.empty()) return Usage(problem);

  Random rng(o.seed);
  std::vector<int> train;
  switch (o.kind) {
    case Kind::kRandom:
      train = Draw(rng, o);
      break;
    case Kind::kSolvable:
      train = ThreeSorted(rng, Draw(rng, o));
      break;
    case Kind::kUnsolvable:
      train = Unsolvable(rng, o);
      break;
  }

  auto cars = std::make_unique<shunting::Train>();
  cars->n = o.n;
  for (int i = 0; i < o.n; ++i)
    cars->values[i + 1] = static_cast<int8_t>(train[i]);
  bool solvable = shunting::Solve(cars->values, cars->n, nullptr);
  if ((o.kind == Kind::kSolvable && !solvable) ||
      (o.kind == Kind::kUnsolvable && solvable)) {
    fprintf(stderr,
            "shunt-gen: internal error: the train is not of its kind\n");
    return 1;
  }

  if (!o.answer.empty()) {
    FILE* f = fopen(o.answer.c_str(), "wb");
    bool ok = f != nullptr &&
              WriteFile(f, shunting::AnswerText(cars->values, cars->n));
    if (f != nullptr && fclose(f) != 0) ok = false;
    if (!ok) {
      fprintf(stderr, "shunt-gen: cannot write %s: %s\n", o.answer.c_str(),
              strerror(errno));
      return 1;
    }
  }
  if (!WriteFile(stdout, InputText(train, o.per_line)) || fflush(stdout) != 0) {
    fprintf(stderr, "shunt-gen: cannot write the test input\n");
    return 1;
  }
  return 0;
}
