// A file system that keeps what the library writes to standard output, for
// a tool or a test that runs a library call and reads its diagnostic lines.
#ifndef GRADING_STDOUT_CAPTURE_H_
#define GRADING_STDOUT_CAPTURE_H_

#include <cstddef>
#include <string>

#include "grading/forwarding_file_system.h"

namespace testlib {

// Keeps in out what is written to descriptor 1 (the library's diagnostic
// lines) instead of writing it; every other call goes to inner.
class StdoutCapture : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  long Write(int fd, const void* buf, size_t size) override;

  std::string out;
};

}  // namespace testlib

#endif  // GRADING_STDOUT_CAPTURE_H_
