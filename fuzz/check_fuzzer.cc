// The whole check over arbitrary contestant bytes, through the library's own
// files, against a naive replay of the same bytes: both must give the same
// verdict, points and standard output, and nothing may stop the run.
//
// Input layout:
//   byte 0: bits 0-2 the jury's expected output (kExpected), bits 3-5 the
//           read size limit (ChunkFor), bit 6 numbers in hexadecimal,
//           bit 7 car numbers beyond 8 bits (only their low 8 bits count)
//   byte 1: the train length (TrainLength)
//   byte 2: bits 0-2 the separator between numbers (kSeparators), bits 3-4
//           what ends N's line (kNumberLineEnds), bits 5-6 what ends the
//           test input (kEndings), bit 7 a short train: byte 3 says how
//           many of the N numbers are written (the rest read as 0)
//   byte 3: see bit 7 of byte 2
//   byte 4: 0xF0 to 0xFF puts a hole in the contestant's output: its first
//           (byte 4 & 0x0F) * 4 bytes, zeros up to the next 4 KiB, a hole
//           past a whole read block (never written, so it reads as zeros),
//           then the rest; anything else, none (a hole is slow to check)
//   then one byte per written car value (as a signed 8-bit value), then the
//   contestant's output, byte for byte.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "grading/start_up.h"
#include "grading/task_record.h"
#include "grading/test_loop.h"
#include "grading/testlib.h"
#include "shunting_check/answer_check.h"
#include "tests/support/reference_replay.h"
#include "tests/support/verdicts.h"

namespace {

struct Expected {
  const char* bytes;
  size_t size;
  bool nem;  // whether its first line is exactly NEM
};
constexpr Expected kExpected[8] = {
    {"NEM\r\n", 5, true}, {"B1\r\nK1\r\n", 8, false}, {"NEM", 3, true},
    {"", 0, false},       {"nem\r\n", 5, false},      {"NEM \r\n", 6, false},
    {"NEM\x1A", 4, true}, {"NEM\nB1\r\n", 8, false},
};

const std::string kSeparators[8] = {
    " ", "\r\n", "\t", "\n", "\r\n\r\n", std::string("\0", 1), "   ", "\r"};
// Anything after N on its line is skipped with the line.
const std::string kNumberLineEnds[4] = {"\r\n", "\r", " \t\r\n",
                                        " 17 x$\x01\r\n"};
// Nothing past 0x1A is ever read, nor anything after the N-th number.
const std::string kEndings[4] = {"", "\r\n", "\x1A", "\x1A 77 zz"};

constexpr char kTooLong[] = "Test input has more than 1000 cars";

int32_t TrainLength(uint8_t b) {
  if (b < 240) return b;
  static constexpr int32_t kSpecial[16] = {
      1000,  1001,   999, INT32_MAX, -1, -1000, INT32_MIN, 32767,
      65539, -65536, 0,   1,         2,  3,     4,         5};
  return kSpecial[b - 240];
}

std::string Number(int32_t v, bool hex, size_t i) {
  if (!hex) return std::to_string(v);
  char text[16];
  snprintf(text, sizeof text, i % 2 ? "$%X" : "$%x", static_cast<uint32_t>(v));
  return text;
}

// A number whose low 8 bits are value's, under a varying and often
// negative rest: the check keeps only those 8 bits.
int32_t Widened(int8_t value, size_t i) {
  const uint32_t rest = static_cast<uint32_t>(i + 1) * 2654435761u;
  return static_cast<int32_t>(rest << 8 | static_cast<uint8_t>(value));
}

// The moves replayed on three queues; every car value already 8 bits.
std::string ReferenceReplay(const std::string& output,
                            const std::vector<int>& train) {
  fuzz::RefText text(output);
  std::vector<std::string> lines;
  while (!text.AtEnd()) lines.push_back(text.ReadLine());
  return reference::ReplayVerdict(train, lines);
}

std::string jury_dir, cont_dir;
fuzz::SplitReadFileSystem fs;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jury_dir = fuzz::PrivateDir();
  cont_dir = fuzz::PrivateDir();
  testlib::SetFileSystem(&fs);
  fuzz::StopIsAMismatch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  auto header = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  const uint8_t mode = header(0), layout = header(2);
  const Expected& expected = kExpected[mode & 7];
  const bool hex = mode & 0x40, wide = mode & 0x80;
  const int32_t n = TrainLength(header(1));
  const uint8_t hole = header(4);
  size_t pos = size < 5 ? size : 5;

