// The diagnostic lines of a grading program: a check that meets a fault of
// the jury's files reports it as the library reports its own, with a verdict
// beginning "TEST ERROR" and a line beginning "Testlib error" on standard
// output.
#ifndef GRADING_DIAGNOSTIC_LINE_H_
#define GRADING_DIAGNOSTIC_LINE_H_

#include <string>

namespace testlib {

// Writes one diagnostic line (text, then carriage return and line feed) to
// standard output, through the file system in use. A failure is ignored: a
// closed standard output loses only the line.
void WriteStdoutLine(const std::string& text);

}  // namespace testlib

#endif  // GRADING_DIAGNOSTIC_LINE_H_
