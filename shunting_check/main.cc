// The grading program for the shunting task. Started in a contestant's
// directory through a link named after the task, beside verseny.dat.
#include "grading/start_up.h"
#include "grading/testlib.h"
#include "shunting_check/answer_check.h"

int main(int /*argc*/, char** argv) {
  testlib::SetProgramPath(argv[0]);
  testlib::LoadTask();
  // The bound is taken once: nothing in the loop may change it.
  const int16_t tests = testlib::TestCount;
  for (int t = 1; t <= tests; ++t)
    if (testlib::NextTest()) shunting::CheckAnswer();
  testlib::Finish();
}
