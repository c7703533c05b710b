#include "shunting_check/answer_check.h"

#include "grading/testlib.h"
#include "shunting_check/validator.h"

namespace shunting {

namespace {

constexpr char kWrongSolution[] = "HIBA: A megold\xE1s hib\xA0s";

}  // namespace

void CheckAnswer() {
  using namespace testlib;
  int32_t n = ReadInteger(TestInput);
  SkipLine(TestInput);
  if (n > kMaxCars) {
    WriteStdoutLine("Testlib error: Test input has more than 1000 cars");
    SetMessage(1, "TEST ERROR: Test input has more than 1000 cars");
    return;
  }
  int8_t values[kMaxCars + 1] = {};
  // Each car keeps the low 8 bits of its number, as a signed value.
  for (int32_t i = 1; i <= n; ++i)
    values[i] = static_cast<int8_t>(ReadInteger(TestInput));
  std::string expected = ReadLine(ExpectedOutput);
  std::string verdict;
  if (expected == "NEM") {
    std::string answer;
    if (!TryReadLine(ContestantOutput, &answer))
      verdict = kFormatError;
    else
      verdict = answer == expected ? kCorrect : kWrongSolution;
  } else {
    verdict = Replay(ContestantOutput, values, n);
  }
  if (verdict == kCorrect) SetPoints(1, 1);
  SetMessage(1, verdict);
}

}  // namespace shunting
