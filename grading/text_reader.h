// Reading DOS text files: lines end at a carriage return, 0x1A ends the file,
// numbers are runs of bytes above 0x20. These rules decide verdicts (a move
// ended by a line feed alone is no move), so they are exact, not lenient.
#ifndef GRADING_TEXT_READER_H_
#define GRADING_TEXT_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace testlib {

inline constexpr size_t kMaxLine = 255;  // a text line, a short text
inline constexpr size_t kIntegerToken = 32;
inline constexpr size_t kRealToken = 64;
inline constexpr unsigned char kEndMark = 0x1A;

// A file open for reading. Reads come from a large reused block, so a
// gigabyte line costs one pass of memchr and no memory beyond the block.
struct TextFile {
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  int fd = -1;
  std::string path;  // as opened; names the file in a stop's diagnostic
  std::unique_ptr<unsigned char[]> block;
  size_t pos = 0;
  size_t len = 0;
  bool at_physical_end = false;
  // A contestant's file is read up to its size when it was opened, and no
  // further: a process still writing it cannot make the run read what it
  // adds. A jury file is read to its end.
  int64_t offset = 0;        // of the next byte to read from the file
  int64_t size = INT64_MAX;  // INT64_MAX: read on to the end its reads find
  bool may_have_holes = false;
  int error = 0;  // errno of a failed read, 0 while none failed
};

// Opens dir+name for reading by the platform's rules (letter case ignored,
// only regular files, no links for a contestant's file). A contestant's
// file is then read up to the size it had now, its holes passed over; a
// jury file (contestant false) to the end its reads find. Returns false
// when it cannot be opened; the file is then closed.
bool OpenText(TextFile& file, const std::string& dir, const std::string& name,
              bool contestant);
// Closes the file if open; its error is ignored, as for every per-test file.
void CloseText(TextFile& file);

// Copies the rest of the line, at most 255 bytes, stopping in front of a
// carriage return or 0x1A, then runs SkipLine. An I/O failure is a stop.
std::string ReadLine(TextFile& file);
// As ReadLine, but a failed read returns false instead of stopping: a
// contestant's unreadable output is a verdict, not a stop.
bool TryReadLine(TextFile& file, std::string* line);
// Moves past the next carriage return and one line feed directly after it;
// stops in front of 0x1A or at the physical end.
void SkipLine(TextFile& file);
// Skips bytes at or below 0x20 (but not 0x1A), then converts the run of at
// most 32 bytes above 0x20 (ParseInteger with 32 bits, number_token.h: [+-]
// then decimal digits fitting 32 bits signed, or "$" and hexadecimal digits
// taken as a 32-bit pattern). No run (the end of the file) gives 0; a run
// that does not convert stops with 106.
int32_t ReadInteger(TextFile& file);
// As ReadInteger with runs of at most 64 bytes, converted by ParseReal with
// the old real's range: [+-], digits with an optional "." ("5.", ".5" and
// "." are numbers), then optionally E and an exponent from -63 to 63.
// Beyond about 1.7e38 is 106; below about 2.9e-39 reads as 0.
double ReadReal(TextFile& file);
// True when no byte remains or the next one is 0x1A. An I/O failure here is
// a stop.
bool AtEnd(TextFile& file);

}  // namespace testlib

#endif  // GRADING_TEXT_READER_H_
