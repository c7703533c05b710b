#include "grading/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "grading/file_system.h"

namespace testlib {

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself; "/" read-only stands in where
    // there is no /dev/null, and nothing can be written through it either.
    int held = open("/dev/null", O_RDWR);
    if (held < 0) held = open("/", O_RDONLY | O_DIRECTORY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

void WriteStdoutLine(const std::string& text) {
  // One write per line, so lines stay whole when standard output is shared.
  std::string line = text + "\r\n";
  Fs().Write(1, line.data(), line.size());
}

}  // namespace testlib
