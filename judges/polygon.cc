// shunt-polygon: the check as a checker in the Codeforces Polygon style.
//
//   shunt-polygon INPUT OUTPUT ANSWER [REPORT [-appes]]
//
// OUTPUT is the contestant's, ANSWER the jury's. Exit 0 for a right
// answer, 1 for a wrong one, 2 for an output that cannot be read (a
// presentation error), 3 for a fault of the jury's files or of the set-up
// (a test input that does not parse, more than 1000 cars, an answer that
// cannot be read, a report that cannot be written). The message goes to
// standard error and, when REPORT is given, to that file: as text, or with
// -appes as the XML result the Polygon tools read.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_writes.h"
#include "common/markup.h"
#include "common/program_info.h"
#include "grading/code_page.h"
#include "judges/judge_core.h"

namespace {

constexpr char kUsage[] =
    "usage: shunt-polygon INPUT OUTPUT ANSWER [REPORT [-appes]]\n"
    "\n"
    "Judges the shunting task's answer (OUTPUT: the contestant's, ANSWER:\n"
    "the jury's) as a Polygon-style checker: exit 0 right, 1 wrong, 2\n"
    "presentation error (the output cannot be read), 3 a fault of the jury's\n"
    "files, of the set-up or of the arguments. The message (UTF-8) goes to\n"
    "standard error and to REPORT when given; -appes writes REPORT as XML.\n";

struct Result {
  int status;
  const char* word;     // the start of the message line
  const char* outcome;  // the XML report's outcome
};

constexpr Result kAccepted = {0, "ok", "accepted"};
constexpr Result kWrongAnswer = {1, "wrong answer", "wrong-answer"};
constexpr Result kPresentation = {2, "wrong output format",
                                  "presentation-error"};
constexpr Result kFail = {3, "FAIL", "fail"};

void AppendXmlChar(std::string& xml, uint32_t c) {
  if (const char* entity = common::MarkupEntity(c)) {
    xml += entity;
  } else if (c >= 0x80) {
    // The report declares windows-1251, which has none of the Hungarian
    // accented letters; a character reference names the letter itself in
    // any encoding.
    xml += "&#" + std::to_string(c) + ";";
  } else if (c < 0x20 && c != '\t') {
    xml += '?';  // not allowed in XML 1.0
  } else {
    xml += static_cast<char>(c);
  }
}

// The message as XML text: the check's own bytes through the code-page
// table, a reason's bytes outside ASCII (parts of a path) as "?".
std::string XmlText(const judges::Verdict& verdict) {
  std::string xml;
  if (verdict.check_text != nullptr) {
    for (const char* p = verdict.check_text; *p != '\0'; ++p)
      AppendXmlChar(
          xml, testlib::ResultByteToCodePoint(static_cast<unsigned char>(*p)));
  } else {
    for (unsigned char c : verdict.message)
      AppendXmlChar(xml, c < 0x80 ? c : '?');
  }
  return xml;
}

int Report(const Result& result, const judges::Verdict& verdict,
           const char* report, bool xml) {
  const std::string line = std::string(result.word) + " " + verdict.message;
  if (report != nullptr) {
    std::string text =
        xml ? std::string(
                  "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                  "<result outcome = \"") +
                  result.outcome + "\">" + XmlText(verdict) + "</result>\n"
            : line + "\n";
    if (std::string fault = common::WritePlain(report, text); !fault.empty()) {
      std::fprintf(stderr, "FAIL report %s\n", fault.c_str());
      return kFail.status;
    }
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  int answered =
      common::AnswerHelpOrVersion(argc, argv, "shunt-polygon", kUsage);
  if (answered >= 0) return answered;
  if (argc < 4 || argc > 6 ||
      (argc == 6 && std::strcmp(argv[5], "-appes") != 0)) {
    std::fputs("FAIL wrong arguments\n", stderr);
    std::fputs(kUsage, stderr);
    return kFail.status;
  }
  const char* report = argc >= 5 ? argv[4] : nullptr;
  const bool xml = argc == 6;
  std::FILE* output = std::fopen(argv[2], "rb");
  judges::Verdict verdict = judges::Judge(argv[1], argv[3], output);
  if (output != nullptr) std::fclose(output);
  switch (verdict.outcome) {
    case judges::Outcome::kCorrect:
      return Report(kAccepted, verdict, report, xml);
    case judges::Outcome::kWrong:
      return Report(kWrongAnswer, verdict, report, xml);
    case judges::Outcome::kFormatError:
      return Report(kPresentation, verdict, report, xml);
    case judges::Outcome::kJudgeError:
      break;
  }
  return Report(kFail, verdict, report, xml);
}
