// The comparison shunt-compare makes: a contestant's answer against the
// jury's expected output, token by token, as Kattis's default output
// validator compares them, with the flags of the task's TASK.cmp.
#ifndef COMPARE_ANSWER_COMPARE_H_
#define COMPARE_ANSWER_COMPARE_H_

#include <string>

#include "compare/compare_flags.h"
#include "grading/text_reader.h"

namespace compare {

struct Comparison {
  enum class Outcome {
    kRight,
    kWrong,               // message says where the answers part
    kExpectedUnreadable,  // a read of the jury's file failed: error
  };
  Outcome outcome = Outcome::kRight;
  // For kWrong: "HIBA: " and where (the contestant's line, and the token's
  // place in that line or the byte's), at most 80 bytes, accented letters as
  // the library's messages spell them.
  std::string message;
  int error = 0;
};

// Reads both files from their read position to their physical end: 0x1A is
// a byte like any other, tokens are separated by space, tab, line feed,
// vertical tab, form feed and carriage return, and tokens and lines may be
// of any length. A jury token that reads as a real (FloatToken) is compared
// as a number when a tolerance is given, right when within either one;
// otherwise tokens must be equal, ignoring ASCII letter case unless
// case_sensitive. space_change_sensitive asks the blanks to be the same
// bytes too, a CR LF counting as the LF it stands for (the runner stores a
// Linux program's LF as CR LF). A missing or an extra token is wrong. The
// contestant's tokens cost fixed memory however long; a failed read of the
// contestant's answer is a wrong answer.
Comparison CompareAnswers(testlib::TextFile& expected,
                          testlib::TextFile& answer, const CompareFlags& flags);

}  // namespace compare

#endif  // COMPARE_ANSWER_COMPARE_H_
