// Running the judge programs as a judge system does, and the table of
// answers every interface is tried on.
#ifndef TESTS_SUPPORT_JUDGE_RUN_H_
#define TESTS_SUPPORT_JUDGE_RUN_H_

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace judges_test {

using ProgramRun = e2e::ToolRun;

// e2e::RunTool (run in the fixture's root) with standard input from the
// file stdin_relative under the root, or from /dev/null when it is empty.
inline ProgramRun RunProgram(const e2e::Fixture& f, const std::string& program,
                             const std::vector<std::string>& args,
                             const std::string& stdin_relative = "") {
  return e2e::RunTool(
      f, program, args,
      stdin_relative.empty() ? "/dev/null" : f.Path(stdin_relative));
}

// One answer of the table: a test (input and the jury's answer, LF line
// ends), the contestant's output, and the check's message in UTF-8.
struct AnswerCase {
  const char* name;
  std::string input;
  std::string answer;
  std::string output;
  std::string message;
};

inline constexpr char kCorrect[] = "HELYES";
inline constexpr char kWrongSolution[] = "HIBA: A megoldás hibás";
inline constexpr char kInvalidStep[] = "HIBA: Hibás lépés";
inline constexpr char kInvalidOperation[] = "HIBA: Hibás tolatási művelet";
inline constexpr char kOrderError[] = "HIBA: Sorrendi hiba";
inline constexpr char kIncomplete[] = "HIBA: Nem teljes a kimeneti sor";
inline constexpr char kFormatError[] = "HIBA: Output formátum hiba";

// Right answers, every wrong verdict, "NEM" cases, LF and CR LF, trailing
// whitespace and empty output.
std::vector<AnswerCase> AnswerTable();

// The name every table case's output gets when it cannot be read: a
// directory.
inline constexpr char kUnreadable[] = "<directory>";

// Lays out case c under dir/ of the fixture (dir/in, dir/ans, dir/out; the
// output as a directory for kUnreadable).
void LayOut(e2e::Fixture& f, const std::string& dir, const AnswerCase& c);

}  // namespace judges_test

#endif  // TESTS_SUPPORT_JUDGE_RUN_H_
