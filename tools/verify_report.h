// What shunt-verify prints: one line per finding, "<file>: <what>", where a
// "warning:" costs no contestant a point and anything else does.
#ifndef TOOLS_VERIFY_REPORT_H_
#define TOOLS_VERIFY_REPORT_H_

#include <cstddef>
#include <string>

namespace verify {

class Report {
 public:
  // A finding that would cost a point, or stop or mislead the grading
  // program: "<where>: <what>".
  void Problem(const std::string& where, const std::string& what);
  // A finding that costs no point: "<where>: warning: <what>".
  void Warning(const std::string& where, const std::string& what);

  int problems() const { return problems_; }
  int warnings() const { return warnings_; }

 private:
  int problems_ = 0;
  int warnings_ = 0;
};

// A line from a file, quoted, with every byte outside printable ASCII
// written as \xNN, so a terminal shows it whole. Bytes beyond limit are
// left out and marked with "...".
std::string Shown(const std::string& bytes, size_t limit = std::string::npos);

// One of the grading program's messages (its bytes, some of old code
// pages) as a person reads it: UTF-8, in double quotes.
std::string Message(const std::string& bytes);

// "1 test", "3 tests".
std::string Count(long n, const std::string& noun);

}  // namespace verify

#endif  // TOOLS_VERIFY_REPORT_H_
