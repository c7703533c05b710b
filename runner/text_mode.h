// The DOS text mode of the captured answer: a program that wrote a line end
// in text mode under DOS wrote CR LF, so a line feed that does not follow a
// carriage return is stored as CR LF. Without this every right Linux
// program would score nothing: the grading program ends lines at CR.
#ifndef RUNNER_TEXT_MODE_H_
#define RUNNER_TEXT_MODE_H_

#include <cstddef>
#include <string>

namespace runner {

class TextMode {
 public:
  // keep_bytes: store the bytes as written.
  explicit TextMode(bool keep_bytes) : keep_bytes_(keep_bytes) {}

  // Appends the next bytes the program wrote to *out. A CR at the end of
  // one piece still counts for an LF that starts the next.
  void Append(const char* data, size_t size, std::string* out);

  // The same into out, which must have room for 2 * size bytes; returns
  // how many it wrote. For a stream converted a piece at a time.
  size_t Convert(const char* data, size_t size, char* out);

 private:
  bool keep_bytes_;
  bool after_cr_ = false;
};

}  // namespace runner

#endif  // RUNNER_TEXT_MODE_H_
