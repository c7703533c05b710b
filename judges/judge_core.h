// The check as today's judge systems call it: one test, judged from the
// test input, the jury's answer and the contestant's output, by the line
// rules of Linux programs. A line ends at LF, at CR LF or at the end of the
// file, and the contestant's output is read as whitespace-separated tokens:
// a first token "NEM" is the "no" answer, otherwise every token is a move.
// The replay and the verdict texts are the grading program's own
// (shunting_check/track_replay.h); the texts come out in UTF-8.
//
// This file and judge_core.cc are also the output validator of an exported
// problem package, so they build as C++17 with nothing but the standard
// library, track_replay, the code-page table and the grading program's own
// number conversion (grading/number_token.h).
#ifndef JUDGES_JUDGE_CORE_H_
#define JUDGES_JUDGE_CORE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shunting_check/track_replay.h"

namespace judges {

// Reads a file front to back in 64 KiB blocks.
class ByteReader {
 public:
  explicit ByteReader(std::FILE* file) : file_(file), block_(1 << 16) {}
  // The next byte (0..255) without taking it; -1 at the end of the file or
  // once a read failed.
  int Peek();
  void Skip() { ++pos_; }
  // errno of the failed read, 0 while none failed.
  int error() const { return error_; }

 private:
  std::FILE* file_;
  std::vector<unsigned char> block_;
  size_t pos_ = 0;
  size_t len_ = 0;
  bool end_ = false;
  int error_ = 0;
};

// Space, tab, LF, VT, FF and CR separate tokens.
bool IsSpace(int c);

// The train of a test input.
struct Train {
  int32_t n = 0;  // as read; below 0 is an empty train
  int8_t values[shunting::kMaxCars + 1] = {};  // values[1..n]
};

// Reads a test input: the car count, the rest of its line skipped, then n
// numbers separated by whitespace, each converted as the grading program's
// reader converts it (ParseInteger with 32 bits) and kept as its low 8 bits
// taken as signed. An empty input is an empty train, as in the grading program.
// False, with *fault saying what is wrong with the file named name, when a
// number does not convert, a car is missing, the count is above 1000 or the
// file cannot be read: the jury's file is at fault, never the contestant.
bool ReadTrain(ByteReader& input, const std::string& name, Train* train,
               std::string* fault);

// Reads the first line of the jury's answer: *no_answer says whether it is
// exactly "NEM" (the "no" answer is right); anything else asks for moves.
// False, with *fault, when the file cannot be read.
bool ReadExpected(ByteReader& answer, const std::string& name, bool* no_answer,
                  std::string* fault);

// The check's verdict (its own bytes, as the result file holds them) on the
// contestant's output. Only the first token is read when the "no" answer is
// right; moves are read up to the first that fails. A failed read is the
// output-format verdict.
const char* JudgeOutput(ByteReader& output, const Train& train, bool no_answer);

enum class Outcome {
  kCorrect,
  kWrong,
  kFormatError,  // the contestant's output could not be read
  kJudgeError,   // the jury's files or the judge's set-up are at fault
};

struct Verdict {
  Outcome outcome = Outcome::kJudgeError;
  // The check's message in UTF-8; for a judge error, the reason (naming the
  // file and the fix), never a contestant verdict.
  std::string message;
  // The check's message as its own bytes; nullptr for a judge error.
  const char* check_text = nullptr;
};

// Judges one test: the test input and the jury's answer by path, the
// contestant's output from output (nullptr when it could not be opened,
// which is the output-format verdict).
Verdict Judge(const std::string& input_path, const std::string& answer_path,
              std::FILE* output);

}  // namespace judges

#endif  // JUDGES_JUDGE_CORE_H_
