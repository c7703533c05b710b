// Writing DOS text files: every line ends with carriage return and line
// feed, and bytes go to the operating system in 128-byte blocks.
#ifndef GRADING_TEXT_WRITER_H_
#define GRADING_TEXT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace testlib {

// A file being written: bytes wait in a 128-byte block, which goes to the
// operating system when it is full and when the file is flushed. The first
// failed write is kept in error (ENOSPC for a short one) and every later
// write is dropped, so the owner checks once before publishing the file.
struct OutFile {
  int fd = -1;
  unsigned char block[128];
  size_t used = 0;
  int error = 0;
};

void WriteBytes(OutFile& file, const void* data, size_t size);
void WriteText(OutFile& file, const std::string& text);
// The value in decimal, padded on the left with spaces to width; a wider
// value is written whole.
void WriteNumber(OutFile& file, int64_t value, int width);
void WriteLineEnd(OutFile& file);
// Hands the block to the operating system.
void FlushOut(OutFile& file);

// The text WriteNumber writes, for lines built in memory.
std::string FormatNumber(int64_t value, int width);

}  // namespace testlib

#endif  // GRADING_TEXT_WRITER_H_
