// Lets a jury tool survive the grading library's I/O-error stops: a bad
// number in a jury file is then a problem to report, not the end of the
// tool.
#ifndef TOOLS_STOP_CAPTURE_H_
#define TOOLS_STOP_CAPTURE_H_

#include <string>

namespace tools {

// Thrown in place of a stop: the exit status the grading program would end
// with, and its diagnostic line without the line end, for example
// "Runtime error 106 at reading jury/SHUNT.be3".
struct Stop {
  int status;
  std::string line;
};

// While one is alive, the library's standard-output lines are kept instead
// of written, and a stop throws Stop instead of ending the process. One at
// a time; not thread-safe (the library is not either).
class StopCapture {
 public:
  StopCapture();
  ~StopCapture();
  StopCapture(const StopCapture&) = delete;
  StopCapture& operator=(const StopCapture&) = delete;
};

}  // namespace tools

#endif  // TOOLS_STOP_CAPTURE_H_