  // The test input, and the train the check must read from it.
  const size_t cars = n > 0 && n <= 1000 ? static_cast<size_t>(n) : 0;
  size_t written = cars;
  if (layout & 0x80 && header(3) < written) written = header(3);
  if (written > size - pos) written = size - pos;
  std::string input = Number(n, hex, 0) + kNumberLineEnds[layout >> 3 & 3];
  std::vector<int> train(cars, 0);
  for (size_t i = 0; i < written; ++i) {
    int8_t value = static_cast<int8_t>(data[pos + i]);
    train[i] = value;
    const int32_t number = wide ? Widened(value, i) : value;
    if (i > 0) input += kSeparators[layout & 7];
    input += Number(number, hex, i);
  }
  pos += written;
  input += kEndings[layout >> 5 & 3];
  std::string output(reinterpret_cast<const char*>(data) + pos, size - pos);

  fuzz::WriteFile(jury_dir + "SHUNT.be1", input);
  fuzz::WriteFile(jury_dir + "SHUNT.ki1",
                  std::string(expected.bytes, expected.size));
  if (hole < 0xF0) {
    fuzz::WriteFile(cont_dir + "SHUNT.ki1", output);
  } else {
    const size_t split = std::min<size_t>((hole & 0x0F) * 4u, output.size());
    output = fuzz::WriteSparse(cont_dir + "SHUNT.ki1", output.substr(0, split),
                               320 * 1024, output.substr(split));
  }

  // What the check must conclude.
  std::string verdict, out;
  int16_t points = 0;
  if (n > 1000) {
    verdict = std::string("TEST ERROR: ") + kTooLong;
    out = std::string("Testlib error: ") + kTooLong + "\r\n";
  } else if (expected.nem) {
    verdict = fuzz::RefText(output).ReadLine() == "NEM"
                  ? verdicts::kCorrect
                  : verdicts::kWrongAnswer;
  } else {
    verdict = ReferenceReplay(output, train);
  }
  if (verdict == verdicts::kCorrect) points = 1;

  const int descriptors = fuzz::OpenDescriptors();
  testlib::ResetForTesting();
  testlib::Task.row_count = 1;
  testlib::Task.test_count = 1;
  testlib::TestCount = 1;
  testlib::CurrentTest = 1;
  fs.out.clear();
  fs.chunk = fuzz::ChunkFor(mode >> 3);
  using testlib::OpenText;
  if (!OpenText(testlib::TestInput, jury_dir, "SHUNT.be1", false) ||
      !OpenText(testlib::ExpectedOutput, jury_dir, "SHUNT.ki1", false) ||
      !OpenText(testlib::ContestantOutput, cont_dir, "SHUNT.ki1", true)) {
    fprintf(stderr, "cannot open the test's files\n");
    abort();
  }
  shunting::CheckAnswer();
  testlib::CloseTestFiles();

  if (testlib::Task.messages[1][1] != verdict)
    fuzz::Mismatch("verdict", testlib::Task.messages[1][1], verdict);
  if (testlib::Task.points[1][1] != points)
    fuzz::Mismatch("points", std::to_string(testlib::Task.points[1][1]),
                   std::to_string(points));
  if (fs.out != out) fuzz::Mismatch("standard output", fs.out, out);
  if (fuzz::OpenDescriptors() != descriptors)
    fuzz::Mismatch("open descriptors", std::to_string(fuzz::OpenDescriptors()),
                   std::to_string(descriptors));
  return 0;
}
