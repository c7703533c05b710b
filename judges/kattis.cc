// shunt-kattis: the check as an output validator of the Kattis problem
// format, which DOMjudge calls the same way.
//
//   shunt-kattis INPUT ANSWER FEEDBACK_DIR [FLAGS...] < TEAM_OUTPUT
//
// Exit 42 for a right answer, 43 for a wrong one, with the check's message
// in FEEDBACK_DIR/judgemessage.txt and teammessage.txt. Anything the jury or
// the judge got wrong (a test input that does not parse, more than 1000
// cars, an answer file that cannot be read, a feedback directory that
// cannot be written) exits with 1 and says why on standard error: the
// judge system shows that as a judge error, never as a verdict.
#include <cstdio>
#include <string>

#include "common/file_writes.h"
#include "common/program_info.h"
#include "judges/judge_core.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-kattis INPUT ANSWER FEEDBACK_DIR [FLAGS...] < TEAM_OUTPUT\n"
    "\n"
    "Judges the shunting task's answer on standard input, as a Kattis or\n"
    "DOMjudge output validator: exit 42 right, 43 wrong, the check's message\n"
    "(UTF-8) in FEEDBACK_DIR/judgemessage.txt and teammessage.txt. FLAGS\n"
    "are accepted and ignored. A fault of the jury's files or of the set-up\n"
    "exits with 1 and a reason on standard error; wrong arguments with 2.\n";

int JudgeError(const std::string& reason) {
  std::fprintf(stderr, "shunt-kattis: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int answered =
      common::AnswerHelpOrVersion(argc, argv, "shunt-kattis", kUsage);
  if (answered >= 0) return answered;
  if (argc < 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Some versions of the Kattis tools pass the directory without its
  // trailing separator.
  std::string feedback = argv[3];
  if (feedback.empty() || feedback.back() != '/') feedback += '/';

  judges::Verdict verdict = judges::Judge(argv[1], argv[2], stdin);
  if (verdict.outcome == judges::Outcome::kJudgeError)
    return JudgeError(verdict.message);
  const std::string text = verdict.message + "\n";
  std::string fault = common::WritePlain(feedback + "judgemessage.txt", text);
  if (fault.empty())
    fault = common::WritePlain(feedback + "teammessage.txt", text);
  if (!fault.empty()) return JudgeError("feedback directory " + fault);
  return verdict.outcome == judges::Outcome::kCorrect ? 42 : 43;
}
