// shunt-gen: writes a test input, and optionally its right answer; or a
// time file, as the runner writes one.
//
//   shunt-gen --n N [--seed S] [--kind solvable|unsolvable|near|random]
//             [--min A] [--max B] [--distinct] [--per-line K]
//             [--answer FILE]
//   shunt-gen --time-file TICKS STATUS
//
// The same options give the same bytes on every machine (see
// tools/train_generator.h).
#include <unistd.h>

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

#include "common/program_info.h"
#include "tools/solver.h"
#include "tools/train_generator.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-gen --n N [--seed S]\n"
    "                 [--kind solvable|unsolvable|near|random]\n"
    "                 [--min A] [--max B] [--distinct] [--per-line K]\n"
    "                 [--answer FILE]\n"
    "       shunt-gen --time-file TICKS STATUS > FILE\n"
    "       shunt-gen --help | --version\n"
    "  N from 0 to 1000 cars; values from A to B within -128..127\n"
    "  (default 0..127); --distinct: no value twice; K values per line\n"
    "  (default 20); FILE receives the right answer.\n";

constexpr char kHelp[] =
    "\n"
    "Writes a test input on standard output in the jury's format (N on its\n"
    "line, then the cars, CR LF line ends); the same options give the same\n"
    "bytes on every machine. Kinds: solvable (three tracks sort it),\n"
    "unsolvable (almost sortable, spoiled by one fault), near (sortable, but\n"
    "exchanging two neighbouring cars somewhere makes it need a fourth\n"
    "track: for tests that separate careful solutions from greedy ones),\n"
    "random (the default; beyond about 10 cars mostly NEM, from 15 on\n"
    "nearly always).\n"
    "\n"
    "--time-file TICKS STATUS writes the 8 bytes of a time file as the\n"
    "runner does: the run time in clock ticks (18.2 a second), then the\n"
    "run's status (negative: the run failed, recorded as 999 ticks), each\n"
    "a 32-bit signed little-endian number.\n"
    "\n"
    "Exit status 2 for options no train can meet, 1 when writing fails.\n";

// ParseOptions overwrites these defaults. An empty answer means that no answer file is wanted,
// which is why --answer refuses an empty value.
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

// Succeeds only when the whole text is one number that fits T: "12x", "+5", " 7" and the empty
// text fail, and so does 2147483648 for an int32_t.
template <typename T>
bool ParseNumber(const char* text, T* value) {
  const char* end = text + strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, *value);
  return ec == std::errc() && ptr == end && ptr != text;
}

// Empty when the options are usable, else what is wrong with them.
std::string ParseOptions(int argc, char** argv, Options* o) {
  // Stands for "not given", so that the check after the loop catches a missing --n and a negative
  // one alike.
  o->train.n = -1;
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "--distinct") {
      o->train.distinct = true;
      continue;
    }
    // The chain of branches below relies on this table: its last else takes whatever is left to be
    // --kind, so an option added here needs a branch of its own.
    static const char* const kTakesValue[] = {
        "--n", "--seed", "--kind", "--min", "--max", "--per-line", "--answer"};
    if (std::find(std::begin(kTakesValue), std::end(kTakesValue), opt) ==
        std::end(kTakesValue))
      return "unknown option " + opt;
    if (i + 1 >= argc) return opt + " needs a value";
    // Stepping i past the value keeps it from being looked up as an option: "--min -5" sets min to
    // -5. When an option is repeated, the last value stands.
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

// True means only that stdio took every byte. Some may still wait in its buffer, so a caller must
// also check fflush or fclose before it reports success.
bool WriteFile(FILE* f, const std::string& bytes) {
  return fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// The 8 bytes of a time file for ticks and status, on standard output.
int TimeFile(int argc, char** argv) {
  int32_t ticks = 0, status = 0;
  if (argc != 4 || !ParseNumber(argv[2], &ticks) ||
      !ParseNumber(argv[3], &status))
    return Usage("--time-file needs TICKS and STATUS, each a 32-bit number");
  if (isatty(1)) {
    fprintf(stderr,
            "shunt-gen: a time file is binary: send it to a file "
            "(> SHUNT.st1)\n");
    return 2;
  }
  unsigned char bytes[8];
  for (int i = 0; i < 4; ++i) {
    // The shift count is 8 * i, lowest byte first, whatever the machine's own byte order. Ticks of
    // 300 (0x12C) give 2C 01 00 00. The cast to unsigned makes a negative status come out in two's
    // complement: -1 gives four bytes FF.
    bytes[i] =
        static_cast<unsigned char>(static_cast<uint32_t>(ticks) >> 8 * i);
    bytes[4 + i] =
        static_cast<unsigned char>(static_cast<uint32_t>(status) >> 8 * i);
  }
  if (fwrite(bytes, 1, sizeof bytes, stdout) != sizeof bytes ||
      fflush(stdout) != 0) {
    fprintf(stderr, "shunt-gen: cannot write the time file\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A negative result means that neither help nor version was asked for; any other is the exit
  // status.
  if (int answered =
          common::AnswerHelpOrVersion(argc, argv, "shunt-gen", kUsage, kHelp);
      answered >= 0)
    return answered;
  // Recognised only as the first argument. Anywhere else it reaches ParseOptions, which refuses it
  // as an unknown option.
  if (argc >= 2 && strcmp(argv[1], "--time-file") == 0)
    return TimeFile(argc, argv);
  Options o;
  std::string problem = ParseOptions(argc, argv, &o);
  if (!problem.empty()) return Usage(problem);

  shunting::SplitMix64 rng(o.seed);
  std::vector<int> train = shunting::GenerateTrain(rng, o.train);
  auto cars = std::make_unique<shunting::Train>();
  shunting::ToTrain(train, cars.get());
  bool solvable = shunting::Solve(cars->values, cars->n, nullptr);
  // The solver cross-checks the generator before a byte is written, so a train of the wrong kind
  // never becomes a test. A near train must be solvable as well; a random one may turn out either
  // way and is not held to anything.
  const bool wants_solvable = o.train.kind == shunting::TrainKind::kSolvable ||
                              o.train.kind == shunting::TrainKind::kNear;
  if ((wants_solvable && !solvable) ||
      (o.train.kind == shunting::TrainKind::kUnsolvable && solvable)) {
    fprintf(stderr,
            "shunt-gen: internal error: the train is not of its kind\n");
    return 1;
  }

  // The answer goes out before the train, so when it cannot be written, standard output is still
  // empty and the exit status is 1.
  if (!o.answer.empty()) {
    FILE* f = fopen(o.answer.c_str(), "wb");
    bool ok = f != nullptr &&
              WriteFile(f, shunting::AnswerText(cars->values, cars->n));
    // Closing writes out what stdio still holds, so a full disk may show only here. The call does
    // not depend on ok, so the file is closed after a failed write too.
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
