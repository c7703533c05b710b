// shunt-gen: writes a test input, and optionally its right answer.
//
//   shunt-gen --n N [--seed S] [--kind solvable|unsolvable|random]
//             [--min A] [--max B] [--distinct] [--per-line K]
//             [--answer FILE]
//
// The same options give the same bytes on every machine (see
// tools/train_generator.h).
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
#include "tools/train_generator.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-gen --n N [--seed S] [--kind solvable|unsolvable|random]\n"
    "                 [--min A] [--max B] [--distinct] [--per-line K]\n"
    "                 [--answer FILE]\n"
    "  N from 0 to 1000 cars; values from A to B within -128..127\n"
    "  (default 0..127); --distinct: no value twice; K values per line\n"
    "  (default 20); FILE receives the right answer.\n";

struct Options {
  shunting::TrainOptions train;
  uint64_t seed = 1;
  int per_line = 20;
  std::string answer;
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
  o->train.n = -1;
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "--distinct") {
      o->train.distinct = true;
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
      ok = ParseNumber(value, &o->train.n);
    } else if (opt == "--seed") {
      ok = ParseNumber(value, &o->seed);
    } else if (opt == "--min") {
      ok = ParseNumber(value, &o->train.min);
    } else if (opt == "--max") {
      ok = ParseNumber(value, &o->train.max);
    } else if (opt == "--per-line") {
      ok = ParseNumber(value, &o->per_line) && o->per_line >= 1;
    } else if (opt == "--answer") {
      o->answer = value;
      ok = !o->answer.empty();
    } else {  // --kind
      ok = shunting::ParseTrainKind(value, &o->train.kind);
    }
    if (!ok) return "bad value " + std::string(value) + " for " + opt;
  }
  if (o->train.n < 0) return "--n from 0 to 1000 is needed";
  if (o->train.n > shunting::kMaxCars) return "--n above 1000";
  return shunting::TrainProblem(o->train);
}

bool WriteFile(FILE* f, const std::string& bytes) {
  return fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string problem = ParseOptions(argc, argv, &o);
  if (!problem.empty()) return Usage(problem);

  shunting::SplitMix64 rng(o.seed);
  std::vector<int> train = shunting::GenerateTrain(rng, o.train);
  auto cars = std::make_unique<shunting::Train>();
  shunting::ToTrain(train, cars.get());
  bool solvable = shunting::Solve(cars->values, cars->n, nullptr);
  if ((o.train.kind == shunting::TrainKind::kSolvable && !solvable) ||
      (o.train.kind == shunting::TrainKind::kUnsolvable && solvable)) {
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
  if (!WriteFile(stdout, shunting::TrainInputText(train, o.per_line)) ||
      fflush(stdout) != 0) {
    fprintf(stderr, "shunt-gen: cannot write the test input\n");
    return 1;
  }
  return 0;
}
