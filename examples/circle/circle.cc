// The grading program of CIRCLE: the contestant prints a circle's perimeter
// and then its area. Each is judged on its own row, right within a
// tolerance: row 1 the perimeter, row 2 the area. Written on the installed
// grading library alone.
#include <testlib/testlib.h>

#include <cmath>
#include <string>

namespace {

// Right within a millionth, relative to the jury's value (absolute below 1).
constexpr double kTolerance = 1e-6;

// Reads the contestant's next number and judges it against the jury's in
// row `row`; `what` names the number in the message.
void JudgeRow(int16_t row, const char* what) {
  // The jury's own file: ReadReal's stop on a bad number is the right
  // answer to a broken test.
  const double want = testlib::ReadReal(testlib::ExpectedOutput);
  double got = 0;
  switch (testlib::TryReadReal(testlib::ContestantOutput, &got)) {
    case testlib::ReadResult::kEnd:
      testlib::SetMessage(
          row, testlib::FromUtf8(std::string("HIBA: hiányzik ") + what));
      return;
    case testlib::ReadResult::kBad:
      testlib::SetMessage(
          row, testlib::FromUtf8(std::string("HIBA: nem szám a ") + what));
      return;
    case testlib::ReadResult::kNumber:
      break;
  }
  if (std::fabs(got - want) > kTolerance * std::fmax(1.0, std::fabs(want))) {
    testlib::SetMessage(row,
                        testlib::FromUtf8(std::string("HIBA: rossz ") + what));
    return;
  }
  testlib::SetPoints(row, 1);
  testlib::SetMessage(row, "HELYES");
}

void CheckCircle() {
  JudgeRow(1, "kerület");
  JudgeRow(2, "terület");
}

}  // namespace

int main(int argc, char** argv) { testlib::Run(argc, argv, CheckCircle); }
