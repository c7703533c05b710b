// Lays out the two contests the benchmark grades, each as a grading
// directory jury/ and a contestant directory cont/ under a root:
//
//   make_contest maximal ROOT [SEED]
//     20 tests of 1000 cars each; every contestant output is a full correct
//     move list of 2000 lines, so every test is replayed to its end.
//   make_contest longline ROOT BYTES
//     one test whose contestant output is a single line of BYTES 'B' bytes
//     with no carriage return, so the whole file is skipped as one line.
//
// The link to the grading program (jury/SHUNT) is left to the caller.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/program_info.h"
#include "tools/solver.h"
#include "tools/train_generator.h"

namespace {

constexpr char kSuffixes[] = "123456789abcdefghijk";

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "make_contest: %s: %s\n", what.c_str(),
               std::strerror(errno));
  std::exit(1);
}

void MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Die(path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Die(path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0)
    Die(path);
}

std::string TimeFile(int32_t ticks, int32_t status) {
  std::string bytes;
  for (int32_t v : {ticks, status})
    for (int i = 0; i < 4; ++i)
      bytes += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i) & 0xFF);
  return bytes;
}

// One entry, SHUNT, with a limit of 10 seconds and one scoring row.
std::string TaskList(int tests) {
  std::string s = "1\r\nSHUNT\r\n10\r\n" + std::to_string(tests) + "\r\n1\r\n";
  for (int k = 0; k < tests; ++k) s += k == 0 ? "1" : " 1";
  return s + "\r\n";
}

// A train of 1000 cars that three tracks sort, and the moves that sort it.
void SortableTest(shunting::SplitMix64& rng, std::string* input,
                  std::string* moves) {
  std::vector<int> cars = shunting::GenerateTrain(
      rng, {.n = 1000, .kind = shunting::TrainKind::kSolvable});
  auto train = std::make_unique<shunting::Train>();
  shunting::ToTrain(cars, train.get());
  *input = shunting::TrainInputText(cars);
  *moves = shunting::AnswerText(train->values, train->n);
}

void Layout(const std::string& root, int tests) {
  MakeDir(root);
  MakeDir(root + "/jury");
  MakeDir(root + "/cont");
  WriteFile(root + "/jury/verseny.dat", TaskList(tests));
  WriteFile(root + "/cont/SHUNT.exe", "MZ");
  for (int k = 0; k < tests; ++k)
    WriteFile(root + "/cont/SHUNT.st" + kSuffixes[k], TimeFile(5, 0));
}

void Maximal(const std::string& root, uint64_t seed) {
  Layout(root, 20);
  shunting::SplitMix64 rng(seed);
  std::string input, moves;
  for (int k = 0; k < 20; ++k) {
    SortableTest(rng, &input, &moves);
    const char s = kSuffixes[k];
    WriteFile(root + "/jury/SHUNT.be" + s, input);
    // The jury's own answer: any first line but "NEM" asks for a replay.
    WriteFile(root + "/jury/SHUNT.ki" + s, moves);
    WriteFile(root + "/cont/SHUNT.ki" + s, moves);
  }
}

void LongLine(const std::string& root, uint64_t bytes) {
  Layout(root, 1);
  shunting::SplitMix64 rng(1);
  std::string input, moves;
  SortableTest(rng, &input, &moves);
  WriteFile(root + "/jury/SHUNT.be1", input);
  WriteFile(root + "/jury/SHUNT.ki1", moves);
  const std::string path = root + "/cont/SHUNT.ki1";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Die(path);
  const std::string chunk(1 << 20, 'B');
  for (uint64_t left = bytes; left > 0;) {
    size_t n = left < chunk.size() ? static_cast<size_t>(left) : chunk.size();
    if (std::fwrite(chunk.data(), 1, n, f) != n) Die(path);
    left -= n;
  }
  if (std::fclose(f) != 0) Die(path);
}

constexpr char kUsage[] =
    "usage: make_contest maximal ROOT [SEED]\n"
    "       make_contest longline ROOT BYTES\n"
    "       make_contest --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
  int answered =
      common::AnswerHelpOrVersion(argc, argv, "make_contest", kUsage);
  if (answered >= 0) return answered;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "maximal" && (argc == 3 || argc == 4)) {
    Maximal(argv[2], argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1);
  } else if (mode == "longline" && argc == 4) {
    LongLine(argv[2], std::strtoull(argv[3], nullptr, 10));
  } else {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  return 0;
}
