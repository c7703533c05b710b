// A contest laid out for the built runner, shared by the runner's
// end-to-end, contestant-directory and hostile-run tests: the jury
// directory of task SHUNT, contestants' programs compiled or written as
// scripts, and a contestant graded by the built grading program.
#ifndef TESTS_SUPPORT_RUNNER_CONTEST_H_
#define TESTS_SUPPORT_RUNNER_CONTEST_H_

#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e.h"

namespace runner_contest {

// One test: its input and the jury's expected output.
using JuryTest = std::pair<std::string, std::string>;

// fx's jury/: verseny.dat of task SHUNT with the time limit (as written)
// and the tests in order, and the grading program linked as jury/SHUNT (a
// link already there replaced).
void MakeJury(e2e::Fixture& fx, const std::string& limit,
              const std::vector<JuryTest>& tests);

// Compiles C source into fx's dir/SHUNT.exe with the system compiler and
// flags; a failure of the test when it does not compile.
void Compile(e2e::Fixture& fx, const std::string& dir,
             const std::string& source,
             const std::vector<std::string>& flags = {});

// text as fx's dir/SHUNT.exe, executable (a script, with its #! line).
void Script(e2e::Fixture& fx, const std::string& dir, const std::string& text);

// dir/SHUNT.grd once the built grading program has graded dir, started
// there through the jury's link; a failure of the test when it does not
// exit with 0.
std::string Grade(e2e::Fixture& fx, const std::string& dir);

}  // namespace runner_contest

#endif  // TESTS_SUPPORT_RUNNER_CONTEST_H_
