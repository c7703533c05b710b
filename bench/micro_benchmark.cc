// The reader's and the validator's cost without the run around them:
// SkipLine over one long line, and Replay of a full move list of 1000 cars,
// each from a file in the page cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "grading/text_reader.h"
#include "shunting_check/validator.h"
#include "tools/solver.h"
#include "tools/train_generator.h"

namespace {

// A file in a fresh temporary directory, removed at the end; read from the
// page cache, as the grading run reads its files.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    char dir[] = "/tmp/shunt-micro.XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    dir_ = std::string(dir) + "/";
    std::ofstream(dir_ + "f", std::ios::binary) << bytes;
  }
  ~TempFile() {
    unlink((dir_ + "f").c_str());
    rmdir(dir_.c_str());
  }
  void Open(testlib::TextFile& file) const {
    if (!testlib::OpenText(file, dir_, "f", /*contestant=*/true)) std::abort();
  }

 private:
  std::string dir_;
};

void BM_SkipLine(benchmark::State& state) {
  const TempFile line(std::string(state.range(0), 'B'));
  testlib::TextFile file;
  for (auto _ : state) {
    line.Open(file);
    testlib::SkipLine(file);
    benchmark::DoNotOptimize(file.pos);
    testlib::CloseText(file);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SkipLine)->RangeMultiplier(4)->Range(1 << 16, 64 << 20);

void BM_Replay(benchmark::State& state) {
  shunting::SplitMix64 rng(1);
  auto train = std::make_unique<shunting::Train>();
  shunting::ToTrain(
      shunting::GenerateTrain(rng, {.n = shunting::kMaxCars,
                                    .kind = shunting::TrainKind::kSolvable}),
      train.get());
  const TempFile list(shunting::AnswerText(train->values, train->n));
  testlib::TextFile file;
  for (auto _ : state) {
    list.Open(file);
    std::string verdict = shunting::Replay(file, train->values, train->n);
    if (verdict != shunting::kCorrect) {
      state.SkipWithError("the move list was not accepted");
      break;
    }
    testlib::CloseText(file);
  }
  state.SetItemsProcessed(state.iterations() * 2 * shunting::kMaxCars);
}
BENCHMARK(BM_Replay);

}  // namespace

BENCHMARK_MAIN();
