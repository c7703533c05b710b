// Trains for test sets: the one generator behind shunt-gen, the tests and
// the benchmark's contests. The same seed and options give the same train
// on every machine and standard library.
#ifndef TOOLS_TRAIN_GENERATOR_H_
#define TOOLS_TRAIN_GENERATOR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "shunting_check/train.h"

namespace shunting {

// SplitMix64: small, fast, and fixed by its definition, where the C++
// library's distributions differ between library versions.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Uniform in [0, bound), bound > 0.
  uint64_t Below(uint64_t bound);
  // Uniform in [lo, hi], lo <= hi.
  int Between(int lo, int hi);

 private:
  uint64_t state_;
};

enum class TrainKind {
  kRandom,      // cars drawn freely
  kSolvable,    // three tracks can sort it, usually only with all three
  kUnsolvable,  // almost sortable, spoiled by one fault
  kNear,        // sortable, but exchanging two neighbouring cars somewhere
                // makes it need a fourth track
};

// The kind named by "random", "solvable", "unsolvable" or "near"; false
// for any other name.
bool ParseTrainKind(const std::string& name, TrainKind* kind);

struct TrainOptions {
  int n = 0;  // cars, 0..kMaxCars
  TrainKind kind = TrainKind::kRandom;
  int min = 0;  // values within [min, max], inside -128..127
  int max = 127;
  bool distinct = false;  // no value twice
};

// Empty when a train of these options exists (n is checked by the caller),
// else what no train can meet, in shunt-gen's words.
std::string TrainProblem(const TrainOptions& options);

// A train of the options' kind, which TrainProblem must have accepted. A
// kSolvable train is one Solve shunts, a kUnsolvable one Solve refuses; a
// kNear train is one Solve shunts, with some i at which exchanging cars i
// and i + 1 gives one that Solve refuses.
std::vector<int> GenerateTrain(SplitMix64& rng, const TrainOptions& options);

// The test input for cars: the count on its line, then the values,
// per_line (at least 1) to a line, every line ended by CR LF.
std::string TrainInputText(const std::vector<int>& cars, int per_line = 20);

// The cars as the check stores them: values[1..n], each its low 8 bits.
void ToTrain(const std::vector<int>& cars, Train* train);

}  // namespace shunting

#endif  // TOOLS_TRAIN_GENERATOR_H_
