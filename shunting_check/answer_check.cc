/*
 * Judges one test by reading the train, then the jury's first line, which decides how the
 * contestant's output is read: as one answer line or as a list of moves.
 */
#include "shunting_check/answer_check.h"

#include <testlib/diagnostic_line.h>
#include <testlib/testlib.h>

#include "shunting_check/train.h"
#include "shunting_check/validator.h"

namespace shunting {

void CheckAnswer() {
  using namespace testlib;
  Train train;
  if (!ReadTrain(TestInput, &train)) {
    WriteStdoutLine("Testlib error: Test input has more than 1000 cars");
    SetMessage(1, "TEST ERROR: Test input has more than 1000 cars");
    return;
  }
  std::string expected = ReadLine(ExpectedOutput);
  std::string verdict;
  // Any other first line means that the train can be shunted; the jury's own moves are not
  // compared, since a replay accepts every valid solution.
  if (expected == kNoAnswer) {
    std::string answer;
    if (!TryReadLine(ContestantOutput, &answer))
      verdict = kFormatError;
    else
      verdict = NoAnswerVerdict(answer);
  } else {
    verdict = Replay(ContestantOutput, train.values, train.n);
  }
  if (verdict == kCorrect) SetPoints(1, 1);
  SetMessage(1, verdict);
}

}  // namespace shunting
