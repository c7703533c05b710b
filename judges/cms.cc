// shunt-cms: the check as a CMS checker.
//
//   shunt-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT [batch|outputonly]
//
// CMS's BatchAndOutput task type adds the fourth argument, whether the
// output came from a run or was handed in; the verdict is the same either
// way. Any other fourth argument is a wrong call.
// Standard output: "1.0" for a right answer, "0.0" for a wrong one;
// standard error: the check's message. Both exit with 0. Anything the jury
// or the judge got wrong (a test input that does not parse, more than 1000
// cars, a correct output that cannot be read) exits with 1, writes nothing
// to standard output and says why on standard error: CMS takes that as a
// failed evaluation, never as a verdict.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/program_info.h"
#include "judges/judge_core.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT "
    "[batch|outputonly]\n"
    "\n"
    "Judges the shunting task's answer as a CMS checker: standard output\n"
    "1.0 (right) or 0.0 (wrong), standard error the check's message (UTF-8),\n"
    "exit 0. A fault of the jury's files or of the set-up exits with 1 and a\n"
    "reason on standard error; wrong arguments with 2. The fourth argument,\n"
    "which CMS's BatchAndOutput task type passes, changes nothing.\n";

}  // namespace

int main(int argc, char** argv) {
  int answered = common::AnswerHelpOrVersion(argc, argv, "shunt-cms", kUsage);
  if (answered >= 0) return answered;
  const bool source_named =
      argc == 5 && (std::strcmp(argv[4], "batch") == 0 ||
                    std::strcmp(argv[4], "outputonly") == 0);
  if (argc != 4 && !source_named) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::FILE* output = std::fopen(argv[3], "rb");
  judges::Verdict verdict = judges::Judge(argv[1], argv[2], output);
  if (output != nullptr) std::fclose(output);
  if (verdict.outcome == judges::Outcome::kJudgeError) {
    std::fprintf(stderr, "shunt-cms: %s\n", verdict.message.c_str());
    return 1;
  }
  std::fputs(verdict.outcome == judges::Outcome::kCorrect ? "1.0\n" : "0.0\n",
             stdout);
  std::fprintf(stderr, "%s\n", verdict.message.c_str());
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return 1;
  return 0;
}
