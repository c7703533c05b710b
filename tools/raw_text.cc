/*
 * Looks at a text's raw bytes apart from the grading library's reader, to show which line ends and
 * tokens that reader meets. The work runs on byte strings: ReadableBytes makes one from a
 * descriptor, CountLineEnds and SplitInput take it apart, and WithCrLf mends its line ends.
 * OpenBytes goes the other way and hands a string back to the reader as an open file.
 */
#include "tools/raw_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_writes.h"

namespace verify {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Without the cast, bytes from 0x80 up would be negative where char is signed, and would pass as
// blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The runs of bytes above 0x20 in bytes[from, to), each cut into pieces of
// at most kIntegerToken bytes.
std::vector<std::string> Runs(const std::string& bytes, size_t from,
                              size_t to) {
  std::vector<std::string> runs;
  size_t i = from;
  while (i < to) {
    if (IsBlank(bytes[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < to && !IsBlank(bytes[i]) && i - start < testlib::kIntegerToken)
      ++i;
    runs.push_back(bytes.substr(start, i - start));
  }
  return runs;
}

}  // namespace

std::optional<std::string> ReadableBytes(int fd, size_t limit) {
  std::string bytes;
  char buf[65536];
  off_t offset = 0;
  for (;;) {
    // pread keeps to its own offset, so the descriptor's position neither matters nor moves, and a
    // retry after EINTR asks for the same block.
    ssize_t n = pread(fd, buf, sizeof buf, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    const void* mark = memchr(buf, testlib::kEndMark, static_cast<size_t>(n));
    size_t take = mark != nullptr ? static_cast<const char*>(mark) - buf
                                  : static_cast<size_t>(n);
    if (bytes.size() + take > limit) return std::nullopt;
    bytes.append(buf, take);
    if (mark != nullptr) break;
    offset += n;
  }
  return bytes;
}

LineEnds CountLineEnds(const std::string& bytes) {
  LineEnds ends;
  long line = 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != kLf) continue;
    if (i > 0 && bytes[i - 1] == kCr) {
      ++ends.crlf;
    } else {
      // Only the first lone line feed sets the line: CR LF, then two lone ones, gives
      // first_lone_line 2.
      if (ends.lone_lf++ == 0) ends.first_lone_line = line;
    }
    ++line;
  }
  return ends;
}

std::optional<LineEnds> ReadLineEnds(int fd, size_t limit) {
  std::optional<std::string> bytes = ReadableBytes(fd, limit);
  if (!bytes) return std::nullopt;
  return CountLineEnds(*bytes);
}

std::string DescribeLineEnds(const LineEnds& ends) {
  if (ends.crlf == 0) return "lines end with line feeds alone";
  return "line " + std::to_string(ends.first_lone_line) +
         " ends with a line feed alone, others with CR LF";
}

std::string WithCrLf(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == kLf && (i == 0 || bytes[i - 1] != kCr)) text += kCr;
    text += bytes[i];
  }
  return text;
}

bool OpenBytes(testlib::TextFile& file, const std::string& bytes,
               const std::string& name) {
  testlib::CloseText(file);
  int fd = memfd_create("shunt-verify", MFD_CLOEXEC);
  if (fd < 0) return false;
  // Writing leaves the position at the end; without the seek the reader would find nothing to
  // read.
  if (common::WriteAll(fd, bytes.data(), bytes.size()) != 0 ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return false;
  }
  file.fd = fd;
  file.path = name;
  return true;
}

InputTokens SplitInput(const std::string& bytes) {
  InputTokens tokens;
  size_t i = 0;
  while (i < bytes.size() && IsBlank(bytes[i])) ++i;
  size_t start = i;
  while (i < bytes.size() && !IsBlank(bytes[i]) &&
         i - start < testlib::kIntegerToken)
    ++i;
  tokens.count = bytes.substr(start, i - start);
  // The reader skips past the next carriage return and one line feed
  // directly after it.
  size_t cr = bytes.find(kCr, i);
  // A line feed alone does not end N's line: "3", LF, "5 6", CR LF, "7" gives count 3, rest 5 and
  // 6, after 7. With no carriage return at all, after stays empty.
  size_t line_end = cr == std::string::npos ? bytes.size() : cr;
  tokens.rest_of_count_line = Runs(bytes, i, line_end);
  size_t next = cr == std::string::npos ? bytes.size() : cr + 1;
  if (next < bytes.size() && bytes[next] == kLf) ++next;
  tokens.after = Runs(bytes, next, bytes.size());
  return tokens;
}

}  // namespace verify
