/*
 * Buffers output in the OutFile's block; text, numbers and line ends all pass through WriteBytes,
 * which flushes each time the block fills. A partly filled block reaches the file only through a
 * further FlushOut, so the owner must call it last and then look at error.
 */
#include "grading/text_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "grading/file_system.h"

namespace testlib {

void WriteBytes(OutFile& file, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // Room is at least 1 here, since a full block is flushed at once. With 120 bytes used, 20 new
    // ones go as 8, a flush, then 12.
    size_t room = sizeof file.block - file.used;
    size_t n = size < room ? size : room;
    memcpy(file.block + file.used, p, n);
    file.used += n;
    p += n;
    size -= n;
    if (file.used == sizeof file.block) FlushOut(file);
  }
}

void FlushOut(OutFile& file) {
  size_t used = file.used;
  // Emptied even after an error, so WriteBytes finds room again and its loop ends.
  file.used = 0;
  if (used == 0 || file.error != 0) return;
  long n = Fs().Write(file.fd, file.block, used);
  // A write refused at the file-size limit (with SIGXFSZ ignored) is a
  // disk that took no more, as a short write is.
  if (n == -EFBIG)
    file.error = ENOSPC;
  else if (n < 0)
    file.error = static_cast<int>(-n);
  else if (static_cast<size_t>(n) != used)
    file.error = ENOSPC;
}

void WriteText(OutFile& file, const std::string& text) {
  WriteBytes(file, text.data(), text.size());
}

std::string FormatNumber(int64_t value, int width) {
  char digits[24];
  int n =
      snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  std::string text;
  // Without the test, a negative difference would become a huge size_t.
  if (n < width) text.assign(static_cast<size_t>(width - n), ' ');
  text.append(digits, static_cast<size_t>(n));
  return text;
}

void WriteNumber(OutFile& file, int64_t value, int width) {
  WriteText(file, FormatNumber(value, width));
}

void WriteLineEnd(OutFile& file) { WriteBytes(file, "\r\n", 2); }

}  // namespace testlib
