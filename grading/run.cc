// Run: the whole entry of a grading program, so a check cannot forget the
// program path, loop over the wrong bound or never write its result file.
#include "grading/start_up.h"
#include "grading/testlib.h"

namespace testlib {

void Run(int argc, char** argv, void (*check)()) {
  // A program started with an empty argument list is found through
  // /proc/self/exe.
  SetProgramPath(argc > 0 && argv != nullptr ? argv[0] : nullptr);
  LoadTask();
  // The bound is taken once: a test the check leaves early (or one over the
  // time limit, which NextTest does not hand over) never ends the loop.
  const int16_t tests = TestCount;
  for (int t = 1; t <= tests; ++t)
    if (NextTest() && check != nullptr) check();
  Finish();
}

}  // namespace testlib
