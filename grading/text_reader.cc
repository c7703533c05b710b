#include "grading/text_reader.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "grading/file_system.h"
#include "grading/number_token.h"
#include "grading/open_policy.h"
#include "grading/stop.h"
#include "grading/text_block.h"

namespace testlib {

namespace {

// Large enough that a read costs little next to the copy it makes (a
// gigabyte line is skipped at close to the speed of cat), small enough to
// stay in cache while memchr scans it and to be written over once when it is
// allocated (below) at the cost of a few page faults.
constexpr size_t kBlockSize = 64 * 1024;

constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

}  // namespace

// In a file that may hold holes, only stored data is ever read: a hole is
// passed over when skipping says its bytes would only be searched for a line
// end or passed as blanks before a number (a hole holds neither), and
// otherwise its zeros are made here instead of read. So a contestant's sparse
// terabyte costs the data stored in it, not its size.
bool FillBlock(TextFile& file, bool skipping) {
  if (file.pos < file.len) return true;
  if (file.at_physical_end || file.error != 0 || file.fd < 0) return false;
  if (!file.block) {
    // Touched whole at once, so a run's memory is the same whether its files
    // fill the block or not: a jury can plan for one figure.
    file.block.reset(new unsigned char[kBlockSize]());
  }
  file.pos = 0;
  file.len = 0;
  if (file.offset >= file.size) {
    file.at_physical_end = true;
    return false;
  }
  int64_t want = file.size - file.offset;
  if (want > static_cast<int64_t>(kBlockSize)) want = kBlockSize;
  if (file.may_have_holes) {
    int64_t data, hole;
    if (Fs().FindData(file.fd, file.offset, &data, &hole) < 0) {
      // The file system cannot tell: the file is read as it is from here,
      // and FindData has left the read offset where it was.
      file.may_have_holes = false;
    } else {
      if (data < 0 || data > file.size) data = file.size;
      if (data > file.offset) {
        if (skipping) {
          file.offset = data;  // FindData put the read offset there
          if (file.offset >= file.size) {
            file.at_physical_end = true;
            return false;
          }
          want = file.size - file.offset;
          if (want > static_cast<int64_t>(kBlockSize)) want = kBlockSize;
        } else {
          // Zeros that are part of a line: made, not read.
          int64_t zeros = data - file.offset;
          if (zeros > want) zeros = want;
          memset(file.block.get(), 0, static_cast<size_t>(zeros));
          file.offset += zeros;
          file.len = static_cast<size_t>(zeros);
          return true;
        }
      }
      if (hole > file.offset && hole - file.offset < want)
        want = hole - file.offset;
    }
  }
  long n = Fs().Read(file.fd, file.block.get(), static_cast<size_t>(want));
  if (n < 0) {
    file.error = static_cast<int>(-n);
    return false;
  }
  if (n == 0) {
    // Cut shorter since it was opened.
    file.at_physical_end = true;
    return false;
  }
  file.offset += n;
  file.len = static_cast<size_t>(n);
  return true;
}

namespace {

bool Fill(TextFile& file, bool skipping = false) {
  return FillBlock(file, skipping);
}

// Fill, with a failed read turned into the stop.
bool FillOrStop(TextFile& file, bool skipping = false) {
  if (Fill(file, skipping)) return true;
  if (file.error != 0)
    IoStop(ExitStatusForErrno(file.error), "reading " + file.path);
  return false;
}

// The next byte, or -1 at the end (physical or 0x1A). Never consumes.
// skipping: the byte is only looked at to be passed as a blank, so a hole
// may be passed over.
int Peek(TextFile& file, bool skipping = false) {
  if (!FillOrStop(file, skipping)) return -1;
  unsigned char c = file.block[file.pos];
  return c == kEndMark ? -1 : c;
}

// Moves past the carriage return at pos and one line feed directly after
// it; false when a read failed.
bool PassLineEnd(TextFile& file) {
  ++file.pos;
  if (!Fill(file)) return file.error == 0;
  if (file.block[file.pos] == kLf) ++file.pos;
  return true;
}

// The body of SkipLine; false when a read failed.
bool SkipLineChecked(TextFile& file) {
  for (;;) {
    if (!Fill(file, /*skipping=*/true)) return file.error == 0;
    const unsigned char* start = file.block.get() + file.pos;
    size_t avail = file.len - file.pos;
    const auto* cr =
        static_cast<const unsigned char*>(memchr(start, kCr, avail));
    size_t span = cr != nullptr ? static_cast<size_t>(cr - start) : avail;
    // Two memchr passes over a block still in cache beat one loop that
    // tests two bytes.
    if (const void* mark = memchr(start, kEndMark, span)) {
      file.pos +=
          static_cast<size_t>(static_cast<const unsigned char*>(mark) - start);
      return true;
    }
    file.pos += span;
    if (cr != nullptr) return PassLineEnd(file);
  }
}

// The body of ReadLine; false when a read failed.
bool ReadLineChecked(TextFile& file, std::string* line) {
  line->clear();
  while (line->size() < kMaxLine) {
    if (!Fill(file)) {
      if (file.error != 0) return false;
      break;
    }
    const unsigned char* start = file.block.get() + file.pos;
    size_t avail = file.len - file.pos;
    size_t want = kMaxLine - line->size();
    if (avail > want) avail = want;
    size_t n = 0;
    while (n < avail && start[n] != kCr && start[n] != kEndMark) ++n;
    line->append(reinterpret_cast<const char*>(start), n);
    file.pos += n;
    if (n < avail) {
      if (start[n] == kEndMark) return true;  // the skip stops there too
      // The line end is already in view: step over it here rather than
      // search for it again, as most lines of a move list are two bytes.
      return PassLineEnd(file);
    }
  }
  return SkipLineChecked(file);
}

// Collects the next number token into buf: skips bytes at or below 0x20
// except 0x1A, then takes at most limit bytes above 0x20.
size_t ReadNumberToken(TextFile& file, char* buf, size_t limit) {
  int c;
  while ((c = Peek(file, /*skipping=*/true)) >= 0 && c <= 0x20) ++file.pos;
  size_t n = 0;
  while (n < limit && (c = Peek(file)) > 0x20) {
    buf[n++] = static_cast<char>(c);
    ++file.pos;
  }
  return n;
}

}  // namespace

bool OpenText(TextFile& file, const std::string& dir, const std::string& name,
              bool contestant) {
  CloseText(file);
  FileInfo info;
  int fd = OpenExisting(dir, name,
                        contestant ? Place::kContestant : Place::kGradingDir,
                        /*binary=*/false, &file.path, &info);
  if (fd < 0) return false;
  file.fd = fd;
  // A contestant's file is bounded by its size when it was opened, and its
  // holes are passed over (learnt once, from the same fstat that checks it
  // is a regular file, so a file stored whole pays nothing per block): a
  // process the contestant left running must not make the run read what it
  // adds. The jury's own files are read to their real end: a file system
  // may report a size of 0 for a file that holds data (procfs, some FUSE
  // file systems), and a jury file read short would be graded as empty,
  // its failing read never seen.
  if (contestant) {
    file.size = info.size;
    file.may_have_holes = info.may_have_holes;
  }
  return true;
}

TextFile::~TextFile() { CloseText(*this); }

void CloseText(TextFile& file) {
  if (file.fd >= 0) Fs().Close(file.fd);
  file.fd = -1;
  file.pos = file.len = 0;
  file.at_physical_end = false;
  file.offset = 0;
  file.size = INT64_MAX;
  file.may_have_holes = false;
  file.error = 0;
}

std::string ReadLine(TextFile& file) {
  std::string line;
  if (!ReadLineChecked(file, &line))
    IoStop(ExitStatusForErrno(file.error), "reading " + file.path);
  return line;
}

bool TryReadLine(TextFile& file, std::string* line) {
  return ReadLineChecked(file, line);
}

void SkipLine(TextFile& file) {
  if (!SkipLineChecked(file))
    IoStop(ExitStatusForErrno(file.error), "reading " + file.path);
}

bool AtEnd(TextFile& file) { return Peek(file) < 0; }

int32_t ReadInteger(TextFile& file) {
  char token[kIntegerToken];
  size_t n = ReadNumberToken(file, token, sizeof token);
  if (n == 0) return 0;
  int64_t value;
  if (!ParseInteger(std::string_view(token, n), 32, &value))
    IoStop(106, "reading " + file.path);
  return static_cast<int32_t>(value);
}

double ReadReal(TextFile& file) {
  char token[kRealToken];
  size_t n = ReadNumberToken(file, token, sizeof token);
  if (n == 0) return 0;
  double value;
  if (!ParseReal(std::string_view(token, n), RealRange::kOldReal, &value))
    IoStop(106, "reading " + file.path);
  return value;
}

}  // namespace testlib
