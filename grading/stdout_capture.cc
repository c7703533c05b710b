/*
 * Diverts descriptor 1 into memory and reports the full size, as a complete write would.
 */
#include "grading/stdout_capture.h"

namespace testlib {

long StdoutCapture::Write(int fd, const void* buf, size_t size) {
  if (fd != 1) return ForwardingFileSystem::Write(fd, buf, size);
  out.append(static_cast<const char*>(buf), size);
  return static_cast<long>(size);
}

}  // namespace testlib
